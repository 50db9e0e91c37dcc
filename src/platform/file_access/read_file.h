#pragma once

#include <QByteArray>
#include <QString>

namespace zephrane {

// A file opened for reading, read front to back. Opening fails with
// "Cannot open file "<full path>". <reason>".
class FileReader {
  public:
    explicit FileReader(const QString& path);
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    const QString& path() const { return path_; }
    // The size when opened; 0 for what is not a regular file.
    qint64 size() const { return size_; }
    // Reads up to `count` bytes; fewer only at the end of the file.
    qint64 read(char* into, qint64 count);

  private:
    QString path_;
    int descriptor_ = -1;
    qint64 size_ = 0;
};

// The whole content of a file. Fails as FileReader does.
QByteArray readWholeFile(const QString& path);

// "Cannot open file "%s". %s" for a path and an operating-system error number.
QString cannotOpenFileMessage(const QString& path, int errorNumber);
QString cannotOpenFileMessage(const QString& path, const QString& reason);

// The absolute form of a path, as messages name files.
QString fullPath(const QString& path);

}  // namespace zephrane
