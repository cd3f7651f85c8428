#pragma once

#include "support/EngineFixtures.h"
#include "platform/db/Connection.h"

#include <QString>

namespace his::test {

// A database from before the one-book-in-use rule (a holder with two books of a type in use): the
// index that keeps the rule is dropped while this lives and made again, over no books, after it,
// since the database outlives the test.
class BooksFromBeforeTheRule {
public:
    BooksFromBeforeTheRule() { ddl(QStringLiteral("DROP INDEX UX_BM_PJLYQK_INUSE")); }
    ~BooksFromBeforeTheRule()
    {
        db::SaveScope save(m_db);
        save.exec(QStringLiteral("DELETE FROM BM_PJLYQK"));
        save.commit();
        ddl(QStringLiteral("CREATE UNIQUE INDEX UX_BM_PJLYQK_INUSE ON BM_PJLYQK (PJLXBM, PJSYR0) WHERE SYBZ00 = 'Y'"));
    }

private:
    void ddl(const QString& sql)
    {
        db::SaveScope save(m_db);
        m_db.execDdl(sql);
        save.commit();
    }
    db::Connection& m_db = database().owner();
};

} // namespace his::test
