#include "gui/thumbnail_loader.h"

#include "core/emoji_fields.h"
#include "core/error.h"
#include "gui/record_table_model.h"
#include "pictures/record_picture.h"

#include <utility>

namespace zephrane {
namespace {

// What the thumbnails made may take, at most: a whole set of 4,000 records at 32 device pixels a
// side (4 KB each, as at 96 to 120 dpi), or hundreds of screens of rows at any density.
constexpr int mostKeptBytes = 16 * 1024 * 1024;

}  // namespace

ThumbnailLoader::ThumbnailLoader(const RecordTableModel& records, QObject* parent)
    : QObject(parent), records_(records), made_(mostKeptBytes) {
    connect(&records_, &QAbstractItemModel::modelReset, this, &ThumbnailLoader::forget);
    // An edited row may hold another picture.
    connect(&records_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                    made_.remove(row);
            });
    connect(&loader_, &PictureLoader::idle, this, [this] { asked_.clear(); });
}

void ThumbnailLoader::setSide(int devicePixels, qreal pixelRatio) {
    if (devicePixels == side_ && pixelRatio == pixelRatio_) return;
    side_ = devicePixels;
    pixelRatio_ = pixelRatio;
    forget();
}

void ThumbnailLoader::forget() {
    loader_.forget();
    made_.clear();
    asked_.clear();
}

const BoxPicture* ThumbnailLoader::find(int row) {
    return made_.object(row);
}

void ThumbnailLoader::want(const std::vector<int>& rows) {
    const RecordSet& set = records_.recordSet();
    std::vector<std::pair<int, QByteArray>> pictures;  // the worker's own, shared with the set
    bool asked = true;
    for (int row : rows) {
        if (made_.contains(row) || row < 0 || row >= set.rowCount()) continue;
        const QByteArray& bytes = set.valueAt(row, imageField).bytes();
        if (bytes.isEmpty()) continue;
        pictures.emplace_back(row, bytes);
        asked = asked && asked_.count(row);
    }
    if (asked || side_ <= 0) return;
    asked_.clear();
    for (const auto& [row, bytes] : pictures)
        asked_.insert(row);
    const QSize room(side_, side_);
    const qreal ratio = pixelRatio_;
    loader_.request(
        [pictures = std::move(pictures), room, ratio](const PictureLoader::Ready& ready) {
            for (const auto& [row, bytes] : pictures) {
                BoxPicture thumbnail;
                try {
                    thumbnail = BoxPicture::fitted(decodeRecordPicture(bytes), room, QString());
                    // Drawn as it is kept: premultiplied, at the grid's density.
                    thumbnail.image.convertTo(QImage::Format_ARGB32_Premultiplied);
                    thumbnail.image.setDevicePixelRatio(ratio);
                } catch (const std::exception& failure) {
                    thumbnail.problem = messageOf(failure);
                }
                ready(row, std::move(thumbnail));
            }
        },
        [this](int row, const BoxPicture& thumbnail) {
            asked_.erase(row);
            made_.insert(row, new BoxPicture(thumbnail),
                         qMax(qsizetype(1), thumbnail.image.sizeInBytes()));
            emit made();
        });
}

bool ThumbnailLoader::settle(int milliseconds) {
    return loader_.settle(milliseconds);
}

}  // namespace zephrane
