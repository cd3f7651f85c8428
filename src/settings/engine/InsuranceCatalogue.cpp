/*
 * Builds and runs three queries whose results can lead from one to the next: a fee class name
 * selects its insurance types, and both names can narrow the drug or item mappings. Names go in as
 * bound parameters with the blanks around them trimmed, and each query leaves out FBBH00 1 by a
 * condition of its own. Nothing is kept between calls.
 */
#include "InsuranceCatalogue.h"

namespace his::settings {

db::ResultSet CatalogueFeeClasses(db::Connection& db)
{
    return db.query(QStringLiteral("SELECT FBMC00, FBBH00 FROM VW_BM_BRFBB0 WHERE FBBH00 <> 1 ORDER BY FBBH00"));
}

// The join runs over FBBH00 because the type rows carry the class number while the caller gives
// the class name. A blank or unknown name matches no class and gives an empty list, unlike in
// CatalogueMappings, where a blank name widens the result.
QStringList CatalogueInsuranceTypes(db::Connection& db, const QString& feeClassName)
{
    QStringList types;
    for (const db::Row& r : db.query(QStringLiteral("SELECT A.YBMC00 FROM IC_YBBRLB A, BM_BRFBB0 B WHERE A.FBBH00 = B.FBBH00 "
                                                    "AND B.FBMC00 = :fb AND B.FBBH00 <> 1 ORDER BY A.YBLB00 DESC"),
                                     {{QStringLiteral("fb"), feeClassName.trimmed()}}))
        types << r.str(u"YBMC00").trimmed();
    return types;
}

db::ResultSet CatalogueMappings(db::Connection& db, bool drugs, const QString& feeClassName, const QString& insuranceType)
{
    // Both texts must return the same columns, so the drug one renames YPMC00 to XMMC00. Only the
    // joined table differs: SFXMID is matched with YPNM00 for drugs and with SFXMID for items.
    QString sql = drugs ? QStringLiteral("SELECT DISTINCT b.YPMC00 AS XMMC00, a.SFYP00, a.SFXMID, a.FBBH00, c.FBMC00, a.YBZXLB, d.YBMC00, "
                                         "a.XMJE00, a.ZFBL00, a.SCZFJE, b.PYSM00, b.WBSM00 "
                                         "FROM VW_BM_YBSFDY a, BM_YD0000 b, VW_BM_BRFBB0 c, IC_YBBRLB d "
                                         "WHERE a.SFXMID = b.YPNM00")
                        : QStringLiteral("SELECT DISTINCT b.XMMC00, a.SFYP00, a.SFXMID, a.FBBH00, c.FBMC00, a.YBZXLB, d.YBMC00, "
                                         "a.XMJE00, a.ZFBL00, a.SCZFJE, b.PYSM00, b.WBSM00 "
                                         "FROM VW_BM_YBSFDY a, BM_YYSFXM b, VW_BM_BRFBB0 c, IC_YBBRLB d "
                                         "WHERE a.SFXMID = b.SFXMID");
    sql += QStringLiteral(" AND a.FBBH00 = c.FBBH00 AND a.YBZXLB = d.YBZXLB");
    db::Params params;
    // Each condition is added together with its parameter, so the bound names match the text. With
    // both names blank only :kind is bound.
    if (!feeClassName.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND c.FBMC00 = :fb");
        params.push_back({QStringLiteral("fb"), feeClassName.trimmed()});
    }
    if (!insuranceType.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND d.YBMC00 = :yb");
        params.push_back({QStringLiteral("yb"), insuranceType.trimmed()});
    }
    sql += QStringLiteral(" AND a.FBBH00 <> 1 AND a.SFYP00 = :kind");
    // This must agree with the table chosen above: SFXMID serves drugs and items alike, so without
    // it a drug row could join an item that has the same number.
    params.push_back({QStringLiteral("kind"), drugs ? QStringLiteral("Y") : QStringLiteral("N")});
    return db.query(sql, params);
}

} // namespace his::settings
