#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace zephrane {

// Follows the markup of a file in the XML form as its bytes come, so that the file can be parsed
// a piece at a time: it finds the places between two elements that stand directly inside
// <records>, and the name of the file's first element. It only finds places; whether the markup
// is well formed is for the parser of each piece to say. Element names are compared as bytes.
class XmlPieceScanner {
  public:
    // Takes the next bytes of the file.
    void scan(QByteArrayView bytes);

    // The offset in the file just after the last element seen that stands directly inside
    // <records> inside the first element, or 0 while there is none.
    qint64 lastCut() const { return lastCut_; }
    // The first element's name once its start tag names it; empty before.
    const QByteArray& firstElement() const { return firstElement_; }

  private:
    enum class State {
        Text,
        Open,         // after "<"
        StartName,    // a start tag's name
        StartTag,     // a start tag's attributes
        Quoted,       // an attribute value
        EndTag,       // "</" to ">"
        Bang,         // after "<!"
        BangDash,     // after "<!-"
        Comment,      // "<!--" to "-->"
        CData,        // "<![" to "]]>"
        Declaration,  // "<!" to ">", brackets nested
        Instruction,  // "<?" to "?>"
    };

    void endStartTag(bool empty, qint64 after);
    void endElement(qint64 after);

    State state_ = State::Text;
    qint64 offset_ = 0;  // of the next byte to come
    int depth_ = 0;
    char quote_ = 0;
    int run_ = 0;  // closing characters seen in a row: "-" of a comment, "]" of a section
    bool slash_ = false;
    bool inRecords_ = false;
    QByteArray name_;  // the start tag's name while it is one of the first two levels
    QByteArray firstElement_;
    qint64 lastCut_ = 0;
};

}  // namespace zephrane
