#pragma once

#include <QLabel>

namespace zephrane {

// A label that shows a path: it keeps the whole path as its text and tool tip, and draws it cut
// in the middle with "…" where it would run under the control beside it, so that both ends of
// a long path stay in view.
class PathLabel : public QLabel {
    Q_OBJECT
    // The object name of the control that the label's room ends at.
    Q_PROPERTY(QString roomEnd READ roomEnd WRITE setRoomEnd)

  public:
    explicit PathLabel(QWidget* parent = nullptr);

    QString roomEnd() const { return roomEnd_; }
    void setRoomEnd(const QString& name) { roomEnd_ = name; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString roomEnd_;
};

}  // namespace zephrane
