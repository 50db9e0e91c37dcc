// The picture layer, the picture path rule and the row preview.

#include "chart/row_preview.h"
#include "core/error.h"
#include "fixtures.h"
#include "pictures/picture_folder.h"
#include "pictures/picture_formats.h"
#include "pictures/png_bands.h"
#include "pictures/png_decoder.h"
#include "pictures/png_encoder.h"
#include "pictures/record_picture.h"
#include "png_fixtures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QTest>
#include <QtEndian>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zephrane;
using testing::failureOf;
using testing::PngChunk;

namespace {

// Changes the data of every chunk of this type and puts the PNG together again. The checksums are
// made anew for the changed data, so a reader gets past them and fails on the content itself. For
// a wrong checksum use withWrongCrc.
QByteArray withChunk(const QByteArray& png, const char* type,
                     const std::function<void(QByteArray&)>& change) {
    std::vector<PngChunk> chunks = testing::pngChunks(png);
    for (PngChunk& chunk : chunks) {
        if (chunk.type == type) change(chunk.data);
    }
    return testing::assemblePng(chunks);
}

// Only the header is changed: width is the first big-endian 32-bit number of IHDR and height the
// second, at byte 4. The pixel data stays that of the old size, so the result is meant for readers
// that stop at the header.
QByteArray withSize(const QByteArray& png, quint32 width, quint32 height) {
    return withChunk(png, "IHDR", [&](QByteArray& data) {
        qToBigEndian(width, data.data());
        qToBigEndian(height, data.data() + 4);
    });
}

// The PNG with the CRC of its first chunk of `type` wrong.
QByteArray withWrongCrc(QByteArray png, const char* type) {
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so the chunk begins 4
    // bytes before its type. The type must occur in the PNG, or the position is meaningless.
    const qsizetype at = png.indexOf(type) - 4;
    // For IHDR the type stands at 12, so the chunk begins at 8; with 13 bytes of data its CRC is
    // at 8 + 8 + 13 = 29.
    const qsizetype crcAt = at + 8 + qFromBigEndian<quint32>(png.constData() + at);
    // An exclusive or with a value other than zero changes the byte whatever it was, so the CRC
    // cannot stay right by chance.
    png[crcAt] = char(png[crcAt] ^ 0x5A);
    return png;
}

// A recording preview: what each box shows, "-" for nothing.
class RecordingTarget : public PreviewTarget {
  public:
    // One entry for each of the seven picture boxes, so box must be 0 to 6. A box still at "-" was
    // never reported on, neither with a picture nor with a problem.
    QStringList boxes = QStringList(7, QStringLiteral("-"));
    void showPicture(int box, const Picture& picture, const QString&) override {
        boxes[box] = QStringLiteral("%1x%2").arg(picture.width).arg(picture.height);
    }
    void showProblem(int box, const QString& problem) override { boxes[box] = problem; }
};

}  // namespace

class PicturesTest : public QObject {
    Q_OBJECT

  private slots:
    void largePicturesAreWrittenWhole_data();
    void largePicturesAreWrittenWhole();
    void decodesEveryKind_data();
    void decodesEveryKind();
    void appliesTransparencyTable();
    void refusesDamagedPictures_data();
    void refusesDamagedPictures();
    void choosesDecoderByExtension_data();
    void choosesDecoderByExtension();
    void picturePathStaysInFolder_data();
    void picturePathStaysInFolder();
    void folderPrefixEndsWithDelimiter();
    void previewShowsRowAndSkipsMarker();
    void previewMarksEachFailureAndGoesOn();
    void importCheckFailsWhereTheDecoderDoes_data();
    void importCheckFailsWhereTheDecoderDoes();
    void checkReadsWhatDecodes_data();
    void checkReadsWhatDecodes();
    void readsOtherFormatsWithinTheLimits_data();
    void readsOtherFormatsWithinTheLimits();
    void describesPicturesFromTheirHeader_data();
    void describesPicturesFromTheirHeader();
    void recordPictureLeavesOutTopLeftColour();
    void recordPictureKeepsItsOwnAlpha_data();
    void recordPictureKeepsItsOwnAlpha();
    void recordPictureRefusesNonPng_data();
    void recordPictureRefusesNonPng();
    void readsOnlyRegularFilesInsideTheFolder_data();
    void readsOnlyRegularFilesInsideTheFolder();
};

