#include "gui/main_window.h"

#include "chart/vendor.h"
#include "core/error.h"
#include "gui/background_work.h"
#include "gui/file_dialogs.h"
#include "gui/vendor_question.h"
#include "lists/drawn_pictures.h"
#include "lists/svg_fill.h"
#include "pictures/picture.h"

#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QSettings>

// SVG sets in the window: a folder of SVG files, or several chosen at once, drawn on the worker
// for the vendor and at the size the user says, into a new folder that becomes the picture
// folder.
namespace zephrane {

namespace {

// The settings' map from an SVG folder's name to the vendor it was last drawn for.
const QString svgVendorsSetting = QStringLiteral("svg/vendors");

// The folder and the files chosen in it: a folder, or any file in it, is the whole folder.
lists::SvgSource svgSourceOf(const QStringList& chosen) {
    lists::SvgSource source;
    const QFileInfo first(chosen.constFirst());
    if (chosen.size() == 1) {
        source.folder = first.isDir() ? first.filePath() : first.path();
        return source;
    }
    source.folder = first.path();
    for (const QString& path : chosen) {
        const QFileInfo file(path);
        if (file.absolutePath() != first.absolutePath()) {
            throw Error(QStringLiteral("Choose SVG files of one folder: \"%1\" and \"%2\" are in "
                                       "two")
                            .arg(quoted(QDir::toNativeSeparators(first.filePath())),
                                 quoted(QDir::toNativeSeparators(file.filePath()))));
        }
        source.files.append(file.fileName());
    }
    return source;
}

}  // namespace

// The chart as the log and messages name it.
QString MainWindow::shownChartName() const {
    const std::optional<QString>& chart = session_.chartPath();
    if (!chart) return QStringLiteral("the chart's text");
    const QString path = QDir::toNativeSeparators(fullPath(*chart));
    return session_.textEdited() ? QStringLiteral("the edited text of %1").arg(path) : path;
}

// An SVG set as the picture folder: the user says which vendor it draws and at what size (72
// proposed), and each file that belongs to a row of the chart, by its code or its name, is drawn
// on the worker into a new folder beside the chart, named after the row's code, so that markup
// by code names the cells. Cancelled, or the window closed, it leaves nothing.
void MainWindow::drawSvgPictures(const QStringList& chosen) {
    work_->requireIdle();
    const QString text = shownChartText();
    if (text.trimmed().isEmpty()) {
        throw Error(
            QStringLiteral("Open a chart first (button 1): SVG files are matched to the chart's "
                           "rows by their codes or names"));
    }
    lists::SvgSource source = svgSourceOf(chosen);
    const QString setName = QFileInfo(QDir::cleanPath(source.folder)).fileName();
    const QString files = source.files.isEmpty()
                              ? QStringLiteral("the SVG files of \"%1\"").arg(quoted(setName))
                              : QStringLiteral("the %1 SVG files chosen in \"%2\"")
                                    .arg(source.files.size())
                                    .arg(quoted(setName));
    const std::optional<int> vendor = askVendor(
        this, QStringLiteral("Which vendor's pictures are %1?").arg(files),
        QStringLiteral("They fill that vendor's column of the chart."),
        vendorIndexOf(QSettings().value(svgVendorsSetting).toMap().value(setName).toString()), {});
    if (!vendor) return;
    source.vendor = *vendor;
    bool given = false;
    const int size =
        QInputDialog::getInt(this, ActionRunner::boxTitle(),
                             QStringLiteral("At what size are they drawn, in pixels on the longer "
                                            "side?"),
                             lists::defaultSvgSize, 1, maxPictureSide, 1, &given);
    if (!given) return;
    const std::optional<QString>& chart = session_.chartPath();
    const QFileInfo beside(chart ? *chart : source.folder);
    const std::optional<QString> out = dialogs_.askNewFolder(
        this, {newFolderProposal(beside.filePath(),
                                 beside.completeBaseName() + QStringLiteral("-pictures")),
               QStringLiteral("Write the SVG files' pictures into a new folder"),
               QStringLiteral("Write")});
    if (!out) return;
    lists::DrawnPicturesRequest request;
    request.chartText = text;
    request.chartName = shownChartName();
    request.svgSets = {source};
    request.svgSize = size;
    request.out = *out;
    // The vendor said is proposed for a folder of that name from then on.
    drawIntoNewFolder(request, QStringLiteral("Drawing the SVG files"),
                      [setName](const lists::DrawnPicturesSummary& summary) {
                          QVariantMap known = QSettings().value(svgVendorsSetting).toMap();
                          known.insert(
                              setName,
                              chart::vendorName(summary.svgSets.front().source.vendor).toString());
                          QSettings().setValue(svgVendorsSetting, known);
                      });
}

}  // namespace zephrane
