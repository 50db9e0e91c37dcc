#pragma once

#include <QtGlobal>

#include <atomic>

namespace zephrane::fonts {

// The work that one font's pictures take, counted before each is drawn or checked, so that no
// font, however its glyphs are made, keeps an import going for more than seconds: in pixels
// drawn, copied, decoded or encoded, and bytes read, each a unit. A glyph whose work would go
// past what is left is refused, and told as a problem of its row, and so is every glyph after
// it; the count never depends on the machine, so the same font gives the same outcome
// everywhere. Glyphs drawn on several threads at once each count on a FontWork of their own,
// which the font's takes in the rows' order.
class FontWork {
  public:
    // What one font may take: about 4 s of drawing on one core (a unit is about a pixel drawn,
    // 4 ns), and about twelve times what a COLR emoji font of four large layers a glyph takes
    // for the whole emoji test file at 72 pixels, so that such a font is drawn whole at up to
    // about 250.
    static constexpr qint64 fontUnits = qint64(1) << 30;

    // Takes `units` for a glyph; fails with an Error saying that the font's work is spent, and
    // is spent from then on.
    void take(qint64 units);
    qint64 taken() const { return taken_; }
    // Whether a glyph was refused: from any thread, so that glyphs drawn meanwhile for rows
    // that come after it are not drawn in vain.
    bool spent() const { return spent_.load(std::memory_order_relaxed); }

  private:
    qint64 taken_ = 0;
    std::atomic<bool> spent_ = false;
};

}  // namespace zephrane::fonts
