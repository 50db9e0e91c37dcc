#pragma once

#include <QByteArrayView>

namespace zephrane::xml_form {

// The names and marks of the XML form; docs/data-packet-file.md describes it.

// Its elements, in the order they stand.
constexpr char rootElement[] = "datapacket";
constexpr char fieldsElement[] = "fields";
constexpr char fieldElement[] = "field";
constexpr char recordsElement[] = "records";
constexpr char recordElement[] = "record";

// The root's attributes and their values.
constexpr char formatAttribute[] = "format";
constexpr char versionAttribute[] = "version";
constexpr QByteArrayView formatName = "zephrane";
constexpr QByteArrayView formatVersion = "1";

// A field's attributes; a record's are named after the fields.
constexpr char nameAttribute[] = "name";
constexpr char kindAttribute[] = "kind";
constexpr char widthAttribute[] = "width";

// A text that XML cannot carry as it is goes into this attribute, base64-encoded.
constexpr QByteArrayView encodedSuffix = ".base64";

// Whether a field's name can stand as an attribute name of a record.
bool isFieldName(QByteArrayView name);

}  // namespace zephrane::xml_form
