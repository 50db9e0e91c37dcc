// COLR version 1 drawing, on the small font that fontTools makes at build time
// (tests/fonts/colr_paint_font.py): each paint, gradient extend mode and composite mode checked
// at chosen pixels, the picture's box, and the graphs that are refused.

#include "core/error.h"
#include "fixtures.h"
#include "fonts/colr_paint.h"
#include "fonts/font_face.h"

#include <QColor>
#include <QTest>

#include <memory>

using namespace zephrane;

namespace {

// The sampled points below are pixels at this size, so a change here moves them: a square from 400
// to 600 units covers pixels 40 to 59.
constexpr int pixelsToTheEm = 100;  // 10 font units a pixel
const QColor none(0, 0, 0, 0);

// Four bytes a pixel, with rows following one another without padding: at width 100, the point
// (70, 50) starts at byte (50 * 100 + 70) * 4 = 20280. Nothing here checks x and y, so the caller
// must know the picture's size first.
QColor pixelAt(const RgbaPicture& picture, int x, int y) {
    const auto* at =
        reinterpret_cast<const uchar*>(picture.pixels.constData()) + (y * picture.width + x) * 4;
    return QColor(at[0], at[1], at[2], at[3]);
}

// Where nothing should be painted, the colour channels carry no meaning and alpha alone counts.
// Elsewhere each channel may be off by 4, which leaves room for rounding in gradients and
// blending.
bool isNear(const QColor& got, const QColor& expected) {
    if (expected.alpha() == 0) return got.alpha() == 0;
    return qAbs(got.red() - expected.red()) <= 4 && qAbs(got.green() - expected.green()) <= 4 &&
           qAbs(got.blue() - expected.blue()) <= 4 && qAbs(got.alpha() - expected.alpha()) <= 4;
}

// Gives a QByteArray because QVERIFY2 wants a const char*, to which a QByteArray converts and a
// QString does not.
QByteArray named(const QColor& colour) {
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha())
        .toLatin1();
}

}  // namespace

class ColrPaintTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void paintsAreDrawn_data();
    void paintsAreDrawn();
    void thePictureIsTheClipBoxOrWhatIsPainted();
    void badGraphsAreRefused_data();
    void badGraphsAreRefused();
    void aPictureOverTheLimitIsRefused();

  private:
    unsigned glyph(const char* name) const;
    std::unique_ptr<fonts::FontFace> font_;
    // Made from the face that font_ holds, so it stays declared after font_ and is destroyed
    // before it.
    std::unique_ptr<fonts::ColrTable> table_;
};

// Qt Test runs this once, ahead of the tests. The size prepared in the last step stays on the
// face, and the drawing tests count on it.
void ColrPaintTest::initTestCase() {
    font_ = std::make_unique<fonts::FontFace>(testing::testFont("paints.ttf"), 0);
    QCOMPARE(font_->form(), fonts::ColourForm::PaintGraphs);
    table_ = std::make_unique<fonts::ColrTable>(font_->drawing());
    fonts::prepareLayeredDrawing(font_->drawing(), pixelsToTheEm);
}

// FreeType answers 0 for a name it does not find, which is also the index of the missing-glyph
// shape. Stopping here keeps a misspelt name from being tested as that shape.
unsigned ColrPaintTest::glyph(const char* name) const {
    const unsigned id = FT_Get_Name_Index(font_->drawing(), name);
    if (id == 0) qFatal("no glyph %s in the test font", name);
    return id;
}

