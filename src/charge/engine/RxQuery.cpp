/*
 * Finds outpatient prescriptions by entry date and optional patient details, and reads the drug
 * lines of one of them. queryPrescriptions lengthens the SQL and its parameter list side by side,
 * one condition for each filter that is filled in. A row it returns can go to rxNotBilled, which
 * needs the DJH000 column, and its CFLSH0 is the key for prescriptionLines.
 */
#include "RxQuery.h"

#include "platform/db/Connection.h"

namespace his::charge {

namespace {

// The typed text as a literal LIKE prefix.
QString rxQueryPrefix(const QString& typed)
{
    QString t = typed.trimmed();
    // The backslash has to be escaped first, or those added for % and _ would be doubled in turn.
    // A_1 becomes A\_1%, which matches a real underscore only.
    t.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
    return t + u'%';
}

} // namespace

db::ResultSet queryPrescriptions(db::Connection& db, const RxQueryFilter& f)
{
    QString sql = QStringLiteral("SELECT B.BRBLH0, C.ZWXM00, A.CFLSH0, A.GHH000, A.BRXM00, A.XB0000, A.CSRQ00, A.CFZJE0, A.YSXM00, "
                                 "A.SRRQ00, A.SRSJ00, A.DJH000 FROM YF_MZCF00 A JOIN BM_BRXXB0 B ON A.BRID00 = B.BRID00 "
                                 "JOIN BM_YGBM00 C ON A.CZY000 = C.YGBH00 WHERE A.SRRQ00 >= :from AND A.SRRQ00 <= :to");
    db::Params p{{QStringLiteral("from"), f.from.toString(QStringLiteral("yyyyMMdd"))},
                 {QStringLiteral("to"), f.to.toString(QStringLiteral("yyyyMMdd"))}};
    // Placeholder and parameter are added together, so a blank filter leaves neither behind.
    const auto prefix = [&](const QString& typed, const char* column, const char* name) {
        if (typed.trimmed().isEmpty())
            return;
        sql += QStringLiteral(" AND %1 LIKE :%2 ESCAPE '\\'").arg(QLatin1String(column), QLatin1String(name));
        p.push_back({QString::fromLatin1(name), rxQueryPrefix(typed)});
    };
    prefix(f.recordNo, "B.BRBLH0", "blh");
    prefix(f.regNo, "A.GHH000", "ghh");
    prefix(f.name, "A.BRXM00", "xm");
    // Unlike the prefixes above, the card number must match in full, and only card rows with
    // ZT0000 '1' count.
    if (!f.cardNo.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND B.BRID00 IN (SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00 = :card AND ZT0000 = '1')");
        p.push_back({QStringLiteral("card"), f.cardNo});
    }
    return db.query(sql + QStringLiteral(" ORDER BY A.CFLSH0"), p);
}

db::ResultSet prescriptionLines(db::Connection& db, const QString& rxNo)
{
    return db.query(QStringLiteral("SELECT CFLSH0, YPMC00, YPGG00, LSDJ00, YPZSL0 FROM YF_MZCFMX WHERE CFLSH0 = :no ORDER BY CFID00"),
                    {{QStringLiteral("no"), rxNo.trimmed()}});
}

bool rxNotBilled(const db::Row& row)
{
    const QString no = row.str(u"DJH000").trimmed();
    return no.isEmpty() || no == u"0";
}

} // namespace his::charge