void PicturesTest::decodesEveryKind_data() {
    QTest::addColumn<QByteArray>("png");
    QTest::addColumn<bool>("ownTransparency");
    // The colour expected at x = 2, y = 1. The two coordinates differ, so a mix-up of column and
    // row shows in fixtures whose colours vary.
    QTest::addColumn<QColor>("pixel21");
    QTest::newRow("RGB") << testing::rgbPng() << false << QColor(32, 16, 128, 255);
    QTest::newRow("RGBA") << testing::rgbaPng() << true << QColor(32, 16, 128, 120);
    // A single grey sample is spread over red, green and blue, and the alpha that the file lacks
    // is filled in as 255.
    QTest::newRow("grey") << testing::greyPng() << false << QColor(32, 32, 32, 255);
    QTest::newRow("grey and alpha") << testing::greyAlphaPng() << true << QColor(32, 32, 32, 200);
    QTest::newRow("palette with a transparency table")
        << testing::palettePng().png << true << QColor(255, 0, 0, 255);
    PngDraft interlaced;
    interlaced.width = 4;
    interlaced.height = 3;
    interlaced.type = PngDraft::Type::Rgb;
    interlaced.interlaced = true;
    // The draft wants one sample per channel for each pixel: 4 x 3 pixels of three channels make
    // 36 samples.
    for (int i = 0; i < 12; ++i)
        interlaced.samples.insert(interlaced.samples.end(), {1, 2, 3});
    QTest::newRow("interlaced") << encodePng(interlaced) << false << QColor(1, 2, 3, 255);
}

void PicturesTest::decodesEveryKind() {
    QFETCH(QByteArray, png);
    QFETCH(bool, ownTransparency);
    QFETCH(QColor, pixel21);
    const Picture picture = decodePng(png);
    QCOMPARE(picture.hasOwnTransparency, ownTransparency);
    const uchar* pixel = picture.pixel(2, 1);
    QCOMPARE(QColor(pixel[0], pixel[1], pixel[2], pixel[3]), pixel21);
    // The pixels are packed as four bytes each with no padding at the row ends, 48 bytes for the 4
    // x 3 picture. Widening to qsizetype first keeps the product out of int.
    QCOMPARE(picture.rgba.size(), qsizetype(picture.width) * picture.height * 4);
}

void PicturesTest::appliesTransparencyTable() {
    // Entries 0 and 2 of this palette hold the same colour and differ only in the transparency
    // table. Transparency must therefore follow the entry's index; going by colour would make both
    // pixels alike.
    const testing::PalettePicture palette = testing::palettePng();
    const Picture picture = decodePng(palette.png);
    QCOMPARE(picture.pixel(0, 0)[3], uchar(0));    // entry 0: transparent
    QCOMPARE(picture.pixel(2, 2)[3], uchar(255));  // entry 2: same colour, opaque
    QCOMPARE(picture.pixel(2, 2)[0], palette.background[0]);
}

void PicturesTest::refusesDamagedPictures_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QByteArray good = testing::rgbPng(8, 8);
    const QString invalidHeader = invalidPngHeaderMessage();
    QTest::newRow("no bytes") << QByteArray() << invalidHeader;
    QTest::newRow("not a PNG") << QByteArray("GIF89a not at all a png") << invalidHeader;
    // Byte 1 is the P of the signature's "PNG"; everything after the signature stays sound.
    QTest::newRow("bad signature") << QByteArray(good).replace(1, 1, "Q") << invalidHeader;
    // The 8 bytes pass as a signature, so the failure is no longer about the header but about the
    // first chunk that should follow.
    QTest::newRow("only the signature") << good.left(8) << "Read Error: file truncated";
    std::vector<PngChunk> chunks = testing::pngChunks(good);
    // With false the chunks get wrong checksums. IHDR is read first, so it is the one named.
    QTest::newRow("bad CRC") << testing::assemblePng(chunks, false) << "IHDR: CRC error";
    // The 20 bytes before the type IEND are its 4-byte length, the 4-byte CRC of the chunk before
    // it and the last 12 bytes of that chunk's data.
    QByteArray truncated = good.left(good.indexOf("IEND") - 20);
    QTest::newRow("truncated IDAT") << truncated << "Read Error: file truncated";
    QTest::newRow("zero width") << withSize(good, 0, 8) << "Invalid IHDR data";
    // 4097 is just past the longest side allowed; largePicturesAreWrittenWhole reads back a
    // picture 4096 rows tall.
    QTest::newRow("wider than the limit")
        << withSize(good, 4097, 8) << "The picture is too large: 4097 \u00D7 8 pixels";
    // This header promises 67,108,864 pixels, which at four bytes each would take 268,435,456
    // bytes, while the file is tiny. The size has to be refused from the header, before memory is
    // set aside for pixels.
    QTest::newRow("a bomb's header")
        << withSize(good, 16384, 4096) << "The picture is too large: 16384 \u00D7 4096 pixels";
    // PNG numbers end at 2^31 - 1 and this width is one more, so libpng refuses the number itself
    // before our own size limit is asked.
    QTest::newRow("beyond what PNG allows")
        << withSize(good, 0x80000000u, 1) << "PNG unsigned integer out of range";
    // A palette holds at most 256 colours of three bytes, 768 bytes in all; this one has 900.
    QTest::newRow("palette too long")
        << withChunk(testing::palettePng().png, "PLTE",
                     [](QByteArray& data) { data = QByteArray(300 * 3, '\x10'); })
        << "PLTE: invalid";
    // The empty message fixes no outcome for this row. It asks only that the decoder and the check
    // agree, unlike in the import table below, where empty means that both succeed.
    QTest::newRow("transparency table too long")
        << withChunk(testing::palettePng().png, "tRNS",
                     [](QByteArray& data) { data = QByteArray(200, '\x00'); })
        << "";
}

