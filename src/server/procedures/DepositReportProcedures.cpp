#include "InvoiceBook.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <map>

// SP_SF_YJJYE0_QKBB00: the deposit takings of a period per cashier, one scratch row each in
// BM_GHKSTJ under a new batch number plus a row "合计" summing them. Only deposit-account payments
// count: receipts (and their voids) as received, refunds (and theirs) as refunded, each split by
// cash, transfer, bank card and wallet; the other modes as moved in from insurance, except modes 14
// and 15 and modes 10 and 11 of insurance class "Z", which the deposit balance never counts either.
// With AS_STFKTJ "Y" the refund columns hold the refunds alone, else the net of both by mode.
// With AS_YYID00 other than "0" only payments taken in that hospital's departments count (a
// payment without department belongs to its cashier's). Never commits.
namespace his::server {

namespace {

using db::ProcCall;

// GHKS01..GHKS11 of one row.
using BalanceColumns = std::array<Money, 12>;

void depositBalancePerCashier(ProcCall& call)
{
    db::Connection& db = call.db();
    call.out(Utf8("AD_ID0000"), 0);
    const QString from = call.str(Utf8("AS_KSRQ00")).trimmed();
    const QString to = call.str(Utf8("AS_JSRQ00")).trimmed();
    if (from.isEmpty() || to.isEmpty())
        return call.refuse(Utf8("统计日期不能为空!"), Utf8("AS_KSRQ00=%1 AS_JSRQ00=%2").arg(from, to));
    const bool apart = call.str(Utf8("AS_STFKTJ")).trimmed() == u"Y";
    const QString hospital = call.str(Utf8("AS_YYID00")).trimmed();

    QString sql = Utf8(
        "SELECT A.JFCZY0, A.CZYXM0, A.ZFFS00, A.JFBZ00, "
        "CASE WHEN COALESCE(TRIM(P.YBLB00), '') = 'Z' AND A.ZFFS00 IN (10, 11) THEN 1 ELSE 0 END AS ZLBMS0, "
        "SUM(A.JFJE00) AS JFJE00 FROM SF_BRJFB0 A JOIN BM_BRXXB0 P ON P.BRID00 = A.BRID00 "
        "LEFT JOIN BM_YGBM00 E ON E.YGBH00 = A.JFCZY0 "
        "WHERE A.JFLBID = 1 AND A.ZFFS00 NOT IN (14, 15) AND A.JFRQ00 >= :ksrq AND A.JFRQ00 <= :jsrq");
    db::Params params = Binds({{"ksrq", from}, {"jsrq", to}});
    const QString fromTime = call.str(Utf8("AS_KSSJ00")).trimmed();
    const QString toTime = call.str(Utf8("AS_JSSJ00")).trimmed();
    if (!fromTime.isEmpty()) {
        sql += Utf8(" AND A.JFRQ00 || COALESCE(A.JFSJ00, '') >= :kssj");
        params.push_back({Utf8("kssj"), from + fromTime});
    }
    if (!toTime.isEmpty()) {
        sql += Utf8(" AND A.JFRQ00 || COALESCE(A.JFSJ00, '') <= :jssj");
        params.push_back({Utf8("jssj"), to + toTime});
    }
    if (!hospital.isEmpty() && hospital != u"0") {
        sql += Utf8(" AND (CASE WHEN COALESCE(A.CZYKS0, 0) = 0 THEN E.BMBH00 ELSE A.CZYKS0 END) IN "
                    "(SELECT BMBH00 FROM BM_BMBM00 WHERE TRIM(YYID00) = :yyid)");
        params.push_back({Utf8("yyid"), hospital});
    }
    sql += Utf8(" GROUP BY A.JFCZY0, A.CZYXM0, A.ZFFS00, A.JFBZ00, "
                "CASE WHEN COALESCE(TRIM(P.YBLB00), '') = 'Z' AND A.ZFFS00 IN (10, 11) THEN 1 ELSE 0 END "
                "ORDER BY A.JFCZY0, A.CZYXM0");

    struct Cashier {
        qint64 id = 0;
        QString name;
        BalanceColumns c;
    };
    std::vector<Cashier> cashiers;
    BalanceColumns total{};
    for (const db::Row& r : db.query(sql, params)) {
        const qint64 id = r.integer(u"JFCZY0");
        const QString name = r.str(u"CZYXM0");
        if (cashiers.empty() || cashiers.back().id != id || cashiers.back().name != name)
            cashiers.push_back({id, name, {}});
        BalanceColumns& c = cashiers.back().c;
        const Money amount = r.money(u"JFJE00");
        const int mode = int(r.integer(u"ZFFS00"));
        const QString flag = r.str(u"JFBZ00").trimmed();
        const bool refund = flag == u"1" || flag == u"3";
        // Column of the mode among the receipts (07 08 09 11) and among the refunds (04 05 06 10).
        const int receiptColumn = mode == 1 ? 7 : mode == 2 ? 8 : mode == 8 ? 9 : mode == 18 ? 11 : 0;
        const int refundColumn = mode == 1 ? 4 : mode == 2 ? 5 : mode == 8 ? 6 : mode == 18 ? 10 : 0;
        std::array<Money, 12> add{};
        if (receiptColumn == 0) {
            if (r.integer(u"ZLBMS0") == 0)
                add[3] = amount;
        } else {
            add[refund ? 2 : 1] = amount;
            if (!refund)
                add[size_t(receiptColumn)] = amount;
            if (refund || !apart)
                add[size_t(refundColumn)] = amount;
        }
        for (size_t i = 0; i < add.size(); ++i) {
            c[i] += add[i];
            total[i] += add[i];
        }
    }

    const qint64 batch = db.nextValue(Utf8("SQ_BM_GHKSTJ_ID0000"));
    const auto write = [&](int order, const QString& label, const BalanceColumns& c) {
        db::Params p = Binds({{"id", batch}, {"xh", order}, {"rq", label}});
        for (int i = 1; i <= 11; ++i)
            p.push_back({Utf8("k%1").arg(i), c[size_t(i)]});
        db.exec(Utf8("INSERT INTO BM_GHKSTJ (ID0000, XH0000, GHRQ00, GHKS01, GHKS02, GHKS03, GHKS04, GHKS05, GHKS06, GHKS07, "
                     "GHKS08, GHKS09, GHKS10, GHKS11) VALUES (:id, :xh, :rq, :k1, :k2, :k3, :k4, :k5, :k6, :k7, :k8, :k9, :k10, "
                     ":k11)"),
                p);
    };
    int order = 0;
    for (const Cashier& c : cashiers)
        write(++order, c.name, c.c);
    write(++order, Utf8("合计"), total);
    call.out(Utf8("AD_ID0000"), batch);
}

// SP_SF_PJRTJB: each cashier's receipt numbers printed between two moments, one scratch row per
// cashier in BM_ZHTJ00_TEMP00 under a new batch flag: deposit receipts, deposit refund slips and
// outpatient invoices in use, then the voided deposit receipts and invoices. Numbers in order, runs
// of consecutive ones as "first-last"; a void's counter row is not a number used. Never commits:
// the caller reads its rows and rolls them back.
QString receiptNumberList(QStringList numbers)
{
    const auto digits = [](const QString& s) { return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c.isDigit(); }); };
    std::sort(numbers.begin(), numbers.end(), [&](const QString& a, const QString& b) {
        if (digits(a) != digits(b))
            return digits(a);
        return digits(a) ? tables::ReceiptBooks::compareNumbers(a, b) < 0 || (tables::ReceiptBooks::compareNumbers(a, b) == 0 && a < b)
                         : a < b;
    });
    numbers.removeDuplicates();
    QStringList parts;
    for (int i = 0; i < numbers.size();) {
        int j = i;
        while (j + 1 < numbers.size() && tables::ReceiptBooks::nextNumber(numbers[j]) == std::optional<QString>(numbers[j + 1]))
            ++j;
        parts << (j == i ? numbers[i] : numbers[i] + u'-' + numbers[j]);
        i = j + 1;
    }
    return parts.join(u',');
}

