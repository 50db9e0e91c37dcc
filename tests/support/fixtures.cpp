/*
 * Helpers that window and file tests share: a temporary folder to fill and read back, a chart
 * lookup, a job that records its progress, and a runner for Python. Failures surface differently:
 * writing aborts the program, reading yields empty bytes, and runPython fails the current test.
 */
#include "fixtures.h"

#include "core/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

namespace zephrane::testing {

// Needs dir_ declared before root_, since members are initialised in declaration order.
Workspace::Workspace() : root_(dir_.path()) {}

QString Workspace::path(const QString& name) const {
    return root_ + u'/' + name;
}

QString Workspace::write(const QString& name, const QByteArray& bytes) const {
    const QString target = path(name);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(target));
    return target;
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened looks the same as an empty one.
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    return file.readAll();
}

QStringList folderEntries(const QString& path) {
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

QByteArray chartLineOf(const QString& chart, const QByteArray& code) {
    for (const QByteArray& line : readFile(chart).split('\n')) {
        // Cells count from 0, so "7;U+1;x" matches "U+1"; a CRLF line keeps its '\r'.
        if (line.split(';').value(1) == code) return line;
    }
    return {};
}

QString failureOf(const std::function<void()>& action) {
    try {
        // Exceptions other than Error pass through to the caller.
        action();
    } catch (const Error& error) {
        return error.message();
    }
    return QString();
}

RecordedJob::RecordedJob(Stop stop) : stop_(stop) {
    if (stop_ == Stop::AtOnce) requestStop();
}

void RecordedJob::progressed(const JobProgress& progress) {
    // Stored before the stop is requested, so told includes the report that triggered it.
    told.push_back(progress);
    if (stop_ == Stop::WhenTold) requestStop();
}

FieldDef field(const char* name, FieldKind kind, int width) {
    return FieldDef{QString::fromLatin1(name), kind, width};
}

QString sourcePath(const QString& relative) {
    return qEnvironmentVariable("ZEPHRANE_SOURCE_DIR") + u'/' + relative;
}

QString testFont(const QString& name) {
    return QStringLiteral(ZEPHRANE_TEST_FONTS "/") + name;
}

void runPython(const QStringList& arguments) {
    QProcess python;
    python.start(QStringLiteral(ZEPHRANE_PYTHON), arguments);
    // Also false when Python cannot start; a failed check returns from this function only, and the
    // caller runs on.
    QVERIFY(python.waitForFinished(60'000));
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
}

}  // namespace zephrane::testing
