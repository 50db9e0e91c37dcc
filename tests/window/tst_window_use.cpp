// The window as a user meets it: keys where the focus is, Tab through every control, texts shown
// as they stand, captions that fit, whole texts on demand, dropped files, remembered folders and
// a window that closes cleanly whatever is pending.

#include "core/emoji_fields.h"
#include "gui/dpi_scaler.h"
#include "gui/path_label.h"
#include "gui/picture_box.h"
#include "packet/packet_file.h"
#include "png_fixtures.h"
#include "window_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QToolTip>

using namespace zephrane;
using testing::WindowFixture;

namespace {

QWidget* focused() {
    QWidget* widget = QApplication::focusWidget();
    if (!widget) qFatal("nothing has the focus");
    return widget;
}

// The control that holds the focus, as a user sees it: the box, not its inner text.
QString focusedControl(const WindowFixture& window) {
    for (QWidget* widget = focused(); widget; widget = widget->parentWidget()) {
        if (widget->parentWidget() == &window.form) return widget->objectName();
    }
    return QString();
}

// Sends a file drop to the window at a point of a control, as the window receives it.
void drop(WindowFixture& window, const QString& path, const char* onto) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QWidget* target = window.child<QWidget>(onto);
    const QPointF at = target->mapTo(&window.form, target->rect().center());
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window.form, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window.form, &dropped);
    window.settle();
}

const QByteArray twoRows =
    "h\n1;U+1F600;p.png;g.png;p.png;p.png;p.png;p.png;p.png;grinning face\n"
    "2;U+1F603;p.png;-;p.png;p.png;p.png;p.png;p.png;two\nend\n";

}  // namespace

class WindowUseTest : public QObject {
    Q_OBJECT

  private slots:
    void tabWalksEveryControl();
    void lineSeparatorsInsideALineStay_data();
    void lineSeparatorsInsideALineStay();
    void textsFromDataArePlain();
    void captionsFitTheirRoom_data();
    void captionsFitTheirRoom();
    void gridColumnsTakeTheRoomThereIs();
    void editsShowTheStartOfALongValue();
    void tipsGiveWholeTexts();
    void dropsAreTakenForWhatTheyHold_data();
    void dropsAreTakenForWhatTheyHold();
    void picturesShowWholeAllAlongTheRoad_data();
    void picturesShowWholeAllAlongTheRoad();
    void doubleClickShowsThePictureAtItsOwnSize();
    void dialogsStartWhereTheyWereLastUsed();
    void closesCleanlyWithAPendingEdit();
};

// Tab and Shift+Tab follow the window's tab order through every control, text boxes and grids
// included, and type nothing into them.
void WindowUseTest::tabWalksEveryControl() {
    WindowFixture window;
    window.openChart(twoRows);
    const QStringList order = {
        "openChartButton", "chartText",        "rowSpin",        "sourceGrid",
        "splitButton",     "markupButton",     "showButton",     "pictureFolderButton",
        "reopenButton",    "vendorBox",        "sizeBox",        "scaleUpBox",
        "generateButton",  "exportButton",     "generatorLog",   "exportNoEdit",
        "exportCodeEdit",  "exportNameEdit",   "viewerCodeEdit", "viewerNameEdit",
        "loadButton",      "saveSheetButton",  "viewerNoBox",    "findBox",
        "viewerGrid",      "viewerPictureInfo"};
    // Disabled controls take no focus.
    QStringList reachable = order;
    reachable.removeAll("scaleUpBox");
    reachable.removeAll("generateButton");
    reachable.removeAll("exportButton");
    const QString memoText = window.child<QPlainTextEdit>("chartText")->toPlainText();
    window.child<QWidget>("openChartButton")->setFocus();
    QStringList forward{focusedControl(window)};
    for (int step = 1; step < reachable.size() + 1; ++step) {
        QTest::keyClick(focused(), Qt::Key_Tab);
        forward.append(focusedControl(window));
    }
    QCOMPARE(forward, reachable + QStringList{"openChartButton"});
    QStringList backward{focusedControl(window)};
    for (int step = 1; step < reachable.size() + 1; ++step) {
        QTest::keyClick(focused(), Qt::Key_Backtab, Qt::ShiftModifier);
        backward.prepend(focusedControl(window));
    }
    QCOMPARE(backward, reachable + QStringList{"openChartButton"});
    QCOMPARE(window.child<QPlainTextEdit>("chartText")->toPlainText(), memoText);
}

