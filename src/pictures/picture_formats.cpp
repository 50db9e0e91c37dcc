/*
 * Routes picture bytes either to the PNG reader or to Qt's readers. Where a name is given,
 * formatOf picks the reader from its extension without looking at the bytes; where there is none,
 * the bytes themselves decide. Decoding and checking by name share formatOf, so both refuse the
 * same extensions. The one state kept is the set of Qt's format names, filled on first use.
 */
#include "pictures/picture_formats.h"

#include "core/error.h"
#include "pictures/png_decoder.h"
#include "pictures/qt_decoder.h"

#include <QSet>
#include <QtEndian>

namespace zephrane {
namespace {

const QString pngExtension = QStringLiteral("png");

// The formats other than PNG, as Qt's readers name them; read once, by the first reader.
const QSet<QString>& qtFormats() {
    // The language runs this initialiser once even if several threads arrive together, and the set
    // is only read afterwards.
    static const QSet<QString> formats = [] {
        QSet<QString> names;
        for (const QByteArray& format : qtPictureFormats()) {
            // Names are stored in lower case, so every lookup has to lower its extension first.
            if (format.compare("png", Qt::CaseInsensitive) != 0)
                names.insert(QString::fromLatin1(format).toLower());
        }
        return names;
    }();
    return formats;
}

// The reader a name chooses: an empty format for PNG, else Qt's format name.
QByteArray formatOf(const QString& name) {
    const QString extension = pictureExtension(name);
    // An empty result means PNG to the callers, so "cover" and "cover.PNG" both give it.
    if (extension.isEmpty() || extension.compare(pngExtension, Qt::CaseInsensitive) == 0)
        return QByteArray();
    const QString lower = extension.toLower();
    if (!qtFormats().contains(lower))
        throw Error(QStringLiteral("Unknown picture file extension (.%1)").arg(quoted(extension)));
    return lower.toLatin1();
}

}  // namespace

QString pictureExtension(const QString& path) {
    // Without a "/", lastIndexOf gives -1 and the name starts at 0. A dot in a folder's name does
    // not count: in "a.b/cover" the name starts at 4 and the dot is at 1, so the extension is
    // empty.
    const qsizetype nameStart = path.lastIndexOf(u'/') + 1;
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot >= nameStart ? path.mid(dot + 1) : QString();
}

bool hasPictureExtension(const QString& name) {
    const QString extension = pictureExtension(name);
    return !extension.isEmpty() && (extension.compare(pngExtension, Qt::CaseInsensitive) == 0 ||
                                    qtFormats().contains(extension.toLower()));
}

bool namesPictureFile(const QString& path) {
    return !path.isEmpty() && !path.endsWith(u'/');
}

Picture decodePicture(const QString& name, QByteArrayView bytes) {
    const QByteArray format = formatOf(name);
    return format.isEmpty() ? decodePng(bytes) : decodeWithQt(bytes, format);
}

void checkPicture(const QString& name, QByteArrayView bytes) {
    const QByteArray format = formatOf(name);
    if (format.isEmpty())
        checkPng(bytes);
    else
        decodeWithQt(bytes, format);
}

void checkPictureFile(const QString& name, QByteArrayView bytes) {
    if (bytes.size() > maxPictureFileBytes) {
        throw Error(QStringLiteral("The picture is larger than %1 bytes, the largest picture the "
                                   "program reads")
                        .arg(counted(maxPictureFileBytes)));
    }
    checkPicture(name, bytes);
}

Picture decodePictureBytes(QByteArrayView bytes) {
    if (isPng(bytes) || !readQtPictureHeader(bytes)) return decodePng(bytes);
    return decodeWithQt(bytes, QByteArray());
}

std::optional<QSize> pngSize(QByteArrayView bytes) {
    // A PNG's size stands in its first chunk, the header, right after the signature.
    constexpr qsizetype sizeAt = 16;
    // The chunk's type stands at 12, its width at 16 and its height at 20, so 24 bytes are needed.
    // The length is tested before sliced, which must stay within the bytes.
    if (!isPng(bytes) || bytes.size() < sizeAt + 8 || bytes.sliced(12, 4) != "IHDR")
        return std::nullopt;
    return QSize(qFromBigEndian<qint32>(bytes.data() + sizeAt),
                 qFromBigEndian<qint32>(bytes.data() + sizeAt + 4));
}

std::optional<PictureInfo> pictureInfo(QByteArrayView bytes) {
    if (isPng(bytes)) {
        const std::optional<QSize> size = pngSize(bytes);
        // Bytes with the signature but no header end here and are not offered to Qt's readers.
        if (!size) return std::nullopt;
        return PictureInfo{QStringLiteral("PNG"), *size};
    }
    const std::optional<QtPictureHeader> header = readQtPictureHeader(bytes);
    if (!header) return std::nullopt;
    return PictureInfo{QString::fromLatin1(header->format).toUpper(), header->size};
}

}  // namespace zephrane
