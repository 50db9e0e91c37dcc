// A set at one size: the sizes pictures get, the filter's faithfulness (no fringe at transparent
// edges, Pillow's Lanczos within a few levels), and the PNG each scaled picture is written as.

#include "core/error.h"
#include "emoji_drawing.h"
#include "fixtures.h"
#include "pictures/picture_formats.h"
#include "pictures/picture_scaling.h"
#include "pictures/picture_size.h"
#include "pictures/png_encoder.h"
#include "png_fixtures.h"

#include <QTest>

#include <cmath>

using namespace zephrane;

// QTest keeps the cells of a data table in QVariant, so a type of the program needs this
// declaration before it can be a column. writesTheSmallerPngWithEveryPixel_data() stores whole
// Pictures in its rows, and QFETCH takes them out again.
Q_DECLARE_METATYPE(zephrane::Picture)

namespace {

// A picture of one straight colour on a background; `background` is the colour of its fully
// transparent pixels, white as many editors leave it, so that a filter that averages straight
// colour shows a light fringe.
Picture square(int side, int from, int to, std::array<uchar, 4> colour) {
    Picture picture;
    picture.width = picture.height = side;
    // Set even when the square fills the picture and no pixel is transparent; the row of opaque
    // colours relies on this.
    picture.hasOwnTransparency = true;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // The range is half open: from 13 to 50 covers pixels 13 to 49, 37 a side, and from 0
            // to `side` leaves no background at all.
            const bool inside = x >= from && x < to && y >= from && y < to;
            const std::array<uchar, 4> pixel =
                inside ? colour : std::array<uchar, 4>{255, 255, 255, 0};
            picture.rgba.append(reinterpret_cast<const char*>(pixel.data()), 4);
        }
    }
    return picture;
}

// Pixels of one colour, each with one of 256 alphas, scattered so that neither form compresses
// runs; with `oneMore`, the first pixel is of a colour of its own, a 257th.
Picture scatteredAlphas(int width, int height, bool oneMore) {
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.hasOwnTransparency = true;
    quint32 random = 1;
    for (int at = 0; at < width * height; ++at) {
        // Unsigned arithmetic wraps modulo 2^32, and the fixed seed gives the same pixels on every
        // run.
        random = random * 1103515245 + 12345;
        // The first 256 pixels take alphas 0 to 255 in turn, so every alpha occurs whatever the
        // generator yields, provided the picture has at least 256 pixels. With `oneMore`, pixel 0
        // loses its alpha 0 to the extra colour, so the count reaches 257 only because a later
        // pixel draws alpha 0 again.
        const auto alpha = uchar(at < 256 ? at : random >> 16);
        const std::array<uchar, 4> pixel = oneMore && at == 0
                                               ? std::array<uchar, 4>{1, 2, 3, 4}
                                               : std::array<uchar, 4>{200, 30, 60, alpha};
        picture.rgba.append(reinterpret_cast<const char*>(pixel.data()), 4);
    }
    return picture;
}

// Reads the colour type from the PNG header: 8 bytes of signature, 4 of chunk length, 4 of chunk
// type, 4 each of width and height and 1 of bit depth put it at offset 25. It is 3 for a palette
// and 6 for RGBA. The array must hold at least 26 bytes.
int colourTypeOf(const QByteArray& png) {
    return uchar(png.at(25));
}

// The mean difference of two pictures' premultiplied channels, in levels of 255.
double premultipliedMeanDifference(const Picture& one, const Picture& other) {
    // Both pictures must have the same size, since the loop is bounded by the first and indexes
    // the second with the same offsets.
    double sum = 0;
    for (qsizetype at = 0; at < one.rgba.size(); at += 4) {
        const double alphaOne = uchar(one.rgba[at + 3]), alphaOther = uchar(other.rgba[at + 3]);
        for (int channel = 0; channel < 3; ++channel) {
            // Weighting by alpha makes the colour of a fully transparent pixel count for nothing:
            // white and black at alpha 0 differ by 0, while 200 at alpha 255 against 200 at alpha
            // 128 differs by 200 * 127 / 255, about 99.6.
            sum += std::abs(uchar(one.rgba[at + channel]) * alphaOne -
                            uchar(other.rgba[at + channel]) * alphaOther) /
                   255;
        }
        sum += std::abs(alphaOne - alphaOther);
    }
    // The size in bytes is four per pixel, so alpha weighs as much as each colour channel in the
    // mean.
    return sum / double(one.rgba.size());
}

}  // namespace

