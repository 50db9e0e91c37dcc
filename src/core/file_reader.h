#pragma once

#include "core/error.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace zephrane {

// A file that could not be opened or read: "Cannot open file "<full path>". <reason>".
class FileError : public Error {
  public:
    FileError(const QString& path, const QString& reason, bool missing);

    // The operating system's reason, or why the file was refused.
    const QString& reason() const { return reason_; }
    // Whether nothing is there under that name.
    bool isMissing() const { return missing_; }

  private:
    QString reason_;
    bool missing_;
};

// A file opened for reading, read front to back. Opening fails with a FileError.
//
// It is ours rather than QFile because reading a chart's pictures needs what QFile cannot do:
// an open that never blocks (a named pipe with no writer would hang QFile::open), a check of
// the very file that was opened (fstat, and its resolved path for links), and a lookup that the
// kernel keeps beneath the picture folder (openat2 with RESOLVE_BENEATH).
class FileReader {
  public:
    enum class Kind {
        Stream,       // a file the user named: a regular file, or a pipe read to its end; a
                      // device, which may never end, is refused
        RegularOnly,  // opened without blocking; anything but a regular file is refused
    };

    explicit FileReader(const QString& path, Kind kind = Kind::Stream);
    ~FileReader();
    FileReader(FileReader&& other) noexcept;
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // Opens a regular file by a name relative to an open folder, as RegularOnly does, without
    // ever leaving the folder: the kernel resolves the name and every link in it beneath the
    // folder. Nothing when the way leaves the folder or passes an absolute link, or when the
    // kernel cannot promise that; the caller then decides the slow way. `path` names the file
    // in messages.
    static std::optional<FileReader> openBeneath(int folder, const QString& name,
                                                 const QString& path);

    const QString& path() const { return path_; }
    // The size when opened; -1 for what is not a regular file, whose size is not known.
    qint64 size() const { return size_; }
    // Where the open file really is, every link resolved.
    QString resolvedPath() const;
    // Reads up to `count` bytes; fewer only at the end of the file.
    qint64 read(char* into, qint64 count);
    // Everything left, at most `maxBytes`; more fails with a FileError saying the file is too
    // large.
    QByteArray readRest(qint64 maxBytes);

  private:
    FileReader(const QString& path, int descriptor, Kind kind);
    void adopt(Kind kind);
    [[noreturn]] void fail(const QString& reason) const;

    QString path_;
    int descriptor_ = -1;
    qint64 size_ = -1;
};

// The whole content of a file. Fails as FileReader does.
QByteArray readWholeFile(const QString& path);

// "Cannot open file "%s". %s" for a path and a reason.
QString cannotOpenFileMessage(const QString& path, const QString& reason);

// The absolute form of a path, as messages name files.
QString fullPath(const QString& path);

}  // namespace zephrane
