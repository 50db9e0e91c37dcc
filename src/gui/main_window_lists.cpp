#include "gui/main_window.h"

#include "ui_main_window.h"

#include "chart/text_table.h"
#include "core/error.h"
#include "core/file_reader.h"
#include "core/staged_folder.h"
#include "gui/background_work.h"
#include "gui/file_dialogs.h"
#include "lists/list_import.h"
#include "lists/test_file_chart.h"

#include <QDir>
#include <QFileInfo>

// The published emoji lists in the window: the test file opened as a chart, a saved page
// unpacked into a chart and a folder of pictures.
namespace zephrane {

// Nothing is written: the test file's emoji become the chart's text, their vendor cells empty
// for markup by code to fill.
void MainWindow::openTestFile(const QString& path) {
    lists::TestFileChart chart;
    session_.openChartText(path, [&] {
        chart = lists::testFileChart(readWholeFile(path, InputFile::Kind::RegularOnly), path);
        return cutIntoLines(chart.text);
    });
    log(QStringLiteral("Opened %1 emoji of the test file %2; %3 lines of other statuses left out")
            .arg(counted(chart.rows), QDir::toNativeSeparators(fullPath(path)),
                 counted(chart.leftOut)));
}

// A saved page is unpacked on the worker into a new folder that the user names, beside the page
// at first; the chart written then opens and its pictures become the picture folder, unless the
// user edited or opened a chart or chose a picture folder meanwhile and keeps that: the folder
// then stays, and the log says where. Cancelled, or its window closed, it leaves nothing, even
// when the import had just ended: the folder it made is removed, on the worker.
void MainWindow::importPage(const QString& path) {
    work_->requireIdle();
    const QFileInfo page(path);
    const std::optional<QString> out = dialogs_.askNewFolder(
        this, {newFolderProposal(path, page.completeBaseName()),
               QStringLiteral("Unpack into a new folder"), QStringLiteral("Unpack")});
    if (!out) return;
    const QString shown = QDir::toNativeSeparators(fullPath(path));
    const ChartSession::Revisions startedFrom = session_.revisions();
    work_->start(QStringLiteral("Importing %1").arg(shown), QStringLiteral("%p%"),
                 [this, path, startedFrom, folder = *out](TaskProgress&) {
                     lists::ImportRequest request;
                     request.lists = {path};
                     request.out = folder;
                     auto summary =
                         std::make_shared<lists::ImportSummary>(lists::importLists(request));
                     return BackgroundJob::Outcome{
                         [this, summary, startedFrom] { adoptImport(*summary, startedFrom); },
                         [folder] { removeFolderTree(folder); }};
                 });
}

void MainWindow::adoptImport(const lists::ImportSummary& summary,
                             const ChartSession::Revisions& startedFrom) {
    for (const QString& line : lists::importSummaryLines(summary))
        log(line);
    const QStringList changes = session_.chartChangesSince(startedFrom, true);
    if (!changes.isEmpty()) {
        const QString what = changes.join(QStringLiteral(" and "));
        const bool edited = changes.size() == 1 && changes.front().startsWith(u"the chart");
        if (!askToTakeResult(
                QStringLiteral("%1 while the page was imported: keep %2, or take the imported "
                               "chart?")
                    .arg(what.left(1).toUpper() + what.mid(1),
                         edited ? QStringLiteral("the edits") : QStringLiteral("what you chose")),
                edited ? QStringLiteral("Keep the edits") : QStringLiteral("Keep"),
                QStringLiteral("Take the imported chart"))) {
            log(QStringLiteral("Kept the chart and the picture folder; the imported chart is %1 "
                               "and its pictures are in %2")
                    .arg(QDir::toNativeSeparators(summary.chart),
                         QDir::toNativeSeparators(summary.pictureFolder)));
            return;
        }
    }
    openChart(summary.chart);
    selectPictureFolder(summary.pictureFolder);
}

}  // namespace zephrane
