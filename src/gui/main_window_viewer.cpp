#include "gui/main_window.h"

#include "ui_main_window.h"

#include "core/emoji_fields.h"
#include "core/error.h"
#include "core/file_reader.h"
#include "gui/background_work.h"
#include "gui/picture_box.h"
#include "packet/packet_file.h"
#include "pictures/record_picture.h"

#include <QDir>
#include <QFileInfo>

// The test section in the window: loading a data-packet file, moving through its records and
// showing the current record's picture.
namespace zephrane {

// Load XML with smiles.
void MainWindow::loadRecordSet() {
    viewerWork_->requireIdle();
    if (const std::optional<QString> path = loadDialog_.execute(this)) loadRecordSetFile(*path);
}

// The file is read on the worker, beside the chart's work; the viewer set takes its records on
// the window's thread, and a load that fails or is cancelled keeps the records already loaded.
// A record edited while the file was read is not dropped without a question. A file chosen in
// the window is read as a regular file only: a named pipe would never end.
void MainWindow::loadRecordSetFile(const QString& path) {
    const QString shown = QDir::toNativeSeparators(fullPath(path));
    const ChartSession::Revisions startedFrom = session_.revisions();
    viewerWork_->start(
        QStringLiteral("Reading %1").arg(QFileInfo(path).fileName()), QStringLiteral("%p%"),
        [this, path, shown, startedFrom](TaskProgress& progress) {
            auto packet =
                std::make_shared<DataPacket>(readPacketFile(path, InputFile::Kind::RegularOnly));
            progress.stopIfRequested();
            return BackgroundJob::Outcome{
                [this, packet, shown, startedFrom] {
                    if (session_.revisions().viewerSet != startedFrom.viewerSet &&
                        !askToTakeResult(
                            QStringLiteral("A loaded record was edited while %1 was read: keep "
                                           "the edits, or show the file read?")
                                .arg(shown),
                            QStringLiteral("Keep the edits"),
                            QStringLiteral("Show the file read"))) {
                        log(QStringLiteral("Kept the records as edited; %1 was not shown")
                                .arg(shown));
                        return;
                    }
                    session_.openViewerSet(std::move(*packet));
                    releaseFreedMemory();
                    // Equal bounds take every value as it is, so the box shows each
                    // record's number exactly.
                    ui_->viewerNoBox->setUpperBound(ui_->viewerNoBox->lowerBound());
                    const int records = session_.viewerSet().rowCount();
                    log(QStringLiteral("Loaded %1 %2 from %3")
                            .arg(
                                counted(records),
                                records == 1 ? QStringLiteral("record") : QStringLiteral("records"),
                                shown));
                },
                {}};
        });
}

// The No box reaches records: a step goes to the next or previous record, a number typed and
// entered to the first record that has it.
void MainWindow::stepViewerRecord(int steps) {
    if (!session_.viewerSet().isActive() || session_.viewerSet().rowCount() == 0) return;
    session_.viewerSet().moveTo(
        qBound(0, session_.viewerSet().currentRow() + steps, session_.viewerSet().rowCount() - 1));
}

void MainWindow::goToViewerNumber(int number) {
    if (!session_.viewerSet().isActive()) return;
    for (int row = 0; row < session_.viewerSet().rowCount(); ++row) {
        const Value& no = session_.viewerSet().valueAt(row, noField);
        if (no.isInteger() && no.integer() == number) {
            session_.viewerSet().moveTo(row);
            return;
        }
    }
    const Value& current =
        session_.viewerSet().currentRow() < 0 ? Value() : session_.viewerSet().fieldValue(noField);
    ui_->viewerNoBox->showValue(current.isInteger() ? current.integer() : 0);
    throw Error(QStringLiteral("No loaded record has the number %1").arg(number));
}

// Shows the current record's picture, decoded and fitted to its box on the loader's thread; a
// record without one, or with one that cannot be shown, marks the box with the reason instead
// of raising a box on every move.
void MainWindow::showRecordPicture() {
    PictureBox* box = ui_->viewerPicture;
    RecordSet& set = session_.viewerSet();
    if (!set.isActive() || set.currentRow() < 0) {
        recordLoader_.forget();
        box->clear();
        return;
    }
    const QByteArray bytes = set.readBlob(imageField);
    if (bytes.isEmpty()) {
        recordLoader_.forget();
        box->showProblem(QStringLiteral("This record has no picture"));
        return;
    }
    const QString source = QStringLiteral("Record %1").arg(set.fieldText(noField));
    const QSize room = box->room();
    recordLoader_.request(
        [bytes, source, room](const PictureLoader::Ready& ready) {
            BoxPicture picture;
            try {
                picture = BoxPicture::fitted(decodeRecordPicture(bytes), room, source);
            } catch (const std::exception& failure) {
                picture.problem = messageOf(failure);
            }
            ready(0, std::move(picture));
        },
        [box, bytes](int, const BoxPicture& picture) {
            box->showPicture(picture, [bytes] { return decodeRecordPicture(bytes); });
        });
}

}  // namespace zephrane