// QTest runs the private slots as tests. A slot ending in _data is not a test itself: it fills the
// table for the slot of the same name, which then runs once per row.
class SetSizeTest : public QObject {
    Q_OBJECT

  private slots:
    void picturesTakeTheirSize_data();
    void picturesTakeTheirSize();
    void keepsAPictureOfItsSizeByteForByte_data();
    void keepsAPictureOfItsSizeByteForByte();
    void scalingLeavesNoFringe_data();
    void scalingLeavesNoFringe();
    void staysCloseToPillowsLanczos();
    void writesTheSmallerPngWithEveryPixel_data();
    void writesTheSmallerPngWithEveryPixel();
    void refusesWhatIsNotAPicture();
};

void SetSizeTest::picturesTakeTheirSize_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("side");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("square down") << QSize(64, 64) << 32 << false << QSize(32, 32);
    // The longer side becomes 32 and the other follows in proportion: 128 * 32 / 136 is 30.1,
    // hence 30.
    QTest::newRow("wide, the shorter side rounded")
        << QSize(136, 128) << 32 << false << QSize(32, 30);
    QTest::newRow("tall") << QSize(128, 136) << 32 << false << QSize(30, 32);
    QTest::newRow("already at the size") << QSize(32, 20) << 32 << false << QSize(32, 20);
    QTest::newRow("smaller, kept") << QSize(20, 10) << 32 << false << QSize(20, 10);
    QTest::newRow("smaller, scaled up") << QSize(20, 10) << 32 << true << QSize(32, 16);
    // In proportion the short side would be 1 * 32 / 1000, which rounds to 0; a picture must keep
    // at least one pixel each way.
    QTest::newRow("a sliver keeps a pixel") << QSize(1000, 1) << 32 << false << QSize(32, 1);
    // A side of 0 means no scaling, even with `up` set.
    QTest::newRow("no size asked") << QSize(136, 128) << 0 << true << QSize(136, 128);
}

void SetSizeTest::picturesTakeTheirSize() {
    QFETCH(QSize, picture);
    QFETCH(int, side);
    QFETCH(bool, up);
    QFETCH(QSize, expected);
    QCOMPARE(sizeAt(picture.width(), picture.height(), {side, up}), expected);
}

void SetSizeTest::keepsAPictureOfItsSizeByteForByte_data() {
    QTest::addColumn<QByteArray>("png");
    QTest::addColumn<int>("side");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QSize>("expected");
    const QByteArray emoji72 = drawnEmoji(0);
    QTest::newRow("longer side at the size") << emoji72 << 72 << false << QSize(72, 72);
    QTest::newRow("smaller, kept") << emoji72 << 100 << false << QSize(72, 72);
    QTest::newRow("smaller, scaled up") << emoji72 << 100 << true << QSize(100, 100);
    QTest::newRow("larger, scaled down") << emoji72 << 32 << false << QSize(32, 32);
    QTest::newRow("palette, scaled down") << drawnEmoji(5) << 16 << false << QSize(16, 16);
}

void SetSizeTest::keepsAPictureOfItsSizeByteForByte() {
    QFETCH(QByteArray, png);
    QFETCH(int, side);
    QFETCH(bool, up);
    QFETCH(QSize, expected);
    const QByteArray written = pictureFileAtSize(QStringLiteral("a.png"), png, {side, up});
    const Picture picture = decodePictureBytes(written);
    QCOMPARE(QSize(picture.width, picture.height), expected);
    const Picture original = decodePictureBytes(png);
    // Compares two truths, so it checks both directions: the bytes must be identical when the size
    // is unchanged, as for 72 pixels kept under a limit of 100, and must differ when the picture
    // was scaled.
    QCOMPARE(written == png, expected == QSize(original.width, original.height));
}

