/*
 * Keeps the running count of one font's work and turns the first request that does not fit into a
 * lasting refusal.
 */
#include "fonts/font_work.h"

#include "core/error.h"

namespace zephrane::fonts {

void FontWork::take(qint64 units) {
    // Comparing with what is left, not with a sum, cannot overflow; a refused request adds
    // nothing.
    if (spent() || units > fontUnits - taken_) {
        spent_.store(true, std::memory_order_relaxed);
        throw Error(QStringLiteral("the font's pictures would take more than the %1 units of "
                                   "work (pixels drawn or decoded, bytes read) that one font may "
                                   "take; this glyph and those after it are not taken")
                        .arg(counted(fontUnits)));
    }
    taken_ += units;
}

}  // namespace zephrane::fonts
