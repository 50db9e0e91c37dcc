#include "core/staged_folder.h"

#include "core/error.h"
#include "core/file_reader.h"
#include "core/job_control.h"
#include "core/new_file.h"
#include "core/parallel_work.h"
#include "core/write_target.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

namespace zephrane {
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

QString nameTakenReason() {
    return QStringLiteral(
        "Something of that name is there already, and only new files are written");
}

// The names of a folder's entries, all read before any is removed.
std::vector<QByteArray> entriesOf(int folder) {
    std::vector<QByteArray> names;
    const int listed = ::dup(folder);
    if (listed < 0) return names;
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(::fdopendir(listed), ::closedir);
    if (!entries) {
        ::close(listed);
        return names;
    }
    while (const dirent* entry = ::readdir(entries.get())) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    return names;
}

void removeEntries(int folder);

// Removes a folder and all it holds, through descriptors, so that a link inside is removed,
// never followed.
void removeFolder(int parent, const QByteArray& name) {
    const int folder =
        ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder >= 0) {
        removeEntries(folder);
        ::close(folder);
    }
    ::unlinkat(parent, name.constData(), AT_REMOVEDIR);
}

// The entries are unlinked side by side on the pool's threads: on a disk that discards the
// blocks of each file unlinked, an unlink waits on the disk, and tens of thousands of them one
// after the other took as long as the import had.
void removeEntries(int folder) {
    const std::vector<QByteArray> entries = entriesOf(folder);
    parallelFor(qsizetype(entries.size()), [&](qsizetype index) {
        const QByteArray& entry = entries[size_t(index)];
        // A folder refuses to be unlinked as a file: it is emptied first.
        if (::unlinkat(folder, entry.constData(), 0) != 0 && errno == EISDIR)
            removeFolder(folder, entry);
    });
}

// Removes what a run wrote, however it ends: a job asked to stop still leaves nothing.
void removeTree(int parent, const QByteArray& name) {
    JobControl tidying;
    const JobScope scope(tidying);
    removeFolder(parent, name);
}

// Removes the staged folders named `prefix` + "<pid>-XXXXXX" in `parent` whose process is gone,
// as one killed leaves them: the system tells that no process has that id. A folder whose
// process is alive, or whose id is another process's by now, is left.
void removeAbandoned(int parent, const QByteArray& prefix) {
    for (const QByteArray& name : entriesOf(parent)) {
        if (!name.startsWith(prefix)) continue;
        const QByteArrayView rest = QByteArrayView(name).sliced(prefix.size());
        bool isNumber = false;
        const qint64 process =
            rest.first(qMax<qsizetype>(rest.indexOf('-'), 0)).toLongLong(&isNumber);
        if (!isNumber || process <= 0 || process == ::getpid()) continue;
        if (::kill(pid_t(process), 0) == 0 || errno != ESRCH) continue;
        removeTree(parent, name);
    }
}

int openFolder(const QString& path, int flags) {
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags);
}

}  // namespace

void removeFolderTree(const QString& path) {
    const QFileInfo folder(QDir::cleanPath(path));
    const int parent = openFolder(folder.path(), 0);
    if (parent < 0) return;
    removeTree(parent, QFile::encodeName(folder.fileName()));
    ::close(parent);
}

