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

// The file-open dialog: no filter, and it opens at the path that it last returned.
class OpenDialog {
  public:
    explicit OpenDialog(FileDialogBackend& backend) : backend_(backend) {}
    std::optional<QString> execute(QWidget* parent);
    const QString& fileName() const { return fileName_; }

  private:
    FileDialogBackend& backend_;
    QString fileName_;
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
    QString fileName_;
};

}  // namespace zephrane
