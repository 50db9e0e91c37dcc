#pragma once

#include "core/error.h"
#include "core/value.h"
#include "pictures/picture.h"
#include "pictures/picture_size.h"

#include <QByteArray>
#include <QJsonArray>
#include <QRect>
#include <QString>

#include <vector>

namespace zephrane {

// How a sheet is drawn: every picture in a cell of `size.side` pixels (scaled to it as a set at
// that size is), `gap` transparent pixels around each cell, no side of the sheet longer than
// `maxSide`.
struct SheetOptions {
    PictureSize size;
    int gap = 1;
    int maxSide = maxPictureSide;
};

// A sheet too large for its options' longest side; its message says the largest cell that
// fits.
class SheetTooLarge : public Error {
  public:
    using Error::Error;
};

// The square grid of a sheet: as many columns as the square root of the count, rounded up, and
// the rows they need. Cells follow each other along the rows; each is `gap` pixels from the
// edge of its square of cell + 2 × gap pixels.
struct SheetLayout {
    qsizetype count = 0;
    int cell = 0;
    int gap = 0;
    int columns = 0;
    int rows = 0;

    int pitch() const { return cell + 2 * gap; }
    int width() const { return columns * pitch(); }
    int height() const { return rows * pitch(); }
    int columnOf(qsizetype index) const { return int(index % columns); }
    int rowOf(qsizetype index) const { return int(index / columns); }
    // The cell's pixels, its gap left out.
    QRect cellBox(qsizetype index) const {
        return {columnOf(index) * pitch() + gap, rowOf(index) * pitch() + gap, cell, cell};
    }
};

// Lays out a sheet of `count` pictures. Fails with SheetTooLarge when a side would be longer
// than the options allow, and with an Error when there is nothing to draw.
SheetLayout layOutSheet(qsizetype count, const SheetOptions& options);

// A sheet being drawn from records of the emoji fields, in cell order. Each picture is decoded
// as its bytes say, brought to the cell's size as a set at that size is (not scaled up unless
// asked), and drawn centred in its cell; a record without a picture leaves its cell empty. The
// records are drawn a batch at a time, the batch's cells side by side on the core library's
// parallel loop: each cell is drawn by itself into pixels of its own, so the sheet is the same
// byte for byte on any number of cores. A batch holds at most a few megabytes of files and of
// decoded pictures (or one picture larger than that).
class SheetDrawing {
  public:
    SheetDrawing(const SheetLayout& layout, const PictureSize& size);

    // Takes the next record, drawing the batch it completes. Fails, naming the record, when its
    // picture cannot be read or there are more records than cells; stops when the calling
    // thread's job is cancelled.
    void add(Record record);
    // Draws the records still waiting, failing as add fails; png() and index() then give the
    // whole sheet.
    void finish();

    const SheetLayout& layout() const { return layout_; }
    // The sheet as the smaller of RGBA and palette PNG.
    QByteArray png() const;
    // The index of the sheet `sheetName` (its file's name, which the index gives): see
    // docs/zephrane-batch.1 for its form.
    QByteArray index(const QString& sheetName) const;

  private:
    void drawWaiting();
    // Draws the picture of the record in cell `index` into the sheet's `pixels` and gives its
    // box in the sheet.
    QRect drawCell(qsizetype index, const Record& record, char* pixels) const;

    SheetLayout layout_;
    PictureSize size_;
    Picture sheet_;
    qsizetype added_ = 0;
    std::vector<Record> waiting_;  // taken, and not drawn yet
    qint64 waitingBytes_ = 0;      // their files and decoded pictures
    QJsonArray entries_;
};

// A sheet and its index, as files hold them.
struct SheetFiles {
    SheetLayout layout;
    QByteArray png;
    QByteArray index;
};

// Draws a whole sheet of records of the emoji fields, for work off the window's thread: the
// records are its own, and it stops when the job is cancelled. Fails as layOutSheet and
// SheetDrawing::add fail.
SheetFiles drawSheet(std::vector<Record> records, const SheetOptions& options,
                     const QString& sheetName);

}  // namespace zephrane
