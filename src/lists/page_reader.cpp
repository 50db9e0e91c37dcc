#include "lists/page_reader.h"

#include "chart/chart_layout.h"
#include "core/error.h"
#include "lists/page_columns.h"

#include <libxml/HTMLparser.h>
#include <libxml/parserInternals.h>

#include <QList>

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

namespace zephrane::lists {
namespace {

// No cell that a chart can hold comes near; a longer one is kept to this and refused as too
// long for the chart's line.
constexpr qsizetype maxCellBytes = 64 * 1024;
constexpr QByteArrayView pngDataUri = "data:image/png;base64,";

bool isNamed(const xmlChar* name, const char* wanted) {
    return xmlStrcasecmp(name, reinterpret_cast<const xmlChar*>(wanted)) == 0;
}

const char* attribute(const xmlChar** attributes, const char* wanted) {
    for (const xmlChar** at = attributes; at && at[0]; at += 2) {
        if (isNamed(at[0], wanted)) return at[1] ? reinterpret_cast<const char*>(at[1]) : "";
    }
    return nullptr;
}

bool hasClass(const xmlChar** attributes, QByteArrayView wanted) {
    const char* classes = attribute(attributes, "class");
    if (!classes) return false;
    for (QByteArrayView name : QByteArrayView(classes).toByteArray().split(' ')) {
        if (name == wanted) return true;
    }
    return false;
}

// The page read a megabyte at a time: the parser asks for a few kilobytes at a time, and a
// system call for each was a tenth of the reading.
class LargeReads {
  public:
    // No larger than the file: small pages need no megabyte.
    LargeReads(int descriptor, qint64 begin, qint64 size)
        : descriptor_(descriptor),
          offset_(begin),
          buffer_(qsizetype(std::clamp<qint64>(size, 4096, 1024 * 1024)), Qt::Uninitialized) {}
    // The parser's read callback.
    static int read(void* context, char* out, int length) {
        return static_cast<LargeReads*>(context)->readInto(out, length);
    }
    // The system's reason when a read failed, or 0.
    int failure() const { return failure_; }

  private:
    int readInto(char* out, int length) {
        if (at_ == end_) {
            ssize_t got = 0;
            do {
                got = ::pread(descriptor_, buffer_.data(), size_t(buffer_.size()), offset_);
            } while (got < 0 && errno == EINTR);
            if (got < 0) {
                failure_ = errno;
                return -1;
            }
            at_ = 0;
            end_ = got;
            offset_ += got;
        }
        const qsizetype count = qMin<qsizetype>(length, end_ - at_);
        std::memcpy(out, buffer_.constData() + at_, size_t(count));
        at_ += count;
        return int(count);
    }

    int descriptor_;
    qint64 offset_;
    QByteArray buffer_;
    qsizetype at_ = 0;
    qsizetype end_ = 0;
    int failure_ = 0;
};

class PageReader {
  public:
    PageReader(qint64 size, int list, const PagePart& part, const ListListener& listener)
        : size_(size), list_(list), part_(part), listener_(listener) {}

    PartRead read(int descriptor);

  private:
    static PageReader& of(void* context) { return *static_cast<PageReader*>(context); }
    static void started(void* context, const xmlChar* name, const xmlChar** attributes) {
        of(context).start(name, attributes);
    }
    static void ended(void* context, const xmlChar* name) { of(context).end(name); }
    static void text(void* context, const xmlChar* characters, int length) {
        of(context).addText(characters, length);
    }
    static void noteError(void* context, xmlErrorPtr error) { of(context).parserError(*error); }

