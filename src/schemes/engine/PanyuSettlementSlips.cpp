/*
 * Selects settled registrations of class '22' as rows that carry the keys from which a slip's data
 * is then prepared and its print template chosen.
 */
#include "PanyuSettlementSlips.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "schemes/engine/PanyuDesignatedOutpatient.h"
#include "schemes/engine/PanyuQueries.h"
#include "session/ChargeParameters.h"

namespace his::schemes {

db::ResultSet listPanyuSettlements(db::Connection& db, PanyuSlipKind kind, const QDate& from, const QDate& to,
                                   const QString& visitNo)
{
    QString sql = S("SELECT BRID00, BRXM00, JZDH00, PYWLSH, PTZSPH, PBZDM0, PJZJLH, PJSYWH, PZJE00, SBZFJE, ZFJE00, GMSFZH, "
                    "TJRQ00, TJSJ00");
    if (kind == PanyuSlipKind::Checks)
        sql += S(", JCXMLB");
    sql += S(" FROM SF_PYYBDJ A WHERE JZLB00 = '22' AND CXZT00 = '1'");
    db::Params params;
    // The filter's default column is TRIM(A.PJZJLH), so the table must keep the alias A.
    filterByVisitOrDates(sql, params, from, to, visitNo);
    sql += S(" ORDER BY A.TJRQ00, ") + db.dialect().gbkOrder(S("A.BRXM00")) + S(", A.PJZJLH");
    return db.query(sql, params);
}

SlipPreparation prepareListedSlip(db::Connection& db, const db::Row& settlement)
{
    SlipPreparation out;
    db::SaveScope save(db);
    out.ok = prepareSettlementSlip(db, settlement.integer(u"JZDH00"), settlement.str(u"PYWLSH").trimmed().toLongLong(), out.message,
                                   out.detail);
    // The refusal's message and detail stay in `out` after the rollback, so the caller can still
    // tell them.
    if (out.ok)
        save.commit();
    else
        save.rollback();
    return out;
}

QString panyuSlipTemplate(PanyuSlipKind kind, const db::Row& settlement)
{
    // Only the Checks listing selects JCXMLB, so the kind is tested before the column is read; a
    // setting of "0" falls through to the common template.
    if (kind == PanyuSlipKind::Checks && settlement.str(u"JCXMLB").trimmed() == u"9" && session::chargeParameters.schemes.pymtjsdzdy != u"0")
        return session::chargeParameters.schemes.pymtjsdzdy;
    return session::chargeParameters.schemes.hfljcybjsdzdy;
}

} // namespace his::schemes
