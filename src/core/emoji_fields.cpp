/*
 * Gives the export and viewer sets one field layout; they differ only in the name passed to
 * RecordSet.
 */
#include "core/emoji_fields.h"

namespace zephrane {

// The order must match the index constants noField to imageField.
std::vector<FieldDef> emojiFields() {
    return {
        {QStringLiteral("No"), FieldKind::Integer, 0},
        {QStringLiteral("Code"), FieldKind::String, codeWidth},
        {QStringLiteral("Name"), FieldKind::String, nameWidth},
        {QStringLiteral("Image"), FieldKind::Graphic, 0},
    };
}

RecordSet makeExportSet() {
    return RecordSet(QStringLiteral("Export set"), emojiFields());
}

RecordSet makeViewerSet() {
    return RecordSet(QStringLiteral("Viewer set"), emojiFields());
}

}  // namespace zephrane
