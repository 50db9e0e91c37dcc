#include "gui/file_dialogs.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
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
// The name typed is the answer, and a name of something already there is refused where it is
// typed: Qt would open a folder of that name and keep it selected, so that the next Return made
// a folder inside it whatever was typed, or ask to replace a file, which a new folder never does.
class NewFolderDialog : public QFileDialog {
  public:
    NewFolderDialog(QWidget* parent, const QString& title) : QFileDialog(parent, title) {
        setOption(QFileDialog::DontUseNativeDialog);
        setOption(QFileDialog::DontConfirmOverwrite);
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
    }
    const QString& chosen() const { return chosen_; }

  protected:
    void accept() override {
        auto* nameField = qobject_cast<QLineEdit*>(focusWidget());
        const QString typed = nameField ? nameField->text() : QString();
        const QStringList selected = selectedFiles();
        if (typed.isEmpty() && selected.size() != 1) return;
        const QFileInfo there(typed.isEmpty() ? selected.constFirst()
                                              : directory().absoluteFilePath(typed));
        if (there.exists() || there.isSymLink()) {
            QMessageBox refusal(QMessageBox::Warning, windowTitle(),
                                QStringLiteral("\"%1\" is there already: name a new folder, one "
                                               "that does not exist yet.")
                                    .arg(there.fileName()),
                                QMessageBox::Ok, this);
            refusal.setTextFormat(Qt::PlainText);
            refusal.exec();
            // The name typed stays where it was, selected for another.
            if (nameField) {
                nameField->setFocus();
                nameField->selectAll();
            }
            return;
        }
        chosen_ = there.absoluteFilePath();
        QDialog::accept();
    }

  private:
    QString chosen_;
};

std::optional<QString> QtFileDialogBackend::askNewFolder(QWidget* parent,
                                                         const NewFolderRequest& request) {
    NewFolderDialog dialog(parent, request.title);
    dialog.setLabelText(QFileDialog::Accept, request.accept);
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("New folder:"));
    placeDialog(dialog, request.proposed);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.chosen();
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

QString DialogPlace::initialPath(const QString& proposed) const {
    const QString folder = fileName_.isEmpty() ? QSettings().value(setting_).toString()
                                               : QFileInfo(fileName_).absolutePath();
    return folder.isEmpty() ? proposed : folder + u'/' + QFileInfo(proposed).fileName();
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

std::optional<QString> SaveDialog::execute(QWidget* parent, const QString& proposed) {
    const QString initialPath =
        proposed.isEmpty() ? place_.initialPath() : place_.initialPath(proposed);
    std::optional<QString> chosen = backend_.askSaveFile(parent, {initialPath, kinds_});
    if (!chosen) return std::nullopt;
    // A dialog of the platform's own may hand back a name as typed.
    if (!kinds_.isEmpty()) *chosen = withDefaultExtension(*chosen, kinds_.constFirst().extension);
    place_.remember(*chosen);
    return chosen;
}

}  // namespace zephrane
