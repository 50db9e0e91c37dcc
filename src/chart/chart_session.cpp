/*
 * Keeps the state behind one chart's way from text to exported records, and decides which step may
 * run on what the earlier ones left. Opening or editing the text clears splitCurrent_, and marking
 * up or generating throws until splitChart sets it again. Generation and export each take a
 * self-contained copy first, so the long work can run while the session changes; the result is
 * then weighed against the counters in revisions_. The two record sets report edits back through
 * observers, which raise those counters and set the unsaved-work flags.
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

namespace zephrane {

ChartSession::ChartSession() : exportSet_(makeExportSet()), viewerSet_(makeViewerSet()) {
    exportSet_.addObserver(this);
    viewerSet_.addObserver(&viewerEdits_);
}

// Detaches in the body, while both sets and viewerEdits_ still exist: members are destroyed only
// after it has run.
ChartSession::~ChartSession() {
    viewerSet_.removeObserver(&viewerEdits_);
    exportSet_.removeObserver(this);
}

// Compares counters, not contents, so an edit that is typed and then undone still counts. Opening
// hides editing: after a new chart, edits to it or to the earlier one add no second message.
QStringList ChartSession::chartChangesSince(const Revisions& from, bool pictureFolderToo) const {
    QStringList changes;
    if (revisions_.chartOpened != from.chartOpened)
        changes.append(QStringLiteral("another chart was opened"));
    else if (revisions_.chartEdited != from.chartEdited)
        changes.append(QStringLiteral("the chart was edited"));
    if (pictureFolderToo && revisions_.pictureFolder != from.pictureFolder)
        changes.append(QStringLiteral("another picture folder was chosen"));
    return changes;
}

QString ChartSession::openChart(const QString& path) {
    return openChartText(path, [&path] { return loadTextTable(path); });
}

QString ChartSession::openChartText(const QString& path, const std::function<TextTable()>& read) {
    // Read before anything changes: a chart that cannot be read (gone, cut, not text) leaves the
    // text, its path and the grid as they were, where the text may be the only copy left.
    TextTable table = read();
    chartPath_ = path;
    textTaken_ = true;
    textEdited_ = false;
    splitCurrent_ = false;
    ++revisions_.chartOpened;
    // The emptied grid counts as a new split, so an export set generated earlier is reported as
    // outdated at once.
    ++revisions_.split;
    grid_.clearRowsFrom(0);
    chartText_ = std::move(table.text);
    chartLines_ = table.lineCount;
    // The caption line and the last line give no rows: 5 lines make the bound 4, and the data rows
    // are 1 to 3.
    rowBound_ = chart::rowBoundOf(chartLines_);
    grid_.setRowCount(rowBound_);
    tell(Change::Chart);
    return table.note;
}

// The split counter stays as it is, since the grid still holds the old rows; typing alone does not
// make the export set outdated, splitting again does.
void ChartSession::chartTextEdited() {
    textTaken_ = false;
    textEdited_ = true;
    splitCurrent_ = false;
    ++revisions_.chartEdited;
}

std::vector<int> ChartSession::splitChart(const std::function<QString()>& shownText) {
    // Skipped when the text came from a file and was not edited since, or was already taken in by
    // an earlier split; shownText is then never called.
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
    ++revisions_.split;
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
    pictureFolder_ = info.isDir() ? info.absoluteFilePath() + u'/' : folderPrefix(chosen);
    ++revisions_.pictureFolder;
    tell(Change::PictureFolder);
}

PictureFolder ChartSession::openPictureFolder() const {
    if (!pictureFolder_) throw Error(QStringLiteral("Choose the picture folder first (button 2)"));
    return PictureFolder(*pictureFolder_);
}

// Gives three cells a row, in row order: code, name, vendor column. For vendor 2 that column is 4,
// and a bound of 4 gives 9 cells, so a changed row count shows up in a comparison as well.
QStringList ChartSession::recordCells(int vendor) const {
    QStringList cells;
    for (int row = 1; row < rowBound_; ++row) {
        for (int column : {chart::codeColumn, chart::nameColumn, chart::firstVendorColumn + vendor})
            cells.append(grid_.cell(column, row));
    }
    return cells;
}

void ChartSession::setPictureSize(const PictureSize& size) {
    pictureSize_ = size;
    pictureSizeRefusal_.clear();
}

void ChartSession::refusePictureSize(const QString& why) {
    pictureSize_.reset();
    pictureSizeRefusal_ = why;
}

ChartSession::Generation ChartSession::prepareGeneration(int vendor) const {
    requireSplit();
    openPictureFolder();  // fails when none was chosen
    // The size is absent only after refusePictureSize, which stored the reason thrown here.
    if (!pictureSize_) throw Error(pictureSizeRefusal_);
    return Generation{CopiedRows(GridRows(grid_, rowBound_)),
                      *pictureFolder_,
                      vendor,
                      *pictureSize_,
                      revisions_.split,
                      recordCells(vendor),
                      chartPath_};
}

std::optional<VendorRecords> ChartSession::Generation::run(const ChartListener& listener) const {
    std::optional<std::vector<VendorRecords>> generated =
        generateRecords(rows, PictureFolder(folder), {vendor}, listener, size);
    if (!generated) return std::nullopt;
    // One vendor was asked for, so the front element is the whole result.
    return std::move(generated->front());
}

VendorTally ChartSession::adoptGeneration(const Generation& generation, VendorRecords records) {
    exportSet_.openFrom(DataPacket{emojiFields(), std::move(records.records)});
    exportSet_.last();  // the edits show the last record made, as after adding them one by one
    // These come from the generation, not from the session as it now stands: whatever changed
    // while it ran is then found by exportOutdated.
    exportVendor_ = generation.vendor;
    exportChartPath_ = generation.chartPath;
    exportSplit_ = generation.split;
    exportFolder_ = generation.folder;
    exportSize_ = generation.size;
    exportRecordCells_ = generation.recordCells;
    unexported_ = true;
    exportEdited_ = false;
    ++revisions_.exportSet;
    tell(Change::ExportSet);
    return std::move(records.tally);
}

// Gives only the first difference found, and an empty text as well when nothing was generated yet.
QString ChartSession::exportOutdated() const {
    if (!exportVendor_) return QString();
    if (exportSplit_ != revisions_.split)
        return QStringLiteral("a chart was opened or split since");
    if (exportFolder_ != pictureFolder_)
        return QStringLiteral("another picture folder was chosen since");
    // Marking up or changing single cells does not raise the split counter, so the cells
    // themselves are compared.
    if (exportRecordCells_ != recordCells(*exportVendor_))
        return QStringLiteral("cells that go into its records were changed since");
    // A refused size leaves pictureSize_ empty, which compares unequal to any size and so counts
    // as a change.
    if (pictureSize_ != exportSize_) return QStringLiteral("another picture size was chosen since");
    return QString();
}

bool ChartSession::exported(const Export& saved) {
    // An edit during the saving raises the counter, say from 5 to 6, while the Export still
    // carries 5: the flags then stay set and the result is false.
    const bool whole = saved.revision == revisions_.exportSet;
    if (whole) unexported_ = exportEdited_ = false;
    tell(Change::ExportSet);
    return whole;
}

ChartSession::Export ChartSession::prepareExport(const QString& path) {
    if (!exportSet_.isActive())
        throw Error(
            QStringLiteral("There is nothing to export yet: generate the record set first"));
    // Must come before the records and the revision are read, so that the pending edit is in the
    // copy and already counted in its revision.
    exportSet_.postPending();
    return Export{path, exportSet_.fields(), exportSet_.storedRecords(), revisions_.exportSet};
}

// An edit made after an Export is work that Export has not saved.
void ChartSession::fieldChanged(int) {
    unexported_ = exportEdited_ = true;
    ++revisions_.exportSet;
}

void ChartSession::openViewerSet(DataPacket packet) {
    viewerSet_.openFrom(std::move(packet));
    ++revisions_.viewerSet;
    viewerEdited_ = false;
}

}  // namespace zephrane
