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

ChartSession::ChartSession() : exportSet(makeExportSet()), viewerSet(makeViewerSet()) {
    exportSet.addObserver(this);
}

ChartSession::~ChartSession() {
    exportSet.removeObserver(this);
}

void ChartSession::openChart(const QString& path) {
    openChartText(path, [&path] { return loadTextTable(path); });
}

void ChartSession::openChartText(const QString& path, const std::function<TextTable()>& read) {
    chartPath_ = path;
    chartText_.clear();
    chartLines_ = 0;
    textTaken_ = true;
    textEdited_ = false;
    splitCurrent_ = false;
    ++splits_;
    grid_.clearRowsFrom(0);
    TextTable table = read();
    chartText_ = std::move(table.text);
    chartLines_ = table.lineCount;
    rowBound_ = chart::rowBoundOf(chartLines_);
    grid_.setRowCount(rowBound_);
}

void ChartSession::chartTextEdited() {
    textTaken_ = false;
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
    return cutRows;
}

void ChartSession::requireSplit() const {
    if (!splitCurrent_) throw Error(QStringLiteral("Split the chart first (button 3)"));
}

QStringList ChartSession::markUpEmptyCells(const CodeFolders& folders) {
    requireSplit();
    return folders.warnings() +
           markupSummary(markupEmptyCells(grid_, rowBound_, Markup(folders)), folders);
}

void ChartSession::choosePictureFolder(const QString& chosen) {
    const QFileInfo info(chosen);
    pictureFolder_ = info.isDir() ? info.absoluteFilePath() + u'/' : folderPrefix(chosen);
}

PictureFolder ChartSession::openPictureFolder() const {
    if (!pictureFolder_) throw Error(QStringLiteral("Choose the picture folder first (button 2)"));
    return PictureFolder(*pictureFolder_);
}

ChartSession::Generation ChartSession::prepareGeneration(int vendor) const {
    requireSplit();
    return Generation{GridRows(grid_, rowBound_), openPictureFolder(), vendor};
}

std::optional<VendorRecords> ChartSession::Generation::run(const ChartListener& listener) const {
    std::optional<std::vector<VendorRecords>> generated =
        generateRecords(rows, folder, {vendor}, listener);
    if (!generated) return std::nullopt;
    return std::move(generated->front());
}

VendorTally ChartSession::adoptGeneration(int vendor, VendorRecords records) {
    exportSet.openFrom(DataPacket{emojiFields(), std::move(records.records)});
    exportSet.last();  // the edits show the last record made, as after adding them one by one
    exportVendor_ = vendor;
    exportSplit_ = splits_;
    unexported_ = true;
    return std::move(records.tally);
}

ChartSession::Export ChartSession::prepareExport(const QString& path) {
    if (!exportSet.isActive())
        throw Error(
            QStringLiteral("There is nothing to export yet: generate the record set first"));
    exportSet.postPending();
    return Export{path, exportSet.fields(), exportSet.storedRecords()};
}

// An edit made after an Export is work that Export has not saved.
void ChartSession::fieldChanged(int) {
    unexported_ = true;
}

}  // namespace zephrane
