/*
 * Reads a font file whole and keeps it open, so that its state can later be compared with the one
 * noted before the read.
 */
#include "fonts/font_file.h"

#include "core/error.h"

namespace zephrane::fonts {

FontFile::FontFile(const QString& path) : path_(path) {
    try {
        file_ = std::make_unique<InputFile>(path, InputFile::Kind::RegularOnly,
                                            InputFile::Reads::Whole);
        // Noted before the read, so that a change during it shows too.
        before_ = file_->state();
        bytes_ = file_->readRest(maxFontFileBytes);
    } catch (const FileError& failure) {
        if (failure.isMissing()) fail(QStringLiteral("does not exist"));
        fail(QStringLiteral("cannot be read: %1").arg(failure.reason()));
    }
}

FontFile::~FontFile() = default;

void FontFile::checkUnchanged() const {
    const InputFile::State now = file_->state();
    // The size is also held against the bytes read, which catches a read that came up short while
    // the state stayed the same.
    if (now != before_ || now.size != bytes_.size()) {
        fail(
            QStringLiteral("changed while it was read (its size or its time of change is not "
                           "what it was at the start); nothing was written"));
    }
}

void FontFile::fail(const QString& what) const {
    throw Error(QStringLiteral("The font \"%1\" %2.").arg(quoted(path_), what));
}

}  // namespace zephrane::fonts
