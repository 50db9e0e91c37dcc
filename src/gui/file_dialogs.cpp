#include "gui/file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

namespace zephrane {
namespace {

std::optional<QString> runDialog(QWidget* parent, const QString& initialPath,
                                 QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(QFileDialog::AnyFile);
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

QString DialogPlace::initialPath() const {
    if (!fileName_.isEmpty()) return fileName_;
    const QString folder = QSettings().value(setting_).toString();
    return folder.isEmpty() ? QString() : folder + u'/';
}

void DialogPlace::remember(const QString& path) {
    fileName_ = path;
    const QFileInfo chosen(path);
    QSettings().setValue(setting_,
                         chosen.isDir() ? chosen.absoluteFilePath() : chosen.absolutePath());
}

std::optional<QString> OpenDialog::execute(QWidget* parent) {
    std::optional<QString> chosen = backend_.askOpenFile(parent, place_.initialPath());
    if (chosen) place_.remember(*chosen);
    return chosen;
}

std::optional<QString> SaveDialog::execute(QWidget* parent) {
    std::optional<QString> chosen = backend_.askSaveFile(parent, place_.initialPath());
    if (!chosen) return std::nullopt;
    if (QFileInfo(*chosen).fileName().indexOf(u'.') < 0) *chosen += u'.' + defaultExtension_;
    place_.remember(*chosen);
    return chosen;
}

}  // namespace zephrane
