/*
 * Gives SQL fragments and column types in the form the chosen backend understands. The methods
 * look at the backend set at construction and return text for the caller to put into a statement;
 * nothing here runs SQL. escapeLike() gives the same text for both backends.
 */
#include "Dialect.h"

namespace his::db {

QString Dialect::forUpdate() const
{
    return isPostgres() ? QStringLiteral(" FOR UPDATE") : QString();
}

QString Dialect::gbkOrder(const QString& expression) const
{
    // convert_to yields bytes, which compare without regard to the database's collation. On SQLite
    // the GBK collation must be registered on the connection first.
    return isPostgres() ? QStringLiteral("convert_to(%1, 'GBK')").arg(expression)
                        : expression + QStringLiteral(" COLLATE GBK");
}

QString Dialect::qualify(const QString& schema, const QString& table) const
{
    return isPostgres() && !schema.isEmpty() ? schema + u'.' + table : table;
}

QString Dialect::columnType(const QString& word) const
{
    const QString w = word.toUpper();
    const bool pg = isPostgres();
    if (w == u"MONEY")
        return pg ? QStringLiteral("NUMERIC(14,2)") : QStringLiteral("REAL");
    if (w == u"MONEY4" || w == u"QTY")
        return pg ? QStringLiteral("NUMERIC(14,4)") : QStringLiteral("REAL");
    if (w == u"INT")
        return QStringLiteral("INTEGER");
    if (w == u"BIGINT")
        return pg ? QStringLiteral("BIGINT") : QStringLiteral("INTEGER");
    if (w == u"REAL")
        return pg ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("REAL");
    if (w == u"BLOB")
        return pg ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
    // A word not matched above, misspelt ones included, also becomes TEXT without an error.
    return QStringLiteral("TEXT");
}

QString Dialect::serverNowSql() const
{
    return isPostgres() ? QStringLiteral("SELECT to_char(clock_timestamp(), 'YYYY-MM-DD HH24:MI:SS.MS')")
                        : QStringLiteral("SELECT strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime')");
}

QString escapeLike(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'%' || c == u'_' || c == u'\\')
            out += u'\\';
        out += c;
    }
    return out;
}

} // namespace his::db
