#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

namespace zephrane {

// A small pull reader for the subset of XML that the data-packet file uses: a declaration,
// comments, elements with attributes and white space between them. Document type declarations,
// entity declarations, text content and CDATA are refused. Every refusal names the line and
// column where it happened.
class XmlScanner {
  public:
    struct Attribute {
        QByteArrayView name;
        QByteArrayView rawValue;  // as written, references not yet replaced
        qsizetype offset = 0;     // where the value starts, for messages
        qsizetype nameOffset = 0;
    };

    enum class Token { StartElement, EndElement, EndOfDocument };

    XmlScanner(QByteArrayView text, const QString& fileName);

    // The next element start or end; a self-closing element gives both.
    Token next();
    QByteArrayView elementName() const { return elementName_; }
    qsizetype elementOffset() const { return elementOffset_; }
    const std::vector<Attribute>& attributes() const { return attributes_; }

    // An attribute's value with its character and entity references replaced.
    QByteArray value(const Attribute& attribute) const;

    [[noreturn]] void fail(const QString& what, qsizetype offset) const;

  private:
    void skipMisc();
    void skipSpace();
    QByteArrayView readName();
    void readStartTag();
    void readEndTag();
    void failOnRepeatedAttribute() const;
    void expect(char character);
    bool startsWith(QByteArrayView prefix) const;
    char peek() const;

    QByteArrayView text_;
    const QString& fileName_;
    qsizetype position_ = 0;
    std::vector<QByteArrayView> openElements_;
    bool pendingEnd_ = false;
    bool seenRoot_ = false;
    QByteArrayView elementName_;
    qsizetype elementOffset_ = 0;
    std::vector<Attribute> attributes_;
};

}  // namespace zephrane
