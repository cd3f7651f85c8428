#pragma once

#include "support/EngineFixtures.h"
#include "platform/db/Connection.h"

#include <QString>

namespace his::test {

// Inserts into the table (or the statements named: "DELETE") fail while it lives: a trigger of the
// schema owner's, dropped with it, since the database outlives the test. `when`, a condition on
// the row (NEW.BRID00 = 903), makes only those rows fail.
class FailingInserts {
public:
    explicit FailingInserts(const char* table, const char* statement = "INSERT", const char* when = nullptr)
        : m_table(QString::fromLatin1(table))
    {
        const QString on = QStringLiteral(" BEFORE ") + QString::fromLatin1(statement) + QStringLiteral(" ON ");
        const QString only = when ? QStringLiteral(" WHEN (") + QString::fromLatin1(when) + QStringLiteral(")") : QString();
        if (m_pg) {
            ddl(QStringLiteral("CREATE FUNCTION insert_fails() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'injected'; END $$ LANGUAGE plpgsql"));
            ddl(QStringLiteral("CREATE TRIGGER insert_fails") + on + m_table + QStringLiteral(" FOR EACH ROW") + only
                + QStringLiteral(" EXECUTE FUNCTION insert_fails()"));
        } else {
            ddl(QStringLiteral("CREATE TRIGGER insert_fails") + on + m_table + QStringLiteral(" FOR EACH ROW") + only
                + QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'injected'); END"));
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
