#include "cli/commands.h"
#include "cli/output.h"
#include "core/emoji_fields.h"
#include "core/error.h"
#include "core/staged_folder.h"
#include "packet/packet_file.h"

#include <QStringList>

#include <openssl/evp.h>

#include <optional>
#include <unordered_map>

namespace zephrane::batch {
namespace {

// SHA-256 in hexadecimal, by OpenSSL, which uses the processor's SHA instructions where there
// are some. The digest is fetched once and its context used again for every picture: fetching
// it on each call, as EVP_Digest does, costs more than hashing a small picture.
class Sha256 {
  public:
    Sha256() : digest_(EVP_MD_fetch(nullptr, "SHA256", nullptr)), context_(EVP_MD_CTX_new()) {
        if (!digest_ || !context_) fail();
    }
    ~Sha256() {
        EVP_MD_CTX_free(context_);
        EVP_MD_free(digest_);
    }
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    QByteArray hex(QByteArrayView bytes) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (EVP_DigestInit_ex2(context_, digest_, nullptr) != 1 ||
            EVP_DigestUpdate(context_, bytes.data(), size_t(bytes.size())) != 1 ||
            EVP_DigestFinal_ex(context_, digest, &length) != 1)
            fail();
        return QByteArray::fromRawData(reinterpret_cast<const char*>(digest), int(length)).toHex();
    }

  private:
    [[noreturn]] static void fail() {
        throw Error(QStringLiteral("SHA-256 could not be computed"));
    }

    EVP_MD* digest_;
    EVP_MD_CTX* context_;
};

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
    // Each record's line is written as the record comes, so that memory stays flat however many
    // records there are and the lines flow while the file is read; a damaged file fails after
    // the lines of the records before the damage. The captions wait for the first record, so
    // that a file that is missing or no data-packet file gives no output at all.
    const QByteArray captions = "No\tCode\tName\tImageBytes\tImageSHA256\n";
    bool captionsWritten = false;
    Sha256 sha256;
    QByteArray line;
    forEachRecord(makeViewerSet(), file, [&](const Record& record, qsizetype) {
        if (!captionsWritten) {
            writeResult(output.out, captions);
            captionsWritten = true;
        }
        const Value& no = record[noField];
        const Value& image = record[imageField];
        line.clear();
        auto appendText = [&line](const Value& text) {
            if (text.isNull())
                line += "\\N";
            else
                appendEscapedText(line, text.bytes());
        };
        line += no.isNull() ? QByteArray("\\N") : QByteArray::number(no.integer());
        line += '\t';
        appendText(record[codeField]);
        line += '\t';
        appendText(record[nameField]);
        line += '\t';
        if (image.isNull())
            line += "\\N\t\\N";
        else
            line += QByteArray::number(image.bytes().size()) + '\t' + sha256.hex(image.bytes());
        line += '\n';
        writeResult(output.out, line);
    });
    if (!captionsWritten) writeResult(output.out, captions);
    finishResults(output.out);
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
    std::optional<StagedFolder> pictures;
    PictureNames names;
    qsizetype position = 0;
    TerminalProgress progress(output.progress);
    const JobScope scope(progress);
    forEachRecord(makeViewerSet(), file, [&](const Record& record, qsizetype count) {
        ++position;
        if (!record[imageField].isNull()) {
            if (!pictures) pictures.emplace(folder, StagedFolder::Place::IntoFolder);
            pictures->addFile(names.next(record[noField], position), record[imageField].bytes());
        }
        progress.report(position, count, QStringLiteral("Extracting the pictures"));
    });
    if (!pictures) pictures.emplace(folder, StagedFolder::Place::IntoFolder);
    pictures->place();
}

}  // namespace zephrane::batch