void PicturesTest::refusesDamagedPictures() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const QString failure = failureOf([&] { decodePng(bytes); });
    // The row-by-row check that check and generation trust fails where the decoder fails.
    QCOMPARE(failureOf([&] { checkPng(bytes); }), failure);
    // This stands after the comparison of the two failures, so rows without a message are held to
    // that agreement too.
    if (message.isEmpty()) return;  // decoded or refused: either way no crash
    QCOMPARE(failure, QString(message));
}

// The check that an import gives each picture, whatever its source, fails where the decoder
// fails, so that nothing is taken in that check and generate refuse later: on the chunks before
// the pixels and in the pixels, and on a file over the size picture folders read.
void PicturesTest::importCheckFailsWhereTheDecoderDoes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");  // the decoder's and the check's; empty: none
    const QByteArray palette = testing::palettePng().png;
    std::vector<PngChunk> chunks = testing::pngChunks(palette);
    // The extra chunk goes right behind IHDR, because gAMA has to come before the palette.
    chunks.insert(chunks.begin() + 1, {"gAMA", QByteArray::fromHex("0000b18f")});
    const QByteArray withGamma = testing::assemblePng(chunks);
    QTest::newRow("sound") << palette << "";
    QTest::newRow("wrong CRC of the header chunk")
        << withWrongCrc(palette, "IHDR") << "IHDR: CRC error";
    QTest::newRow("wrong CRC of the palette") << withWrongCrc(palette, "PLTE") << "PLTE: CRC error";
    // libpng drops an ancillary chunk whose CRC is wrong and reads on, so this row and the next
    // still decode. A wrong CRC in a critical chunk such as IHDR or PLTE ends the reading.
    QTest::newRow("wrong CRC of the transparency table") << withWrongCrc(palette, "tRNS") << "";
    QTest::newRow("wrong CRC of a chunk skipped") << withWrongCrc(withGamma, "gAMA") << "";
    // The cut leaves the 4-byte type and 6 bytes of data, two whole colours, so the chunk is
    // shorter than its length says.
    QTest::newRow("cut inside the palette")
        << palette.left(palette.indexOf("PLTE") + 10) << "Read Error: file truncated";
    QTest::newRow("palette too long")
        << withChunk(palette, "PLTE", [](QByteArray& data) { data = QByteArray(300 * 3, '\x10'); })
        << "PLTE: invalid";
    // The length stays and the CRC fits the new bytes, so the fault comes to light only in zlib.
    // Its first two bytes, read as one number, must be a multiple of 31; 0x5A5A is 23130 = 31 x
    // 746 + 4.
    QTest::newRow("a sound header over a broken IDAT")
        << withChunk(palette, "IDAT", [](QByteArray& data) { data.fill('\x5A'); })
        << "IDAT: incorrect header check";
}

void PicturesTest::importCheckFailsWhereTheDecoderDoes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    // Compared whole, and with an empty message too: a row without one must decode without any
    // failure.
    QCOMPARE(failureOf([&] { decodePng(bytes); }), message);
    QCOMPARE(failureOf([&] { checkPictureFile(QStringLiteral("1f600.png"), bytes); }), message);
    // Past the size that picture folders read, nothing of it is looked at.
    QByteArray larger = bytes;
    // One byte over the limit is the smallest file refused. All rows, sound or broken, now have to
    // give the same message, which shows that the size is tested before the content.
    larger.resize(maxPictureFileBytes + 1);
    QCOMPARE(failureOf([&] { checkPictureFile(QStringLiteral("1f600.png"), larger); }),
             "The picture is larger than 67,108,864 bytes, the largest picture the program reads");
}

// Every kind of picture that decodes passes the check, and a chunk the picture does not need
// (four 12 MB suggested palettes here) is skipped unread.
void PicturesTest::checkReadsWhatDecodes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("RGB") << testing::rgbPng(9, 7);
    QTest::newRow("RGBA") << testing::rgbaPng(64, 64);
    QTest::newRow("grey") << testing::greyPng(5, 5);
    QTest::newRow("grey and alpha") << testing::greyAlphaPng(3, 8);
    QTest::newRow("palette") << testing::palettePng(72, 72).png;
    std::vector<PngChunk> chunks = testing::pngChunks(testing::rgbaPng());
    // Each chunk is put right behind IHDR and pushes the earlier ones back, so they end up in the
    // order d, c, b, a. Four times 12,582,912 bytes make 50,331,648, still under the 67,108,864
    // that a picture file may have.
    for (char palette : {'a', 'b', 'c', 'd'})
        chunks.insert(chunks.begin() + 1,
                      {"sPLT", palette + QByteArray("\0\x08") + QByteArray(12 << 20, 'p')});
    QTest::newRow("a large sPLT chunk") << testing::assemblePng(chunks);
    PngDraft interlaced;
    // The interlace pattern repeats every 8 pixels, so a side of 9 begins a second, partial block
    // in both directions.
    interlaced.width = 9;
    interlaced.height = 9;
    interlaced.type = PngDraft::Type::Rgb;
    interlaced.interlaced = true;
    interlaced.samples.assign(9 * 9 * 3, 7);
    QTest::newRow("interlaced") << encodePng(interlaced);
}

