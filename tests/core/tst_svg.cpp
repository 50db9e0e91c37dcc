// SVG files as picture sources, below the import: how file names and short names spell a row,
// what a drawing gives (size, aspect, gradients, filters, styles, straight alpha), and what is
// refused before anything is drawn.

#include "chart/code_folders.h"
#include "chart/name_spelling.h"
#include "core/error.h"
#include "svg/svg_drawing.h"
#include "svg/svg_scan.h"

#include "fixtures.h"

#include <QElapsedTimer>
#include <QTest>

using namespace zephrane;

namespace {

// Checks the spelling of names and file names on its own, then the drawing of SVG documents built
// in memory. The builder here wraps a body in a root element, and its second argument replaces the
// viewBox where a test needs another size or none. Drawing tests pass such a document to
// svg::drawSvg and look at single pixels, with a small tolerance. Refusal tests take the message
// of the error that drawSvg throws. Two tests also call svg::scanSvg directly and read the work
// and the number of drawn elements it estimates without drawing.
QByteArray document(const QByteArray& body, const QByteArray& size = "viewBox=\"0 0 100 100\"") {
    // Both namespaces are declared because the bodies use href as well as xlink:href. With the
    // xlink prefix undeclared, a document would be faulty XML to a parser that knows namespaces,
    // and could be refused for that instead of the reason under test.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" " +
           size + ">" + body + "</svg>";
}

// The pixel at (x, y) as red, green, blue, alpha.
std::array<int, 4> pixelAt(const RgbaPicture& picture, int x, int y) {
    // Pixels lie row after row without padding, four bytes each: (60, 9) in a picture 72 wide
    // starts at (9 * 72 + 60) * 4 = 2832. The bytes are read as unsigned, or a full channel of 255
    // would come out as -1 where char is signed.
    const auto* at = reinterpret_cast<const unsigned char*>(picture.pixels.constData()) +
                     (qsizetype(y) * picture.width + x) * 4;
    return {at[0], at[1], at[2], at[3]};
}

bool near(const std::array<int, 4>& got, const std::array<int, 4>& expected, int within = 3) {
    for (size_t channel = 0; channel < 4; ++channel) {
        // Each channel may differ by the tolerance on its own, since rounding and smoothing of
        // edges shift values slightly. The differences are not added up.
        if (qAbs(got[channel] - expected[channel]) > within) return false;
    }
    return true;
}

// A <use> "billion laughs": each level draws the one below ten times.
QByteArray useBomb(int levels) {
    // Level 0 is the single rectangle that everything leads to. The groups lie side by side in the
    // body, not in defs, so every level is drawn as well as referred to: five levels give 100,000
    // rectangles from the top group and 11,111 more from the levels below. The text itself grows
    // by only ten short elements a level.
    QByteArray body = "<rect id=\"l0\" width=\"1\" height=\"1\"/>";
    for (int level = 1; level <= levels; ++level) {
        body += "<g id=\"l" + QByteArray::number(level) + "\">";
        for (int copy = 0; copy < 10; ++copy)
            body += "<use href=\"#l" + QByteArray::number(level - 1) + "\"/>";
        body += "</g>";
    }
    return document(body);
}

}  // namespace

class SvgTest : public QObject {
    Q_OBJECT

  private slots:
    void namesAreSpelledAsPackagesSpellThem_data();
    void namesAreSpelledAsPackagesSpellThem();
    void fileNamesSpellCodes_data();
    void fileNamesSpellCodes();
    void drawingKeepsAspectAndStraightAlpha();
    void gradientsFiltersAndStylesAreDrawn();
    void refusedBeforeDrawing_data();
    void refusedBeforeDrawing();
    void filtersCountForTheirRegion();
    void useBombIsRefusedQuickly();
};