StagedFolder::StagedFolder(const QString& path, Place place)
    : path_(QDir::cleanPath(path)), place_(place) {
    const QFileInfo target(path_);
    QByteArray prefix;
    if (place_ == Place::NewFolder) {
        struct stat status {};
        if (::lstat(QFile::encodeName(path_).constData(), &status) == 0)
            failToMake(path_, somethingThereMessage());
        parent_ = openFolder(target.path(), 0);
        if (parent_ < 0) failToMake(path_, qt_error_string(errno));
        prefix = QFile::encodeName(u'.' + target.fileName() + QStringLiteral(".partial-"));
    } else {
        std::error_code failure;
        std::filesystem::create_directories(QFile::encodeName(path_).toStdString(), failure);
        if (failure) failToMake(path_, qt_error_string(failure.value()));
        // The folder the user named, links and all.
        placeFolder_ = openFolder(path_, 0);
        if (placeFolder_ < 0) failToMake(path_, qt_error_string(errno));
        parent_ = ::dup(placeFolder_);
        prefix = ".zephrane.partial-";
    }
    removeAbandoned(parent_, prefix);
    QByteArray pattern =
        QFile::encodeName(QDir(place_ == Place::NewFolder ? target.path() : path_)
                              .filePath(QFile::decodeName(prefix) + QString::number(::getpid()) +
                                        QStringLiteral("-XXXXXX")));
    if (!::mkdtemp(pattern.data())) failToMake(path_, qt_error_string(errno));
    stagedName_ = pattern.mid(pattern.lastIndexOf('/') + 1);
    staged_ =
        ::openat(parent_, stagedName_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (staged_ < 0) {
        const int failure = errno;
        removeTree(parent_, stagedName_);
        failToMake(path_, qt_error_string(failure));
    }
}

StagedFolder::~StagedFolder() {
    if (staged_ >= 0) ::close(staged_);
    if (!placed_) removeTree(parent_, stagedName_);
    ::close(parent_);
    if (placeFolder_ >= 0) ::close(placeFolder_);
}

QString StagedFolder::placeOf(const QString& name) const {
    return QDir(path_).filePath(name);
}

void StagedFolder::addFile(const QString& name, QByteArrayView bytes) {
    const QByteArray encoded = QFile::encodeName(name);
    struct stat status {};
    if (place_ == Place::IntoFolder &&
        ::fstatat(placeFolder_, encoded.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0)
        throw NewFile::NameTaken(cannotCreateFileMessage(placeOf(name), nameTakenReason()));
    writeNewFile(staged_, encoded, bytes, placeOf(name));
    files_.push_back(encoded);
}

void StagedFolder::place() {
    // One sync for every file written, where a sync per file would wait on the disk each time.
    if (::syncfs(staged_) != 0) {
        throw Error(QStringLiteral("Cannot write the files of \"%1\" to the disk. %2")
                        .arg(quoted(fullPath(path_)), qt_error_string(errno)));
    }
    if (place_ == Place::NewFolder)
        placeFolder();
    else
        moveFilesIn();
    placed_ = true;
}

void StagedFolder::placeFolder() {
    // mkdtemp made the folder for its owner alone; it is to be as any new folder is.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(staged_, 0777 & ~mask);
    const QByteArray name = QFile::encodeName(QFileInfo(path_).fileName());
    if (::renameat2(parent_, stagedName_.constData(), parent_, name.constData(),
                    RENAME_NOREPLACE) != 0) {
        const int failure = errno;
        failToMake(path_, failure == EEXIST ? somethingThereMessage() : qt_error_string(failure));
    }
    ::fsync(parent_);  // the folder's new name, on the disk with its files
}

// Each file is moved in only where its name is free; one that is taken moves the earlier ones
// back out, so that the folder is as it was.
void StagedFolder::moveFilesIn() {
    for (size_t moved = 0; moved < files_.size(); ++moved) {
        const QByteArray& file = files_[moved];
        if (::renameat2(staged_, file.constData(), placeFolder_, file.constData(),
                        RENAME_NOREPLACE) == 0)
            continue;
        const int failure = errno;
        while (moved-- > 0) {
            ::renameat2(placeFolder_, files_[moved].constData(), staged_, files_[moved].constData(),
                        RENAME_NOREPLACE);
        }
        const QString shown = placeOf(QFile::decodeName(file));
        if (failure == EEXIST)
            throw NewFile::NameTaken(cannotCreateFileMessage(shown, nameTakenReason()));
        throw Error(cannotCreateFileMessage(shown, qt_error_string(failure)));
    }
    ::fsync(placeFolder_);
    ::close(std::exchange(staged_, -1));
    removeTree(parent_, stagedName_);
}

}  // namespace zephrane
