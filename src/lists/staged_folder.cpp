#include "lists/staged_folder.h"

#include "core/error.h"
#include "core/file_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace zephrane::lists {
namespace {

[[noreturn]] void failToMake(const QString& path, const QString& reason) {
    throw Error(
        QStringLiteral("Cannot create folder \"%1\". %2").arg(quoted(fullPath(path)), reason));
}

QString somethingThereMessage() {
    return QStringLiteral(
        "Something of that name is there already, and a new folder is made "
        "only where nothing is: name a folder that does not exist yet, or "
        "move the one there out of the way");
}

}  // namespace

StagedFolder::StagedFolder(const QString& path) : path_(QDir::cleanPath(path)) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path_).constData(), &status) == 0)
        failToMake(path_, somethingThereMessage());
    const QFileInfo place(path_);
    QByteArray pattern = QFile::encodeName(
        place.dir().filePath(u'.' + place.fileName() + QStringLiteral(".partial-XXXXXX")));
    if (!::mkdtemp(pattern.data())) failToMake(path_, qt_error_string(errno));
    staging_ = QFile::decodeName(pattern);
    folder_ = ::open(pattern.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (folder_ < 0) {
        const int failure = errno;
        QDir(staging_).removeRecursively();
        failToMake(path_, qt_error_string(failure));
    }
}

StagedFolder::~StagedFolder() {
    ::close(folder_);
    if (!placed_) QDir(staging_).removeRecursively();
}

void StagedFolder::place() {
    // One sync for every file written, where a sync per file would wait on the disk each time.
    if (::syncfs(folder_) != 0) {
        throw Error(QStringLiteral("Cannot write the files in \"%1\" to the disk. %2")
                        .arg(quoted(fullPath(staging_)), qt_error_string(errno)));
    }
    // mkdtemp made the folder for its owner alone; it is to be as any new folder is.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(folder_, 0777 & ~mask);
    if (::renameat2(AT_FDCWD, QFile::encodeName(staging_).constData(), AT_FDCWD,
                    QFile::encodeName(path_).constData(), RENAME_NOREPLACE) != 0) {
        const int failure = errno;
        failToMake(path_, failure == EEXIST ? somethingThereMessage() : qt_error_string(failure));
    }
    placed_ = true;
}

}  // namespace zephrane::lists
