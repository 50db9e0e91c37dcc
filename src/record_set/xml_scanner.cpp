/*
 * Splits XML text into start and end tokens with one position that moves forward through the text.
 * A call to next() skips comments and the like, then reads one tag and leaves its name and offset
 * in members until a later tag replaces them. The stack of open elements checks the nesting, and a
 * flag supplies the second token of a self-closing tag. Names and raw values are views, so the
 * text must outlive the scanner and what it hands out; value() makes a decoded copy when asked.
 * Errors end in fail(), which does not return.
 */
#include "record_set/xml_scanner.h"

#include "record_set/data_packet_error.h"

#include <algorithm>
#include <cstring>

namespace zephrane {
namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Bytes from 0x80 on pass, so a name in multi-byte UTF-8 stays whole; whether its characters are
// legal in a name is not checked.
bool isNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool isNameChar(char c) {
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Takes a code that value() has found allowed: 0xE9 is appended as the two bytes C3 A9.
void appendCodePoint(QByteArray& out, char32_t code) {
    const QString text = QString::fromUcs4(&code, 1);
    out.append(text.toUtf8());
}

}  // namespace

// Keeps a reference to fileName, not a copy, so the string must live as long as the scanner.
XmlScanner::XmlScanner(QByteArrayView text, const QString& fileName)
    : text_(text), fileName_(fileName) {
    // Skips a UTF-8 byte order mark. Offsets still count from the start of the text, mark
    // included, as textPlace() gets the whole text.
    if (text_.startsWith("\xEF\xBB\xBF")) position_ = 3;
}

void XmlScanner::fail(const QString& what, qsizetype offset) const {
    failDamagedPacket(fileName_, what, textPlace(text_, offset));
}

// The end reads as '\0', which a text could also contain, so expect() and readName() test
// position_ too.
char XmlScanner::peek() const {
    return position_ < text_.size() ? text_[position_] : '\0';
}

// sliced() needs position_ to be at most the text's size; the steps forward in this class keep to
// that.
bool XmlScanner::startsWith(QByteArrayView prefix) const {
    return text_.sliced(position_).startsWith(prefix);
}

void XmlScanner::expect(char character) {
    if (peek() != character || position_ >= text_.size()) {
        fail(position_ >= text_.size()
                 ? QStringLiteral("the file ends inside a tag")
                 : QStringLiteral("'%1' expected").arg(QLatin1Char(character)),
             position_);
    }
    ++position_;
}

void XmlScanner::skipSpace() {
    while (position_ < text_.size() && isSpace(text_[position_]))
        ++position_;
}

// White space, comments and processing instructions between elements.
void XmlScanner::skipMisc() {
    for (;;) {
        skipSpace();
        if (startsWith("<!--")) {
            // Starts behind the opening, so that the dashes of `<!-->` do not count as its close.
            const qsizetype end = text_.indexOf("-->", position_ + 4);
            if (end < 0) fail(QStringLiteral("a comment is not closed"), position_);
            position_ = end + 3;
        } else if (startsWith("<?")) {
            const qsizetype end = text_.indexOf("?>", position_ + 2);
            if (end < 0) fail(QStringLiteral("a processing instruction is not closed"), position_);
            position_ = end + 2;
        } else if (startsWith("<!")) {
            // Has to come after the test for `<!--`, which begins the same way. `<![CDATA[` ends
            // up here too.
            fail(QStringLiteral("document type and entity declarations are not allowed"),
                 position_);
        } else {
            return;
        }
    }
}

QByteArrayView XmlScanner::readName() {
    const qsizetype start = position_;
    if (!isNameStart(peek()) || position_ >= text_.size())
        fail(QStringLiteral("a name expected"), position_);
    while (position_ < text_.size() && isNameChar(text_[position_]))
        ++position_;
    return text_.sliced(start, position_ - start);
}

XmlScanner::Token XmlScanner::next() {
    // Second half of a self-closing element: name and offset are still those of its start tag.
    if (pendingEnd_) {
        pendingEnd_ = false;
        return Token::EndElement;
    }
    skipMisc();
    if (position_ >= text_.size()) {
        if (!openElements_.empty()) {
            fail(QStringLiteral("the file ends before </%1>")
                     .arg(shortened(QString::fromUtf8(openElements_.back()))),
                 position_);
        }
        if (!seenRoot_) fail(QStringLiteral("the file holds no element"), position_);
        return Token::EndOfDocument;
    }
    // White space is gone by now, so what does not begin a tag is text.
    if (peek() != '<') fail(QStringLiteral("text is not allowed here"), position_);
    if (openElements_.empty() && seenRoot_)
        fail(QStringLiteral("more than one top element"), position_);
    if (startsWith("</")) {
        readEndTag();
        return Token::EndElement;
    }
    readStartTag();
    return Token::StartElement;
}

void XmlScanner::readStartTag() {
    elementOffset_ = position_;
    ++position_;  // '<'
    elementName_ = readName();
    attributes_.clear();
    for (;;) {
        // Tells `a="1" b="2"` from `a="1"b="2"`, which is refused. At the end of the text the test
        // below is passed over and readName() reports the error.
        const qsizetype beforeSpace = position_;
        skipSpace();
        if (peek() == '/' || peek() == '>') break;
        if (position_ == beforeSpace && position_ < text_.size())
            fail(QStringLiteral("white space expected before an attribute"), position_);
        Attribute attribute;
        attribute.nameOffset = position_;
        attribute.name = readName();
        skipSpace();
        expect('=');
        skipSpace();
        const char quote = peek();
        if (quote != '"' && quote != '\'')
            fail(QStringLiteral("an attribute value must be quoted"), position_);
        ++position_;
        // Looks for the same quote character that opened the value, so the other kind may stand
        // inside.
        const qsizetype end = text_.indexOf(quote, position_);
        if (end < 0) fail(QStringLiteral("an attribute value is not closed"), position_);
        attribute.offset = position_;
        attribute.rawValue = text_.sliced(position_, end - position_);
        if (attribute.rawValue.contains('<'))
            fail(QStringLiteral("'<' inside an attribute value"), position_);
        position_ = end + 1;
        attributes_.push_back(attribute);
    }
    failOnRepeatedAttribute();
    seenRoot_ = true;
    if (peek() == '/') {
        ++position_;
        expect('>');
        // The element is not put on the stack; next() gives its end without reading a tag.
        pendingEnd_ = true;
        return;
    }
    expect('>');
    openElements_.push_back(elementName_);
}

// Pairwise for the few attributes of a record; sorted, so that time stays in proportion, for an
// element with very many.
void XmlScanner::failOnRepeatedAttribute() const {
    auto failAt = [this](const Attribute& repeated) {
        fail(QStringLiteral("attribute %1 is given twice")
                 .arg(shortened(QString::fromUtf8(repeated.name))),
             repeated.nameOffset);
    };
    // At 32 attributes this takes at most 496 comparisons.
    if (attributes_.size() <= 32) {
        for (size_t later = 1; later < attributes_.size(); ++later) {
            for (size_t earlier = 0; earlier < later; ++earlier) {
                if (attributes_[earlier].name == attributes_[later].name)
                    failAt(attributes_[later]);
            }
        }
        return;
    }
    // Pointers are sorted, so attributes_ keeps its file order for the caller.
    std::vector<const Attribute*> sorted;
    sorted.reserve(attributes_.size());
    for (const Attribute& attribute : attributes_)
        sorted.push_back(&attribute);
    std::sort(sorted.begin(), sorted.end(), [](const Attribute* a, const Attribute* b) {
        // Equal names are ordered by offset, so that the one reported comes later in the file than
        // its twin, as in the pairwise branch.
        return a->name < b->name || (a->name == b->name && a->nameOffset < b->nameOffset);
    });
    for (size_t index = 1; index < sorted.size(); ++index) {
        if (sorted[index]->name == sorted[index - 1]->name) failAt(*sorted[index]);
    }
}

void XmlScanner::readEndTag() {
    const qsizetype start = position_;
    position_ += 2;
    const QByteArrayView name = readName();
    skipSpace();
    expect('>');
    // In `<a><b></a>` the top of the stack is b, so the end tag of a is refused.
    if (openElements_.empty() || openElements_.back() != name)
        fail(QStringLiteral("</%1> does not close the open element")
                 .arg(shortened(QString::fromUtf8(name))),
             start);
    elementName_ = name;
    elementOffset_ = start;
    openElements_.pop_back();
}

QByteArray XmlScanner::value(const Attribute& attribute) const {
    const QByteArrayView raw = attribute.rawValue;
    if (!raw.contains('&')) return raw.toByteArray();
    QByteArray out;
    // Enough for the result, as a reference is longer than the bytes it stands for: `&lt;` gives
    // one byte, `&#xE9;` two.
    out.reserve(raw.size());
    for (qsizetype at = 0; at < raw.size();) {
        const qsizetype amp = raw.indexOf('&', at);
        if (amp < 0) {
            out.append(raw.sliced(at));
            break;
        }
        out.append(raw.sliced(at, amp - at));
        const qsizetype semicolon = raw.indexOf(';', amp);
        if (semicolon < 0)
            fail(QStringLiteral("a reference is not closed"), attribute.offset + amp);
        const QByteArrayView reference = raw.sliced(amp + 1, semicolon - amp - 1);
        if (reference == "lt")
            out.append('<');
        else if (reference == "gt")
            out.append('>');
        else if (reference == "amp")
            out.append('&');
        else if (reference == "quot")
            out.append('"');
        else if (reference == "apos")
            out.append('\'');
        else if (reference.startsWith('#')) {
            const bool hex = reference.size() > 1 && reference[1] == 'x';
            bool ok = false;
            const uint code =
                reference.sliced(hex ? 2 : 1).toByteArray().toUInt(&ok, hex ? 16 : 10);
            // Leaves out the control characters XML forbids, the surrogates D800 to DFFF, and FFFE
            // and FFFF. `&#0;` is a readable number but fails here.
            const bool allowed =
                code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
                (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
            if (!ok || !allowed || reference.size() < (hex ? 3 : 2))
                fail(QStringLiteral("a bad character reference"), attribute.offset + amp);
            appendCodePoint(out, char32_t(code));
        } else {
            fail(QStringLiteral("unknown entity &%1;").arg(shortened(QString::fromUtf8(reference))),
                 attribute.offset + amp);
        }
        // Goes on behind the reference and does not scan its result again: `&amp;lt;` gives the
        // text `&lt;`.
        at = semicolon + 1;
    }
    return out;
}

}  // namespace zephrane
