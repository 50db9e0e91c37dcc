#include "chart/code_folders.h"

#include "core/error.h"
#include "core/file_reader.h"
#include "core/parallel_work.h"
#include "core/utf8.h"
#include "pictures/picture_formats.h"

#include <QFile>
#include <QScopeGuard>
#include <QStringList>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace zephrane {
namespace {

constexpr QStringView variationSelector16 = u"fe0f";

bool isHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
}

// Code points written in hexadecimal, as lower-case text; nothing when a part is not one.
std::optional<QStringList> codePoints(const QList<QStringView>& parts) {
    QStringList points;
    for (QStringView part : parts) {
        if (part.isEmpty()) continue;
        QString point = part.toString().toLower();
        if (point.size() > 8 || !std::all_of(point.begin(), point.end(), isHexDigit))
            return std::nullopt;
        // "00a9" and "a9" are one code point.
        while (point.size() > 1 && point.front() == u'0')
            point.remove(0, 1);
        points.append(point);
    }
    if (points.isEmpty()) return std::nullopt;
    return points;
}

// A spelling's key: its code points but U+FE0F.
QString keyOf(QStringView spelling) {
    QString key;
    key.reserve(spelling.size());
    for (QStringView point : spelling.tokenize(u'-')) {
        if (point == variationSelector16) continue;
        if (!key.isEmpty()) key += u'-';
        key += point;
    }
    return key;
}

}  // namespace

std::optional<QString> fileCodeSpelling(QStringView fileName) {
    QStringView name = fileName;
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > 0) name = name.first(dot);
    if (name.startsWith(u"emoji_u", Qt::CaseInsensitive))
        name = name.sliced(7);
    else if (name.startsWith(u"u", Qt::CaseInsensitive))
        name = name.sliced(1);
    QList<QStringView> parts;
    for (QStringView part : name.split(u'-')) {
        for (QStringView piece : part.split(u'_')) {
            for (QStringView point : piece.split(u' '))
                parts.append(point);
        }
    }
    const std::optional<QStringList> points = codePoints(parts);
    if (!points) return std::nullopt;
    return points->join(u'-');
}

namespace {

// Walks the entries of an open folder, which it closes, also when `each` throws; a folder that
// cannot be listed has none.
void forEachEntry(int folder, const std::function<void(int folder, const dirent& entry)>& each) {
    if (folder < 0) return;
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(::fdopendir(folder), ::closedir);
    if (!entries) {
        ::close(folder);
        return;
    }
    while (const dirent* entry = ::readdir(entries.get()))
        each(::dirfd(entries.get()), *entry);
}

// The files of a folder, sorted, without looking at each: what the listing says is a folder is
// left out, and so is a name that is not UTF-8, which no chart cell could spell; `warnings` gets
// a line for those.
QStringList filesOf(int folder, const QString& folderName, QStringList& warnings) {
    QStringList names;
    QByteArrayList notUtf8;
    forEachEntry(folder, [&](int, const dirent& entry) {
        if (entry.d_type == DT_DIR || entry.d_name[0] == '.') return;
        if (invalidUtf8At(entry.d_name) >= 0)
            notUtf8.append(entry.d_name);
        else
            names.append(QString::fromUtf8(entry.d_name));
    });
    names.sort();
    if (notUtf8.size() == 1) {
        warnings.append(QStringLiteral("Left out of the folder \"%1\": a file whose name is not "
                                       "UTF-8, \"%2\"")
                            .arg(quoted(folderName), escapedText(notUtf8.front())));
    } else if (notUtf8.size() > 1) {
        warnings.append(QStringLiteral("Left out of the folder \"%1\": %2 files whose names are "
                                       "not UTF-8, such as \"%3\"")
                            .arg(quoted(folderName))
                            .arg(counted(qsizetype(notUtf8.size())))
                            .arg(escapedText(notUtf8.front())));
    }
    return names;
}

// Why an entry named after a vendor is not that vendor's folder.
QString whyNotAFolder(int listed, const char* name, int openFailure) {
    struct stat status {};
    if (::fstatat(listed, name, &status, AT_SYMLINK_NOFOLLOW) != 0) return qt_error_string(errno);
    if (S_ISLNK(status.st_mode)) return QStringLiteral("it is a link");
    if (S_ISFIFO(status.st_mode)) return QStringLiteral("it is a named pipe");
    if (S_ISREG(status.st_mode)) return QStringLiteral("it is a file");
    if (!S_ISDIR(status.st_mode)) return QStringLiteral("it is not a folder");
    return QStringLiteral("it cannot be read (%1)").arg(qt_error_string(openFailure));
}

}  // namespace

// What codePoints does for the parts of a code, in one pass into the spelling: an import spells
// each of thousands of rows' codes more than once. Only ASCII letters lower-case to hexadecimal
// digits, so the digits are told and lowered as ASCII.
std::optional<QString> codeSpelling(QStringView code) {
    const QStringView text = code.trimmed();
    QString spelling;
    spelling.reserve(text.size());
    for (qsizetype at = 0; at < text.size();) {
        if (text[at] == u' ') {
            ++at;
            continue;
        }
        qsizetype end = text.indexOf(u' ', at);
        if (end < 0) end = text.size();
        QStringView part = text.sliced(at, end - at);
        at = end;
        if (part.size() >= 2 && (part[0] == u'U' || part[0] == u'u') && part[1] == u'+')
            part = part.sliced(2);
        if (part.isEmpty()) continue;
        if (part.size() > 8) return std::nullopt;
        for (QChar c : part) {
            if (!isHexDigit(c) && !(c >= u'A' && c <= u'F')) return std::nullopt;
        }
        // "00a9" and "a9" are one code point.
        while (part.size() > 1 && part.front() == u'0')
            part = part.sliced(1);
        if (!spelling.isEmpty()) spelling += u'-';
        for (QChar c : part)
            spelling += c >= u'A' && c <= u'F' ? QChar(c.unicode() + (u'a' - u'A')) : c;
    }
    if (spelling.isEmpty()) return std::nullopt;
    return spelling;
}

