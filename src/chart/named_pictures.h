#pragma once

#include "pictures/picture_folder.h"
#include "pictures/picture_size.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

namespace zephrane {

// What is wrong with a picture whose file is not there.
inline const QString missingFileProblem = QStringLiteral("missing file");

// Where the current job's progress stands while a check runs: from `from` to `to` of `total` as
// its pictures are done; a total of 0 tells nothing.
struct ProgressSpan {
    qint64 from = 0;
    qint64 to = 0;
    qint64 total = 0;
};

// The pictures that a chart's vendor cells name, each file read and decoded once, side by side
// on every core, however many cells name it. The bytes of sound pictures are kept, shared by
// every record that embeds them; what is wrong with the others is kept only for the names of
// the last check, so that a chart naming millions of missing files takes no memory for them.
class NamedPictures {
  public:
    // `keepBytes`: whether sound pictures' bytes are kept, to be embedded; at `size`, scaled as
    // the check reads them.
    NamedPictures(const PictureFolder& folder, bool keepBytes, const PictureSize& size = {});

    // Reads and checks those of the names not yet known to be sound. Stops, throwing
    // Cancelled, when the calling thread's job is to stop.
    void check(const std::vector<QString>& names, const ProgressSpan& span = {});
    // Whether a name is known to be sound.
    bool isSound(const QString& name) const { return sound_.contains(name); }
    // What is wrong with a name of the last check: "missing file", "not readable: ...",
    // "not a picture: ...", "leads outside the picture folder", "no picture name"; an empty
    // text when nothing is.
    QString problemOf(const QString& name) const { return problems_.value(name); }
    // A sound picture's bytes.
    QByteArray bytesOf(const QString& name) const { return sound_.value(name); }

  private:
    const PictureFolder& folder_;
    bool keepBytes_;
    PictureSize size_;
    QHash<QString, QByteArray> sound_;
    QHash<QString, QString> problems_;
};

}  // namespace zephrane
