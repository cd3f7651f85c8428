/*
 * Reads and writes small key=value files as a map, replacing a record as a whole so that a reader
 * finds either the former content or the new one.
 */
#include "RecordFile.h"

#include <QFile>
#include <QSaveFile>
#include <stdexcept>

namespace his::interfaces {

RecordFields readRecordFile(const QString& path)
{
    RecordFields f;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return f;
    for (const QByteArray& line : in.readAll().split('\n')) {
        // Splits at the first equals sign, so "a=b=c" gives key "a" and value "b=c"; a line
        // without a key is skipped.
        const int eq = line.indexOf('=');
        if (eq > 0 && !line.startsWith('['))
            f[QString::fromUtf8(line.left(eq)).trimmed()] = QString::fromUtf8(line.mid(eq + 1)).trimmed();
    }
    return f;
}

void writeRecordFile(const QString& path, const RecordFields& fields, const QByteArray& header, const QString& what)
{
    QByteArray text = header.isEmpty() ? QByteArray() : header + '\n';
    for (const auto& [k, v] : fields)
        text += k.toUtf8() + '=' + v.toUtf8() + '\n';
    // Until commit succeeds, an earlier record under this path stays untouched.
    QSaveFile out(path);
    // QSaveFile syncs the file before it takes the record's name.
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit())
        throw std::runtime_error((what + QStringLiteral(": ") + path).toStdString());
}

} // namespace his::interfaces
