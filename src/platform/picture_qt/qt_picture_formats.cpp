/*
 * Adds QImageReader's formats other than PNG to the table that loadPictureFile looks in. The
 * decoder refuses an oversized picture from its header, lets Qt decode the pixels, and hands them
 * back as 8-bit RGBA.
 */
#include "platform/picture_qt/qt_picture_formats.h"

#include "platform/error/error.h"
#include "platform/picture/picture_file.h"
#include "platform/picture/png_decoder.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace zephrane {
namespace {

Picture decodeWithQt(QByteArrayView bytes, const QByteArray& format) {
    QByteArray data = QByteArray::fromRawData(bytes.data(), bytes.size());
    QBuffer buffer(&data);
    QImageReader reader(&buffer, format);
    const QSize size = reader.size();
    // The 64-bit product cannot overflow as an int one could. A reader that cannot give a size yet
    // goes straight on to read().
    if (size.isValid() && qint64(size.width()) * size.height() > maxPngPixels) {
        throw Error(QStringLiteral("The picture is %1 x %2 pixels, more than the %3 pixels that "
                                   "are decoded")
                        .arg(size.width())
                        .arg(size.height())
                        .arg(maxPngPixels));
    }
    QImage image = reader.read();
    if (image.isNull()) throw Error(reader.errorString());
    image.convertTo(QImage::Format_RGBA8888);

    Picture picture;
    picture.width = image.width();
    picture.height = image.height();
    picture.rgba.resize(qsizetype(picture.width) * picture.height * 4);
    for (int y = 0; y < picture.height; ++y) {
        // Going through scan lines keeps the target packed at width * 4 bytes a row, whatever the
        // image's stride: row 2 of a 10-pixel-wide picture starts at byte 80.
        std::memcpy(picture.rgba.data() + qsizetype(y) * picture.width * 4, image.constScanLine(y),
                    size_t(picture.width) * 4);
    }
    return picture;
}

}  // namespace

void registerQtPictureFormats() {
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        // Registering PNG here would replace the decodePng entry that the table starts with.
        if (format.compare("png", Qt::CaseInsensitive) == 0) continue;
        registerPictureFormat(QString::fromLatin1(format), [format](QByteArrayView bytes) {
            return decodeWithQt(bytes, format);
        });
    }
}

}  // namespace zephrane