void SvgTest::namesAreSpelledAsPackagesSpellThem_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("spelling");
    QTest::newRow("plain") << "gorilla"
                           << "gorilla";
    QTest::newRow("letters folded") << "pi\u00f1ata"
                                    << "pinata";
    // An apostrophe vanishes without a dash, unlike other punctuation: "o’clock" becomes "oclock",
    // not "o-clock".
    QTest::newRow("apostrophe dropped") << "one o\u2019clock"
                                        << "one-oclock";
    QTest::newRow("runs of others one dash") << "A button (blood type)"
                                             << "a-button-blood-type";
    QTest::newRow("tone at the end") << "woman surfing: dark skin tone"
                                     << "woman-surfing-dark";
    // A single skin tone loses the words "skin tone" and goes last, wherever it stood in the name.
    // With two tones, as in the kiss below, nothing is moved or shortened, and the words are only
    // joined with dashes.
    QTest::newRow("tone moved to the end") << "man: dark skin tone, bald"
                                           << "man-bald-dark";
    QTest::newRow("two-word tone") << "artist: medium-light skin tone"
                                   << "artist-medium-light";
    QTest::newRow("two tones stay") << "kiss: woman, man, light skin tone, dark skin tone"
                                    << "kiss-woman-man-light-skin-tone-dark-skin-tone";
    QTest::newRow("flag") << "flag: C\u00f4te d\u2019Ivoire"
                          << "flag-cote-divoire";
    QTest::newRow("no letters") << "#"
                                << "";
}

void SvgTest::namesAreSpelledAsPackagesSpellThem() {
    QFETCH(QString, name);
    QFETCH(QString, spelling);
    QCOMPARE(nameSpelling(name), spelling);
    // A name is looked for under two spellings, the plain one first and then the one with
    // "-default". A name with nothing to spell, such as "#", must give an empty list, not a bare
    // "-default".
    QCOMPARE(nameSpellings(name),
             spelling.isEmpty() ? QStringList() : QStringList({spelling, spelling + "-default"}));
}

void SvgTest::fileNamesSpellCodes_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("spelling");
    QTest::newRow("lower case") << "1f98a.svg"
                                << "1f98a";
    QTest::newRow("upper case") << "1F9ED.svg"
                                << "1f9ed";
    QTest::newRow("keycap") << "23-20e3.svg"
                            << "23-20e3";
    // Zeros at the front of a code are dropped and its letters put in lower case, so 00A9 and a9
    // meet in one spelling.
    QTest::newRow("leading zeros") << "00A9.svg"
                                   << "a9";
    // The prefix emoji_u, or a lone u in the next row, is not part of the code, and underscores
    // and spaces both turn into dashes. U+FE0F, by contrast, is left in place further down.
    QTest::newRow("emoji_u and underscores") << "emoji_u1f469_200d_1f4bb.svg"
                                             << "1f469-200d-1f4bb";
    QTest::newRow("u and spaces") << "u1f6b4 1f3fd.png"
                                  << "1f6b4-1f3fd";
    QTest::newRow("U+FE0F kept") << "1f6b4-1f3fd-200d-2642-fe0f.svg"
                                 << "1f6b4-1f3fd-200d-2642-fe0f";
    QTest::newRow("a name") << "gorilla.svg"
                            << "";
}

void SvgTest::fileNamesSpellCodes() {
    QFETCH(QString, file);
    QFETCH(QString, spelling);
    // A file name that spells no code gives no value, which value_or turns into the empty string
    // that the row "a name" expects.
    QCOMPARE(fileCodeSpelling(file).value_or(QString()), spelling);
}

void SvgTest::drawingKeepsAspectAndStraightAlpha() {
    // Twice as wide as high; its top half opaque red on the left, blue at half opacity on the
    // right.
    const RgbaPicture picture = svg::drawSvg(
        document("<rect width=\"100\" height=\"50\" fill=\"#f00\"/>"
                 "<rect x=\"100\" width=\"100\" height=\"50\" fill=\"#00f\" fill-opacity=\".5\"/>",
                 "width=\"200\" height=\"100\""),
        72);
    QCOMPARE(picture.width, 72);
    QCOMPARE(picture.height, 36);
    QVERIFY(near(pixelAt(picture, 10, 9), {255, 0, 0, 255}));
    // Straight alpha: the colour whole, the alpha half.
    QVERIFY(near(pixelAt(picture, 60, 9), {0, 0, 255, 128}));
    const QByteArray png = svg::svgToPng(document("<rect width=\"100\" height=\"100\"/>"), 16);
    QVERIFY(png.startsWith("\x89PNG"));
}

