#pragma once

#include <QByteArray>
#include <QString>

namespace zephrane {

// The whole content of a file. Fails with "Cannot open file "<full path>". <reason>".
QByteArray readWholeFile(const QString& path);

// "Cannot open file "%s". %s" for a path and an operating-system error number.
QString cannotOpenFileMessage(const QString& path, int errorNumber);
QString cannotOpenFileMessage(const QString& path, const QString& reason);

// The absolute form of a path, as messages name files.
QString fullPath(const QString& path);

}  // namespace zephrane
