// Makes the project's own pictures: the window's built-in face and blank picture, and one
// numbered picture for every vendor cell of the example chart that "4. Markup empty cells"
// names. Every picture is drawn here from simple shapes; nothing is taken from elsewhere.
//
//   make_pictures <source folder>

#include "chart/markup.h"
#include "chart/source_grid.h"
#include "chart/table_split.h"
#include "chart/text_table.h"
#include "png_writer.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <cstdio>

namespace {

using zephrane::PngDraft;
using Colour = std::array<quint8, 3>;

// Palette entries of a drawing.
enum Ink : quint8 { Background, Outline, Face, Dark, MouthInside, White, Blush, Heart, Tear, Gold };

// The two colours that differ between vendors; paletteFor adds the other eight, which are shared.
struct Style {
    Colour face;
    Colour outline;
};

// Each vendor draws the same features in its own colours and in its own kind of PNG.
struct Vendor {
    Style style;
    PngDraft::Type type;
};

// Indexed by a column's distance from the first vendor column, so the order must follow the
// chart's columns. The first entry also colours the window's built-in face.
const std::array<Vendor, zephrane::chart::vendorCount> vendors = {{
    {{{255, 204, 77}, {200, 130, 20}}, PngDraft::Type::Palette},  // Appl
    {{{253, 216, 53}, {230, 150, 0}}, PngDraft::Type::Rgba},      // Goog
    {{{247, 190, 66}, {150, 100, 30}}, PngDraft::Type::Rgb},      // FB
    {{{255, 216, 0}, {90, 90, 90}}, PngDraft::Type::Grey},        // Wind
    {{{255, 204, 77}, {245, 144, 12}}, PngDraft::Type::Palette},  // Twtr
    {{{252, 234, 43}, {210, 160, 0}}, PngDraft::Type::Rgba},      // Joy
    {{{255, 196, 0}, {180, 110, 0}}, PngDraft::Type::Rgb},        // Sams
}};

// Each value has its case in drawEyes; a value added without one would leave the face without
// eyes.
enum class Eyes { Dots, Big, Smiling, Closed, Hearts, Stars, Wink, Flat, Raised };
enum class Mouth { Smile, Grin, Open, Flat, Kiss, Tongue, Zipper, None, Frown, Smirk };

// The defaults are the plain smiling face, used as it is for the built-in picture. Eyes and mouth
// are one choice each, while the flags can be combined freely.
struct Features {
    Eyes eyes = Eyes::Dots;
    Mouth mouth = Mouth::Smile;
    bool blush = false, sweat = false, tears = false, halo = false, clouds = false;
    bool upsideDown = false;
    bool flag = false;
};

// Matches part of a word and minds case, so "kiss" is also found in "kissing".
bool has(const QString& name, const char* word) {
    return name.contains(QLatin1StringView(word));
}

Features featuresOf(const QString& name) {
    Features f;
    // The first match wins, so the order of the tests decides for names that hold several of the
    // words. A name with none of them keeps the dots.
    if (has(name, "heart-eyes"))
        f.eyes = Eyes::Hearts;
    else if (has(name, "star"))
        f.eyes = Eyes::Stars;
    else if (has(name, "wink"))
        f.eyes = Eyes::Wink;
    else if (has(name, "closed eyes") || has(name, "squinting") || has(name, "laughing"))
        f.eyes = Eyes::Closed;
    else if (has(name, "smiling eyes") || has(name, "beaming") || has(name, "joy"))
        f.eyes = Eyes::Smiling;
    else if (has(name, "big eyes"))
        f.eyes = Eyes::Big;
    else if (has(name, "expressionless") || has(name, "unamused"))
        f.eyes = Eyes::Flat;
    else if (has(name, "raised eyebrow") || has(name, "thinking"))
        f.eyes = Eyes::Raised;

    // Chosen apart from the eyes, though some words count in both: "expressionless" gives flat
    // eyes and a flat mouth, and "unamused" flat eyes and a frown. "winking face with tongue" gets
    // its wink above and its tongue here.
    if (has(name, "tongue") || has(name, "savoring") || has(name, "zany"))
        f.mouth = Mouth::Tongue;
    else if (has(name, "kiss"))
        f.mouth = Mouth::Kiss;
    else if (has(name, "zipper"))
        f.mouth = Mouth::Zipper;
    else if (has(name, "without mouth") || has(name, "hand over") || has(name, "shushing"))
        f.mouth = Mouth::None;
    else if (has(name, "neutral") || has(name, "expressionless") || has(name, "clouds"))
        f.mouth = Mouth::Flat;
    else if (has(name, "unamused"))
        f.mouth = Mouth::Frown;
    else if (has(name, "smirking") || has(name, "raised eyebrow") || has(name, "thinking"))
        f.mouth = Mouth::Smirk;
    else if (has(name, "grinning") || has(name, "beaming") || has(name, "laughing") ||
             has(name, "joy") || has(name, "money"))
        f.mouth = Mouth::Grin;
    else if (has(name, "open hands") || has(name, "melting"))
        f.mouth = Mouth::Open;

    // These add to the face whatever eyes and mouth were chosen. The plural "hearts" keeps
    // "heart-eyes" from blushing, while "face with tears of joy" gets smiling eyes, a grin and
    // tears.
    f.blush = has(name, "smiling eyes") || has(name, "hearts") || has(name, "kissing");
    f.sweat = has(name, "sweat");
    f.tears = has(name, "tears") || has(name, "laughing");
    f.halo = has(name, "halo");
    f.clouds = has(name, "clouds");
    f.upsideDown = has(name, "upside-down");
    // A flag makes drawEmoji pass over the other features.
    f.flag = name.startsWith(u"flag:");
    return f;
}

// A square canvas of palette entries.
class Canvas {
  public:
    // One entry a pixel, row after row, starting as Background, which the encoder can make
    // transparent.
    explicit Canvas(int size) : size_(size), ink_(size_t(size) * size, Background) {}
    int size() const { return size_; }
    // Not range-checked: x and y must lie from 0 to size() - 1.
    quint8 at(int x, int y) const { return ink_[size_t(y) * size_ + x]; }

