#pragma once

#include <QByteArrayView>

namespace zephrane::xml_form {

// The names and marks of the XML form; docs/data-packet-file.md describes it.
constexpr QByteArrayView rootElement = "datapacket";
constexpr QByteArrayView formatName = "zephrane";
constexpr QByteArrayView formatVersion = "1";
// A text that XML cannot carry as it is goes into this attribute, base64-encoded.
constexpr QByteArrayView encodedSuffix = ".base64";

// Whether a field's name can stand as an attribute name of a record.
bool isFieldName(QByteArrayView name);

}  // namespace zephrane::xml_form
