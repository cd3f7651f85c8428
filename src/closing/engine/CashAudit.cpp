/*
 * Runs the cash audit procedure and turns the batch it writes into rows plus a description of each
 * column. The procedure, the row query and the per-column lookups share one save scope and are
 * tied together by the batch id, so the rollback comes last. Whether all cashiers or a single one
 * was asked for decides which columns show and how they are captioned. The remaining functions
 * supply a slip's period and the lists of cashiers and branches.
 */
#include "CashAudit.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"

namespace his::closing {

QString CashAuditFlags(bool withAmountsOnly, bool byFormula)
{
    return QString(withAmountsOnly ? u'1' : u'0') + u',' + QString(byFormula ? u'1' : u'0');
}

CashAuditResult RunCashAudit(db::Connection& db, const CashAuditQuery& q)
{
    CashAuditResult out;
    const QString cashier = q.cashier.trimmed().isEmpty() ? S(AllCashiers) : q.cashier;
    const bool all = cashier.trimmed() == S(AllCashiers);
    // The batch is scratch: read inside the statistic's save, then rolled back with it.
    db::SaveScope save(db);
    db::StoredProc proc(db, S("SP_SF_JKKJXX_TJ0000"));
    proc.set(S("AS_KSRQ00"), q.fromDate.toString(S("yyyyMMdd")));
    proc.set(S("AS_JSRQ00"), q.toDate.toString(S("yyyyMMdd")));
    proc.set(S("AS_KSSJ00"), q.fromTime.toString(S("HH:mm:ss")));
    proc.set(S("AS_JSSJ00"), q.toTime.toString(S("HH:mm:ss")));
    proc.set(S("AS_SFY000"), cashier);
    proc.set(S("as_YYID00"), q.branch.trimmed());
    proc.set(S("as_TJFS00"), CashAuditFlags(q.withAmountsOnly, q.byFormula));
    proc.execProc();
    // Text in AS_YHMSG0 counts as a refusal, so the batch id is not read and rows and columns stay
    // empty.
    if (!proc.str(S("AS_YHMSG0")).trimmed().isEmpty()) {
        out.refusal = proc.str(S("AS_YHMSG0"));
        out.detail = proc.str(S("AS_SYSMSG"));
        return out;
    }
    out.batch = proc.integer(S("AD_ID0000"));
    const db::Params batch{{S("lvID0000"), out.batch}};
    // The row with GHRQ00 '999999' holds the batch totals; it is left out here and read separately
    // for the zero test below.
    out.rows = db.query(S(" select  *  from  BM_GHKSTJ where  ID0000 =:lvID0000  AND GHRQ00<>'999999' ") + S(" order  by  DYID00 "), batch);
    for (const QString& field : out.rows.columns()) {
        CashAuditColumn c;
        c.field = field;
        c.caption = field;
        const QString upper = field.toUpper();
        const bool amount = upper.startsWith(S("GHKS"));
        c.money = amount || upper == u"XMHJ00";
        if (upper == u"DYID00" || upper == u"ID0000")
            c.visible = false;
        if (amount) {
            // The two characters after "GHKS" are the key of the column's name: GHKS07 looks up
            // BH0000 "07" within this batch.
            const db::ResultSet caption = db.query(S(" select  *  from  BM_GHKSTJ_KSDY00  where  ID0000 =:lvID0000 and  BH0000=:bh"),
                                                   {{S("lvID0000"), out.batch}, {S("bh"), upper.mid(4, 2)}});
            const QString name = caption.empty() ? QString() : caption.first().str(u"GHKSMC");
            bool zero = false;
            // Only named columns are worth the extra query. COALESCE turns a missing total into 0,
            // so such a column is hidden as well.
            if (q.withAmountsOnly && !name.isEmpty()) {
                // The field name is one of the table's own numbered columns, never outside text.
                const db::Value total = db.queryValue(S("SELECT COALESCE(SUM(%1), 0) AS HJJE00 FROM BM_GHKSTJ WHERE GHRQ00 = '999999' "
                                                        "AND ID0000 = :lvID0000")
                                                          .arg(upper),
                                                      batch);
                zero = total.toMoney().isZero();
            }
            c.visible = !name.isEmpty() && !zero;
            if (c.visible) {
                // With all cashiers the column is headed by its looked-up name. For a single
                // cashier a column named "A_01" is captioned "金额" instead, and one whose name
                // contains "其它" is hidden.
                c.caption = all ? name : S("金额");
                if (!all && name.contains(S("其它")))
                    c.visible = false;
            }
        }
        // The sum across cashiers would only repeat the amount when a single cashier is shown, so
        // it appears for all cashiers only; the remark column below does the reverse.
        if (upper == u"XMHJ00") {
            c.visible = all;
            if (all) {
                c.caption = S("合计");
                c.width = 13;
            }
        }
        if (upper == u"BEIZHU") {
            c.visible = !all;
            if (!all) {
                c.caption = S("备注");
                c.width = 20;
            }
        }
        if (upper == u"GHRQ00") {
            c.caption = S("项目名称");
            c.width = 35;
        }
        if (upper.startsWith(S("BEIZH")) && upper != u"BEIZHU")
            c.visible = false;
        out.columns.push_back(c);
    }
    // Must follow the loop, because the caption and total queries still read the batch that this
    // discards.
    save.rollback();
    return out;
}

std::optional<HandInSlipPeriod> CashAuditSlipPeriod(db::Connection& db, qint64 slip)
{
    // Date and time are joined as fixed-width text, so text order is time order and MIN and MAX
    // give the first and last payment. MAX on the cashier reduces the column to one value per
    // slip.
    const db::ResultSet rows = db.query(S("SELECT MIN(A.JFRQ00 || A.JFSJ00) AS KSSJ, MAX(A.JFRQ00 || A.JFSJ00) AS JSSJ, "
                                          "MAX(COALESCE(B.ZWXM00, '') || '_' || COALESCE(B.XKH000, '')) AS CZYXM0 "
                                          "FROM SF_BRJFB0 A JOIN BM_YGBM00 B ON A.JFCZY0 = B.YGBH00 WHERE A.JKBID0 = :slip"),
                                        {{S("slip"), slip}});
    // An aggregate without GROUP BY returns one row even when nothing matches, so a slip without
    // payments shows up as an empty KSSJ, not as an empty result.
    if (rows.empty() || rows.first().str(u"KSSJ").isEmpty())
        return std::nullopt;
    const db::Row& r = rows.first();
    const QString from = r.str(u"KSSJ"), to = r.str(u"JSSJ");
    // "2024030508:15:00" splits into the date "20240305", its first 8 characters, and the time
    // "08:15:00", the 8 after them.
    return HandInSlipPeriod{QDate::fromString(from.left(8), S("yyyyMMdd")), QDate::fromString(to.left(8), S("yyyyMMdd")),
                            QTime::fromString(from.mid(8, 8), S("HH:mm:ss")), QTime::fromString(to.mid(8, 8), S("HH:mm:ss")),
                            r.str(u"CZYXM0").trimmed()};
}

QStringList CashAuditCashiers(db::Connection& db)
{
    QStringList out;
    // COALESCE keeps a missing name or badge from turning the whole label into null. The label has
    // the same "name_badge" form that CashAuditSlipPeriod returns, so the two can be compared.
    for (const db::Row& r : db.query(S("SELECT DISTINCT COALESCE(ZWXM00, '') || '_' || COALESCE(XKH000, '') AS CZYXM0 FROM VW_SF_SFY000 "
                                       "ORDER BY CZYXM0")))
        out << r.str(u"CZYXM0");
    return out;
}

std::vector<std::pair<QString, QString>> CashAuditBranches(db::Connection& db)
{
    std::vector<std::pair<QString, QString>> out;
    for (const db::Row& r : db.query(S(" select YYID00, YYJC00 from XT_YYXX00 where 1=1 ORDER BY YYID00")))
        out.push_back({r.str(u"YYID00"), r.str(u"YYJC00")});
    return out;
}

} // namespace his::closing
