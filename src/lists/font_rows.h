#pragma once

#include "core/parallel_work.h"
#include "lists/font_fill.h"
#include "lists/list_row.h"

#include <functional>
#include <optional>
#include <vector>

namespace zephrane::lists {

// Rows whose font cells are drawn (shaped, drawn and encoded) on the pool's threads while the
// lists are read, and taken back on the reading thread in the order they were handed over:
// each row's font cells are given there (FontFill::take) and then the row goes on, so that the
// chart's lines, the pictures and the problems keep the lists' order and are the same however
// many cores draw. What the reader tells between rows goes through in its place among them.
// Without fonts, every row and note goes on at once.
class FontRows {
  public:
    // The fonts' problems are told to `told`, on this thread.
    FontRows(FontFill& fonts, ListListener told);
    // Rows still waiting are dropped; those in hand are done first.
    ~FontRows();
    FontRows(const FontRows&) = delete;
    FontRows& operator=(const FontRows&) = delete;

    // Hands a row of list `list` over; `then` gets it with its font cells given.
    void add(ListRow&& row, int list, std::function<void(ListRow&)> then);
    // Runs `then` once the rows handed before it have gone on.
    void after(std::function<void()> then);
    // Draws and takes back every row left.
    void finish();

  private:
    struct Entry {
        std::optional<ListRow> row;
        int list = 0;
        RowDrawing drawing;
        std::function<void(ListRow&)> then;
        std::function<void()> note;
    };
    void handOver();

    FontFill& fonts_;
    ListListener told_;
    std::vector<Entry> batch_;  // this thread's, handed over when full
    qsizetype batchRows_ = 0;
    qsizetype batchWeight_ = 0;
    // Last, so that the rows in hand are done before the rest goes.
    std::optional<OrderedWork> stream_;
};

}  // namespace zephrane::lists
