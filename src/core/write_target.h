#pragma once

#include <QString>

namespace zephrane {

// "Cannot create file "%s". %s" for a path and a reason.
QString cannotCreateFileMessage(const QString& path, const QString& reason);
// "Cannot write file "%s". %s" for a path and a reason.
QString cannotWriteFileMessage(const QString& path, const QString& reason);

// Refuses, before anything is written, to replace what is not a regular file: an existing
// named pipe, device, socket or folder (or a link to one) would otherwise be swapped for a
// regular file. A link to a regular file stands for its target, as the user named it. A file
// whose folder is not there is refused too. Fails with "Cannot create file ...".
void checkWriteTarget(const QString& path);

}  // namespace zephrane
