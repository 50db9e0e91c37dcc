/*
 * Turns the file's bytes into rows and problems, handed to the listener as they are found. The
 * bytes are checked as a whole first, and a failure there ends the reading with that one problem.
 * Then each line is cut at its semicolon and the hash after it into code, status and name. A
 * malformed line is reported and the reading goes on, so that one pass finds them all.
 */
#include "lists/test_file_reader.h"

#include "core/error.h"
#include "core/utf8.h"

#include <QRegularExpression>

namespace zephrane::lists {
namespace {

const QString includedStatus = QStringLiteral("fully-qualified");

// "1F600 FE0F" as a chart writes a code: "U+1F600 U+FE0F"; nothing when a part is not a code
// point.
std::optional<QString> chartCode(QStringView points) {
    QString code;
    code.reserve(points.size() * 2);
    for (QStringView point : points.split(u' ', Qt::SkipEmptyParts)) {
        bool isNumber = false;
        const uint value = point.toUInt(&isNumber, 16);
        // The length is checked as well as the value, so leading zeros pass only up to six digits:
        // "01F600" is taken, "001F600" is not.
        if (!isNumber || point.size() > 6 || value > 0x10FFFF) return std::nullopt;
        if (!code.isEmpty()) code += u' ';
        code += u"U+";
        code += point.toString().toUpper();
    }
    if (code.isEmpty()) return std::nullopt;
    return code;
}

// The name in a line's comment: after the emoji itself and, in files since version 11, its
// version ("E1.0").
QString nameOf(QStringView comment) {
    static const QRegularExpression version(QStringLiteral("^E\\d+(\\.\\d+)?$"));
    QList<QStringView> words = comment.split(u' ', Qt::SkipEmptyParts);
    if (!words.isEmpty()) words.removeFirst();
    // Only a whole word of that form is dropped, so "E1.0 grinning face" and "grinning face" both
    // give "grinning face".
    if (!words.isEmpty() && version.match(words.constFirst().toString()).hasMatch())
        words.removeFirst();
    QString name;
    for (QStringView word : words) {
        if (!name.isEmpty()) name += u' ';
        name += word;
    }
    return name;
}

}  // namespace

qsizetype readTestFile(QByteArrayView bytes, int list, const ListListener& listener) {
    // The file is UTF-8, its names too: a stray byte is refused where it stands, as a NUL is,
    // rather than read as another encoding's characters.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
    const qsizetype nul = bytes.indexOf('\0');
    // Only the bytes before a NUL are searched, so an invalid one found here is the earlier of the
    // two and is the one reported.
    const qsizetype invalid = invalidUtf8At(nul < 0 ? bytes : bytes.first(nul));
    if (nul >= 0 || invalid >= 0) {
        const qsizetype at = invalid >= 0 ? invalid : nul;
        listener.problem({list, bytes.first(at).count('\n') + 1, QString(),
                          (invalid >= 0 ? QStringLiteral("The file is not UTF-8 here: byte %1 is "
                                                         "no character's")
                                        : QStringLiteral("The file holds a NUL byte at byte %1, "
                                                         "which no test file holds"))
                              .arg(counted(at))});
        return 0;
    }
    const QString text = QString::fromUtf8(bytes);
    qsizetype leftOut = 0;
    int number = 0;
    qint64 lineNumber = 0;
    qsizetype lineStart = 0;
    for (QStringView line : QStringView(text).split(u'\n')) {
        ++lineNumber;
        const qsizetype byteAt = lineStart;
        // Counted before the line is trimmed, with 1 for the newline that the split took away.
        lineStart += line.size() + 1;
        // This also takes off the carriage return of a CRLF line.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const qsizetype semicolon = line.indexOf(u';');
        // The first hash after the semicolon ends the status; later ones stay in the name, so "#
        // #️⃣ E0.6 keycap: #" gives "keycap: #".
        const qsizetype hash = line.indexOf(u'#', semicolon + 1);
        const std::optional<QString> code =
            semicolon < 0 || hash < 0 ? std::nullopt : chartCode(line.first(semicolon));
        if (!code) {
            listener.problem({list, lineNumber, QString(),
                              QStringLiteral("The line %1 is not \"code points ; status # "
                                             "emoji name\"")
                                  .arg(quoted(line.toString()))});
            continue;
        }
        // The code was checked first, so a line with a bad code is a problem whatever its status.
        if (line.sliced(semicolon + 1, hash - semicolon - 1).trimmed() != includedStatus) {
            ++leftOut;
            continue;
        }
        ListRow row;
        row.number = QString::number(++number);
        row.code = *code;
        row.name = nameOf(line.sliced(hash + 1));
        row.tellsMissingPictures = false;
        row.line = lineNumber;
        listener.row(std::move(row));
        // Characters stand in for bytes: the file is nearly all ASCII.
        if (!listener.goOn(byteAt)) return leftOut;
    }
    // Malformed lines do not raise the number, so this problem can follow theirs.
    if (number == 0) {
        listener.problem(
            {list, 0, QString(),
             !text.contains(u'\n') && text.contains(u'\r')
                 ? QStringLiteral("The file's lines end in a carriage return alone, which makes "
                                  "it one comment line: it has no fully-qualified line")
                 : QStringLiteral("The file has no fully-qualified line")});
    }
    return leftOut;
}

}  // namespace zephrane::lists
