/*
 * Converts between QString and GBK bytes, and builds the width and ordering functions on toGbk().
 * Where Qt has no GBK codec, both directions fall back to the local 8-bit encoding, so widths and
 * order then follow that encoding; gbkAvailable() tells which case applies.
 */
#include "Text.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cstring>

namespace his::text {

bool gbkAvailable()
{
    return QStringEncoder("GBK").isValid();
}

QByteArray toGbk(const QString& text)
{
    // One encoder a thread: finding the codec by its name costs more than encoding a name.
    thread_local QStringEncoder enc("GBK", QStringConverter::Flag::Stateless);
    return enc.isValid() ? QByteArray(enc.encode(text)) : text.toLocal8Bit();
}

QString fromGbk(const QByteArray& bytes)
{
    QStringDecoder dec("GBK");
    return dec.isValid() ? QString(dec.decode(bytes)) : QString::fromLocal8Bit(bytes);
}

int gbkLength(const QString& text)
{
    return int(toGbk(text).size());
}

int compareGbk(const QString& a, const QString& b)
{
    const QByteArray x = toGbk(a), y = toGbk(b);
    // memcmp compares bytes as unsigned, so lead bytes above 0x7F sort after ASCII.
    const int c = std::memcmp(x.constData(), y.constData(), size_t(std::min(x.size(), y.size())));
    if (c != 0)
        return c;
    // With a common start equal, the shorter text comes first.
    return x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
}

bool isBlankOrZero(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() || t == u"0";
}

} // namespace his::text

namespace his {
QString S(const char* text)
{
    return QString::fromUtf8(text);
}
} // namespace his