std::optional<QString> codeKey(QStringView code) {
    const std::optional<QString> spelling = codeSpelling(code);
    if (!spelling) return std::nullopt;
    return keyOf(*spelling);
}

std::optional<QString> fileCodeKey(QStringView fileName) {
    const std::optional<QString> spelling = fileCodeSpelling(fileName);
    if (!spelling) return std::nullopt;
    return keyOf(*spelling);
}

std::optional<CodeSought> CodeSought::of(QStringView code) {
    std::optional<QString> spelling = codeSpelling(code);
    if (!spelling) return std::nullopt;
    QString key = keyOf(*spelling);
    return CodeSought{std::move(*spelling), std::move(key)};
}

CodeFolder::CodeFolder(QString folderName, const QStringList& names)
    : folderName_(std::move(folderName)) {
    for (const QString& name : names) {
        if (!hasPictureExtension(name)) continue;
        const std::optional<QString> spelling = fileCodeSpelling(name);
        if (!spelling) continue;
        // The names come in name order: the first kept is the first by name.
        const QString key = keyOf(*spelling);
        if (!firstByKey_.contains(key)) firstByKey_.insert(key, name);
        if (!firstBySpelling_.contains(*spelling)) firstBySpelling_.insert(*spelling, name);
    }
}

std::optional<QString> CodeFolder::pictureFor(QStringView code) const {
    const std::optional<CodeSought> sought = CodeSought::of(code);
    if (!sought) return std::nullopt;
    return pictureFor(*sought);
}

std::optional<QString> CodeFolder::pictureFor(const CodeSought& code) const {
    if (const auto exact = firstBySpelling_.constFind(code.spelling);
        exact != firstBySpelling_.cend())
        return folderName_ + u'/' + *exact;
    if (const auto first = firstByKey_.constFind(code.key); first != firstByKey_.cend())
        return folderName_ + u'/' + *first;
    return std::nullopt;
}

CodeFolders CodeFolders::in(const QString& path) {
    CodeFolders folders;
    const QString shown = path.isEmpty() ? QStringLiteral(".") : path;
    const int top =
        ::open(QFile::encodeName(shown).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::array<QString, chart::vendorCount> taken;  // the name of each vendor's folder
    // Each vendor's folder, open, until it is listed; closed when a later entry fails.
    std::array<int, chart::vendorCount> opened;
    opened.fill(-1);
    const auto closeOpened = qScopeGuard([&] {
        for (int folder : opened) {
            if (folder >= 0) ::close(folder);
        }
    });
    forEachEntry(top, [&](int listed, const dirent& entry) {
        const QString name = QFile::decodeName(entry.d_name);
        for (int vendor = 0; vendor < chart::vendorCount; ++vendor) {
            const QString vendorName = chart::vendorName(vendor).toString();
            if (name.compare(vendorName, Qt::CaseInsensitive) != 0) continue;
            // Not a file of that name, nor a link; a pipe is not opened.
            const int folder = ::openat(
                listed, entry.d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
            if (folder < 0) {
                const int failure = errno;
                folders.warnings_.append(
                    QStringLiteral("\"%1\" in the picture folder is not %2's folder, as %3: %2's "
                                   "empty cells take numbered names")
                        .arg(quoted(name), vendorName,
                             whyNotAFolder(listed, entry.d_name, failure)));
                continue;
            }
            if (!taken[size_t(vendor)].isEmpty()) {
                ::close(folder);
                QStringList both{taken[size_t(vendor)], name};
                both.sort();
                throw Error(QStringLiteral("The picture folder \"%1\" has two folders for %2, "
                                           "\"%3\" and \"%4\": keep one of them")
                                .arg(quoted(fullPath(shown)), vendorName, quoted(both[0]),
                                     quoted(both[1])));
            }
            taken[size_t(vendor)] = name;
            opened[size_t(vendor)] = folder;
        }
    });
    // Each vendor's folder is listed and its names spelled on a thread of its own; what it
    // passed over is told in vendor order.
    std::array<QStringList, chart::vendorCount> passedOver;
    parallelFor(chart::vendorCount, [&](qsizetype vendor) {
        const int folder = std::exchange(opened[size_t(vendor)], -1);
        if (folder < 0) return;
        const QString& name = taken[size_t(vendor)];
        folders.vendors_[size_t(vendor)] = std::make_shared<const CodeFolder>(
            name, filesOf(folder, name, passedOver[size_t(vendor)]));
    });
    for (const QStringList& lines : passedOver)
        folders.warnings_.append(lines);
    return folders;
}

bool CodeFolders::isEmpty() const {
    return std::none_of(vendors_.begin(), vendors_.end(),
                        [](const auto& folder) { return folder; });
}

}  // namespace zephrane
