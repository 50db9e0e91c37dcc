/*
 * Matches the SVG files of one folder per vendor to list rows, and loads each match into its row
 * as a picture still to be drawn. The constructor lists and indexes the folders; fill then runs
 * once for a row and looks in each folder for its file, and finish counts the leftover files
 * before tallies are read. A folder's state is its open descriptor, its lookup tables and a record
 * of which row took which file, so the order of rows decides who gets a file and who is told of a
 * clash. Problems of a row go to the listener, while unusable sources throw.
 */
#include "lists/svg_fill.h"

#include "chart/code_folders.h"
#include "chart/name_spelling.h"
#include "chart/vendor.h"
#include "core/error.h"
#include "core/file_reader.h"
#include "core/utf8.h"
#include "pictures/picture_formats.h"
#include "svg/svg_scan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zephrane::lists {
namespace {

// The size test refuses a bare ".svg", whose base name would be empty.
bool isSvgName(QStringView name) {
    return name.endsWith(u".svg", Qt::CaseInsensitive) && name.size() > 4;
}

// Needs a name that isSvgName accepted, as it cuts four characters unchecked: "1F600.SVG" gives
// "1F600".
QStringView baseOf(QStringView name) {
    return name.first(name.size() - 4);
}

// The row that took a file first.
struct Use {
    bool taken = false;
    int list = 0;
    qint64 line = 0;
    QString number;
};

QString rowText(const Use& use) {
    return use.number.isEmpty() ? QStringLiteral("the row on line %1").arg(use.line)
                                : QStringLiteral("the row \u2116 %1 on line %2")
                                      .arg(quoted(use.number, 40))
                                      .arg(use.line);
}

// The names of a folder's entries but its folders and hidden files, sorted; fails with an Error
// naming the folder when it cannot be listed.
QStringList entriesOf(int folder, const QString& shown) {
    // closedir closes the descriptor it was given, so the listing gets a duplicate and the
    // caller's stays open for reading files later.
    DIR* listing = ::fdopendir(::dup(folder));
    if (listing == nullptr) {
        throw Error(QStringLiteral("Cannot read the SVG folder \"%1\". %2")
                        .arg(quoted(shown), qt_error_string(errno)));
    }
    QStringList names;
    while (const dirent* entry = ::readdir(listing)) {
        // Skips "." and ".." along with the hidden files.
        if (entry->d_name[0] == '.') continue;
        struct stat status {};
        // Some file systems leave the type unknown, and then the entry itself is asked. A symbolic
        // link is not followed, so one that points to a folder is still listed as a file.
        const bool folderEntry =
            entry->d_type == DT_DIR ||
            (entry->d_type == DT_UNKNOWN &&
             ::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
             S_ISDIR(status.st_mode));
        if (folderEntry) continue;
        // A name that is not UTF-8 is no row's; it stays a file of no row.
        names.append(invalidUtf8At(entry->d_name) >= 0 ? QString::fromLatin1(entry->d_name)
                                                       : QString::fromUtf8(entry->d_name));
    }
    ::closedir(listing);
    // readdir promises no order; sorting keeps the file indexes, and the order in which clashing
    // files are named, the same from run to run.
    names.sort();
    return names;
}

}  // namespace

// The tables hold indexes into svgFiles, and uses runs parallel to it, so svgFiles must not change
// once they are built. Either byName is filled or the two code tables are, as tally.byName says.
struct SvgFill::Folder {
    SvgTally tally;
    QString shown;     // as given
    QString resolved;  // every link resolved, ending with "/"
    int descriptor = -1;
    QStringList files;  // every file taken, SVG or not
    QStringList svgFiles;
    std::vector<Use> uses;  // a svgFiles' each
    QHash<QString, QList<int>> bySpelling;
    QHash<QString, QList<int>> byKey;
    QHash<QString, QList<int>> byName;

    ~Folder() {
        if (descriptor >= 0) ::close(descriptor);
    }
    QList<int> filesFor(const ListRow& row) const;
    std::optional<QByteArray> read(int file, QString& problem) const;
};

// Gives indexes into svgFiles: none when nothing matches, several when the match is ambiguous,
// which fill reports. By code, an exact spelling hides the files that share just the key, so those
// cause no clash.
QList<int> SvgFill::Folder::filesFor(const ListRow& row) const {
    if (!tally.byName) {
        const std::optional<CodeSought> sought = CodeSought::of(row.code);
        if (!sought) return {};
        // The file that keeps the code's U+FE0F as the row does, before those that spell it
        // otherwise.
        const QList<int> exact = bySpelling.value(sought->spelling);
        return exact.isEmpty() ? byKey.value(sought->key) : exact;
    }
    // The table's keys are lower case and the lookup is exact, so a spelling matches only in lower
    // case. "Cat.svg" and "cat.svg" share one key and are both found.
    QList<int> found;
    for (const QString& spelling : nameSpellings(row.name))
        found.append(byName.value(spelling));
    return found;
}

