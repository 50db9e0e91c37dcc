/*
 * Fills the vendor cells a list row leaves empty with pictures drawn from colour fonts, in two
 * steps. draw() shapes the row's code with each vendor's font files and puts the outcome in a
 * RowDrawing without touching the row; take() then moves the pictures into the row, reports
 * refusals and counts outcomes. The constructor groups the files by vendor, and that grouping
 * stays fixed, because drawers, files, sources and forms are matched by position. The tallies end
 * as the lines of a summary.
 */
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
    // No code points means that no cell of the row is wanted, so a row whose code has no spelling
    // is never shaped.
    if (!spelling) return points;
    // Its parts are one to eight hexadecimal digits each, lower-case.
    char32_t point = 0;
    for (QChar c : *spelling) {
        if (c == u'-') {
            points.push_back(point);
            point = 0;
        } else {
            // Each digit shifts the value by four bits: "1f" gives 1, then 1 * 16 + 15 = 31. The
            // letter branch relies on lower case.
            point = point * 16 + char32_t(c <= u'9' ? c.unicode() - u'0' : c.unicode() - u'a' + 10);
        }
    }
    // The last part has no dash after it to push it.
    points.push_back(point);
    return points;
}

// Which reason for no picture a split font tells, when none of its files has one: a glyph
// without a picture says more than several glyphs, and several glyphs more than none.
int reasonRank(GlyphOutcome outcome) {
    switch (outcome) {
        case GlyphOutcome::NotInFont:
            return 0;
        case GlyphOutcome::SeveralGlyphs:
            return 1;
        // Covers each outcome in which one glyph was found but gave no picture; Picture itself
        // never gets here, as drawCell returns on it first.
        default:
            return 2;
    }
}

// A cell is wanted when the row has a code, no picture is given for the vendor, and the cell is
// absent or empty. Any text in the cell, a dash included, keeps the fonts off it.
bool wanted(const ListRow& row, size_t vendor, bool hasCode) {
    const std::optional<QString>& cell = row.cells[vendor];
    return hasCode && row.pictures[vendor].isEmpty() && !(cell && !cell->isEmpty());
}

// "a.ttf", "a.ttf and b.ttf", "a.ttf, b.ttf and c.ttf"
QString namesOf(const QStringList& names) {
    // The list must not be empty, since the line below takes all names but the last.
    if (names.size() == 1) return names.front();
    return names.first(names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
           names.back();
}

}  // namespace

FontFill::FontFill(const std::vector<FontSource>& sources, int size) {
    for (const FontSource& source : sources) {
        auto file = std::make_unique<fonts::ColourFont>(source.path, source.face, size);
        VendorFont* font = nullptr;
        for (const std::unique_ptr<VendorFont>& earlier : vendors_) {
            if (earlier->tally.vendor == source.vendor) font = earlier.get();
        }
        // A vendor's first file makes its entry and later ones join it, in the order of the
        // sources, which is also the order in which the files are tried.
        if (!font) {
            font = vendors_.emplace_back(std::make_unique<VendorFont>()).get();
            font->tally.vendor = source.vendor;
        }
        // Sources, forms and files grow together, so one index means the same file in all three;
        // take() and the summary count on it.
        font->tally.sources.push_back(source);
        font->tally.forms.append(file->formText());
        font->files.push_back(std::move(file));
    }
}

FontFill::~FontFill() = default;

QString colourFontFamily(const QString& path) {
    return fonts::ColourFont(path, 0, 0).familyName();
}

// Can run on several threads at once: each call borrows a set of drawers that no other call uses
// meanwhile, and the lock is held only to take the set and to give it back, not while drawing.
RowDrawing FontFill::draw(const ListRow& row) const {
    RowDrawing drawing;
    if (vendors_.empty()) return drawing;
    const std::vector<char32_t> points = codePointsOf(row.code);
    std::unique_ptr<Drawers> drawers;
    {
        const std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            drawers = std::move(idle_.back());
            idle_.pop_back();
        }
    }
    // A new set is made only when none is idle, so the sets grow to as many as there were calls at
    // one time. Its entries stand in the order of vendors_.
    if (!drawers) drawers = std::make_unique<Drawers>(vendors_.size());
    for (size_t at = 0; at < vendors_.size(); ++at) {
        const VendorFont& font = *vendors_[at];
        RowDrawing::Cell& cell = drawing.cells[size_t(font.tally.vendor)];
        cell.wanted = wanted(row, size_t(font.tally.vendor), !points.empty());
        if (cell.wanted) drawCell(font, at, points, *drawers, cell);
    }
    const std::lock_guard lock(mutex_);
    idle_.push_back(std::move(drawers));
    return drawing;
}

// The first of the font's files that has a picture for the sequence draws it; the file is found
// from the tables alone, so that it is the same whether the glyph is drawn or, the font's work
// being spent meanwhile, only named.
void FontFill::drawCell(const VendorFont& font, size_t vendorFont, std::span<const char32_t> points,
                        Drawers& drawers, RowDrawing::Cell& cell) const {
    std::vector<std::unique_ptr<fonts::GlyphDrawer>>& files = drawers[vendorFont];
    files.resize(font.files.size());
    cell.picture.outcome = GlyphOutcome::NotInFont;
    for (size_t file = 0; file < font.files.size(); ++file) {
        // Drawers are made when first needed, so a later file gets one only once the files before
        // it have failed to give a picture for some row.
        if (!files[file]) files[file] = font.files[file]->drawer();
        const fonts::ShapedGlyph shaped = files[file]->shape(points);
        if (shaped.outcome == GlyphOutcome::Picture) {
            cell.file = int(file);
            // A font spent is refused when the row is taken back, as every row after it is.
            cell.picture = font.work.spent()
                               ? fonts::GlyphPicture{GlyphOutcome::Refused, {}, {}, shaped.glyph, 0}
                               : files[file]->draw(shaped.glyph);
            return;
        }
        // The first file is taken whatever its reason, and a later one only for a higher rank, so
        // the earliest wins a tie: not in font, several glyphs, several glyphs keeps the second
        // file.
        if (cell.file < 0 || reasonRank(shaped.outcome) > reasonRank(cell.picture.outcome)) {
            cell.file = int(file);
            cell.picture = {shaped.outcome, {}, {}, shaped.glyph, 0};
        }
    }
}

