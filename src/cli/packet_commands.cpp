#include "cli/commands.h"
#include "cli/output.h"
#include "core/emoji_fields.h"
#include "core/error.h"
#include "core/write_target.h"
#include "packet/packet_file.h"

#include <QDir>
#include <QSaveFile>
#include <QSet>
#include <QStringList>

#include <openssl/evp.h>

namespace zephrane::batch {
namespace {

// OpenSSL's SHA-256 uses the processor's SHA instructions where there are some: a dump of a
// large file is then as fast as the hash can be.
QString sha256Hex(const QByteArray& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.constData(), size_t(bytes.size()), digest, &length, EVP_sha256(),
                   nullptr) != 1)
        throw Error(QStringLiteral("SHA-256 could not be computed"));
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
}

// Writes a file whose name the program made: never through a link that is already there.
void writeFile(const QString& path, const QByteArray& bytes) {
    checkWriteTarget(path, LinkPolicy::Refuse);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        file.write(bytes) != bytes.size() || !file.commit())
        throw Error(cannotCreateFileMessage(path, file.errorString()));
}

}  // namespace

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

void dump(const QString& file, const Output& output) {
    // The records go by one at a time; only the lines are kept, so that a damaged file prints
    // nothing.
    const RecordSet emojis = makeViewerSet();
    QByteArray lines = "No\tCode\tName\tImageBytes\tImageSHA256\n";
    forEachRecord(emojis, file, [&lines](const Record& record) {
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
                image.isNull() ? QStringLiteral("\\N") : sha256Hex(image.bytes())}
                .join(u'\t');
        lines += line.toUtf8() + '\n';
    });
    std::fwrite(lines.constData(), 1, size_t(lines.size()), output.out);
}

void convert(const QString& in, const QString& out) {
    RecordSet packet(QStringLiteral("Loaded file"), {});
    loadFromFile(packet, in);
    saveToFile(packet, out);
}

void extract(const QString& file, const QString& folder, const Output& output) {
    RecordSet emojis = makeViewerSet();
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
        for (int repeat = 2; used.contains(name); ++repeat)
            name = QStringLiteral("%1_%2.png").arg(base).arg(repeat);
        used.insert(name);
        writeFile(target.filePath(name), record[imageField].bytes());
        reportProgress(output, "record", qsizetype(position) + 1, qsizetype(records.size()));
    }
}

}  // namespace zephrane::batch
