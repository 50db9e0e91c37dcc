#include "gui/main_window.h"

#include "ui_main_window.h"

#include "chart/vendor.h"
#include "core/error.h"
#include "core/file_reader.h"
#include "core/staged_folder.h"
#include "gui/background_work.h"
#include "gui/file_dialogs.h"
#include "gui/vendor_question.h"
#include "lists/drawn_pictures.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

// Colour emoji fonts in the window: each font's vendor asked, its pictures drawn on the worker
// into a new folder that becomes the picture folder.
namespace zephrane {

namespace {

// The settings' map from a font's file name to the vendor it was last drawn for.
const QString fontVendorsSetting = QStringLiteral("fonts/vendors");

}  // namespace

// Colour emoji fonts as the picture folder: each font draws one vendor's pictures, the user says
// which, into a new folder beside the chart, a folder per vendor with each picture named after
// its row's code, so that markup by code names the cells. The rows are those the chart's text
// gives as the box shows it, copied for the worker. A file that is no colour emoji font is
// refused before anything is asked; cancelled, or the window closed, it leaves nothing.
void MainWindow::drawFontPictures(const QStringList& fontPaths) {
    work_->requireIdle();
    const QString text = shownChartText();
    if (text.trimmed().isEmpty()) {
        throw Error(
            QStringLiteral("Open a chart first (button 1): a font's pictures are named "
                           "after the codes of the chart's rows"));
    }
    // The files of one family are one font (a web font split by code point): one question.
    QStringList families;
    std::vector<QStringList> files;
    for (const QString& path : fontPaths) {
        const QString family = lists::colourFontFamily(path);
        const qsizetype at = family.isEmpty() ? -1 : families.indexOf(family);
        if (at >= 0) {
            files[size_t(at)].append(path);
        } else {
            families.append(family);
            files.push_back({path});
        }
    }
    std::vector<lists::FontSource> fonts;
    std::vector<int> taken;
    for (size_t font = 0; font < files.size(); ++font) {
        const std::optional<int> vendor =
            askFontVendor(files[font], families[qsizetype(font)], taken);
        if (!vendor) return;
        taken.push_back(*vendor);
        for (const QString& path : files[font])
            fonts.push_back({*vendor, path, 0});
    }
    const std::optional<QString>& chart = session_.chartPath();
    const QFileInfo beside(chart ? *chart : fontPaths.constFirst());
    const std::optional<QString> out = dialogs_.askNewFolder(
        this, {newFolderProposal(beside.filePath(),
                                 beside.completeBaseName() + QStringLiteral("-pictures")),
               fonts.size() == 1 ? QStringLiteral("Write the font's pictures into a new folder")
                                 : QStringLiteral("Write the fonts' pictures into a new folder"),
               QStringLiteral("Write")});
    if (!out) return;
    lists::DrawnPicturesRequest request;
    request.chartText = text;
    request.chartName = shownChartName();
    request.fonts = fonts;
    request.out = *out;
    // Short, as the bar shows it beside the count.
    drawIntoNewFolder(
        request,
        fonts.size() == 1 ? QStringLiteral("Drawing the font")
                          : QStringLiteral("Drawing the fonts"),
        [this](const lists::DrawnPicturesSummary& summary) { rememberFontVendors(summary.fonts); });
}

// The drawing of fonts and SVG sets alike, on the worker, into the request's new folder:
// `drawn` remembers what the user said for them, once they are drawn.
void MainWindow::drawIntoNewFolder(const lists::DrawnPicturesRequest& request, const QString& what,
                                   std::function<void(const lists::DrawnPicturesSummary&)> drawn) {
    const ChartSession::Revisions startedFrom = session_.revisions();
    work_->start(what, QStringLiteral("%v of %m rows"),
                 [this, request, startedFrom, drawn = std::move(drawn)](TaskProgress&) {
                     auto summary = std::make_shared<lists::DrawnPicturesSummary>(
                         lists::writeDrawnPictures(request));
                     const QString folder = request.out;
                     return BackgroundJob::Outcome{
                         [this, summary, startedFrom, drawn, chartName = request.chartName] {
                             drawn(*summary);
                             adoptDrawnPictures(*summary, chartName, startedFrom);
                         },
                         [folder] { removeFolderTree(folder); }};
                 });
}

// The drawn folder becomes the picture folder, unless the chart or the picture folder changed
// meanwhile and the user keeps that: the folder then stays, and the log says where.
void MainWindow::adoptDrawnPictures(const lists::DrawnPicturesSummary& summary,
                                    const QString& chartName,
                                    const ChartSession::Revisions& startedFrom) {
    for (const QString& line : lists::fontSummaryLines(summary.fonts))
        log(line);
    for (const QString& line : lists::svgSummaryLines(summary.svgSets))
        log(line);
    const QString written = QDir::toNativeSeparators(fullPath(summary.folder));
    log(QStringLiteral("Wrote the pictures of the rows of %1 into %2; \"4. Markup empty cells\" "
                       "names the chart's empty cells after them")
            .arg(chartName, written));
    const QStringList changes = session_.chartChangesSince(startedFrom, true);
    if (!changes.isEmpty()) {
        const QString what = changes.join(QStringLiteral(" and "));
        const bool folderOnly = changes.size() == 1 && changes.front().contains(u"folder");
        const QString question =
            folderOnly ? QStringLiteral(
                             "Another picture folder was chosen while the pictures "
                             "were drawn: keep it, or take the drawn pictures?")
                       : QStringLiteral(
                             "%1 while the pictures were drawn, which are of the rows "
                             "as they were: keep the picture folder, or take the "
                             "drawn pictures?")
                             .arg(what.left(1).toUpper() + what.mid(1));
        if (!askToTakeResult(question, QStringLiteral("Keep the picture folder"),
                             QStringLiteral("Take the drawn pictures"))) {
            log(QStringLiteral("Kept the picture folder; the drawn pictures stay in %1")
                    .arg(written));
            return;
        }
    }
    selectPictureFolder(summary.folder);
}

// The vendor each font drew for, proposed when a font of that name is chosen again: each file
// of a font split in several.
void MainWindow::rememberFontVendors(const std::vector<lists::FontTally>& fonts) {
    QVariantMap known = QSettings().value(fontVendorsSetting).toMap();
    for (const lists::FontTally& font : fonts) {
        for (const lists::FontSource& file : font.sources)
            known.insert(QFileInfo(file.path).fileName(),
                         chart::vendorName(file.vendor).toString());
    }
    QSettings().setValue(fontVendorsSetting, known);
}

// Which vendor a font draws, asked each time, once for the files of one font, without the
// vendors `taken` by fonts chosen with it: none is proposed, so that a key pressed by mistake
// picks none, unless a file of this name was drawn for a vendor before.
std::optional<int> MainWindow::askFontVendor(const QStringList& fontPaths, const QString& family,
                                             const std::vector<int>& taken) {
    QStringList names;
    for (const QString& path : fontPaths)
        names.append(QFileInfo(path).fileName());
    const QString asked =
        names.size() == 1
            ? QStringLiteral("Which vendor's pictures does the font \"%1\" draw?")
                  .arg(quoted(names.front()))
            : QStringLiteral(
                  "Which vendor's pictures does the font \"%1\" draw, in its %2 files "
                  "\"%3\" to \"%4\"?")
                  .arg(quoted(family))
                  .arg(names.size())
                  .arg(quoted(names.front()), quoted(names.back()));
    const QVariantMap known = QSettings().value(fontVendorsSetting).toMap();
    std::optional<int> before;
    for (const QString& name : names) {
        if (!before) before = vendorIndexOf(known.value(name).toString());
    }
    return askVendor(this, asked,
                     QStringLiteral("Its pictures fill that vendor's column of the chart."), before,
                     taken);
}

}  // namespace zephrane