// Changes the tallies and the fonts' work without the lock, so it must be called for one row at a
// time. The drawing must come from draw() on the same row.
void FontFill::take(ListRow& row, RowDrawing&& drawing, int list, const ListListener& listener) {
    for (const std::unique_ptr<VendorFont>& vendorFont : vendors_) {
        VendorFont& font = *vendorFont;
        FontTally& tally = font.tally;
        const auto vendor = size_t(tally.vendor);
        // Counts each row taken, also those whose cell for this vendor was not wanted.
        ++tally.rows;
        RowDrawing::Cell& cell = drawing.cells[vendor];
        if (!cell.wanted) continue;
        fonts::GlyphPicture& picture = cell.picture;
        // The work is charged before the outcome is counted, so that a refusal it brings about is
        // tallied and reported as one.
        if (picture.outcome == GlyphOutcome::Picture || picture.outcome == GlyphOutcome::Refused)
            fonts::takeWork(picture, font.work);
        ++tally.outcomes[size_t(picture.outcome)];
        const QString glyph = QStringLiteral("The %1 font \"%2\", glyph %3")
                                  .arg(chart::vendorName(int(vendor)).toString(),
                                       quoted(tally.sources[size_t(cell.file)].path))
                                  .arg(picture.glyph);
        if (picture.outcome == GlyphOutcome::Refused) {
            listener.problem(
                {list, row.line, row.number, glyph + QStringLiteral(": ") + picture.problem});
        }
        // A refused picture lands here too, after its problem has been told. The dash makes the
        // cell non-empty, which marks it as one to be passed over.
        if (picture.outcome != GlyphOutcome::Picture) {
            row.cells[vendor] = QStringLiteral("\u2014");
            continue;
        }
        // The size told is that of the first stored PNG whose size can be read; later pictures are
        // not measured. It is read here because the bytes are moved into the row below.
        if (tally.pictureSize.isEmpty() && font.files[size_t(cell.file)]->givesStoredPngs()) {
            if (const std::optional<QSize> size = pngSize(picture.png)) {
                tally.pictureSize =
                    QStringLiteral("%1 \u00d7 %2").arg(size->width()).arg(size->height());
            }
        }
        row.cells[vendor] = QString();
        row.drawn[vendor] = std::move(picture.png);
        row.drawnFrom[vendor] = glyph;
    }
}

void FontFill::checkUnchanged() const {
    for (const std::unique_ptr<VendorFont>& font : vendors_) {
        for (const std::unique_ptr<fonts::ColourFont>& file : font->files)
            file->checkUnchanged();
    }
}

std::vector<FontTally> FontFill::tallies() const {
    std::vector<FontTally> all;
    for (const std::unique_ptr<VendorFont>& font : vendors_)
        all.push_back(font->tally);
    return all;
}

QStringList fontSummaryLines(const std::vector<FontTally>& tallies) {
    QStringList lines;
    for (const FontTally& tally : tallies) {
        const auto count = [&](GlyphOutcome outcome) {
            return counted(tally.outcomes[size_t(outcome)]);
        };
        // The files of one form named together, in their order, each group with its form.
        QStringList groups;
        bool sizeTold = false;
        // Only neighbours of one form are joined: forms X, X, Y, X give three groups, with first
        // going from 0 to 2, 3 and 4.
        for (qsizetype first = 0; first < tally.forms.size();) {
            qsizetype end = first + 1;
            while (end < tally.forms.size() && tally.forms[end] == tally.forms[first])
                ++end;
            QStringList names;
            for (qsizetype file = first; file < end; ++file)
                names.append(quoted(QFileInfo(tally.sources[size_t(file)].path).fileName()));
            QString form = tally.forms[first];
            // The tally holds one size for the vendor, so it is told once, in the first such
            // group. The form is compared by its wording, so a change to the text formText() gives
            // would drop the size from the summary.
            if (!sizeTold && !tally.pictureSize.isEmpty() && form == u"PNG bitmaps") {
                form += QStringLiteral(", ") + tally.pictureSize;
                sizeTold = true;
            }
            groups.append(QStringLiteral("%1 (%2)").arg(namesOf(names), form));
            first = end;
        }
        QString line =
            QStringLiteral("%1 from %2: %3 pictures; %4 rows drawn as more than one glyph")
                .arg(chart::vendorName(tally.vendor).toString(), groups.join(QStringLiteral(", ")),
                     count(GlyphOutcome::Picture), count(GlyphOutcome::SeveralGlyphs));
        // Pictures and several glyphs are told even when they are 0; these outcomes appear only
        // when they occurred.
        for (GlyphOutcome other :
             {GlyphOutcome::NotInFont, GlyphOutcome::NoColour, GlyphOutcome::OtherBitmap,
              GlyphOutcome::SvgOnly, GlyphOutcome::ColrVersion1, GlyphOutcome::Refused}) {
            if (tally.outcomes[size_t(other)] > 0)
                line += QStringLiteral("; %1 %2").arg(count(other), fonts::glyphOutcomeText(other));
        }
        lines.append(line);
    }
    return lines;
}

}  // namespace zephrane::lists