void PicturesTest::checkReadsWhatDecodes() {
    QFETCH(QByteArray, bytes);
    // The decoder goes first: if a fixture itself were broken, the failure would show here and not
    // be blamed on the check.
    QCOMPARE(failureOf([&] { decodePng(bytes); }), QString());
    QCOMPARE(failureOf([&] { checkPng(bytes); }), QString());
}

namespace {

// A JPEG whose frame header claims `width` x `height`.
QByteArray jpegClaiming(quint16 width, quint16 height) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // A small real JPEG is made first, so everything but the claimed size is what a reader
    // expects.
    QImage(16, 16, QImage::Format_RGB32).save(&buffer, "JPG");
    // The frame header (FF C0, length, precision) gives height and width.
    const qsizetype frame = jpeg.indexOf("\xFF\xC0");
    // Two bytes of marker, two of length and one of precision put the height at 5. The width
    // follows two bytes later, in the opposite order to a PNG header.
    qToBigEndian<quint16>(height, jpeg.data() + frame + 5);
    qToBigEndian<quint16>(width, jpeg.data() + frame + 7);
    return jpeg;
}

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

}  // namespace

// Formats other than PNG come through Qt's readers, under the same limits, refused from their
// header when too large.
void PicturesTest::readsOtherFormatsWithinTheLimits_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");  // empty: read, and the picture is 3 x 2
    QImage opaque(3, 2, QImage::Format_RGB32);
    opaque.fill(Qt::red);
    QTest::newRow("BMP") << "face.bmp" << encoded(opaque, "BMP") << "";
    // The extension has to be matched without regard to case, here for a format that Qt reads.
    QTest::newRow("PPM, name in capitals") << "face.PPM" << encoded(opaque, "PPM") << "";
    QTest::newRow("a JPEG claiming 9000 x 9000")
        << "big.jpg" << jpegClaiming(9000, 9000)
        << "The picture is too large: 9000 \u00D7 9000 pixels";
    QTest::newRow("a BMP that is text")
        << "face.bmp" << QByteArray("not a picture") << "Unable to read image data";
}

void PicturesTest::readsOtherFormatsWithinTheLimits() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    Picture picture;
    const QString failure = failureOf([&] { picture = decodePicture(name, bytes); });
    // The check must fail with the decoder's very words, or succeed with it, and this is asked
    // before the rows part ways.
    QCOMPARE(failureOf([&] { checkPicture(name, bytes); }), failure);
    if (!message.isEmpty()) {
        // The message is looked for inside the failure, which may say more around it.
        QVERIFY2(failure.contains(message), qPrintable(failure));
        return;
    }
    QCOMPARE(failure, QString());
    QCOMPARE(QSize(picture.width, picture.height), QSize(3, 2));
    // Pixel (1, 1), read from the bytes: red and opaque.
    QCOMPARE(picture.rgba.mid((picture.width + 1) * 4, 4), QByteArray("\xFF\x00\x00\xFF", 4));
    // A record's bytes carry no name: their content tells the format.
    QCOMPARE(decodeRecordPicture(bytes).width, 3);
}

void PicturesTest::describesPicturesFromTheirHeader_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("kind");  // empty: not a picture
    QTest::addColumn<QSize>("size");
    // Width and height differ, so a swap of the two would show.
    QTest::newRow("PNG") << testing::palettePng(72, 70).png << "PNG" << QSize(72, 70);
    QTest::newRow("BMP") << encoded(QImage(5, 4, QImage::Format_RGB32), "BMP") << "BMP"
                         << QSize(5, 4);
    // Describing is not bound by the limits of decoding: the size that decodePng refuses is still
    // reported, as only the header is read.
    QTest::newRow("a bomb's header")
        << withSize(testing::rgbPng(), 16384, 4096) << "PNG" << QSize(16384, 4096);
    QTest::newRow("text") << QByteArray("1;U+1F600;image001.png") << "" << QSize();
    QTest::newRow("nothing") << QByteArray() << "" << QSize();
}

void PicturesTest::describesPicturesFromTheirHeader() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, kind);
    QFETCH(QSize, size);
    const std::optional<PictureInfo> info = pictureInfo(bytes);
    // An empty kind stands for no info at all, so the rows that are not pictures are fully tested
    // by this line.
    QCOMPARE(info.has_value(), !kind.isEmpty());
    if (!info) return;
    QCOMPARE(info->kind, kind);
    QCOMPARE(info->size, size);
}

