/*
 * Looks up report values by row number and column name, either in a database result or in rows
 * added by code.
 */
#include "RowSource.h"

#include "ReportError.h"

namespace his::report {

bool ResultSetRows::hasColumn(const QString& column) const
{
    return m_rows.columns().contains(column, Qt::CaseInsensitive);
}

db::Value ResultSetRows::value(int row, const QString& column) const
{
    return m_rows[row].value(column);
}

TableRows& TableRows::add(std::vector<db::Value> row)
{
    // Keeps each row as long as the column list, so an index from indexOf is valid in all rows.
    if (int(row.size()) != m_columns.size())
        throw ReportError(QStringLiteral("row has %1 values for %2 columns").arg(row.size()).arg(m_columns.size()));
    m_rows.push_back(std::move(row));
    return *this;
}

int TableRows::indexOf(const QString& column) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

db::Value TableRows::value(int row, const QString& column) const
{
    const int i = indexOf(column);
    if (i < 0)
        throw ReportError(QStringLiteral("no column %1").arg(column));
    // A row outside the table makes at() throw std::out_of_range, not ReportError.
    return m_rows.at(size_t(row)).at(size_t(i));
}

} // namespace his::report
