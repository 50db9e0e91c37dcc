/*
 * Makes an emoji list page whose content follows from indexes alone, so the same layout gives the
 * same rows again. madeEmoji derives code, name and pictures by taking remainders of the index,
 * and writeListPage turns each into a table row. A reader of the page can therefore be checked by
 * calling madeEmoji with the same index and noise setting. Pictures are costly to make and are
 * kept in static hashes for the life of the process.
 */
#include "list_page.h"

#include "emoji_drawing.h"
#include "png_writer.h"

#include <QBuffer>
#include <QHash>

#include <random>

namespace zephrane::testing {
namespace {

// Drawn emoji repeat after this many, noise pictures after a few; both are kept once made.
constexpr int drawnKinds = 600;
constexpr int noiseKinds = 16;

// An empty entry means not made yet. Index 1234 shares picture 34 with index 34. The reference
// points into a hash that a later call may grow, so copy the bytes before asking for another
// picture.
const QByteArray& drawnPicture(int index) {
    static QHash<int, QByteArray> made;
    QByteArray& picture = made[index % drawnKinds];
    if (picture.isEmpty()) picture = drawnEmoji(index % drawnKinds);
    return picture;
}

const QByteArray& noisePicture(int index) {
    static QHash<int, QByteArray> made;
    QByteArray& picture = made[index % noiseKinds];
    if (picture.isEmpty()) {
        PngDraft draft;
        draft.width = draft.height = 128;
        draft.type = PngDraft::Type::Rgba;
        // Seeded with the kind, so picture 2 has the same samples in each run, and index 18 shares
        // it.
        std::mt19937 random(index % noiseKinds);
        // Four random bytes a pixel, alpha included; noise hardly compresses, which is what makes
        // these pictures large.
        for (int sample = 0; sample < 128 * 128 * 4; ++sample)
            draft.samples.push_back(quint8(random()));
        picture = encodePng(draft);
    }
    return picture;
}

// The code of an emoji: single code points, ZWJ sequences, keycaps, sequences with U+FE0F.
QString codeOf(int index) {
    // Indexes below 4096 give U+1F000 to U+1FFFF; from 4096 on the codes move to the private-use
    // planes, starting at U+F1000, so two indexes do not share a point.
    const QString point = QStringLiteral("U+%1")
                              .arg(index < 4096 ? 0x1F000 + index : 0xF0000 + index, 0, 16)
                              .toUpper();
    // Index 3 becomes "U+1F468 U+200D U+1F003", and index 6 "U+1F006 U+FE0F".
    switch (index % 9) {
        case 3:
            return QStringLiteral("U+1F468 U+200D ") + point;
        case 6:
            return point + QStringLiteral(" U+FE0F");
        default:
            return point;
    }
}

QString nameOf(int index) {
    // One form has letters beyond ASCII and one has markup characters, so both branches of
    // escaping get work; the index at the end keeps names distinct.
    switch (index % 5) {
        case 1:
            return QStringLiteral("flag: C\u00F4te d\u2019Ivoire %1").arg(index);
        case 2:
            return QStringLiteral("face with <tears> & joy %1").arg(index);
        default:
            return QStringLiteral("grinning face %1").arg(index);
    }
}

// Text as the page writes it: markup characters escaped, and now and then every non-ASCII
// character as a numeric reference.
QByteArray escaped(const QString& text, bool asReferences) {
    QByteArray out;
    // Goes by code points rather than UTF-16 units, so a character beyond U+FFFF becomes one
    // reference and not two halves.
    for (char32_t point : text.toUcs4()) {
        if (point == U'&')
            out += "&amp;";
        else if (point == U'<')
            out += "&lt;";
        else if (point == U'>')
            out += "&gt;";
        else if (point > 127 && asReferences)
            out += "&#x" + QByteArray::number(uint(point), 16) + ';';
        else
            out += QString::fromUcs4(&point, 1).toUtf8();
    }
    return out;
}

QByteArray emojiText(const QString& code) {
    QString text;
    for (QStringView point : QStringView(code).split(u' ')) {
        // Drops the "U+" and reads the rest as hexadecimal, so each part of the code must start
        // with those two characters.
        const char32_t value = point.sliced(2).toUInt(nullptr, 16);
        text += QString::fromUcs4(&value, 1);
    }
    return text.toUtf8();
}

QByteArray captionRow(bool older) {
    // Three captions here, seven vendors, four carriers and the name make 15 columns, the number
    // that the group heads span and the emoji rows fill.
    QByteArray row =
        "<tr><th class='rchars'>\xE2\x84\x96</th><th class='rchars'>Code</th>"
        "<th class='cchars'>Browser</th>";
    const char* const vendors[] = {"Appl", "Goog", "FB", "Wind", "Twtr", "Joy", "Sams"};
    for (int vendor = 0; vendor < listPageVendors; ++vendor) {
        QByteArray caption = vendors[vendor];
        if (older && vendor == 0) caption += "\xE1\xB5\x88";  // superscript d
        if (older && vendor == 4) caption += '.';
        row += "<th class='cchars'>" + caption + "</th>";
    }
    for (const char* carrier : {"GMail", "SB", "DCM", "KDDI"})
        row += QByteArray("<th class='cchars'>") + carrier + "</th>";
    return row + "<th class='name'>CLDR Short Name</th></tr>\n";
}

// The alt text goes in unescaped between single quotes, so it must hold no quote or markup; the
// texts emojiText makes from codeOf have none.
QByteArray imageCell(const char* cellClass, const QByteArray& alt, const QByteArray& png) {
    return QByteArray("<td class='") + cellClass + "'><img alt='" + alt +
           "' class='imga' src='data:image/png;base64," + png.toBase64() + "'></td>";
}

}  // namespace

MadeEmoji madeEmoji(int index, bool noisePictures) {
    MadeEmoji emoji;
    emoji.code = codeOf(index);
    emoji.name = nameOf(index);
    for (int vendor = 0; vendor < listPageVendors; ++vendor) {
        // Numbers the pictures across all emoji, so the gap moves from row to row: index 0 lacks
        // vendor 4, index 1 lacks none and index 2 lacks vendor 1. A skipped entry stays empty,
        // which marks it as missing.
        const int picture = index * listPageVendors + vendor;
        // About one picture in eleven is missing, as real vendors miss some emoji.
        if (picture % 11 == 4) continue;
        emoji.pictures[size_t(vendor)] =
            noisePictures ? noisePicture(picture) : drawnPicture(picture);
    }
    return emoji;
}

void writeListPage(QIODevice& out, const ListPageLayout& layout) {
    out.write(
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset='utf-8'>\n"
        "<title>Full Emoji List, v15.1</title>\n</head>\n<body>\n"
        "<h1>Full Emoji List, v15.1</h1>\n<table border='1'>\n");
    const QByteArray captions = captionRow(layout.older);
    for (int row = 0; row < layout.rows; ++row) {
        const int index = layout.first + row;
        // Row 0 opens the first group, so captions always precede the emoji rows. With 40 to a
        // group, heads stand before rows 0, 40, 80 and so on; groupRows must not be zero.
        if (row % layout.groupRows == 0) {
            out.write(QByteArray("<tr><th colspan='15' class='bighead'><a href='#g") +
                      QByteArray::number(row) + "' name='g" + QByteArray::number(row) +
                      "'>Smileys &amp; Emotion</a></th></tr>\n"
                      "<tr><th colspan='15' class='mediumhead'>face-smiling</th></tr>\n" +
                      captions);
        }
        const MadeEmoji emoji = madeEmoji(index, layout.noisePictures);
        const QByteArray text = emojiText(emoji.code);
        // Lower case comes first so that "u+" matches: "U+1F468 U+200D U+1F003" becomes
        // "1f468_200d_1f003".
        const QByteArray anchor =
            emoji.code.toLower().remove(QStringLiteral("u+")).replace(u' ', u'_').toUtf8();
        QByteArray line = "<tr><td class='rchars'>" + QByteArray::number(row + 1) +
                          "</td><td class='code'><a href='#" + anchor + "' name='" + anchor + "'>" +
                          emoji.code.toUtf8() + "</a></td><td class='chars'>" + text + "</td>";
        for (int vendor = 0; vendor < listPageVendors; ++vendor) {
            // An emoji whose index divides by three gets a second class word on vendor 2's
            // picture, so a reader cannot rely on the class being exactly "andr".
            const QByteArray& picture = emoji.pictures[size_t(vendor)];
            if (picture.isEmpty())
                line += "<td class='andr miss'>\xE2\x80\x94</td>";
            else
                line +=
                    imageCell(vendor == 2 && index % 3 == 0 ? "andr alt" : "andr", text, picture);
        }
        // The carriers' columns: pictures of their own now and then, and dashes.
        line += index % 4 == 0 ? imageCell("andr", text, drawnPicture(index))
                               : "<td class='andr'>-</td>";
        line += "<td class='andr'>-</td><td class='andr'>-</td><td class='andr'></td>";
        // Odd indexes use references: index 1 writes the ô as &#xf4; while index 6, with the same
        // form of name, writes it as UTF-8.
        line += "<td class='name'>" + escaped(emoji.name, index % 2 == 1) + "</td></tr>\n";
        // Written row by row, so a very large page need not fit in memory when it goes to a file.
        out.write(line);
    }
    out.write("</table>\n</body>\n</html>\n");
}

QByteArray listPage(const ListPageLayout& layout) {
    QByteArray page;
    QBuffer buffer(&page);
    buffer.open(QIODevice::WriteOnly);
    writeListPage(buffer, layout);
    return page;
}

}  // namespace zephrane::testing
