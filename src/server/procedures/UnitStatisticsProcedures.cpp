/*
 * Reads settlement lines joined to their invoice items, folds them in memory into rows keyed by
 * patient and date, and writes these to BM_GHKSTJ under one run id. A grand total builds up in the
 * same pass and goes in as the last row. The run id handed back in AD_ID0000 is what ties a caller
 * to the rows of its own run.
 */
#include "InvoiceBook.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"

#include <array>
#include <map>

// The charges of contracted units' patients in a time range, for the unit statistics window.
namespace his::server {

namespace {

using db::ProcCall;

// Columns GHKS01..GHKS30 by invoice item code, GHKS99 the amount charged to accounts, XMHJ00 the total.
struct UnitChargeRow {
    // Indexed directly by item code, so 31 entries serve codes 1 to 30 and entry 0 stays unused.
    std::array<Money, 31> items{};
    Money account, total;
};

// SP_SF_TYBRFY_TJ0000: one row per patient and registration date of the settlements in the range
// (of the named unit's patients, or of every unit's when AS_TYDWMC is "0"), and a total row
// (DYID00 9999999999), under a new run id.
void unitPatientCharges(ProcCall& call)
{
    db::Connection& db = call.db();
    const QString unit = call.str(Utf8("AS_TYDWMC")).trimmed();
    // Date and time are joined into one text and compared as text with JZRQ00 || JZSJ00, so both
    // sides need the same fixed-width format.
    const QString from = call.str(Utf8("AS_KSRQ00")).trimmed() + call.str(Utf8("AS_KSSJ00")).trimmed();
    const QString to = call.str(Utf8("AS_JSRQ00")).trimmed() + call.str(Utf8("AS_JSSJ00")).trimmed();
    const bool all = unit.isEmpty() || unit == u"0";
    // The inner joins drop patients without a contracted unit, even when all units are asked for.
    // The left joins keep settlements that have no registration, dated by the settlement instead,
    // and those without item lines, which bring an amount of 0.
    const db::ResultSet lines = db.query(
        Utf8("SELECT j.BRID00, COALESCE(r.GHRQ00, j.JZRQ00) AS GHRQ00, j.JZDH00, COALESCE(j.JZJE00, 0) AS JZJE00, "
             "f.BH0000, COALESCE(m.XMJE00, 0) AS XMJE00 "
             "FROM SF_JZB000 j JOIN BM_BRXXB0 p ON p.BRID00 = j.BRID00 JOIN BM_TYDWB0 u ON u.DWID00 = p.TYDWID "
             "LEFT JOIN SF_BRXXB0 r ON r.GHID00 = j.MZID00 "
             "LEFT JOIN SF_JZMX00 m ON m.JZDH00 = j.JZDH00 LEFT JOIN BM_FPXM00 f ON f.FPXMID = m.XMBH00 "
             "WHERE j.JZRQ00 || COALESCE(j.JZSJ00, '') >= :ks AND j.JZRQ00 || COALESCE(j.JZSJ00, '') <= :js "
             "AND (:all = 1 OR u.DWMC00 = :dw) ORDER BY j.BRID00, j.JZDH00"),
        Binds({{"ks", from}, {"js", to}, {"all", all ? 1 : 0}, {"dw", unit}}));
    std::map<std::pair<qint64, QString>, UnitChargeRow> rows;
    UnitChargeRow sum;
    std::map<qint64, bool> accountCounted;
    for (const db::Row& l : lines) {
        UnitChargeRow& row = rows[{l.integer(u"BRID00"), l.str(u"GHRQ00").trimmed()}];
        const qint64 settlement = l.integer(u"JZDH00");
        // JZJE00 repeats on each item line of a settlement, so it is added on the first one only:
        // 50 charged over three lines stays 50, not 150.
        if (!accountCounted[settlement]) {
            accountCounted[settlement] = true;
            row.account += l.money(u"JZJE00");
            sum.account += l.money(u"JZJE00");
        }
        const int code = l.str(u"BH0000").trimmed().toInt();
        const Money amount = l.money(u"XMJE00");
        // Other codes have no column but still enter the total below, so XMHJ00 can exceed the sum
        // of GHKS01 to GHKS30.
        if (code >= 1 && code <= 30) {
            row.items[size_t(code)] += amount;
            sum.items[size_t(code)] += amount;
        }
        row.total += amount;
        sum.total += amount;
    }
    const qint64 run = db.nextValue(Utf8("SQ_BM_GHKSTJ_ID0000"));
    QString columns = Utf8("ID0000, XH0000, DYID00, GHRQ00, XMHJ00, GHKS99");
    QString values = Utf8(":id, :xh, :dy, :rq, :hj, :k99");
    for (int i = 1; i <= 30; ++i) {
        // Column names are padded but bind names are not: item 7 is GHKS07 bound to :k7, matching
        // the names built in the write step.
        columns += Utf8(", GHKS%1").arg(i, 2, 10, QLatin1Char('0'));
        values += Utf8(", :k%1").arg(i);
    }
    const QString insert = Utf8("INSERT INTO BM_GHKSTJ (") + columns + Utf8(") VALUES (") + values + Utf8(")");
    int order = 0;
    const auto write = [&](qint64 patient, const QString& date, const UnitChargeRow& r) {
        db::Params p = Binds({{"id", run}, {"xh", ++order}, {"dy", patient}, {"rq", date}, {"hj", r.total}, {"k99", r.account}});
        for (int i = 1; i <= 30; ++i)
            p.push_back({Utf8("k%1").arg(i), r.items[size_t(i)]});
        db.exec(insert, p);
    };
    for (const auto& [key, r] : rows)
        write(key.first, key.second, r);
    // Written last, so it takes the highest XH0000; with no settlements found it is the run's
    // single row, numbered 1.
    write(9999999999LL, QString(), sum);
    call.out(Utf8("AD_ID0000"), run);
}

} // namespace

void registerUnitStatisticsProcedures(Registry& r)
{
    r.procedure({Utf8("SP_SF_TYBRFY_TJ0000"),
                 withMessages({inParam("AS_KSRQ00"), inParam("AS_KSSJ00", Utf8("00:00:00")), inParam("AS_JSRQ00"),
                               inParam("AS_JSSJ00", Utf8("23:59:59")), inParam("AS_TYDWMC", Utf8("0")), outParam("AD_ID0000")}),
                 unitPatientCharges, db::ProcAccess::Writes});
}

} // namespace his::server
