#include "lists/page_reader.h"

#include "chart/chart_layout.h"
#include "core/error.h"
#include "core/utf8.h"
#include "lists/page_columns.h"
#include "pictures/picture_folder.h"

#include <libxml/HTMLparser.h>
#include <libxml/SAX2.h>

#include <QList>

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace zephrane::lists {
namespace {

// No cell that a chart can hold comes near; a longer one is kept to this and refused as too
// long for the chart's line.
constexpr qsizetype maxCellBytes = 64 * 1024;
// Enough of the page's end to see whether it closes an element with its end tag.
constexpr qsizetype tailBytes = 64;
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

// Whether a cell's text is a row's № ("12").
bool isNumber(const QByteArray& text) {
    const QByteArray number = text.trimmed();
    return !number.isEmpty() &&
           std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool hasClass(const xmlChar** attributes, QByteArrayView wanted) {
    const char* classes = attribute(attributes, "class");
    if (!classes) return false;
    for (QByteArrayView name : QByteArrayView(classes).toByteArray().split(' ')) {
        if (name == wanted) return true;
    }
    return false;
}

// What the file is, to tell whether it changed while it was read.
struct FileState {
    qint64 size = -1;
    qint64 seconds = 0;
    qint64 nanoseconds = 0;
    bool operator==(const FileState&) const = default;
};

FileState stateOf(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) return {};
    return {status.st_size, status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
}

struct NamedColumn {
    int column;
    PageColumn caption;
};

class PageReader {
  public:
    PageReader(qint64 size, int list, const ListListener& listener)
        : size_(size), list_(list), listener_(listener) {}

    void read(int descriptor);

  private:
    static PageReader& of(void* context) { return *static_cast<PageReader*>(context); }
    static void started(void* context, const xmlChar* name, const xmlChar** attributes) {
        of(context).start(name, attributes);
    }
    static void ended(void* context, const xmlChar* name) { of(context).end(name); }
    static void text(void* context, const xmlChar* characters, int length) {
        of(context).addText(characters, length);
    }

    // The parser's read callback: the page up to its end or the first byte that no page holds.
    static int readInput(void* context, char* out, int length) {
        return of(context).readInto(out, length);
    }
    int readInto(char* out, int length);
    // Reads the next piece of the page into the buffer; false when nothing more is to be fed.
    bool readPiece();
    // `number`: the № of the row that the byte stands in, when it is known.
    void brokenProblem(const QString& number = QString());
    void start(const xmlChar* name, const xmlChar** attributes);
    void end(const xmlChar* name);
    void addText(const xmlChar* characters, int length);
    void startCell(bool isHead, const xmlChar** attributes);
    void endCell();
    void endRow();
    // A caption row with a code column: its columns, once checked.
    void takeCaptions();
    // Rows inside a table inside a cell.
    void strayStart(const xmlChar* name);
    void strayEnd(const xmlChar* name);
    // Whether the parser closes an element only because the file ended inside it.
    bool endsCut(const xmlChar* name) const;
    void cut(const char* inside);
    void tooDeep();
    // A problem of the bytes at `at`, which the parser never read as the page.
    void unreadBytes(qint64 at, const QString& number, const QString& what);
    QString lastWholeRow() const;
    // The № of the row being read; empty outside a row.
    QString openRowNumber() const {
        return inRow_ ? QString::fromUtf8(number_).trimmed() : QString();
    }
    void problem(qint64 line, const QString& number, const QString& what);
    void stop();
    qint64 line() const { return xmlSAX2GetLineNumber(context_); }
    // What the parser was given and has not parsed yet; the bytes given are counted here
    // (fed_), as libxml2's count of the bytes it consumed is deprecated from 2.14.
    qint64 unparsedBytes() const {
        const xmlParserInput* input = context_->input;
        return input ? input->end - input->cur : 0;
    }
    PageColumn columnAt(int column) const {
        const auto found = std::lower_bound(
            columns_.begin(), columns_.end(), column,
            [](const NamedColumn& named, int wanted) { return named.column < wanted; });
        return found != columns_.end() && found->column == column ? found->caption : PageColumn();
    }

    qint64 size_;
    int list_;
    const ListListener& listener_;
    htmlParserCtxtPtr context_ = nullptr;
    bool stopped_ = false;
    int descriptor_ = -1;
    QByteArray buffer_;
    qsizetype at_ = 0, end_ = 0;  // what of the buffer the parser has not had
    qint64 offset_ = 0;           // where the next read starts
    qint64 fed_ = 0;              // the bytes given to the parser
    QByteArray tail_;             // the last of them
    bool ended_ = false;          // the file's end was read
    // Where the first byte that no page holds stands, a NUL or one that is not UTF-8; the
    // parser is given the page up to it.
    qint64 brokenAt_ = -1;
    bool brokenByNul_ = false;
    int readFailure_ = 0;
    int depth_ = 0;  // the elements open

    int nestedTables_ = 0;           // tables inside a cell, whose rows are not the list's
    bool tableHasCaptions_ = false;  // the table open at the top has a caption row
    // A row of a table inside a cell: whether it has a number cell, which no such row should.
    qint64 strayLine_ = 0;
    bool inStrayCell_ = false;
    QByteArray strayText_, strayNumber_;
    // The columns that the last caption row names, in their order; only these are kept, as a
    // row may span a hundred million columns.
    std::vector<NamedColumn> columns_;
    bool captionsSeen_ = false;
    qsizetype rows_ = 0;

    bool inRow_ = false;
    qint64 rowLine_ = 0;
    int nextColumn_ = 0;
    bool rowHasData_ = false;  // it has <td> cells
    bool rowIsGroupHead_ = false;
    std::vector<NamedColumn> captions_;  // a head row's, as they come
    QByteArray number_, code_, name_;
    ListRow row_;

    bool inCell_ = false;
    bool cellIsHead_ = false;
    int cellColumn_ = 0;
    QByteArray cellText_;

    QString lastWholeNumber_;
    qint64 lastWholeLine_ = 0;
};

void PageReader::read(int descriptor) {
    static std::once_flag initialised;
    std::call_once(initialised, xmlInitParser);
    htmlSAXHandler handler{};
    handler.startElement = started;
    handler.endElement = ended;
    handler.characters = text;
    handler.cdataBlock = text;
    handler.initialized = XML_SAX2_MAGIC;
    context_ = htmlNewParserCtxt();
    if (!context_) throw std::bad_alloc();
    std::memcpy(context_->sax, &handler, sizeof handler);
    context_->userData = this;
    descriptor_ = descriptor;
    // Room for a whole character, which a piece never ends inside.
    buffer_ =
        QByteArray(qsizetype(std::clamp<qint64>(size_, 4, listPageReadBytes)), Qt::Uninitialized);
    const FileState before = stateOf(descriptor);
    // One parser reads the page from its start to its end, pulling it through readInput: fed in
    // pieces, libxml2 2.9's HTML parser keeps every piece, and memory would grow with the page.
    // Saved pages are UTF-8 whatever their markup declares, and are read as they are, without
    // a conversion. The file is the caller's; it is read from its start and left open.
    // Nothing here rests on libxml2's error reports, which each release gives differently:
    // what the parser reads is checked before it has it, and it goes on past markup errors,
    // ending a script only at its own end tag as browsers and libxml2 2.14 do. Its length
    // limits are lifted so that a picture up to the program's own limit is read on every
    // release (2.12 stops at an attribute of 10 MB).
    xmlFreeDoc(htmlCtxtReadIO(context_, readInput, nullptr, this, nullptr, "UTF-8",
                              HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOIMPLIED |
                                  HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                  HTML_PARSE_IGNORE_ENC | int(XML_PARSE_HUGE)));
    htmlFreeParserCtxt(context_);
    context_ = nullptr;
    if (readFailure_ != 0) {
        problem(0, QString(),
                QStringLiteral("The page cannot be read. %1").arg(qt_error_string(readFailure_)));
        return;
    }
    // A reading stopped on a problem has told it; one cancelled tells nothing.
    if (stopped_) return;
    if (brokenAt_ >= 0) {
        brokenProblem();
    } else if (before.size != size_ || stateOf(descriptor) != before) {
        problem(0, QString(),
                QStringLiteral("The page changed while it was read (its size or its time of "
                               "change is not what it was at the start); %1")
                    .arg(lastWholeRow()));
    } else if (!ended_ || fed_ != size_) {
        unreadBytes(fed_, QString(),
                    QStringLiteral("The HTML parser did not read the page past byte %1 of %2")
                        .arg(counted(fed_), counted(size_)));
    } else if (!captionsSeen_) {
        problem(0, QString(),
                QStringLiteral("The page holds no emoji list: no table row has the captions "
                               "\"Code\" and \"CLDR Short Name\""));
    } else if (rows_ == 0) {
        problem(0, QString(), QStringLiteral("The page's emoji table has no emoji rows"));
    }
}

int PageReader::readInto(char* out, int length) {
    if (at_ == end_ && (ended_ || brokenAt_ >= 0 || readFailure_ != 0 || !readPiece()))
        return readFailure_ != 0 ? -1 : 0;
    const qsizetype count = qMin<qsizetype>(length, end_ - at_);
    std::memcpy(out, buffer_.constData() + at_, size_t(count));
    at_ += count;
    fed_ += count;
    tail_.append(QByteArrayView(out, count).last(qMin<qsizetype>(count, tailBytes)));
    tail_ = tail_.right(tailBytes);
    return int(count);
}

bool PageReader::readPiece() {
    ssize_t got = 0;
    do {
        got = ::pread(descriptor_, buffer_.data(), size_t(buffer_.size()), offset_);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        readFailure_ = errno;
        return false;
    }
    if (got == 0) {
        ended_ = true;
        return false;
    }
    // The parser ends the page at a NUL byte without a word, and each libxml2 release does
    // something else with bytes that are not UTF-8, not always with a report (2.12 reads them
    // as Latin-1, 2.13 stops calling back, 2.14 puts U+FFFD in their place); no page holds
    // either. The parser is given what comes before, to name the last whole row.
    const QByteArrayView piece(buffer_.constData(), got);
    const qsizetype nul = piece.indexOf('\0');
    // A character that the piece ends inside is read whole with the next piece. Alone in a
    // piece, which is then shorter than the buffer, it is one that the page's end cuts.
    const int unfinished = nul < 0 ? unfinishedUtf8Tail(piece) : 0;
    qsizetype whole = nul < 0 ? got - unfinished : nul;
    const qsizetype invalid = whole == 0 && unfinished > 0 ? 0 : invalidUtf8At(piece.first(whole));
    if (invalid >= 0 || nul >= 0) {
        whole = invalid >= 0 ? invalid : nul;
        brokenAt_ = offset_ + whole;
        brokenByNul_ = invalid < 0;
    }
    at_ = 0;
    end_ = whole;
    offset_ += whole;
    return end_ > 0;
}

void PageReader::brokenProblem(const QString& number) {
    unreadBytes(
        brokenAt_, number,
        (brokenByNul_ ? QStringLiteral("The page holds a NUL byte at byte %1, which no page "
                                       "holds (a download cut short leaves them)")
                      : QStringLiteral("The page is not UTF-8 here: byte %1 is no "
                                       "character's"))
            .arg(counted(brokenAt_)));
}

void PageReader::unreadBytes(qint64 at, const QString& number, const QString& what) {
    qint64 line = 1;
    QByteArray chunk(qsizetype(std::clamp<qint64>(at, 1, listPageReadBytes)), Qt::Uninitialized);
    for (qint64 done = 0; done < at;) {
        const ssize_t got =
            ::pread(descriptor_, chunk.data(), size_t(qMin<qint64>(chunk.size(), at - done)), done);
        if (got <= 0) break;
        line += QByteArrayView(chunk).first(got).count('\n');
        done += got;
    }
    problem(line, number, what + QStringLiteral("; ") + lastWholeRow());
    stopped_ = true;
}

QString PageReader::lastWholeRow() const {
    return lastWholeLine_ > 0 ? QStringLiteral("the last whole row is \u2116 %1 on line %2")
                                    .arg(quoted(lastWholeNumber_))
                                    .arg(lastWholeLine_)
                              : QStringLiteral("it has no whole row");
}

void PageReader::start(const xmlChar* name, const xmlChar** attributes) {
    if (stopped_) return;
    if (++depth_ > listPageMostOpenElements) return tooDeep();
    if (isNamed(name, "table")) {
        if (inCell_) {
            ++nestedTables_;
        } else if (!inRow_) {
            tableHasCaptions_ = false;
        }
        return;
    }
    if (nestedTables_ > 0) return strayStart(name);
    if (isNamed(name, "tr")) {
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
    } else if (inRow_ && (isNamed(name, "td") || isNamed(name, "th"))) {
        startCell(isNamed(name, "th"), attributes);
    } else if (inCell_ && isNamed(name, "img")) {
        const PageColumn column = columnAt(cellColumn_);
        const char* source = attribute(attributes, "src");
        if (cellIsHead_ || column.kind != PageColumn::Vendor || !source) return;
        QByteArray& picture = row_.pictures[size_t(column.vendor)];
        if (!picture.isEmpty() || !QByteArrayView(source).startsWith(pngDataUri)) return;
        const QByteArrayView base64(source + pngDataUri.size());
        if (base64.size() / 4 * 3 > maxPictureFileBytes) {
            problem(rowLine_, QString::fromUtf8(number_).trimmed(),
                    QStringLiteral("The %1 picture is larger than %2 bytes, the largest picture "
                                   "the program reads")
                        .arg(chart::vendorName(column.vendor), counted(maxPictureFileBytes)));
            return;
        }
        picture = base64.toByteArray();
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
    if (stopped_) return;
    if (nestedTables_ > 0) {
        if (inStrayCell_ && strayText_.size() < 64)
            strayText_.append(reinterpret_cast<const char*>(characters), qMin(length, 64));
        return;
    }
    if (!inCell_) return;
    cellText_.append(reinterpret_cast<const char*>(characters),
                     qMin<qsizetype>(length, maxCellBytes - cellText_.size()));
}

void PageReader::end(const xmlChar* name) {
    if (stopped_) return;
    --depth_;
    if (isNamed(name, "table")) {
        if (nestedTables_ > 0) {
            --nestedTables_;
        } else if (endsCut(name)) {
            cut("the table");
        }
        return;
    }
    if (nestedTables_ > 0) return strayEnd(name);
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
        const PageColumn caption = pageColumnOf(QString::fromUtf8(cellText_));
        if (caption.kind != PageColumn::Ignored) captions_.push_back({cellColumn_, caption});
        return;
    }
    // Without columns, the first cell that holds a number stands for the row's №.
    if ((columns_.empty() || !tableHasCaptions_) && number_.isEmpty() && isNumber(cellText_)) {
        number_ = cellText_;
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
        if (std::any_of(captions_.begin(), captions_.end(), [](const NamedColumn& named) {
                return named.caption.kind == PageColumn::Code;
            })) {
            columns_ = std::move(captions_);
            takeCaptions();
        }
        return;
    }
    if (columns_.empty() || !tableHasCaptions_) {
        // Rows before the emoji table's captions or in a table without them have no columns;
        // one that looks like an emoji's is told, not passed over.
        if (isNumber(number_))
            problem(rowLine_, QString::fromUtf8(number_).trimmed(),
                    columns_.empty()
                        ? QStringLiteral("The row stands before the first caption row, which "
                                         "names its columns")
                        : QStringLiteral("The row is in a table without the caption row that "
                                         "names the emoji table's columns"));
        return;
    }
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
    if (!listener_.goOn(fed_)) stop();
}

void PageReader::takeCaptions() {
    captionsSeen_ = true;
    tableHasCaptions_ = true;
    std::array<int, chart::vendorCount> firstColumn;
    firstColumn.fill(-1);
    std::array<bool, chart::vendorCount> told{};
    bool hasName = false;
    for (const auto& [column, caption] : columns_) {
        hasName = hasName || caption.kind == PageColumn::Name;
        if (caption.kind != PageColumn::Vendor) continue;
        int& first = firstColumn[size_t(caption.vendor)];
        if (first < 0) {
            first = column;
        } else if (!std::exchange(told[size_t(caption.vendor)], true)) {
            problem(rowLine_, QString(),
                    QStringLiteral("The caption row names %1 twice, in columns %2 and %3")
                        .arg(chart::vendorName(caption.vendor))
                        .arg(first + 1)
                        .arg(column + 1));
        }
    }
    if (!hasName) {
        problem(rowLine_, QString(),
                QStringLiteral("The caption row has no \"CLDR Short Name\" column"));
    }
}

void PageReader::strayStart(const xmlChar* name) {
    if (nestedTables_ > 1) return;
    if (isNamed(name, "tr")) {
        strayLine_ = line();
        strayNumber_.clear();
    } else if (isNamed(name, "td")) {
        inStrayCell_ = true;
        strayText_.clear();
    }
}

void PageReader::strayEnd(const xmlChar* name) {
    if (nestedTables_ > 1) return;
    if (isNamed(name, "td") && inStrayCell_) {
        inStrayCell_ = false;
        if (strayNumber_.isEmpty() && isNumber(strayText_)) strayNumber_ = strayText_;
    } else if (isNamed(name, "tr") && !strayNumber_.isEmpty()) {
        problem(strayLine_, QString::fromUtf8(strayNumber_).trimmed(),
                QStringLiteral("The row is in a table inside a cell of the row on line %1, "
                               "not in the emoji table")
                    .arg(rowLine_));
        strayNumber_.clear();
    }
}

bool PageReader::endsCut(const xmlChar* name) const {
    // The parser closes what is open when the file ends; an element the file really closes
    // ends with its end tag, which is then the last thing read.
    if ((!ended_ && brokenAt_ < 0) || unparsedBytes() > 0) return false;
    QByteArray tail = tail_.trimmed().toLower();
    tail.replace(' ', QByteArray());
    return !tail.endsWith("</" + QByteArray(reinterpret_cast<const char*>(name)).toLower() + '>');
}

void PageReader::cut(const char* inside) {
    if (brokenAt_ >= 0) return brokenProblem(openRowNumber());
    QString where = QLatin1StringView(inside);
    const PageColumn column = columnAt(cellColumn_);
    if (inCell_ && !cellIsHead_ && column.kind == PageColumn::Vendor)
        where += QStringLiteral(", in its %1 picture").arg(chart::vendorName(column.vendor));
    problem(inRow_ ? rowLine_ : line(), openRowNumber(),
            QStringLiteral("The page ends inside %1, as a download cut short does; %2")
                .arg(where, lastWholeRow()));
    stop();
}

void PageReader::tooDeep() {
    problem(line(), openRowNumber(),
            QStringLiteral("The page has more than %1 elements open inside one another here, "
                           "deeper than browsers build; %2")
                .arg(listPageMostOpenElements)
                .arg(lastWholeRow()));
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

void readListPage(int descriptor, qint64 size, int list, const ListListener& listener) {
    PageReader(size, list, listener).read(descriptor);
}

}  // namespace zephrane::lists
