#include "chart/record_search.h"

#include "chart/code_folders.h"
#include "core/parallel_work.h"

#include <functional>
#include <optional>

namespace zephrane {
namespace {

// Rows are made ready and searched on every core in runs of this many, so that a run is worth
// handing to another thread.
constexpr qsizetype runRows = 4096;

// The key of the code that a text spells, or of the characters it is made of when they are not
// all ASCII (an emoji typed or pasted as itself): codeKey reads their code points as written.
std::optional<QString> keyOfTyped(QStringView text) {
    if (std::optional<QString> key = codeKey(text)) return key;
    QString points;
    bool ascii = true;
    for (char32_t point : text.toUcs4()) {
        ascii = ascii && point < 0x80;
        points += QString::number(point, 16) + u' ';
    }
    if (ascii) return std::nullopt;
    return codeKey(points);
}

// Runs `each` for every row, a run of rows at a time on the pool's threads beside this one.
void forEveryRow(qsizetype rows, const std::function<void(qsizetype row)>& each) {
    parallelFor((rows + runRows - 1) / runRows, [&](qsizetype run) {
        const qsizetype end = qMin(rows, (run + 1) * runRows);
        for (qsizetype row = run * runRows; row < end; ++row)
            each(row);
    });
}

}  // namespace

RecordSearch::RecordSearch(const std::vector<SearchedRecord>& records)
    : texts_(records.size()), keys_(records.size()) {
    forEveryRow(qsizetype(records.size()), [&](qsizetype row) {
        const SearchedRecord& record = records[size_t(row)];
        const QString code = QString::fromUtf8(record.code);
        texts_[size_t(row)] = (QString::fromUtf8(record.name) + u'\n' + code).toCaseFolded();
        if (const std::optional<QString> key = codeKey(code))
            keys_[size_t(row)] = u'-' + *key + u'-';
    });
}

std::vector<int> RecordSearch::rowsHolding(QStringView text) const {
    const QStringView typed = text.trimmed();
    const QString folded = typed.toString().toCaseFolded();
    const std::optional<QString> typedKey = keyOfTyped(typed);
    const QString key = typedKey ? u'-' + *typedKey + u'-' : QString();
    // Each row's verdict has a place of its own, so that the runs need no lock.
    std::vector<char> held(texts_.size());
    forEveryRow(size(), [&](qsizetype row) {
        held[size_t(row)] = texts_[size_t(row)].contains(folded) ||
                            (!key.isEmpty() && keys_[size_t(row)].contains(key));
    });
    std::vector<int> rows;
    for (size_t row = 0; row < held.size(); ++row) {
        if (held[row]) rows.push_back(int(row));
    }
    return rows;
}

}  // namespace zephrane
