#pragma once

#include "chart/chart_layout.h"
#include "chart/chart_session.h"
#include "gui/action_runner.h"
#include "gui/file_dialogs.h"
#include "gui/picture_loader.h"
#include "gui/property_link.h"
#include "gui/record_table_model.h"
#include "gui/source_grid_model.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QMimeData;
class QShortcut;

namespace Ui {
class MainWindow;
}

namespace zephrane {
namespace lists {
struct FontTally;
struct ImportSummary;
struct DrawnPicturesSummary;
struct DrawnPicturesRequest;
}  // namespace lists

class BackgroundWork;
class DpiScaler;
class PictureBox;
class RecordFilterModel;
class RecordFinder;

// The main window. Every user action is one handler, named after its control and event. What
// the window works on is its session's: the window shows it and hands it the user's actions.
// Work that can take long (generating, saving, loading, listing a folder, decoding pictures)
// runs off the window's thread, so that the window always answers.
class MainWindow : public QWidget {
    Q_OBJECT

  public:
    // The session, which the window shows and hands the user's actions to, outlives it.
    MainWindow(ChartSession& session, FileDialogBackend& dialogs, QWidget* parent = nullptr);
    ~MainWindow() override;

    void openChart();
    void splitChart();
    void markUpEmptyCells();
    void showRow();
    void choosePictureFolder();
    void reopenChart();
    void generateRecordSet();
    void exportRecordSet();
    void loadRecordSet();
    void saveSheet();
    void vendorChanged();
    void pictureSizeChanged();
    void updateActions();
    void showRecordPicture();
    // The vendor that the vendor box names, if it names one.
    std::optional<int> chosenVendor() const;

    ChartSession& session() { return session_; }
    const ChartSession& session() const { return session_; }
    DpiScaler& scaler() const { return *scaler_; }
    // Whether long work runs; and a wait, handling events, until it has ended, every picture and
    // thumbnail asked for is drawn and every find has told its rows, or the time is up.
    bool isBusy() const;
    bool settle(int milliseconds);

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    // The chart.
    void openChart(const QString& path);
    void openTestFile(const QString& path);
    void importPage(const QString& path);
    void adoptImport(const lists::ImportSummary& summary,
                     const ChartSession::Revisions& startedFrom);
    void sessionChanged(ChartSession::Change change);
    void showChart();
    void showPictureFolder();
    QString shownChartText() const;
    void pasteLongText(const QString& text);
    void updateReopen();
    void showRowBound();
    bool mayLoseEdits(const QString& action, const QString& button);
    bool askToLoseEdits(const QString& text, const QString& button);
    void selectPictureFolder(const QString& chosenPath);
    void takePictureSource(const QStringList& chosen);
    void drawFontPictures(const QStringList& fontPaths);
    std::optional<int> askFontVendor(const QStringList& fontPaths, const QString& family,
                                     const std::vector<int>& taken);
    void rememberFontVendors(const std::vector<lists::FontTally>& fonts);
    void drawIntoNewFolder(const lists::DrawnPicturesRequest& request, const QString& what,
                           std::function<void(const lists::DrawnPicturesSummary&)> drawn);
    void adoptDrawnPictures(const lists::DrawnPicturesSummary& summary, const QString& chartName,
                            const ChartSession::Revisions& startedFrom);
    QString shownChartName() const;
    void drawSvgPictures(const QStringList& chosen);
    void applyMarkup(const CodeFolders& folders);

    // The preview.
    void previewCurrentRow();
    void previewShownRow();
    void previewRow(int row);
    void showNumber(const QString& number);
    void showName(const QString& name);
    void clearPictures();
    void showOwnSize(PictureBox* box);
    std::array<PictureBox*, chart::vendorCount> previewBoxes() const;

    // The export section.
    void generate(int vendor, std::function<void()> then);
    bool exportAsksWhichSet() const;
    // The set an Export saves: the one there is, a new one made first, or none (cancelled).
    enum class SetToExport { AsItIs, New, None };
    SetToExport askWhichSetToExport();
    void generateThenExport();
    std::optional<QString> chooseExportFile();
    void exportTo(const QString& path);
    std::optional<bool> askToExportBeforeClosing();
    bool mayCloseLosingEdits();
    void closeOnceIdle();
    void log(const QString& line);
    bool askToTakeResult(const QString& question, const QString& keep, const QString& take);
    void releaseFreedMemory();

    // The test section.
    void loadRecordSetFile(const QString& path);
    void stepViewerRecord(int steps);
    void goToViewerNumber(int number);
    void makeFinder();
    void showFound(const std::optional<std::vector<int>>& rows);
    void showFindCount();

    // Building and wiring.
    void acceptFileDrops();
    static QString droppedFile(const QMimeData* data);
    void openDroppedFile(const QString& path);
    void wireEvents();
    void makeBindings();
    void scaleGrids();
    void pressButtonsWithReturn();

    ChartSession& session_;
    std::unique_ptr<Ui::MainWindow> ui_;  // the controls, made from main_window.ui
    ActionRunner runner_;
    FileDialogBackend& dialogs_;
    OpenDialog chartDialog_;
    OpenDialog pictureDialog_;
    OpenDialog loadDialog_;
    SaveDialog exportDialog_;
    SaveDialog sheetDialog_;
    SourceGridModel* sourceGridModel_;
    RecordTableModel* viewerGridModel = nullptr;
    RecordFilterModel* viewerFilter_ = nullptr;  // the rows found, which the grid shows
    std::unique_ptr<RecordFinder> viewerFinder_;
    std::unique_ptr<PropertyLink> viewerNoLink;
    DpiScaler* scaler_;
    BackgroundWork* work_;        // the chart's and the export's long work
    BackgroundWork* viewerWork_;  // loading, beside it
    BackgroundWork* lastStarted_ = nullptr;
    QShortcut* cancelShortcut_;
    PictureLoader previewLoader_;
    PictureLoader recordLoader_;
    PictureLoader ownSizeLoader_;  // one picture at its own size at a time
    // How far closing the window has come: its Export to run once the work before it has
    // stopped, the Export running, the work stopping, or nothing left to wait for.
    enum class Closing { No, AfterExport, Exporting, AfterStop, Now };
    Closing closing_ = Closing::No;
    SetToExport closingSet_ = SetToExport::None;  // what Export before closing saves
    QString closingExport_;            // the file chosen for it, when it saves the set as it is
    bool showingChart_ = false;        // the text box is being given the session's text
    std::optional<int> previewedRow_;  // the row the preview shows, to draw again
};

// Shows a text in a label, which then fits itself to it.
void showLabelText(QLabel* label, const QString& text);

}  // namespace zephrane
