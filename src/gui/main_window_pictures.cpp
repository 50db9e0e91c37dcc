#include "gui/main_window.h"

#include "ui_main_window.h"

#include "chart/code_folders.h"
#include "core/error.h"
#include "gui/background_work.h"
#include "gui/cell_tool_tip.h"
#include "gui/dropped_file.h"
#include "lists/svg_fill.h"

// The picture folder in the window: choosing it (or colour emoji fonts in its place), showing
// it, and marking up the grid's empty cells after it.
namespace zephrane {

// Select folder with PNG files: a folder, or any file in it; or colour emoji fonts, or a folder
// of SVG files or several of them, which draw a new folder. The row shown is drawn again from the
// new folder.
void MainWindow::choosePictureFolder() {
    const std::optional<QStringList> chosen = pictureDialog_.executeForFolderOrFiles(this);
    if (!chosen) return;
    if (lists::isSvgSet(*chosen)) {
        drawSvgPictures(*chosen);
        return;
    }
    QStringList fontPaths;
    for (const QString& path : *chosen) {
        if (kindOfDroppedFile(path) == DroppedFile::Font) fontPaths.append(path);
    }
    if (fontPaths.isEmpty()) {
        selectPictureFolder(chosen->constFirst());
    } else if (fontPaths.size() < chosen->size()) {
        throw Error(QStringLiteral("Choose either colour emoji fonts alone, or a picture folder "
                                   "or a picture in it: %1 of the %2 files chosen %3")
                        .arg(fontPaths.size())
                        .arg(chosen->size())
                        .arg(fontPaths.size() == 1 ? QStringLiteral("is a font")
                                                   : QStringLiteral("are fonts")));
    } else {
        drawFontPictures(fontPaths);
    }
}

// The picture folder's dialog then starts there, however the folder was chosen.
void MainWindow::selectPictureFolder(const QString& chosenPath) {
    pictureDialog_.remember(chosenPath);
    session_.choosePictureFolder(chosenPath);
}

void MainWindow::showPictureFolder() {
    const QString folder = session_.pictureFolder().value_or(QString());
    showLabelText(ui_->pictureFolderLabel, folder);
    ui_->pictureFolderLabel->setToolTip(plainToolTip(folder));
}

// Markup empty cells. The picture folder's vendor folders are listed on the worker, as a
// package of 24,000 pictures takes a while; the row shown is then drawn again with its names.
void MainWindow::markUpEmptyCells() {
    session_.requireSplit();
    if (!session_.pictureFolder()) {
        applyMarkup(CodeFolders());
        return;
    }
    const QString folder = *session_.pictureFolder();
    const int listedFolder = session_.revisions().pictureFolder;
    work_->requireIdle();
    work_->start(QStringLiteral("Listing the picture folder"), QString(),
                 [this, folder, listedFolder](TaskProgress& progress) {
                     auto folders = std::make_shared<CodeFolders>(CodeFolders::in(folder));
                     progress.stopIfRequested();
                     return BackgroundJob::Outcome{
                         [this, folders, listedFolder] {
                             // Names from the folder listed would not be the new folder's.
                             if (session_.revisions().pictureFolder != listedFolder) {
                                 throw Error(QStringLiteral(
                                     "Another picture folder was chosen while the picture folder "
                                     "was listed: nothing was marked up; press \"4. Markup empty "
                                     "cells\" again"));
                             }
                             applyMarkup(*folders);
                         },
                         {}};
                 });
}

void MainWindow::applyMarkup(const CodeFolders& folders) {
    for (const QString& line : session_.markUpEmptyCells(folders))
        log(line);
}

}  // namespace zephrane
