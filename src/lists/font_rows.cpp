#include "lists/font_rows.h"

#include <memory>
#include <utility>

namespace zephrane::lists {
namespace {

// Rows are handed over a few at a time, so that the threads meet rarely, and the drawing keeps
// up with the reading; a row's weight is its pictures' bytes and a drawing's guessed size for
// each cell the fonts fill, so that rows in hand stay small beside the limit on memory.
constexpr qsizetype batchRows = 8;
constexpr qsizetype batchWeight = 512 * 1024;
constexpr qsizetype maxPendingWeight = 8 * 1024 * 1024;
constexpr qsizetype drawingWeight = 16 * 1024;

qsizetype weightOf(const ListRow& row) {
    qsizetype weight = drawingWeight;
    for (const QByteArray& picture : row.pictures)
        weight += picture.size();
    return weight;
}

}  // namespace

FontRows::FontRows(FontFill& fonts, ListListener told) : fonts_(fonts), told_(std::move(told)) {
    if (!fonts_.isEmpty()) stream_.emplace(maxPendingWeight, usableCores());
}

FontRows::~FontRows() = default;

void FontRows::add(ListRow&& row, int list, std::function<void(ListRow&)> then) {
    if (!stream_) {
        then(row);
        return;
    }
    batchWeight_ += weightOf(row);
    batch_.push_back({std::move(row), list, {}, std::move(then), {}});
    if (++batchRows_ >= batchRows || batchWeight_ >= batchWeight) handOver();
}

void FontRows::after(std::function<void()> then) {
    if (!stream_) {
        then();
        return;
    }
    batch_.push_back({std::nullopt, 0, {}, {}, std::move(then)});
}

void FontRows::finish() {
    if (!stream_) return;
    handOver();
    stream_->finish();
}

void FontRows::handOver() {
    if (batch_.empty()) return;
    auto entries = std::make_shared<std::vector<Entry>>(std::exchange(batch_, {}));
    batchRows_ = 0;
    stream_->add(
        [this, entries] {
            for (Entry& entry : *entries) {
                if (entry.row) entry.drawing = fonts_.draw(*entry.row);
            }
        },
        [this, entries] {
            for (Entry& entry : *entries) {
                if (!entry.row) {
                    entry.note();
                    continue;
                }
                fonts_.take(*entry.row, std::move(entry.drawing), entry.list, told_);
                entry.then(*entry.row);
            }
        },
        std::exchange(batchWeight_, 0));
}

}  // namespace zephrane::lists
