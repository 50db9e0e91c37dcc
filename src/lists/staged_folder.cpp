#include "lists/staged_folder.h"

#include "core/error.h"
#include "core/file_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <signal.h>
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

// The staged folders beside `place` are named ".NAME.partial-PID-XXXXXX" by the process that
// writes them.
QString stagedPrefix(const QFileInfo& place) {
    return u'.' + place.fileName() + QStringLiteral(".partial-");
}

// Removes the staged folders for `place` whose process is gone, as one killed leaves them: their
// names hold its id, and the system tells that no process has it. A folder whose process is
// alive, or whose id is another process's by now, is left.
void removeAbandoned(const QFileInfo& place) {
    const QString prefix = stagedPrefix(place);
    const QDir parent = place.dir();
    for (const QString& name :
         parent.entryList({prefix + u'*'},
                          QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot)) {
        const QStringView rest = QStringView(name).sliced(prefix.size());
        bool isNumber = false;
        const qint64 process =
            rest.first(qMax<qsizetype>(rest.indexOf(u'-'), 0)).toLongLong(&isNumber);
        if (!isNumber || process <= 0 || process == ::getpid()) continue;
        if (::kill(pid_t(process), 0) == 0 || errno != ESRCH) continue;
        QDir(parent.filePath(name)).removeRecursively();
    }
}

}  // namespace

StagedFolder::StagedFolder(const QString& path) : path_(QDir::cleanPath(path)) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path_).constData(), &status) == 0)
        failToMake(path_, somethingThereMessage());
    const QFileInfo place(path_);
    removeAbandoned(place);
    QByteArray pattern = QFile::encodeName(place.dir().filePath(
        stagedPrefix(place) + QString::number(::getpid()) + QStringLiteral("-XXXXXX")));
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
        throw Error(QStringLiteral("Cannot write the files of \"%1\" to the disk. %2")
                        .arg(quoted(fullPath(path_)), qt_error_string(errno)));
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
