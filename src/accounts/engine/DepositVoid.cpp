/*
 * Lists the deposit payments of a card holder that can still be voided, and voids one of them. A
 * row from DepositsToVoid comes back into VoidDeposit, which takes the receipt number and the
 * original cashier from it. The cashier check and the question come first, so nothing is written
 * before both are passed. The stored procedure then runs inside one save, and its message text
 * decides between commit and rollback.
 */
#include "DepositVoid.h"

#include "platform/core/Ask.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/StoredProc.h"

namespace his::accounts {

db::ResultSet DepositsToVoid(db::Connection& db, const DepositVoidFilter& f)
{
    QString sql = S("SELECT A.*, B.PJZT00 FROM VW_SF_BRJFB0 A JOIN SF_PJSYQK B ON B.PJH000 = A.PJH000 "
                    "WHERE A.ZFFS00 IN (1, 2, 8) AND B.PJZT00 = '0' AND A.JFLBID = 1 AND A.JFRQ00 >= :from AND A.JFRQ00 <= :to "
                    "AND A.BRID00 IN (SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00 = :card AND ZT0000 = '1')");
    // Dates are bound as yyyyMMdd text, whose text order is also date order; both end days are
    // included.
    db::Params p{{S("from"), f.from.toString(S("yyyyMMdd"))},
                 {S("to"), f.to.toString(S("yyyyMMdd"))},
                 {S("card"), f.cardNo.trimmed()}};
    if (!f.name.trimmed().isEmpty()) {
        // A typed % or _ is matched literally, and the added % makes this a search by the
        // beginning of the name.
        sql += S(" AND A.BRXM00 LIKE :xm ESCAPE '\\'");
        p.push_back({S("xm"), db::escapeLike(f.name.trimmed()) + u'%'});
    }
    // Both record numbers: the range between them; one alone: that number.
    const QString first = f.recordFrom.trimmed(), second = f.recordTo.trimmed();
    if (!first.isEmpty() && !second.isEmpty()) {
        sql += S(" AND A.BRBLH0 >= :blh1 AND A.BRBLH0 <= :blh2");
        p.push_back({S("blh1"), first});
        p.push_back({S("blh2"), second});
    } else if (!first.isEmpty() || !second.isEmpty()) {
        sql += S(" AND A.BRBLH0 = :blh");
        p.push_back({S("blh"), first.isEmpty() ? second : first});
    }
    if (!f.cashierName.trimmed().isEmpty()) {
        sql += S(" AND A.CZYXM0 = :sfy");
        p.push_back({S("sfy"), f.cashierName.trimmed()});
    }
    return db.query(sql + S(" ORDER BY A.DJH000 DESC"), p);
}

DepositVoidOutcome VoidDeposit(db::Connection& db, Ask& ask, const db::Row& payment, qint64 operatorId,
                               const QString& operatorName)
{
    DepositVoidOutcome out;
    if (payment.integer(u"JFCZY0") != operatorId) {
        ask.message(S("系统提示"), S("非法操作,你的身份不合法!预交金作废要求是原操作员,请立刻退出本系统!"), Icon::Question);
        out.kind = DepositVoidOutcome::NotTheCashier;
        return out;
    }
    // On a refusal out.kind still has its default, NotConfirmed.
    if (!ask.yes(S("作废确认"), S("确定作废该预交金票据吗?若确认,请收回病人手中的预交金单据!")))
        return out;
    db::SaveScope save(db);
    db::StoredProc p(db, S("SP_SF_BRYJJ0_ZUOFEI"));
    p.set(S("AD_DJH000"), payment.integer(u"DJH000"));
    // The procedure checks the cashier again: the list may be older than the payment's state.
    p.set(S("AD_CZY000"), operatorId);
    p.set(S("AS_CZYXM0"), operatorName);
    p.execProc();
    out.message = p.str(S("AS_YHMSG0")).trimmed();
    // An empty AS_YHMSG0 means success. Other text undoes the save and is returned with AS_SYSMSG
    // as its detail.
    if (!out.message.isEmpty()) {
        save.rollback();
        out.kind = DepositVoidOutcome::Failed;
        out.detail = p.str(S("AS_SYSMSG"));
        return out;
    }
    save.commit();
    out.kind = DepositVoidOutcome::Voided;
    return out;
}

} // namespace his::accounts
