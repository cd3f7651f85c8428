#pragma once

#include "InvoiceBook.h"

#include "platform/core/Money.h"
#include "platform/db/Connection.h"

#include <map>

// A statistic's scratch row with its numbered amount columns (prefix + two digits), as the report
// statistics write them into BM_YYSFTJ (SFXMnn) and BM_GHKSTJ (GHKSnn).
namespace his::server {

// Inserts one row: `fixed` the named columns and their values, then each numbered column.
inline void insertNumberedRow(db::Connection& db, const QString& table, const QString& prefix,
                              const std::vector<std::pair<QString, db::Value>>& fixed, const std::map<int, Money>& numbered)
{
    QStringList names, values;
    db::Params binds;
    for (const auto& [name, value] : fixed) {
        names << name;
        values << u':' + name;
        binds.push_back({name, value});
    }
    for (const auto& [n, amount] : numbered) {
        const QString column = prefix + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
        names << column;
        values << u':' + column;
        binds.push_back({column, amount});
    }
    db.exec(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
                QStringLiteral(") VALUES (") + values.join(QStringLiteral(", ")) + u')',
            binds);
}

} // namespace his::server
