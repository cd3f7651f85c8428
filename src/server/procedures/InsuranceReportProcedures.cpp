#include "InvoiceBook.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/HandIns.h"

#include <map>
#include <optional>
#include <set>

// The insured outpatients' statistics. Each writes its batch into its scratch table under a new
// batch number and changes nothing else.
//
// An insured settlement is a row of SF_JZB000 whose insurance type YBLB00 is set (not blank, not
// '0'); its period is its settlement moment (JZRQ00/JZSJ00, both ends included). A reversal is a
// negated row naming the settlement it reverses (CXJZDH): it counts with its own sign, on its own
// day, so that a settlement reversed within the period nets to nothing. Invoice-item amounts come
// from SF_JZMX00 of the settlement (a reversal: of the settlement it reverses, negated); the
// column number of an invoice item is the two digits of its BM_FPXM00.BH0000.
namespace his::server {

namespace {

using db::ProcCall;

constexpr qint64 TotalRowKey = 9999999999LL;

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The settlement columns read, as (column, payment part) in the order the reports use them.
const char* const SettlementParts[] = {"ZFJE00", "GRZHZF", "TCJJZF", "SBGRZH", "SBTCJJ", "BJZFE0", "GWYBZ0", "SYBXZF", "HJJE00"};

struct InsuredSettlement {
    qint64 number = 0, reverses = 0, patient = 0, cashier = 0;
    QString date, time, patientKind, specialDisease;
    int sign = 1;   // -1 on a reversal
    std::map<QString, Money> parts;
    std::map<int, Money> items;   // by invoice column number
};

struct InsuredPeriod {
    QString fromDate, fromTime, toDate, toTime;
};

// The period of a statistic's inputs; false (with the refusal sent) when it is not well formed.
bool readPeriod(ProcCall& call, InsuredPeriod& p, bool withTimes)
{
    p.fromDate = call.str(Utf8("AS_KSRQ00")).trimmed();
    p.toDate = call.str(Utf8("AS_JSRQ00")).trimmed();
    p.fromTime = withTimes ? call.str(Utf8("AS_KSSJ00")).trimmed() : Utf8("00:00:00");
    p.toTime = withTimes ? call.str(Utf8("AS_JSSJ00")).trimmed() : Utf8("23:59:59");
    if (!tables::HandIns::isDate(p.fromDate) || !tables::HandIns::isDate(p.toDate)
        || tables::HandIns::normalTime(p.fromTime) != p.fromTime || tables::HandIns::normalTime(p.toTime) != p.toTime) {
        call.refuse(Utf8("统计时间不正确!"), Utf8("%1 %2 %3 %4").arg(p.fromDate, p.fromTime, p.toDate, p.toTime));
        return false;
    }
    return true;
}

// The insured settlements of the period that `condition` (over SF_JZB000 s, with `binds`) keeps,
// with their invoice items.
std::vector<InsuredSettlement> insuredSettlements(db::Connection& db, const InsuredPeriod& p, const QString& condition,
                                                  db::Params binds)
{
    binds.push_back({Utf8("d1"), p.fromDate});
    binds.push_back({Utf8("d2"), p.toDate});
    binds.push_back({Utf8("m1"), p.fromDate + p.fromTime});
    binds.push_back({Utf8("m2"), p.toDate + p.toTime});
    const QString where = Utf8(" WHERE COALESCE(TRIM(s.YBLB00), '') NOT IN ('', '0') AND s.JZRQ00 BETWEEN :d1 AND :d2 "
                               "AND s.JZRQ00 || s.JZSJ00 BETWEEN :m1 AND :m2 ")
                          + condition;
    QString sql = Utf8("SELECT s.JZDH00, s.CXJZDH, s.BRID00, s.JZY000, s.JZRQ00, s.JZSJ00, s.YBBRLB, "
                       "COALESCE(NULLIF(TRIM(s.TSBZBH), ''), o.TSBZBH) AS TSBZ");
    for (const char* part : SettlementParts)
        sql += Utf8(", s.") + Utf8(part);
    sql += Utf8(" FROM SF_JZB000 s LEFT JOIN SF_JZB000 o ON o.JZDH00 = s.CXJZDH AND s.CXJZDH <> 0") + where + Utf8(" ORDER BY s.JZDH00");
    std::vector<InsuredSettlement> out;
    std::map<qint64, size_t> at;
    for (const db::Row& r : db.query(sql, binds)) {
        InsuredSettlement s;
        s.number = r.integer(u"JZDH00");
        s.reverses = r.integer(u"CXJZDH");
        s.sign = s.reverses != 0 ? -1 : 1;
        s.patient = r.integer(u"BRID00");
        s.cashier = r.integer(u"JZY000");
        s.date = r.str(u"JZRQ00").trimmed();
        s.time = r.str(u"JZSJ00").trimmed();
        s.patientKind = r.str(u"YBBRLB").trimmed();
        s.specialDisease = r.str(u"TSBZ").trimmed();
        if (s.specialDisease == u"0")
            s.specialDisease.clear();
        for (const char* part : SettlementParts)
            s.parts[Utf8(part)] = r.money(QString::fromLatin1(part));
        at[s.number] = out.size();
        out.push_back(std::move(s));
    }
    if (out.empty())
        return out;
    const QString items = Utf8("SELECT s.JZDH00, f.BH0000, x.XMJE00 FROM SF_JZB000 s JOIN SF_JZMX00 x ON x.JZDH00 = "
                               "CASE WHEN s.CXJZDH <> 0 THEN s.CXJZDH ELSE s.JZDH00 END LEFT JOIN BM_FPXM00 f ON f.FPXMID = x.XMBH00")
                          + where;
    for (const db::Row& r : db.query(items, binds)) {
        const auto it = at.find(r.integer(u"JZDH00"));
        bool ok = false;
        const int column = r.str(u"BH0000").trimmed().toInt(&ok);
        if (it == at.end() || !ok)
            continue;
        InsuredSettlement& s = out[it->second];
        const Money amount = r.money(u"XMJE00");
        s.items[column] += s.sign < 0 ? -amount : amount;
    }
    return out;
}

// The insured settlements of a centre: the settlement's type belongs to the centre (YBZXLB) of the
// type `typeCondition` names (over IC_YBBRLB c).
QString centreCondition(const QString& typeCondition)
{
    return Utf8("AND s.YBLB00 IN (SELECT k.YBLB00 FROM IC_YBBRLB k WHERE k.YBZXLB IN (SELECT c.YBZXLB FROM IC_YBBRLB c WHERE ")
           + typeCondition + Utf8(")) ");
}

struct AmountRow {
    std::map<int, Money> columns;
    Money total;
    void add(const InsuredSettlement& s, int maxItem)
    {
        for (const auto& [column, amount] : s.items)
            if (column >= 1 && column <= maxItem)
                columns[column] += amount;
        total += s.parts.at(Utf8("HJJE00"));
    }
};

void writeAmountRow(db::Connection& db, const QString& table, qint64 batch, const QString& keyColumn, qint64 key,
                    const AmountRow& row, const std::map<int, Money>& extra = {})
{
    QString columns = Utf8("ID0000, ") + keyColumn + Utf8(", XMHJ00"), values = Utf8(":id, :key, :hj");
    db::Params b = Binds({{"id", batch}, {"key", key}, {"hj", row.total}});
    std::map<int, Money> all = row.columns;
    for (const auto& [column, amount] : extra)
        all[column] = amount;
    for (const auto& [column, amount] : all) {
        const QString name = Utf8("SFXM") + twoDigits(column);
        columns += Utf8(", ") + name;
        values += Utf8(", :") + name;
        b.push_back({name, amount});
    }
    db.exec(Utf8("INSERT INTO ") + table + Utf8(" (") + columns + Utf8(") VALUES (") + values + u')', b);
}

// SP_SF_YBSFMX_SFYTJ0: per cashier (JZY000) the invoice items (SFXM01-77) and the payment parts:
// SFXM78 self-paid ZFJE00, 79 personal account GRZHZF, 80 pooled fund TCJJZF, 81 commercial
// account SBGRZH, 82 commercial fund SBTCJJ, 83 health-care fund BJZFE0, 84 civil-servant subsidy
// GWYBZ0, 85 commercial insurance SYBXZF; XMHJ00 the settlements' totals; the row 9999999999 over
// all cashiers. AS_CZYXM0 a cashier's name or "0"; AS_YBZXMC a centre's name (IC_YBBRLB.YBMC00)
// or "0".
void insuredByCashier(ProcCall& call)
{
    db::Connection& db = call.db();
    InsuredPeriod p;
    if (!readPeriod(call, p, true))
        return;
    const QString cashier = call.str(Utf8("AS_CZYXM0")).trimmed();
    const QString centre = call.str(Utf8("AS_YBZXMC")).trimmed();
    QString condition;
    db::Params binds;
    if (!cashier.isEmpty() && cashier != u"0") {
        condition += Utf8("AND s.JZY000 IN (SELECT y.YGBH00 FROM BM_YGBM00 y WHERE TRIM(y.ZWXM00) = :czy) ");
        binds.push_back({Utf8("czy"), cashier});
    }
    if (!centre.isEmpty() && centre != u"0") {
        condition += centreCondition(Utf8("TRIM(c.YBMC00) = :zx"));
        binds.push_back({Utf8("zx"), centre});
    }
    std::map<qint64, AmountRow> rows;
    std::map<qint64, std::map<int, Money>> parts;
    AmountRow total;
    std::map<int, Money> totalParts;
    for (const InsuredSettlement& s : insuredSettlements(db, p, condition, binds)) {
        rows[s.cashier].add(s, 77);
        total.add(s, 77);
        for (int i = 0; i < 8; ++i) {
            const Money m = s.parts.at(Utf8(SettlementParts[i]));
            parts[s.cashier][78 + i] += m;
            totalParts[78 + i] += m;
        }
    }
    const qint64 batch = db.nextValue(Utf8("SQ_BM_YYSFTJ_ID0000"));
    for (const auto& [who, row] : rows)
        writeAmountRow(db, Utf8("BM_YYSFTJ"), batch, Utf8("BMBH00"), who, row, parts[who]);
    if (!rows.empty())
        writeAmountRow(db, Utf8("BM_YYSFTJ"), batch, Utf8("BMBH00"), TotalRowKey, total, totalParts);
    call.out(Utf8("AD_ID0000"), batch);
}

// Caption rows of a batch: each used invoice column under its item's name, then the extra ones.
void writeInvoiceCaptions(db::Connection& db, qint64 batch, const std::set<int>& used, const std::map<int, QString>& extra = {})
{
    std::set<int> written;
    const auto write = [&](int column, const QString& caption) {
        if (!written.insert(column).second)
            return;
        db.exec(Utf8("INSERT INTO BM_GHKSTJ_KSDY00 (ID0000, BH0000, GHKSMC) VALUES (:id, :bh, :mc)"),
                Binds({{"id", batch}, {"bh", twoDigits(column)}, {"mc", caption}}));
    };
    for (const db::Row& r : db.query(Utf8("SELECT BH0000, XMMC00 FROM BM_FPXM00 ORDER BY FPXMID"))) {
        bool ok = false;
        const int column = r.str(u"BH0000").trimmed().toInt(&ok);
        if (ok && used.count(column))
            write(column, r.str(u"XMMC00").trimmed());
    }
    for (const auto& [column, caption] : extra)
        write(column, caption);
}

// SP_SF_MZYBSR_BB0000: the insured income in two rows, BMBH00 1 ordinary outpatients and 2
// special-disease outpatients (the settlement, or the one it reverses, names a special disease
// TSBZBH), and 3 the total; SFXM01-50 the invoice items, SFXM99 the visits (a settlement 1, a
// reversal -1), XMHJ00 the settlements' totals. as_YBLB00 "*" all, else the settlements of the
// centre of that insurance type.
void insuredIncome(ProcCall& call)
{
    db::Connection& db = call.db();
    InsuredPeriod p;
    if (!readPeriod(call, p, true))
        return;
    const QString type = call.str(Utf8("as_YBLB00")).trimmed();
    QString condition;
    db::Params binds;
    if (!type.isEmpty() && type != u"*") {
        condition = centreCondition(Utf8("TRIM(c.YBLB00) = :lb"));
        binds.push_back({Utf8("lb"), type});
    }
    std::map<qint64, AmountRow> rows;
    std::map<qint64, std::map<int, Money>> visits;
    std::set<int> used;
    for (const InsuredSettlement& s : insuredSettlements(db, p, condition, binds)) {
        for (const qint64 key : {s.specialDisease.isEmpty() ? qint64(1) : qint64(2), qint64(3)}) {
            rows[key].add(s, 50);
            visits[key][99] += Money::fromFen(100 * s.sign);
        }
        for (const auto& [column, amount] : s.items)
            if (column >= 1 && column <= 50)
                used.insert(column);
    }
    const qint64 batch = db.nextValue(Utf8("SQ_BM_YYSFTJ_ID0000"));
    if (!rows.empty()) {
        for (const qint64 key : {1, 2, 3})
            writeAmountRow(db, Utf8("BM_YYSFTJ"), batch, Utf8("BMBH00"), key, rows[key], visits[key]);
        writeInvoiceCaptions(db, batch, used, {{99, Utf8("人次(人)")}});
    }
    call.out(Utf8("AD_ID0000"), batch);
}

// SP_SF_XMYBPJS_TJ0000: the Xiamen scheme's prescriptions by ordering department (KDKS00) and
// doctor (KDYS00) of their fee lines: a prescription is a bill (SF_BRFY00) of an insured
// settlement of fee class 3 made in the period (by date) that was not reversed; AS_YBLBMC "0"
// the patients of card A (the settlement's patient kind YBBRLB "A"), "1" the others. CFS000 the
// bills, XMHJ00 their lines' amounts, PJS000 the average (rounded to the fen), SFXM01-80 by
// invoice item; the row of department 9999999999 over all.
void xiamenAverages(ProcCall& call)
{
    db::Connection& db = call.db();
    InsuredPeriod p;
    if (!readPeriod(call, p, false))
        return;
    const QString cardA = call.str(Utf8("AS_YBLBMC")).trimmed();
    if (cardA != u"0" && cardA != u"1") {
        call.refuse(Utf8("统计参数不正确!"), Utf8("AS_YBLBMC=") + cardA);
        return;
    }
    const QString sql = Utf8(
        "SELECT b.DJH000, COALESCE(m.KDKS00, 0) AS KS, COALESCE(m.KDYS00, 0) AS YS, f.BH0000, m.HJJE00 FROM SF_JZB000 s "
        "JOIN SF_BRFY00 b ON b.JZDH00 = s.JZDH00 JOIN SF_FYMX00 m ON m.DJH000 = b.DJH000 "
        "LEFT JOIN BM_YYSFXM i ON i.SFXMID = m.XMBH00 LEFT JOIN BM_FPXM00 f ON f.FPXMID = i.MZFPID "
        "WHERE COALESCE(TRIM(s.YBLB00), '') NOT IN ('', '0') AND s.FBBH00 = 3 AND s.CXJZDH = 0 "
        "AND NOT EXISTS (SELECT 1 FROM SF_JZB000 r WHERE r.CXJZDH = s.JZDH00) AND s.JZRQ00 BETWEEN :d1 AND :d2 AND ")
        + Utf8(cardA == u"0" ? "COALESCE(TRIM(s.YBBRLB), '') = 'A' " : "COALESCE(TRIM(s.YBBRLB), '') <> 'A' ")
        + Utf8("ORDER BY m.MXID00");
    struct Group {
        AmountRow amounts;
        std::set<qint64> bills;
    };
    std::map<std::pair<qint64, qint64>, Group> groups;
    Group all;
    for (const db::Row& r : db.query(sql, Binds({{"d1", p.fromDate}, {"d2", p.toDate}}))) {
        Group& g = groups[{r.integer(u"KS"), r.integer(u"YS")}];
        const Money amount = r.money(u"HJJE00");
        bool ok = false;
        const int column = r.str(u"BH0000").trimmed().toInt(&ok);
        for (Group* to : {&g, &all}) {
            to->amounts.total += amount;
            if (ok && column >= 1 && column <= 80)
                to->amounts.columns[column] += amount;
            to->bills.insert(r.integer(u"DJH000"));
        }
    }
    const qint64 batch = db.nextValue(Utf8("SQ_BM_YYSFTJ_ID0000"));
    const auto write = [&](qint64 dept, std::optional<qint64> doctor, const Group& g) {
        writeAmountRow(db, Utf8("BM_XMPJS0"), batch, Utf8("KDKS00"), dept, g.amounts);
        const qint64 count = qint64(g.bills.size());
        const Money average = Money::fromUnits(roundedDiv(g.amounts.total.units(), count)).rounded(2);
        db.exec(Utf8("UPDATE BM_XMPJS0 SET KDYS00 = :ys, CFS000 = :n, PJS000 = :pj WHERE ID0000 = :id AND KDKS00 = :ks AND KDYS00 IS NULL"),
                Binds({{"ys", doctor ? db::Value(*doctor) : db::Value()}, {"n", count}, {"pj", average}, {"id", batch}, {"ks", dept}}));
    };
    for (const auto& [key, g] : groups)
        write(key.first, key.second, g);
    if (!groups.empty())
        write(TotalRowKey, std::nullopt, all);
    call.out(Utf8("AD_ID0000"), batch);
}

// SP_SF_TSBZFP: the special-disease settlements (the settlement, or the one it reverses, names a
// special disease) of fee class 3 in the period, one row each: GHRQ00 the settlement date, GHKS99
// the patient, GHKS88 the settlement, XMHJ00 its total, GHKS01-30 its invoice items.
void specialDiseaseSettlements(ProcCall& call)
{
    db::Connection& db = call.db();
    InsuredPeriod p;
    if (!readPeriod(call, p, true))
        return;
    const qint64 batch = db.nextValue(Utf8("SQ_BM_YYSFTJ_ID0000"));
    int order = 0;
    for (const InsuredSettlement& s : insuredSettlements(db, p, Utf8("AND s.FBBH00 = 3 "), {})) {
        if (s.specialDisease.isEmpty())
            continue;
        QString columns = Utf8("ID0000, XH0000, GHRQ00, GHKS99, GHKS88, XMHJ00"), values = Utf8(":id, :xh, :rq, :br, :jz, :hj");
        db::Params b = Binds({{"id", batch}, {"xh", ++order}, {"rq", s.date}, {"br", s.patient}, {"jz", s.number},
                              {"hj", s.parts.at(Utf8("HJJE00"))}});
        for (const auto& [column, amount] : s.items) {
            if (column < 1 || column > 30)
                continue;
            const QString name = Utf8("GHKS") + twoDigits(column);
            columns += Utf8(", ") + name;
            values += Utf8(", :") + name;
            b.push_back({name, amount});
        }
        db.exec(Utf8("INSERT INTO BM_GHKSTJ (") + columns + Utf8(") VALUES (") + values + u')', b);
    }
    call.out(Utf8("AD_ID0000"), batch);
}

} // namespace

void registerInsuranceReportProcedures(Registry& r)
{
    r.procedure({Utf8("SP_SF_YBSFMX_SFYTJ0"),
                 withMessages({inParam("AS_KSRQ00"), inParam("AS_KSSJ00"), inParam("AS_JSRQ00"), inParam("AS_JSSJ00"),
                               inParam("AS_CZYXM0", Utf8("0")), inParam("AS_YBZXMC", Utf8("0")), outParam("AD_ID0000")}),
                 insuredByCashier, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_MZYBSR_BB0000"),
                 withMessages({inParam("AS_KSRQ00"), inParam("AS_KSSJ00"), inParam("AS_JSRQ00"), inParam("AS_JSSJ00"),
                               outParam("AD_ID0000"), inParam("as_YBLB00", Utf8("*"))}),
                 insuredIncome, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_XMYBPJS_TJ0000"),
                 withMessages({inParam("AS_KSRQ00"), inParam("AS_JSRQ00"), inParam("AS_YBLBMC", Utf8("1")), outParam("AD_ID0000"),
                               inParam("AS_KSSJ00"), inParam("AS_JSSJ00")}),
                 xiamenAverages, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_TSBZFP"),
                 withMessages({inParam("AS_KSRQ00"), inParam("as_KSSJ00"), inParam("AS_JSRQ00"), inParam("as_jssj00"),
                               outParam("AD_ID0000")}),
                 specialDiseaseSettlements, db::ProcAccess::Writes});
}

} // namespace his::server
