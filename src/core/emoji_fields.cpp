#include "core/emoji_fields.h"

namespace zephrane {
namespace {

std::vector<FieldDeclaration> emojiFields(const QString& noObject, const QString& codeObject,
                                          const QString& nameObject, const QString& imageObject) {
    return {
        {noObject, {QStringLiteral("No"), FieldKind::Integer, 0}},
        {codeObject, {QStringLiteral("Code"), FieldKind::String, codeWidth}},
        {nameObject, {QStringLiteral("Name"), FieldKind::String, nameWidth}},
        {imageObject, {QStringLiteral("Image"), FieldKind::Graphic, 0}},
    };
}

}  // namespace

std::vector<FieldDeclaration> exportSetFields() {
    return emojiFields(QStringLiteral("CDS1No"), QStringLiteral("CDS1Code"),
                       QStringLiteral("CDS1Name"), QStringLiteral("CDS1Image"));
}

std::vector<FieldDeclaration> viewerSetFields() {
    return emojiFields(QStringLiteral("IntegerField1"), QStringLiteral("StringField1"),
                       QStringLiteral("StringField2"), QStringLiteral("GraphicField1"));
}

}  // namespace zephrane