    void parserError(const xmlError& error);
    void start(const xmlChar* name, const xmlChar** attributes);
    void end(const xmlChar* name);
    void addText(const xmlChar* characters, int length);
    void startCell(bool isHead, const xmlChar** attributes);
    void endCell();
    void endRow();
    // Whether the parser closes an element only because the file ended inside it.
    bool endsCut(const xmlChar* name) const;
    void cut(const char* inside);
    void problem(qint64 line, const QString& number, const QString& what);
    void stop();
    qint64 line() const { return part_.lines + context_->input->line; }
    // Where the parser stands in the file.
    qint64 position() const {
        return part_.begin + qint64(context_->input->consumed) +
               (context_->input->cur - context_->input->base);
    }
    PageColumn columnAt(int column) const {
        return size_t(column) < columns_.size() ? columns_[size_t(column)] : PageColumn();
    }

    qint64 size_;
    int list_;
    const PagePart& part_;
    const ListListener& listener_;
    qint64 leftAt_ = -1;
    htmlParserCtxtPtr context_ = nullptr;
    bool stopped_ = false;

    int nestedTables_ = 0;             // tables inside a cell, whose rows are not the list's
    std::vector<PageColumn> columns_;  // by column, from the last caption row
    bool captionsSeen_ = false;
    qsizetype rows_ = 0;

    bool inRow_ = false;
    qint64 rowLine_ = 0;
    int nextColumn_ = 0;
    bool rowHasData_ = false;  // it has <td> cells
    bool rowIsGroupHead_ = false;
    std::vector<QByteArray> captions_;  // a head row's texts, by column
    QByteArray number_, code_, name_;
    ListRow row_;

    bool inCell_ = false;
    bool cellIsHead_ = false;
    int cellColumn_ = 0;
    QByteArray cellText_;

