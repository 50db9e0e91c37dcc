/*
 * Shapes each sequence in one reused HarfBuzz buffer and sorts the outcome by the glyphs left in
 * it.
 */
#include "fonts/sequence_shaper.h"

namespace zephrane::fonts {

SequenceShaper::SequenceShaper(hb_font_t* font) : font_(font), buffer_(hb_buffer_create()) {}

SequenceShaper::~SequenceShaper() {
    hb_buffer_destroy(buffer_);
}

ShapedSequence SequenceShaper::shape(std::span<const char32_t> codePoints) {
    hb_buffer_clear_contents(buffer_);
    hb_buffer_set_flags(buffer_, HB_BUFFER_FLAG_REMOVE_DEFAULT_IGNORABLES);
    hb_buffer_add_utf32(buffer_, reinterpret_cast<const uint32_t*>(codePoints.data()),
                        int(codePoints.size()), 0, int(codePoints.size()));
    hb_buffer_guess_segment_properties(buffer_);
    hb_shape(font_, buffer_, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* glyphs = hb_buffer_get_glyph_infos(buffer_, &count);
    // After shaping, codepoint holds a glyph index, and 0 is the missing glyph. This is checked
    // before the count, so two glyphs with one missing give NotInFont, not SeveralGlyphs.
    for (unsigned at = 0; at < count; ++at) {
        if (glyphs[at].codepoint == 0) return {};
    }
    // An empty sequence ends here, as NotInFont.
    if (count == 0) return {};
    if (count > 1) return {ShapedSequence::Kind::SeveralGlyphs};
    return {ShapedSequence::Kind::OneGlyph, glyphs[0].codepoint};
}

}  // namespace zephrane::fonts