    // The other shapes are all drawn through this. It asks for each pixel's centre whether it is
    // inside, so edges are hard and parts beyond the canvas are simply cut off. Later shapes cover
    // earlier ones, which makes the order of drawing calls matter.
    template <typename Inside>
    void fill(Ink ink, Inside inside) {
        for (int y = 0; y < size_; ++y) {
            for (int x = 0; x < size_; ++x) {
                if (inside(x + 0.5, y + 0.5)) ink_[size_t(y) * size_ + x] = ink;
            }
        }
    }
    void disc(Ink ink, double cx, double cy, double r) {
        fill(ink, [=](double x, double y) { return std::hypot(x - cx, y - cy) <= r; });
    }
    // The width counts inwards from r: radius 12 and width 3 cover distances 9 to 12. An arc's
    // width instead lies half on each side of its radius.
    void ring(Ink ink, double cx, double cy, double r, double width) {
        fill(ink, [=](double x, double y) {
            const double d = std::hypot(x - cx, y - cy);
            return d <= r && d >= r - width;
        });
    }
    void rect(Ink ink, double x0, double y0, double x1, double y1) {
        fill(ink, [=](double x, double y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; });
    }
    // An arc of a circle around (cx, cy), from angle a0 to a1 (radians, y pointing down).
    void arc(Ink ink, double cx, double cy, double r, double width, double a0, double a1) {
        fill(ink, [=](double x, double y) {
            const double d = std::hypot(x - cx, y - cy);
            // atan2 gives angles from -pi to pi, and with y pointing down the negative ones are
            // the upper half. An arc therefore cannot run across the left side, where the angle
            // jumps from pi to -pi; a0 must be below a1.
            const double a = std::atan2(y - cy, x - cx);
            return std::abs(d - r) <= width / 2 && a >= a0 && a <= a1;
        });
    }
    void heart(Ink ink, double cx, double cy, double s) {
        fill(ink, [=](double x, double y) {
            // Turns v upwards for the heart curve (u² + v² - 1)³ - u²v³ = 0. On the middle axis it
            // reaches from s above the centre to s below, where the tip is.
            const double u = (x - cx) / s, v = -(y - cy) / s;
            const double q = u * u + v * v - 1;
            return q * q * q - u * u * v * v * v <= 0;
        });
    }
    void star(Ink ink, double cx, double cy, double r) {
        fill(ink, [=](double x, double y) {
            const double a = std::atan2(y - cy, x - cx);
            const double d = std::hypot(x - cx, y - cy);
            // The edge swings five times around the centre, between r at the points and a tenth of
            // r between them; the quarter turn puts one point straight up. With r = 7 that is 7
            // and 0.7.
            const double edge = r * (0.55 + 0.45 * std::cos(5 * (a + M_PI / 2)));
            return d <= edge;
        });
    }
    // Swaps row 0 with the last and so on inwards; the middle row of an odd size stays. This
    // mirrors the drawing and does not rotate it, so left stays left.
    void flipVertically() {
        for (int y = 0; y < size_ / 2; ++y) {
            for (int x = 0; x < size_; ++x)
                std::swap(ink_[size_t(y) * size_ + x], ink_[size_t(size_ - 1 - y) * size_ + x]);
        }
    }

