#pragma once

#include "support/EngineFixtures.h"
#include "platform/db/Connection.h"

#include <QString>

namespace his::test {

// Inserts into the table fail while it lives: a trigger of the schema owner's, dropped with it,
// since the database outlives the test. `event` "DELETE" fails the table's deletes instead.
class FailingInserts {
public:
    explicit FailingInserts(const char* table, const char* event = "INSERT") : m_table(QString::fromLatin1(table))
    {
        const QString on = QStringLiteral(" BEFORE ") + QString::fromLatin1(event) + QStringLiteral(" ON ");
        if (m_pg) {
            ddl(QStringLiteral("CREATE FUNCTION insert_fails() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'injected'; END $$ LANGUAGE plpgsql"));
            ddl(QStringLiteral("CREATE TRIGGER insert_fails") + on + m_table + QStringLiteral(" FOR EACH ROW EXECUTE FUNCTION insert_fails()"));
        } else {
            ddl(QStringLiteral("CREATE TRIGGER insert_fails") + on + m_table + QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'injected'); END"));
        }
    }
    ~FailingInserts()
    {
        ddl(m_pg ? QStringLiteral("DROP TRIGGER insert_fails ON ") + m_table : QStringLiteral("DROP TRIGGER insert_fails"));
        if (m_pg)
            ddl(QStringLiteral("DROP FUNCTION insert_fails()"));
    }

private:
    void ddl(const QString& sql)
    {
        db::SaveScope save(m_db);
        m_db.execDdl(sql);
        save.commit();
    }
    db::Connection& m_db = database().owner();
    const bool m_pg = m_db.backend() == db::Backend::Postgres;
    QString m_table;
};

} // namespace his::test
