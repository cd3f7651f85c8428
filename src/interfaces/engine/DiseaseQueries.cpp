/*
 * Finds the special diseases on a patient's unsettled documents. PendingDiseaseFrom builds one
 * FROM and WHERE together with its parameters, and the list and the count both run on it, so they
 * select the same rows. The two small text helpers turn typed ids and list entries into values for
 * queries.
 */
#include "DiseaseQueries.h"

#include "platform/db/Connection.h"

namespace his::interfaces {

namespace {

const QChar Arrow(u'→');

} // namespace

qint64 DiseaseIdOf(const QString& text)
{
    // Blank or non-numeric text gives 0: " 123 " becomes 123, "12a" becomes 0.
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

// FROM and WHERE of the pending diseases. The registration is matched by its number, or by its
// id when one is given (the input box knows the id).
QString PendingDiseaseFrom(const PendingDiseaseFilter& f, const QString& registrationId, db::Params& params)
{
    QString sql;
    // Every scope except "0" takes the bill branch, and only that branch has the alias c and the
    // two date parameters. Both date bounds are inclusive.
    if (f.billScope != u"0") {
        sql = QStringLiteral(" FROM VW_SF_YBTZBZ a JOIN SF_BRFY00 c ON c.DJH000 = a.DJH000 WHERE c.JZDH00 = 0"
                             " AND a.BRID00 = :lvBRID00 AND NULLIF(TRIM(a.TSBZBH), '') IS NOT NULL"
                             " AND c.CZRQ00 >= :czrq00 AND c.CZRQ00 <= :czrq01");
        params.emplace_back(QStringLiteral("czrq00"), f.fromDate);
        params.emplace_back(QStringLiteral("czrq01"), f.toDate);
    } else {
        sql = QStringLiteral(" FROM VW_SF_YBTZBZ a WHERE a.DJH000 = 0 AND a.BRID00 = :lvBRID00"
                             " AND NULLIF(TRIM(a.TSBZBH), '') IS NOT NULL");
    }
    params.emplace_back(QStringLiteral("lvBRID00"), f.patientId);
    // The id wins over the number; with both blank, all registrations of the patient match.
    if (!registrationId.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND a.GHID00 = :lvGHID00");
        params.emplace_back(QStringLiteral("lvGHID00"), DiseaseIdOf(registrationId));
    } else if (!f.registrationNo.trimmed().isEmpty()) {
        // The column follows the branch, because c is not joined for scope "0".
        sql += f.billScope != u"0" ? QStringLiteral(" AND TRIM(c.MZH000) = :lvGHH000") : QStringLiteral(" AND TRIM(a.GHH000) = :lvGHH000");
        params.emplace_back(QStringLiteral("lvGHH000"), f.registrationNo.trimmed());
    }
    return sql;
}

db::ResultSet PendingSpecialDiseases(db::Connection& db, const PendingDiseaseFilter& filter)
{
    db::Params params;
    const QString from = PendingDiseaseFrom(filter, {}, params);
    // DISTINCT works on code and name together, so one code with two names is listed twice.
    return db.query(QStringLiteral("SELECT DISTINCT a.TSBZBH AS BH0000, a.TSBZMC AS MC0000") + from +
                        QStringLiteral(" ORDER BY BH0000"),
                    params);
}

int CountPendingDiseaseDocuments(db::Connection& db, const PendingDiseaseFilter& filter)
{
    db::Params params;
    const QString from = PendingDiseaseFrom(filter, {}, params);
    return int(db.queryValue(QStringLiteral("SELECT COUNT(1) AS TSBZNUM") + from, params).toInt());
}

QString DiseaseEntryCode(const QString& entry)
{
    // "A01→Name" gives "A01"; an entry without an arrow is taken whole as the code.
    const qsizetype arrow = entry.indexOf(Arrow);
    return (arrow < 0 ? entry : entry.left(arrow)).trimmed();
}

} // namespace his::interfaces
