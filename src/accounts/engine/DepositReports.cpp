/*
 * Produces the deposit receipt, refund and void reports, and the balance report of a period. For
 * the first group, reportClause turns one filter into a piece of SQL with its parameters, once for
 * each part of a query, and the list and the totals append these pieces to their fixed SELECTs.
 * The balance report instead has a stored procedure fill scratch rows, reads them before rolling
 * back, and then works out opening, settled and closing amounts. Report kinds are one-digit texts,
 * "0" to "5", that pick both caption and conditions.
 */
#include "DepositReports.h"

#include "DepositBalanceReports.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"

namespace his::accounts {

namespace {

// Where the report's one filter set is applied: the payments of the list (the payment view), the
// payments of the totals (the payment table as A, the receipt type as T) and the receipts taken
// back (as A, type T) of either.
enum class ReportPart { ListPayments, TotalPayments, ListVoided, TotalVoided };

// Condition and bound value are added together, so the SQL never names a parameter that the list
// lacks.
struct ReportClause {
    QString sql;
    db::Params params;
    void add(const QString& condition, const QString& name, const db::Value& value)
    {
        sql += condition;
        params.push_back({name, value});
    }
};

// Kinds "0" and "1" are receipts, "2" and "3" refunds; whatever matches neither test is treated as
// a void report.
bool isReceiptKind(const QString& kind) { return kind == u"0" || kind == u"1"; }
bool isRefundKind(const QString& kind) { return kind == u"2" || kind == u"3"; }

ReportClause reportClause(const DepositReportFilter& f, ReportPart part)
{
    const bool payments = part == ReportPart::ListPayments || part == ReportPart::TotalPayments;
    const bool list = part == ReportPart::ListPayments || part == ReportPart::ListVoided;
    // Each part has its own letter because two clauses end up in one statement: the list binds
    // "ld1" for payments beside "vd1" for voided receipts. Names written out below, such as "lczy"
    // and "lplmc", must keep to the same letters.
    const QString p = part == ReportPart::ListPayments ? S("l") : part == ReportPart::TotalPayments ? S("t")
                      : part == ReportPart::ListVoided ? S("v") : S("w");
    // The list reads the payment view without an alias, while the other three parts read their
    // table as A.
    const QString a = part == ReportPart::ListPayments ? QString() : S("A.");
    // Receipts taken back are placed in the period by the day they were taken back, not by the day
    // of payment.
    const QString date = payments ? a + S("JFRQ00") : S("A.HSRQ00");
    const QString time = payments ? a + S("JFSJ00") : S("A.HSSJ00");
    ReportClause c;
    // The dates alone, then the dates with their times.
    c.add(S(" AND ") + date + S(" >= :") + p + S("d1"), p + S("d1"), f.fromDate);
    c.add(S(" AND ") + date + S(" <= :") + p + S("d2"), p + S("d2"), f.toDate);
    // Date and time are compared as one text, such as "2024010508:00:00", which sorts correctly
    // because both have a fixed width. A row without a time sorts before every timed row of its
    // day.
    c.add(S(" AND ") + date + S(" || COALESCE(") + time + S(", '') >= :") + p + S("t1"), p + S("t1"), f.fromDate + f.fromTime);
    c.add(S(" AND ") + date + S(" || COALESCE(") + time + S(", '') <= :") + p + S("t2"), p + S("t2"), f.toDate + f.toTime);
    const QString hospital = f.hospital.trimmed();
    // Blank and "0" both stand for all hospitals. Otherwise the hospital is found through the
    // department stored with the row.
    if (list && !hospital.isEmpty() && hospital != u"0")
        c.add(S(" AND ") + a + S("CZYKS0 IN (SELECT BMBH00 FROM BM_BMBM00 WHERE TRIM(YYID00) = :") + p + S("yy)"), p + S("yy"),
              hospital);
    // A void's counter row carries the voided receipt's serial after a minus.
    if (payments && f.kind == u"5")
        c.sql += S(" AND SUBSTR(") + a + S("PJXH00, 1, 1) <> '-'");
    if (!f.cashier.trimmed().isEmpty()) {
        // The same cashier name is matched in three ways: against the name in the view, through
        // the employee numbers bearing that name, and, for receipts taken back, against whoever
        // took them back.
        if (part == ReportPart::ListPayments)
            c.add(S(" AND CZYXM0 = :lczy"), S("lczy"), f.cashier);
        else if (part == ReportPart::TotalPayments)
            c.add(S(" AND A.JFCZY0 IN (SELECT YGBH00 FROM BM_YGBM00 WHERE ZWXM00 = :tczy)"), S("tczy"), f.cashier);
        else
            c.add(S(" AND A.HSCZXM = :") + p + S("czy"), p + S("czy"), f.cashier.trimmed());
    }
    // State '2' belongs to both the receipt and the void reports, and '3' to both the refund and
    // the void reports, so a voided receipt still shows among the receipts.
    if (payments)
        c.sql += isReceiptKind(f.kind) ? S(" AND ") + a + S("JFBZ00 IN ('0', '2')")
                 : isRefundKind(f.kind) ? S(" AND ") + a + S("JFBZ00 IN ('1', '3')")
                                        : S(" AND ") + a + S("JFBZ00 IN ('2', '3')");
    // The receipt lists leave the type to the totals.
    const QString type = f.receiptType.trimmed();
    if (!type.isEmpty() && !(part == ReportPart::ListPayments && isReceiptKind(f.kind)))
        c.add(part == ReportPart::ListPayments ? S(" AND PLMC00 = :lplmc") : S(" AND T.PLMC00 = :") + p + S("plmc"),
              p + S("plmc"), type);
    return c;
}

// The first list is copied and the clause it came from stays unchanged. Payments go first, as
// their conditions do in the SQL.
db::Params joined(db::Params a, const db::Params& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

// The kind is the index into the captions, so their order is fixed: "3" gives the fourth. Empty,
// longer or non-digit text, and digits above 5, give an empty caption.
QString DepositReportCaption(const QString& kind)
{
    const char* captions[] = {"门诊预交金收款报表", "门诊预交金收款日报表", "门诊预交金退款报表",
                              "门诊预交金退款日报表", "发票作废报表", "发票作废日报表"};
    const int k = kind.trimmed().size() == 1 ? kind.trimmed().at(0).unicode() - u'0' : -1;
    return k >= 0 && k < 6 ? S(captions[k]) : QString();
}

// The odd kinds are the daily reports (日报表).
bool DepositReportHasCashier(const QString& kind) { return kind == u"1" || kind == u"3" || kind == u"5"; }

bool DepositReportVoidsInRed(const QString& kind) { return isReceiptKind(kind) || isRefundKind(kind); }

QString DepositReportDateTitle(const QString& kind, const QString& deptHospitalId)
{
    if (isReceiptKind(kind))
        return S("收款日期");
    return deptHospitalId.trimmed() == u"970114" ? S("作废日期") : S("退款日期");
}

// Receipt kinds need only the payments; refund and void kinds also get the receipts taken back, as
// a second SELECT.
db::ResultSet DepositReportList(db::Connection& db, const DepositReportFilter& f)
{
    const ReportClause payments = reportClause(f, ReportPart::ListPayments);
    QString sql = S("SELECT PJXH00, BRXM00, BRBLH0, ZFFSMC, JFJE00, JFRQ00, CZYXM0, JFBZ00, PLMC00, JFRQ00 AS DYRQ00 "
                    "FROM VW_SF_BRJFXX WHERE JFLBID = 1 AND ZFFS00 IN (1, 2, 8, 18)")
                  + payments.sql;
    if (isReceiptKind(f.kind))
        return db.query(sql, payments.params);
    // Receipts of every kind taken back in the period, at their cash and non-cash amounts.
    const ReportClause voided = reportClause(f, ReportPart::ListVoided);
    // UNION ALL matches columns by position and takes the names from the first SELECT, so both
    // column lists must change together. Here the taking-back date and operator fill JFRQ00 and
    // CZYXM0, and the state is left empty.
    sql += S(" UNION ALL SELECT A.PJXH00, B.BRXM00, B.BRBLH0, '现金', ABS(A.XJJE00 + A.ZZJE00) AS JFJE00, A.HSRQ00, A.HSCZXM, "
             "'', T.PLMC00, A.DYRQ00 FROM SF_PJSYQK A JOIN BM_BRXXB0 B ON A.BRID00 = B.BRID00 "
             "LEFT JOIN BM_PJLXB0 T ON T.PLBH00 = A.PLBH00 WHERE A.PJZT00 = '1' AND A.PLBH00 IN ('1', '0', '7')")
           + voided.sql;
    return db.query(sql, joined(payments.params, voided.params));
}

DepositReportTotals DepositReportSums(db::Connection& db, const DepositReportFilter& f)
{
    const ReportClause payments = reportClause(f, ReportPart::TotalPayments);
    const ReportClause voided = reportClause(f, ReportPart::TotalVoided);
    // Mode -1: the invoices and registration slips taken back in the period.
    const QString sql =
        S("SELECT A.ZFFS00, SUM(A.JFJE00) AS JFJE00 FROM SF_BRJFB0 A LEFT JOIN SF_PJSYQK F ON A.PJH000 = F.PJH000 "
          "LEFT JOIN BM_PJLXB0 T ON T.PLBH00 = F.PLBH00 WHERE A.JFLBID = 1 AND A.ZFFS00 IN (1, 2, 8, 18)")
        + payments.sql
        + S(" GROUP BY A.ZFFS00 UNION ALL SELECT -1 AS ZFFS00, "
            "SUM(ABS(A.XJJE00 + A.ZZJE00 + COALESCE(A.YHKJE0, 0) + COALESCE(A.DZQBJE, 0))) AS JFJE00 "
            "FROM SF_PJSYQK A JOIN BM_BRXXB0 B ON A.BRID00 = B.BRID00 LEFT JOIN BM_PJLXB0 T ON T.PLBH00 = A.PLBH00 "
            "WHERE A.PJZT00 = '1' AND A.PLBH00 IN ('1', '0')")
        + voided.sql;
    DepositReportTotals t;
    // The second SELECT has no GROUP BY, so its -1 row comes back even when nothing was taken
    // back, then with a null sum.
    for (const db::Row& r : db.query(sql, joined(payments.params, voided.params))) {
        const Money amount = r.money(u"JFJE00");
        // Added before the switch, so the total can exceed the three named amounts: cash 100 and
        // mode 2 with 30 give a total of 130 and cash of 100.
        t.total += amount;
        switch (r.integer(u"ZFFS00")) {
        case 1: t.cash += amount; break;
        case 8: t.bankCard += amount; break;
        case 18: t.wallet += amount; break;
        default: break;   // transfers and the receipts taken back count in the total only
        }
    }
    return t;
}

// The split by payment kind appears only when exactly the deposit receipt type is chosen; any
// other choice, blank included, gets the bare total.
QString DepositReportStatusText(const DepositReportFilter& f, const DepositReportTotals& t)
{
    QString text = f.receiptType.trimmed() == u"门诊预交金票据"
                       ? S("合计:") + t.total.toString(2) + S(" 元(其中现金:") + t.cash.toString(2) + S(" 元,银行卡:")
                             + t.bankCard.toString(2) + S("元,电子钱包:") + t.wallet.toString(2) + S("元)")
                       : S("合计:") + t.total.toString(2) + S("元");
    if (DepositReportVoidsInRed(f.kind))
        text += S(",红色为作废记录");
    return text;
}

QStringList DepositReportReceiptTypes(db::Connection& db)
{
    // The leading empty entry is the choice of no type, for which reportClause adds no condition.
    QStringList types{QString()};
    for (const db::Row& r : db.query(S("SELECT PLMC00 FROM VW_BM_PJLXB0 WHERE PLBH00 IN ('0', '1', '7') ORDER BY ")
                                     + db.dialect().gbkOrder(S("PLMC00"))))
        types << r.str(u"PLMC00");
    return types;
}

Money ComputedDepositBalanceBefore(db::Connection& db, const QString& date)
{
    return DepositsTakenBefore(db, date) - DepositsSettledBefore(db, date);
}

// When the procedure refuses, only its two texts are filled and no amount is worked out. Otherwise
// the opening must be settled before the closing, which may be computed from it.
DepositBalanceReport RunDepositBalanceReport(db::Connection& db, const DepositBalanceRequest& r)
{
    DepositBalanceReport out;
    {
        // The scratch rows are read inside the save that wrote them and go with its rollback.
        db::SaveScope save(db);
        db::StoredProc p(db, S("SP_SF_YJJYE0_QKBB00"));
        p.set(S("AS_KSRQ00"), r.fromDate);
        p.set(S("AS_JSRQ00"), r.toDate);
        p.set(S("AS_YYID00"), r.hospital);
        p.set(S("AS_STFKTJ"), r.receiptsApart ? S("Y") : S("N"));
        p.execProc();
        out.message = p.str(S("AS_YHMSG0")).trimmed();
        if (!out.message.isEmpty()) {
            out.detail = p.str(S("AS_SYSMSG"));
            save.rollback();
            return out;
        }
        // The scratch table has general column names; the aliases give them the names read below,
        // such as BQSR00. Filtering by the procedure's returned id keeps out rows of other runs.
        out.rows = db.query(S("SELECT GHRQ00 AS CZYXM0, GHKS01 AS BQSR00, GHKS02 AS BQTC00, GHKS03 AS BQJC00, GHKS04 AS XJSR00, "
                              "GHKS05 AS ZZSR00, GHKS06 AS YHKSR0, GHKS07 AS XJS000, GHKS08 AS ZZS000, GHKS09 AS YHKS00, "
                              "GHKS10 AS DZQBSR, GHKS11 AS DZQBS0 FROM BM_GHKSTJ WHERE ID0000 = :id ORDER BY GHKS01, XH0000"),
                            {{S("id"), p.integer(S("AD_ID0000"))}});
        save.rollback();
    }
    // Only the first total row (合计) counts, as adding the others would count amounts twice. Its
    // three columns are added with their signs: 300, -50 and 10 give 260.
    for (const db::Row& row : out.rows)
        if (row.str(u"CZYXM0").trimmed() == u"合计") {
            out.totalRowFound = true;
            out.inOut = row.money(u"BQSR00") + row.money(u"BQTC00") + row.money(u"BQJC00");
            break;
        }

    // Gives the stored balance of one day from the row with patient id 0, or nothing when there is
    // no such row or stored balances are not wanted. A stored zero still counts as found. The
    // column name goes into the SQL text itself, so pass fixed names only.
    const auto stored = [&](const char* column, const QString& date) -> std::optional<Money> {
        const db::ResultSet rows = db.query(S("SELECT ") + S(column) + S(" FROM SF_YJJYE0 WHERE CZRQ00 = :rq AND BRID00 = 0"),
                                            {{S("rq"), date}});
        if (rows.empty() || !r.useStoredBalances)
            return std::nullopt;
        return rows.first().money(QString::fromLatin1(column));
    };
    if (const auto opening = stored("SQJC00", r.fromDate)) {
        out.opening = *opening;
        out.openingStored = true;
    } else {
        out.opening = ComputedDepositBalanceBefore(db, r.fromDate);
    }

    const bool allHospitals = r.hospital.trimmed().isEmpty() || r.hospital.trimmed() == u"0";
    // For all hospitals the bill amounts are summed. One hospital needs the detail lines, since
    // the department stands on the line: a bill of 90 with lines of 60 and 30 in two hospitals
    // counts 60 for the first. Summing A.ZFJE00 over that join would count the bill once per line.
    QString sql = allHospitals ? S("SELECT SUM(A.ZFJE00) FROM SF_BRFY00 A WHERE A.JFLBID = 1")
                               : S("SELECT SUM(B.ZFJE00) FROM SF_BRFY00 A JOIN SF_FYMX00 B ON A.DJH000 = B.DJH000 "
                                   "JOIN BM_BMBM00 F ON B.KDKS00 = F.BMBH00 WHERE A.JFLBID = 1");
    sql += S(" AND A.CZRQ00 >= :lvJFKSRQ AND A.CZRQ00 <= :lvJFJSRQ AND A.CZRQ00 || COALESCE(A.CZSJ00, '') >= :lvJFKSSJ "
             "AND A.CZRQ00 || COALESCE(A.CZSJ00, '') <= :lvJFJSSJ");
    db::Params params{{S("lvJFKSRQ"), r.fromDate},
                      {S("lvJFJSRQ"), r.toDate},
                      {S("lvJFKSSJ"), r.fromDate + S("00:00:01")},
                      {S("lvJFJSSJ"), r.toDate + S("23:59:59")}};
    if (!allHospitals) {
        // Alias F exists only in the SQL for one hospital, so this condition and its parameter
        // depend on the same test.
        sql += S(" AND TRIM(F.YYID00) = :lvYYID00");
        params.push_back({S("lvYYID00"), r.hospital.trimmed()});
    }
    out.settled = db.queryValue(sql, params).toMoney();

    // A stored closing wins even where it differs from the sum below; closingStored tells the
    // caller which one was used.
    if (const auto closing = stored("BQJC00", r.toDate)) {
        out.closing = *closing;
        out.closingStored = true;
    } else {
        // An opening of 1000, movements of 260 and 400 settled give 860, whether the opening was
        // stored or computed.
        out.closing = out.opening + out.inOut - out.settled;
    }
    return out;
}

} // namespace his::accounts
