#pragma once

#include "core/error.h"
#include "core/file_reader.h"
#include "pictures/picture.h"

#include <QByteArray>
#include <QString>

namespace zephrane {

// The folder part of a chosen path: everything up to and including its last "/".
QString folderPrefix(const QString& chosenPath);

// A picture name that leads outside the picture folder: an absolute path, a ".." component, or
// a link whose target lies elsewhere.
class OutsideFolderError : public Error {
  public:
    explicit OutsideFolderError(const QString& pictureName);
};

// The folder that a chart's picture names are looked up in. Names come from the chart, which
// is outside input, so only regular files inside the folder are read: no name or link reaches a
// file elsewhere, nothing outside the folder is even opened, and no FIFO or device can hold a
// read up or feed it without end.
class PictureFolder {
  public:
    // The prefix is put in front of a name with nothing between them; after a folder choice it
    // ends with "/". Names are looked up by the kernel where it can; tests choose the walk that
    // stands in where it cannot. Reads may run on several threads at once.
    explicit PictureFolder(QString prefix, InputFile::Lookup lookup = InputFile::Lookup::Kernel);
    ~PictureFolder();
    PictureFolder(PictureFolder&& other) noexcept;
    PictureFolder(const PictureFolder&) = delete;
    PictureFolder& operator=(const PictureFolder&) = delete;

    const QString& prefix() const { return prefix_; }
    // The path of the picture a cell names. Fails with OutsideFolderError for an absolute name
    // or one with a ".." component.
    QString pathOf(const QString& pictureName) const;
    // The bytes of the picture a cell names. Fails with OutsideFolderError, one message for every
    // way out of the folder, or with a FileError for a file that is missing, unreadable, not a
    // regular file or too large.
    QByteArray read(const QString& pictureName) const;

  private:
    QString prefix_;
    QString resolvedFolder_;  // every link resolved, with a "/" at its end; empty if unknown
    int folder_ = -1;         // the folder that names are looked up beneath
    int openError_ = 0;       // why the folder could not be opened
    InputFile::Lookup lookup_;
};

}  // namespace zephrane
