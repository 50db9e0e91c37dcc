#include "pictures/picture_formats.h"

#include "core/error.h"
#include "pictures/png_decoder.h"

#include <QHash>

namespace zephrane {
namespace {

const QString pngExtension = QStringLiteral("png");

QHash<QString, PictureDecoder>& formats() {
    static QHash<QString, PictureDecoder> table{
        {pngExtension, [](QByteArrayView bytes) { return decodePng(bytes).picture; }}};
    return table;
}

}  // namespace

void registerPictureFormat(const QString& extension, PictureDecoder decoder) {
    formats().insert(extension.toLower(), std::move(decoder));
}

QString pictureExtension(const QString& path) {
    const qsizetype nameStart = path.lastIndexOf(u'/') + 1;
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot >= nameStart ? path.mid(dot + 1) : QString();
}

bool namesPictureFile(const QString& path) {
    return !path.isEmpty() && !path.endsWith(u'/');
}

bool isPngName(const QString& path) {
    const QString extension = pictureExtension(path);
    return extension.isEmpty() || extension.compare(pngExtension, Qt::CaseInsensitive) == 0;
}

const PictureDecoder& decoderFor(const QString& path) {
    const QString extension = pictureExtension(path);
    const auto format =
        formats().constFind(extension.isEmpty() ? pngExtension : extension.toLower());
    if (format == formats().cend())
        throw Error(
            QStringLiteral("Unknown picture file extension (.%1)").arg(shortened(extension)));
    return *format;
}

}  // namespace zephrane
