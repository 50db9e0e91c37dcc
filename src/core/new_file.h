#pragma once

#include "core/error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <sys/types.h>

namespace zephrane {

// A new file made inside an open folder and written whole: created relative to the folder's
// descriptor with O_CREAT | O_EXCL | O_NOFOLLOW, so that nothing already there, or planted there
// meanwhile, is replaced or written through. Failures name the file as `shownPath`, with the
// system's reason: "Cannot create file ..." or "Cannot write file ...".
class NewFile {
  public:
    // Something of the file's name was there already; nothing was written.
    class NameTaken;

    NewFile(int folder, const QByteArray& name, const QString& shownPath);
    // Closes the file when close() was not called: after a failure, when its bytes count no more.
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // Writes all of `bytes`, however the system cuts the writes; a write that gives nothing is a
    // failure, never a loop.
    void write(QByteArrayView bytes);
    // Closes the file, checked; its writing to the disk starts now, so that a sync of the whole
    // folder at the end finds little left to write.
    void close();
    dev_t device() const { return device_; }
    ino_t inode() const { return inode_; }

  private:
    [[noreturn]] void failWriting(int failure);

    QString shownPath_;
    int file_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

class NewFile::NameTaken : public Error {
  public:
    using Error::Error;
};

// A new file of `bytes` inside the open folder, as NewFile makes it.
void writeNewFile(int folder, const QByteArray& name, QByteArrayView bytes,
                  const QString& shownPath);

}  // namespace zephrane
