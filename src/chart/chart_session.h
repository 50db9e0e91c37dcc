#pragma once

#include "chart/code_folders.h"
#include "chart/generation.h"
#include "chart/source_grid.h"
#include "chart/text_table.h"
#include "core/record_set.h"
#include "pictures/picture_folder.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace zephrane {

// Everything the window holds of a chart's road, below the window: the chart's text as shown
// and its path, the source grid split from that text, the picture folder, the export set with the
// vendor it was generated for, the viewer set, and whether the export set holds work that no
// Export has saved. The window shows it and hands it the user's actions; none of it is read back
// from a control.
class ChartSession : private RecordSetObserver {
  public:
    ChartSession();
    ~ChartSession() override;
    ChartSession(const ChartSession&) = delete;
    ChartSession& operator=(const ChartSession&) = delete;

    // What changed, as the session tells whoever shows it.
    enum class Change {
        Chart,          // a chart was opened, or failed to open: its path, text and grid
        Grid,           // the grid was split or marked up
        PictureFolder,  // another picture folder was chosen
        ExportSet,      // the export set was generated or exported
    };
    // Told after every change, once the session is whole again.
    void setChangeListener(std::function<void(Change)> listener) { changed_ = std::move(listener); }

    // How often each thing that work off the window's thread reads or replaces has changed: a
    // job keeps the revisions it started from, so that its result is taken in against them.
    struct Revisions {
        int chartOpened = 0;  // a chart was opened
        int chartEdited = 0;  // its text was edited
        int split = 0;        // the grid was split or marked up anew
        int pictureFolder = 0;
        int exportSet = 0;  // generated, or edited
        int viewerSet = 0;  // loaded, or edited
    };
    const Revisions& revisions() const { return revisions_; }
    // What moved since `from` of the chart and its picture folder, as a message says it: "the
    // chart was edited", "another chart was opened", "another picture folder was chosen"; an
    // empty list when nothing did.
    QStringList chartChangesSince(const Revisions& from, bool pictureFolderToo) const;

    // The chart: its path once one was opened, and its text as the text box shows it, its lines
    // separated by "\n". The text the user types is taken in when the grid is split.
    const std::optional<QString>& chartPath() const { return chartPath_; }
    const QString& chartText() const { return chartText_; }
    // The row bound of the text as last opened or split: its data rows are 1 to rowBound - 1.
    int rowBound() const { return rowBound_; }
    // The text was edited since the chart was opened.
    bool textEdited() const { return textEdited_; }
    // The grid was split from the text as it now stands.
    bool splitCurrent() const { return splitCurrent_; }

    // "1. Open CSV": reads the chart at `path`; then the grid is emptied, so that nothing split
    // from an earlier chart is ever generated from under the new chart's name. A chart that
    // cannot be read changes nothing. Gives how the file was read, where the user should know.
    QString openChart(const QString& path);
    // The same for a file whose chart text `read` gives, as a list of emoji becomes one.
    QString openChartText(const QString& path, const std::function<TextTable()>& read);
    // The user changed the text in the box: the grid no longer follows it.
    void chartTextEdited();

    // "3. Memo -> StringList": splits the text as the box shows it, which `shownText` gives when
    // it was edited since it was last taken in; it is cut into lines as a file's text is. Every
    // line but the first and the last becomes a row; the row bound and the grid's row count
    // follow the text. Returns the rows whose line was cut to the splitter's length.
    std::vector<int> splitChart(const std::function<QString()>& shownText);

    SourceGrid& grid() { return grid_; }
    const SourceGrid& grid() const { return grid_; }

    // Fails, saying so, when the grid was not split from the text as it now stands.
    void requireSplit() const;

    // "4. Markup empty cells", with the vendors' folders that the picture folder holds (listed
    // beforehand, as that may take long, and failing for two folders of one vendor); returns
    // what the log says: what the vendor folders passed over, then a line per vendor named by
    // code. Fails, changing nothing, when the grid does not follow the text.
    QStringList markUpEmptyCells(const CodeFolders& folders);

    // The picture folder: a prefix that ends with "/", once one was chosen.
    const std::optional<QString>& pictureFolder() const { return pictureFolder_; }
    // Chooses the folder itself, or the folder that holds a chosen file.
    void choosePictureFolder(const QString& chosen);
    // The folder to read pictures from; fails when none was chosen.
    PictureFolder openPictureFolder() const;

