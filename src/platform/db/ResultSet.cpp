/*
 * Finds a row's values by column name or position and grows the result that holds the rows. The
 * typed getters go through value(), which finds the column with indexOf() and leaves the
 * conversion to Value. Rows appended here share the result's one column list instead of copying
 * it.
 */
#include "ResultSet.h"

#include "DbError.h"

namespace his::db {

int Row::indexOf(QStringView column) const
{
    if (!m_columns)
        return -1;
    // Callers mostly write the column as the statement names it; the case-blind compare is slow.
    for (int i = 0; i < m_columns->size(); ++i)
        if (QStringView(m_columns->at(i)) == column)
            return i;
    // Reached only when no name matches exactly, so of two columns that differ in case alone the
    // exact one wins.
    for (int i = 0; i < m_columns->size(); ++i)
        if (m_columns->at(i).size() == column.size()
            && QStringView(m_columns->at(i)).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool Row::has(QStringView column) const
{
    return indexOf(column) >= 0;
}

Value Row::value(QStringView column) const
{
    const int i = indexOf(column);
    if (i < 0)
        throw DbError(ora::InvalidIdentifier, QStringLiteral("\"%1\": 标识符无效").arg(column.toString().toUpper()));
    return m_values[size_t(i)];
}

Value Row::at(int index) const
{
    // The message counts columns from 1: index 4 of a four-column row is reported as column 5.
    if (index < 0 || index >= columnCount())
        throw DbError(ora::InvalidIdentifier, QStringLiteral("第 %1 列: 标识符无效").arg(index + 1));
    return m_values[size_t(index)];
}

QString Row::str(QStringView column) const { return value(column).toString(); }
qint64 Row::integer(QStringView column) const { return value(column).toInt(); }
double Row::number(QStringView column) const { return value(column).toDouble(); }
Money Row::money(QStringView column) const { return value(column).toMoney(); }

void ResultSet::append(std::vector<Value> values)
{
    Row row;
    row.m_columns = m_columns;
    row.m_values = std::move(values);
    m_rows.push_back(std::move(row));
}

bool ResultSet::decimalColumn(int column) const
{
    // What the driver told wins; otherwise the first non-NULL value decides alone, and a column
    // without one gives false.
    if (column >= 0 && size_t(column) < m_decimal.size())
        return m_decimal[size_t(column)];
    for (const Row& r : m_rows) {
        const Value v = r.at(column);
        if (!v.isNull())
            return std::holds_alternative<double>(v.variant()) || std::holds_alternative<Money>(v.variant());
    }
    return false;
}

void ResultSet::appendRows(const ResultSet& more)
{
    // Columns are not compared: the added rows keep their own column list.
    m_rows.insert(m_rows.end(), more.m_rows.begin(), more.m_rows.end());
}

} // namespace his::db
