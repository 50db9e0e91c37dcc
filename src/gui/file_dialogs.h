#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace zephrane {

// A kind of file that the save dialog offers: its name filter ("XML form (*.xml)") and the
// extension that a name given without one gets while it is chosen.
struct SaveFileKind {
    QString filter;
    QString extension;
};

// What the save dialog is opened with; the first kind is chosen at first.
struct SaveFileRequest {
    QString initialPath;
    QList<SaveFileKind> kinds;
};

// What the new-folder dialog asks: a name for a folder that is to be made, `proposed` at first.
struct NewFolderRequest {
    QString proposed;
    QString title;   // "Unpack into a new folder"
    QString accept;  // the button that takes the name: "Unpack"
};

// A new folder's name to propose, `name` beside the file at `beside`, or in the home folder when
// that folder cannot be written to (a test file opened where the system keeps it); where
// something is there already, the first of "<name>-2", "<name>-3", ... where nothing is, so that
// the dialog can take the proposal as it stands.
QString newFolderProposal(const QString& beside, const QString& name);

// A name as the save dialog completes it: without an extension it gets `extension`.
QString withDefaultExtension(const QString& path, const QString& extension);

// Asks the user for a file. The window's dialogs go through this, so that a test can answer in
// place of a person.
class FileDialogBackend {
  public:
    virtual ~FileDialogBackend() = default;
    // The chosen path, or nothing when the user cancelled. The file need not exist.
    virtual std::optional<QString> askOpenFile(QWidget* parent, const QString& initialPath) = 0;
    // A folder, or one or more files in one folder; nothing when the user cancelled.
    virtual std::optional<QStringList> askFolderOrFiles(QWidget* parent,
                                                        const QString& initialPath) = 0;
    // A name for a new folder, or nothing when the user cancelled.
    virtual std::optional<QString> askNewFolder(QWidget* parent,
                                                const NewFolderRequest& request) = 0;
    // The chosen path, completed with the chosen kind's extension, or nothing when the user
    // cancelled. A file that exists is chosen only once the user has agreed to replace it,
    // answering the dialog's question; declining returns to the dialog.
    virtual std::optional<QString> askSaveFile(QWidget* parent, const SaveFileRequest& request) = 0;
};

// The system's file dialogs.
class QtFileDialogBackend : public FileDialogBackend {
  public:
    std::optional<QString> askOpenFile(QWidget* parent, const QString& initialPath) override;
    std::optional<QStringList> askFolderOrFiles(QWidget* parent,
                                                const QString& initialPath) override;
    std::optional<QString> askNewFolder(QWidget* parent, const NewFolderRequest& request) override;
    std::optional<QString> askSaveFile(QWidget* parent, const SaveFileRequest& request) override;
};

// Where a dialog opens: at the path it last returned, or, in a new run, in the folder it was
// last used in, which the program's settings keep (key `setting`).
class DialogPlace {
  public:
    explicit DialogPlace(QString setting) : setting_(std::move(setting)) {}
    QString initialPath() const;
    // A file of the proposed file's name in the folder the dialog was last used in; the
    // proposed file itself when it was not used yet.
    QString initialPath(const QString& proposed) const;
    void remember(const QString& path);

  private:
    QString setting_;
    QString fileName_;
};

// A file-open dialog: no filter, and it opens where it was last used; each of the window's open
// dialogs keeps its own place, under its own setting.
class OpenDialog {
  public:
    OpenDialog(FileDialogBackend& backend, QString setting)
        : backend_(backend), place_(std::move(setting)) {}
    // One file.
    std::optional<QString> execute(QWidget* parent);
    // A folder, or files in one.
    std::optional<QStringList> executeForFolderOrFiles(QWidget* parent);
    // A file chosen another way (dropped on the window) counts as the dialog's last choice.
    void remember(const QString& path) { place_.remember(path); }

  private:
    FileDialogBackend& backend_;
    DialogPlace place_;
};

// The file-save dialog: it offers the kinds given, the first at first, and asks before an
// existing file is replaced.
class SaveDialog {
  public:
    SaveDialog(FileDialogBackend& backend, QList<SaveFileKind> kinds)
        : backend_(backend), kinds_(std::move(kinds)) {}
    // Proposes the name of `proposed` in the folder last used, or `proposed` itself in a new
    // run; none: the file chosen last.
    std::optional<QString> execute(QWidget* parent, const QString& proposed = {});

  private:
    FileDialogBackend& backend_;
    QList<SaveFileKind> kinds_;
    DialogPlace place_{QStringLiteral("dialogs/saveFolder")};
};

}  // namespace zephrane
