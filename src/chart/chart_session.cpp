/*
 * Carries a chart from opened text through split grid and marked-up cells to a generated and
 * exported record set, telling the listener of the changes. Markup and generation refuse to start
 * until the grid has been split from the current text, and generation also needs a picture folder.
 * The counter splits_ goes up with each opening and split; a generation carries its value along,
 * so that records made from an earlier grid can be recognised later. Long work runs on copies
 * handed out by the prepare methods, and its results come back through adoptGeneration and
 * exported.
 */
#include "chart/chart_session.h"

#include "chart/chart_layout.h"
#include "chart/chart_rows.h"
#include "chart/code_folders.h"
#include "chart/markup.h"
#include "chart/table_split.h"
#include "chart/text_table.h"
#include "core/emoji_fields.h"
#include "core/error.h"

#include <QFileInfo>
#include <QScopeGuard>

namespace zephrane {

ChartSession::ChartSession() : exportSet_(makeExportSet()), viewerSet_(makeViewerSet()) {
    // Only the export set is observed, so edits in the viewer set don't count as unexported work.
    exportSet_.addObserver(this);
}

ChartSession::~ChartSession() {
    // This body runs before the members are destroyed, so the set is still alive here.
    exportSet_.removeObserver(this);
}

void ChartSession::openChart(const QString& path) {
    openChartText(path, [&path] { return loadTextTable(path); });
}

void ChartSession::openChartText(const QString& path, const std::function<TextTable()>& read) {
    chartPath_ = path;
    chartText_.clear();
    chartLines_ = 0;
    // The text counts as taken in from the start, so a split without an edit uses chartText_ and
    // doesn't ask for the box's text.
    textTaken_ = true;
    textEdited_ = false;
    splitCurrent_ = false;
    ++splits_;
    rowBound_ = 0;
    grid_.clearRowsFrom(0);
    // Told even when reading fails: the chart shown is then the empty one of that name.
    const auto told = qScopeGuard([this] { tell(Change::Chart); });
    TextTable table = read();
    chartText_ = std::move(table.text);
    chartLines_ = table.lineCount;
    // A text of 5 lines gives the bound 4, hence data rows 1 to 3. The cells stay unfilled until
    // splitChart runs.
    rowBound_ = chart::rowBoundOf(chartLines_);
    grid_.setRowCount(rowBound_);
}

void ChartSession::chartTextEdited() {
    textTaken_ = false;
    // This stays set through later splits; only opening a chart clears it.
    textEdited_ = true;
    splitCurrent_ = false;
}

std::vector<int> ChartSession::splitChart(const std::function<QString()>& shownText) {
    if (!textTaken_) {
        // Cut as a file's text is, so that a chart pasted from a file splits as the file does.
        TextTable table = cutIntoLines(shownText());
        chartText_ = std::move(table.text);
        chartLines_ = table.lineCount;
        textTaken_ = true;
    }
    ChartLines lines(chartText_, chartLines_);
    rowBound_ = chart::rowBoundOf(chartLines_);
    const SourceGrid::Batch batch(grid_);
    grid_.setRowCount(rowBound_);
    std::vector<int> cutRows = splitIntoGrid(lines, grid_);
    splitCurrent_ = true;
    ++splits_;
    tell(Change::Grid);
    return cutRows;
}

void ChartSession::requireSplit() const {
    if (!splitCurrent_) throw Error(QStringLiteral("Split the chart first (button 3)"));
}

QStringList ChartSession::markUpEmptyCells(const CodeFolders& folders) {
    requireSplit();
    const QStringList lines =
        folders.warnings() +
        markupSummary(markupEmptyCells(grid_, rowBound_, Markup(folders)), folders);
    tell(Change::Grid);
    return lines;
}

void ChartSession::choosePictureFolder(const QString& chosen) {
    const QFileInfo info(chosen);
    // A folder is made absolute and given its slash, so "pics" chosen while in "/home" becomes
    // "/home/pics/".
    pictureFolder_ = info.isDir() ? info.absoluteFilePath() + u'/' : folderPrefix(chosen);
    tell(Change::PictureFolder);
}

PictureFolder ChartSession::openPictureFolder() const {
    if (!pictureFolder_) throw Error(QStringLiteral("Choose the picture folder first (button 2)"));
    return PictureFolder(*pictureFolder_);
}

QStringList ChartSession::vendorCells(int vendor) const {
    QStringList cells;
    // Row 1 lands at index 0; a bound of 1 or less gives an empty list.
    for (int row = 1; row < rowBound_; ++row)
        cells.append(grid_.cell(chart::firstVendorColumn + vendor, row));
    return cells;
}

ChartSession::Generation ChartSession::prepareGeneration(int vendor) const {
    requireSplit();
    openPictureFolder();  // fails when none was chosen
    // GridRows only refers to the grid, so CopiedRows takes the texts out before this returns.
    return Generation{CopiedRows(GridRows(grid_, rowBound_)), *pictureFolder_, vendor, splits_,
                      vendorCells(vendor)};
}

std::optional<VendorRecords> ChartSession::Generation::run(const ChartListener& listener) const {
    std::optional<std::vector<VendorRecords>> generated =
        generateRecords(rows, PictureFolder(folder), {vendor}, listener);
    if (!generated) return std::nullopt;
    // One vendor was asked for, so the front entry holds its records.
    return std::move(generated->front());
}

VendorTally ChartSession::adoptGeneration(const Generation& generation, VendorRecords records) {
    exportSet_.openFrom(DataPacket{emojiFields(), std::move(records.records)});
    exportSet_.last();  // the edits show the last record made, as after adding them one by one
    exportVendor_ = generation.vendor;
    // The split and folder come from the generation, not from the session's present state. If it
    // was prepared at split 3 and the chart was split again meanwhile, splits_ is 4 and
    // exportOutdated reports the new records at once.
    exportSplit_ = generation.split;
    exportFolder_ = generation.folder;
    exportVendorCells_ = generation.vendorCells;
    unexported_ = true;
    tell(Change::ExportSet);
    return std::move(records.tally);
}

QString ChartSession::exportOutdated() const {
    if (!exportVendor_) return QString();
    // The first difference found is the one reported. A new split is tested before the cells, as
    // it replaces the whole grid.
    if (exportSplit_ != splits_) return QStringLiteral("a chart was opened or split since");
    if (exportFolder_ != pictureFolder_)
        return QStringLiteral("another picture folder was chosen since");
    // Markup and edits in the grid change cells without raising splits_, so the column itself is
    // compared, row by row and in order.
    if (exportVendorCells_ != vendorCells(*exportVendor_))
        return QStringLiteral("cells of its vendor column were changed since");
    return QString();
}

void ChartSession::exported() {
    unexported_ = false;
    tell(Change::ExportSet);
}

ChartSession::Export ChartSession::prepareExport(const QString& path) {
    if (!exportSet_.isActive())
        throw Error(
            QStringLiteral("There is nothing to export yet: generate the record set first"));
    // Posting comes before the records are copied, or the edit still in progress would be missing
    // from the export.
    exportSet_.postPending();
    return Export{path, exportSet_.fields(), exportSet_.storedRecords()};
}

// An edit made after an Export is work that Export has not saved.
void ChartSession::fieldChanged(int) {
    unexported_ = true;
}

}  // namespace zephrane
