#pragma once

#include "fonts/glyph_pictures.h"
#include "lists/list_row.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

namespace zephrane::lists {

// A colour emoji font that gives one vendor's pictures.
struct FontSource {
    int vendor = 0;
    QString path;
    unsigned face = 0;  // in a collection, from 0
};

// What one font gave.
struct FontTally {
    FontSource source;
    QString form;         // "PNG bitmaps", ...
    QString pictureSize;  // "136 × 128": the first stored picture's
    qsizetype rows = 0;   // shaped so far
    std::array<qsizetype, fonts::glyphOutcomeCount> outcomes{};
};

// Fills each font's vendor cell of the rows that their lists left open (no picture, no text of
// a chart's own) with the glyph the font draws the row's code as: its picture, written under the
// row's code, or the no-picture marker. A picture that a list gives is never replaced.
class FontFill {
  public:
    // Opens every font; fails with an Error naming the first that is no colour emoji font, or
    // both fonts given for one vendor. `size`: the strike or drawing size (0: each form's own
    // default).
    FontFill(const std::vector<FontSource>& sources, int size);
    ~FontFill();

    bool isEmpty() const { return fonts_.empty(); }
    // Gives the row's cells; a glyph refused (over the picture limit, over the work a glyph or
    // a font may take) is told as a problem naming the font and the glyph. The pictures given
    // are valid while the FontFill lives.
    void fill(ListRow& row, int list, const ListListener& listener);
    std::vector<FontTally> tallies() const;
    // Fails with an Error naming the first font whose file changed since it was read.
    void checkUnchanged() const;

  private:
    struct Font {
        std::unique_ptr<fonts::GlyphPictures> pictures;
        FontTally tally;
    };
    std::vector<Font> fonts_;
};

// Fails with the Error FontFill would give when the file's first face is no colour emoji font.
void checkColourFont(const QString& path);

// A line per font: "Goog from NotoColorEmoji.ttf (PNG bitmaps, 136 × 128): 3,655 pictures; 0
// rows drawn as more than one glyph", with each other reason for no picture that occurred.
QStringList fontSummaryLines(const std::vector<FontTally>& tallies);

}  // namespace zephrane::lists
