#pragma once

#include "platform/db/ResultSet.h"

#include <QStringList>

namespace his::test {

// Every row of a result as "column=value|..." over all its columns, for comparing two reads cell by cell.
inline QStringList rowTexts(const db::ResultSet& rows)
{
    QStringList out;
    for (const db::Row& r : rows) {
        QStringList cells;
        for (const QString& c : rows.columns())
            cells << c + u'=' + r.value(c).toString();
        out << cells.join(u'|');
    }
    return out;
}

} // namespace his::test
