#include "pictures/picture_folder.h"

#include "core/file_reader.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace zephrane {
namespace {

bool hasParentComponent(QStringView name) {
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

PictureFolder::PictureFolder(QString prefix) : prefix_(std::move(prefix)) {
    const QString folder = folderPrefix(prefix_);
    resolvedFolder_ =
        QFileInfo(folder.isEmpty() ? QStringLiteral(".") : folder).canonicalFilePath();
    if (!resolvedFolder_.endsWith(u'/')) resolvedFolder_ += u'/';
    if (prefix_.isEmpty() || prefix_.endsWith(u'/')) {
        folder_ =
            ::open(QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder).constData(),
                   O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
}

PictureFolder::~PictureFolder() {
    if (folder_ >= 0) ::close(folder_);
}

PictureFolder::PictureFolder(PictureFolder&& other) noexcept
    : prefix_(std::move(other.prefix_)),
      resolvedFolder_(std::move(other.resolvedFolder_)),
      folder_(other.folder_) {
    other.folder_ = -1;
}

QString PictureFolder::pathOf(const QString& pictureName) const {
    if (pictureName.startsWith(u'/') || hasParentComponent(pictureName))
        throw OutsideFolderError(pictureName);
    return prefix_ + pictureName;
}

QByteArray PictureFolder::read(const QString& pictureName) const {
    const QString path = pathOf(pictureName);
    // The quick way: the kernel keeps the name and its links beneath the folder.
    if (folder_ >= 0 && !pictureName.isEmpty()) {
        if (std::unique_ptr<InputFile> file = InputFile::openBeneath(folder_, pictureName, path))
            return file->readRest(maxPictureFileBytes);
    }
    InputFile file(path, InputFile::Kind::RegularOnly, InputFile::Reads::Whole);
    // Links may point anywhere inside the folder, but not out of it.
    if (!file.resolvedPath().startsWith(resolvedFolder_)) throw OutsideFolderError(pictureName);
    return file.readRest(maxPictureFileBytes);
}

}  // namespace zephrane
