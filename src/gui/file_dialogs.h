#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace zephrane {

// Asks the user for a file. The window's dialogs go through this, so that a test can answer in
// place of a person.
class FileDialogBackend {
  public:
    virtual ~FileDialogBackend() = default;
    // The chosen path, or nothing when the user cancelled. The file need not exist.
    virtual std::optional<QString> askOpenFile(QWidget* parent, const QString& initialPath) = 0;
    // The chosen path, or nothing when the user cancelled. No question before replacing a file.
    virtual std::optional<QString> askSaveFile(QWidget* parent, const QString& initialPath) = 0;
};

// The system's file dialogs.
class QtFileDialogBackend : public FileDialogBackend {
  public:
    std::optional<QString> askOpenFile(QWidget* parent, const QString& initialPath) override;
    std::optional<QString> askSaveFile(QWidget* parent, const QString& initialPath) override;
};

// Where a dialog opens: at the path it last returned, or, in a new run, in the folder it was
// last used in, which the program's settings keep (key `setting`).
class DialogPlace {
  public:
    explicit DialogPlace(QString setting) : setting_(std::move(setting)) {}
    QString initialPath() const;
    void remember(const QString& path);

  private:
    QString setting_;
    QString fileName_;
};

// The file-open dialog: no filter, and it opens where it was last used.
class OpenDialog {
  public:
    explicit OpenDialog(FileDialogBackend& backend) : backend_(backend) {}
    std::optional<QString> execute(QWidget* parent);
    // A file chosen another way (dropped on the window) counts as the dialog's last choice.
    void remember(const QString& path) { place_.remember(path); }

  private:
    FileDialogBackend& backend_;
    DialogPlace place_{QStringLiteral("dialogs/openFolder")};
};

// The file-save dialog: a name given without an extension gets the default one.
class SaveDialog {
  public:
    SaveDialog(FileDialogBackend& backend, QString defaultExtension)
        : backend_(backend), defaultExtension_(std::move(defaultExtension)) {}
    std::optional<QString> execute(QWidget* parent);

  private:
    FileDialogBackend& backend_;
    QString defaultExtension_;
    DialogPlace place_{QStringLiteral("dialogs/saveFolder")};
};

}  // namespace zephrane
