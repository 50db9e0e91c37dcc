/*
 * Cuts a chart's text into codes and passes each one that still needs a picture, as a list row,
 * first through the font fill and then through the SVG fill; the picture bytes that come back go
 * to a writer working in a staged folder. Problems from the fills and the writer reach one
 * listener, which stops the writing but lets the loop go on, so that one error can list many rows.
 * The folder is placed only after the last check has passed.
 */
#include "lists/drawn_pictures.h"

#include "chart/chart_layout.h"
#include "chart/code_folders.h"
#include "chart/table_split.h"
#include "chart/text_table.h"
#include "core/error.h"
#include "core/job_control.h"
#include "core/staged_folder.h"
#include "lists/font_rows.h"
#include "lists/list_chart.h"
#include "lists/list_problems.h"
#include "lists/picture_writer.h"

#include <QSet>

#include <array>

namespace zephrane::lists {
namespace {

// A chart row's code and name, the line it stands on, and which vendors' cells it leaves empty.
struct ChartCode {
    qint64 line;
    QString code;
    QString name;
    std::array<bool, chart::vendorCount> emptyCells{};
};

// The rows as a split makes them: every line but the first and the last.
std::vector<ChartCode> chartCodes(const QString& chartText) {
    const TextTable table = cutIntoLines(chartText);
    ChartLines lines(table.text, table.lineCount);
    std::vector<ChartCode> codes;
    splitChartLines(lines, [&codes](int row, const std::vector<QStringView>& pieces) {
        // A line too short to reach the code column gives no row. The pieces are views into the
        // text, so code and name are copied into strings of their own.
        if (qsizetype(pieces.size()) <= chart::codeColumn) return;
        ChartCode code{row + 1,
                       pieces[chart::codeColumn].toString(),
                       qsizetype(pieces.size()) > chart::nameColumn
                           ? pieces[chart::nameColumn].toString()
                           : QString(),
                       {}};
        for (int vendor = 0; vendor < chart::vendorCount; ++vendor) {
            const size_t column = size_t(chart::firstVendorColumn + vendor);
            // A row that ends early counts as empty in the vendor columns it lacks: one whose last
            // piece is the first vendor's cell has all the later vendors' cells empty.
            code.emptyCells[size_t(vendor)] = column >= pieces.size() || pieces[column].isEmpty();
        }
        codes.push_back(std::move(code));
    });
    return codes;
}

}  // namespace

DrawnPicturesSummary writeDrawnPictures(const DrawnPicturesRequest& request) {
    JobControl& job = JobControl::current();
    refuseSharedVendors(request.fonts, request.svgSets);
    // A font that is none, or an SVG folder that cannot be read, fails first.
    FontFill fonts(request.fonts, request.fontSize);
    SvgFill svgs(request.svgSets, request.svgSize);
    // The vendors drawn for; a vendor's several font files are one font.
    std::array<bool, chart::vendorCount> vendors{};
    for (const FontSource& font : request.fonts)
        vendors[size_t(font.vendor)] = true;
    for (const SvgSource& svgSet : request.svgSets)
        vendors[size_t(svgSet.vendor)] = true;
    const std::vector<ChartCode> codes = chartCodes(request.chartText);
    const QStringList lists{request.chartName};
    StagedFolder folder(request.out, StagedFolder::Place::NewFolder);
    std::vector<ListProblem> problems;
    qsizetype unlisted = 0;
    // Set only while the writer below exists, so that the listener never reaches a writer already
    // destroyed.
    PictureWriter* writing = nullptr;
    ListListener told;
    told.problem = [&](ListProblem&& problem) {
        if (writing) writing->stopWriting();
        // Problems past the limit are only counted, and the message at the end is given their
        // number.
        if (qsizetype(problems.size()) < maxListedProblems)
            problems.push_back(std::move(problem));
        else
            ++unlisted;
    };
    {
        PictureWriter writer(folder.descriptor(), request.out, lists, QString());
        writing = &writer;
        FontRows rows(fonts, told);
        std::array<QSet<QString>, chart::vendorCount> drawn;  // each vendor's codes drawn
        for (size_t done = 0; done < codes.size(); ++done) {
            job.stopIfRequested();
            job.report(qint64(done), qint64(codes.size()));
            // The spelling, not the text as written, keys the sets of codes drawn and names the
            // file, so rows whose codes have one spelling share one picture.
            const std::optional<QString> spelling = codeSpelling(codes[done].code);
            if (!spelling) continue;
            // Only the cells that markup will name: a font's vendor cell left empty, once a code.
            ListRow row;
            row.code = codes[done].code;
            row.name = codes[done].name;
            row.line = codes[done].line;
            row.tellsMissingPictures = false;
            bool wanted = false;
            for (size_t vendor = 0; vendor < chart::vendorCount; ++vendor) {
                if (!vendors[vendor]) continue;
                if (codes[done].emptyCells[vendor] && !drawn[vendor].contains(*spelling)) {
                    // Marked when asked for, whether or not a picture comes of it. If a code's
                    // first row has this vendor's cell filled and its second and third have it
                    // empty, the second is drawn and the third passed over.
                    drawn[vendor].insert(*spelling);
                    wanted = true;
                } else {
                    row.cells[vendor] = QStringLiteral("\u2014");  // passed over by the fills
                }
            }
            if (!wanted) continue;
            // The spelling is captured by value because it ends with this turn of the loop, while
            // the callback may run later; what is captured by reference lives until the rows are
            // finished.
            rows.add(std::move(row), 0, [&, name = *spelling](ListRow& filled) {
                svgs.fill(filled, 0, told);
                for (int vendor = 0; vendor < chart::vendorCount; ++vendor) {
                    QByteArray& picture = filled.drawn[size_t(vendor)];
                    if (picture.isEmpty()) continue;
                    writer.add({vendor,
                                pictureFileName(name),
                                std::move(picture),
                                false,
                                filled.drawSize[size_t(vendor)],
                                problems.empty(),
                                {0, filled.line, {}, {}},
                                std::move(filled.drawnFrom[size_t(vendor)])});
                }
            });
        }
        // The rows' callbacks add pictures to the writer, so the rows are finished before the
        // writer is.
        rows.finish();
        // The writer's own problems join the same list, within the same limit; those it only
        // counted are added to the number unlisted.
        for (ListProblem& problem : writer.finish())
            told.problem(std::move(problem));
        unlisted += writer.unlistedProblems();
        writing = nullptr;
    }
    // A last chance to cancel before the folder is placed. The problems and the check of the font
    // files come before that step too, since a failure after it would leave a folder behind.
    job.stopIfRequested();
    if (!problems.empty()) throw Error(listProblemsMessage(std::move(problems), lists, unlisted));
    svgs.finish();
    fonts.checkUnchanged();
    folder.place();
    job.report(qint64(codes.size()), qint64(codes.size()));
    return DrawnPicturesSummary{fonts.tallies(), svgs.tallies(), request.out};
}

}  // namespace zephrane::lists
