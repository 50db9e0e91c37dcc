/*
 * Turns encoded bytes into 8-bit RGBA pixels through QImageReader, or reads only the format and
 * size from them. Both paths set up the same in-memory reader; decoding then checks the size
 * limits before the pixels are read and again on the finished image, and reports failures as
 * Error.
 */
#include "pictures/qt_decoder.h"

#include "core/error.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <cstring>

namespace zephrane {
namespace {

// Qt's readers get the bytes without a copy.
struct ReaderOnBytes {
    explicit ReaderOnBytes(QByteArrayView bytes, const QByteArray& format)
        : data(QByteArray::fromRawData(bytes.data(), bytes.size())), buffer(&data) {
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
        if (!format.isEmpty()) reader.setFormat(format);
    }
    // Declared in order of dependence: the buffer points at the data and the reader at the buffer,
    // so destruction in reverse order leaves none pointing at a dead member. The bytes passed in
    // must outlive all three.
    QByteArray data;
    QBuffer buffer;
    QImageReader reader;
};

}  // namespace

QList<QByteArray> qtPictureFormats() {
    return QImageReader::supportedImageFormats();
}

Picture decodeWithQt(QByteArrayView bytes, const QByteArray& format) {
    ReaderOnBytes source(bytes, format);
    QImageReader& reader = source.reader;
    const QSize size = reader.size();
    if (size.isValid() && !isWithinPictureLimits(size.width(), size.height()))
        throw Error(pictureTooLargeMessage(size.width(), size.height()));
    // A reader that cannot tell the size first is held by Qt's allocation limit, in megabytes:
    // room for the picture and for one converted copy of it.
    reader.setAllocationLimit(int(2 * maxDecodedPictureBytes / (1024 * 1024)));
    QImage image = reader.read();
    if (image.isNull()) throw Error(reader.errorString());
    // Catches a picture whose size the reader could not give before decoding.
    if (!isWithinPictureLimits(image.width(), image.height()))
        throw Error(pictureTooLargeMessage(image.width(), image.height()));

    Picture picture;
    // Asked before the conversion, since Format_RGBA8888 has an alpha channel whatever the source
    // had.
    picture.hasOwnTransparency = image.hasAlphaChannel();
    image.convertTo(QImage::Format_RGBA8888);
    picture.width = image.width();
    picture.height = image.height();
    picture.rgba.resize(qsizetype(picture.width) * picture.height * 4);
    for (int y = 0; y < picture.height; ++y) {
        std::memcpy(picture.rgba.data() + qsizetype(y) * picture.width * 4, image.constScanLine(y),
                    size_t(picture.width) * 4);
    }
    return picture;
}

std::optional<QtPictureHeader> readQtPictureHeader(QByteArrayView bytes) {
    ReaderOnBytes source(bytes, QByteArray());
    if (!source.reader.canRead()) return std::nullopt;
    return QtPictureHeader{source.reader.format(), source.reader.size()};
}

}  // namespace zephrane
