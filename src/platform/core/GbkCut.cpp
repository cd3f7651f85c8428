/*
 * Cuts a text to a byte budget by adding up the GBK width of one character at a time.
 */
#include "GbkCut.h"

#include "Text.h"

namespace his::text {

QString leftGbkBytes(const QString& text, int maxBytes)
{
    int bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        // A surrogate pair is measured and taken as one unit, so it is never split.
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const int w = gbkLength(text.mid(i, n));
        if (bytes + w > maxBytes)
            break;
        bytes += w;
        i += n;
    }
    return text.left(i);
}

} // namespace his::text
