#pragma once

#include "platform/core/Money.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <variant>
#include <vector>

namespace his::db {

// A value bound to a statement or passed to a stored procedure. An empty text is NULL,
// as the database the program was written for stored it.
class Value {
public:
    Value() = default;
    Value(std::nullptr_t) {}
    Value(const QString& s) { if (!s.isEmpty()) m_v = s; }
    Value(const char* s) : Value(QString::fromUtf8(s)) {}
    Value(int i) : m_v(std::int64_t(i)) {}
    Value(long i) : m_v(std::int64_t(i)) {}
    Value(long long i) : m_v(std::int64_t(i)) {}
    Value(double d) : m_v(d) {}
    Value(Money m) : m_v(m) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(m_v); }
    QString toString() const;
    std::int64_t toInt() const;
    double toDouble() const;
    Money toMoney() const;
    bool operator==(const Value& o) const { return m_v == o.m_v; }

    using Variant = std::variant<std::monostate, QString, std::int64_t, double, Money>;
    const Variant& variant() const { return m_v; }

private:
    Variant m_v;
};

// Named parameters of one statement: {{"lvBRID00", id}, {"lvJZDH00", visit}}; the leading ':' is optional.
using Params = std::vector<std::pair<QString, Value>>;

} // namespace his::db
