#include "lists/list_kind.h"

#include "core/file_reader.h"
#include "lists/chart_file_reader.h"

#include <QByteArray>
#include <QRegularExpression>

namespace zephrane::lists {
namespace {

bool startsAsHtml(QByteArrayView head) {
    // Pages may begin with a byte-order mark, white space and comments; their markup's first
    // elements are in the first bytes.
    const QByteArray lower = head.toByteArray().toLower();
    return lower.contains("<!doctype html") || lower.contains("<html") || lower.contains("<table");
}

// A line of the test file: code points, a status and a comment.
bool hasTestFileLine(QByteArrayView head) {
    static const QRegularExpression line(
        QStringLiteral("^[0-9A-Fa-f]{4,6}( [0-9A-Fa-f]{4,6})* *; *(fully-qualified|"
                       "minimally-qualified|unqualified|component) *#"),
        QRegularExpression::MultilineOption);
    return line.match(QString::fromUtf8(head)).hasMatch();
}

}  // namespace

ListKind listKindOf(QByteArrayView head) {
    if (startsAsChart(head)) return ListKind::Chart;
    if (head.startsWith("# emoji-test.txt") || hasTestFileLine(head)) return ListKind::TestFile;
    if (startsAsHtml(head)) return ListKind::Page;
    return ListKind::Neither;
}

ListKind listKindOfFile(const QString& path) {
    InputFile file(path, InputFile::Kind::RegularOnly, InputFile::Reads::Whole);
    return listKindOf(file.read(listKindBytes));
}

}  // namespace zephrane::lists
