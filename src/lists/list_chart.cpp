/*
 * Makes the text of a chart, its caption, row and closing lines, and checks rows before they go
 * into one. A row's length is worked out apart from its text, so that the check can refuse a long
 * row without building it. The check tells each problem it finds to the listener and gives a
 * picture file name only to a row with none. It remembers the codes of earlier rows, so one
 * checker has to see all the lists that are read together.
 */
#include "lists/list_chart.h"

#include "chart/code_folders.h"
#include "chart/table_split.h"
#include "core/error.h"

#include <QStringList>

namespace zephrane::lists {
namespace {

const QString pictureExtension = QStringLiteral(".png");

bool breaksChart(const QString& cell) {
    return cell.contains(u';') || cell.contains(u'\n') || cell.contains(u'\r') ||
           cell.contains(QChar(0));
}

// The first of a code's points, spelled as codeSpelling gives them ("1f600-fe0f"), that is no
// character's: 0, a surrogate or above U+10FFFF.
std::optional<uint> pointThatIsNoCharacter(const QString& spelling) {
    // A part that does not parse as hexadecimal gives 0 and so is caught as well. In "1f600-d83d"
    // the first part passes and 0xD83D, a surrogate, is returned.
    for (QStringView part : QStringView(spelling).split(u'-')) {
        const uint point = part.toUInt(nullptr, 16);
        if (point == 0 || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF) return point;
    }
    return std::nullopt;
}

// The length of the row's chartLine, without making it.
qsizetype chartLineLength(const ListRow& row) {
    // The two single characters are the ";" after the number and the one before the name; the loop
    // adds one before each vendor cell. Number "1", code "U+1F600" and name "grin" give 1+1+7+1+4
    // = 14 before the cells. This must change together with chartLine, since the length limit is
    // checked against it.
    qsizetype length = row.number.size() + 1 + row.code.size() + 1 + row.name.size();
    for (int vendor = 0; vendor < chart::vendorCount; ++vendor) {
        ++length;
        if (!row.pictures[size_t(vendor)].isEmpty()) continue;
        if (const std::optional<QString>& cell = row.cells[size_t(vendor)])
            length += cell->size();
        else if (row.tellsMissingPictures)
            ++length;
    }
    return length;
}

}  // namespace

QString chartCaptionLine() {
    QStringList captions;
    for (QStringView caption : chart::colz)
        captions.append(caption.toString());
    return captions.join(u';');
}

QString chartLine(const ListRow& row) {
    QString line;
    line.reserve(chartLineLength(row));
    line += row.number + u';' + row.code;
    for (int vendor = 0; vendor < chart::vendorCount; ++vendor) {
        line += u';';
        // A cell with a picture stays empty in the text, even when the row also has text for it.
        if (!row.pictures[size_t(vendor)].isEmpty()) continue;
        if (const std::optional<QString>& cell = row.cells[size_t(vendor)])
            line += *cell;
        else if (row.tellsMissingPictures)
            line += u'\u2014';
    }
    return line + u';' + row.name;
}

QString pictureFileName(const QString& codeSpelling) {
    return codeSpelling + pictureExtension;
}

QString chartTotalLine(qsizetype rows) {
    return QStringLiteral("Total: %1 emoji").arg(rows);
}

std::optional<QString> ListRowCheck::check(const ListRow& row, int list,
                                           const ListListener& listener) {
    bool sound = true;
    auto problem = [&](const QString& what) {
        listener.problem({list, row.line, row.number, what});
        sound = false;
    };
    // The cells are checked one by one without stopping, so one row can tell several problems.
    for (auto [cell, what] : {std::pair{&row.number, "\u2116"}, std::pair{&row.code, "code"},
                              std::pair{&row.name, "name"}}) {
        if (breaksChart(*cell)) {
            problem(QStringLiteral("The %1 \"%2\" holds \";\", a line break or NUL, which would "
                                   "break the chart's line")
                        .arg(QString::fromUtf8(what), quoted(*cell)));
        }
    }
    if (chartLineLength(row) > maxSplitLineLength) {
        problem(QStringLiteral("The row is longer than %1 characters, the longest chart line")
                    .arg(maxSplitLineLength));
    }
    const std::optional<QString> spelling = codeSpelling(row.code);
    // An empty code gets its own message, and a code gets at most one problem from this chain.
    if (row.code.isEmpty()) {
        problem(QStringLiteral("The row has no code"));
    } else if (!spelling) {
        problem(QStringLiteral("The code \"%1\" is not code points (\"U+1F600 U+FE0F\")")
                    .arg(quoted(row.code)));
    } else if (const std::optional<uint> point = pointThatIsNoCharacter(*spelling)) {
        problem(QStringLiteral("The code \"%1\" holds U+%2, which is no character's code point")
                    .arg(quoted(row.code),
                         QString::number(*point, 16).toUpper().rightJustified(4, u'0')));
    } else {
        // Hashing the spelling rather than the cell's text makes two ways of writing the same code
        // points count as a repeat.
        const quint64 key = qHash(*spelling, QHashSeed::globalSeed());
        const auto first = codes_.constFind(key);
        if (first == codes_.cend()) {
            bool numeric = false;
            const int number = row.number.toInt(&numeric);
            // The code is remembered even when another cell of the row has a problem, so later
            // repeats are still told. Number "12" is kept as 12, while "12a" or a negative one
            // becomes -1.
            codes_.insert(key, Where{row.line, list, numeric && number >= 0 ? number : -1});
        } else {
            problem(QStringLiteral("The code \"%1\" is that of %2 (line %3%4) too")
                        .arg(quoted(row.code), first->number >= 0
                                                   ? QStringLiteral("\u2116 %1").arg(first->number)
                                                   : QStringLiteral("the row"))
                        .arg(first->line)
                        .arg(first->list == list
                                 ? QString()
                                 : QStringLiteral(" of list %1").arg(first->list + 1)));
        }
    }
    if (!sound) return std::nullopt;
    return pictureFileName(*spelling);
}

}  // namespace zephrane::lists
