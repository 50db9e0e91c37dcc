#include "chart/generation.h"

#include "chart/chart_layout.h"
#include "core/emoji_fields.h"

#include <QStringList>

namespace zephrane {
namespace {

void setText(RecordSet& set, int field, QStringView text, int row,
             const GenerationSettings& settings) {
    if (set.setFieldText(field, text) || !settings.note) return;
    settings.note({GenerationNote::Kind::ValueCut, QStringLiteral("Row %1: %2 cut to %3 bytes")
                                                       .arg(row)
                                                       .arg(set.field(field).name)
                                                       .arg(set.field(field).width)});
}

QString counted(qsizetype count, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1StringView(count == 1 ? one : many));
}

QString vendorLabel(int column) {
    return column >= 0 && column < chart::columnCount ? chart::colz[size_t(column)].toString()
                                                      : QStringLiteral("column %1").arg(column);
}

}  // namespace

QString rowList(const std::vector<int>& rows) {
    QStringList parts;
    for (size_t first = 0; first < rows.size();) {
        size_t last = first;
        while (last + 1 < rows.size() && rows[last + 1] == rows[last] + 1)
            ++last;
        parts.append(last == first ? QString::number(rows[first])
                                   : QStringLiteral("%1-%2").arg(rows[first]).arg(rows[last]));
        first = last + 1;
    }
    return parts.join(QStringLiteral(", "));
}

void generateExportSet(RecordSet& exportSet, const SourceGrid& grid, const PictureFolder& folder,
                       const GenerationSettings& settings) {
    if (exportSet.isActive())
        exportSet.removeAll();
    else
        exportSet.create();
    const QString vendor = vendorLabel(settings.vendorColumn);
    std::vector<int> withoutPicture;
    for (int row = 1; row < settings.rowBound; ++row) {
        if (settings.progress) settings.progress(row, settings.rowBound);
        const QString pictureName = grid.cell(settings.vendorColumn, row);
        if (chart::isNoPictureMarker(pictureName)) {
            withoutPicture.push_back(row);
            continue;
        }
        QByteArray picture;
        try {
            picture = folder.read(pictureName);
        } catch (...) {
            if (settings.note) {
                settings.note({GenerationNote::Kind::Stopped,
                               QStringLiteral("%1: stopped at row %2 (\"%3\"); %4 made")
                                   .arg(vendor)
                                   .arg(row)
                                   .arg(shortened(pictureName))
                                   .arg(counted(exportSet.rowCount(), "record", "records"))});
            }
            throw;
        }
        exportSet.insert();
        try {
            exportSet.setFieldBytes(imageField, std::move(picture));
            exportSet.setFieldInteger(noField, row);
            setText(exportSet, codeField, grid.cellView(chart::codeColumn, row), row, settings);
            setText(exportSet, nameField, grid.cellView(chart::nameColumn, row), row, settings);
        } catch (...) {
            exportSet.cancel();
            throw;
        }
        exportSet.post();
    }
    if (settings.note) {
        const QString without =
            withoutPicture.empty()
                ? QStringLiteral("no rows without a picture")
                : QStringLiteral("%1 without a picture: %2")
                      .arg(counted(qsizetype(withoutPicture.size()), "row", "rows"),
                           rowList(withoutPicture));
        settings.note(
            {GenerationNote::Kind::Summary,
             QStringLiteral("%1: %2 made; %3")
                 .arg(vendor, counted(exportSet.rowCount(), "record", "records"), without)});
    }
}

}  // namespace zephrane