void SvgTest::gradientsFiltersAndStylesAreDrawn() {
    // One drawing with three separate bands, so that each feature can be judged by its own pixels.
    // The default filter region reaches a tenth of the box beyond each side, here from x = 26 to
    // 74, so the outside sample at x = 28 is still within it.
    const RgbaPicture picture = svg::drawSvg(
        document("<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"#f00\"/>"
                 "<stop offset=\"1\" stop-color=\"#00f\"/></linearGradient>"
                 "<filter id=\"b\"><feGaussianBlur stdDeviation=\"4\"/></filter></defs>"
                 "<style>.green{fill:#0f0}</style>"
                 "<rect width=\"100\" height=\"30\" fill=\"url(#g)\"/>"
                 "<rect class=\"green\" y=\"40\" width=\"100\" height=\"20\"/>"
                 "<rect x=\"30\" y=\"70\" width=\"40\" height=\"30\" filter=\"url(#b)\"/>"),
        100);
    // The gradient from red on the left to blue on the right.
    QVERIFY(near(pixelAt(picture, 1, 15), {255, 0, 0, 255}, 12));
    QVERIFY(near(pixelAt(picture, 98, 15), {0, 0, 255, 255}, 12));
    // Green can only come from the style sheet's class rule, as the rectangle has no fill of its
    // own and would otherwise be drawn black.
    QVERIFY(near(pixelAt(picture, 50, 50), {0, 255, 0, 255}));
    // The blur spreads the black square's edge: partly transparent on either side of it.
    const int inside = pixelAt(picture, 32, 85)[3];
    const int outside = pixelAt(picture, 28, 85)[3];
    QVERIFY2(inside > 0 && inside < 255 && outside > 0 && outside < inside,
             qPrintable(QString("%1 %2").arg(inside).arg(outside)));
}

void SvgTest::refusedBeforeDrawing_data() {
    QTest::addColumn<QByteArray>("svg");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not XML") << QByteArray("<svg><rect></svg>") << 72 << "it is not XML";
    QTest::newRow("cut short") << document("<rect/>").chopped(3) << 72 << "it is not XML";
    // Well-formed XML, so it passes the first check and has to be caught by the one for SVG.
    QTest::newRow("no SVG") << QByteArray("<html/>") << 72 << "it does not parse as SVG";
    QTest::newRow("an image file") << document("<image href=\"file:///etc/passwd\"/>") << 72
                                   << "it refers to \"file:///etc/passwd\", outside itself";
    QTest::newRow("another file's element") << document("<use xlink:href=\"other.svg#x\"/>") << 72
                                            << "it refers to \"other.svg#x\", outside itself";
    QTest::newRow("a data URL") << document("<image href=\"data:image/svg+xml,&lt;svg/&gt;\"/>")
                                << 72 << "outside itself";
    // CSS function names ignore case, so URL( counts as url( does. The message names the address
    // alone, without the function around it.
    QTest::newRow("a URL paint") << document("<rect fill=\"URL(http://x/y#a)\"/>") << 72
                                 << "it refers to \"http://x/y#a\", outside itself";
    QTest::newRow("an import") << document("<style>@import url(x.css);</style>") << 72
                               << "its style sheet has an at-rule";
    // The document holds \75rl(x.svg). In CSS, \75 is the letter u, so this reads as url(x.svg),
    // though a search of the text for "url(" would not find it. Any such escape is refused without
    // being resolved.
    QTest::newRow("a CSS escape") << document("<rect fill=\"\\75rl(x.svg)\"/>") << 72
                                  << "holds a CSS escape";
    QTest::newRow("a style sheet") << "<?xml-stylesheet href=\"x.css\"?>" + document("") << 72
                                   << "processing instruction <?xml-stylesheet?>";
    QTest::newRow("an entity") << "<!DOCTYPE svg [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>" +
                                      document("&e;")
                               << 72 << "declares entities";
    QTest::newRow("an include")
        << document("<xi:include xmlns:xi=\"http://www.w3.org/2001/XInclude\" href=\"x\"/>") << 72
        << "it includes another file";
    QTest::newRow("a cycle") << document("<g id=\"a\"><use href=\"#a\"/></g>") << 72
                             << "its references lead back";
    QTest::newRow("nested too deep")
        << document(QByteArray("<g>").repeated(70) + QByteArray("</g>").repeated(70)) << 72
        << "nest more than 64 deep";
    QTest::newRow("declared too large") << document("", "width=\"5000\" height=\"10\"") << 72
                                        << "it declares a size of 5000 \u00d7 10 pixels";
    // With no width and height, the viewBox gives the size, and one side that is too long is
    // enough even when the other is only 10.
    QTest::newRow("viewBox too large")
        << document("", "viewBox=\"0 0 10 9000\"") << 72 << "declares a size of 10 \u00d7 9000";
    QTest::newRow("no size") << document("", "") << 72 << "it declares no size";
    QTest::newRow("turbulence") << document(
                                       "<filter id=\"f\"><feTurbulence numOctaves=\"1e9\"/>"
                                       "</filter><rect filter=\"url(#f)\"/>")
                                << 72 << "more than 10 octaves";
    // 4096 by 4096 pixels at four bytes each are 64 MB, and 384 MB is six times that. The same
    // filter is no trouble at a small size, so the size asked for must enter the estimate.
    QTest::newRow("too much memory")
        << document("<filter id=\"f\"><feGaussianBlur/></filter><rect filter=\"url(#f)\"/>") << 4096
        << "could take 384 MB";
    // The region is one unit square, a ten-thousandth of the picture, but scale(100) spreads it
    // over the whole viewBox. 60 rectangles with 8 blurs each are then 480 blurs of the full
    // picture, which an estimate that ignored the transform would miss.
    QTest::newRow("a small region stretched")
        << document("<filter id=\"f\" filterUnits=\"userSpaceOnUse\" width=\"1\" height=\"1\">" +
                    QByteArray("<feGaussianBlur/>").repeated(8) +
                    "</filter><g transform=\"scale(100)\">" +
                    QByteArray("<rect width=\"1\" height=\"1\" filter=\"url(#f)\"/>").repeated(60) +
                    "</g>")
        << 512 << "could take more than a few seconds";
    QTest::newRow("too long") << document(
                                     QByteArray("<filter id=\"f\"><feGaussianBlur/></filter>") +
                                     QByteArray("<rect filter=\"url(#f)\"/>").repeated(3000))
                              << 256 << "could take more than a few seconds";
}

