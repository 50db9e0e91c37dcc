#pragma once

#include <QProgressBar>

namespace zephrane {

// The bar of long work: it shows the text it is given as it stands, a "%" in a name included,
// also while the amount is not known, where a plain bar shows no words at all.
class WorkBar : public QProgressBar {
    Q_OBJECT

  public:
    using QProgressBar::QProgressBar;

    void showText(const QString& text);
    QString text() const override { return text_; }

  private:
    QString text_;
};

}  // namespace zephrane
