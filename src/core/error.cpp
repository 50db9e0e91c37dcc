#include "core/error.h"

#include <new>

namespace zephrane {

Error::Error(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

QString shortened(QStringView value, qsizetype limit) {
    if (value.size() <= limit) return value.toString();
    qsizetype head = limit / 2;
    qsizetype tail = value.size() - limit / 2;
    // Never between the two halves of a surrogate pair.
    if (value[head - 1].isHighSurrogate()) --head;
    if (value[tail].isLowSurrogate()) ++tail;
    return value.first(head).toString() + u'\u2026' + value.sliced(tail).toString();
}

QString messageOf(const std::exception& failure) {
    if (auto* error = dynamic_cast<const Error*>(&failure)) return error->message();
    if (dynamic_cast<const std::bad_alloc*>(&failure)) return QStringLiteral("Out of memory");
    return QString::fromLocal8Bit(failure.what());
}

}  // namespace zephrane
