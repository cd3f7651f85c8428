#pragma once

#include <QString>

namespace his::db {

enum class Backend { Sqlite, Postgres };

// The few places where SQLite and PostgreSQL differ; everything else is written once.
class Dialect {
public:
    explicit Dialect(Backend backend) : m_backend(backend) {}
    Backend backend() const { return m_backend; }
    bool isPostgres() const { return m_backend == Backend::Postgres; }

    // " FOR UPDATE" where rows can be locked; SQLite's save already holds the write lock.
    QString forUpdate() const;
    // An ORDER BY term that sorts Chinese text by its GBK bytes.
    QString gbkOrder(const QString& expression) const;
    // "schema.table" on PostgreSQL; the qualifier is dropped on SQLite's single file.
    QString qualify(const QString& schema, const QString& table) const;
    // The column type for a type word of the schema files (MONEY, MONEY4, QTY, INT, BIGINT, TEXT, REAL, BLOB).
    QString columnType(const QString& word) const;
    // One row, one column: the server's current local date and time, with milliseconds.
    QString serverNowSql() const;

private:
    Backend m_backend;
};

// % _ and \ of typed text made literal for LIKE ... ESCAPE '\'.
QString escapeLike(const QString& text);

} // namespace his::db
