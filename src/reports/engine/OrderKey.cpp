#include "OrderKey.h"

#include <QtEndian>
#include <cstring>

namespace his::reports {

bool OrderKey::present(bool has, bool missingLast)
{
    m_bytes += has ? '\x01' : (missingLast ? '\x02' : '\x00');
    return has;
}

// A zero byte doubled as 00 FF and the value closed by 00 01, so that a value ends before any
// longer one it begins.
void OrderKey::escaped(const char* data, qsizetype size)
{
    const char* end = data + size;
    while (data < end) {
        const char* zero = static_cast<const char*>(std::memchr(data, 0, size_t(end - data)));
        if (!zero) {
            m_bytes.append(data, end - data);
            break;
        }
        m_bytes.append(data, zero - data + 1);
        m_bytes += '\xff';
        data = zero + 1;
    }
    m_bytes.append("\0\x01", 2);
}

void OrderKey::add(const std::optional<QByteArray>& bytes, bool missingLast)
{
    if (present(bytes.has_value(), missingLast))
        escaped(bytes->constData(), bytes->size());
}

void OrderKey::add(const std::optional<QString>& text, bool missingLast)
{
    if (!present(text.has_value(), missingLast))
        return;
    // Each UTF-16 code unit in bytes that order as the units do and are never 0: below 7F one
    // byte (the unit plus one), else three (80 plus its top two bits, then seven bits and seven
    // bits, each with the high bit set); the text closed by a 0.
    const qsizetype at = m_bytes.size();
    m_bytes.resize(at + text->size() * 3 + 1);
    char* out = m_bytes.data() + at;
    for (const QChar c : *text) {
        const char16_t u = c.unicode();
        if (u < 0x7f) {
            *out++ = char(u + 1);
        } else {
            *out++ = char(0x80 + (u >> 14));
            *out++ = char(0x80 | ((u >> 7) & 0x7f));
            *out++ = char(0x80 | (u & 0x7f));
        }
    }
    *out++ = '\0';
    m_bytes.truncate(out - m_bytes.constData());
}

void OrderKey::add(const std::optional<Money>& amount, bool missingLast)
{
    if (present(amount.has_value(), missingLast))
        whole(amount->units());
}

void OrderKey::add(int number) { whole(number); }

// Eight bytes high first, the sign bit flipped: negative numbers before positive ones.
void OrderKey::whole(qint64 n)
{
    char bytes[8];
    qToBigEndian<quint64>(quint64(n) ^ (quint64(1) << 63), bytes);
    m_bytes.append(bytes, 8);
}

} // namespace his::reports
