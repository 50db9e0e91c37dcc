/*
 * Follows XML through a state machine one buffer at a time, to learn the first element's name and
 * the latest offset where the text can be cut between records. State, depth and offset carry over
 * from call to call, so buffers must come in file order without gaps, but may break anywhere, even
 * inside a tag. Tags found by the scan go to the two end functions, which keep the depth and the
 * cut. Tag names are not matched against each other here.
 */
#include "packet/xml_piece_scanner.h"

#include "packet/xml_form.h"

#include <cstring>

namespace zephrane {
namespace {

// Names that matter are short; longer ones are kept cut, which tells them apart all the same.
constexpr qsizetype keptNameBytes = 64;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

void XmlPieceScanner::endStartTag(bool empty, qint64 after) {
    // A tag without a name is kept as "?", so that the first element counts as seen and a later
    // one cannot take its place.
    if (depth_ == 0 && firstElement_.isEmpty()) firstElement_ = name_.isEmpty() ? "?" : name_;
    if (empty) {
        endElement(after);
        return;
    }
    // Tested before the depth grows: 1 means that only the root is open around this element.
    if (depth_ == 1) inRecords_ = name_ == xml_form::recordsElement;
    ++depth_;
}

// Expects `depth_` to count the elements still open around the one that ended. With the root and
// <records> open it is 2, so both `</record>` and `<record/>` move the cut.
void XmlPieceScanner::endElement(qint64 after) {
    if (depth_ == 2 && inRecords_) lastCut_ = after;
    if (depth_ == 1) inRecords_ = false;
}

void XmlPieceScanner::scan(QByteArrayView bytes) {
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    const qint64 base = offset_;
    // File offset just past a byte: with 100 bytes scanned before, a '>' at index 4 gives 105.
    auto after = [&](const char* at) { return base + (at - begin) + 1; };
    for (const char* at = begin; at < end; ++at) {
        const char c = *at;
        switch (state_) {
            case State::Text:
                // Text and attribute values are nearly all of a file: they are skipped whole.
                at = static_cast<const char*>(std::memchr(at, '<', size_t(end - at)));
                if (!at)
                    at = end - 1;
                else
                    state_ = State::Open;
                break;
            case State::Open:
                name_.clear();
                slash_ = false;
                if (c == '/')
                    state_ = State::EndTag;
                else if (c == '!')
                    state_ = State::Bang;
                else if (c == '?')
                    state_ = State::Instruction, run_ = 0;
                else
                    state_ = State::StartName, --at;
                break;
            case State::StartName:
                if (isSpace(c) || c == '/' || c == '>') {
                    state_ = State::StartTag;
                    // Steps back so that the next state sees this byte too, which may already end
                    // the tag.
                    --at;
                } else if (depth_ < 2 && name_.size() < keptNameBytes) {
                    name_.append(c);
                }
                break;
            case State::StartTag:
                if (c == '"' || c == '\'') {
                    quote_ = c;
                    state_ = State::Quoted;
                } else if (c == '>') {
                    state_ = State::Text;
                    endStartTag(slash_, after(at));
                }
                // Holds only for the byte just before '>', so a '/' elsewhere does not make the
                // element empty.
                slash_ = c == '/';
                break;
            case State::Quoted:
                at = static_cast<const char*>(std::memchr(at, quote_, size_t(end - at)));
                if (!at)
                    at = end - 1;
                else
                    state_ = State::StartTag;
                break;
            case State::EndTag:
                if (c == '>') {
                    state_ = State::Text;
                    // Lowered before the call, as `endElement` expects; a stray end tag leaves it
                    // at 0.
                    if (depth_ > 0) --depth_;
                    endElement(after(at));
                }
                break;
            case State::Bang:
                run_ = 0;
                state_ = c == '-' ? State::BangDash : c == '[' ? State::CData : State::Declaration;
                break;
            case State::BangDash:
                state_ = c == '-' ? State::Comment : State::Declaration;
                break;
            case State::Comment:
                // Two or more dashes may precede the '>', so `--->` ends a comment too.
                if (c == '>' && run_ >= 2) state_ = State::Text;
                run_ = c == '-' ? run_ + 1 : 0;
                break;
            case State::CData:
                if (c == '>' && run_ >= 2) state_ = State::Text;
                run_ = c == ']' ? run_ + 1 : 0;
                break;
            case State::Declaration:
                // An internal subset stands in brackets and holds declarations of its own.
                if (c == '[')
                    ++run_;
                else if (c == ']' && run_ > 0)
                    --run_;
                else if (c == '>' && run_ == 0)
                    state_ = State::Text;
                break;
            case State::Instruction:
                if (c == '>' && run_ == 1) state_ = State::Text;
                run_ = c == '?' ? 1 : 0;
                break;
        }
    }
    offset_ += bytes.size();
}

}  // namespace zephrane