void receiptNumbersPerCashier(ProcCall& call)
{
    db::Connection& db = call.db();
    call.out(Utf8("PZXJG00"), QString());
    call.out(Utf8("PZXBZ00"), 0);
    const QString from = call.str(Utf8("PQSRQ00")).trimmed() + call.str(Utf8("PQSSJ00")).trimmed();
    const QString to = call.str(Utf8("PJZRQ00")).trimmed() + call.str(Utf8("PJZSJ00")).trimmed();
    // Columns TEMP01..TEMP05 by receipt type and state.
    std::map<QString, std::array<QStringList, 5>> cashiers;
    for (const db::Row& r : db.query(Utf8("SELECT CZYXM0, PLBH00, PJZT00, PJXH00 FROM SF_PJSYQK WHERE PLBH00 IN ('1', '2', '7') "
                                          "AND DYRQ00 >= :d1 AND DYRQ00 <= :d2 AND DYRQ00 || COALESCE(DYSJ00, '') >= :m1 "
                                          "AND DYRQ00 || COALESCE(DYSJ00, '') <= :m2 AND SUBSTR(COALESCE(PJXH00, ''), 1, 1) <> '-'"),
                                     Binds({{"d1", from.left(8)}, {"d2", to.left(8)}, {"m1", from}, {"m2", to}}))) {
        const QString type = r.str(u"PLBH00").trimmed();
        const bool voided = r.str(u"PJZT00").trimmed() == u"1";
        int column = -1;
        if (type == u"7")
            column = voided ? 3 : 0;
        else if (type == u"2")
            column = voided ? -1 : 1;
        else if (type == u"1")
            column = voided ? 4 : 2;
        const QString serial = r.str(u"PJXH00").trimmed();
        if (column >= 0 && !serial.isEmpty())
            cashiers[r.str(u"CZYXM0").trimmed()][size_t(column)] << serial;
    }
    const QString flag = QString::number(db.nextValue(Utf8("SQ_BM_ZHTJ00_TEMP00")));
    int order = 0;
    for (const auto& [name, columns] : cashiers) {
        db::Params p = Binds({{"flag", flag}, {"xh", ++order}, {"name", name}});
        for (int i = 0; i < 5; ++i)
            p.push_back({Utf8("t%1").arg(i + 1), receiptNumberList(columns[size_t(i)])});
        db.exec(Utf8("INSERT INTO BM_ZHTJ00_TEMP00 (FLAG00, XH0000, BMMC00, TEMP01, TEMP02, TEMP03, TEMP04, TEMP05) "
                     "VALUES (:flag, :xh, :name, :t1, :t2, :t3, :t4, :t5)"),
                p);
    }
    call.out(Utf8("PZXJG00"), flag);
    call.out(Utf8("PZXBZ00"), order);
}

} // namespace

void registerDepositReportProcedures(Registry& r)
{
    r.procedure({Utf8("SP_SF_YJJYE0_QKBB00"),
                 withMessages({inParam("AS_KSRQ00"), inParam("AS_KSSJ00"), inParam("AS_JSRQ00"), inParam("AS_JSSJ00"),
                               inParam("AS_YYID00", Utf8("0")), inParam("AS_STFKTJ", Utf8("N")), outParam("AD_ID0000")}),
                 depositBalancePerCashier, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_PJRTJB"),
                 {inParam("PQSRQ00"), inParam("PQSSJ00"), inParam("PJZRQ00"), inParam("PJZSJ00"), outParam("PZXJG00"),
                  outParam("PZXBZ00"), inParam("PCOMMIT", Utf8("N"))},
                 receiptNumbersPerCashier, db::ProcAccess::Writes});
}

} // namespace his::server
