#pragma once

#include "chart/chart_session.h"
#include "chart/row_preview.h"
#include "gui/action_runner.h"
#include "gui/file_dialogs.h"
#include "gui/property_link.h"
#include "gui/record_table_model.h"
#include "gui/source_grid_model.h"

#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class QLabel;
class QMimeData;

namespace Ui {
class MainWindow;
}

namespace zephrane {

class DpiScaler;
class PictureBox;

// The main window. Every user action is one handler, named after its control and event. What
// the window works on is its session's: the window shows it and hands it the user's actions.
class MainWindow : public QWidget, private PreviewTarget {
    Q_OBJECT

  public:
    explicit MainWindow(FileDialogBackend& dialogs, QWidget* parent = nullptr);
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
    void vendorChanged();
    void showRecordPicture();
    // The vendor that the vendor box names, if it names one.
    std::optional<int> chosenVendor() const;

    ChartSession& session() { return session_; }
    const ChartSession& session() const { return session_; }

    DpiScaler& scaler() const { return *scaler_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void openChart(const QString& path);
    void showChart();
    QString shownChartText() const;
    void log(const QString& line);
    bool exportsVendorShown();
    void selectPictureFolder(const QString& chosenPath);
    void loadRecordSetFile(const QString& path);
    void openDroppedFile(const QString& path);
    void previewCurrentRow();
    void stepViewerRecord(int steps);
    void goToViewerNumber(int number);
    void acceptFileDrops();
    static QString droppedFile(const QMimeData* data);
    void wireEvents();
    void makeBindings();
    void scaleGrids();
    void updateReopen();

    // The preview's boxes and labels.
    std::array<PictureBox*, 7> previewBoxes() const;
    void showNumber(const QString& number) override;
    void showName(const QString& name) override;
    void clearPictures() override;
    void showPicture(int box, const Picture& picture, const QString& path) override;
    void showProblem(int box, const QString& problem) override;

    ChartSession session_;
    std::unique_ptr<Ui::MainWindow> ui_;  // the controls, made from main_window.ui
    ActionRunner runner_;
    OpenDialog chartDialog_;
    OpenDialog pictureDialog_;
    OpenDialog loadDialog_;
    SaveDialog exportDialog_;
    SourceGridModel* sourceGridModel_;
    RecordTableModel* viewerGridModel = nullptr;
    std::unique_ptr<PropertyLink> viewerNoLink;
    DpiScaler* scaler_;
    bool showingChart_ = false;        // the text box is being given the session's text
    std::optional<int> previewedRow_;  // the row the preview shows, to draw again
};

// Shows a text in a label, which then fits itself to it.
void showLabelText(QLabel* label, const QString& text);

}  // namespace zephrane
