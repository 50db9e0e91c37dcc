/*
 * Asks for one path through a modal Qt dialog and remembers the answer. OpenDialog and SaveDialog
 * hand their last path to the backend, which opens the dialog there. A cancelled dialog comes back
 * as nothing and leaves the remembered path alone.
 */
#include "app/file_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>

namespace zephrane {
namespace {

std::optional<QString> runDialog(QWidget* parent, const QString& initialPath,
                                 QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt would otherwise ask before replacing a file, which askSaveFile promises not to do.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!initialPath.isEmpty()) {
        const QFileInfo initial(initialPath);
        dialog.setDirectory(initial.absolutePath());
        dialog.selectFile(initial.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

}  // namespace

std::optional<QString> QtFileDialogBackend::askOpenFile(QWidget* parent,
                                                        const QString& initialPath) {
    return runDialog(parent, initialPath, QFileDialog::AcceptOpen);
}

std::optional<QString> QtFileDialogBackend::askSaveFile(QWidget* parent,
                                                        const QString& initialPath) {
    return runDialog(parent, initialPath, QFileDialog::AcceptSave);
}

std::optional<QString> OpenDialog::execute(QWidget* parent) {
    std::optional<QString> chosen = backend_.askOpenFile(parent, fileName_);
    if (chosen) fileName_ = *chosen;
    return chosen;
}

std::optional<QString> SaveDialog::execute(QWidget* parent) {
    std::optional<QString> chosen = backend_.askSaveFile(parent, fileName_);
    if (!chosen) return std::nullopt;
    // Looks at the file name alone, so a dot in a folder's name does not count. With the default
    // "xml", "set" becomes "set.xml", while "set.bin" and "set." stay as they are.
    if (QFileInfo(*chosen).fileName().indexOf(u'.') < 0) *chosen += u'.' + defaultExtension_;
    fileName_ = *chosen;
    return chosen;
}

}  // namespace zephrane
