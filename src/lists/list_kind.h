#pragma once

#include <QByteArrayView>
#include <QString>

namespace zephrane::lists {

// What a file is, told by its first bytes.
enum class ListKind {
    Neither,   // anything else
    Chart,     // a chart in this program's own form, as an import writes it
    Page,      // a saved HTML page, such as the full emoji list
    TestFile,  // the plain-text list of every emoji sequence (emoji-test.txt)
};

// How many bytes from its start tell a file's kind.
inline constexpr qsizetype listKindBytes = 8192;

// The kind of a file whose first bytes (listKindBytes or all of a shorter file) these are.
ListKind listKindOf(QByteArrayView head);

// The kind of a file, from its first bytes alone. Fails as reading any file fails.
ListKind listKindOfFile(const QString& path);

}  // namespace zephrane::lists
