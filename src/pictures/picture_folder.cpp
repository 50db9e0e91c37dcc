/*
 * Opens one folder at construction and looks pictures up beneath that descriptor. A name is first
 * judged by its text alone, in pathOf; read then hands it to InputFile::openBeneath, and a null
 * result from there is reported as a name that leads outside. A folder that cannot be opened does
 * not fail the constructor: the error is kept and thrown by read.
 */
#include "pictures/picture_folder.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

namespace zephrane {
namespace {

// Compares whole components, so "a/../b" is caught while "a..b" is an ordinary name.
bool hasParentComponent(QStringView name) {
    for (QStringView component : name.split(u'/')) {
        if (component == u"..") return true;
    }
    return false;
}

}  // namespace

// Without a "/" lastIndexOf gives -1, so the result is empty.
QString folderPrefix(const QString& chosenPath) {
    return chosenPath.left(chosenPath.lastIndexOf(u'/') + 1);
}

OutsideFolderError::OutsideFolderError(const QString& pictureName)
    : Error(QStringLiteral("The picture name \"%1\" leads outside the picture folder")
                .arg(quoted(pictureName))) {}

PictureFolder::PictureFolder(QString prefix, InputFile::Lookup lookup)
    : prefix_(std::move(prefix)), lookup_(lookup) {
    QString folder = folderPrefix(prefix_);
    // An empty folder part means a path relative to the working directory.
    if (folder.isEmpty()) folder = QStringLiteral(".");
    resolvedFolder_ = QFileInfo(folder).canonicalFilePath();
    if (!resolvedFolder_.isEmpty() && !resolvedFolder_.endsWith(u'/')) resolvedFolder_ += u'/';
    folder_ = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // errno is kept at once, because later calls may overwrite it before read reports it.
    if (folder_ < 0) openError_ = errno;
}

PictureFolder::~PictureFolder() {
    if (folder_ >= 0) ::close(folder_);
}

PictureFolder::PictureFolder(PictureFolder&& other) noexcept
    : prefix_(std::move(other.prefix_)),
      resolvedFolder_(std::move(other.resolvedFolder_)),
      folder_(other.folder_),
      openError_(other.openError_),
      lookup_(other.lookup_) {
    // The descriptor has one owner; without this both destructors would close it.
    other.folder_ = -1;
}

QString PictureFolder::pathOf(const QString& pictureName) const {
    if (pictureName.startsWith(u'/') || hasParentComponent(pictureName))
        throw OutsideFolderError(pictureName);
    return prefix_ + pictureName;
}

QByteArray PictureFolder::read(const QString& pictureName) const {
    const QString path = pathOf(pictureName);
    if (folder_ < 0)
        throw FileError(path, qt_error_string(openError_),
                        openError_ == ENOENT || openError_ == ENOTDIR);
    // A prefix that does not end with "/" begins the name within its folder.
    const QString name = prefix_.sliced(folderPrefix(prefix_).size()) + pictureName;
    // With the prefix "/a/b_" and the picture "c.png", the name looked up is "b_c.png" beneath
    // "/a/", while path holds "/a/b_c.png".
    const std::unique_ptr<InputFile> file =
        InputFile::openBeneath(folder_, resolvedFolder_, name, path, lookup_);
    if (!file) throw OutsideFolderError(pictureName);
    return file->readRest(maxPictureFileBytes);
}

}  // namespace zephrane
