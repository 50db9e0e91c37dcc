#pragma once

#include <QByteArrayView>

namespace zephrane {

// A quick proof that PNG bytes decode: the signature, every chunk up to the end of the image
// data (lengths, names, CRCs), a header within the decoder's limits, a palette and transparency
// table that fit it, and image data that inflates to exactly the rows the header promises, each
// with a known filter. It is stricter than the decoder, never looser: true means decodePng
// succeeds; false means nothing, and only decodePng can then tell (and say why).
//
// It exists because checking a whole chart's pictures must cost no more than generating from
// them: libpng spends about 33 us on a 72 x 72 emoji, this about 5 us (bench_pictures).
bool pngSurelyDecodes(QByteArrayView bytes);

}  // namespace zephrane
