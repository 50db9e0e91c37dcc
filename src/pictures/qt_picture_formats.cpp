/*
 * Registers one decoder for each format name that QImageReader supports, PNG excepted. The decoder
 * runs the bytes through a reader set to that format, checks the header's size against the pixel
 * limit, converts the image to 8-bit RGBA and copies its rows into a Picture.
 */
#include "pictures/qt_picture_formats.h"

#include "core/error.h"
#include "pictures/picture_formats.h"
#include "pictures/png_decoder.h"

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
    // Widened to 64 bits before multiplying, as 65536 x 65536 would overflow an int. An invalid
    // size means that the reader cannot tell it yet, and skips the check.
    if (size.isValid() && qint64(size.width()) * size.height() > maxPngPixels)
        throw Error(pictureTooLargeMessage(size.width(), size.height()));
    // Qt's own allocation limit (128 MB) would refuse some pictures within ours with only
    // "Unable to read image data"; ours is the one that holds, with its own message.
    reader.setAllocationLimit(int(maxPngPixels * 8 / (1024 * 1024)));
    QImage image = reader.read();
    if (image.isNull()) throw Error(reader.errorString());
    image.convertTo(QImage::Format_RGBA8888);

    Picture picture;
    picture.width = image.width();
    picture.height = image.height();
    picture.rgba.resize(qsizetype(picture.width) * picture.height * 4);
    for (int y = 0; y < picture.height; ++y) {
        std::memcpy(picture.rgba.data() + qsizetype(y) * picture.width * 4, image.constScanLine(y),
                    size_t(picture.width) * 4);
    }
    return picture;
}

}  // namespace

void registerQtPictureFormats() {
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        if (format.compare("png", Qt::CaseInsensitive) == 0) continue;
        registerPictureFormat(QString::fromLatin1(format), [format](QByteArrayView bytes) {
            // The lambda holds its own copy of the format name, because it can run after the
            // loop's list is gone.
            return decodeWithQt(bytes, format);
        });
    }
}

}  // namespace zephrane
