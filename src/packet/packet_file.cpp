#include "packet/packet_file.h"

#include "core/error.h"
#include "core/write_target.h"
#include "packet/binary_packet.h"
#include "packet/packet_error.h"
#include "packet/xml_packet.h"

#include <QBuffer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <utility>

namespace zephrane {
namespace {

// The form a file begins; a file that can begin neither is refused before a stream is read to
// its end.
DataPacketForm formOfFile(QIODevice& device, const QString& fileName) {
    const QByteArray start = device.peek(64);
    if (start.isEmpty()) failNotAPacket(fileName, QStringLiteral("it is empty"));
    const std::optional<DataPacketForm> form = formOfStart(start);
    if (!form) failNotAPacket(fileName, QStringLiteral("it begins with neither form's mark"));
    return *form;
}

DataPacket readPacket(QIODevice& device, const QString& fileName) {
    if (formOfFile(device, fileName) == DataPacketForm::Binary)
        return readBinaryPacket(device, fileName);
    return readXmlPacket(device, fileName);
}

}  // namespace

std::optional<DataPacketForm> formOfStart(QByteArrayView start) {
    if (start.isEmpty()) return std::nullopt;
    if (start.startsWith(binaryPacketMagic)) return DataPacketForm::Binary;
    // The XML form begins with "<", after a byte-order mark and white space.
    if (start.startsWith("\xEF\xBB\xBF")) start = start.sliced(3);
    const auto text = std::find_if(start.begin(), start.end(), [](char c) {
        return c != ' ' && c != '\t' && c != '\r' && c != '\n';
    });
    if (text != start.end() && *text != '<') return std::nullopt;
    return DataPacketForm::Xml;
}

DataPacketForm formForFileName(const QString& fileName) {
    return QFileInfo(fileName).suffix().compare(u"xml", Qt::CaseInsensitive) == 0
               ? DataPacketForm::Xml
               : DataPacketForm::Binary;
}

DataPacket readDataPacket(const QByteArray& bytes, const QString& fileName) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readPacket(buffer, fileName);
}

DataPacket readPacketFile(const QString& fileName, InputFile::Kind kind) {
    InputFile file(fileName, kind, InputFile::Reads::Small);
    return readPacket(file, fileName);
}

namespace {

Error cannotWrite(const QString& fileName, const QString& reason) {
    return Error(cannotWriteFileMessage(fileName, reason));
}

}  // namespace

PendingPacketFile::PendingPacketFile(const QString& fileName, const std::vector<FieldDef>& fields,
                                     const std::vector<Record>& records)
    : fileName_(fileName) {
    checkWriteTarget(fileName);
    file_ = std::make_unique<QSaveFile>(fileName);
    if (!file_->open(QIODevice::WriteOnly))
        throw Error(cannotCreateFileMessage(fileName, file_->errorString()));
    // A write cut short leaves Qt without the system's reason; writing the rest again meets the
    // failure itself.
    auto failedWrite = [&] {
        file_->flush();
        return cannotWrite(fileName, file_->errorString());
    };
    try {
        if (formForFileName(fileName) == DataPacketForm::Xml)
            writeXmlPacket(*file_, fields, records);
        else
            writeBinaryPacket(*file_, fields, records);
    } catch (const Error& failure) {
        if (file_->error() == QFileDevice::NoError) throw cannotWrite(fileName, failure.message());
        throw failedWrite();
    }
    // commit() does not see a failure to write the buffer's last bytes (QTBUG-75077): the
    // buffer is flushed, and its failure seen, first.
    if (!file_->flush()) throw failedWrite();
}

PendingPacketFile::~PendingPacketFile() = default;
PendingPacketFile::PendingPacketFile(PendingPacketFile&&) noexcept = default;

void PendingPacketFile::commit() {
    if (!file_->commit()) throw cannotWrite(fileName_, file_->errorString());
}

