#pragma once

#include "gui/box_picture.h"
#include "gui/picture_loader.h"

#include <QCache>
#include <QObject>

#include <set>
#include <vector>

namespace zephrane {

class RecordTableModel;

// The viewer grid's thumbnails: each record's picture decoded as the Test section's picture box
// shows it (decodeRecordPicture: the one rule for transparency and the key colour) and fitted to
// a square of the grid's rows, on the window's pool through a PictureLoader, so that the rows
// asked for last win and a request overtaken stops at its next picture. Only the rows in view are
// asked for; what is made is kept within a memory bound, the least recently drawn going first.
// A picture that cannot be shown gives its reason in place of a thumbnail. The thumbnails of a
// set that changed are dropped with it.
class ThumbnailLoader : public QObject {
    Q_OBJECT

  public:
    explicit ThumbnailLoader(const RecordTableModel& records, QObject* parent = nullptr);

    // The side of a thumbnail in device pixels, at `pixelRatio` device pixels a pixel of the
    // grid's; another side drops the thumbnails made.
    void setSide(int devicePixels, qreal pixelRatio);
    // The thumbnail of a set's row, once made.
    const BoxPicture* find(int row);
    // Asks for the thumbnails of these rows, those in view; the rows without a picture, those
    // made and those asked for already are left out.
    void want(const std::vector<int>& rows);
    // Handles the window's events until every thumbnail asked for is made or dropped, or the
    // time is up; tells whether it is.
    bool settle(int milliseconds);

  signals:
    // Thumbnails were made, to be drawn.
    void made();

  private:
    void forget();

    const RecordTableModel& records_;
    int side_ = 0;
    qreal pixelRatio_ = 1;
    QCache<int, BoxPicture> made_;
    std::set<int> asked_;  // the rows of the request that runs, not made yet
    PictureLoader loader_;
};

}  // namespace zephrane
