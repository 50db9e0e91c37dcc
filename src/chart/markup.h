#pragma once

#include "chart/code_folders.h"
#include "chart/source_grid.h"

#include <array>
#include <optional>

namespace zephrane {

// The picture file name for a number: "image" and the number with at least three digits, ".png".
QString pictureFileName(int number);

// The number that follows `number`; 11186 and 11535 are never used.
int nextPictureNumber(int number);

// What markup gave a vendor's empty cells.
struct MarkupTally {
    qsizetype foundByCode = 0;  // a file of the vendor's folder that spells the row's code
    qsizetype notFound = 0;     // no such file: "—"
    qsizetype numbered = 0;     // a vendor without a folder of its own: a numbered name
};

// Names a chart's empty cells as "4. Markup empty cells" does, walked row by row and, within a
// row, left to right over every column. Each empty cell takes the next number, counting from 1.
// An empty vendor cell is named after its number; but one of a vendor that has a folder of its
// own among the code folders takes "<folder>/<file>" for the file that spells the row's code, or
// "—" when there is none. The number, code and name columns are never named, yet their empty
// cells take a number as vendor cells do, so that numbered names never shift.
class Markup {
  public:
    explicit Markup(CodeFolders codeFolders = {}) : codeFolders_(std::move(codeFolders)) {}

    // Names the empty cells of a row whose first cells are `cells`: the names are written into
    // `names`, and each named cell then views its name there.
    void markUpRow(std::array<QStringView, chart::columnCount>& cells, QString& names);
    // What was found by code for each vendor.
    const std::array<MarkupTally, chart::vendorCount>& tallies() const { return tallies_; }

  private:
    // The code of the row being marked up, spelled once for its cells, when one is sought.
    struct RowCode {
        QStringView text;
        std::optional<std::optional<CodeSought>> sought;
    };
    // Appends the name of the next empty cell, in column `column` of a row whose code is `code`,
    // to `names`; a column that is no vendor's gets no name but uses its number up.
    void appendNextName(int column, RowCode& code, QString& names);
    static std::optional<QString> pictureByCode(const CodeFolder& folder, RowCode& code);

    CodeFolders codeFolders_;
    int counter_ = 1;
    std::array<MarkupTally, chart::vendorCount> tallies_{};
};

// Marks up the empty cells of rows 1 to rowBound - 1 of a grid; gives the markup as it stands
// afterwards, with what it found by code.
Markup markupEmptyCells(SourceGrid& grid, int rowBound, Markup markup = Markup());

// Where the picture folder holds vendor folders: "Goog: 3786 empty cells named by code, 167
// without a picture (—)" for each vendor that has one, and "Appl: 3953 empty cells given
// numbered names, as the picture folder has no Appl folder" for each other vendor that had
// empty cells. Nothing for a folder of numbered pictures.
QStringList markupSummary(const Markup& markup, const CodeFolders& folders);

}  // namespace zephrane