void ColrPaintTest::paintsAreDrawn_data() {
    QTest::addColumn<QByteArray>("glyph");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("expected");
    const QColor red(255, 0, 0);
    const QColor blue(0, 0, 255);
    const auto row = [](const char* name, const char* glyph, QPoint at, QColor expected) {
        QTest::newRow(name) << QByteArray(glyph) << at << expected;
    };
    // Red, then blue at half alpha over its left half.
    row("solid", "solid_layers", {70, 50}, red);
    row("solid with alpha over another", "solid_layers", {20, 50}, QColor(128, 0, 128));
    row("foreground colour", "foreground", {50, 50}, Qt::black);
    row("colour glyph", "colr_glyph", {20, 50}, QColor(128, 0, 128));
    // Red to blue from x = 0 to 500 units: the middle at 25 pixels.
    row("linear, middle", "linear_pad", {25, 50}, QColor(125, 0, 130));
    // The point sampled is the pixel's centre: 59.5 pixels is 595 units, or 1.19 times the 500
    // unit line. Pad holds the last colour, repeat starts again at 0.19 (255 * 0.19 = 48 of blue),
    // and reflect runs back to 0.81 (207 of blue).
    row("linear, pad", "linear_pad", {59, 50}, blue);
    row("linear, repeat", "linear_repeat", {59, 50}, QColor(207, 0, 48));
    row("linear, reflect", "linear_reflect", {59, 50}, QColor(48, 0, 207));
    // p1 at the top right corner, seen square to p0-p2 (the y axis): a horizontal gradient.
    row("linear turned, top", "linear_turned", {50, 10}, QColor(126, 0, 129));
    row("linear turned, bottom", "linear_turned", {50, 90}, QColor(126, 0, 129));
    // Concentric circles of radius 0 and 250 about the middle.
    row("radial, middle", "radial_pad", {62, 49}, QColor(127, 0, 128));
    // Pixel 80 has its centre 305 units from the middle, 1.22 radii: repeat gives 0.22 (56 of
    // blue) and reflect 0.78 (199 of blue).
    row("radial, pad", "radial_pad", {80, 49}, blue);
    row("radial, repeat", "radial_repeat", {80, 49}, QColor(199, 0, 56));
    row("radial, reflect", "radial_reflect", {80, 49}, QColor(56, 0, 199));
    // Two circles of radius 100, side by side: a cone that leaves the rest unpainted.
    row("radial cone, between", "radial_cone", {50, 49}, QColor(74, 0, 181));
    row("radial cone, before", "radial_cone", {5, 49}, red);
    // Row 20 is 290 units above the row sampled between the circles, far beyond their radius of
    // 100, so no circle on the way from one to the other reaches it.
    row("radial cone, outside", "radial_cone", {50, 20}, none);
    // From 0 to 180 degrees about the middle, counter-clockwise with y up.
    row("sweep at 45 degrees", "sweep_pad", {71, 28}, QColor(191, 0, 64));
    // This point lies at 225 degrees, 1.25 times the sweep: pad stays blue, repeat falls back to
    // 0.25 and reflect to 0.75.
    row("sweep, pad", "sweep_pad", {28, 71}, blue);
    row("sweep, repeat", "sweep_repeat", {28, 71}, QColor(191, 0, 64));
    row("sweep, reflect", "sweep_reflect", {28, 71}, QColor(64, 0, 191));
    // A square from 400 to 600 units each way.
    row("translate, moved to", "translate", {80, 50}, red);
    row("translate, moved from", "translate", {50, 50}, none);
    row("scale about the middle", "scale", {36, 50}, red);
    row("scale, beyond", "scale", {30, 50}, none);
    // The turned square needs both points: one outside the upright square that it now covers, and
    // one inside the upright square's corner that it has left.
    row("rotate about the middle", "rotate", {62, 49}, red);
    row("rotate, corner gone", "rotate", {58, 41}, none);
    row("skew leans the top left", "skew", {32, 40}, red);
    row("skew, top right gone", "skew", {55, 40}, none);
    row("skew leans the bottom right", "skew", {65, 59}, red);
    row("transform", "transform", {32, 50}, red);
    row("transform, not higher", "transform", {50, 35}, none);
    row("clip within a clip", "clip", {45, 50}, red);
    row("clip cuts", "clip", {55, 50}, none);
    // Stays within the limit of 64 levels that the refused glyph "deep" goes over.
    row("nested 60 levels", "nested_60", {50, 50}, QColor(0, 255, 0));
    // A blue left half composited onto a red square.
    row("composite dest out", "composite_dest_out", {20, 50}, none);
    row("composite dest out, backdrop", "composite_dest_out", {70, 50}, red);
    row("composite multiply", "composite_multiply", {20, 50}, Qt::black);
    // Blue's hue with red's luminosity, 0.3 * 255 = 76.5. Raising blue to that lifts its channel
    // past 255, and pulling it back into range about the same luminosity gives (54, 54, 255).
    row("composite hue", "composite_hsl_hue", {20, 50}, QColor(54, 54, 255));
    row("composite hue, backdrop", "composite_hsl_hue", {70, 50}, red);
    row("composite saturation", "composite_hsl_saturation", {20, 50}, red);
    row("composite color", "composite_hsl_color", {20, 50}, QColor(54, 54, 255));
    // The other way round: red brought down to blue's luminosity, 0.11 * 255 = 28, comes to 94 of
    // red once the negative channels are pulled back to 0.
    row("composite luminosity", "composite_hsl_luminosity", {20, 50}, QColor(94, 0, 0));
}