void SvgTest::refusedBeforeDrawing() {
    QFETCH(QByteArray, svg);
    QFETCH(int, size);
    QFETCH(QString, reason);
    const QString failure = testing::failureOf([&] { svg::drawSvg(svg, size); });
    // Only a part of the message is looked for, as several rows leave out its beginning or its
    // end.
    QVERIFY2(failure.contains(reason), qPrintable(failure));
}

// A filter counts for the region it is drawn over, where that is known: a hundredth of the
// picture, nine times that under a transform that triples, the whole where the region follows
// each element's box.
void SvgTest::filtersCountForTheirRegion() {
    // Eight blurs in a region of 10 by 10 units, used by 60 rectangles, make 480 blurs in all
    // three documents. Only the region differs, so the amounts of work can be compared directly.
    const QByteArray filter =
        "<filter id=\"f\" filterUnits=\"userSpaceOnUse\" width=\"10\" height=\"10\">" +
        QByteArray("<feGaussianBlur/>").repeated(8) + "</filter>";
    const QByteArray rects =
        QByteArray("<rect width=\"1\" height=\"1\" filter=\"url(#f)\"/>").repeated(60);
    const double small = svg::scanSvg(document(filter + rects), 128).work;
    const double stretched =
        svg::scanSvg(document(filter + "<g transform=\"rotate(5) scale(3)\">" + rects + "</g>"),
                     128)
            .work;
    const double whole =
        svg::scanSvg(
            document(QByteArray(filter).replace("userSpaceOnUse", "objectBoundingBox") + rects),
            128)
            .work;
    // The bounds are deliberately wide of the expected ratios: about 100 between small and whole,
    // about 9 between small and stretched. The exact estimate may change without failing the test,
    // as long as the region and the transform still count.
    QVERIFY(small * 20 < whole);
    QVERIFY(stretched > small * 2);
    QVERIFY(stretched < whole);
}

void SvgTest::useBombIsRefusedQuickly() {
    QElapsedTimer timer;
    timer.start();
    const QString failure = testing::failureOf([] { svg::drawSvg(useBomb(9), 72); });
    QCOMPARE(failure, QStringLiteral(
                          "it draws more than 250,000 elements once its references are followed"));
    // Nine levels come to over a billion rectangles, so finishing within a second shows that the
    // refusal does not come from visiting them one by one.
    QVERIFY(timer.elapsed() < 1000);
    // Five levels, 100,000 rectangles, are within a picture's share.
    QVERIFY(svg::scanSvg(useBomb(5), 72).drawn > 100'000);
}

QTEST_GUILESS_MAIN(SvgTest)
#include "tst_svg.moc"
