/*
 * Turns field kinds into names and back through one table, and sorts kinds into text and blob
 * groups.
 */
#include "core/field.h"

#include <array>

namespace zephrane {
namespace {

struct KindNames {
    FieldKind kind;
    const char* name;
};

// Entries stand in enum order, because namesOf uses the enum's value as the index: Blob is 3, so
// it reads the fourth entry.
constexpr std::array<KindNames, 5> kinds = {{
    {FieldKind::Integer, "Integer"},
    {FieldKind::String, "String"},
    {FieldKind::WideString, "WideString"},
    {FieldKind::Blob, "Blob"},
    {FieldKind::Graphic, "Graphic"},
}};

const KindNames& namesOf(FieldKind kind) {
    return kinds[static_cast<size_t>(kind)];
}

}  // namespace

QString kindName(FieldKind kind) {
    return QString::fromLatin1(namesOf(kind).name);
}

// The match is exact, case included: "string" gives nothing.
std::optional<FieldKind> kindFromName(QStringView name) {
    for (const KindNames& entry : kinds) {
        if (name == QLatin1StringView(entry.name)) return entry.kind;
    }
    return std::nullopt;
}

bool isTextKind(FieldKind kind) {
    return kind == FieldKind::String || kind == FieldKind::WideString;
}

bool isBlobKind(FieldKind kind) {
    return kind == FieldKind::Blob || kind == FieldKind::Graphic;
}

// Blob and Graphic can back each other; String and WideString cannot.
bool sameKindGroup(FieldKind expected, FieldKind actual) {
    return expected == actual || (isBlobKind(expected) && isBlobKind(actual));
}

}  // namespace zephrane
