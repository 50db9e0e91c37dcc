#pragma once

#include "core/error.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

#include <sys/types.h>

namespace zephrane {

// What kind of file a file's mode says it is, as messages name it: "a folder", "a named pipe",
// "a socket", "a device".
QString kindOfFile(mode_t mode);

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

// A file opened for reading: a QFile on a descriptor that is opened here, because QFile's own
// open cannot do what reading outside input needs: an open that never blocks (a named pipe with
// no writer would hang QFile::open), a check of the very file that was opened (fstat), and a
// lookup that the kernel keeps beneath a folder (openat2 with RESOLVE_BENEATH). Opening fails
// with a FileError.
class InputFile : public QFile {
  public:
    enum class Kind {
        Stream,       // a regular file, or a pipe read to its end; a device, which may never
                      // end, is refused
        RegularOnly,  // opened without blocking; anything but a regular file is refused
    };
    // Many small reads of a regular file want Qt's buffer; a file read whole, and a pipe, go
    // without it.
    enum class Reads { Small, Whole };

    InputFile(const QString& path, Kind kind, Reads reads);
    ~InputFile() override;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // How a name is looked up beneath a folder.
    enum class Lookup {
        Kernel,  // openat2 with RESOLVE_BENEATH; the walk where the kernel cannot decide
        Walk,    // a component at a time, each link read and followed here
    };

    // Opens a regular file by a name relative to an open folder, as RegularOnly does, without
    // leaving the folder and without opening anything outside it, whatever lies there. Null
    // when the way leaves the folder: through "..", or through a link whose target lies
    // elsewhere. `folderPath` is the folder with every link resolved, ending with "/" (empty when
    // not known): an absolute link to a place below it stays inside. `path` names the file in
    // messages.
    static std::unique_ptr<InputFile> openBeneath(int folder, const QString& folderPath,
                                                  const QString& name, const QString& path,
                                                  Lookup lookup);

    const QString& path() const { return path_; }
    // What the open file is now, to tell whether it changed since: its size and its times of
    // change (of its bytes, and of anything about it, which no one can set back).
    struct State {
        qint64 size = -1;
        qint64 changedSeconds = 0;
        qint64 changedNanoseconds = 0;
        qint64 statusSeconds = 0;
        qint64 statusNanoseconds = 0;
        bool operator==(const State&) const = default;
    };
    State state() const;
    // Everything left, at most `maxBytes`; more fails with a FileError saying the file is too
    // large.
    QByteArray readRest(qint64 maxBytes);
    // Fails with a FileError that names this file.
    [[noreturn]] void fail(const QString& reason) const;

  protected:
    qint64 readData(char* data, qint64 maxSize) override;

  private:
    InputFile(const QString& path, int descriptor, Kind kind, Reads reads);
    static std::unique_ptr<InputFile> walkBeneath(int folder, const QString& folderPath,
                                                  const QString& name, const QString& path);
    void adopt(int descriptor, Kind kind, Reads reads);

    QString path_;
    int descriptor_ = -1;
    bool pipe_ = false;  // a pipe or socket: each read takes what is there
};

// The whole content of a file. Fails as InputFile does.
QByteArray readWholeFile(const QString& path, InputFile::Kind kind = InputFile::Kind::Stream);

// "Cannot open file "%s". %s" for a path and a reason.
QString cannotOpenFileMessage(const QString& path, const QString& reason);

// The absolute form of a path, as messages name files.
QString fullPath(const QString& path);

}  // namespace zephrane
