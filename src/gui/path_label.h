#pragma once

#include <QLabel>

namespace zephrane {

// A label that shows a path: it keeps the whole path as its text and tool tip, and draws it cut
// with "…" where it would run under the control beside it: whole folders left out from the end,
// so that the start and the last name (a file's, or the folder's own) stay in view, or the name
// cut in its middle where not even it fits.
class PathLabel : public QLabel {
    Q_OBJECT
    // The object name of the control that the label's room ends at.
    Q_PROPERTY(QString roomEnd READ roomEnd WRITE setRoomEnd)

  public:
    explicit PathLabel(QWidget* parent = nullptr);

    QString roomEnd() const { return roomEnd_; }
    void setRoomEnd(const QString& name) { roomEnd_ = name; }
    // The text as it is drawn in the room there is.
    QString shownText() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int room() const;
    QString roomEnd_;
};

}  // namespace zephrane
