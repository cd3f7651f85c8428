/*
 * Lists deposit bookings by filter and puts a listed slip on a new receipt number. The window runs
 * the query, shows the operator's current book numbers and passes one of the listed rows on. That
 * row goes through DepositReprintRefusal first, since RegisterDepositReprint doesn't repeat those
 * checks. Registration is a stored procedure inside its own save.
 */
#include "DepositQuery.h"

#include "common/engine/Lookups.h"
#include "platform/core/TypedAmount.h"
#include "platform/core/Text.h"
#include "platform/core/Money.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"

namespace his::accounts {

namespace {
} // namespace

db::ResultSet RunDepositQuery(db::Connection& db, const DepositFilter& f)
{
    // The WHERE is already open here, so each later filter is a plain " AND ..." piece appended
    // behind it.
    QString sql = S("SELECT VW_SF_BRJFB0.*, CASE WHEN JZDH00 = 0 THEN ' ' ELSE '已回收' END AS HSBZ00 FROM VW_SF_BRJFB0 "
                    "WHERE ZFFS00 IN (1, 2, 8, 18) AND JFLBID = 1 AND JFRQ00 >= :from AND JFRQ00 <= :to");
    db::Params p{{S("from"), f.from.toString(S("yyyyMMdd"))}, {S("to"), f.to.toString(S("yyyyMMdd"))}};
    // Every typed filter is bound: "like" filters match from the start of the text.
    const auto add = [&](const QString& typed, const char* condition, const char* name, bool prefix = false) {
        // A box left empty or holding only spaces adds neither condition nor parameter.
        if (typed.trimmed().isEmpty())
            return;
        sql += S(condition);
        p.push_back({S(name), prefix ? typed + u'%' : typed});
    };
    add(f.name, " AND BRXM00 LIKE :xm", "xm", true);
    add(f.sex, " AND BRXB00 LIKE :xb", "xb", true);
    // The card leads to its patient through a row in state '1', so the list shows that patient's
    // deposits whichever card was used for them.
    add(f.cardNo, " AND BRID00 IN (SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00 = :card AND ZT0000 = '1')", "card");
    add(f.feeClass, " AND FBMC00 LIKE :fb", "fb", true);
    add(f.recordFrom, " AND BRBLH0 >= :blh1", "blh1");
    add(f.recordTo, " AND BRBLH0 <= :blh2", "blh2");
    add(f.collector, " AND CZYXM0 = :sfy", "sfy");
    // Amounts compare as numbers; a text that is none matches nothing rather than everything.
    const auto amount = [&](const QString& typed, const char* condition, const char* name) {
        if (typed.trimmed().isEmpty())
            return;
        const std::optional<Money> m = typedAmount(typed.trimmed());
        sql += m ? S(condition) : S(" AND 1 = 0");
        if (m)
            p.push_back({S(name), *m});
    };
    amount(f.amountFrom, " AND JFJE00 >= :je1", "je1");
    amount(f.amountTo, " AND JFJE00 <= :je2", "je2");
    QStringList kinds;
    if (f.receipts)
        kinds << S("'0'");
    if (f.refunds)
        kinds << S("'1'");
    if (f.voided)
        kinds << S("'2'");
    // None or all three ticked adds no condition; receipts and voided alone give IN ('0','2'). The
    // values are fixed literals, so nothing typed enters the SQL text.
    if (!kinds.isEmpty() && kinds.size() < 3)
        sql += S(" AND JFBZ00 IN (") + kinds.join(u',') + u')';
    // Must stay the last piece, because no condition may follow the ORDER BY.
    sql += S(" AND (JFBZ00 <> '2' OR JFJE00 > 0) ORDER BY DJH000 DESC");
    return db.query(sql, p);
}

DepositReceiptNumbers CurrentDepositReceiptNumbers(db::Connection& db, qint64 operatorId, bool fromBook, bool refundOnBookTwo)
{
    DepositReceiptNumbers out;
    if (!fromBook)
        return out;
    const auto current = [&](const char* type) { return common::GetCurrentReceiptNo(db, S(type), operatorId); };
    out.receipt = current("7");
    // With type 7 the refund shares the receipt's book and both numbers are the same.
    out.refund = current(refundOnBookTwo ? "2" : "7");
    return out;
}

// The checks run in order and the first that fails gives the text.
QString DepositReprintRefusal(const db::Row& row, qint64 operatorId)
{
    if (row.integer(u"JFLBID") != 1)
        return S("您所要补打的记录不是病人的预交金记录,不能打印!");
    if (row.integer(u"JFCZY0") != operatorId)
        return S("补打预交金票据需要原操作员进行补打,你的身份不合法!");
    if (row.integer(u"PLBH00") == 3)
        return S("您所要补打的预交金记录是打印在住院发票上的,不是在预交金票据上,入口不对!");
    if (row.str(u"JFBZ00").trimmed() == u"2")
        return S("您所要补打的预交金票据已作废,系统不能再进行票据补打!");
    return {};
}

DepositReprint RegisterDepositReprint(db::Connection& db, const db::Row& row, qint64 operatorId, const QString& operatorName,
                                      const QString& typedNumber, bool fromBook)
{
    DepositReprint out;
    // The sign decides, not JFBZ00: 50.00 is a receipt (code "2" below), -50.00 a refund (code
    // "4"). Zero counts as a refund.
    out.refund = !(row.money(u"JFJE00") > Money());
    QString serial;
    {
        db::SaveScope save(db);
        db::StoredProc p(db, S("SP_SF_FPBD00_REG000"));
        p.set(S("AD_PJH000"), row.integer(u"PJH000"));
        p.set(S("AS_YJJXH0"), typedNumber.trimmed());
        p.set(S("AD_CZY000"), operatorId);
        p.set(S("AS_CZYXM0"), operatorName);
        p.set(S("AS_CZBZ00"), out.refund ? S("4") : S("2"));
        p.set(S("as_ZDQH00"), fromBook ? S("Y") : S("N"));
        p.execProc();
        out.message = p.str(S("AS_YHMSG0")).trimmed();
        // The procedure refuses through its message text, so an empty message is the only sign of
        // success.
        if (!out.message.isEmpty()) {
            out.detail = p.str(S("AS_SYSMSG"));
            save.rollback();
            return out;
        }
        // The slip prints the number the procedure returned, which need not be the typed one.
        serial = p.str(S("AS_PJXH00"));
        save.commit();
    }
    // Read after the commit, so an old slip is reprinted with the account's present amount.
    const db::ResultSet total = db.query(S("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = :id AND JFLBID = 1"),
                                         {{S("id"), row.integer(u"BRID00")}});
    // The texts are read by position: the empty fifth and twelfth and the closing "0" hold their
    // places and must not be dropped.
    out.texts = {row.str(u"ZFFSMC"), row.str(u"BRXM00"), row.str(u"BRBLH0"), row.money(u"JFJE00").plainText(), QString(),
                 row.str(u"ZPDWMC"), row.str(u"ZPKHYH"), row.str(u"ZPH000"), row.str(u"DJH000"), serial,
                 total.empty() ? QString() : total[0].money(u"ZYE000").plainText(), QString(), S("0")};
    return out;
}

} // namespace his::accounts
