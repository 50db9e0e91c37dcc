#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <vector>

namespace zephrane {

// A record's code and name as a search reads them: UTF-8 text, empty for null.
struct SearchedRecord {
    QByteArray code;
    QByteArray name;
};

// The records of a set made ready to be searched, once: their names and codes as text with
// letter case folded, and their codes' keys (codeKey), so that every text searched for then
// costs a scan of them and no conversion. A name or code that is not UTF-8 is searched with
// U+FFFD in place of each wrong sequence.
class RecordSearch {
  public:
    explicit RecordSearch(const std::vector<SearchedRecord>& records);

    qsizetype size() const { return size_; }
    // The rows, in order, whose name or code holds `text`, letter case ignored, or whose code
    // holds the code that `text` spells however it is spelt ("1f98a", "U+1F98A", "1F98A FE0F")
    // or that the emoji typed as `text` is made of. The empty text is held by every row.
    std::vector<int> rowsHolding(QStringView text) const;

  private:
    // A run of rows, made ready and searched as one text: a row's name and its code are parts of
    // it, each ending in a NUL, which no text searched for holds, so that nothing is found across
    // two parts.
    struct Run {
        int firstRow = 0;
        QString texts;                    // each row's name, then its code; folded
        std::vector<qsizetype> textEnds;  // where each part ends, past its NUL
        QString keys;                     // each row's "-<key>-", so that a code point is whole
        std::vector<qsizetype> keyEnds;
    };

    qsizetype size_ = 0;
    std::vector<Run> runs_;
};

}  // namespace zephrane
