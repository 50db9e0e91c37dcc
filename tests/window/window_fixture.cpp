/*
 * Stands in for the user in the window tests: it queues the answers to file dialogs and questions,
 * clicks buttons and waits for the work they start. Scripted answers are taken from the front of a
 * queue, so a test fills the queue before the click that opens the dialog. Message boxes are met
 * by polling timers instead, errors being collected and questions answered by button text. The
 * fixture shows the form and makes it active before a test's first key or click, and watches both
 * grids' models until it is destroyed.
 */
#include "window_fixture.h"

#include "core/emoji_fields.h"
#include "gui/background_work.h"
#include "packet/packet_file.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QSettings>
#include <QThread>

#include <algorithm>

namespace zephrane::testing {

// A null string in the queue is a scripted cancel and gives nullopt without a warning, while an
// empty queue gives nullopt with one. The proposed path is recorded in either case.
std::optional<QString> ScriptedDialogs::next(const QString& initialPath) {
    initialPaths.append(initialPath);
    if (answers.empty()) {
        qWarning("a file dialog opened that the test did not expect");
        return std::nullopt;
    }
    const QString answer = answers.front();
    answers.pop_front();
    if (answer.isNull()) return std::nullopt;
    return answer;
}

std::optional<QString> ScriptedDialogs::askOpenFile(QWidget*, const QString& initialPath) {
    return next(initialPath);
}

// One answer can carry several paths, parted by newlines: "a.png\nb.png" comes back as two
// entries.
std::optional<QStringList> ScriptedDialogs::askFolderOrFiles(QWidget*, const QString& initialPath) {
    const std::optional<QString> answer = next(initialPath);
    if (!answer) return std::nullopt;
    return answer->split(u'\n');
}

std::optional<QString> ScriptedDialogs::askNewFolder(QWidget*, const NewFolderRequest& request) {
    newFolderTitles.append(request.title);
    return next(request.proposed);
}

std::optional<QString> ScriptedDialogs::askSaveFile(QWidget*, const SaveFileRequest& request) {
    saveFilters.clear();
    for (const SaveFileKind& kind : request.kinds)
        saveFilters.append(kind.filter);
    const QString extension = request.kinds.isEmpty() ? QString() : request.kinds[0].extension;
    // Each refused replacement asks for a path again and so uses up another answer. With answers
    // "a" and "b", both existing, and replace holding false then true, the second path is returned
    // and both are in replaceQuestions. A path where no file exists is returned without a
    // question.
    for (;;) {
        std::optional<QString> chosen = next(request.initialPath);
        if (!chosen) return std::nullopt;
        *chosen = withDefaultExtension(*chosen, extension);
        if (!QFileInfo::exists(*chosen)) return chosen;
        replaceQuestions.append(*chosen);
        if (replace.empty()) {
            qWarning("the save dialog asked a question that the test did not expect");
            return std::nullopt;
        }
        const bool yes = replace.front();
        replace.pop_front();
        if (yes) return chosen;
    }
}

// QSettings takes a new path only for objects made after this call, so this must be constructed
// before anything that opens the settings.
IsolatedSettings::IsolatedSettings() {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, place.root());
}

// A modal box holds up the test's own code in a nested event loop. Timers still fire in that loop,
// which is how the box gets closed.
ErrorBoxes::ErrorBoxes() {
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, &ErrorBoxes::closeBoxes);
    timer_.start();
}

void ErrorBoxes::closeBoxes() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        // Only error boxes: a question is for the test to answer.
        if (!box || !box->isVisible() || box->icon() != QMessageBox::Critical) continue;
        // Copied before the click, since the click ends the box and its owner may then destroy it.
        boxes.append({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                      box->textFormat()});
        box->button(QMessageBox::Ok)->click();
    }
}

// Empties the collection, so a later call reports only the errors that came up in between.
QStringList ErrorBoxes::take() {
    QStringList texts;
    for (const Box& box : boxes)
        texts.append(box.text);
    boxes.clear();
    return texts;
}

QuestionBoxes::QuestionBoxes() {
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, &QuestionBoxes::answer);
    timer_.start();
}