void WindowUseTest::lineSeparatorsInsideALineStay_data() {
    QTest::addColumn<QString>("separator");
    QTest::newRow("U+2029") << QStringLiteral("\u2029");
    QTest::newRow("U+2028") << QStringLiteral("\u2028");
}

// Only the chart's own line breaks make rows.
void WindowUseTest::lineSeparatorsInsideALineStay() {
    QFETCH(QString, separator);
    WindowFixture window;
    window.openChart(("h\n1;a" + separator + "b;c\n2;d\n3;e\nend\n").toUtf8());
    const QAbstractItemModel* grid = window.child<QTableView>("sourceGrid")->model();
    QCOMPARE(grid->headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));
    QCOMPARE(grid->index(0, 0).data().toString(), "a" + separator + "b");
    QCOMPARE(grid->headerData(1, Qt::Vertical).toString(), QStringLiteral("2"));
    QCOMPARE(grid->headerData(2, Qt::Vertical).toString(), QStringLiteral("3"));
}

// A name or a picture name that looks like markup is shown as it stands.
void WindowUseTest::textsFromDataArePlain() {
    WindowFixture window;
    window.openChart("h\n<i>1</i>;c;<b>q</b>.png;;;;;;;<b>x</b>\nend\n");
    window.clickChoosing("pictureFolderButton", window.workspace.path("pics/any.png"));
    window.click("showButton");
    auto* name = window.child<QLabel>("rowNameLabel");
    QCOMPARE(name->text(), QStringLiteral("<b>x</b>"));
    QCOMPARE(name->textFormat(), Qt::PlainText);
    QCOMPARE(window.child<QLabel>("rowNumberLabel")->textFormat(), Qt::PlainText);
    // The picture box's tip quotes the name as it stands.
    QVERIFY(window.child<PictureBox>("applPicture")
                ->toolTip()
                .contains(QStringLiteral("&lt;b&gt;q&lt;/b&gt;.png")));
    // So does an error box.
    window.clickChoosing("openChartButton", window.workspace.path("<b>c</b>.csv"));
    QCOMPARE(window.errors.boxes.size(), 1);
    QCOMPARE(window.errors.boxes.first().format, Qt::PlainText);
    QVERIFY(window.errors.take().first().contains(u"<b>c</b>.csv"));
}

void WindowUseTest::captionsFitTheirRoom_data() {
    QTest::addColumn<qreal>("dpi");
    QTest::newRow("96 dpi") << qreal(96);
    QTest::newRow("120 dpi") << qreal(120);
    QTest::newRow("144 dpi") << qreal(144);
}

// Every fixed caption's text, in its own font, fits its room: a button's inside, or for a label
// the space up to the control beside it.
void WindowUseTest::captionsFitTheirRoom() {
    QFETCH(qreal, dpi);
    WindowFixture window;
    window.form.scaler().apply(dpi);
    const QList<QPushButton*> buttons = window.form.findChildren<QPushButton*>();
    QCOMPARE(buttons.size(), 12);
    for (QPushButton* button : buttons) {
        const int text = button->fontMetrics().horizontalAdvance(button->text());
        QVERIFY2(text + 8 <= button->width(), qPrintable(button->objectName()));
    }
    const std::vector<std::pair<const char*, const char*>> besides = {
        {"chartPathLabel", "pictureFolderButton"},
        {"pictureFolderLabel", "reopenButton"},
        {"vendorPrompt", "vendorBox"},
        {"rowNumberLabel", "applPicture"},
        {"exportSectionLabel", "vendorBox"},
        {"testSectionLabel", "viewerPicture"}};
    for (const auto& [name, neighbour] : besides) {
        auto* label = window.child<QLabel>(name);
        const int right = label->x() + label->fontMetrics().horizontalAdvance(label->text());
        QVERIFY2(right <= window.child<QWidget>(neighbour)->x(), name);
    }
    const QString combo = window.child<QComboBox>("vendorBox")->currentText();
    auto* box = window.child<QComboBox>("vendorBox");
    QVERIFY(box->fontMetrics().horizontalAdvance(combo) < box->lineEdit()->width());
    // The size box holds the largest size, the find box its hint, and the check box its caption;
    // the count of records found fits up to the grid's edge however many were loaded.
    auto* size = window.child<QLineEdit>("sizeBox");
    QVERIFY(size->fontMetrics().horizontalAdvance(QStringLiteral("4096")) + 8 <= size->width());
    auto* find = window.child<QLineEdit>("findBox");
    QVERIFY(find->fontMetrics().horizontalAdvance(find->placeholderText()) + 8 <= find->width());
    auto* scaleUp = window.child<QWidget>("scaleUpBox");
    QVERIFY(scaleUp->sizeHint().width() <= scaleUp->width());
    auto* count = window.child<QLabel>("findCount");
    QVERIFY(count->x() + count->fontMetrics().horizontalAdvance(
                             QStringLiteral("100,000 of 100,000 records")) <=
            window.child<QWidget>("viewerGrid")->geometry().right());
}

