#pragma once

#include <QByteArrayView>
#include <QIODevice>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QSaveFile;

namespace zephrane {

// Hands bytes to a device until it has taken them all; a write cut short (a full disk) is tried
// again for the rest, which then fails with the system's reason. Fails with the device's error.
void writeAll(QIODevice& device, QByteArrayView bytes);

// A file written whole into a temporary file beside its name, which it replaces only when
// committed; dropped when it never is. A name that stands for something other than a regular
// file is refused before anything is written (checkWriteTarget). `write` puts the content on the
// device it is given; what fails there fails with "Cannot write file ..." and the reason.
class PendingFile {
  public:
    PendingFile(const QString& fileName, const std::function<void(QIODevice&)>& write);
    // A file of these bytes.
    PendingFile(const QString& fileName, QByteArrayView bytes);
    ~PendingFile();
    PendingFile(PendingFile&&) noexcept;
    void commit();

    const QString& fileName() const { return fileName_; }

  private:
    QString fileName_;
    std::unique_ptr<QSaveFile> file_;
};

// Commits several pending files all or none. Each old file is kept under a name beside it
// ("<name>.old-" and eight hexadecimal digits: a hard link, or a copy where the file system has
// none) until every new file has replaced its name; when one fails, the old files are put back
// and the names that had none are removed. Fails as commit does, or when an old file cannot be
// kept, before anything is replaced.
void commitTogether(std::vector<PendingFile>& files);

}  // namespace zephrane
