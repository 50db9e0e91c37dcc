#include "gui/file_dialogs.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QSettings>

namespace zephrane {
namespace {

void placeDialog(QFileDialog& dialog, const QString& initialPath) {
    if (initialPath.isEmpty()) return;
    const QFileInfo initial(initialPath);
    dialog.setDirectory(initial.absolutePath());
    dialog.selectFile(initial.fileName());
}

std::optional<QString> chosenFile(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

// Qt's own file dialog, where a folder selected in the list, typed and entered, or the folder
// shown when Return is pressed in an empty name is the answer; the plain dialog would open such
// a folder instead. A double-click still opens a folder. Several files may be chosen at once:
// Qt's mode for that gives nothing for the folder shown, so the dialog stays in its mode for any
// file and its lists of files take a selection of several.
class FolderOrFilesDialog : public QFileDialog {
  public:
    explicit FolderOrFilesDialog(QWidget* parent) : QFileDialog(parent) {
        setOption(QFileDialog::DontUseNativeDialog);
        setAcceptMode(QFileDialog::AcceptOpen);
        setFileMode(QFileDialog::AnyFile);
        setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
        for (QAbstractItemView* view : findChildren<QAbstractItemView*>()) {
            if (!qobject_cast<QHeaderView*>(view) && qobject_cast<QFileSystemModel*>(view->model()))
                view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        }
    }
    const QStringList& chosen() const { return chosen_; }

  protected:
    void accept() override {
        chosen_ = selectedFiles();
        if (chosen_.size() == 1 && QFileInfo(chosen_.constFirst()).isDir())
            QDialog::accept();
        else
            QFileDialog::accept();
    }

  private:
    QStringList chosen_;
};

}  // namespace

QString newFolderProposal(const QString& beside, const QString& name) {
    QString folder = QFileInfo(beside).absolutePath();
    if (!QFileInfo(folder).isWritable()) folder = QDir::homePath();
    const QString path = folder + u'/' + name;
    QString free = path;
    for (int number = 2; QFileInfo::exists(free) || QFileInfo(free).isSymLink(); ++number)
        free = path + u'-' + QString::number(number);
    return free;
}

QString withDefaultExtension(const QString& path, const QString& extension) {
    if (extension.isEmpty() || QFileInfo(path).fileName().contains(u'.')) return path;
    return path + u'.' + extension;
}

std::optional<QString> QtFileDialogBackend::askOpenFile(QWidget* parent,
                                                        const QString& initialPath) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    placeDialog(dialog, initialPath);
    return chosenFile(dialog);
}

std::optional<QStringList> QtFileDialogBackend::askFolderOrFiles(QWidget* parent,
                                                                 const QString& initialPath) {
    FolderOrFilesDialog dialog(parent);
    placeDialog(dialog, initialPath);
    if (dialog.exec() != QDialog::Accepted || dialog.chosen().isEmpty()) return std::nullopt;
    return dialog.chosen();
}

// Qt's own dialog, so that a name typed for a folder that does not exist yet is taken as it is.
std::optional<QString> QtFileDialogBackend::askNewFolder(QWidget* parent,
                                                         const NewFolderRequest& request) {
    QFileDialog dialog(parent, request.title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setLabelText(QFileDialog::Accept, request.accept);
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("New folder:"));
    placeDialog(dialog, request.proposed);
    return chosenFile(dialog);
}

// The dialog completes a name with the chosen kind's extension before it asks about replacing
// the file, so that the question is asked about the file that will be written.
std::optional<QString> QtFileDialogBackend::askSaveFile(QWidget* parent,
                                                        const SaveFileRequest& request) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const SaveFileKind& kind : request.kinds)
        filters.append(kind.filter);
    dialog.setNameFilters(filters);
    auto chooseKind = [&dialog, &request](const QString& filter) {
        for (const SaveFileKind& kind : request.kinds) {
            if (kind.filter == filter) dialog.setDefaultSuffix(kind.extension);
        }
    };
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, chooseKind);
    if (!filters.isEmpty()) chooseKind(filters.constFirst());
    placeDialog(dialog, request.initialPath);
    return chosenFile(dialog);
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

std::optional<QStringList> OpenDialog::executeForFolderOrFiles(QWidget* parent) {
    std::optional<QStringList> chosen = backend_.askFolderOrFiles(parent, place_.initialPath());
    if (chosen && !chosen->isEmpty()) place_.remember(chosen->constFirst());
    return chosen;
}

std::optional<QString> SaveDialog::execute(QWidget* parent) {
    std::optional<QString> chosen = backend_.askSaveFile(parent, {place_.initialPath(), kinds_});
    if (!chosen) return std::nullopt;
    // A dialog of the platform's own may hand back a name as typed.
    if (!kinds_.isEmpty()) *chosen = withDefaultExtension(*chosen, kinds_.constFirst().extension);
    place_.remember(*chosen);
    return chosen;
}

}  // namespace zephrane
