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

// The records of a set made ready to be searched, once: each record's name and code as text with
// letter case folded, and its code's key (codeKey), so that every text searched for then costs
// one pass over them and no conversion.
class RecordSearch {
  public:
    explicit RecordSearch(const std::vector<SearchedRecord>& records);

    qsizetype size() const { return qsizetype(texts_.size()); }
    // The rows, in order, whose name or code holds `text`, letter case ignored, or whose code
    // holds the code that `text` spells however it is spelt ("1f98a", "U+1F98A", "1F98A FE0F")
    // or that the emoji typed as `text` is made of. The empty text is held by every row.
    std::vector<int> rowsHolding(QStringView text) const;

  private:
    std::vector<QString> texts_;  // the name, a line break, the code; folded
    std::vector<QString> keys_;   // "-<key>-", so that a code point is found only whole
};

}  // namespace zephrane