    // The size Generate makes the pictures at: as the files are at first. While the size asked
    // for is refused (a size the window's box cannot take) there is none, and Generate fails,
    // saying why, rather than make the pictures at another size.
    const std::optional<PictureSize>& pictureSize() const { return pictureSize_; }
    void setPictureSize(const PictureSize& size);
    void refusePictureSize(const QString& why);

    // The export set, and the vendor whose records it holds once generated.
    RecordSet& exportSet() { return exportSet_; }
    const RecordSet& exportSet() const { return exportSet_; }
    const std::optional<int>& exportVendor() const { return exportVendor_; }
    // The file of the chart that the export set was generated from, if it came from one.
    const std::optional<QString>& exportChartPath() const { return exportChartPath_; }
    // What changed since the export set was generated from the split, the picture folder, the
    // cells that go into its records (code, name and the vendor's column) and the picture size:
    // "a chart was opened or split since"; an empty text when nothing did.
    QString exportOutdated() const;
    // A generated or edited export set that no Export has saved since.
    bool unexported() const { return unexported_; }
    // A record of the export set was edited since it was generated, and no Export saved it since:
    // work of the user's that a new generation would drop.
    bool exportEdited() const { return exportEdited_; }

    // "Generate record set", in two steps, so that the long one can run on a worker: what it
    // reads is taken first, as its own copy, failing when the grid does not follow the text, no
    // picture folder was chosen or the picture size is refused; run anywhere, all or nothing, it
    // gives the vendor's records, or tells every problem to the listener and gives nothing. The
    // session may change meanwhile: the generation holds everything it reads.
    struct Generation {
        CopiedRows rows;
        QString folder;
        int vendor;
        PictureSize size;
        int split;                         // the split it was made from
        QStringList recordCells;           // its rows' cells that go into records, as they were
        std::optional<QString> chartPath;  // the chart's file, as it was named
        std::optional<VendorRecords> run(const ChartListener& listener) const;
    };
    Generation prepareGeneration(int vendor) const;
    // The export set then holds the records, as made from what the generation started from;
    // gives their tally.
    VendorTally adoptGeneration(const Generation& generation, VendorRecords records);

    // "Export record set to XML", in two steps as well: the set as it stands is taken (a record
    // being edited posted first), then written anywhere into a file that replaces the one at
    // `path` only when committed. Fails when nothing was generated yet.
    struct Export {
        QString path;
        std::vector<FieldDef> fields;
        std::vector<Record> records;
        int revision;  // the export set's, as taken
    };
    Export prepareExport(const QString& path);
    // The set was saved as it was taken: it holds no unsaved work, unless it changed since.
    // Tells whether it did not.
    bool exported(const Export& saved);

    // The viewer set, which "Load XML with smiles" opens from a file's packet.
    RecordSet& viewerSet() { return viewerSet_; }
    const RecordSet& viewerSet() const { return viewerSet_; }
    // The viewer set then holds a loaded file's records.
    void openViewerSet(DataPacket packet);
    // A loaded record was edited since its file was loaded: an edit that nothing saves.
    bool viewerEdited() const { return viewerEdited_; }

  private:
    void fieldChanged(int field) override;
    void tell(Change change) const {
        if (changed_) changed_(change);
    }
    QStringList recordCells(int vendor) const;

    // Counts the viewer set's edits.
    struct ViewerEdits : RecordSetObserver {
        explicit ViewerEdits(ChartSession& session) : session_(session) {}
        void fieldChanged(int) override {
            ++session_.revisions_.viewerSet;
            session_.viewerEdited_ = true;
        }
        ChartSession& session_;
    };

    RecordSet exportSet_;
    RecordSet viewerSet_;
    std::function<void(Change)> changed_;
    Revisions revisions_;
    ViewerEdits viewerEdits_{*this};
    bool viewerEdited_ = false;

    std::optional<QString> chartPath_;
    QString chartText_;
    qsizetype chartLines_ = 0;
    bool textTaken_ = true;  // the session's text is the box's
    bool textEdited_ = false;
    bool splitCurrent_ = false;
    int exportSplit_ = -1;
    int rowBound_ = 0;
    SourceGrid grid_ = SourceGrid::forChart();
    std::optional<QString> pictureFolder_;
    std::optional<PictureSize> pictureSize_ = PictureSize{};
    QString pictureSizeRefusal_;
    std::optional<int> exportVendor_;
    std::optional<QString> exportChartPath_;
    std::optional<QString> exportFolder_;
    PictureSize exportSize_;
    QStringList exportRecordCells_;
    bool unexported_ = false;
    bool exportEdited_ = false;
};

}  // namespace zephrane
