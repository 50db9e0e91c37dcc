#pragma once

#include "chart/chart_layout.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <memory>
#include <optional>

namespace zephrane {

// An emoji's code as a picture file is named after it: its code points in lower-case
// hexadecimal without leading zeros, joined by "-", every U+FE0F kept ("U+2764 U+FE0F" gives
// "2764-fe0f"). Nothing when the text spells no code.
std::optional<QString> codeSpelling(QStringView code);

// The spelling of an emoji's code that file names and chart cells are matched by: its code
// points in lower-case hexadecimal joined by "-", without U+FE0F (variation selector 16, which
// some packages keep in their names and others leave out). Nothing when the text spells no code.
std::optional<QString> codeKey(QStringView code);

// The spelling of the code that a file's name spells, in any folder by code, of pictures or of
// SVG files alike: the extension, a leading "emoji_u" or "u" left out, "-", "_" and space all
// separating code points, which are hexadecimal in either case, leading zeros or not
// ("emoji_u1f468_200d_1f469.png", "1F9ED.svg", "2764-fe0f.png" gives "2764-fe0f"), every
// U+FE0F kept, to tell which of two files keeps it. Nothing when the name spells no code.
std::optional<QString> fileCodeSpelling(QStringView fileName);

// A file name's key, as codeKey gives a code's.
std::optional<QString> fileCodeKey(QStringView fileName);

// A code as a folder by code is searched for it: its spelling, and its key (see codeKey).
struct CodeSought {
    QString spelling;
    QString key;
    // Nothing when the text spells no code.
    static std::optional<CodeSought> of(QStringView code);
};

// A vendor's folder of pictures named after the emojis' codes, read once: which file spells each
// code. Only names with a picture extension that the program reads are candidates. Where two
// files spell the same code, the one that keeps the code's U+FE0F exactly wins, then the first by
// name. A lookup costs the same however many files spell one code.
class CodeFolder {
  public:
    // `folderName` as it stands in the picture folder; `names` its files, in name order.
    CodeFolder(QString folderName, const QStringList& names);

    // "<folder>/<file>" for the file that spells a chart cell's code, or nothing.
    std::optional<QString> pictureFor(QStringView code) const;
    std::optional<QString> pictureFor(const CodeSought& code) const;

  private:
    QString folderName_;
    // Two tables for the whole folder, not one a code: a folder holds thousands of codes.
    QHash<QString, QString> firstByKey_;       // the first file by name that spells a key
    QHash<QString, QString> firstBySpelling_;  // the first file of each exact spelling
};

// The vendors' folders inside a picture folder: a folder named after a vendor (letter case
// ignored) holds that vendor's pictures, named after codes. Each folder is listed once, the
// vendors' side by side on the pool's threads; no file is looked at on its own.
class CodeFolders {
  public:
    // Finds them in the folder at `path`; a folder that cannot be listed has none. Two folders
    // for one vendor ("Goog" and "goog") fail with an Error naming both, since either could be
    // meant.
    static CodeFolders in(const QString& path);

    bool isEmpty() const;
    const CodeFolder* forVendor(int vendor) const { return vendors_[size_t(vendor)].get(); }
    // What was passed over on the way, a line each, for the log: an entry named after a vendor
    // that is no folder it can read (a link, a pipe, a file, a folder it may not list), whose
    // vendor keeps numbered names; file names that are not UTF-8, left out.
    const QStringList& warnings() const { return warnings_; }

  private:
    std::array<std::shared_ptr<const CodeFolder>, chart::vendorCount> vendors_;
    QStringList warnings_;
};

}  // namespace zephrane