void SetSizeTest::scalingLeavesNoFringe_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("half") << 32 << 32;
    // 64 / 23 is about 2.78, so output pixels fall at varying offsets over the source, unlike the
    // even step of 2 when halving.
    QTest::newRow("an odd scale") << 23 << 23;
    QTest::newRow("small") << 7 << 7;
    QTest::newRow("unequal scales") << 30 << 17;
    QTest::newRow("up") << 100 << 100;
}

// A sharp-edged square on transparent pixels whose own colour is white: every pixel that is not
// fully transparent keeps the square's colour, however faint, where averaging straight colour
// would lighten the edge and Lanczos' ringing on 8-bit premultiplied colour would stray.
void SetSizeTest::scalingLeavesNoFringe() {
    QFETCH(int, width);
    QFETCH(int, height);
    const std::array<uchar, 4> colour = {200, 30, 60, 255};
    // The square's near edge at 13 falls at 6.5 when halved, in the middle of an output pixel,
    // which forces a partly transparent edge.
    const Picture scaled = scaledPicture(square(64, 13, 50, colour), width, height);
    // Checked before the loops, which would otherwise read past the end of a picture that came out
    // too small.
    QCOMPARE(scaled.rgba.size(), qsizetype(width) * height * 4);
    int faint = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uchar* pixel = scaled.pixel(x, y);
            // The colour of a fully transparent pixel is never seen, so it may be anything.
            if (pixel[3] == 0) continue;
            if (pixel[3] < 255) ++faint;
            for (int channel = 0; channel < 3; ++channel) {
                // One level is allowed for rounding. The uchar values are promoted to int, so the
                // difference may be negative before abs.
                QVERIFY2(std::abs(pixel[channel] - colour[size_t(channel)]) <= 1,
                         qPrintable(QStringLiteral("(%1, %2) channel %3 is %4, alpha %5")
                                        .arg(x)
                                        .arg(y)
                                        .arg(channel)
                                        .arg(pixel[channel])
                                        .arg(pixel[3])));
            }
        }
    }
    QVERIFY(faint > 0);  // the edge is soft, so the test saw the pixels that matter
}

// Real emoji of every kind and size the drawing gives, scaled as Pillow's Image.resize(...,
// LANCZOS) scales them, made by Pillow at test time.
void SetSizeTest::staysCloseToPillowsLanczos() {
    testing::Workspace workspace;
    struct Case {
        int emoji;
        QSize size;
    };
    // Some sizes change the proportions, such as 64 x 20 and 16 x 48, so that each axis is scaled
    // by its own factor, and 100 x 100 covers scaling up.
    const Case cases[] = {{1, {32, 32}}, {2, {30, 30}},  {0, {17, 17}}, {4, {40, 40}},
                          {5, {24, 24}}, {9, {16, 16}},  {8, {64, 20}}, {3, {16, 48}},
                          {7, {50, 50}}, {5, {100, 100}}};
    // One Python process scales all the pictures. The script reads its arguments in groups of
    // four, so the loop below must append exactly source, width, height and output for each case,
    // in that order.
    QStringList arguments = {QStringLiteral("-c"),
                             QStringLiteral("import sys\n"
                                            "from PIL import Image\n"
                                            "args = sys.argv[1:]\n"
                                            "for i in range(0, len(args), 4):\n"
                                            "    source, width, height, out = args[i:i + 4]\n"
                                            "    picture = Image.open(source).convert('RGBA')\n"
                                            "    picture.resize((int(width), int(height)), "
                                            "Image.LANCZOS).save(out)\n")};
    for (int index = 0; const Case& entry : cases) {
        const QString source =
            workspace.write(QStringLiteral("%1.png").arg(index), drawnEmoji(entry.emoji));
        // The index advances only in the last argument, after the source file was named with it,
        // so source and output share a number.
        arguments << source << QString::number(entry.size.width())
                  << QString::number(entry.size.height())
                  << workspace.path(QStringLiteral("pillow-%1.png").arg(index++));
    }
    // Has to run between the two loops: the first writes its inputs, the second reads its results.
    testing::runPython(arguments);
    for (int index = 0; const Case& entry : cases) {
        const Picture ours = scaledPicture(decodePictureBytes(drawnEmoji(entry.emoji)),
                                           entry.size.width(), entry.size.height());
        const Picture pillow = decodePictureBytes(
            testing::readFile(workspace.path(QStringLiteral("pillow-%1.png").arg(index++))));
        // A size mismatch must stop the test here, because premultipliedMeanDifference() assumes
        // equal sizes.
        QCOMPARE(QSize(pillow.width, pillow.height), entry.size);
        const double difference = premultipliedMeanDifference(ours, pillow);
        QVERIFY2(difference <= 4, qPrintable(QStringLiteral("emoji %1 at %2 x %3: %4 levels")
                                                 .arg(entry.emoji)
                                                 .arg(entry.size.width())
                                                 .arg(entry.size.height())
                                                 .arg(difference)));
    }
}

