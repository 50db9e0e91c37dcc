/*
 * Chooses a decoder by file extension from one shared table that starts with PNG and grows through
 * registerPictureFormat. Keys are lower case on insertion and on lookup, so letter case in a path
 * does not matter.
 */
#include "platform/picture/picture_file.h"

#include "platform/error/error.h"
#include "platform/file_access/read_file.h"
#include "platform/picture/png_decoder.h"

#include <QHash>

namespace zephrane {
namespace {

QHash<QString, PictureDecoder>& formats() {
    static QHash<QString, PictureDecoder> table{
        {QStringLiteral("png"), [](QByteArrayView bytes) { return decodePng(bytes).picture; }}};
    return table;
}

}  // namespace

void registerPictureFormat(const QString& extension, PictureDecoder decoder) {
    // A later registration for the same extension replaces the earlier one.
    formats().insert(extension.toLower(), std::move(decoder));
}

QString pictureExtension(const QString& path) {
    const qsizetype nameStart = path.lastIndexOf(u'/') + 1;
    const qsizetype dot = path.lastIndexOf(u'.');
    // In "a.b/c" the dot at 1 lies before the name's start at 4, so it is ignored. "pic." also
    // gives an empty text.
    return dot >= nameStart ? path.mid(dot + 1) : QString();
}

std::optional<Picture> loadPictureFile(const QString& path) {
    if (path.isEmpty() || path.endsWith(u'/')) return std::nullopt;
    const QString extension = pictureExtension(path);
    if (extension.isEmpty()) return decodePng(readWholeFile(path)).picture;
    const auto format = formats().constFind(extension.toLower());
    if (format == formats().cend())
        throw Error(QStringLiteral("Unknown picture file extension (.%1)").arg(extension));
    return (*format)(readWholeFile(path));
}

}  // namespace zephrane
