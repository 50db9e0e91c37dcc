#include "core/pending_file.h"

#include "core/error.h"
#include "core/file_reader.h"
#include "core/write_target.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStringList>

#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <utility>

namespace zephrane {
namespace {

Error cannotWrite(const QString& fileName, const QString& reason) {
    return Error(cannotWriteFileMessage(fileName, reason));
}

}  // namespace

void writeAll(QIODevice& device, QByteArrayView bytes) {
    while (!bytes.isEmpty()) {
        const qint64 written = device.write(bytes.data(), bytes.size());
        if (written <= 0) throw Error(device.errorString());
        bytes = bytes.sliced(written);
    }
}

PendingFile::PendingFile(const QString& fileName, const std::function<void(QIODevice&)>& write)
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
        write(*file_);
    } catch (const Error& failure) {
        if (file_->error() == QFileDevice::NoError) throw cannotWrite(fileName, failure.message());
        throw failedWrite();
    }
    // commit() does not see a failure to write the buffer's last bytes (QTBUG-75077): the
    // buffer is flushed, and its failure seen, first.
    if (!file_->flush()) throw failedWrite();
}

PendingFile::PendingFile(const QString& fileName, QByteArrayView bytes)
    : PendingFile(fileName, [bytes](QIODevice& device) { writeAll(device, bytes); }) {}

PendingFile::~PendingFile() = default;
PendingFile::PendingFile(PendingFile&&) noexcept = default;

void PendingFile::commit() {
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

void commitTogether(std::vector<PendingFile>& files) {
    if (files.size() == 1) {
        files.front().commit();
        return;
    }
    std::vector<KeptOldFile> kept;
    kept.reserve(files.size());
    for (const PendingFile& file : files)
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

}  // namespace zephrane