void PicturesTest::choosesDecoderByExtension_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<QString>("message");
    QTest::newRow("png") << "image001.png" << true << "";
    QTest::newRow("upper-case PNG") << "image001.PNG" << true << "";
    // The empty name leads to the folder, which names no picture file. Nothing is loaded and
    // nothing fails, the one row with neither a picture nor a message.
    QTest::newRow("the folder itself") << "" << false << "";
    // A name without an extension is still read, and its bytes are taken as the PNG they are.
    QTest::newRow("no extension") << "picture" << true << "";
    // The dot belongs to the folder's name, so no extension is found and the row fails for the
    // missing file, not for an unknown extension.
    QTest::newRow("no extension, missing") << "sub.d/image" << false << "Cannot open file";
    // A lone hyphen is a file name like any other at this level. The row preview is what takes it
    // as a marker for no picture.
    QTest::newRow("a hyphen") << "-" << false << "Cannot open file";
    QTest::newRow("unknown extension")
        << "image001.txt" << false << "Unknown picture file extension (.txt)";
    QTest::newRow("case kept in the message")
        << "image001.TxT" << false << "Unknown picture file extension (.TxT)";
    QTest::newRow("missing file") << "image999.png" << false << "Cannot open file";
}

void PicturesTest::choosesDecoderByExtension() {
    QFETCH(QString, name);
    QFETCH(bool, picture);
    QFETCH(QString, message);
    testing::Workspace workspace;
    workspace.write("image001.png", testing::rgbPng());
    workspace.write("image001.PNG", testing::rgbPng());
    // The .txt files exist and hold sound PNG bytes, so the extension is the only reason left to
    // refuse them.
    workspace.write("image001.txt", testing::rgbPng());
    workspace.write("image001.TxT", testing::rgbPng());
    workspace.write("picture", testing::rgbPng());
    const PictureFolder folder(workspace.path(""));
    std::optional<Picture> loaded;
    const QString failure = failureOf([&] {
        // The steps run in this order: pathOf throws for a name that leads outside, a name that
        // means no file is passed over, and the bytes are read before decodePicture is entered. A
        // file that cannot be opened is thus told before its content matters.
        if (namesPictureFile(folder.pathOf(name))) loaded = decodePicture(name, folder.read(name));
    });
    QCOMPARE(loaded.has_value(), picture);
    if (message.isEmpty())
        QCOMPARE(failure, QString());
    else
        QVERIFY2(failure.startsWith(message), qPrintable(failure));
}

void PicturesTest::picturePathStaysInFolder_data() {
    QTest::addColumn<QString>("name");
    // The path expected, or empty where the name must be refused. The two cannot be confused,
    // because even the empty name gives "/pics/".
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << "image001.png"
                           << "/pics/image001.png";
    QTest::newRow("subfolder") << "faces/image001.png"
                               << "/pics/faces/image001.png";
    // Two dots lead upwards only as a whole part of the path, not at the start of a longer name.
    QTest::newRow("dots in a name") << "..image.png"
                                    << "/pics/..image.png";
    QTest::newRow("empty") << ""
                           << "/pics/";
    QTest::newRow("absolute") << "/etc/passwd.png"
                              << "";
    QTest::newRow("parent") << "../secret.png"
                            << "";
    // One step down and two up end one folder above the start, so looking at the first part alone
    // would not catch it.
    QTest::newRow("parent inside") << "a/../../secret.png"
                                   << "";
    QTest::newRow("only parent") << ".."
                                 << "";
}

void PicturesTest::picturePathStaysInFolder() {
    QFETCH(QString, name);
    QFETCH(QString, path);
    QString made;
    // The rule works on the text of the name: pathOf gives a path whether or not there is a file
    // or folder behind it.
    const QString failure =
        failureOf([&] { made = PictureFolder(QStringLiteral("/pics/")).pathOf(name); });
    if (path.isEmpty()) {
        QCOMPARE(
            failure,
            QStringLiteral("The picture name \"%1\" leads outside the picture folder").arg(name));
    } else {
        QCOMPARE(made, path);
    }
}

void PicturesTest::folderPrefixEndsWithDelimiter() {
    // The delimiter is kept so that a file name can be put right behind the prefix. For a file in
    // the root the prefix is the single "/".
    QCOMPARE(folderPrefix(QStringLiteral("/home/me/pics/image001.png")),
             QStringLiteral("/home/me/pics/"));
    QCOMPARE(folderPrefix(QStringLiteral("/file")), QStringLiteral("/"));
}

