#include "lists/page_columns.h"

#include "chart/chart_layout.h"

namespace zephrane::lists {
namespace {

bool isFootnoteMark(char32_t point) {
    return point == U'.' || QChar::decompositionTag(point) == QChar::Super ||
           QChar::category(point) == QChar::Letter_Modifier;
}

// The caption without the marks that pages put after a vendor's name.
QStringView withoutFootnoteMarks(QStringView caption) {
    // The marks are all in the Basic Multilingual Plane.
    while (!caption.isEmpty() && isFootnoteMark(caption.back().unicode()))
        caption.chop(1);
    return caption.trimmed();
}

}  // namespace

PageColumn pageColumnOf(QStringView caption) {
    caption = caption.trimmed();
    if (caption == chart::colz[size_t(chart::numberColumn)]) return {PageColumn::Number};
    if (caption == chart::colz[size_t(chart::codeColumn)]) return {PageColumn::Code};
    if (caption == chart::colz[size_t(chart::nameColumn)] || caption == u"Name")
        return {PageColumn::Name};
    const QStringView name = withoutFootnoteMarks(caption);
    for (int vendor = 0; vendor < chart::vendorCount; ++vendor) {
        if (name == chart::vendorName(vendor)) return {PageColumn::Vendor, vendor};
    }
    return {};
}

}  // namespace zephrane::lists
