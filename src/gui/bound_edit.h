#pragma once

#include "gui/bound_controls.h"
#include "gui/field_link.h"

#include <QObject>

#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace zephrane {

class ActionRunner;

// Joins an edit control on the window to a field link: the user's typing, Enter, Esc and
// leaving the control reach the link, and the link's texts reach the control. A write that
// fails when the control is left keeps the focus in the control.
class BoundEdit : public QObject, public TextControl {
    Q_OBJECT

  public:
    BoundEdit(QLineEdit* edit, RecordSet& set, const QString& fieldName, bool enterWrites,
              ActionRunner& runner);
    BoundEdit(QPlainTextEdit* memo, RecordSet& set, const QString& fieldName, bool enterWrites,
              ActionRunner& runner);
    ~BoundEdit() override;

    QString text() const override;
    void showText(const QString& text) override;
    const FieldLink& link() const { return *link_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void userEdited();

    QLineEdit* lineEdit_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    QWidget* control_;
    ActionRunner& runner_;
    std::unique_ptr<FieldLink> link_;
    bool showing_ = false;
};

}  // namespace zephrane