void PicturesTest::previewShowsRowAndSkipsMarker() {
    testing::Workspace workspace;
    // Each picture has a size of its own, so the text in a box tells which file was drawn there.
    workspace.write("image001.png", testing::rgbPng(5, 5));
    workspace.write("image002.png", testing::palettePng(6, 5).png);
    workspace.write("image003.png", testing::greyPng(7, 7));
    SourceGrid grid = SourceGrid::forChart(3);
    // Both markers mean "no picture", and an empty cell names none.
    const std::vector<QStringView> row = {
        u"12", u"U+1F600", u"image001.png", u"\u2014",       u"image002.png",
        u"-",  u"",        u"\u2014",       u"image003.png", u"grinning face"};
    // In this row cell 0 is the number and cell 9 the name, while cells 2 to 8 go to boxes 0 to 6.
    // So image002.png in cell 4 is expected in box 2.
    grid.setLeadingCells(1, row);
    const PreviewRow preview = previewRowOf(grid, 1);
    // This overwrites the cell that held image001.png. Box 0 must still show 5x5, so the preview
    // row has to keep its own texts and not look back into the grid.
    grid.setCell(2, 1, u"changed after the row was taken");
    RecordingTarget target;
    previewPictures(preview, PictureFolder(workspace.path("")), target);
    QCOMPARE(preview.number, QStringLiteral("12"));
    QCOMPARE(preview.name, QStringLiteral("grinning face"));
    QCOMPARE(target.boxes, (QStringList{"5x5", "-", "6x5", "-", "-", "-", "7x7"}));
}

// A failing picture marks its own box with the reason; the boxes after it are still drawn.
void PicturesTest::previewMarksEachFailureAndGoesOn() {
    testing::Workspace workspace;
    workspace.write("image001.png", testing::rgbPng(5, 5));
    workspace.write("image003.png", "not a picture");
    workspace.write("image004.png", testing::rgbPng(4, 4));
    SourceGrid grid = SourceGrid::forChart(3);
    // The five picture cells fill boxes 0 to 4: a sound file, a missing one, one that is no
    // picture, a path outside the folder and a sound file again. The cells for boxes 5 and 6 are
    // not set, so those boxes stay at "-".
    grid.setLeadingCells(1, {u"1", u"c", u"image001.png", u"image002.png", u"image003.png",
                             u"/etc/passwd", u"image004.png"});
    RecordingTarget target;
    previewPictures(previewRowOf(grid, 1), PictureFolder(workspace.path("")), target);
    // The reasons for the broken file and the outside path are taken from the decoder and the
    // error class themselves, so a change of wording there needs none here.
    QCOMPARE(target.boxes,
             (QStringList{"5x5",
                          QStringLiteral("Cannot open file \"%1\". No such file or directory")
                              .arg(workspace.path("image002.png")),
                          failureOf([] { decodePng(QByteArray("not a picture")); }),
                          OutsideFolderError(QStringLiteral("/etc/passwd")).message(), "4x4", "-",
                          "-"}));
}

void PicturesTest::readsOnlyRegularFilesInsideTheFolder_data() {
    QTest::addColumn<InputFile::Lookup>("lookup");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");  // empty: the picture's bytes are read
    // The test below compares with this text to pick the exact check, so the two must be changed
    // together.
    const QString outside = QStringLiteral("leads outside the picture folder");
    // The kernel's lookup, and the walk that stands in where the kernel has none.
    for (const auto& entry : {std::pair{InputFile::Lookup::Kernel, "kernel"},
                              std::pair{InputFile::Lookup::Walk, "walk"}}) {
        // Named, not bound: clang 14 lets no lambda take a structured binding.
        const InputFile::Lookup lookup = entry.first;
        const char* how = entry.second;
        // The lambda fills the first two columns and returns the row, and each call adds the
        // third, the message. The tag joins both parts, as in "kernel: a file".
        auto row = [&](const char* what, const char* name) -> QTestData& {
            return QTest::addRow("%s: %s", how, what) << lookup << QString::fromLatin1(name);
        };
        row("a file", "image001.png") << "";
        row("an absolute link inside", "link.png") << "";
        // A link may use ".." as long as the place it ends at is inside.
        row("a link inside, down a folder and back up", "back.png") << "";
        row("through a folder link inside", "faces-link/face.png") << "";
        // However it leads out, and whatever lies there, one message.
        row("a link out to a file", "out.png") << outside;
        row("a link out to a missing file", "out-missing.png") << outside;
        row("a link out to a folder", "out-folder.png") << outside;
        row("a link out to a forbidden file", "out-forbidden.png") << outside;
        row("a link out to a device", "zero.png") << outside;
        // chain.png points to out.png, which is inside; only the second link leads out. Checking
        // the first target alone would let it through.
        row("a link to a link out", "chain.png") << outside;
        row("a relative link out", "up-file.png") << outside;
        row("through a folder link out", "up/secret.png") << outside;
        row("a missing file", "gone.png") << "No such file or directory";
        row("a named pipe", "fifo.png") << "It is a named pipe, not a regular file";
        row("a folder", "folder.png") << "Is a directory";
        row("a link that loops", "loop.png") << "Too many levels of symbolic links";
        row("too large", "huge.png") << "The file is larger than 64 MB";
    }
}

