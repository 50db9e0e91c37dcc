/*
 * Decides whether bytes form a field name, cast to uchar because cctype functions are undefined
 * for negative values.
 */
#include "packet/xml_form.h"

#include <cctype>

namespace zephrane::xml_form {

bool isFieldName(QByteArrayView name) {
    if (name.isEmpty() || !(std::isalpha(uchar(name[0])) || name[0] == '_')) return false;
    for (char c : name) {
        if (!(std::isalnum(uchar(c)) || c == '_')) return false;
    }
    return true;
}

}  // namespace zephrane::xml_form
