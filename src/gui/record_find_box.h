#pragma once

#include <QLineEdit>

namespace zephrane {

// The viewer grid's find box: what is typed is what the grid's rows are found by. Return, Enter
// and Down walk to the next row found, Shift+Return and Up to the one before, the focus staying
// in the box. Esc clears a box that holds text; in an empty box it is left to the window, where
// it stops the work that runs.
class RecordFindBox : public QLineEdit {
    Q_OBJECT

  public:
    explicit RecordFindBox(QWidget* parent = nullptr);

  signals:
    // A walk of `rows` rows found, down or (negative) up.
    void walked(int rows);

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace zephrane