// The viewer grid's columns take its width at every density and as the window grows, and the
// source grid's last column reaches the grid's edge.
void WindowUseTest::gridColumnsTakeTheRoomThereIs() {
    WindowFixture window;
    auto* viewer = window.child<QTableView>("viewerGrid");
    auto* source = window.child<QTableView>("sourceGrid");
    auto widthOf = [](QTableView* grid) {
        int width = grid->verticalHeader()->isVisible() ? grid->verticalHeader()->width() : 0;
        for (int column = 0; column < grid->model()->columnCount(); ++column)
            width += grid->columnWidth(column);
        return width;
    };
    for (qreal dpi : {96.0, 144.0}) {
        window.form.scaler().apply(dpi);
        for (const QSize grown : {QSize(0, 0), QSize(400, 100)}) {
            window.form.resize(window.form.minimumSize() + grown);
            for (QTableView* grid : {viewer, source}) {
                QVERIFY2(qAbs(widthOf(grid) - grid->viewport()->width() -
                              (grid == source ? grid->verticalHeader()->width() : 0)) <= 1,
                         qPrintable(grid->objectName()));
            }
        }
    }
}

void WindowUseTest::editsShowTheStartOfALongValue() {
    WindowFixture window;
    window.workspace.write("pics/p.png", testing::rgbPng());
    const QString longName(150, u'n');
    window.openChart(
        ("h\n1;c;p.png;;;;;;;" + longName + "\n2;c;p.png;;;;;;;short\nend\n").toUtf8());
    window.clickChoosing("pictureFolderButton", window.workspace.path("pics/p.png"));
    window.child<QComboBox>("vendorBox")->setCurrentIndex(0);
    window.click("generateButton");
    window.form.session().exportSet().first();
    auto* name = window.child<QLineEdit>("exportNameEdit");
    QCOMPARE(name->text(), longName);
    QCOMPARE(name->cursorPosition(), 0);
}

