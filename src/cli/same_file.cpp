/*
 * Tells whether paths that are spelled differently lead to one file, even a file that does not
 * exist yet. fileIdentity turns a path into text that can be compared: an inode where there is a
 * file, otherwise a resolved folder plus a name. sameFileClash compares those texts, while
 * insideFolderClash compares resolved paths with a folder; both return a message for the first
 * clash found, or nothing.
 */
#include "cli/same_file.h"

#include "core/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace zephrane::batch {
namespace {

// stat follows links, so symbolic links and hard links to one file all give the same text.
std::optional<QString> inodeOf(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) return std::nullopt;
    return QStringLiteral("inode %1:%2").arg(status.st_dev).arg(status.st_ino);
}

// The path of a file that may not exist yet, with every link of its nearest existing folder
// resolved.
QString resolvedPath(const QString& path) {
    QString rest;
    QFileInfo at(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    // With only /data there, /data/new/a.png moves "/a.png" and then "/new" into rest, and the
    // walk stops at /data. A dangling link stops it too, where exists() alone would step past the
    // link.
    while (!at.exists() && !at.isSymLink()) {
        rest = u'/' + at.fileName() + rest;
        const QFileInfo parent(at.absolutePath());
        if (parent.absoluteFilePath() == at.absoluteFilePath()) break;
        at = parent;
    }
    const QString existing = at.canonicalFilePath();
    return (existing.isEmpty() ? at.absoluteFilePath() : existing) + rest;
}

}  // namespace

QString fileIdentity(const QString& path) {
    // Qt cleans "a/b/../c" to "a/c" before the system sees it, even where "a/b" is missing.
    const QString cleaned = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The system follows a link at "a/b" before it applies "..", so the path as given may reach
    // another file than the cleaned one; it is tried first.
    if (const std::optional<QString> inode = inodeOf(path)) return *inode;
    if (const std::optional<QString> inode = inodeOf(cleaned)) return *inode;
    const QFileInfo file(cleaned);
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    return QStringLiteral("name ") + (folder.isEmpty() ? file.absolutePath() : folder) + u'/' +
           file.fileName();
}

std::optional<QString> sameFileClash(const std::vector<RoleOfFile>& inputs,
                                     const std::vector<RoleOfFile>& outputs) {
    std::vector<QString> inputIdentities;
    for (const RoleOfFile& input : inputs)
        inputIdentities.push_back(fileIdentity(input.path));
    std::vector<QString> outputIdentities;
    auto describe = [](const RoleOfFile& file) {
        return QStringLiteral("%1 \"%2\"").arg(file.role, quoted(file.path));
    };
    for (const RoleOfFile& output : outputs) {
        const QString identity = fileIdentity(output.path);
        // Positions here match those in outputs, as each output's identity is added only after its
        // own checks.
        for (size_t at = 0; at < outputIdentities.size(); ++at) {
            if (outputIdentities[at] == identity) {
                return QStringLiteral("%1 and %2 are one file")
                    .arg(describe(outputs[at]), describe(output));
            }
        }
        for (size_t at = 0; at < inputIdentities.size(); ++at) {
            if (inputIdentities[at] == identity)
                return QStringLiteral("%1 is %2").arg(describe(output), describe(inputs[at]));
        }
        outputIdentities.push_back(identity);
    }
    return std::nullopt;
}

std::optional<QString> insideFolderClash(const RoleOfFile& folder,
                                         const std::vector<RoleOfFile>& outputs) {
    const QString inside = QFileInfo(folder.path).canonicalFilePath();
    if (inside.isEmpty() || !QFileInfo(inside).isDir()) return std::nullopt;
    // The closing slash keeps /data/in2/a from counting as inside /data/in; the root already ends
    // in one.
    const QString prefix = inside.endsWith(u'/') ? inside : inside + u'/';
    for (const RoleOfFile& output : outputs) {
        const QString path = resolvedPath(output.path);
        if (path == inside || path.startsWith(prefix)) {
            return QStringLiteral("%1 \"%2\" is inside %3 \"%4\", whose files are read")
                .arg(output.role, quoted(output.path), folder.role, quoted(folder.path));
        }
    }
    return std::nullopt;
}

}  // namespace zephrane::batch
