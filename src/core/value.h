#pragma once

#include <QByteArray>

#include <vector>

namespace zephrane {

// One field's value in a record: null, a 32-bit integer, or bytes (text in UTF-8, or a blob).
class Value {
  public:
    Value() = default;
    static Value ofInteger(qint32 number) {
        Value value;
        value.holds_ = Holds::Integer;
        value.integer_ = number;
        return value;
    }
    static Value ofBytes(QByteArray bytes) {
        Value value;
        value.holds_ = Holds::Bytes;
        value.bytes_ = std::move(bytes);
        return value;
    }

    bool isNull() const { return holds_ == Holds::Null; }
    bool isInteger() const { return holds_ == Holds::Integer; }
    bool isBytes() const { return holds_ == Holds::Bytes; }
    qint32 integer() const { return integer_; }
    const QByteArray& bytes() const { return bytes_; }

    friend bool operator==(const Value&, const Value&) = default;

  private:
    enum class Holds : quint8 { Null, Integer, Bytes };
    Holds holds_ = Holds::Null;
    qint32 integer_ = 0;
    QByteArray bytes_;
};

using Record = std::vector<Value>;

}  // namespace zephrane
