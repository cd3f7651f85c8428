#pragma once

#include "platform/core/Money.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace his::reports {

// Bytes that order as a list of values compared in turn: sorting rows by such a key compares each
// row's values once, when the key is made, instead of at every comparison. A missing value comes
// before or after every other one of its place; a value that is a prefix of another comes first.
class OrderKey {
public:
    // `room`: the bytes the key will likely take, made room for at once.
    explicit OrderKey(qsizetype room = 0) { m_bytes.reserve(room); }
    // Bytes in their own order (GBK text, for instance).
    void add(const std::optional<QByteArray>& bytes, bool missingLast = true);
    // Text in QString::compare's order.
    void add(const std::optional<QString>& text, bool missingLast = true);
    void add(const std::optional<Money>& amount, bool missingLast = true);
    void add(int number);

    const QByteArray& bytes() const { return m_bytes; }
    bool operator<(const OrderKey& other) const { return m_bytes < other.m_bytes; }
    bool operator==(const OrderKey& other) const { return m_bytes == other.m_bytes; }

private:
    bool present(bool has, bool missingLast);
    void whole(qint64 n);
    void escaped(const char* data, qsizetype size);
    QByteArray m_bytes;
};

} // namespace his::reports
