#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

namespace zephrane {

// Replaces the character references and the five predefined entities of an XML attribute value
// as written; anything else after "&" is refused through `fail` with what is wrong and where in
// the value, which must not return.
QByteArray replaceReferences(QByteArrayView raw,
                             const std::function<void(const QString&, qsizetype)>& fail);

}  // namespace zephrane
