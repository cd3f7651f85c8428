/*
 * Keeps the parameter rows that apply to one system in memory and answers look-ups by a linear
 * search, without going back to the database. The free function can be called before the cache
 * exists.
 */
#include "Parameter.h"

namespace his::session {

std::unique_ptr<Tparameter> gParameter;

Tparameter::Tparameter(his::db::Connection& db, const QString& systemCode)
{
    LoadParameter(db, systemCode);
}

void Tparameter::LoadParameter(his::db::Connection& db, const QString& systemCode)
{
    // A row belongs to the system when its list names the whole code ("4" is not in "14").
    const his::db::ResultSet rows = db.query(
        QStringLiteral("SELECT NAME00, VALUE0 FROM XT_XTCS00 "
                       "WHERE SYXT00 = '999' OR (',' || COALESCE(SYXT00, '') || ',') LIKE ('%,' || :code || ',%')"),
        {{QStringLiteral("code"), systemCode}});
    // The old entries go only after the query has returned, so a query that throws leaves them in
    // place.
    m_entries.clear();
    m_entries.reserve(size_t(rows.size()));
    for (const his::db::Row& r : rows)
        m_entries.push_back({r.str(u"NAME00").trimmed(), r.str(u"VALUE0").trimmed()});
}

QString Tparameter::GetCS(const QString& name, const QString& defaultValue) const
{
    // The first match decides: if its value is empty, the default is returned and later duplicates
    // are not tried.
    const QString wanted = name.trimmed();
    for (const TCS& e : m_entries)
        if (e.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return e.value.isEmpty() ? defaultValue : e.value;
    return defaultValue;
}

QString parameterValue(const QString& name, const QString& defaultValue)
{
    return gParameter ? gParameter->GetCS(name, defaultValue) : defaultValue;
}

} // namespace his::session
