/*
 * Runs actions behind a catch-all that turns exceptions into a modal box, and holds the
 * short-lived flag for a refused focus change.
 */
#include "gui/action_runner.h"

#include "core/error.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace zephrane {

QString ActionRunner::boxTitle() {
    const QString fileName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // Without a "." indexOf gives -1, and left(-1) keeps the whole name. "myTool.1.exe" gives
    // "myTool", shown as "mytool".
    const QString name = fileName.left(fileName.indexOf(u'.'));
    return name.left(1) + name.mid(1).toLower();
}

QString ActionRunner::shownMessage(const QString& message) {
    if (!message.isEmpty() && message.back() > u'.') return message + u'.';
    return message;
}

void ActionRunner::showError(const QString& message) const {
    QMessageBox box(QMessageBox::Critical, boxTitle(), shownMessage(message), QMessageBox::Ok,
                    owner_);
    box.setTextFormat(Qt::PlainText);  // messages quote names from files, never markup
    box.exec();
}

void ActionRunner::refuseFocusChange(QWidget* keeper) {
    focusRefused_ = true;
    // The zero timer fires once control is back in the event loop. It is dropped if the owner is
    // gone by then, and the QPointer turns null if the keeper is. The flag is cleared first, so
    // handlers of the focus move no longer see a refusal.
    QTimer::singleShot(0, owner_, [this, keeper = QPointer<QWidget>(keeper)] {
        focusRefused_ = false;
        if (keeper) keeper->setFocus(Qt::OtherFocusReason);
    });
}

bool ActionRunner::run(const std::function<void()>& action) const {
    try {
        action();
        return true;
    } catch (const std::exception& failure) {
        showError(messageOf(failure));
    } catch (...) {
        showError(QStringLiteral("An unexpected failure ended the action"));
    }
    return false;
}

}  // namespace zephrane
