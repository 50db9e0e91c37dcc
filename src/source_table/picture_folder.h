#pragma once

#include <QString>

namespace zephrane {

// The folder part of a chosen path: everything up to and including its last "/".
QString folderPrefix(const QString& chosenPath);

// The path of the picture that a grid cell names: the folder prefix and the cell's text, with
// nothing between them. A name that is an absolute path or has a ".." component is refused, so
// that no chart can reach a file outside the picture folder.
QString picturePath(const QString& prefix, const QString& pictureName);

}  // namespace zephrane
