#include "common/engine/Pinyin.h"

#include "platform/core/Text.h"

namespace his::common {

namespace {

// Level-1 characters are ordered by pinyin: each initial covers one range (both ends included).
struct Range {
    unsigned first, last;
    char initial;
};
constexpr Range Ranges[] = {
    {0xB0A1, 0xB0C4, 'A'}, {0xB0C5, 0xB2C0, 'B'}, {0xB2C1, 0xB4ED, 'C'}, {0xB4EE, 0xB6E9, 'D'},
    {0xB6EA, 0xB7A1, 'E'}, {0xB7A2, 0xB8C0, 'F'}, {0xB8C1, 0xB9FD, 'G'}, {0xB9FE, 0xBBF6, 'H'},
    {0xBBF7, 0xBFA5, 'J'}, {0xBFA6, 0xC0AB, 'K'}, {0xC0AC, 0xC2E7, 'L'}, {0xC2E8, 0xC4C2, 'M'},
    {0xC4C3, 0xC5B5, 'N'}, {0xC5B6, 0xC5BD, 'O'}, {0xC5BE, 0xC6D9, 'P'}, {0xC6DA, 0xC8BA, 'Q'},
    {0xC8BB, 0xC8F5, 'R'}, {0xC8F6, 0xCBF9, 'S'}, {0xCBFA, 0xCDD9, 'T'}, {0xCDDA, 0xCEF3, 'W'},
    {0xCEF4, 0xD1B8, 'X'}, {0xD1B9, 0xD4D0, 'Y'}, {0xD4D1, 0xD7F9, 'Z'},
};

} // namespace

char GetPinyinInitial(const QByteArray& gbk)
{
    if (gbk.isEmpty())
        return '\0';
    const unsigned first = static_cast<unsigned char>(gbk[0]);
    const unsigned second = gbk.size() > 1 ? static_cast<unsigned char>(gbk[1]) : 0u;
    const unsigned code = first * 256 + second;
    for (const Range& r : Ranges)
        if (code >= r.first && code <= r.last)
            return r.initial;
    return gbk[0];
}

QString GetPinyinInitials(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString ch = text.mid(i, n);
        i += n - 1;
        const QByteArray bytes = text::toGbk(ch);
        const char initial = GetPinyinInitial(bytes);
        // A character without an initial stays whole: its lone lead byte would join the next
        // byte into another character.
        if (bytes.size() == 1 || initial != bytes[0])
            out += QChar::fromLatin1(initial);
        else
            out += ch;
    }
    return out;
}

} // namespace his::common