  private:
    int size_;
    std::vector<quint8> ink_;
};

void drawEyes(Canvas& c, Eyes eyes) {
    // Positions are given on a grid of 72 units and scaled to the canvas. At 72 pixels the left
    // eye is at (26, 29); at 144 it is at (52, 58).
    const double s = c.size() / 72.0, ly = 29 * s, lx = 26 * s, rx = 46 * s;
    switch (eyes) {
        case Eyes::Dots:
            c.disc(Dark, lx, ly, 3.5 * s);
            c.disc(Dark, rx, ly, 3.5 * s);
            break;
        case Eyes::Big:
            c.disc(Dark, lx, ly, 5 * s);
            c.disc(Dark, rx, ly, 5 * s);
            // The highlights come after the dark discs, which would otherwise cover them.
            c.disc(White, lx - 1.5 * s, ly - 1.5 * s, 1.5 * s);
            c.disc(White, rx - 1.5 * s, ly - 1.5 * s, 1.5 * s);
            break;
        case Eyes::Smiling:
            // The upper half of a circle whose centre is lowered by 3 units, so that the arch sits
            // around eye height.
            c.arc(Dark, lx, ly + 3 * s, 5 * s, 2.5 * s, -M_PI, 0);
            c.arc(Dark, rx, ly + 3 * s, 5 * s, 2.5 * s, -M_PI, 0);
            break;
        case Eyes::Closed:
            // A shorter piece of the upper half, from about 137 to 40 degrees, which looks flatter
            // than the smiling arch.
            c.arc(Dark, lx, ly, 5 * s, 2.5 * s, -2.4, -0.7);
            c.arc(Dark, rx, ly, 5 * s, 2.5 * s, -2.4, -0.7);
            break;
        case Eyes::Hearts:
            c.heart(Heart, lx, ly, 6 * s);
            c.heart(Heart, rx, ly, 6 * s);
            break;
        case Eyes::Stars:
            c.star(Gold, lx, ly, 7 * s);
            c.star(Gold, rx, ly, 7 * s);
            break;
        case Eyes::Wink:
            c.disc(Dark, lx, ly, 3.5 * s);
            c.arc(Dark, rx, ly + 3 * s, 5 * s, 2.5 * s, -M_PI, 0);
            break;
        case Eyes::Flat:
            c.rect(Dark, lx - 5 * s, ly - 1 * s, lx + 5 * s, ly + 1.5 * s);
            c.rect(Dark, rx - 5 * s, ly - 1 * s, rx + 5 * s, ly + 1.5 * s);
            break;
        case Eyes::Raised:
            c.disc(Dark, lx, ly, 3.5 * s);
            c.disc(Dark, rx, ly, 3.5 * s);
            c.rect(Dark, rx - 5 * s, ly - 9 * s, rx + 5 * s, ly - 7 * s);
            break;
    }
}

void drawMouth(Canvas& c, Mouth mouth) {
    const double s = c.size() / 72.0, cx = 36 * s, my = 44 * s;
    switch (mouth) {
        case Mouth::Smile:
            // Positive angles are the lower half, so this is the bottom of a circle centred 6
            // units above the mouth line, with 0.4 radians cut from each end. Its middle lies 6
            // units below that line.
            c.arc(Dark, cx, my - 6 * s, 12 * s, 2.5 * s, 0.4, M_PI - 0.4);
            break;
        case Mouth::Grin:
            c.fill(MouthInside, [=](double x, double y) {
                return y >= my && std::hypot(x - cx, y - my) <= 14 * s;
            });
            // The teeth go over the half disc. At their lower edge, 4 units down, the mouth is
            // still about 13.4 units wide to each side, so the 12 units here stay inside it.
            c.rect(White, cx - 12 * s, my, cx + 12 * s, my + 4 * s);
            break;
        case Mouth::Open:
            c.disc(MouthInside, cx, my + 4 * s, 6 * s);
            break;
        case Mouth::Flat:
            c.rect(Dark, cx - 9 * s, my + 2 * s, cx + 9 * s, my + 4.5 * s);
            break;
        case Mouth::Kiss:
            // Two right halves, one under the other, meet 3 units below the mouth line and form
            // lips like a 3.
            c.arc(Dark, cx, my, 3 * s, 2 * s, -M_PI / 2, M_PI / 2);
            c.arc(Dark, cx, my + 6 * s, 3 * s, 2 * s, -M_PI / 2, M_PI / 2);
            break;
        case Mouth::Tongue:
            c.arc(Dark, cx, my - 6 * s, 12 * s, 2.5 * s, 0.4, M_PI - 0.4);
            // Drawn after the smile, so the tongue covers the part of the line it hangs from.
            c.disc(Heart, cx + 3 * s, my + 8 * s, 5 * s);
            break;
        case Mouth::Zipper:
            c.rect(Dark, cx - 11 * s, my + 2 * s, cx + 11 * s, my + 4 * s);
            // Five bars 4.5 units apart, from 9 left of the middle to 9 right of it, cross the
            // closed line.
            for (int i = -2; i <= 2; ++i)
                c.rect(Dark, cx + i * 4.5 * s - 0.8 * s, my, cx + i * 4.5 * s + 0.8 * s,
                       my + 6 * s);
            break;
        case Mouth::None:
            break;
        case Mouth::Frown:
            // The top of a circle centred below the mouth line, so the highest point lies on that
            // line and the ends hang down.
            c.arc(Dark, cx, my + 10 * s, 10 * s, 2.5 * s, -M_PI + 0.5, -0.5);
            break;
        case Mouth::Smirk:
            // Only the lower right piece of a circle shifted to the left, so the smile rises on
            // one side.
            c.arc(Dark, cx - 4 * s, my - 8 * s, 12 * s, 2.5 * s, 0.3, 1.3);
            break;
    }
}

// A white flag with a red cross on a pole.
Canvas drawFlag(int size) {
    Canvas c(size);
    const double s = size / 72.0;
    c.rect(Outline, 10 * s, 8 * s, 13 * s, 66 * s);
    // The white field drawn next is 2 units smaller on each side, and what remains of this
    // rectangle is the border.
    c.rect(Outline, 13 * s, 10 * s, 64 * s, 44 * s);
    c.rect(White, 15 * s, 12 * s, 62 * s, 42 * s);
    c.rect(Heart, 34 * s, 12 * s, 42 * s, 42 * s);
    c.rect(Heart, 15 * s, 23 * s, 62 * s, 31 * s);
    return c;
}

Canvas drawEmoji(const Features& f, int size) {
    if (f.flag) return drawFlag(size);
    Canvas c(size);
    const double s = size / 72.0;
    // The face disc is 2 units smaller in radius, which leaves a ring of outline colour around it.
    c.disc(Outline, 36 * s, 36 * s, 32 * s);
    c.disc(Face, 36 * s, 36 * s, 30 * s);
    drawEyes(c, f.eyes);
    drawMouth(c, f.mouth);
    if (f.blush) {
        c.disc(Blush, 17 * s, 41 * s, 4.5 * s);
        c.disc(Blush, 55 * s, 41 * s, 4.5 * s);
    }
    if (f.sweat) c.disc(Tear, 56 * s, 20 * s, 4 * s);
    if (f.tears) {
        c.disc(Tear, 14 * s, 38 * s, 4 * s);
        c.disc(Tear, 58 * s, 38 * s, 4 * s);
    }
    // The ring would reach 6 units above the canvas; fill cuts that part off, and the lower part
    // lies over the face.
    if (f.halo) c.ring(Gold, 36 * s, 6 * s, 12 * s, 3 * s);
    if (f.clouds) {
        // Discs of radius 9 stand 13 units apart and so overlap, at heights 50 and 56 in turn,
        // which gives the cloud its uneven edge.
        for (int i = 0; i < 5; ++i)
            c.disc(White, (10 + i * 13) * s, (50 + (i % 2) * 6) * s, 9 * s);
    }
    // Must come last, so that the blush, tears and other additions turn over with the face.
    if (f.upsideDown) c.flipVertically();
    return c;
}

// The order must be that of Ink, whose values index this array. Background and White are both
// white but stay separate entries, so the background can be transparent while eyes and teeth are
// not.
std::array<Colour, 10> paletteFor(const Style& style) {
    return {{{255, 255, 255},
             style.outline,
             style.face,
             {70, 45, 20},
             {140, 40, 40},
             {255, 255, 255},
             {250, 140, 130},
             {230, 40, 60},
             {90, 170, 240},
             {250, 190, 20}}};
}

// The weights add up to 1000, so the result stays within 0 to 255. The face colour (255, 216, 0)
// gives 203037 / 1000, cut to 203.
quint8 grey(const Colour& colour) {
    return quint8((299 * colour[0] + 587 * colour[1] + 114 * colour[2]) / 1000);
}

// The drawing in a vendor's kind of PNG: palette with a transparent background entry, RGBA with
// a see-through background and a half-transparent outline, or opaque RGB and greyscale.
PngDraft encodeAs(const Canvas& canvas, const Style& style, PngDraft::Type type) {
    const std::array<Colour, 10> palette = paletteFor(style);
    PngDraft draft;
    draft.width = draft.height = canvas.size();
    draft.type = type;
    for (int y = 0; y < canvas.size(); ++y) {
        for (int x = 0; x < canvas.size(); ++x) {
            const quint8 ink = canvas.at(x, y);
            const Colour& colour = palette[ink];
            switch (type) {
                case PngDraft::Type::Palette:
                    // The sample is the palette index itself; the colours follow once, after the
                    // loop.
                    draft.samples.push_back(ink);
                    break;
                case PngDraft::Type::Grey:
                    draft.samples.push_back(grey(colour));
                    break;
                case PngDraft::Type::GreyAlpha:
                    draft.samples.push_back(grey(colour));
                    draft.samples.push_back(ink == Background ? 0 : 255);
                    break;
                case PngDraft::Type::Rgb:
                case PngDraft::Type::Rgba:
                    // Three samples for both kinds; the fourth, for Rgba alone, is 0 for the
                    // background, 160 for the outline and 255 for the rest.
                    draft.samples.insert(draft.samples.end(), colour.begin(), colour.end());
                    if (type == PngDraft::Type::Rgba)
                        draft.samples.push_back(ink == Background ? 0 : ink == Outline ? 160 : 255);
                    break;
            }
        }
    }
    if (type == PngDraft::Type::Palette) {
        draft.palette.assign(palette.begin(), palette.end());
        // A PNG transparency list covers palette entries from the first on, and those past its end
        // are opaque. One zero is enough because Background is entry 0.
        draft.transparency = {0};
    }
    return draft;
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A short write counts as a failure too. The program ends at the first one, so the final count
    // is printed only when no write has failed.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_pictures <source folder>\n");
        return 2;
    }
    const QDir source(QString::fromLocal8Bit(argv[1]));

