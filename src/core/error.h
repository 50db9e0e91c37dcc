#pragma once

#include <QByteArrayView>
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

// Work that the user stopped: nothing was changed, and nothing is shown as a failure.
class Cancelled : public std::exception {
  public:
    const char* what() const noexcept override { return "cancelled"; }
};

// A text from outside as messages and dump show it, so that no terminal escape reaches a screen
// and no line is broken: "\t", "\n", "\r" and "\\" for tab, line feed, carriage return and
// backslash; "\xHH" for each byte of any other C0 control, of DEL and of a C1 control, and for
// each byte that is not part of a UTF-8 character.
QString escapedText(QByteArrayView utf8);
// The same, appended to UTF-8 bytes, for output that is written as bytes.
void appendEscapedText(QByteArray& shown, QByteArrayView utf8);

// A name or value from outside as a message quotes it: escaped as escapedText does, and at most
// `limit` characters, the middle of a longer one left out, never inside an escape or a character.
QString quoted(QStringView text, qsizetype limit = 200);

// A count as messages write it, its thousands marked: "3,953".
QString counted(qint64 count);

// The text a user sees for any exception that ends an action.
QString messageOf(const std::exception& failure);

}  // namespace zephrane
