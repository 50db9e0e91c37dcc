#pragma once

#include "chart/row_preview.h"
#include "chart/source_grid.h"
#include "core/record_set.h"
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

// The main window. Every user action is one handler, named after its control and event; the
// controls and the two record sets are all the state there is.
class MainWindow : public QWidget, private PreviewTarget, private RecordSetObserver {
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

    // The record sets, as the window's other parts see them.
    RecordSet exportSet;
    RecordSet viewerSet;

    DpiScaler& scaler() const { return *scaler_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void openChart(const QString& path);
    void selectPictureFolder(const QString& chosenPath);
    void loadRecordSetFile(const QString& path);
    void openDroppedFile(const QString& path);
    void previewCurrentRow();
    void stepViewerRecord(int steps);
    void goToViewerNumber(int number);
    PictureFolder pictureFolder() const;
    void acceptFileDrops();
    static QString droppedFile(const QMimeData* data);
    void wireEvents();
    void makeBindings();
    void scaleGrids();
    void loadTextTable(const QString& path);
    void clearSourceGrid();
    int rowBound() const;  // the spin box's upper bound, as a load sets it

    // The preview's boxes and labels.
    std::array<PictureBox*, 7> previewBoxes() const;
    void showNumber(const QString& number) override;
    void showName(const QString& name) override;
    void clearPictures() override;
    void showPicture(int box, const Picture& picture, const QString& path) override;
    void showProblem(int box, const QString& problem) override;

    // The export set's values as the user edits them.
    void fieldChanged(int field) override;

    std::unique_ptr<Ui::MainWindow> ui_;  // the controls, made from main_window.ui
    ActionRunner runner_;
    OpenDialog openDialog_;
    SaveDialog saveDialog_;
    QString chartText_;                     // the chart as loaded, lines joined by "\n"
    std::optional<QString> pictureFolder_;  // the folder prefix, once a folder is chosen
    std::unique_ptr<SourceGrid> sourceGrid_;
    SourceGridModel* sourceGridModel_;
    RecordTableModel* viewerGridModel = nullptr;
    std::unique_ptr<PropertyLink> viewerNoLink;
    DpiScaler* scaler_;
    bool unexported_ = false;  // a generated or edited set that no Export has saved since
};

// Shows a text in a label, which then fits itself to it.
void showLabelText(QLabel* label, const QString& text);

}  // namespace zephrane