    QString lastWholeNumber_;
    qint64 lastWholeLine_ = 0;
};

PartRead PageReader::read(int descriptor) {
    static std::once_flag initialised;
    std::call_once(initialised, xmlInitParser);
    htmlSAXHandler handler{};
    handler.startElement = started;
    handler.endElement = ended;
    handler.characters = text;
    handler.cdataBlock = text;
    handler.serror = noteError;
    handler.initialized = XML_SAX2_MAGIC;
    context_ = htmlNewParserCtxt();
    if (!context_) throw std::bad_alloc();
    std::memcpy(context_->sax, &handler, sizeof handler);
    context_->userData = this;
    htmlCtxtUseOptions(context_, HTML_PARSE_NONET | HTML_PARSE_NOIMPLIED | HTML_PARSE_NOERROR |
                                     HTML_PARSE_NOWARNING | HTML_PARSE_IGNORE_ENC);
    // Saved pages are UTF-8 whatever their markup declares, and are read as they are, without
    // a conversion: left to itself the parser would take a page without a declaration for
    // Latin-1. The file is the caller's; it is read from where it stands and left open.
    LargeReads reads(descriptor, part_.begin, size_ - part_.begin);
    xmlParserInputBufferPtr buffer =
        xmlParserInputBufferCreateIO(LargeReads::read, nullptr, &reads, XML_CHAR_ENCODING_UTF8);
    xmlParserInputPtr input =
        buffer ? xmlNewIOInputStream(context_, buffer, XML_CHAR_ENCODING_UTF8) : nullptr;
    if (!input) {
        xmlFreeParserInputBuffer(buffer);
        htmlFreeParserCtxt(context_);
        throw std::bad_alloc();
    }
    inputPush(context_, input);
    htmlParseDocument(context_);
    xmlFreeDoc(context_->myDoc);
    htmlFreeParserCtxt(context_);
    context_ = nullptr;
    if (reads.failure() != 0) {
        problem(
            0, QString(),
            QStringLiteral("The page cannot be read. %1").arg(qt_error_string(reads.failure())));
        return {};
    }
    const PartRead read{captionsSeen_, rows_, leftAt_};
    // A part's findings are the page's only with the other part's.
    if (stopped_ || part_.handOver) return read;
    if (const std::optional<QString> empty = emptyPageProblem(captionsSeen_, rows_))
        problem(0, QString(), *empty);
    return read;
}

void PageReader::parserError(const xmlError& error) {
    // libxml2's complaints about markup are not the list's problems; the ones that matter are
    // found from what the page holds. Bytes that are not UTF-8 are one: the parser would go on
    // reading the rest of the page as Latin-1.
    if (stopped_ || error.code != XML_ERR_INVALID_ENCODING) return;
    problem(part_.lines + error.line, inRow_ ? QString::fromUtf8(number_).trimmed() : QString(),
            QStringLiteral("The page is not UTF-8 here: its bytes are no character"));
    stop();
}

void PageReader::start(const xmlChar* name, const xmlChar** attributes) {
    if (stopped_) return;
    if (isNamed(name, "table")) {
        if (inCell_) ++nestedTables_;
        return;
    }
    if (nestedTables_ > 0) return;
    if (isNamed(name, "tr")) {
        if (part_.handOver && !part_.second) {
            const qint64 handOver = part_.handOver->load();
            if (handOver >= 0 && position() > handOver) {
                leftAt_ = position();
                return stop();
            }
        }
        inRow_ = true;
        rowLine_ = line();
        nextColumn_ = 0;
        rowHasData_ = rowIsGroupHead_ = false;
        captions_.clear();
        number_.clear();
        code_.clear();
        name_.clear();
        row_ = ListRow();
        row_.line = rowLine_;
        row_.at = position();
    } else if (inRow_ && (isNamed(name, "td") || isNamed(name, "th"))) {
        startCell(isNamed(name, "th"), attributes);
    } else if (inCell_ && isNamed(name, "img")) {
        const PageColumn column = columnAt(cellColumn_);
        const char* source = attribute(attributes, "src");
        if (cellIsHead_ || column.kind != PageColumn::Vendor || !source) return;
        QByteArray& picture = row_.pictures[size_t(column.vendor)];
        if (picture.isEmpty() && QByteArrayView(source).startsWith(pngDataUri))
            picture = QByteArray(source + pngDataUri.size());
    }
}

void PageReader::startCell(bool isHead, const xmlChar** attributes) {
    inCell_ = true;
    cellIsHead_ = isHead;
    cellColumn_ = nextColumn_;
    cellText_.clear();
    const char* span = attribute(attributes, "colspan");
    nextColumn_ += span ? qBound(1, QByteArray(span).trimmed().toInt(), 1000) : 1;
    if (isHead && (hasClass(attributes, "bighead") || hasClass(attributes, "mediumhead")))
        rowIsGroupHead_ = true;
    if (!isHead) rowHasData_ = true;
}

void PageReader::addText(const xmlChar* characters, int length) {
    if (!inCell_ || nestedTables_ > 0 || stopped_) return;
    cellText_.append(reinterpret_cast<const char*>(characters),
                     qMin<qsizetype>(length, maxCellBytes - cellText_.size()));
}

void PageReader::end(const xmlChar* name) {
    if (stopped_) return;
    if (isNamed(name, "table")) {
        if (nestedTables_ > 0) {
            --nestedTables_;
        } else if (endsCut(name)) {
            cut("the table");
        }
        return;
    }
    if (nestedTables_ > 0) return;
    if (isNamed(name, "td") || isNamed(name, "th")) {
        if (!inCell_) return;
        if (endsCut(name)) return cut("a row");
        endCell();
    } else if (isNamed(name, "tr") && inRow_) {
        if (endsCut(name)) return cut("a row");
        endRow();
    }
}

void PageReader::endCell() {
    inCell_ = false;
    if (cellIsHead_) {
        if (captions_.size() <= size_t(cellColumn_)) captions_.resize(size_t(cellColumn_) + 1);
        captions_[size_t(cellColumn_)] = cellText_;
        return;
    }
    switch (columnAt(cellColumn_).kind) {
        case PageColumn::Number:
            number_ = cellText_;
            break;
        case PageColumn::Code:
            code_ = cellText_;
            break;
        case PageColumn::Name:
            name_ = cellText_;
            break;
        default:
            break;
    }
}

void PageReader::endRow() {
    inRow_ = false;
    if (!rowHasData_) {
        if (rowIsGroupHead_) return;
        std::vector<PageColumn> columns;
        bool hasCode = false;
        for (const QByteArray& caption : captions_) {
            columns.push_back(pageColumnOf(QString::fromUtf8(caption)));
            hasCode = hasCode || columns.back().kind == PageColumn::Code;
        }
        if (hasCode) {
            if (part_.second && !captionsSeen_) part_.handOver->store(position());
            columns_ = std::move(columns);
            captionsSeen_ = true;
        }
        return;
    }
    // The second part's rows before its first caption row are the first part's.
    if (columns_.empty()) return;
    const bool hasPicture =
        std::any_of(row_.pictures.begin(), row_.pictures.end(),
                    [](const QByteArray& picture) { return !picture.isEmpty(); });
    // A row with nothing of an emoji in it is a spacer, not an emoji without a code.
    if (number_.trimmed().isEmpty() && code_.trimmed().isEmpty() && name_.trimmed().isEmpty() &&
        !hasPicture)
        return;
    const QString number = QString::fromUtf8(number_).trimmed();
    ++rows_;
    lastWholeNumber_ = number;
    lastWholeLine_ = rowLine_;
    row_.number = number;
    row_.code = QString::fromUtf8(code_).trimmed();
    row_.name = QString::fromUtf8(name_).trimmed();
    listener_.row(std::move(row_));
    if (!listener_.goOn(position() - part_.begin)) stop();
}

bool PageReader::endsCut(const xmlChar* name) const {
    // The parser closes what is open when the file ends; an element the file really closes
    // ends with its end tag, which is then the last thing read.
    const xmlParserInputPtr input = context_->input;
    if (input->cur < input->end || part_.begin + xmlByteConsumed(context_) < size_) return false;
    QByteArray tail =
        QByteArray(reinterpret_cast<const char*>(input->base), input->cur - input->base)
            .right(64)
            .trimmed()
            .toLower();
    tail.replace(' ', QByteArray());
    return !tail.endsWith("</" + QByteArray(reinterpret_cast<const char*>(name)).toLower() + '>');
}

void PageReader::cut(const char* inside) {
    QString where = QLatin1StringView(inside);
    const PageColumn column = columnAt(cellColumn_);
    if (inCell_ && !cellIsHead_ && column.kind == PageColumn::Vendor)
        where += QStringLiteral(", in its %1 picture").arg(chart::vendorName(column.vendor));
    const QString last = lastWholeLine_ > 0
                             ? QStringLiteral("the last whole row is \u2116 %1 on line %2")
                                   .arg(quoted(lastWholeNumber_))
                                   .arg(lastWholeLine_)
                             : QStringLiteral("it has no whole row");
    problem(inRow_ ? rowLine_ : line(), inRow_ ? QString::fromUtf8(number_).trimmed() : QString(),
            QStringLiteral("The page ends inside %1, as a download cut short does; %2")
                .arg(where, last));
    stop();
}

void PageReader::problem(qint64 line, const QString& number, const QString& what) {
    listener_.problem({list_, line, number, what});
}

void PageReader::stop() {
    stopped_ = true;
    xmlStopParser(context_);
}

}  // namespace

std::optional<QString> emptyPageProblem(bool captionsSeen, qsizetype rows) {
    if (!captionsSeen) {
        return QStringLiteral(
            "The page holds no emoji list: no table row has the captions "
            "\"Code\" and \"CLDR Short Name\"");
    }
    if (rows == 0) return QStringLiteral("The page's emoji table has no emoji rows");
    return std::nullopt;
}

void readListPage(int descriptor, qint64 size, int list, const ListListener& listener) {
    const PagePart whole;
    PageReader(size, list, whole, listener).read(descriptor);
}

PartRead readListPagePart(int descriptor, qint64 size, int list, const PagePart& part,
                          const ListListener& listener) {
    return PageReader(size, list, part, listener).read(descriptor);
}

}  // namespace zephrane::lists
