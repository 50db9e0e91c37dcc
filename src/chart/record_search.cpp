#include "chart/record_search.h"

#include "chart/code_folders.h"
#include "core/parallel_work.h"

#include <algorithm>
#include <optional>

namespace zephrane {
namespace {

// Rows are made ready and searched on every core in runs of this many, each run one text, so
// that making them ready takes a few allocations a run rather than a few a row.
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

// The ends of a run's parts: where each NUL stands, past it.
std::vector<qsizetype> partEnds(const QString& parts) {
    std::vector<qsizetype> ends;
    for (qsizetype at = parts.indexOf(QChar(0)); at >= 0; at = parts.indexOf(QChar(0), at + 1))
        ends.push_back(at + 1);
    return ends;
}

// Marks the row of each part of `parts` that holds `sought`, in `held` from the run's first row;
// a row has `rowParts` parts.
void markHolding(const QString& parts, const std::vector<qsizetype>& ends, const QString& sought,
                 qsizetype rowParts, char* held) {
    for (qsizetype at = parts.indexOf(sought); at >= 0;) {
        const auto end = std::upper_bound(ends.begin(), ends.end(), at);
        held[(end - ends.begin()) / rowParts] = 1;
        if (end == ends.end()) return;
        at = parts.indexOf(sought, *end);
    }
}

}  // namespace

RecordSearch::RecordSearch(const std::vector<SearchedRecord>& records)
    : size_(qsizetype(records.size())), runs_(size_t((size_ + runRows - 1) / runRows)) {
    parallelFor(qsizetype(runs_.size()), [&](qsizetype index) {
        Run& run = runs_[size_t(index)];
        run.firstRow = int(index * runRows);
        const qsizetype end = qMin(size_, (index + 1) * runRows);
        // Decoded and folded as one text: a NUL stays a NUL however the bytes before it are.
        QByteArray bytes;
        for (qsizetype row = run.firstRow; row < end; ++row) {
            const SearchedRecord& record = records[size_t(row)];
            bytes.append(record.name).append('\0').append(record.code).append('\0');
        }
        run.texts = QString::fromUtf8(bytes).toCaseFolded();
        run.textEnds = partEnds(run.texts);
        for (size_t part = 1; part < run.textEnds.size(); part += 2) {
            const qsizetype start = run.textEnds[part - 1];
            const QStringView code =
                QStringView(run.texts).sliced(start, run.textEnds[part] - 1 - start);
            if (const std::optional<QString> key = codeKey(code))
                run.keys.append(u'-').append(*key).append(u'-');
            run.keys.append(QChar(0));
        }
        run.keyEnds = partEnds(run.keys);
    });
}

std::vector<int> RecordSearch::rowsHolding(QStringView text) const {
    const QStringView typed = text.trimmed();
    if (typed.contains(QChar(0))) return {};  // no name or code holds a NUL
    const QString folded = typed.toString().toCaseFolded();
    const std::optional<QString> typedKey = keyOfTyped(typed);
    // Each row's verdict has a place of its own, so that the runs need no lock.
    std::vector<char> held(size_t(size_), folded.isEmpty() ? 1 : 0);
    if (!folded.isEmpty()) {
        parallelFor(qsizetype(runs_.size()), [&](qsizetype index) {
            const Run& run = runs_[size_t(index)];
            char* first = held.data() + run.firstRow;
            markHolding(run.texts, run.textEnds, folded, 2, first);
            if (typedKey) markHolding(run.keys, run.keyEnds, u'-' + *typedKey + u'-', 1, first);
        });
    }
    std::vector<int> rows;
    for (size_t row = 0; row < held.size(); ++row) {
        if (held[row]) rows.push_back(int(row));
    }
    return rows;
}

}  // namespace zephrane