void WindowUseTest::tipsGiveWholeTexts() {
    WindowFixture window;
    const QString longCell = "U+1F3F4 U+E0067 U+E0062 U+E0065 U+E006E U+E0067 U+E007F <b>";
    window.openChart(("h\n1;" + longCell + ";;;;;;;;n\nend\n").toUtf8());
    auto* grid = window.child<QTableView>("sourceGrid");
    const QRect cell = grid->visualRect(grid->model()->index(0, 0));
    QHelpEvent help(QEvent::ToolTip, cell.center(), grid->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(grid->viewport(), &help);
    QVERIFY(QToolTip::isVisible());
    QVERIFY(QToolTip::text().contains(longCell.toHtmlEscaped()));
    QToolTip::hideText();
    const QString path = window.child<QLabel>("chartPathLabel")->text();
    QVERIFY(window.child<QLabel>("chartPathLabel")->toolTip().contains(path.toHtmlEscaped()));
    // A long path leaves out whole folders: its start and its last name stay in view, a
    // folder's own name too; a name too long for the room is cut in its middle.
    const QString deep = QStringLiteral("/home/someone/") + QString(60, u'f') + u'/';
    for (const auto& [label, name] :
         {std::pair{"chartPathLabel", QStringLiteral("/emoji-chart.csv")},
          std::pair{"pictureFolderLabel", QStringLiteral("/pics/")}}) {
        auto* pathLabel = window.child<PathLabel>(label);
        pathLabel->setText(deep + name.mid(1));
        const QString shown = pathLabel->shownText();
        const QString kept = shown.section(QStringLiteral("/\u2026"), 0, 0) + u'/';
        QVERIFY2(shown.endsWith(QStringLiteral("/\u2026") + name) && kept.startsWith(u"/home/") &&
                     deep.startsWith(kept),
                 qPrintable(shown));
    }
    auto* pathLabel = window.child<PathLabel>("chartPathLabel");
    pathLabel->setText(QStringLiteral("/home/") + QString(200, u'n') + QStringLiteral(".csv"));
    const QString shown = pathLabel->shownText();
    QVERIFY2(shown.startsWith(u"\u2026/nnn") && shown.endsWith(u"nnn.csv"), qPrintable(shown));
}

// A dropped file is taken for what it holds, wherever it lands: a chart opens, a folder or a
// picture chooses the picture folder, a data-packet file loads in the Test section. No text box
// takes a drop for itself.
void WindowUseTest::dropsAreTakenForWhatTheyHold_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("onto");
    QTest::addColumn<QString>("opens");  // the control that then shows it
    QTest::newRow("a chart on the Test section") << "dropped.csv"
                                                 << "viewerGrid"
                                                 << "chartPathLabel";
    QTest::newRow("a chart on the pictures") << "dropped.csv"
                                             << "fbPicture"
                                             << "chartPathLabel";
    QTest::newRow("a folder on the log") << "pics"
                                         << "generatorLog"
                                         << "pictureFolderLabel";
    QTest::newRow("a picture on the chart text") << "pics/p.png"
                                                 << "chartText"
                                                 << "pictureFolderLabel";
    QTest::newRow("a binary packet on the chart text") << "set.cds"
                                                       << "chartText"
                                                       << "viewerCodeEdit";
    QTest::newRow("an XML packet on the source grid") << "set.xml"
                                                      << "sourceGrid"
                                                      << "viewerCodeEdit";
}

void WindowUseTest::dropsAreTakenForWhatTheyHold() {
    QFETCH(QString, file);
    QFETCH(QString, onto);
    QFETCH(QString, opens);
    WindowFixture window;
    window.workspace.write("dropped.csv", twoRows);
    window.workspace.write("pics/p.png", testing::rgbPng());
    window.workspace.write("pics/g.png", testing::rgbPng());
    {
        RecordSet set = makeExportSet();
        set.create();
        set.insert();
        set.setFieldText(codeField, QStringLiteral("U+1F600"));
        set.post();
        saveToFile(set, window.workspace.path("set.cds"));
        saveToFile(set, window.workspace.path("set.xml"));
    }
    for (QWidget* control : window.form.findChildren<QWidget*>())
        QVERIFY2(!control->acceptDrops(), qPrintable(control->objectName()));
    drop(window, window.workspace.path(file), qPrintable(onto));
    QVERIFY(window.errors.take().isEmpty());
    const QString expected = opens == "chartPathLabel"       ? window.workspace.path("dropped.csv")
                             : opens == "pictureFolderLabel" ? window.workspace.path("pics/")
                                                             : QStringLiteral("U+1F600");
    auto* shown = window.child<QWidget>(qPrintable(opens));
    const QString text = qobject_cast<QLabel*>(shown) ? qobject_cast<QLabel*>(shown)->text()
                                                      : qobject_cast<QLineEdit*>(shown)->text();
    QCOMPARE(text, expected);
}

void WindowUseTest::picturesShowWholeAllAlongTheRoad_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("smaller than the boxes") << QSize(5, 4);
    QTest::newRow("64 px") << QSize(64, 64);
    QTest::newRow("128 px") << QSize(128, 128);
    QTest::newRow("wide") << QSize(128, 32);
    QTest::newRow("tall") << QSize(20, 100);
}

