#include "gui/dropped_file.h"

#include "core/file_reader.h"
#include "fonts/font_start.h"
#include "lists/list_kind.h"
#include "packet/packet_file.h"
#include "pictures/picture_formats.h"

#include <QFileInfo>

namespace zephrane {
namespace {

// A file named as a font is taken for one whatever it holds, so that opening it says what is
// wrong with it rather than choosing its folder for pictures.
bool namedAsFont(const QString& path) {
    static const QStringList extensions{"ttf", "otf", "ttc", "otc", "woff", "woff2"};
    return extensions.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

}  // namespace

DroppedFile kindOfDroppedFile(const QString& path) {
    if (QFileInfo(path).isDir()) return DroppedFile::Folder;
    if (namedAsFont(path)) return DroppedFile::Font;
    QByteArray start;
    try {
        // Enough for any picture header that the readers know.
        InputFile file(path, InputFile::Kind::RegularOnly, InputFile::Reads::Small);
        start = file.read(4096);
    } catch (const FileError&) {
        return DroppedFile::Chart;  // opening it as a chart says what is wrong with it
    }
    // A saved page begins with "<" as the XML form does, and opens where a chart opens.
    if (fonts::isFontStart(start)) return DroppedFile::Font;
    if (lists::listKindOf(start) != lists::ListKind::Neither) return DroppedFile::Chart;
    if (formOfStart(start)) return DroppedFile::DataPacket;
    if (pictureInfo(start)) return DroppedFile::Picture;
    return DroppedFile::Chart;
}

}  // namespace zephrane
