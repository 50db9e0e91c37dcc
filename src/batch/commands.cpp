/*
 * Carries out the batch tool's commands without a window. Generating takes a chart through text,
 * grid and record set to a file; the other commands begin by loading a data-packet file into a
 * record set, then list it, save it again or write out its pictures. Failures leave as exceptions
 * for the caller to report. Results and progress go to separate streams, so a listing can be piped
 * on while progress stays on the terminal.
 */
#include "batch/commands.h"

#include "export/generation.h"
#include "export/vendor.h"
#include "platform/error/error.h"
#include "platform/record_engine/record_set.h"
#include "record_set/data_packet_file.h"
#include "record_set/emoji_record_sets.h"
#include "source_table/image_name_markup.h"
#include "source_table/source_grid.h"
#include "source_table/table_split.h"
#include "source_table/text_table.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSaveFile>
#include <QSet>

namespace zephrane::batch {
namespace {

// The source grid as the window makes it: ten columns, seven rows, one fixed row and column.
constexpr int gridColumns = 10;
// Only a starting size: generate sets the row count from the chart at once.
constexpr int gridRows = 7;

// The carriage return makes each report overwrite the last on one terminal line. Only the report
// with done equal to total ends the line, and the flush shows the ones that have no line break.
void reportProgress(const Output& output, const char* what, qsizetype done, qsizetype total) {
    if (!output.progress) return;
    std::fprintf(output.progress, "\r%s %lld of %lld", what, static_cast<long long>(done),
                 static_cast<long long>(total));
    if (done == total) std::fputc('\n', output.progress);
    std::fflush(output.progress);
}

QString asFolderPrefix(const QString& folder) {
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

void writeFile(const QString& path, const QByteArray& bytes) {
    // QSaveFile writes to a temporary file and puts it in place on commit. If a step fails, the
    // temporary file is dropped and a file already at the path keeps its content.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        file.write(bytes) != bytes.size() || !file.commit()) {
        // Both values go into one arg call, so a "%2" inside the path is not taken for a
        // placeholder.
        throw Error(
            QStringLiteral("Cannot create file \"%1\". %2")
                .arg(QDir::cleanPath(QFileInfo(path).absoluteFilePath()), file.errorString()));
    }
}

}  // namespace

// Escaping the backslash keeps null and text apart: null gives \N, while a text of those same two
// characters gives \\N. Tabs and line breaks are escaped so that a record stays on one line with
// its columns in place.
QString dumpedText(const QString& text, bool isNull) {
    if (isNull) return QStringLiteral("\\N");
    QString escaped;
    escaped.reserve(text.size());
    for (QChar character : text) {
        switch (character.unicode()) {
            case u'\\':
                escaped += QStringLiteral("\\\\");
                break;
            case u'\t':
                escaped += QStringLiteral("\\t");
                break;
            case u'\n':
                escaped += QStringLiteral("\\n");
                break;
            case u'\r':
                escaped += QStringLiteral("\\r");
                break;
            default:
                escaped += character;
        }
    }
    return escaped;
}

void generate(const GenerateOptions& options, const Output& output) {
    const TextTable chart = loadTextTable(options.chart);
    // One less than the line count, as in the window: 5 lines give 4. The limit comes before the
    // cast, so a huge count cannot wrap round.
    const int rowBound = int(qMin<qsizetype>(chart.lineCount, std::numeric_limits<int>::max())) - 1;
    SourceGrid grid(gridColumns, gridRows, 1, 1);
    grid.setRowCount(rowBound);
    splitTextTable(chart.text, u'\n', rowBound, grid);
    if (options.markup) markupEmptyCells(grid, rowBound);

    RecordSet exportSet(QStringLiteral("CDS1"), exportSetFields());
    generateExportSet(exportSet, grid, rowBound, vendorColumn(options.vendorIndex),
                      asFolderPrefix(options.pictures), [&](int row, int bound) {
                          // Reports every 64th row and the last one. With a bound of 200 these are
                          // rows 0, 64, 128, 192 and 199, the last shown as "199 of 199", which
                          // ends the progress line.
                          if (row % 64 == 0 || row == bound - 1)
                              reportProgress(output, "row", row, bound - 1);
                      });
    // Saving comes last, so an error in any earlier step leaves the output file untouched.
    saveToFile(exportSet, options.out);
}

void dump(const QString& file, const Output& output) {
    RecordSet emojis(QStringLiteral("Emojis"), viewerSetFields());
    loadFromFile(emojis, file);
    // The order of these names must match the values joined below. A null picture prints \N for
    // both size and hash, while an empty one prints 0 and the hash of no bytes.
    QByteArray lines = "No\tCode\tName\tImageBytes\tImageSHA256\n";
    for (const Record& record : emojis.storedRecords()) {
        const Value& no = record[noField];
        const Value& image = record[imageField];
        const QString line =
            QStringList{
                no.isNull() ? QStringLiteral("\\N") : QString::number(no.integer()),
                dumpedText(QString::fromUtf8(record[codeField].bytes()),
                           record[codeField].isNull()),
                dumpedText(QString::fromUtf8(record[nameField].bytes()),
                           record[nameField].isNull()),
                image.isNull() ? QStringLiteral("\\N") : QString::number(image.bytes().size()),
                image.isNull() ? QStringLiteral("\\N")
                               : QString::fromLatin1(QCryptographicHash::hash(
                                                         image.bytes(), QCryptographicHash::Sha256)
                                                         .toHex())}
                .join(u'\t');
        lines += line.toUtf8() + '\n';
    }
    std::fwrite(lines.constData(), 1, size_t(lines.size()), output.out);
}

void convert(const QString& in, const QString& out) {
    // Starts with an empty field list, where dump and extract give the viewer's fields.
    RecordSet packet(QStringLiteral("Emojis"), {});
    loadFromFile(packet, in);
    saveToFile(packet, out);
}

void extract(const QString& file, const QString& folder, const Output& output) {
    RecordSet emojis(QStringLiteral("Emojis"), viewerSetFields());
    loadFromFile(emojis, file);
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Cannot create folder \"%1\"").arg(folder));
    const QDir target(folder);
    QSet<QString> used;
    const std::vector<Record>& records = emojis.storedRecords();
    for (size_t position = 0; position < records.size(); ++position) {
        const Record& record = records[position];
        if (record[imageField].isNull()) continue;
        // Names are made of the record's number only, so nothing lands outside the folder.
        const QString base = record[noField].isNull() ? QStringLiteral("null_%1").arg(position + 1)
                                                      : QString::number(record[noField].integer());
        QString name = base + QStringLiteral(".png");
        // Records may share a number: three with number 5 become 5.png, 5_2.png and 5_3.png. The
        // set knows only this run's names, so a file left in the folder by an earlier run is
        // replaced.
        for (int repeat = 2; used.contains(name); ++repeat)
            name = QStringLiteral("%1_%2.png").arg(base).arg(repeat);
        used.insert(name);
        writeFile(target.filePath(name), record[imageField].bytes());
        reportProgress(output, "record", qsizetype(position) + 1, qsizetype(records.size()));
    }
}

}  // namespace zephrane::batch
