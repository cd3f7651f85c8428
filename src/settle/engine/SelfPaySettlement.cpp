/*
 * Lists the registrations that still have open fees and whose patients hold a card with ZT0000
 * '1', and reads the open lines of one of them. registrations builds one query and splices the
 * optional filters in before the grouping; lines takes the GHID00 of one of its rows. Both leave
 * out the item that leftOutItem names, so list and detail agree on it.
 */
#include "SelfPaySettlement.h"

#include "platform/db/Connection.h"
#include "session/ChargeParameters.h"

namespace his::settle {

// The -1 switches the exclusion off without a second form of the SQL: "XMBH00 <> -1" holds for
// every line with another item number.
qint64 SelfPaySettlement::leftOutItem()
{
    return session::chargeParameters.settle.icksfcyjs != u"Y" ? qint64(session::chargeParameters.patients.cardFeeItemId) : -1;
}

db::ResultSet SelfPaySettlement::registrations(const SelfPayFilter& f)
{
    // Open bills tied to no visit count with each of the patient's registrations.
    const QString loose = QStringLiteral(
        "(SELECT COALESCE(SUM(n.HJJE00), 0) FROM SF_BRFY00 m JOIN SF_FYMX00 n ON m.DJH000 = n.DJH000 WHERE m.BRID00 = a.BRID00 "
        "AND m.MZID00 = 0 AND m.JZDH00 = 0 AND m.JFLBID = 1 AND n.XMBH00 <> :xmbh00");
    // The text in loose ends with its bracket still open, so the second use can add the condition
    // on today before closing it. The loose amount belongs to the patient, not to a registration:
    // with 20 loose and registrations of 30 and 50, the rows show 50 and 70, so HJJE01 must not be
    // added up per patient.
    QString sql = QStringLiteral("SELECT a.*, a.HJJE00 + ") + loose + QStringLiteral(") AS HJJE01, a.DTHJJE + ") + loose
        + QStringLiteral(" AND n.CZRQ00 = :today) AS DTHJ01, "
                         "(SELECT MIN(ICKH00) FROM IC_YHXX00 WHERE BRID00 = a.BRID00 AND ZT0000 = '1') AS ICKH00, "
                         "(SELECT LBMC00 FROM BM_GHLBB0 WHERE LBBH00 = a.GHLB00) AS LBMC00, "
                         "(SELECT BMMC00 FROM BM_BMBM00 WHERE BMBH00 = a.GHKS00) AS BMMC00 FROM ("
                         "SELECT B.BRID00, B.GHID00, B.GHH000, P.BRXM00 AS XM0000, P.BRXB00 AS XB0000, B.GHRQ00, B.GHSJ00, "
                         "B.GHLB00, B.GHKS00, SUM(C.HJJE00) AS HJJE00, "
                         "SUM(CASE WHEN C.CZRQ00 = :today THEN C.HJJE00 ELSE 0 END) AS DTHJJE "
                         "FROM SF_BRFY00 A JOIN SF_FYMX00 C ON C.DJH000 = A.DJH000 JOIN SF_BRXXB0 B ON A.MZID00 = B.GHID00 "
                         "LEFT JOIN BM_BRXXB0 P ON P.BRID00 = B.BRID00 "
                         "WHERE B.FBBH00 = 1 AND A.JZDH00 = 0 AND A.JFLBID = 1 AND C.XMBH00 <> :xmbh00 "
                         "AND B.GHRQ00 BETWEEN :fromDate AND :toDate "
                         "AND EXISTS (SELECT 1 FROM IC_YHXX00 WHERE BRID00 = B.BRID00 AND ZT0000 = '1')");
    db::Params p = {{QStringLiteral("xmbh00"), leftOutItem()},
                    {QStringLiteral("today"), m_db.serverNow().date().toString(QStringLiteral("yyyyMMdd"))},
                    {QStringLiteral("fromDate"), f.fromDate.toString(QStringLiteral("yyyyMMdd"))},
                    {QStringLiteral("toDate"), f.toDate.toString(QStringLiteral("yyyyMMdd"))}};
    if (!f.name.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND P.BRXM00 = :name");
        p.emplace_back(QStringLiteral("name"), f.name.trimmed());
    }
    if (!f.registrationNo.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND B.GHH000 = :ghh");
        p.emplace_back(QStringLiteral("ghh"), f.registrationNo.trimmed());
    }
    // Closes the derived table opened by "FROM (", so further filters on B or P have to be
    // appended before this point.
    sql += QStringLiteral(" GROUP BY B.BRID00, B.GHID00, B.GHH000, P.BRXM00, P.BRXB00, B.GHRQ00, B.GHSJ00, B.GHLB00, B.GHKS00) a "
                          "ORDER BY a.GHRQ00, a.GHSJ00, a.GHH000");
    return m_db.query(sql, p);
}

// Bills tied to no visit have MZID00 0 and are not listed here, so the lines can add up to less
// than HJJE01: 30 against 50 in a row with 20 loose.
db::ResultSet SelfPaySettlement::lines(qint64 registrationId)
{
    return m_db.query(QStringLiteral("SELECT a.* FROM SF_FYMX00 a JOIN SF_BRFY00 b ON a.DJH000 = b.DJH000 "
                                     "WHERE b.MZID00 = :MZID00 AND b.JZDH00 = 0 AND b.JFLBID = 1 AND a.XMBH00 <> :xmbh00 "
                                     "ORDER BY a.DJH000, a.MXID00"),
                      {{QStringLiteral("MZID00"), registrationId}, {QStringLiteral("xmbh00"), leftOutItem()}});
}

} // namespace his::settle