// Names come from the chart: only regular files inside the folder are read, nothing that is not
// one can hold the read up or feed it without end, and nothing outside the folder is opened.
void PicturesTest::readsOnlyRegularFilesInsideTheFolder() {
    QFETCH(InputFile::Lookup, lookup);
    QFETCH(QString, name);
    QFETCH(QString, message);
    testing::Workspace workspace;
    const QByteArray png = testing::rgbPng();
    workspace.write("pics/image001.png", png);
    workspace.write("pics/faces/face.png", png);
    // Writing a file below it makes folder.png a folder that bears a picture's name.
    workspace.write("pics/folder.png/keep", "");
    const QString secret = workspace.write("outside/secret.png", "private");
    const QString forbidden = workspace.write("outside/forbidden.png", "private");
    // With all permissions gone, an ordinary user's attempt to open this file would fail with a
    // different reason. The row expects the usual message for a way out, so the place has to be
    // judged before the file is tried.
    QFile::setPermissions(forbidden, {});
    QDir().mkpath(workspace.path("outside/folder"));
    // A relative target is stored as given and is resolved from the folder the link lies in, here
    // pics. So "../outside" leads to the folder next to it.
    auto link = [&](const QString& target, const char* linkName) {
        QVERIFY(QFile::link(target, workspace.path(QStringLiteral("pics/") + linkName)));
    };
    link(workspace.path("pics/image001.png"), "link.png");
    link("faces/../image001.png", "back.png");
    link("faces", "faces-link");
    link(secret, "out.png");
    link(workspace.path("outside/missing.png"), "out-missing.png");
    link(workspace.path("outside/folder"), "out-folder.png");
    link(forbidden, "out-forbidden.png");
    // Reading this device never comes to an end, so a read that followed the link without a limit
    // would not return.
    link("/dev/zero", "zero.png");
    link("out.png", "chain.png");
    link("../outside/secret.png", "up-file.png");
    link("../outside", "up");
    // The link names itself, so following it can only end at the system's limit on links.
    link("loop.png", "loop.png");
    // No one writes to this pipe, and an ordinary blocking open for reading would wait for a
    // writer for ever. The row passes only if the read gives up by itself.
    QCOMPARE(::mkfifo(QFile::encodeName(workspace.path("pics/fifo.png")).constData(), 0600), 0);
    QFile huge(workspace.path("pics/huge.png"));
    // Resizing sets the length without writing the content, which is enough to go one byte over
    // the limit.
    QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(maxPictureFileBytes + 1));
    huge.close();
    // Every open of what lies outside shows here.
    const int opens = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(opens >= 0);
    const auto closeOpens = qScopeGuard([opens] { ::close(opens); });
    // A watch on a folder covers its direct entries but not those of folders inside it, so the
    // inner folder needs its own. The watches are set after all files are made, so the opens of
    // the preparation are not counted.
    for (const char* watched : {"outside", "outside/folder"}) {
        QVERIFY(inotify_add_watch(opens, QFile::encodeName(workspace.path(watched)).constData(),
                                  IN_OPEN) >= 0);
    }

    QByteArray bytes;
    const QString failure =
        failureOf([&] { bytes = PictureFolder(workspace.path("pics/"), lookup).read(name); });
    if (message.isEmpty()) {
        QCOMPARE(failure, QString());
        QCOMPARE(bytes, png);
    } else if (message == u"leads outside the picture folder") {
        // The full message is compared here: it may name only what the chart gave, not the target
        // of the link or what was found there.
        QCOMPARE(
            failure,
            QStringLiteral("The picture name \"%1\" leads outside the picture folder").arg(name));
    } else {
        // The end is compared because the reason stands last, after whatever names the file.
        QVERIFY2(failure.endsWith(message), qPrintable(failure));
    }
    char events[4096];
    // The descriptor does not block, so with no event waiting the read returns -1 at once. A
    // single open in either watched folder would give a positive byte count. This holds for every
    // row, also for those that succeed.
    QCOMPARE(::read(opens, events, sizeof events), ssize_t(-1));
}

void PicturesTest::recordPictureLeavesOutTopLeftColour() {
    const testing::PalettePicture palette = testing::palettePng();
    const Picture picture = decodeRecordPicture(palette.png);
    QCOMPARE(picture.pixel(0, 0)[3], uchar(0));    // transparent in the table
    QCOMPARE(picture.pixel(2, 2)[3], uchar(255));  // the same colour, opaque in the table
    QCOMPARE(picture.pixel(1, 1)[3], uchar(255));

    // This picture has no transparency of its own, so the colour of its top-left pixel is left
    // out, while its neighbour of another colour stays opaque. The palette picture above has a
    // table, and there the table alone decides.
    const Picture rgb = decodeRecordPicture(testing::rgbPng());
    QCOMPARE(rgb.pixel(0, 0)[3], uchar(0));
    QCOMPARE(rgb.pixel(1, 0)[3], uchar(255));
    const Picture grey = decodeRecordPicture(testing::greyPng());
    // The colour is left out wherever it occurs, not just in the corner: this pixel lies two rows
    // down.
    QCOMPARE(grey.pixel(0, 2)[3], uchar(0));  // the same grey as the top-left pixel
    QCOMPARE(grey.pixel(1, 2)[3], uchar(255));
}

