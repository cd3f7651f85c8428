#include "InvoiceBook.h"
#include "NumberedRows.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/HandIns.h"
#include "server/tables/IncomeLines.h"

#include <map>
#include <tuple>

// The fees unsettled at a moment: every fee line charged up to that moment whose bill had no
// settlement then (none yet, or one made later), spread over GHKSnn by invoice item code (spread
// "0"), first-level accounting code ("1") or accounting item id BM_YYHSXM.HSXMID ("2"). The query
// writes one BM_GHKSTJ row per patient and charge date, the summary one per fee class (the
// patient's insurance centre class YBZXLB); both a totals row with GHRQ00 "-1".
namespace his::server {

using tables::HandIns;
using tables::IncomeLines;

namespace {

using db::ProcCall;

constexpr int MaxUnsettledColumn = 99;

struct UnsettledRow {
    QString name, record, feeClass;
    Money total;
    std::map<int, Money> columns;
};

void unsettledFees(ProcCall& call, bool perPatient)
{
    db::Connection& db = call.db();
    call.out(Utf8("AD_ID0000"), 0);
    const QString date = call.str(Utf8("AS_TJRQ00")).trimmed(), time = call.str(Utf8("AS_TJSJ00")).trimmed();
    if (!HandIns::isDate(date) || HandIns::normalTime(time) != time)
        return call.refuse(Utf8("统计时间不正确!"), date + u' ' + time);
    const QString spread = call.str(Utf8("AS_TJLB00")).trimmed();
    if (spread != u"0" && spread != u"1" && spread != u"2")
        return call.refuse(Utf8("财务项目不正确!"), Utf8("AS_TJLB00=") + spread);
    const QString column = spread == u"0"   ? IncomeLines::invoiceCode()
                           : spread == u"1" ? Utf8("SUBSTR(") + IncomeLines::accountingCode() + Utf8(", 1, 2)")
                                            : Utf8("hx.HSXMID");
    // Charged by the moment, and not settled by it (the date compared alone too, for its index).
    const db::ResultSet lines = db.query(
        Utf8("SELECT b.BRID00 AS BRID, m.CZRQ00 AS RQ, ") + column + Utf8(" AS COL, SUM(") + IncomeLines::amount(IncomeLines::FeeKind::All) +
            Utf8(") AS JE, MIN(p.BRXM00) AS XM, MIN(p.BRBLH0) AS BLH, "
                 "MIN(COALESCE(c.YBZXLB, TRIM(p.YBLB00), '')) AS LB FROM ") +
            IncomeLines::from() +
            Utf8(" LEFT JOIN BM_YYHSXM hx ON hx.BH0000 = hs.BH0000 LEFT JOIN BM_BRXXB0 p ON p.BRID00 = b.BRID00 "
                 "LEFT JOIN (SELECT YBLB00, MIN(TRIM(YBZXLB)) AS YBZXLB FROM IC_YBBRLB GROUP BY YBLB00) c ON c.YBLB00 = p.YBLB00 "
                 "LEFT JOIN SF_JZB000 jz ON jz.JZDH00 = b.JZDH00 AND b.JZDH00 <> 0 "
                 "WHERE m.CZRQ00 <= :wj_rq AND m.CZRQ00 || m.CZSJ00 <= :wj_rqsj "
                 "AND (jz.JZDH00 IS NULL OR jz.JZRQ00 || jz.JZSJ00 > :wj_rqsj) GROUP BY b.BRID00, m.CZRQ00, ") +
            column,
        Binds({{"wj_rq", date}, {"wj_rqsj", date + time}}));

    // Keyed by (date, patient) or by fee class; the totals row apart.
    std::map<std::pair<QString, qint64>, UnsettledRow> rows;
    UnsettledRow total;
    for (const db::Row& r : lines) {
        const auto key = perPatient ? std::pair{r.str(u"RQ").trimmed(), r.integer(u"BRID")} : std::pair{r.str(u"LB").trimmed(), qint64(0)};
        UnsettledRow& row = rows[key];
        row.name = r.str(u"XM").trimmed();
        row.record = r.str(u"BLH").trimmed();
        row.feeClass = r.str(u"LB").trimmed();
        const Money amount = r.money(u"JE");
        bool ok = false;
        const int n = r.str(u"COL").trimmed().toInt(&ok);
        for (UnsettledRow* each : {&row, &total}) {
            each->total += amount;
            if (ok && n >= 1 && n <= MaxUnsettledColumn)
                each->columns[n] += amount;
        }
    }

    const qint64 batch = db.nextValue(Utf8("SQ_BM_GHKSTJ_ID0000"));
    call.out(Utf8("AD_ID0000"), batch);
    int order = 0;
    const auto write = [&](const QString& key, const UnsettledRow& row) {
        std::vector<std::pair<QString, db::Value>> fixed{
            {Utf8("ID0000"), batch}, {Utf8("XH0000"), ++order}, {Utf8("GHRQ00"), key}, {Utf8("XMHJ00"), row.total}};
        if (perPatient) {
            fixed.push_back({Utf8("BEIZHU"), row.name});
            fixed.push_back({Utf8("BEIZH1"), row.record});
            fixed.push_back({Utf8("BEIZH2"), row.feeClass});
        }
        insertNumberedRow(db, Utf8("BM_GHKSTJ"), Utf8("GHKS"), fixed, row.columns);
    };
    for (const auto& [key, row] : rows)
        write(key.first, row);
    write(Utf8("-1"), total);
}

} // namespace

void registerUnsettledFeeProcedures(Registry& r)
{
    for (const auto& [name, perPatient] : {std::pair{"SP_SF_WJFYCX", true}, std::pair{"SP_SF_WJFYHZ", false}})
        r.procedure({Utf8(name),
                     withMessages({inParam("AS_TJRQ00"), inParam("AS_TJSJ00", Utf8("23:59:59")), inParam("AS_TJLB00", Utf8("0")),
                                   outParam("AD_ID0000")}),
                     [perPatient = perPatient](ProcCall& call) { unsettledFees(call, perPatient); }, db::ProcAccess::Writes});
}

} // namespace his::server
