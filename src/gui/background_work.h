#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <exception>
#include <functional>
#include <thread>

class QProgressBar;
class QPushButton;

namespace zephrane {

class ActionRunner;

// How a task on the worker tells its progress and learns that it is to stop.
class TaskProgress {
  public:
    // `done` of `total` steps; a total of 0 leaves the amount unknown.
    void report(qint64 done, qint64 total) {
        total_ = total;
        done_ = done;
    }
    bool cancelRequested() const { return cancelled_; }
    // The flag itself, for work that takes one.
    const std::atomic<bool>* cancelFlag() const { return &cancelled_; }
    // Ends the task with nothing changed when it is to stop.
    void stopIfCancelled() const;

  private:
    friend class BackgroundWork;
    std::atomic<qint64> done_ = 0;
    std::atomic<qint64> total_ = 0;
    std::atomic<bool> cancelled_ = false;
};

// Runs the window's long work on a worker thread, one task at a time, so that the window keeps
// answering: while a task runs its progress bar and Cancel button show, what the task would
// conflict with is disabled (busyChanged), and Cancel or Esc asks the task to stop. A task's
// work runs on the worker and returns what is then done on the window's thread; a failure is
// shown by the action runner; a cancelled task changes nothing.
class BackgroundWork : public QObject {
    Q_OBJECT

  public:
    // The work, run on the worker; it returns what is done with its result on the window's
    // thread.
    using Work = std::function<std::function<void()>(TaskProgress&)>;

    BackgroundWork(ActionRunner& runner, QProgressBar& bar, QPushButton& cancel);
    ~BackgroundWork() override;

    // Starts a task; `what` is shown on the bar ("Generating Appl records"); `format` is the
    // bar's text while the amount is known ("%v of %m rows"). Fails while another one runs.
    void start(const QString& what, const QString& format, Work work);
    bool isBusy() const { return busy_; }
    void cancel();
    // Waits for the task that runs, if any, after asking it to stop.
    void cancelAndWait();
    // Handles the window's events until no task runs, or the time is up; tells whether none
    // does.
    bool waitForEnd(int milliseconds);

  signals:
    void busyChanged(bool busy);
    // A task ended because it was cancelled.
    void cancelled(const QString& what);

  private:
    void showProgress();
    void finish(std::function<void()> done, std::exception_ptr failure);

    ActionRunner& runner_;
    QProgressBar& bar_;
    QPushButton& cancelButton_;
    QTimer poll_;
    QString what_;
    QString format_;
    TaskProgress progress_;
    std::jthread worker_;
    bool busy_ = false;
};

}  // namespace zephrane