void ColrPaintTest::paintsAreDrawn() {
    QFETCH(QByteArray, glyph);
    QFETCH(QPoint, at);
    QFETCH(QColor, expected);
    const std::optional<RgbaPicture> picture =
        fonts::drawColrPaint(font_->drawing(), *table_, this->glyph(glyph.constData()));
    QVERIFY(picture);
    // The points in the table assume this size, and pixelAt would read outside the buffer of a
    // smaller picture.
    QCOMPARE(QSize(picture->width, picture->height), QSize(100, 100));
    const QColor got = pixelAt(*picture, at.x(), at.y());
    QVERIFY2(isNear(got, expected), named(got) + " where " + named(expected) + " was expected");
}

void ColrPaintTest::thePictureIsTheClipBoxOrWhatIsPainted() {
    // No clip box: the box of the outline it paints, 100 to 300 units each way.
    const std::optional<RgbaPicture> unclipped =
        fonts::drawColrPaint(font_->drawing(), *table_, glyph("unclipped"));
    QVERIFY(unclipped);
    QCOMPARE(QSize(unclipped->width, unclipped->height), QSize(20, 20));
    QCOMPARE(pixelAt(*unclipped, 10, 10), QColor(0, 255, 0));
    const std::optional<RgbaPicture> wide =
        fonts::drawColrPaint(font_->drawing(), *table_, glyph("wide"));
    QVERIFY(wide);
    QCOMPARE(QSize(wide->width, wide->height), QSize(200, 100));
    // The clip box sets the picture's size even where nothing is painted, so this point exists and
    // is transparent.
    QCOMPARE(pixelAt(*wide, 150, 50).alpha(), 0);
    // An outline glyph has no paints.
    QVERIFY(!fonts::drawColrPaint(font_->drawing(), *table_, glyph("square")));
}

// The second column is a part of the message, enough to tell which limit was met. The 2^16 paints
// are 65536, well over the 10000 allowed.
void ColrPaintTest::badGraphsAreRefused_data() {
    QTest::addColumn<QByteArray>("glyph");
    QTest::addColumn<QString>("said");
    QTest::newRow("refers to itself") << QByteArray("cycle") << "refers to itself";
    QTest::newRow("a cycle through layers") << QByteArray("cycle_a") << "refers to itself";
    QTest::newRow("70 levels") << QByteArray("deep") << "deeper than 64 levels";
    QTest::newRow("2^16 paints") << QByteArray("many") << "more than 10000 paints";
}

void ColrPaintTest::badGraphsAreRefused() {
    QFETCH(QByteArray, glyph);
    QFETCH(QString, said);
    const unsigned id = this->glyph(glyph.constData());
    const QString message =
        testing::failureOf([&] { fonts::drawColrPaint(font_->drawing(), *table_, id); });
    QVERIFY2(message.startsWith(QStringLiteral("it ")), qPrintable(message));
    QVERIFY2(message.contains(said), qPrintable(message));
}

// The em is 1000 units, so 2000 units become 2000 * 4096 / 1000 = 8192 pixels across.
void ColrPaintTest::aPictureOverTheLimitIsRefused() {
    // 2000 units wide at 4096 pixels to the em.
    fonts::prepareLayeredDrawing(font_->drawing(), 4096);
    const QString message =
        testing::failureOf([&] { fonts::drawColrPaint(font_->drawing(), *table_, glyph("wide")); });
    // Put back before the check, because a failing QVERIFY2 returns at once and would leave the
    // face at 4096 pixels for whatever runs next.
    fonts::prepareLayeredDrawing(font_->drawing(), pixelsToTheEm);
    QVERIFY2(message.contains(QStringLiteral("8192 \u00d7 4096 pixels")), qPrintable(message));
}

QTEST_GUILESS_MAIN(ColrPaintTest)
#include "tst_colr_paint.moc"
