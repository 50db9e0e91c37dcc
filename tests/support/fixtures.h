#pragma once

#include "core/field.h"
#include "core/job_control.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <vector>

namespace zephrane::testing {

// A folder of its own for one test, removed afterwards.
class Workspace {
  public:
    Workspace();
    QString path(const QString& name) const;
    // Writes a file (and its folders) and gives its path.
    QString write(const QString& name, const QByteArray& bytes) const;
    const QString& root() const { return root_; }

  private:
    QTemporaryDir dir_;
    QString root_;
};

QByteArray readFile(const QString& path);
// The names in a folder, hidden ones too, sorted.
QStringList folderEntries(const QString& path);
// The line of a chart file whose code cell is `code`, or nothing.
QByteArray chartLineOf(const QString& chart, const QByteArray& code);

// The message of the error an action fails with, or an empty text when it succeeds.
QString failureOf(const std::function<void()>& action);

// A job that keeps what it is told, and is asked to stop as the test says: never, before it
// starts, or when it first tells how far it is.
class RecordedJob : public JobControl {
  public:
    enum class Stop { Never, AtOnce, WhenTold };
    explicit RecordedJob(Stop stop = Stop::Never);
    std::vector<JobProgress> told;

  protected:
    void progressed(const JobProgress& progress) override;

  private:
    Stop stop_;
};

// A field as files declare it.
FieldDef field(const char* name, FieldKind kind, int width = 0);

// A file of the source tree, such as the bundled example chart.
QString sourcePath(const QString& relative);

// Runs Debian's Python on the arguments and fails the test unless it exits 0 within a minute,
// as a peer's output to compare with is made.
void runPython(const QStringList& arguments);

// A file that tests/fonts/make_test_fonts.py made at build time: "strikes.ttf", "grin-64.png".
QString testFont(const QString& name);

}  // namespace zephrane::testing
