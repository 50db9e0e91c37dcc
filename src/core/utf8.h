#pragma once

#include <QByteArrayView>

namespace zephrane {

// The length in bytes of the UTF-8 character that starts at `at`, 1 to 4, or 0 when the bytes
// there begin none: a stray continuation byte, an overlong form, a surrogate, a sequence cut
// short.
int utf8CharacterLength(QByteArrayView text, qsizetype at);

// Where the first byte that is not part of a UTF-8 character lies; -1 when there is none.
qsizetype invalidUtf8At(QByteArrayView text);

// How many of the last bytes start a character that would need more bytes than the text has
// (0 to 3): bytes read a piece at a time hold these back until the next piece completes them.
int unfinishedUtf8Tail(QByteArrayView text);

}  // namespace zephrane