void QuestionBoxes::answer() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        // Error boxes are ErrorBoxes' to collect.
        if (!box || !box->isVisible() || box->icon() != QMessageBox::Question) continue;
        asked.append(box->text());
        // The mnemonic mark is dropped, so "&Replace" is recorded, and matched below, as
        // "Replace".
        defaults.append(box->defaultButton() ? box->defaultButton()->text().remove(u'&')
                                             : QString());
        if (answers.empty()) {
            qWarning("a question came up that the test did not expect: %s",
                     qPrintable(box->text()));
            // Without a click here the box would stay open and the test would hang.
            box->escapeButton()->click();
            continue;
        }
        const QString wanted = answers.front();
        answers.pop_front();
        QAbstractButton* chosen = nullptr;
        for (QAbstractButton* button : box->buttons()) {
            if (button->text().remove(u'&') == wanted) chosen = button;
        }
        if (!chosen) {
            qWarning("the question has no button %s", qPrintable(wanted));
            chosen = box->escapeButton();
        }
        chosen->click();
    }
}

namespace {

// The offscreen platform says at every window that it cannot pass the window's minimum size on
// to a window manager, which it does not have; everything else is reported as it comes.
QtMessageHandler reportedMessages = nullptr;

void reportMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message == u"This plugin does not support propagateSizeHints()") return;
    reportedMessages(type, context, message);
}

}  // namespace

WindowFixture::WindowFixture() {
    // Installed once for the process. A second install would hand back reportMessage itself as the
    // previous handler, and it would then call itself without end.
    if (!reportedMessages) reportedMessages = qInstallMessageHandler(reportMessage);
    for (const char* grid : {"sourceGrid", "viewerGrid"}) {
        modelTesters.push_back(
            new QAbstractItemModelTester(child<QAbstractItemView>(grid)->model(),
                                         QAbstractItemModelTester::FailureReportingMode::QtTest));
    }
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) qFatal("the window did not show");
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form)) qFatal("the window did not become active");
}

WindowFixture::~WindowFixture() {
    // The testers go before the form and its models, as members are destroyed only after this
    // body.
    qDeleteAll(modelTesters);
}

// A click, and the work it started seen through to its end.
void WindowFixture::click(const char* button) {
    QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton);
    settle();
}

void WindowFixture::settle() {
    if (!form.settle(20000)) qFatal("the window's work did not end");
}

// Sleeps instead of handling events, so the finished result stays waiting and the caller can act
// on the window while the job still counts as running. It gives up after 60 seconds.
void WindowFixture::awaitResultNotTakenIn() {
    const QDeadlineTimer deadline(60'000);
    const QList<BackgroundWork*> lanes = form.findChildren<BackgroundWork*>();
    const auto waiting = [&] {
        return std::any_of(lanes.begin(), lanes.end(),
                           [](const BackgroundWork* lane) { return lane->resultWaiting(); });
    };
    while (!waiting()) {
        if (deadline.hasExpired()) qFatal("no job's work ended on the worker");
        QThread::msleep(2);
    }
}

void WindowFixture::clickChoosing(const char* button, const QString& path) {
    // Queued first, because the dialog asks for its answer during the click.
    dialogs.answers.push_back(path);
    click(button);
}

QString WindowFixture::openChart(const QByteArray& text, bool split) {
    const QString path = workspace.write(QStringLiteral("chart.csv"), text);
    clickChoosing("openChartButton", path);
    if (split) click("splitButton");
    return path;
}

QString saveRecords(const Workspace& workspace, const QString& name,
                    const std::vector<SavedRecord>& records) {
    RecordSet set = makeExportSet();
    set.create();
    for (const SavedRecord& saved : records) {
        set.insert();
        set.setFieldInteger(noField, saved.no);
        set.setFieldText(codeField, saved.code);
        set.setFieldText(nameField, saved.name);
        // A null picture leaves the field unset, whereas an empty but non-null one is stored as
        // empty bytes.
        if (!saved.picture.isNull()) set.setFieldBytes(imageField, saved.picture);
        set.post();
    }
    const QString path = workspace.path(name);
    saveToFile(set, path);
    return path;
}

// The smallest rectangle holding every pixel that differs from the palette's window colour, or a
// null one if none does. Differing pixels at (2, 3) and (5, 4) give a left top of (2, 3) and a
// size of 4 x 2.
QRect drawnArea(QWidget* control) {
    const QImage drawn = control->grab().toImage();
    const QRgb background = control->palette().color(QPalette::Window).rgb();
    QRect area;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            if (drawn.pixel(x, y) != background) area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

// Shrinks but does not enlarge: 64 x 48 in a 32 x 32 box gives 32 x 24, while 20 x 10 stays as it
// is.
QSize shownSize(QSize picture, QSize box) {
    if (picture.width() <= box.width() && picture.height() <= box.height()) return picture;
    return picture.scaled(box, Qt::KeepAspectRatio);
}

}  // namespace zephrane::testing
