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

} // namespace his::text