void PicturesTest::recordPictureKeepsItsOwnAlpha_data() {
    QTest::addColumn<QByteArray>("png");
    // The alpha expected at (0, 0), followed by the one at (1, 0).
    QTest::addColumn<int>("firstAlpha");
    QTest::addColumn<int>("secondAlpha");
    // The RGBA fixture's alpha grows with x; the grey one is 200 throughout.
    QTest::newRow("RGBA") << testing::rgbaPng() << 0 << 60;
    // Were the top-left colour left out here as well, the first alpha would drop from 200 to 0.
    QTest::newRow("grey and alpha") << testing::greyAlphaPng() << 200 << 200;
}

// A picture with an alpha channel of its own is shown as the row preview shows it.
void PicturesTest::recordPictureKeepsItsOwnAlpha() {
    QFETCH(QByteArray, png);
    QFETCH(int, firstAlpha);
    QFETCH(int, secondAlpha);
    const Picture picture = decodeRecordPicture(png);
    QCOMPARE(picture.rgba, decodePng(png).rgba);
    QCOMPARE(int(picture.pixel(0, 0)[3]), firstAlpha);
    QCOMPARE(int(picture.pixel(1, 0)[3]), secondAlpha);
}

void PicturesTest::recordPictureRefusesNonPng_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("no bytes") << QByteArray();
    // A record has no file name to go by. Bytes that no reader recognises are reported with the
    // PNG header message, although a record may hold other formats, as
    // readsOtherFormatsWithinTheLimits shows.
    QTest::newRow("not a picture") << QByteArray("1;U+1F600;image001.png");
}

void PicturesTest::recordPictureRefusesNonPng() {
    QFETCH(QByteArray, bytes);
    QCOMPARE(failureOf([&] { decodeRecordPicture(bytes); }), invalidPngHeaderMessage());
}

void PicturesTest::largePicturesAreWrittenWhole_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // This is 1,047,552 pixels, 1024 fewer than the 1,048,576 of the next row, so the two stand on
    // either side of the change to bands.
    QTest::newRow("just under the banded size") << 1023 << 1024;
    QTest::newRow("bands of whole rows") << 1024 << 1024;
    // An odd number of rows leaves a single row over for the last band, the shortest there can be.
    QTest::newRow("a last band of one row") << 800 << 1601;
    // 256 x 4096 gives the same 1,048,576 pixels as 1024 x 1024, but with short rows and the
    // greatest height allowed.
    QTest::newRow("narrow and as tall as a picture may be") << 256 << 4096;
}

// A picture written in bands, its rows deflated on several threads, reads back as it was, by
// libpng and by Qt, and the same bytes come out however the work was shared.
void PicturesTest::largePicturesAreWrittenWhole() {
    QFETCH(int, width);
    QFETCH(int, height);
    QByteArray rgba(qsizetype(width) * height * 4, Qt::Uninitialized);
    // A fixed start makes the same picture in every run, so a failure can be repeated.
    quint32 noise = 12345;
    for (char& byte : rgba) {
        // The product is meant to wrap at 32 bits, which unsigned numbers do by definition. From
        // 12345 the first step gives 87,628,868.
        noise = noise * 1664525 + 1013904223;
        // Bits 24 to 31 give the value, and bit 16 decides whether all of it is kept or just the
        // low four bits. For 87,628,868 the top byte is 5 and bit 16 is set, so the first byte is
        // 5.
        byte = char(noise >> 24 & (noise >> 16 & 1 ? 0xFF : 0x0F));  // some runs, some noise
    }
    const QByteArray png = encodeRgbaPng(width, height, rgba);
    // The second encoding may share the bands out differently among the threads, so equal bytes
    // mean that their order does not hang on which thread finishes first.
    QCOMPARE(encodeRgbaPng(width, height, rgba), png);
    const Picture decoded = decodePicture(QStringLiteral("large.png"), png);
    QCOMPARE(decoded.width, width);
    QCOMPARE(decoded.height, height);
    QVERIFY(decoded.rgba == rgba);
    // RGBA8888 keeps red, green, blue and alpha in this byte order on every machine, the order of
    // rgba.
    const QImage read = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGBA8888);
    QCOMPARE(read.size(), QSize(width, height));
    // A row takes width x 4 bytes, already a multiple of the four that QImage aligns rows to.
    // There is no padding, and the whole buffer can be compared at once.
    QVERIFY(QByteArrayView(reinterpret_cast<const char*>(read.constBits()), read.sizeInBytes()) ==
            QByteArrayView(rgba));
}

// QImage and its readers need no window system, so a core application is enough to run these
// tests.
QTEST_GUILESS_MAIN(PicturesTest)
#include "tst_pictures.moc"
