#include "lists/font_fill.h"

#include "chart/code_folders.h"
#include "core/error.h"
#include "pictures/picture_formats.h"

#include <QFileInfo>

namespace zephrane::lists {
namespace {

using fonts::GlyphOutcome;

// The row's code points, from its code's spelling ("1f468-200d-1f469").
std::vector<char32_t> codePointsOf(const QString& code) {
    std::vector<char32_t> points;
    const std::optional<QString> spelling = codeSpelling(code);
    if (!spelling) return points;
    // Its parts are one to eight hexadecimal digits each, lower-case.
    char32_t point = 0;
    for (QChar c : *spelling) {
        if (c == u'-') {
            points.push_back(point);
            point = 0;
        } else {
            point = point * 16 + char32_t(c <= u'9' ? c.unicode() - u'0' : c.unicode() - u'a' + 10);
        }
    }
    points.push_back(point);
    return points;
}

}  // namespace

FontFill::FontFill(const std::vector<FontSource>& sources, int size) {
    for (const FontSource& source : sources) {
        for (const Font& earlier : fonts_) {
            if (earlier.tally.source.vendor != source.vendor) continue;
            throw Error(QStringLiteral("Two fonts were given for %1, \"%2\" and \"%3\": give "
                                       "one font a vendor")
                            .arg(chart::vendorName(source.vendor).toString(),
                                 quoted(earlier.tally.source.path), quoted(source.path)));
        }
        Font font{std::make_unique<fonts::GlyphPictures>(source.path, source.face, size), {}};
        font.tally.source = source;
        font.tally.form = font.pictures->formText();
        fonts_.push_back(std::move(font));
    }
}

FontFill::~FontFill() = default;

void checkColourFont(const QString& path) {
    fonts::GlyphPictures(path, 0, 0);
}

void FontFill::fill(ListRow& row, int list, const ListListener& listener) {
    if (fonts_.empty()) return;
    const std::vector<char32_t> points = codePointsOf(row.code);
    for (Font& font : fonts_) {
        const auto vendor = size_t(font.tally.source.vendor);
        ++font.tally.rows;
        const std::optional<QString>& cell = row.cells[vendor];
        if (points.empty() || !row.pictures[vendor].isEmpty() || (cell && !cell->isEmpty()))
            continue;
        fonts::GlyphPicture picture = font.pictures->pictureFor(points);
        ++font.tally.outcomes[size_t(picture.outcome)];
        const QString glyph =
            QStringLiteral("The %1 font \"%2\", glyph %3")
                .arg(chart::vendorName(int(vendor)).toString(), quoted(font.tally.source.path))
                .arg(picture.glyph);
        if (!picture.problem.isEmpty()) {
            listener.problem(
                {list, row.line, row.number, glyph + QStringLiteral(": ") + picture.problem});
        }
        if (picture.outcome != GlyphOutcome::Picture) {
            row.cells[vendor] = QStringLiteral("\u2014");
            continue;
        }
        if (font.tally.pictureSize.isEmpty() && font.pictures->givesStoredPngs()) {
            if (const std::optional<QSize> size = pngSize(picture.png)) {
                font.tally.pictureSize =
                    QStringLiteral("%1 \u00d7 %2").arg(size->width()).arg(size->height());
            }
        }
        row.cells[vendor] = QString();
        row.drawn[vendor] = std::move(picture.png);
        row.drawnFrom[vendor] = glyph;
    }
}

void FontFill::checkUnchanged() const {
    for (const Font& font : fonts_)
        font.pictures->checkUnchanged();
}

std::vector<FontTally> FontFill::tallies() const {
    std::vector<FontTally> all;
    for (const Font& font : fonts_)
        all.push_back(font.tally);
    return all;
}

QStringList fontSummaryLines(const std::vector<FontTally>& tallies) {
    QStringList lines;
    for (const FontTally& tally : tallies) {
        const auto count = [&](GlyphOutcome outcome) {
            return counted(tally.outcomes[size_t(outcome)]);
        };
        QString form = tally.form;
        if (!tally.pictureSize.isEmpty()) form += QStringLiteral(", ") + tally.pictureSize;
        QString line = QStringLiteral(
                           "%1 from %2 (%3): %4 pictures; %5 rows drawn as more than "
                           "one glyph")
                           .arg(chart::vendorName(tally.source.vendor).toString(),
                                quoted(QFileInfo(tally.source.path).fileName()), form,
                                count(GlyphOutcome::Picture), count(GlyphOutcome::SeveralGlyphs));
        for (GlyphOutcome other :
             {GlyphOutcome::NotInFont, GlyphOutcome::NoColour, GlyphOutcome::OtherBitmap,
              GlyphOutcome::SvgOnly, GlyphOutcome::ColrVersion1}) {
            if (tally.outcomes[size_t(other)] > 0)
                line += QStringLiteral("; %1 %2").arg(count(other), fonts::glyphOutcomeText(other));
        }
        lines.append(line);
    }
    return lines;
}

}  // namespace zephrane::lists
