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

#include <memory>

class QLabel;
class QMimeData;

namespace Ui {
class TForm2;
}

namespace zephrane {

class DpiScaler;

// The main window. Every user action is one handler, named after its control and event; the
// controls and the two record sets are all the state there is.
class TForm2 : public QWidget, private PreviewTarget {
    Q_OBJECT

  public:
    explicit TForm2(FileDialogBackend& dialogs, QWidget* parent = nullptr);
    ~TForm2() override;

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button8Click();
    void Button9Click();
    void ComboBox1Change();
    void StringGrid2Click();

    // The record sets, as the window's other parts see them.
    RecordSet CDS1;
    RecordSet Emojis;

    DpiScaler& scaler() const { return *scaler_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void openChart(const QString& path);
    void selectPictureFolder(const QString& chosenPath);
    void showFirstRecord();
    void acceptFileDrops();
    static QString droppedFile(const QMimeData* data);
    void wireEvents();
    void makeBindings();
    void scaleGrids();
    void loadTextTable(const QString& path);
    int rowBound() const;  // the spin box's upper bound, as a load sets it

    // The preview's boxes and labels.
    void showNumber(const QString& number) override;
    void showName(const QString& name) override;
    void clearPictures() override;
    void showPicture(int box, const Picture& picture) override;

    std::unique_ptr<Ui::TForm2> ui_;  // the controls, made from main_window.ui
    ActionRunner runner_;
    OpenDialog OpenDialog1;
    SaveDialog SaveDialog1;
    QString chartText_;  // the chart as loaded, lines joined by "\n"
    std::unique_ptr<SourceGrid> sourceGrid_;
    SourceGridModel* sourceGridModel_;
    RecordTableModel* LinkGridToDataSourceBindSourceDB2 = nullptr;
    std::unique_ptr<PropertyLink> LinkPropertyToFieldValue;
    DpiScaler* scaler_;
};

// Shows a text in a label, which then fits itself to it.
void showLabelText(QLabel* label, const QString& text);

}  // namespace zephrane
