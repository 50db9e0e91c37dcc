#pragma once

#include "core/file_reader.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace zephrane::fonts {

// Fonts are tens of megabytes at most; a larger file is refused before it is read.
inline constexpr qint64 maxFontFileBytes = 256 * 1024 * 1024;

// A font file's bytes, read whole into memory once, and the open file they came from, so that
// a change to the file meanwhile is seen: the bytes are the one copy that shaping, drawing and
// the stored pictures all read, and nothing another process does to the file can reach them.
// Fails with an Error naming the font when the file is missing, not a regular file, unreadable
// or larger than maxFontFileBytes.
class FontFile {
  public:
    explicit FontFile(const QString& path);
    ~FontFile();
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;

    const QString& path() const { return path_; }
    const QByteArray& bytes() const { return bytes_; }
    // Fails with an Error naming the font when its file's size or time of change is not what
    // it was before it was read, so that work done from the bytes is refused when they may not
    // be the file's.
    void checkUnchanged() const;
    // "The font "PATH" WHAT."
    [[noreturn]] void fail(const QString& what) const;

  private:
    QString path_;
    std::unique_ptr<InputFile> file_;
    InputFile::State before_;
    QByteArray bytes_;
};

}  // namespace zephrane::fonts
