#include "gui/main_window.h"

#include "ui_main_window.h"

#include "chart/row_preview.h"
#include "core/error.h"
#include "gui/picture_box.h"
#include "pictures/picture_formats.h"
#include "pictures/record_picture.h"

// The row preview in the window: a row's number, name and vendors' pictures, each decoded off
// the window's thread and fitted to its box, and a picture at its own size.
namespace zephrane {

// Show. Before a folder is chosen the row's number and name are shown, and the Show button
// says which button chooses one; moving through the grid says nothing.
void MainWindow::showRow() {
    previewCurrentRow();
    session_.openPictureFolder();
}

// The row's number and name at once; its pictures as each is decoded, on the loader's thread,
// fitted to its box there.
void MainWindow::previewCurrentRow() {
    previewRow(ui_->sourceGrid->currentGridRow());
}

// The row shown again, as its cells now are.
void MainWindow::previewShownRow() {
    if (previewedRow_) previewRow(*previewedRow_);
}

void MainWindow::previewRow(int row) {
    previewedRow_ = row;
    const PreviewRow preview = previewRowOf(session_.grid(), row);
    showNumber(preview.number);
    showName(preview.name);
    clearPictures();
    if (!session_.pictureFolder()) {
        previewLoader_.forget();
        return;
    }
    const QString folder = *session_.pictureFolder();
    std::array<QSize, chart::vendorCount> rooms;
    const std::array<PictureBox*, chart::vendorCount> boxes = previewBoxes();
    for (size_t box = 0; box < boxes.size(); ++box)
        rooms[box] = boxes[box]->room();
    previewLoader_.request(
        [preview, folder, rooms](const PictureLoader::Ready& ready) {
            // Hands each picture over fitted to its box, so that no full picture is kept.
            class Fitting : public PreviewTarget {
              public:
                Fitting(const PictureLoader::Ready& ready,
                        const std::array<QSize, chart::vendorCount>& rooms)
                    : ready_(ready), rooms_(rooms) {}
                void showPicture(int box, const Picture& picture, const QString& path) override {
                    ready_(box, BoxPicture::fitted(picture, rooms_[size_t(box)], path));
                }
                void showProblem(int box, const QString& problem) override {
                    ready_(box, BoxPicture{{}, {}, {}, problem});
                }

              private:
                const PictureLoader::Ready& ready_;
                const std::array<QSize, chart::vendorCount>& rooms_;
            } fitting(ready, rooms);
            previewPictures(preview, PictureFolder(folder), fitting);
        },
        [this, preview, folder](int box, const BoxPicture& picture) {
            const QString name = preview.pictures[size_t(box)];
            previewBoxes()[size_t(box)]->showPicture(picture, [folder, name] {
                return decodePicture(name, PictureFolder(folder).read(name));
            });
        });
}

void MainWindow::showNumber(const QString& number) {
    showLabelText(ui_->rowNumberLabel, number);
}

void MainWindow::showName(const QString& name) {
    showLabelText(ui_->rowNameLabel, name);
}

// A box a vendor, named after it in the layout: "googPicture".
std::array<PictureBox*, chart::vendorCount> MainWindow::previewBoxes() const {
    std::array<PictureBox*, chart::vendorCount> boxes{};
    for (int vendor = 0; vendor < chart::vendorCount; ++vendor) {
        boxes[size_t(vendor)] = findChild<PictureBox*>(
            chart::vendorName(vendor).toString().toLower() + QStringLiteral("Picture"));
    }
    return boxes;
}

// The picture at its own size is decoded again as a job, one at a time: a second double-click
// replaces the first.
void MainWindow::showOwnSize(PictureBox* box) {
    ownSizeLoader_.request(
        [own = box->ownPicture(), source = box->source()](const PictureLoader::Ready& ready) {
            BoxPicture picture;
            try {
                const Picture decoded = own();
                picture.image = toImage(decoded);
                picture.ownSize = picture.image.size();
                picture.source = source;
            } catch (const Cancelled&) {
                throw;
            } catch (const std::exception& failure) {
                picture.problem = messageOf(failure);  // the file changed since it was shown
            }
            ready(0, std::move(picture));
        },
        [box](int, const BoxPicture& picture) {
            if (picture.problem.isEmpty())
                box->showOwnSize(picture.image);
            else
                box->showProblem(picture.problem);
        });
}

void MainWindow::clearPictures() {
    for (PictureBox* box : previewBoxes())
        box->clear();
}

}  // namespace zephrane
