#pragma once

#include "chart/chart_layout.h"
#include "fonts/glyph_pictures.h"
#include "lists/list_row.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <mutex>
#include <vector>

namespace zephrane::lists {

// A colour emoji font file that gives one vendor's pictures; a vendor's several files are one
// font (a web font split by code point).
struct FontSource {
    int vendor = 0;
    QString path;
    unsigned face = 0;  // in a collection, from 0
};

// What one vendor's font gave.
struct FontTally {
    int vendor = 0;
    std::vector<FontSource> sources;  // its files, in the order given
    QStringList forms;                // each file's: "PNG bitmaps", ...
    QString pictureSize;              // "136 × 128": the first stored picture's
    qsizetype rows = 0;               // shaped so far
    std::array<qsizetype, fonts::glyphOutcomeCount> outcomes{};
};

// What the fonts drew for one row, until it is taken back.
struct RowDrawing {
    struct Cell {
        bool wanted = false;  // the font's vendor cell is open
        int file = -1;        // which of the vendor's files gave the glyph
        fonts::GlyphPicture picture;
    };
    std::array<Cell, chart::vendorCount> cells;
};

// Fills each font's vendor cell of the rows that their lists left open (no picture, no text of
// a chart's own) with the glyph the font draws the row's code as: its picture, written under the
// row's code, or the no-picture marker. A vendor's files are one font: each row is drawn by the
// first of them that shapes its code as one glyph with a picture. A picture that a list gives
// is never replaced. Rows are drawn on any threads at once, each with faces of its own opened
// from the fonts' bytes (draw), and taken back in their order (take), where each font's work
// is taken, so that what is drawn and refused is the same however many threads draw.
class FontFill {
  public:
    // Opens every font; fails with an Error naming the first that is no colour emoji font.
    // `size`: the strike or drawing size (0: each form's own default).
    FontFill(const std::vector<FontSource>& sources, int size);
    ~FontFill();

    bool isEmpty() const { return vendors_.empty(); }
    // Draws the row's open cells; from any thread.
    RowDrawing draw(const ListRow& row) const;
    // Takes a row's drawing back, in the rows' order, from one thread: gives the row's cells;
    // a glyph refused (over the picture limit, over the work a glyph or a font may take) is told
    // as a problem naming the font and the glyph. The pictures given are valid while the
    // FontFill lives.
    void take(ListRow& row, RowDrawing&& drawing, int list, const ListListener& listener);
    std::vector<FontTally> tallies() const;
    // Fails with an Error naming the first font whose file changed since it was read.
    void checkUnchanged() const;

  private:
    struct VendorFont {
        std::vector<std::unique_ptr<fonts::ColourFont>> files;
        fonts::FontWork work;
        FontTally tally;
    };
    // A drawer for each file of each vendor's font, opened when first needed; one set for
    // each row drawn at once.
    using Drawers = std::vector<std::vector<std::unique_ptr<fonts::GlyphDrawer>>>;
    void drawCell(const VendorFont& font, size_t vendorFont, std::span<const char32_t> points,
                  Drawers& drawers, RowDrawing::Cell& cell) const;

    std::vector<std::unique_ptr<VendorFont>> vendors_;
    mutable std::mutex mutex_;
    mutable std::vector<std::unique_ptr<Drawers>> idle_;
};

// Fails with the Error FontFill would give when the file's first face is no colour emoji font;
// else gives its family's name, as its name table says, so that the files of one font split by
// code point are told as one.
QString colourFontFamily(const QString& path);

// A line per vendor's font: "Goog from NotoColorEmoji.ttf (PNG bitmaps, 136 × 128): 3,655
// pictures; 0 rows drawn as more than one glyph", each file named with its form, and each other
// reason for no picture that occurred counted.
QStringList fontSummaryLines(const std::vector<FontTally>& tallies);

}  // namespace zephrane::lists