void SetSizeTest::writesTheSmallerPngWithEveryPixel_data() {
    QTest::addColumn<Picture>("picture");
    QTest::addColumn<int>("colourType");
    const std::array<uchar, 4> red = {200, 30, 60, 255};
    QTest::newRow("few colours with transparency: palette")
        << scaledPicture(square(64, 16, 48, red), 32, 32) << 3;
    Picture many = square(64, 0, 64, red);
    // Green repeats every 251 pixels and alpha every 7. The two have no common factor, so the
    // pairs repeat only after 251 * 7 = 1757 pixels, and the 4096 pixels hold 1757 colours, far
    // above a palette's 256.
    for (qsizetype at = 0; at < many.rgba.size(); at += 4)
        many.rgba[at + 1] = char(at / 4 % 251), many.rgba[at + 3] = char(at / 4 % 7);
    QTest::newRow("more than 256 colours: RGBA") << many << 6;
    // A palette index is one byte, so 256 colours just fit and the 257 of the next row do not.
    QTest::newRow("256 colours: palette") << scatteredAlphas(64, 64, false) << 3;
    QTest::newRow("257 colours: RGBA") << scatteredAlphas(64, 64, true) << 6;
    // A palette PNG of opaque colours has no transparency table and would be read as a picture
    // without transparency of its own.
    QTest::newRow("few opaque colours: RGBA") << square(32, 0, 32, red) << 6;
}

void SetSizeTest::writesTheSmallerPngWithEveryPixel() {
    QFETCH(Picture, picture);
    QFETCH(int, colourType);
    const QByteArray png = encodeSmallestPng(picture);
    QCOMPARE(colourTypeOf(png), colourType);
    const Picture decoded = decodePictureBytes(png);
    QCOMPARE(QSize(decoded.width, decoded.height), QSize(picture.width, picture.height));
    // Compares every byte, including the colour under alpha 0, so an encoder that merged all fully
    // transparent pixels into one colour would fail.
    QCOMPARE(decoded.rgba, picture.rgba);
    QVERIFY(decoded.hasOwnTransparency);
    // Plain RGBA is the upper bound: whichever form is chosen, the file may not be larger.
    QVERIFY(png.size() <= encodeRgbaPng(picture.width, picture.height, picture.rgba).size());
}

void SetSizeTest::refusesWhatIsNotAPicture() {
    // The refusal has to reach the caller as a failure whose text names the expected format; the
    // text is also printed if the check fails.
    const QString failure = testing::failureOf([] {
        pictureFileAtSize(QStringLiteral("a.png"), "not a picture", {32, false});
    });
    QVERIFY2(failure.contains(QStringLiteral("Portable Network Graphics")), qPrintable(failure));
}

// Runs the tests on a QCoreApplication, without a display. The .moc file is included after it
// because the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_GUILESS_MAIN(SetSizeTest)
#include "tst_set_size.moc"