// A picture larger than its box is scaled down whole, its proportions kept; a smaller one keeps
// its own size; both from the box's top-left corner, in the preview and in the Test section.
void WindowUseTest::picturesShowWholeAllAlongTheRoad() {
    QFETCH(QSize, size);
    WindowFixture window;
    window.workspace.write("pics/p.png", testing::rgbPng(size.width(), size.height()));
    window.openChart("h\n1;c;p.png;;;;;;;n\nlast\n");
    window.clickChoosing("pictureFolderButton", window.workspace.path("pics/p.png"));
    window.click("showButton");
    auto* preview = window.child<PictureBox>("applPicture");
    QCOMPARE(testing::drawnArea(preview),
             QRect(QPoint(0, 0), testing::shownSize(size, preview->size())));
    window.child<QComboBox>("vendorBox")->setCurrentIndex(0);
    window.click("generateButton");
    window.clickChoosing("exportButton", window.workspace.path("set.cds"));
    window.clickChoosing("loadButton", window.workspace.path("set.cds"));
    QVERIFY(window.errors.take().isEmpty());
    auto* viewer = window.child<PictureBox>("viewerPicture");
    QCOMPARE(testing::drawnArea(viewer),
             QRect(QPoint(0, 0), testing::shownSize(size, viewer->size())));
    // Each box keeps the picture only at the size it shows.
    for (PictureBox* box : {preview, viewer}) {
        QCOMPARE(box->image().size(), testing::shownSize(size, box->room()));
        QVERIFY(box->toolTip().contains(pixelSizeText(size)));
    }
}

void WindowUseTest::doubleClickShowsThePictureAtItsOwnSize() {
    WindowFixture window;
    window.workspace.write("pics/p.png", testing::rgbPng(128, 96));
    window.openChart("h\n1;c;p.png;;;;;;;n\nlast\n");
    window.clickChoosing("pictureFolderButton", window.workspace.path("pics/p.png"));
    window.click("showButton");
    QTest::mouseDClick(window.child<PictureBox>("applPicture"), Qt::LeftButton);
    // Decoded again off the window's thread, it comes up once it is ready.
    QTRY_VERIFY(window.form.findChild<QScrollArea*>(QStringLiteral("pictureWindow")));
    auto* shown = window.form.findChild<QScrollArea*>(QStringLiteral("pictureWindow"));
    QVERIFY(shown->isWindow());
    auto* picture = qobject_cast<QLabel*>(shown->widget());
    QCOMPARE(picture->pixmap().deviceIndependentSize() * picture->devicePixelRatioF(),
             QSizeF(128, 96));
    QVERIFY(shown->windowTitle().contains(window.workspace.path("pics/p.png")));
    shown->close();
}

// In a new run each dialog opens in the folder it was last used in: the chart's dialog is not
// sent to the picture folder, nor the picture folder's to the chart's.
void WindowUseTest::dialogsStartWhereTheyWereLastUsed() {
    WindowFixture window;
    const QString chartPath = window.openChart(twoRows, false);
    window.clickChoosing("pictureFolderButton", window.workspace.path("pics/p.png"));
    testing::ScriptedDialogs dialogs;
    {
        ChartSession session;
        MainWindow nextRun(session, dialogs);
        for (const char* button : {"openChartButton", "pictureFolderButton", "loadButton"}) {
            dialogs.answers.push_back(QString());
            QTest::mouseClick(nextRun.findChild<QPushButton*>(QString::fromLatin1(button)),
                              Qt::LeftButton);
        }
    }
    QCOMPARE(dialogs.initialPaths, (QStringList{QFileInfo(chartPath).absolutePath() + u'/',
                                                window.workspace.path("pics/"), QString()}));
}

// Closing the window while an edit holds text that no record has yet writes nothing and shows
// no error box.
void WindowUseTest::closesCleanlyWithAPendingEdit() {
    testing::IsolatedSettings settings;
    testing::ErrorBoxes errors;
    testing::ScriptedDialogs dialogs;
    testing::Workspace workspace;
    ChartSession session;
    auto* form = new MainWindow(session, dialogs);
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form));
    dialogs.answers.push_back(workspace.write("chart.csv", "h\n1;c;p.png;;;;;;;n\nend\n"));
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("openChartButton")),
                      Qt::LeftButton);
    form->findChild<QComboBox*>(QStringLiteral("vendorBox"))->setCurrentIndex(0);
    workspace.write("p.png", testing::rgbPng());
    dialogs.answers.push_back(workspace.path("p.png"));
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("pictureFolderButton")),
                      Qt::LeftButton);
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("splitButton")), Qt::LeftButton);
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("generateButton")),
                      Qt::LeftButton);
    auto* code = form->findChild<QLineEdit*>(QStringLiteral("exportCodeEdit"));
    code->setFocus();
    QTest::keyClicks(focused(), QStringLiteral("not yet written"));
    delete form;
    QTest::qWait(20);
    QVERIFY(errors.take().isEmpty());
}

QTEST_MAIN(WindowUseTest)
#include "tst_window_use.moc"
