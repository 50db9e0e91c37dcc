#include "chart/chart_session.h"

#include "chart/chart_layout.h"
#include "chart/chart_rows.h"
#include "chart/code_folders.h"
#include "chart/markup.h"
#include "chart/table_split.h"
#include "chart/text_table.h"
#include "core/emoji_fields.h"
#include "core/error.h"
#include "packet/packet_file.h"

#include <QFileInfo>

namespace zephrane {

ChartSession::ChartSession() : exportSet(makeExportSet()), viewerSet(makeViewerSet()) {
    exportSet.addObserver(this);
}

ChartSession::~ChartSession() {
    exportSet.removeObserver(this);
}

void ChartSession::openChart(const QString& path) {
    chartPath_ = path;
    chartText_.clear();
    chartLines_ = 0;
    textTaken_ = true;
    textEdited_ = false;
    splitCurrent_ = false;
    grid_.clearRowsFrom(0);
    TextTable table = loadTextTable(path);
    chartText_ = std::move(table.text);
    chartLines_ = table.lineCount;
    rowBound_ = chart::rowBoundOf(chartLines_);
    grid_.setRowCount(rowBound_);
}

void ChartSession::reopenChart() {
    if (!chartPath_) throw Error(QStringLiteral("Open a chart first (button 1)"));
    openChart(*chartPath_);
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
    return cutRows;
}

void ChartSession::requireSplit() const {
    if (!splitCurrent_) throw Error(QStringLiteral("Split the chart first (button 3)"));
}

QStringList ChartSession::markUpEmptyCells() {
    requireSplit();
    // Vendors with a folder of their own in the picture folder are named by code.
    const CodeFolders folders = pictureFolder_ ? CodeFolders::in(*pictureFolder_) : CodeFolders();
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

std::optional<VendorTally> ChartSession::generate(int vendor, const ChartListener& listener) {
    requireSplit();
    const PictureFolder folder = openPictureFolder();
    std::optional<std::vector<VendorRecords>> generated =
        generateRecords(GridRows(grid_, rowBound_), folder, {vendor}, listener);
    if (!generated) return std::nullopt;
    VendorRecords& records = generated->front();
    exportSet.openFrom(DataPacket{emojiFields(), std::move(records.records)});
    exportSet.last();  // the edits show the last record made, as after adding them one by one
    exportVendor_ = vendor;
    unexported_ = true;
    return std::move(records.tally);
}

qsizetype ChartSession::exportTo(const QString& path) {
    if (!exportSet.isActive())
        throw Error(
            QStringLiteral("There is nothing to export yet: generate the record set first"));
    saveToFile(exportSet, path);
    unexported_ = false;
    return qsizetype(exportSet.storedRecords().size());
}

void ChartSession::loadViewerSet(const QString& path) {
    loadFromFile(viewerSet, path, InputFile::Kind::RegularOnly);
}

// An edit made after an Export is work that Export has not saved.
void ChartSession::fieldChanged(int) {
    unexported_ = true;
}

}  // namespace zephrane
