#include "chart/code_folders.h"

#include <QFile>
#include <QStringList>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <memory>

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

QString keyOf(QStringList points) {
    points.removeAll(variationSelector16.toString());
    return points.join(u'-');
}

// The spelling of a file's name with every U+FE0F as it stands, to tell which of two files keeps
// it.
std::optional<QString> fileSpelling(QStringView fileName) {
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

// Walks the entries of an open folder, which it closes; a folder that cannot be listed has none.
void forEachEntry(int folder, const std::function<void(int folder, const dirent& entry)>& each) {
    if (folder < 0) return;
    DIR* entries = ::fdopendir(folder);
    if (!entries) {
        ::close(folder);
        return;
    }
    while (const dirent* entry = ::readdir(entries))
        each(::dirfd(entries), *entry);
    ::closedir(entries);
}

// The files of a folder, sorted, without looking at each: what the listing says is a folder is
// left out.
QStringList filesOf(int folder) {
    QStringList names;
    forEachEntry(folder, [&names](int, const dirent& entry) {
        if (entry.d_type != DT_DIR && entry.d_name[0] != '.')
            names.append(QFile::decodeName(entry.d_name));
    });
    names.sort();
    return names;
}

}  // namespace

std::optional<QString> codeSpelling(QStringView code) {
    QList<QStringView> parts;
    for (QStringView part : code.trimmed().split(u' ', Qt::SkipEmptyParts)) {
        if (part.startsWith(u"U+", Qt::CaseInsensitive)) part = part.sliced(2);
        parts.append(part);
    }
    const std::optional<QStringList> points = codePoints(parts);
    if (!points) return std::nullopt;
    return points->join(u'-');
}

std::optional<QString> codeKey(QStringView code) {
    const std::optional<QString> spelling = codeSpelling(code);
    if (!spelling) return std::nullopt;
    return keyOf(spelling->split(u'-'));
}

std::optional<QString> fileCodeKey(QStringView fileName) {
    const std::optional<QString> spelling = fileSpelling(fileName);
    if (!spelling) return std::nullopt;
    return keyOf(spelling->split(u'-'));
}

CodeFolder::CodeFolder(QString folderName, QStringList names) : folderName_(std::move(folderName)) {
    for (const QString& name : names) {
        if (const std::optional<QString> key = fileCodeKey(name)) files_[*key].append(name);
    }
}

std::optional<QString> CodeFolder::pictureFor(QStringView code) const {
    const std::optional<QString> spelling = codeSpelling(code);
    if (!spelling) return std::nullopt;
    const auto found = files_.constFind(keyOf(spelling->split(u'-')));
    if (found == files_.cend()) return std::nullopt;
    const QStringList& candidates = *found;
    if (candidates.size() == 1) return folderName_ + u'/' + candidates.front();
    const auto exact = std::find_if(candidates.begin(), candidates.end(), [&](const QString& name) {
        return fileSpelling(name) == spelling;
    });
    return folderName_ + u'/' + (exact != candidates.end() ? *exact : candidates.front());
}

CodeFolders CodeFolders::in(const QString& path) {
    CodeFolders folders;
    const int top =
        ::open(QFile::encodeName(path.isEmpty() ? QStringLiteral(".") : path).constData(),
               O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    forEachEntry(top, [&folders](int listed, const dirent& entry) {
        const QString name = QFile::decodeName(entry.d_name);
        for (int vendor = 0; vendor < chart::vendorCount; ++vendor) {
            if (folders.vendors_[size_t(vendor)] ||
                name.compare(chart::vendorName(vendor), Qt::CaseInsensitive) != 0)
                continue;
            // Not a file of that name, nor a link.
            const int folder =
                ::openat(listed, entry.d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
            if (folder >= 0)
                folders.vendors_[size_t(vendor)] =
                    std::make_shared<const CodeFolder>(name, filesOf(folder));
        }
    });
    return folders;
}

bool CodeFolders::isEmpty() const {
    return std::none_of(vendors_.begin(), vendors_.end(),
                        [](const auto& folder) { return folder; });
}

}  // namespace zephrane
