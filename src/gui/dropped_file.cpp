#include "gui/dropped_file.h"

#include "core/file_reader.h"
#include "packet/binary_packet.h"
#include "pictures/picture_formats.h"

#include <QFileInfo>

#include <algorithm>

namespace zephrane {
namespace {

// The XML form begins with "<", after a byte-order mark and white space; no chart does.
bool beginsAsXml(QByteArrayView start) {
    if (start.startsWith("\xEF\xBB\xBF")) start = start.sliced(3);
    const auto text = std::find_if(start.begin(), start.end(), [](char c) {
        return c != ' ' && c != '\t' && c != '\r' && c != '\n';
    });
    return text != start.end() && *text == '<';
}

}  // namespace

DroppedFile kindOfDroppedFile(const QString& path) {
    if (QFileInfo(path).isDir()) return DroppedFile::Folder;
    QByteArray start;
    try {
        // Enough for any picture header that the readers know.
        InputFile file(path, InputFile::Kind::RegularOnly, InputFile::Reads::Small);
        start = file.read(4096);
    } catch (const FileError&) {
        return DroppedFile::Chart;  // opening it as a chart says what is wrong with it
    }
    if (start.startsWith(binaryPacketMagic) || beginsAsXml(start)) return DroppedFile::DataPacket;
    if (pictureInfo(start)) return DroppedFile::Picture;
    return DroppedFile::Chart;
}

}  // namespace zephrane
