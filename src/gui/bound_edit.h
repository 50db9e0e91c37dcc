#pragma once

#include "gui/bound_controls.h"
#include "gui/field_link.h"

#include <QObject>

#include <memory>

class QKeyEvent;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace zephrane {

class ActionRunner;

// Joins an edit control on the window to a field link: the user's typing, Enter, Esc and
// leaving the control reach the link, and the link's texts reach the control. A write that
// fails when the control is left keeps the focus in the control.
//
// A line edit lays its whole text out on every change, which took seconds for a value of a
// megabyte, at each key again. A line edit therefore holds at most a window of a long value,
// `windowChars` characters around the cursor, the rest kept here: the cursor moving past the
// window's ends, Home and End move the window, and the whole value is what the link reads.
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

    static constexpr qsizetype windowChars = 4096;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void userEdited();
    // Shows the window of `whole` around the position `cursor`, the cursor there.
    void showWindow(const QString& whole, qsizetype cursor);
    // Moves the window before a key that would take the cursor past its ends.
    void followCursor(const QKeyEvent& key);

    QLineEdit* lineEdit_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    QWidget* control_;
    ActionRunner& runner_;
    std::unique_ptr<FieldLink> link_;
    bool showing_ = false;
    QString before_;  // a long value's text before the line edit's window, and after it
    QString after_;
};

}  // namespace zephrane
