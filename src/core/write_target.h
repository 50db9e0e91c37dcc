#pragma once

#include <QString>

namespace zephrane {

// "Cannot create file "%s". %s" for a path and a reason.
QString cannotCreateFileMessage(const QString& path, const QString& reason);

enum class LinkPolicy {
    Follow,  // a link named by the user stands for its target
    Refuse,  // a name the program made must not write through a link that is already there
};

// Refuses, before anything is written, to replace what is not a regular file: an existing
// named pipe, device, socket or folder (or a link to one) would otherwise be swapped for a
// regular file. Fails with "Cannot create file ...".
void checkWriteTarget(const QString& path, LinkPolicy links);

}  // namespace zephrane