// On failure gives nothing and sets `problem` to the rest of a sentence that fill begins with the
// file's name. Errors are caught here, so that one unreadable file becomes a problem of its row
// and the remaining rows are still filled.
std::optional<QByteArray> SvgFill::Folder::read(int file, QString& problem) const {
    const QString& name = svgFiles[file];
    const QString shownPath = QDir(shown).filePath(name);
    try {
        const std::unique_ptr<InputFile> input = InputFile::openBeneath(
            descriptor, resolved, name, shownPath, InputFile::Lookup::Kernel);
        if (!input) {
            problem = QStringLiteral("it leads outside the folder \"%1\"").arg(quoted(shown));
            return std::nullopt;
        }
        QByteArray bytes = input->readRest(svg::maxSvgFileBytes);
        if (bytes.isEmpty()) {
            problem = QStringLiteral("it is empty");
            return std::nullopt;
        }
        return bytes;
    } catch (const Error& failure) {
        problem = failure.message();
        return std::nullopt;
    }
}

SvgFill::SvgFill(const std::vector<SvgSource>& sources, int size)
    : size_(size > 0 ? size : defaultSvgSize) {
    for (const SvgSource& source : sources) {
        for (const auto& earlier : folders_) {
            if (earlier->tally.source.vendor != source.vendor) continue;
            throw Error(QStringLiteral("Two SVG folders were given for %1, \"%2\" and \"%3\": give "
                                       "one folder a vendor")
                            .arg(chart::vendorName(source.vendor).toString(),
                                 quoted(earlier->shown), quoted(source.folder)));
        }
        // Owned from the start, so a throw further down closes the descriptor through the
        // destructor.
        auto folder = std::make_unique<Folder>();
        folder->tally.source = source;
        folder->tally.size = size_;
        folder->shown = source.folder;
        folder->descriptor = ::open(QFile::encodeName(source.folder).constData(),
                                    O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder->descriptor < 0) {
            throw Error(QStringLiteral("Cannot read the SVG folder \"%1\". %2")
                            .arg(quoted(source.folder), qt_error_string(errno)));
        }
        const QString canonical = QFileInfo(source.folder).canonicalFilePath();
        // When the path cannot be resolved this stays empty, since adding the slash to nothing
        // would name the root folder.
        folder->resolved = canonical.isEmpty() ? QString() : canonical + u'/';
        folder->files = entriesOf(folder->descriptor, source.folder);
        // Chosen names must be in the listing exactly as written. They then replace it, so files
        // not chosen are left out of the count of files of no row too.
        if (!source.files.isEmpty()) {
            for (const QString& chosen : source.files) {
                if (!folder->files.contains(chosen)) {
                    throw Error(QStringLiteral("The SVG folder \"%1\" holds no file \"%2\"")
                                    .arg(quoted(source.folder), quoted(chosen)));
                }
            }
            folder->files = source.files;
            folder->files.sort();
            folder->files.removeDuplicates();
        }
        qsizetype spellingCodes = 0;
        for (const QString& name : folder->files) {
            if (!isSvgName(name)) continue;
            folder->svgFiles.append(name);
            if (fileCodeSpelling(baseOf(name))) ++spellingCodes;
        }
        // A tie goes to code: with 5 codes among 10 files, 10 < 10 is false. With 4 it is 8 < 10,
        // and the folder is read by name.
        folder->tally.byName = spellingCodes * 2 < folder->svgFiles.size();
        folder->uses.resize(size_t(folder->svgFiles.size()));
        for (int file = 0; file < folder->svgFiles.size(); ++file) {
            const QStringView base = baseOf(folder->svgFiles[file]);
            if (folder->tally.byName) {
                folder->byName[base.toString().toLower()].append(file);
            } else if (const std::optional<QString> spelling = fileCodeSpelling(base)) {
                folder->bySpelling[*spelling].append(file);
                // The key is used unchecked, so fileCodeKey must accept whatever base name
                // fileCodeSpelling does.
                folder->byKey[*fileCodeKey(base)].append(file);
            }
        }
        folders_.push_back(std::move(folder));
    }
}

// Defined here because destroying the folders needs the complete Folder type, which the header
// just declares.
SvgFill::~SvgFill() = default;

