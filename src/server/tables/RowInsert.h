#pragma once

#include "platform/db/Connection.h"

#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace his::tables {

// The columns of one new row, the optional ones only when set: what a row's owner leaves unset
// keeps the table's default.
class RowInsert {
public:
    void set(const char16_t* column, db::Value value) { m_columns.emplace_back(QString::fromUtf16(column), std::move(value)); }
    template <typename T>
    void setIf(const char16_t* column, const std::optional<T>& value)
    {
        if (value)
            set(column, db::Value(*value));
    }
    void exec(db::Connection& db, const char* table)
    {
        QStringList names, marks;
        db::Params binds;
        for (auto& [column, value] : m_columns) {
            names << column;
            marks << u':' + column;
            binds.emplace_back(column, std::move(value));
        }
        db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(QString::fromLatin1(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                binds);
    }

private:
    std::vector<std::pair<QString, db::Value>> m_columns;
};

} // namespace his::tables
