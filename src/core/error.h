#pragma once

#include <QString>

#include <stdexcept>

namespace zephrane {

// A failure whose message is meant for the user, exactly as it is to be shown.
class Error : public std::runtime_error {
  public:
    explicit Error(const QString& message);

    const QString& message() const { return message_; }

  private:
    QString message_;
};

// A value as a message quotes it: at most `limit` characters, its middle left out of a longer one.
QString shortened(QStringView value, qsizetype limit = 200);

// The text a user sees for any exception that ends an action.
QString messageOf(const std::exception& failure);

}  // namespace zephrane
