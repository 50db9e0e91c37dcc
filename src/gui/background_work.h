#pragma once

#include "gui/background_job.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;

namespace zephrane {

class ActionRunner;
class WorkBar;

// A lane of the window's long work, one task at a time, as a BackgroundJob whose progress bar and
// Cancel button show while it runs; Cancel asks it to stop. A task's work runs on the worker on
// what it owns, and gives what is then done on the window's thread; a failure is shown by the
// action runner; a cancelled task changes nothing. Starting a task while one runs is refused
// with a message that names the one that runs. The bar says what the task does: the stage the
// task tells, or else what it was started as, with the amount where it is known.
class BackgroundWork : public QObject {
    Q_OBJECT

  public:
    using Work = BackgroundJob::Work;

    BackgroundWork(ActionRunner& runner, WorkBar& bar, QPushButton& cancel);
    ~BackgroundWork() override;

    // Starts a task; `what` is shown on the bar ("Generating Appl records"); `format` is the
    // bar's text while the amount is known ("%v of %m rows"), its counts written as counted()
    // writes them. Fails while another one runs.
    void start(const QString& what, const QString& format, Work work);
    bool isBusy() const { return job_.isRunning(); }
    bool resultWaiting() const { return job_.resultWaiting(); }
    // Fails, saying which task runs, while one does: asked before a dialog that would lead to
    // another.
    void requireIdle() const;
    void cancel();
    // Cancels the task, if one runs, saying on the bar what happens once it has stopped.
    void cancelThen(const QString& then);
    // Asks the task that runs, if any, to stop, and waits until it has.
    void cancelAndWait();
    // A task that ends meanwhile is taken in only once released (see BackgroundJob::hold).
    void hold() { job_.hold(); }
    void release() { job_.release(); }
    // Handles the window's events until no task runs, or the time is up; tells whether none
    // does.
    bool waitForEnd(int milliseconds);

  signals:
    void busyChanged(bool busy);
    // A task ended because it was cancelled.
    void cancelled(const QString& what);
    // A task ended, and what it then did is done.
    void ended();

  private:
    void showProgress();
    void finish(BackgroundJob::Ending ending);

    ActionRunner& runner_;
    WorkBar& bar_;
    QPushButton& cancelButton_;
    QString what_;
    QString format_;
    QPointer<QWidget> focusBefore_;  // where the focus was when the task started
    BackgroundJob job_;
};

}  // namespace zephrane
