#pragma once

#include "Value.h"

#include <QDate>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace his::db {

class ResultSet;

// One fetched row. Columns are found by name without case; a NULL text reads as empty.
class Row {
public:
    Row() = default;
    int columnCount() const { return int(m_values.size()); }
    bool has(QStringView column) const;
    bool isNull(QStringView column) const { return value(column).isNull(); }
    QString str(QStringView column) const;
    // Whole numbers; blank or NULL gives 0.
    qint64 integer(QStringView column) const;
    double number(QStringView column) const;
    Money money(QStringView column) const;
    Value value(QStringView column) const;
    Value at(int index) const;

private:
    friend class ResultSet;
    friend class Connection;
    int indexOf(QStringView column) const;
    std::shared_ptr<const QStringList> m_columns;
    std::vector<Value> m_values;
};

// Rows fetched whole: no cursor stays open on the connection.
class ResultSet {
public:
    ResultSet() : m_columns(std::make_shared<QStringList>()) {}
    explicit ResultSet(QStringList columns) : m_columns(std::make_shared<const QStringList>(std::move(columns))) {}
    explicit ResultSet(std::shared_ptr<const QStringList> columns) : m_columns(std::move(columns)) {}

    int size() const { return int(m_rows.size()); }
    bool empty() const { return m_rows.empty(); }
    const Row& operator[](int i) const { return m_rows[size_t(i)]; }
    const Row& first() const { return m_rows.front(); }
    std::vector<Row>::const_iterator begin() const { return m_rows.begin(); }
    std::vector<Row>::const_iterator end() const { return m_rows.end(); }
    const QStringList& columns() const { return *m_columns; }

    void append(std::vector<Value> values);
    void reserve(int rows) { m_rows.reserve(size_t(rows)); }
    // The rows of a later page of the same query.
    void appendRows(const ResultSet& more);

    // Whether a column holds numbers with decimals (amounts, ratios): as the database typed it
    // where the driver tells (PostgreSQL's NUMERIC arrives as exact text), else by its first
    // non-NULL value.
    bool decimalColumn(int column) const;
    void setDecimalColumns(std::vector<bool> decimal) { m_decimal = std::move(decimal); }
    // The same columns, and what is known of their types, without rows.
    ResultSet withoutRows() const
    {
        ResultSet r(m_columns);
        r.m_decimal = m_decimal;
        return r;
    }

private:
    std::shared_ptr<const QStringList> m_columns;
    std::vector<Row> m_rows;
    std::vector<bool> m_decimal;   // empty: not told
};

} // namespace his::db
