#pragma once

#include <QLabel>

namespace zephrane {

// A label that shows a path: it keeps the whole path as its text and tool tip, and draws it cut
// with "…" where it would run under the control beside it: in its folders, so that the start
// and the file's whole name stay in view, or in its middle where not even the name fits.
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
