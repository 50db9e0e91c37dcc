/*
 * Builds a picture's path from a prefix and a name and reads the file, refusing names that lead
 * out of the folder. pathOf() tests the name as text; read() then compares the opened file's
 * resolved path, which catches links.
 */
#include "source_table/picture_folder.h"

#include "platform/file_access/read_file.h"

#include <QFileInfo>

namespace zephrane {
namespace {

bool hasParentComponent(QStringView name) {
    // Whole components are compared, so `a..b/c.png` passes.
    for (QStringView component : name.split(u'/')) {
        if (component == u"..") return true;
    }
    return false;
}

}  // namespace

QString folderPrefix(const QString& chosenPath) {
    return chosenPath.left(chosenPath.lastIndexOf(u'/') + 1);
}

OutsideFolderError::OutsideFolderError(const QString& pictureName)
    : Error(QStringLiteral("The picture name \"%1\" leads outside the picture folder")
                .arg(shortened(pictureName))) {}

PictureFolder::PictureFolder(QString prefix) : prefix_(std::move(prefix)) {}

QString PictureFolder::pathOf(const QString& pictureName) const {
    if (pictureName.startsWith(u'/') || hasParentComponent(pictureName))
        throw OutsideFolderError(pictureName);
    return prefix_ + pictureName;
}

QByteArray PictureFolder::read(const QString& pictureName) const {
    FileReader file(pathOf(pictureName), FileReader::Kind::RegularOnly);
    // Links may point anywhere inside the folder, but not out of it.
    if (resolvedFolder_.isEmpty()) {
        // The prefix may end in part of a file name: `pics/a_` has the folder `pics/`.
        const QString folder = folderPrefix(prefix_);
        resolvedFolder_ = QFileInfo(folder.isEmpty() ? QStringLiteral(".") : folder)
                              .canonicalFilePath();
        // With the slash at its end, `/pics/` does not match `/pics2/x.png`.
        if (!resolvedFolder_.endsWith(u'/')) resolvedFolder_ += u'/';
    }
    if (!file.resolvedPath().startsWith(resolvedFolder_)) throw OutsideFolderError(pictureName);
    return file.readRest(maxPictureFileBytes);
}

}  // namespace zephrane
