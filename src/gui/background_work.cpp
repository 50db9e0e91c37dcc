#include "gui/background_work.h"

#include "core/error.h"
#include "gui/action_runner.h"
#include "gui/work_bar.h"

#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

namespace zephrane {
namespace {

// `text` within `room`: whole words from its start, and "…" where words are left out, so that a
// word is never cut in its middle ("Generating Goog…", not "Generatin…g records").
QString wordsWithin(const QFontMetrics& metrics, const QString& text, int room) {
    if (metrics.horizontalAdvance(text) <= room) return text;
    const QStringList words = text.split(u' ');
    for (qsizetype kept = words.size() - 1; kept > 0; --kept) {
        QString shortened = words.first(kept).join(u' ');
        if (!shortened.endsWith(u'\u2026')) shortened += u'\u2026';
        if (metrics.horizontalAdvance(shortened) <= room) return shortened;
    }
    return metrics.elidedText(text, Qt::ElideRight, room);
}

}  // namespace

BackgroundWork::BackgroundWork(ActionRunner& runner, WorkBar& bar, QPushButton& cancel)
    : runner_(runner), bar_(bar), cancelButton_(cancel) {
    bar_.hide();
    cancelButton_.hide();
    connect(&cancelButton_, &QPushButton::clicked, this, &BackgroundWork::cancel);
    connect(&job_, &BackgroundJob::progressed, this, &BackgroundWork::showProgress);
}

BackgroundWork::~BackgroundWork() {
    cancelAndWait();
}

void BackgroundWork::requireIdle() const {
    if (isBusy())
        throw Error(QStringLiteral("Wait until \"%1\" has ended, or cancel it").arg(what_));
}

void BackgroundWork::start(const QString& what, const QString& format, Work work) {
    requireIdle();
    what_ = what;
    format_ = format;
    focusBefore_ = QApplication::focusWidget();
    job_.start(std::move(work),
               [this](BackgroundJob::Ending ending) { finish(std::move(ending)); });
    showProgress();
    bar_.show();
    cancelButton_.setEnabled(true);
    cancelButton_.show();
    emit busyChanged(true);
}

void BackgroundWork::cancel() {
    if (!isBusy()) return;
    job_.cancel();
    // Disabled with the focus, Cancel would pass it on to the next control: the window keeps it
    // until the task has ended.
    if (cancelButton_.hasFocus()) cancelButton_.window()->setFocus();
    cancelButton_.setEnabled(false);
    bar_.showText(QStringLiteral("Cancelling\u2026"));
}

void BackgroundWork::cancelThen(const QString& then) {
    if (!isBusy()) return;
    cancel();
    const QString text = QStringLiteral("Cancelling\u2026 then %1").arg(then);
    bar_.setToolTip(text);
    bar_.showText(bar_.fontMetrics().elidedText(text, Qt::ElideRight, bar_.width() - 8));
}

void BackgroundWork::cancelAndWait() {
    job_.cancelAndWait();
}

// Waits in an event loop of its own, which sleeps until an event comes; a task that another
// task's result starts keeps it waiting.
bool BackgroundWork::waitForEnd(int milliseconds) {
    if (!isBusy()) return true;
    QEventLoop loop;
    connect(this, &BackgroundWork::ended, &loop, [this, &loop] {
        if (!isBusy()) loop.quit();
    });
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    return !isBusy();
}

// The bar's text is short, so that it fits the bar at any resolution; the whole of it is the
// bar's tool tip.
void BackgroundWork::showProgress() {
    const TaskProgress* running = job_.progress();
    if (!running || running->stopRequested()) return;
    const JobProgress progress = running->progress();
    const qint64 total = progress.total;
    const QString what = progress.stage.isEmpty() ? what_ : progress.stage;
    QString amount;
    QString widest;  // the amount when all is done, which the words leave room for throughout
    const auto amountOf = [&](qint64 done) {
        return QString(format_)
            .replace(QStringLiteral("%v"), counted(done))
            .replace(QStringLiteral("%m"), counted(total))
            .replace(QStringLiteral("%p"), QString::number(done * 100 / total));
    };
    if (total <= 0) {
        bar_.setRange(0, 0);  // an amount not known: the bar shows that work goes on
    } else {
        // The bar counts in int; a count beyond it is shown in proportion.
        const qint64 scale = total > INT_MAX ? total / INT_MAX + 1 : 1;
        const qint64 done = qMin(progress.done, total);
        bar_.setRange(0, int(total / scale));
        bar_.setValue(int(done / scale));
        amount = amountOf(done);
        widest = amountOf(total);
    }
    // The amount is shown whole, and what is done in the words that fit the room left.
    const QFontMetrics metrics = bar_.fontMetrics();
    const int width = bar_.width() - 8;
    if (amount.isEmpty()) {
        const QString text = what + u'\u2026';
        bar_.setToolTip(text);
        bar_.showText(wordsWithin(metrics, text, width));
        return;
    }
    const QString tail = QStringLiteral(": ") + amount;
    bar_.setToolTip(what + tail);
    if (metrics.horizontalAdvance(what + QStringLiteral(": ") + widest) <= width) {
        bar_.showText(what + tail);
        return;
    }
    // Cut, the words end in "…" and the amount follows: "Generating Goog… 439 of 3,000 rows".
    const int room = width - metrics.horizontalAdvance(u' ' + widest);
    bar_.showText(room > metrics.averageCharWidth() * 4
                      ? wordsWithin(metrics, what + u'\u2026', room) + u' ' + amount
                      : wordsWithin(metrics, what + tail, width));
}

// Cancel goes with its task: the focus it had goes back where it was when the task started, never
// on to the next control, which may be an edit that the next key would change.
void BackgroundWork::finish(BackgroundJob::Ending ending) {
    QWidget* window = cancelButton_.window();
    const bool cancelHadFocus = cancelButton_.hasFocus();
    if (cancelHadFocus) window->setFocus();
    bar_.hide();
    cancelButton_.hide();
    emit busyChanged(false);
    QWidget* focused = QApplication::focusWidget();
    if ((cancelHadFocus || !focused || focused == window) && focusBefore_ &&
        focusBefore_->isVisible() && focusBefore_->isEnabled())
        focusBefore_->setFocus();
    runner_.run([&] {
        try {
            if (ending.failure) std::rethrow_exception(ending.failure);
            if (ending.cancelled) throw Cancelled();
            if (ending.adopt) ending.adopt();
        } catch (const Cancelled&) {
            emit cancelled(what_);
        }
    });
    emit ended();
}

}  // namespace zephrane
