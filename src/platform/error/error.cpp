/*
 * Keeps an error's text as a QString beside the what() string, and picks the text to show for
 * other exceptions.
 */
#include "platform/error/error.h"

#include <new>

namespace zephrane {

Error::Error(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

QString messageOf(const std::exception& failure) {
    if (auto* error = dynamic_cast<const Error*>(&failure)) return error->message();
    if (dynamic_cast<const std::bad_alloc*>(&failure)) return QStringLiteral("Out of memory");
    return QString::fromLocal8Bit(failure.what());
}

}  // namespace zephrane
