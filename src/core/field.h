#pragma once

#include <QString>

#include <optional>

namespace zephrane {

enum class FieldKind : quint8 { Integer, String, WideString, Blob, Graphic };

// Names as files and messages spell them: "Integer", "String", "WideString", "Blob", "Graphic".
QString kindName(FieldKind kind);
std::optional<FieldKind> kindFromName(QStringView name);

bool isTextKind(FieldKind kind);
bool isBlobKind(FieldKind kind);
// Whether a stored field of kind `actual` can back a declared field of kind `expected`.
bool sameKindGroup(FieldKind expected, FieldKind actual);

// A field as files and record sets describe it. Text widths count bytes for String and
// characters for WideString; other kinds have no width.
struct FieldDef {
    QString name;
    FieldKind kind = FieldKind::Integer;
    int width = 0;

    friend bool operator==(const FieldDef&, const FieldDef&) = default;
};

}  // namespace zephrane
