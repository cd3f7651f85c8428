#pragma once

#include "platform/core/Money.h"
#include "platform/db/ResultSet.h"
#include "platform/db/Value.h"

#include <QLatin1String>
#include <QString>

namespace his::tables {

// A condition of a WHERE clause with the values it binds; joined with `&&` into larger ones.
struct Fragment {
    QString sql;
    db::Params params;

    Fragment operator&&(const Fragment& other) const
    {
        Fragment f{sql + QStringLiteral(" AND ") + other.sql, params};
        f.params.insert(f.params.end(), other.params.begin(), other.params.end());
        return f;
    }
};

// `alias.COLUMN`, or the bare column without an alias.
inline QString qualified(QStringView alias, QLatin1String column)
{
    return alias.isEmpty() ? QString(column) : alias.toString() + u'.' + column;
}

// A column of a mapper's row that a narrower SELECT may leave out: 0, empty or zero then.
inline qint64 intOf(const db::Row& r, QLatin1String column)
{
    return r.has(QString(column)) ? r.integer(QString(column)) : 0;
}
inline QString textOf(const db::Row& r, QLatin1String column)
{
    return r.has(QString(column)) ? r.str(QString(column)).trimmed() : QString();
}
inline Money moneyOf(const db::Row& r, QLatin1String column)
{
    return r.has(QString(column)) ? r.money(QString(column)) : Money();
}

} // namespace his::tables
