#pragma once

#include "fixtures.h"
#include "gui/dpi_scaler.h"
#include "gui/file_dialogs.h"
#include "gui/main_window.h"

#include <QAbstractItemModelTester>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <deque>

namespace zephrane::testing {

// Answers the window's file dialogs in place of a person, in order. The save dialog completes a
// name with its first kind's extension and, for a file that exists, asks before replacing it,
// as the system's dialog does.
class ScriptedDialogs : public FileDialogBackend {
  public:
    // A null text cancels the dialog; several files chosen at once stand a line each.
    std::deque<QString> answers;
    std::deque<bool> replace;  // the answers to "replace it?"; none left: an unexpected question
    QStringList initialPaths;  // what each dialog was opened with
    QStringList replaceQuestions;  // the files each replace question was about
    QStringList saveFilters;       // the kinds the last save dialog offered
    QStringList newFolderTitles;   // what each new-folder dialog asked for

    std::optional<QString> askOpenFile(QWidget*, const QString& initialPath) override;
    std::optional<QStringList> askFolderOrFiles(QWidget*, const QString& initialPath) override;
    std::optional<QString> askNewFolder(QWidget*, const NewFolderRequest& request) override;
    std::optional<QString> askSaveFile(QWidget*, const SaveFileRequest& request) override;

  private:
    std::optional<QString> next(const QString& initialPath);
};

// Closes every error box as it appears and keeps what it showed.
class ErrorBoxes : public QObject {
    Q_OBJECT

  public:
    struct Box {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        Qt::TextFormat format;
    };

    ErrorBoxes();
    QList<Box> boxes;
    // The texts shown since the last call, and forget them.
    QStringList take();

  private:
    void closeBoxes();
    QTimer timer_;
};

// Answers question boxes as they appear, each with the button that the next answer names, and
// keeps what they asked. A question that no answer is left for is cancelled and reported.
class QuestionBoxes : public QObject {
    Q_OBJECT

  public:
    QuestionBoxes();
    std::deque<QString> answers;
    QStringList asked;
    QStringList defaults;  // each question's default button: what Return would press

  private:
    void answer();
    QTimer timer_;
};

// The real main window, shown on the offscreen screen, with dialogs and error boxes answered.
// Keeps the program's settings in a folder of their own while it lives, so that what one test
// remembers (the dialogs' folders) reaches no other and no user's.
struct IsolatedSettings {
    IsolatedSettings();
    Workspace place;
};

struct WindowFixture {
    IsolatedSettings settings;
    std::vector<QAbstractItemModelTester*> modelTesters;  // on both grids' models, all along
    ScriptedDialogs dialogs;
    ErrorBoxes errors;
    Workspace workspace;
    ChartSession session;  // what the window shows, outliving it
    MainWindow form{session, dialogs};

    WindowFixture();
    ~WindowFixture();

    template <typename Widget>
    Widget* child(const char* name) const {
        auto* widget = form.findChild<Widget*>(QString::fromLatin1(name));
        if (!widget) qFatal("no control %s", name);
        return widget;
    }
    void click(const char* button);
    // Waits until the window's long work has ended and every picture asked for is drawn.
    void settle();
    // Waits, handling no event of the window's thread, until a job's work has ended on the
    // worker and its result waits to be taken in.
    void awaitResultNotTakenIn();
    // Chooses a file in the next dialog and clicks the button that opens it.
    void clickChoosing(const char* button, const QString& path);
    // Opens a chart written from the text, splits it and gives its path.
    QString openChart(const QByteArray& text, bool split = true);
};

// A record of the emoji fields to save: its number, code, name and picture (none when null).
struct SavedRecord {
    int no;
    QString code;
    QString name;
    QByteArray picture;
};

// Saves the records as the file `name` of the workspace, in the form its extension says; gives
// its path.
QString saveRecords(const Workspace& workspace, const QString& name,
                    const std::vector<SavedRecord>& records);

// The part of a control that is drawn in other than the window's background colour.
QRect drawnArea(QWidget* control);

// What a picture of `picture` pixels takes in a box of `box` pixels: its own size when it fits,
// else scaled down to fit with its proportions kept.
QSize shownSize(QSize picture, QSize box);

}  // namespace zephrane::testing
