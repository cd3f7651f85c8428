#pragma once

#include "platform/db/ResultSet.h"
#include "platform/db/Value.h"

#include <QStringList>
#include <vector>

namespace his::report {

// The rows a band report prints, columns found by name without case.
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual int rowCount() const = 0;
    virtual bool hasColumn(const QString& column) const = 0;
    virtual db::Value value(int row, const QString& column) const = 0;
};

// Rows fetched from the database.
class ResultSetRows : public RowSource {
public:
    explicit ResultSetRows(db::ResultSet rows) : m_rows(std::move(rows)) {}
    int rowCount() const override { return m_rows.size(); }
    bool hasColumn(const QString& column) const override;
    db::Value value(int row, const QString& column) const override;

private:
    db::ResultSet m_rows;
};

// Rows built in code (a grid's contents, a fixed list).
class TableRows : public RowSource {
public:
    explicit TableRows(QStringList columns) : m_columns(std::move(columns)) {}
    TableRows& add(std::vector<db::Value> row);
    int rowCount() const override { return int(m_rows.size()); }
    bool hasColumn(const QString& column) const override { return indexOf(column) >= 0; }
    db::Value value(int row, const QString& column) const override;

private:
    int indexOf(const QString& column) const;
    QStringList m_columns;
    std::vector<std::vector<db::Value>> m_rows;
};

// A source without rows or columns: a report of fixed labels.
class NoRows : public RowSource {
public:
    int rowCount() const override { return 0; }
    bool hasColumn(const QString&) const override { return false; }
    db::Value value(int, const QString&) const override { return {}; }
};

} // namespace his::report
