/*
 * Builds the two file-error messages and checks a destination before writing: the folder first,
 * then whatever already stands at the path, throwing an Error if either will not do.
 */
#include "core/write_target.h"

#include "core/error.h"
#include "core/file_reader.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <cerrno>

namespace zephrane {

QString cannotCreateFileMessage(const QString& path, const QString& reason) {
    // One arg call fills both places, so a "%2" within the path is not replaced by the reason.
    return QStringLiteral("Cannot create file \"%1\". %2").arg(quoted(fullPath(path)), reason);
}

QString cannotWriteFileMessage(const QString& path, const QString& reason) {
    return QStringLiteral("Cannot write file \"%1\". %2").arg(quoted(fullPath(path)), reason);
}

void checkWriteTarget(const QString& path) {
    struct stat status {};
    // The folder it goes into must be there: one missing is told before any work, not after.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    if (::stat(folder.constData(), &status) != 0)
        throw Error(cannotCreateFileMessage(path, qt_error_string(errno)));
    if (!S_ISDIR(status.st_mode))
        throw Error(cannotCreateFileMessage(path, qt_error_string(ENOTDIR)));
    // A failed stat, as for a path not there yet, passes; after a successful one, status describes
    // the target, no longer the folder.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || S_ISREG(status.st_mode))
        return;
    throw Error(
        cannotCreateFileMessage(path, QStringLiteral("It is %1, which is not replaced by a file")
                                          .arg(kindOfFile(status.st_mode))));
}

}  // namespace zephrane
