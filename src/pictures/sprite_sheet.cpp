/*
 * Turns a run of records into one PNG of pictures on a grid, plus a JSON index saying where each
 * one landed. The layout is fixed first from the record count, and the drawing then allocates the
 * whole sheet and takes records in cell order. Records wait until a count or byte limit is
 * reached, then are drawn in parallel into the shared pixel buffer, while their index entries are
 * appended afterwards on the calling thread. The last, partly filled batch is drawn only by
 * finish(), so the PNG and the index are complete only after it.
 */
#include "pictures/sprite_sheet.h"

#include "core/emoji_fields.h"
#include "core/job_control.h"
#include "core/parallel_work.h"
#include "pictures/picture_formats.h"
#include "pictures/png_encoder.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstring>

namespace zephrane {
namespace {

// A batch of a sheet's records: enough for every core to draw a share, few enough that their
// files and decoded pictures stay within a few megabytes however large the pictures.
constexpr qsizetype batchRecords = 256;
constexpr qint64 batchBytes = 32 * 1024 * 1024;

// The smallest number of columns whose square holds `count` cells.
int columnsFor(qsizetype count) {
    // The floating-point root is only a first guess; the two loops correct it in integers. For 10
    // records it gives 4, which stays because 4 × 4 holds 10 and 3 × 3 does not.
    auto columns = qint64(std::ceil(std::sqrt(double(count))));
    while (columns * columns < count)
        ++columns;
    while (columns > 1 && (columns - 1) * (columns - 1) >= count)
        --columns;
    return int(columns);
}

QJsonValue jsonNumber(const Value& value) {
    return value.isNull() ? QJsonValue() : QJsonValue(value.integer());
}

// A text field's bytes as JSON text; bytes that are not UTF-8 become U+FFFD.
QJsonValue jsonText(const Value& value) {
    return value.isNull() ? QJsonValue() : QJsonValue(QString::fromUtf8(value.bytes()));
}

// `position` counts from 1, so callers holding a cell index pass index + 1.
QString recordName(qsizetype position, const Value& no) {
    return no.isNull() ? QStringLiteral("Record %1").arg(position)
                       : QStringLiteral("Record %1 (No %2)").arg(position).arg(no.integer());
}

}  // namespace

SheetLayout layOutSheet(qsizetype count, const SheetOptions& options) {
    if (count == 0) throw Error(QStringLiteral("There are no records to draw a sheet of"));
    const int columns = columnsFor(count);
    const int rows = int((count + columns - 1) / columns);
    const int cell = options.size.side;
    // Computed in 64 bits, because columns times pitch could overflow an int before the limit is
    // checked. Once it passes, the layout's int width and height are within maxSide.
    const qint64 side = qint64(columns) * (cell + 2 * qint64(options.gap));
    // With maxSide 1000, 4 columns, a gap of 1 and cells of 300, the side is 4 × 302 = 1208; the
    // largest cell is 1000 / 4 - 2 = 248. The result is zero or negative when the gaps alone use
    // up the room.
    if (side > options.maxSide) {
        // The columns are never fewer than the rows: the width is the side that must fit.
        const qint64 largest = options.maxSide / columns - 2 * qint64(options.gap);
        const QString fits =
            largest >= 1 ? QStringLiteral("cells of at most %1 pixels fit").arg(largest)
                         : QStringLiteral("no cell size fits with a gap of %1").arg(options.gap);
        throw SheetTooLarge(
            QStringLiteral("A sheet of %1 pictures in %2 \u00D7 %3 cells of %4 pixels with a gap "
                           "of %5 would be %6 \u00D7 %7 pixels, over the largest side of %8: %9")
                .arg(counted(count))
                .arg(columns)
                .arg(rows)
                .arg(cell)
                .arg(options.gap)
                .arg(counted(side))
                .arg(counted(qint64(rows) * (cell + 2 * qint64(options.gap))))
                .arg(counted(options.maxSide))
                .arg(fits));
    }
    return {count, cell, options.gap, columns, rows};
}

SheetDrawing::SheetDrawing(const SheetLayout& layout, const PictureSize& size)
    : layout_(layout), size_(size) {
    sheet_.width = layout.width();
    sheet_.height = layout.height();
    sheet_.hasOwnTransparency = true;
    // Zero bytes are fully transparent pixels, so gaps, empty cells and the margins around small
    // pictures need no drawing.
    sheet_.rgba = QByteArray(qsizetype(sheet_.width) * sheet_.height * 4, '\0');
}

void SheetDrawing::add(Record record) {
    JobControl::current().stopIfRequested();
    const qsizetype index = added_++;
    if (index >= layout_.count) {
        throw Error(QStringLiteral("%1 has no cell: the sheet was laid out for %2 records")
                        .arg(recordName(index + 1, record[noField]), counted(layout_.count)));
    }
    if (const Value& image = record[imageField]; !image.isNull()) {
        waitingBytes_ += image.bytes().size();
        // The decoded size is estimated at 4 bytes a pixel before decoding. A picture whose info
        // cannot be read counts by its file bytes alone.
        if (const std::optional<PictureInfo> info = pictureInfo(image.bytes()))
            waitingBytes_ += qint64(info->size.width()) * info->size.height() * 4;
    }
    waiting_.push_back(std::move(record));
    // Tested after the record has joined, so a single picture over the byte limit still gets
    // drawn, and a batch can pass the limit by its last record.
    if (qsizetype(waiting_.size()) >= batchRecords || waitingBytes_ >= batchBytes) drawWaiting();
}

void SheetDrawing::finish() {
    drawWaiting();
}

void SheetDrawing::drawWaiting() {
    // The cell of the oldest waiting record: with 300 added and 44 waiting, it is 256.
    const qsizetype first = added_ - qsizetype(waiting_.size());
    std::vector<QRect> boxes(waiting_.size());
    // Fetched once before the parallel loop, since a non-const data() may detach the byte array.
    char* pixels = sheet_.rgba.data();
    parallelFor(qsizetype(waiting_.size()), [&](qsizetype at) {
        boxes[size_t(at)] = drawCell(first + at, waiting_[size_t(at)], pixels);
    });
    // Entries follow cell order whichever cell was finished first, because they are appended only
    // after the parallel loop.
    for (size_t at = 0; at < waiting_.size(); ++at) {
        const Record& record = waiting_[at];
        const qsizetype index = first + qsizetype(at);
        const QRect& box = boxes[at];
        entries_.append(QJsonObject{{QStringLiteral("No"), jsonNumber(record[noField])},
                                    {QStringLiteral("Code"), jsonText(record[codeField])},
                                    {QStringLiteral("Name"), jsonText(record[nameField])},
                                    {QStringLiteral("column"), layout_.columnOf(index)},
                                    {QStringLiteral("row"), layout_.rowOf(index)},
                                    {QStringLiteral("x"), box.x()},
                                    {QStringLiteral("y"), box.y()},
                                    {QStringLiteral("width"), box.width()},
                                    {QStringLiteral("height"), box.height()}});
    }
    waiting_.clear();
    waitingBytes_ = 0;
}

// Writes only the pixels of its own cell, so that cells are drawn side by side.
QRect SheetDrawing::drawCell(qsizetype index, const Record& record, char* pixels) const {
    const QRect cell = layout_.cellBox(index);
    const Value& image = record[imageField];
    // The index still gets an entry for such a record: the cell's corner with a width and height
    // of 0.
    if (image.isNull()) return QRect(cell.topLeft(), QSize(0, 0));
    Picture picture;
    try {
        picture = pictureAtSize(decodePictureBytes(image.bytes()), size_);
    } catch (const Cancelled&) {
        // Passed on unchanged, so that a cancelled job is not reported as a picture that cannot be
        // drawn.
        throw;
    } catch (const std::exception& failure) {
        throw Error(QStringLiteral("%1: its picture cannot be drawn: %2")
                        .arg(recordName(index + 1, record[noField]), messageOf(failure)));
    }
    // An odd remainder goes to the right and bottom: a picture 21 wide in a cell of 32 has 5
    // pixels on its left and 6 on its right.
    const QRect box(cell.x() + (cell.width() - picture.width) / 2,
                    cell.y() + (cell.height() - picture.height) / 2, picture.width, picture.height);
    const qsizetype rowBytes = qsizetype(picture.width) * 4;
    for (int y = 0; y < picture.height; ++y) {
        // Copied row by row, as a sheet row is longer than a picture row. The picture must be no
        // larger than the cell, or the copy would run into pixels that another thread may be
        // writing.
        std::memcpy(pixels + (qsizetype(box.y() + y) * sheet_.width + box.x()) * 4,
                    picture.pixel(0, y), size_t(rowBytes));
    }
    return box;
}

QByteArray SheetDrawing::png() const {
    return encodeSmallestPng(sheet_);
}

QByteArray SheetDrawing::index(const QString& sheetName) const {
    // QJsonObject keeps its keys sorted, so the order written here does not set the order in the
    // file.
    const QJsonObject index{
        {QStringLiteral("image"), sheetName},         {QStringLiteral("width"), layout_.width()},
        {QStringLiteral("height"), layout_.height()}, {QStringLiteral("cell"), layout_.cell},
        {QStringLiteral("gap"), layout_.gap},         {QStringLiteral("columns"), layout_.columns},
        {QStringLiteral("rows"), layout_.rows},       {QStringLiteral("records"), entries_}};
    return QJsonDocument(index).toJson(QJsonDocument::Indented);
}

SheetFiles drawSheet(std::vector<Record> records, const SheetOptions& options,
                     const QString& sheetName) {
    const qsizetype count = qsizetype(records.size());
    SheetDrawing drawing(layOutSheet(count, options), options.size);
    qsizetype taken = 0;
    for (Record& record : records) {
        drawing.add(std::move(record));
        // Progress counts records taken, not drawn; the last batch may still be waiting when it
        // reaches the total.
        JobControl::current().report(++taken, count);
    }
    drawing.finish();
    return {drawing.layout(), drawing.png(), drawing.index(sheetName)};
}

}  // namespace zephrane
