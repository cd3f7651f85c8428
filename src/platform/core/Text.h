#pragma once

#include <QByteArray>
#include <QString>

// GBK enters and leaves only at the edges (INI files, exchange files, printer text, byte widths).
namespace his::text {

bool gbkAvailable();
QByteArray toGbk(const QString& text);
QString fromGbk(const QByteArray& bytes);
// Width in GBK bytes, as the database columns count it.
int gbkLength(const QString& text);
// Orders two texts by their GBK bytes, as the original sorted Chinese names (<0, 0, >0).
int compareGbk(const QString& a, const QString& b);
// A code or amount field left blank or "0": nothing chosen.
bool isBlankOrZero(const QString& text);

} // namespace his::text

namespace his {
// A UTF-8 literal as text: the sources are UTF-8.
QString S(const char* text);
} // namespace his