void SvgFill::fill(ListRow& row, int list, const ListListener& listener) {
    for (const auto& folder : folders_) {
        const auto vendor = size_t(folder->tally.source.vendor);
        const std::optional<QString>& cell = row.cells[vendor];
        // A picture or text from the list wins over the folder's file, which is then not marked as
        // taken by this row.
        if (!row.pictures[vendor].isEmpty() || (cell && !cell->isEmpty())) continue;
        const QString vendorName = chart::vendorName(int(vendor)).toString();
        const auto tell = [&](const QString& what) {
            listener.problem({list, row.line, row.number, what});
        };
        // The marker is set first, so that a row without a match, or with a problem, keeps it; a
        // sound file clears it below.
        row.cells[vendor] = QStringLiteral("\u2014");
        const QList<int> files = folder->filesFor(row);
        if (files.isEmpty()) continue;
        // None of the files is marked as taken, so another row may still claim one.
        if (files.size() > 1) {
            QStringList names;
            for (int file : files)
                names.append(QStringLiteral("\"%1\"").arg(quoted(folder->svgFiles[file])));
            tell(QStringLiteral("The %1 SVG files %2 all match this row: keep one of them")
                     .arg(vendorName, names.join(QStringLiteral(", "))));
            continue;
        }
        const QString& name = folder->svgFiles[files.front()];
        Use& use = folder->uses[size_t(files.front())];
        if (use.taken) {
            tell(QStringLiteral("The %1 SVG file \"%2\" matches this row and %3, not one row")
                     .arg(vendorName, quoted(name), rowText(use)));
            continue;
        }
        // Taken before it is read: a file that turns out unreadable or refused still belongs to
        // this row, is not counted as a file of no row, and clashes with a later row that finds
        // it.
        use = {true, list, row.line, row.number};
        QString problem;
        std::optional<QByteArray> document = folder->read(files.front(), problem);
        if (!document) {
            tell(QStringLiteral("The %1 SVG file \"%2\": %3")
                     .arg(vendorName, quoted(name), problem));
            continue;
        }
        // Checked as it is read, before any file is drawn: a file refused for what it would
        // cost at this size fails the import before the others take their time.
        try {
            svg::scanSvg(*document, size_);
        } catch (const Error& refused) {
            tell(QStringLiteral("The %1 SVG file \"%2\" is not drawn: %3")
                     .arg(vendorName, quoted(name), refused.message()));
            continue;
        }
        // The marker gives way to an empty cell, as the picture now comes from the document in
        // `drawn`.
        row.cells[vendor] = QString();
        row.drawn[vendor] = std::move(*document);
        row.drawnFrom[vendor] =
            QStringLiteral("The %1 SVG file \"%2\"").arg(vendorName, quoted(name));
        row.drawSize[vendor] = size_;
        ++folder->tally.pictures;
    }
}

void SvgFill::finish() {
    for (const auto& folder : folders_) {
        const auto taken = std::count_if(folder->uses.begin(), folder->uses.end(),
                                         [](const Use& use) { return use.taken; });
        // Files that are not SVG can't be taken, so they count here: 10 files, 2 of them not SVG,
        // with 7 taken leave 3.
        folder->tally.filesOfNoRow = folder->files.size() - qsizetype(taken);
    }
}

std::vector<SvgTally> SvgFill::tallies() const {
    std::vector<SvgTally> all;
    for (const auto& folder : folders_)
        all.push_back(folder->tally);
    return all;
}

void refuseSharedVendors(const std::vector<FontSource>& fonts, const std::vector<SvgSource>& svgs) {
    for (const FontSource& font : fonts) {
        for (const SvgSource& svgSet : svgs) {
            if (font.vendor != svgSet.vendor) continue;
            throw Error(QStringLiteral("Both the font \"%1\" and the SVG folder \"%2\" were given "
                                       "for %3: give one source a vendor")
                            .arg(quoted(font.path), quoted(svgSet.folder),
                                 chart::vendorName(font.vendor).toString()));
        }
    }
}

bool isSvgSet(const QStringList& chosen) {
    if (chosen.isEmpty()) return false;
    // Several paths, or one that is not a folder, are judged by their names alone, and each must
    // end in ".svg".
    if (chosen.size() > 1 || !QFileInfo(chosen.front()).isDir())
        return std::all_of(chosen.begin(), chosen.end(),
                           [](const QString& path) { return isSvgName(path); });
    const QDir folder(chosen.front());
    bool anySvg = false;
    for (const QFileInfo& entry :
         folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString name = entry.fileName();
        // A single vendor folder or picture file settles it, however many SVG files lie beside it.
        // Other entries, such as a text file, count neither way, and an empty folder is no set.
        if (entry.isDir() && vendorIndexOf(name)) return false;
        if (hasPictureExtension(name)) return false;
        anySvg = anySvg || isSvgName(name);
    }
    return anySvg;
}

QStringList svgSummaryLines(const std::vector<SvgTally>& tallies) {
    QStringList lines;
    for (const SvgTally& tally : tallies) {
        // cleanPath drops a trailing slash, after which fileName would be empty: "sets/twemoji/"
        // is shown as "twemoji".
        lines.append(QStringLiteral("%1 from %2/ (SVG%3, %4 px): %5 pictures; %6 files of no row")
                         .arg(chart::vendorName(tally.source.vendor).toString(),
                              quoted(QFileInfo(QDir::cleanPath(tally.source.folder)).fileName()),
                              tally.byName ? QStringLiteral(" named by name") : QString())
                         .arg(tally.size)
                         .arg(counted(tally.pictures), counted(tally.filesOfNoRow)));
    }
    return lines;
}

}  // namespace zephrane::lists