    // The window's built-in pictures.
    const Style standard = vendors[0].style;
    // Writing creates no folders, so this one must already exist under the source folder; the
    // example folder is made further down.
    write(source.filePath(QStringLiteral("src/gui/pictures/image1_face.png")),
          zephrane::encodePng(
              encodeAs(drawEmoji(Features{}, 72), standard, PngDraft::Type::Palette)));
    PngDraft blank;
    blank.width = 69;
    blank.height = 65;
    blank.type = PngDraft::Type::Rgba;
    // 69 by 65 pixels of four samples are 17940 bytes, and 255 in all of them is opaque white.
    blank.samples.assign(size_t(69 * 65 * 4), 255);
    write(source.filePath(QStringLiteral("src/gui/pictures/image8_blank.png")),
          zephrane::encodePng(blank));

    // The example chart's pictures, named as the markup names them.
    namespace chart = zephrane::chart;
    const zephrane::TextTable table =
        zephrane::loadTextTable(source.filePath(QStringLiteral("examples/emoji-chart.csv")));
    const int rowBound = chart::rowBoundOf(table.lineCount);
    zephrane::SourceGrid grid = zephrane::SourceGrid::forChart(rowBound);
    zephrane::ChartLines lines(table.text, table.lineCount);
    // The grid must be filled before the empty cells are marked up, and the loop below takes its
    // file names from the marked-up grid.
    zephrane::splitIntoGrid(lines, grid);
    zephrane::markupEmptyCells(grid, rowBound);
    const QDir pictures(source.filePath(QStringLiteral("examples/pictures")));
    pictures.mkpath(QStringLiteral("."));
    int made = 0;
    // Row 0 is left out, and rowBound is one past the last row.
    for (int row = 1; row < rowBound; ++row) {
        const Features features = featuresOf(grid.cell(chart::nameColumn, row));
        // Drawn once a row; the vendors differ only in colours and kind of PNG, which encodeAs
        // applies to the same canvas.
        const Canvas canvas = drawEmoji(features, 72);
        for (int vendor = 0; vendor < chart::vendorCount; ++vendor) {
            const QString name = grid.cell(chart::firstVendorColumn + vendor, row);
            // Cells that hold something other than a picture name get no file and are not counted.
            if (!name.startsWith(u"image")) continue;
            write(pictures.filePath(name),
                  zephrane::encodePng(encodeAs(canvas, vendors[size_t(vendor)].style,
                                               vendors[size_t(vendor)].type)));
            ++made;
        }
    }
    std::printf("%d example pictures written\n", made);
    return 0;
}