namespace {

// An old file kept beside its name while several files replace theirs, put back when one fails.
class KeptOldFile {
  public:
    // Keeps the file that `fileName` stands for, when there is one.
    explicit KeptOldFile(const QString& fileName) {
        // A link is replaced through, as the pending file replaces its target.
        const QFileInfo info(fileName);
        target_ = info.isSymLink() && info.exists() ? info.canonicalFilePath() : fileName;
        if (!QFileInfo(target_).isFile()) return;
        const QByteArray from = QFile::encodeName(target_);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString name =
                QStringLiteral("%1.old-%2")
                    .arg(target_)
                    .arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
            if (::link(from.constData(), QFile::encodeName(name).constData()) == 0) {
                kept_ = name;
            } else if (errno == EEXIST) {
                continue;
            } else if (QFile::copy(target_, name)) {
                kept_ = name;
            }
            break;
        }
        if (kept_.isEmpty()) {
            throw cannotWrite(fileName, QStringLiteral("Its old file cannot be kept beside it "
                                                       "until the other new files are in place"));
        }
    }
    KeptOldFile(KeptOldFile&& other) noexcept
        : target_(std::move(other.target_)), kept_(std::exchange(other.kept_, QString())) {}
    KeptOldFile(const KeptOldFile&) = delete;
    KeptOldFile& operator=(const KeptOldFile&) = delete;
    // Lets the old file go.
    ~KeptOldFile() {
        if (!kept_.isEmpty()) QFile::remove(kept_);
    }

    // Puts the old file back over the new one, or removes the new one when there was none. An
    // old file that cannot be put back stays where it is kept, which the text given says.
    std::optional<QString> putBack() {
        if (kept_.isEmpty()) {
            QFile::remove(target_);
            return std::nullopt;
        }
        const QString kept = std::exchange(kept_, QString());
        if (::rename(QFile::encodeName(kept).constData(), QFile::encodeName(target_).constData()) ==
            0)
            return std::nullopt;
        return QStringLiteral("the old \"%1\" could not be put back and is kept as \"%2\"")
            .arg(quoted(fullPath(target_)), quoted(fullPath(kept)));
    }

  private:
    QString target_;
    QString kept_;  // the old file's name while it is kept
};

}  // namespace

void commitTogether(std::vector<PendingPacketFile>& files) {
    if (files.size() == 1) {
        files.front().commit();
        return;
    }
    std::vector<KeptOldFile> kept;
    kept.reserve(files.size());
    for (const PendingPacketFile& file : files)
        kept.emplace_back(file.fileName());
    for (size_t at = 0; at < files.size(); ++at) {
        try {
            files[at].commit();
        } catch (const Error& failure) {
            QStringList notPutBack;
            for (size_t done = 0; done < at; ++done) {
                if (const std::optional<QString> note = kept[done].putBack())
                    notPutBack.append(*note);
            }
            if (notPutBack.isEmpty()) throw;
            throw Error(failure.message() + QStringLiteral("; ") + notPutBack.join(u"; "));
        }
    }
}

void saveToFile(RecordSet& set, const QString& fileName) {
    if (!set.isActive())
        throw Error(QStringLiteral("%1: there is nothing to save yet").arg(set.name()));
    set.postPending();
    PendingPacketFile(fileName, set.fields(), set.storedRecords()).commit();
}

void forEachRecord(const RecordSet& layout, const QString& fileName,
                   const std::function<void(const Record&, qsizetype)>& each) {
    std::vector<int> sources;
    qsizetype count = 0;
    Record record;  // one record's room, used again for each
    auto project = [&](const Record& stored) {
        record.clear();
        for (int source : sources)
            record.push_back(stored[size_t(source)]);
        each(record, count);
    };
    InputFile file(fileName, InputFile::Kind::Stream, InputFile::Reads::Small);
    std::vector<FieldDef> fields;
    if (formOfFile(file, fileName) == DataPacketForm::Binary) {
        readBinaryRecords(
            file, fileName,
            [&](const std::vector<FieldDef>& stored, quint32 recordCount) {
                sources = layout.fieldSources(stored, &fields);
                count = qsizetype(recordCount);
            },
            [&](Record&& stored) { project(stored); }, false);
        return;
    }
    const DataPacket packet = readXmlPacket(file, fileName);
    sources = layout.fieldSources(packet.fields, &fields);
    count = qsizetype(packet.records.size());
    for (const Record& stored : packet.records)
        project(stored);
}

void loadFromFile(RecordSet& set, const QString& fileName, InputFile::Kind kind) {
    set.openFrom(readPacketFile(fileName, kind));
}

}  // namespace zephrane
