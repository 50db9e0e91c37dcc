#include "source_table/text_table.h"

#include "platform/file_access/read_file.h"
#include "platform/text_decoding/text_decoding.h"

namespace zephrane {

TextTable cutIntoLines(QString text) {
    if (text.isEmpty()) return {};
    // CR LF and lone CR become LF, in place; text without CR is left as it is.
    if (qsizetype cr = text.indexOf(u'\r'); cr >= 0) {
        QChar* data = text.data();
        const qsizetype size = text.size();
        qsizetype out = cr;
        for (qsizetype in = cr; in < size; ++in) {
            if (data[in] == u'\r') {
                data[out++] = u'\n';
                if (in + 1 < size && data[in + 1] == u'\n') ++in;
            } else {
                data[out++] = data[in];
            }
        }
        text.truncate(out);
    }
    if (text.endsWith(u'\n')) text.chop(1);
    TextTable table;
    table.lineCount = text.count(u'\n') + 1;
    table.text = std::move(text);
    return table;
}

TextTable loadTextTable(const QString& path) {
    return cutIntoLines(decodeText(readWholeFile(path)));
}

}  // namespace zephrane
