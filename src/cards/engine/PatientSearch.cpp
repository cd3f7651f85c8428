/*
 * Builds the patient search as one SELECT that grows condition by condition, and looks up the
 * deposit account. WHERE 1 = 1 lets each added condition begin with AND, and its parameter is
 * added alongside it.
 */
#include "PatientSearch.h"

#include "platform/db/Dialect.h"
#include "platform/core/Text.h"

namespace his::cards {

namespace {
} // namespace

db::ResultSet searchPatients(db::Connection& db, const PatientQuery& q)
{
    QString sql = S("SELECT A.BRXM00, A.BRXB00, A.BRCSRQ, A.FBMC00, A.BRBLH0, A.BRDH00, A.BRJTDZ, CAST(NULL AS TEXT) AS BRLXDH, "
                    "A.BRZJLX, A.BRZJBH, A.BRID00 FROM VW_SF_BRXX00 A WHERE 1 = 1");
    db::Params params;
    if (q.byCard) {
        if (!q.cardNo.trimmed().isEmpty()) {
            sql += S(" AND A.BRID00 IN (SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00 = :card AND ZT0000 = '1')");
            params.push_back({S("card"), q.cardNo});
        }
        // A card search ends here, so name, record number and everyPatient have no effect on it.
        return db.query(sql, params);
    }
    if (!q.name.isEmpty()) {
        sql += S(" AND A.BRXM00 LIKE :name ESCAPE '\\'");
        // The typed text is escaped before the % is added, so only that last % is a wildcard: "张"
        // finds names beginning with 张.
        params.push_back({S("name"), db::escapeLike(q.name) + S("%")});
    }
    if (!q.recordNo.isEmpty()) {
        sql += S(" AND A.BRBLH0 LIKE :record ESCAPE '\\'");
        params.push_back({S("record"), db::escapeLike(q.recordNo) + S("%")});
    }
    // Newest records first: the patient id grows with each new record.
    if (q.everyPatient)
        sql += S(" ORDER BY A.BRID00 DESC");
    else
        sql += S(" AND EXISTS (SELECT 1 FROM IC_YHXX00 c WHERE c.BRID00 = A.BRID00 AND c.ZT0000 = '1') ORDER BY A.BRID00");
    return db.query(sql, params);
}

bool hasDepositAccount(db::Connection& db, qint64 patientId)
{
    return !db.query(S("SELECT BRID00 FROM SF_BRZHXX WHERE JFLBID = 1 AND BRID00 = :lvBRID00"), {{S("lvBRID00"), patientId}}).empty();
}

} // namespace his::cards
