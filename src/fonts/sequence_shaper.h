#pragma once

#include <hb.h>

#include <span>

namespace zephrane::fonts {

// What shaping one emoji sequence gave.
struct ShapedSequence {
    enum class Kind { OneGlyph, NotInFont, SeveralGlyphs };
    Kind kind = Kind::NotInFont;
    hb_codepoint_t glyph = 0;  // the glyph, for OneGlyph
};

// Shapes code sequences with one font, a buffer kept from one to the next. Default-ignorable
// code points (U+FE0F, U+200D, tags) are left out of the glyphs counted once the font's
// substitutions have seen them, so that a sequence the font draws as one picture gives one
// glyph. Not to be shared between threads.
class SequenceShaper {
  public:
    explicit SequenceShaper(hb_font_t* font);
    ~SequenceShaper();
    SequenceShaper(const SequenceShaper&) = delete;
    SequenceShaper& operator=(const SequenceShaper&) = delete;

    ShapedSequence shape(std::span<const char32_t> codePoints);

  private:
    hb_font_t* font_;
    hb_buffer_t* buffer_;
};

}  // namespace zephrane::fonts
