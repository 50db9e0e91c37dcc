#include "cli/commands.h"
#include "cli/new_file_folder.h"
#include "cli/output.h"
#include "core/emoji_fields.h"
#include "core/error.h"
#include "packet/packet_file.h"

#include <QStringList>

#include <openssl/evp.h>

#include <optional>
#include <unordered_map>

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

// The names of the pictures that extract writes: a record's number, "_2", "_3", ... added for
// the second and later records of a number, or "null_<position>" for a record without one.
// Names are made of numbers only, so that none leads outside the folder.
class PictureNames {
  public:
    QString next(const Value& number, qsizetype position) {
        if (number.isNull()) return QStringLiteral("null_%1.png").arg(position);
        const int seen = ++timesSeen_[number.integer()];
        const QString base = QString::number(number.integer());
        return (seen == 1 ? base : base + u'_' + QString::number(seen)) + QStringLiteral(".png");
    }

  private:
    std::unordered_map<qint32, int> timesSeen_;  // how many records had each number so far
};

}  // namespace

QString dumpedText(const Value& value) {
    return value.isNull() ? QStringLiteral("\\N") : escapedText(value.bytes());
}

QString dumpedText(const QString& text, bool isNull) {
    return dumpedText(isNull ? Value() : Value::ofBytes(text.toUtf8()));
}

void dump(const QString& file, const Output& output) {
    // The records go by one at a time; only the lines are kept, so that a damaged file prints
    // nothing.
    QByteArray lines = "No\tCode\tName\tImageBytes\tImageSHA256\n";
    forEachRecord(makeViewerSet(), file, [&lines](const Record& record, qsizetype) {
        const Value& no = record[noField];
        const Value& image = record[imageField];
        const QString line =
            QStringList{
                no.isNull() ? QStringLiteral("\\N") : QString::number(no.integer()),
                dumpedText(record[codeField]), dumpedText(record[nameField]),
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
    // Records go by one at a time, each picture written as it comes; a failure on the way (a
    // damaged record, a name that is taken) takes back the pictures already written. The folder
    // is made once there is something to put in it.
    std::optional<NewFileFolder> pictures;
    PictureNames names;
    qsizetype position = 0;
    forEachRecord(makeViewerSet(), file, [&](const Record& record, qsizetype count) {
        ++position;
        if (!record[imageField].isNull()) {
            if (!pictures) pictures.emplace(folder);
            pictures->add(names.next(record[noField], position), record[imageField].bytes());
        }
        reportProgress(output, "record", position, count);
    });
    if (!pictures) pictures.emplace(folder);
    pictures->keep();
}

}  // namespace zephrane::batch
