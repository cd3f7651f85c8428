#include "InsuranceReports.h"
#include "InvoiceBook.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/HandIns.h"
#include "server/tables/SettlementDays.h"

#include <map>
#include <optional>
#include <set>

// The insured outpatients' statistics. Each writes its batch into its scratch table under a new
// batch number and changes nothing else.
//
// An insured settlement is a row of SF_JZB000 whose insurance type YBLB00 is set (not blank, not
// '0'); its period is its settlement moment (JZRQ00/JZSJ00, both ends included). A reversal is a
// negated row naming the settlement it reverses (CXJZDH; SettlementDays::reversal tells it from the
// re-settlement of a partial refund, which names it too): it counts with its own sign, on its own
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
const char* const SettlementParts[] = {"ZFJE00", "GRZHZF", "TCJJZF", "SBGRZH", "SBTCJJ", "BJZFE0", "GWYBZ0", "SYBXZF",
                                       "HJJE00", "FYBJE0", "JZJE00", "GFJE00", "JJZFE0", "SBZFE0", "YBYL11", "YBYL13"};

struct InsuredSettlement {
    qint64 number = 0, reverses = 0, patient = 0, cashier = 0;
    QString date, time, patientKind, specialDisease, typeCode;
    int sign = 1;   // -1 on a reversal
    std::map<QString, Money> parts;
    std::map<int, Money> items;   // by invoice column number
};

struct InsuredPeriod {
    QString fromDate, fromTime, toDate, toTime;
};

// The period of the inputs `input` gives by name; false when it is not well formed.
bool periodOf(const ProcInput& input, InsuredPeriod& p, bool withTimes)
{
    p.fromDate = input(Utf8("AS_KSRQ00")).trimmed();
    p.toDate = input(Utf8("AS_JSRQ00")).trimmed();
    p.fromTime = withTimes ? input(Utf8("AS_KSSJ00")).trimmed() : Utf8("00:00:00");
    p.toTime = withTimes ? input(Utf8("AS_JSSJ00")).trimmed() : Utf8("23:59:59");
    return tables::HandIns::isDate(p.fromDate) && tables::HandIns::isDate(p.toDate) && tables::HandIns::normalTime(p.fromTime) == p.fromTime
           && tables::HandIns::normalTime(p.toTime) == p.toTime;
}

ProcInput inputsOf(const ProcCall& call)
{
    return [&call](const QString& name) { return call.str(name); };
}

// The period of a statistic's inputs; false (with the refusal sent) when it is not well formed.
bool readPeriod(ProcCall& call, InsuredPeriod& p, bool withTimes)
{
    if (!periodOf(inputsOf(call), p, withTimes)) {
        call.refuse(Utf8("统计时间不正确!"), Utf8("%1 %2 %3 %4").arg(p.fromDate, p.fromTime, p.toDate, p.toTime));
        return false;
    }
    return true;
}

// The WHERE clause over SF_JZB000 s of the period's insured settlements that `condition` keeps,
// the period's values added to `binds`.
QString insuredWhere(const InsuredPeriod& p, const QString& condition, db::Params& binds)
{
    binds.push_back({Utf8("d1"), p.fromDate});
    binds.push_back({Utf8("d2"), p.toDate});
    binds.push_back({Utf8("m1"), p.fromDate + p.fromTime});
    binds.push_back({Utf8("m2"), p.toDate + p.toTime});
    return Utf8(" WHERE ") + tables::SettlementDays::insured() + Utf8(" AND s.JZRQ00 BETWEEN :d1 AND :d2 "
                                                                     "AND s.JZRQ00 || s.JZSJ00 BETWEEN :m1 AND :m2 ")
           + condition;
}

// The insured settlements of the period that `condition` (over SF_JZB000 s, with `binds`) keeps,
// with their invoice items.
std::vector<InsuredSettlement> insuredSettlements(db::Connection& db, const InsuredPeriod& p, const QString& condition,
                                                  db::Params binds)
{
    const QString where = insuredWhere(p, condition, binds);
    QString sql = Utf8("SELECT s.JZDH00, s.CXJZDH, s.BRID00, s.JZY000, s.JZRQ00, s.JZSJ00, s.YBBRLB, s.YBLB00, "
                       "COALESCE(NULLIF(TRIM(s.TSBZBH), ''), o.TSBZBH) AS TSBZ, ") + tables::SettlementDays::sign(Utf8("s")) + Utf8(" AS SIGN");
    for (const char* part : SettlementParts)
        sql += Utf8(", s.") + Utf8(part);
    sql += Utf8(" FROM SF_JZB000 s LEFT JOIN SF_JZB000 o ON o.JZDH00 = s.CXJZDH AND s.CXJZDH <> 0") + where + Utf8(" ORDER BY s.JZDH00");
    std::vector<InsuredSettlement> out;
    std::map<qint64, size_t> at;
    for (const db::Row& r : db.query(sql, binds)) {
        InsuredSettlement s;
        s.number = r.integer(u"JZDH00");
        s.reverses = r.integer(u"CXJZDH");
        s.sign = r.integer(u"SIGN") < 0 ? -1 : 1;
        s.patient = r.integer(u"BRID00");
        s.cashier = r.integer(u"JZY000");
        s.date = r.str(u"JZRQ00").trimmed();
        s.time = r.str(u"JZSJ00").trimmed();
        s.patientKind = r.str(u"YBBRLB").trimmed();
        s.typeCode = r.str(u"YBLB00").trimmed();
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
    const QString items = Utf8("SELECT s.JZDH00, f.BH0000, x.XMBH00, x.XMJE00 FROM SF_JZB000 s JOIN SF_JZMX00 x ON x.JZDH00 = ")
                          + tables::SettlementDays::source(Utf8("s")) + Utf8(" LEFT JOIN BM_FPXM00 f ON f.FPXMID = x.XMBH00") + where;
    for (const db::Row& r : db.query(items, binds)) {
        const auto it = at.find(r.integer(u"JZDH00"));
        if (it == at.end())
            continue;
        InsuredSettlement& s = out[it->second];
        const Money amount = s.sign < 0 ? -r.money(u"XMJE00") : r.money(u"XMJE00");
        bool ok = false;
        const int column = r.str(u"BH0000").trimmed().toInt(&ok);
        if (ok)
            s.items[column] += amount;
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
        "WHERE COALESCE(TRIM(s.YBLB00), '') NOT IN ('', '0') AND s.FBBH00 = 3 AND NOT ") + tables::SettlementDays::reversal(Utf8("s")) +
        Utf8(" AND NOT EXISTS (SELECT 1 FROM SF_JZB000 r WHERE r.CXJZDH = s.JZDH00 AND ") + tables::SettlementDays::reversal(Utf8("r")) +
        Utf8(") AND s.JZRQ00 BETWEEN :d1 AND :d2 AND ")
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

// The fee kind column of the insured fee report for an item's name.
int feeKindColumn(const QString& name)
{
    static const std::pair<const char*, int> kinds[] = {{"西药", 1}, {"成药", 2}, {"草药", 3}, {"床位", 5}, {"检查", 8},
                                                        {"化验", 9}, {"治疗", 10}, {"手术", 11}, {"抢救", 35}};
    for (const auto& [word, column] : kinds)
        if (name.contains(Utf8(word)))
            return column;
    return 13;
}

// SP_SF_YBBRFY_TJBB00: the insured fees of the period by fee kind in four rows of BM_YYSFTJ
// (BMBH00): 66 ordinary outpatient settlements, 77 inpatient settlements (ZY_JZB000), 88
// special-disease outpatient settlements, 99 their total. SFXM01/02/03 western, patent and herbal
// drugs, 05 beds, 08 examinations, 09 laboratory, 10 treatment, 11 surgery, 35 rescue, 13 the rest
// (an inpatient settlement's amount not named by its lines); SFXM16 the amounts outside the
// insurance (FYBJE0); SFXM36 the inpatients; XMHJ00 the totals. AS_YBLB00 an insurance type, or
// "所有医保" for all.
void insuredFeeKinds(ProcCall& call)
{
    db::Connection& db = call.db();
    InsuredPeriod p;
    if (!readPeriod(call, p, true))
        return;
    const QString type = call.str(Utf8("AS_YBLB00")).trimmed();
    const bool allTypes = type.isEmpty() || type == u"所有医保" || type == u"-1";
    std::map<int, int> kindOfColumn;
    for (const db::Row& r : db.query(Utf8("SELECT BH0000, XMMC00 FROM BM_FPXM00 ORDER BY FPXMID"))) {
        bool ok = false;
        const int column = r.str(u"BH0000").trimmed().toInt(&ok);
        if (ok && !kindOfColumn.count(column))
            kindOfColumn[column] = feeKindColumn(r.str(u"XMMC00"));
    }
    std::map<qint64, AmountRow> rows;
    const auto add = [&](qint64 key, int column, const Money& amount) {
        for (const qint64 k : {key, qint64(99)})
            rows[k].columns[column] += amount;
    };
    db::Params binds;
    QString condition;
    if (!allTypes) {
        condition = Utf8("AND TRIM(s.YBLB00) = :lb ");
        binds.push_back({Utf8("lb"), type});
    }
    for (const InsuredSettlement& s : insuredSettlements(db, p, Utf8("AND s.FBBH00 = 3 ") + condition, binds)) {
        const qint64 key = s.specialDisease.isEmpty() ? 66 : 88;
        for (const qint64 k : {key, qint64(99)})
            rows[k].total += s.parts.at(Utf8("HJJE00"));
        for (const auto& [column, amount] : s.items)
            add(key, kindOfColumn.count(column) ? kindOfColumn[column] : 13, amount);
        add(key, 16, s.parts.at(Utf8("FYBJE0")));
    }
    db::Params zyBinds = Binds({{"d1", p.fromDate}, {"d2", p.toDate}, {"m1", p.fromDate + p.fromTime}, {"m2", p.toDate + p.toTime}});
    QString zy = Utf8("SELECT z.JZDH00, z.BRID00, z.HJJE00, z.FYBJE0 FROM ZY_JZB000 z WHERE COALESCE(TRIM(z.YBLB00), '') NOT IN ('', '0') "
                      "AND z.JZRQ00 BETWEEN :d1 AND :d2 AND z.JZRQ00 || COALESCE(z.JZSJ00, '00:00:00') BETWEEN :m1 AND :m2 ");
    if (!allTypes) {
        zy += Utf8("AND TRIM(z.YBLB00) = :lb ");
        zyBinds.push_back({Utf8("lb"), type});
    }
    std::set<qint64> inpatients;
    for (const db::Row& r : db.query(zy + Utf8("ORDER BY z.JZDH00"), zyBinds)) {
        Money named;
        for (const db::Row& l : db.query(Utf8("SELECT c.XMMC00, c.HJJE00, b.BZ0000 FROM ZY_JZMXXM b JOIN ZY_FYMX00 c ON c.MXID00 = b.MXID00 "
                                              "WHERE b.JZDH00 = :jz ORDER BY c.MXID00"),
                                         Binds({{"jz", r.integer(u"JZDH00")}}))) {
            const Money amount = l.money(u"HJJE00").timesRatio(l.money(u"BZ0000").units());
            add(77, feeKindColumn(l.str(u"XMMC00")), amount);
            named += amount;
        }
        add(77, 13, r.money(u"HJJE00") - named);
        add(77, 16, r.money(u"FYBJE0"));
        for (const qint64 k : {qint64(77), qint64(99)})
            rows[k].total += r.money(u"HJJE00");
        inpatients.insert(r.integer(u"BRID00"));
    }
    const qint64 batch = db.nextValue(Utf8("SQ_BM_YYSFTJ_ID0000"));
    const Money count = Money::fromFen(100 * qint64(inpatients.size()));
    rows[77].columns[36] = rows[99].columns[36] = count;
    for (const qint64 key : {66, 77, 88, 99})
        writeAmountRow(db, Utf8("BM_YYSFTJ"), batch, Utf8("BMBH00"), key, rows[key]);
    call.out(Utf8("AD_ID0000"), batch);
}

// SP_SF_YBBRFY: per insurance centre (the class YBZXLB of the settlement's type, named by its own
// type's YBMC00) five rows of month figures (SFXM01-12 = January to December of the settlement
// date), SFXM99 = 99: BMBH00 1 "就诊人次" (a settlement 1, a reversal -1), 2 "医疗费用" (the totals),
// 3 "次均费用" (fees over visits), 4 "统筹支付" (TCJJZF), 5 "次均统筹" (fund over visits), the
// averages rounded to the fen and empty for a month without visits. AS_KSBH00 a department
// ("-1" all) keeps the settlements with a fee line it ordered; AS_YBLB00 a centre ("-1" all).
void insuredMonthlyAverages(ProcCall& call)
{
    db::Connection& db = call.db();
    InsuredPeriod p;
    if (!readPeriod(call, p, false))
        return;
    const QString dept = call.str(Utf8("AS_KSBH00")).trimmed(), centre = call.str(Utf8("AS_YBLB00")).trimmed();
    QString condition = Utf8("AND s.FBBH00 = 3 ");
    db::Params binds;
    if (!dept.isEmpty() && dept != u"-1") {
        condition += Utf8("AND EXISTS (SELECT 1 FROM SF_BRFY00 b JOIN SF_FYMX00 m ON m.DJH000 = b.DJH000 WHERE b.JZDH00 = ")
                     + tables::SettlementDays::source(Utf8("s")) + Utf8(" AND m.KDKS00 = :ks) ");
        bool ok = false;
        binds.push_back({Utf8("ks"), dept.toLongLong(&ok)});
        if (!ok) {
            call.refuse(Utf8("统计参数不正确!"), Utf8("AS_KSBH00=") + dept);
            return;
        }
    }
    if (!centre.isEmpty() && centre != u"-1") {
        condition += Utf8("AND s.YBLB00 IN (SELECT k.YBLB00 FROM IC_YBBRLB k WHERE TRIM(k.YBZXLB) = :zx) ");
        binds.push_back({Utf8("zx"), centre});
    }
    std::map<QString, QString> centreOf, names;
    for (const db::Row& r : db.query(Utf8("SELECT YBLB00, YBZXLB, YBMC00 FROM IC_YBBRLB ORDER BY PXH000, YBLB00"))) {
        const QString type = r.str(u"YBLB00").trimmed(), zx = r.str(u"YBZXLB").trimmed();
        centreOf.emplace(type, zx);
        if (type == zx || !names.count(zx))
            names[zx] = r.str(u"YBMC00").trimmed();
    }
    struct Month {
        qint64 visits = 0;
        Money fees, fund;
    };
    std::map<QString, std::map<int, Month>> byCentre;
    for (const InsuredSettlement& s : insuredSettlements(db, p, condition, binds)) {
        Month& m = byCentre[centreOf[s.typeCode]][s.date.mid(4, 2).toInt()];
        m.visits += s.sign;
        m.fees += s.parts.at(Utf8("HJJE00"));
        m.fund += s.parts.at(Utf8("TCJJZF"));
    }
    const qint64 batch = db.nextValue(Utf8("SQ_BM_YYSFTJ_ID0000"));
    const char* const items[] = {"就诊人次", "医疗费用", "次均费用", "统筹支付", "次均统筹"};
    for (const auto& [zx, months] : byCentre) {
        for (int item = 0; item < 5; ++item) {
            QString columns = Utf8("ID0000, BMBH00, BMMC00, SJYSXM, SFXM99"), values = Utf8(":id, :bh, :mc, :xm, 99");
            db::Params b = Binds({{"id", batch}, {"bh", item + 1}, {"mc", names.count(zx) ? names[zx] : zx}, {"xm", Utf8(items[item])}});
            for (const auto& [month, m] : months) {
                if (month < 1 || month > 12)
                    continue;
                std::optional<Money> v;
                if (item == 0)
                    v = Money::fromFen(100 * m.visits);
                else if (item == 1)
                    v = m.fees;
                else if (item == 3)
                    v = m.fund;
                else if (m.visits != 0)
                    v = Money::fromUnits(roundedDiv((item == 2 ? m.fees : m.fund).units(), m.visits)).rounded(2);
                if (!v)
                    continue;
                const QString name = Utf8("SFXM") + twoDigits(month);
                columns += Utf8(", ") + name;
                values += Utf8(", :") + name;
                b.push_back({name, *v});
            }
            db.exec(Utf8("INSERT INTO BM_YYSFTJ (") + columns + Utf8(") VALUES (") + values + u')', b);
        }
    }
    call.out(Utf8("AD_ID0000"), batch);
}

// The settlements of a cashier (by name), of a centre's types (by the centre's name) and of the
// cashiers of a branch; "0" or blank leaves a choice out.
QString narrowedSettlements(const QString& cashierName, const QString& centreName, const QString& branch, db::Params& binds)
{
    const QString cashier = cashierName.trimmed(), centre = centreName.trimmed(), yy = branch.trimmed();
    QString condition;
    if (!cashier.isEmpty() && cashier != u"0") {
        condition += Utf8("AND s.JZY000 IN (SELECT y.YGBH00 FROM BM_YGBM00 y WHERE TRIM(y.ZWXM00) = :czy) ");
        binds.push_back({Utf8("czy"), cashier});
    }
    if (!centre.isEmpty() && centre != u"0") {
        condition += centreCondition(Utf8("TRIM(c.YBMC00) = :zx"));
        binds.push_back({Utf8("zx"), centre});
    }
    if (!yy.isEmpty() && yy != u"0") {
        condition += Utf8("AND s.JZY000 IN (SELECT y.YGBH00 FROM BM_YGBM00 y JOIN BM_BMBM00 d ON d.BMBH00 = y.BMBH00 WHERE TRIM(d.YYID00) = :yy) ");
        binds.push_back({Utf8("yy"), yy});
    }
    return condition;
}

// The registration department of each insured settlement of the period: the department that ordered the
// first fee line of its bills (of the settlement it reverses, for a reversal).
std::map<qint64, qint64> settlementDepartments(db::Connection& db, const InsuredPeriod& p)
{
    std::map<qint64, qint64> out;
    for (const db::Row& r : db.query(Utf8("SELECT s.JZDH00, MIN(m.KDKS00) AS KS FROM SF_JZB000 s JOIN SF_BRFY00 b ON b.JZDH00 = ")
                                         + tables::SettlementDays::source(Utf8("s")) + Utf8(" JOIN SF_FYMX00 m ON m.DJH000 = b.DJH000 "
                                          "WHERE s.JZRQ00 BETWEEN :d1 AND :d2 AND COALESCE(TRIM(s.YBLB00), '') NOT IN ('', '0') "
                                          "GROUP BY s.JZDH00"),
                                     Binds({{"d1", p.fromDate}, {"d2", p.toDate}})))
        out[r.integer(u"JZDH00")] = r.integer(u"KS");
    return out;
}

// SP_SF_YBBRJS_BB0NEW: one BM_GHKSTJ row per insured settlement of the period. GHKS99 its kind by
// its insurance type (IC_YBBRLB): 4 a rural cooperative type (SFXNH0 "1"), 5 an out-of-town one
// ("3"), 1 a centre's own type (YBLB00 = YBZXLB), 6 a type of a centre not its own (an
// independent sub-centre); BEIZHU the kind's name ("医保中心", "农合", "异地医保") or, for a
// sub-centre, its centre's name; GHRQ00 the type's name. GHKS01 the patient (-1 a settlement of no
// patient), GHKS02 the cashier, GHKS10 the department that ordered its first fee line; XMHJ00
// the total, GHKS03 self-paid, 04 personal account, 05 pooled fund, 06/07 commercial account and
// fund, 08 charged to account JZJE00, 09 reduction GFJE00, 13 health-care fund JJZFE0, 14
// commercial insurance SYBXZF, 15 commercial pay SBZFE0, 16 health-care pay BJZFE0. A registration
// counts through its settlement only. AS_CZYXM0 a cashier's name and AS_YBZXMC a centre's name
// narrow it ("0" none); AS_YYID00 a branch ("0" all) keeps the settlements of its cashiers.
void insuredPatientSettlements(ProcCall& call)
{
    db::Connection& db = call.db();
    InsuredPeriod p;
    if (!readPeriod(call, p, true))
        return;
    db::Params binds;
    const QString condition = narrowedSettlements(call.str(Utf8("AS_CZYXM0")), call.str(Utf8("AS_YBZXMC")), call.str(Utf8("AS_YYID00")), binds);
    struct TypeInfo {
        int kind = 1;
        QString category, name;
    };
    std::map<QString, TypeInfo> types;
    std::map<QString, QString> centreNames;
    const db::ResultSet typeRows = db.query(Utf8("SELECT YBLB00, YBZXLB, YBMC00, SFXNH0 FROM IC_YBBRLB ORDER BY FBBH00 DESC, YBLB00"));
    for (const db::Row& r : typeRows)
        if (r.str(u"YBLB00").trimmed() == r.str(u"YBZXLB").trimmed())
            centreNames.emplace(r.str(u"YBZXLB").trimmed(), r.str(u"YBMC00").trimmed());
    for (const db::Row& r : typeRows) {
        const QString type = r.str(u"YBLB00").trimmed(), zx = r.str(u"YBZXLB").trimmed(), rural = r.str(u"SFXNH0").trimmed();
        TypeInfo t;
        t.name = r.str(u"YBMC00").trimmed();
        if (rural == u"1") {
            t.kind = 4;
            t.category = Utf8("农合");
        } else if (rural == u"3") {
            t.kind = 5;
            t.category = Utf8("异地医保");
        } else if (type == zx || !centreNames.count(zx)) {
            t.category = Utf8("医保中心");
        } else {
            t.kind = 6;
            t.category = centreNames[zx];
        }
        types.emplace(type, t);
    }
    const std::map<qint64, qint64> departments = settlementDepartments(db, p);
    const std::pair<const char*, const char*> columns[] = {{"XMHJ00", "HJJE00"}, {"GHKS03", "ZFJE00"}, {"GHKS04", "GRZHZF"},
                                                           {"GHKS05", "TCJJZF"}, {"GHKS06", "SBGRZH"}, {"GHKS07", "SBTCJJ"},
                                                           {"GHKS08", "JZJE00"}, {"GHKS09", "GFJE00"}, {"GHKS13", "JJZFE0"},
                                                           {"GHKS14", "SYBXZF"}, {"GHKS15", "SBZFE0"}, {"GHKS16", "BJZFE0"}};
    const qint64 batch = db.nextValue(Utf8("SQ_BM_GHKSTJ_ID0000"));
    int order = 0;
    for (const InsuredSettlement& s : insuredSettlements(db, p, condition, binds)) {
        const TypeInfo t = types.count(s.typeCode) ? types[s.typeCode] : TypeInfo{1, Utf8("医保中心"), s.typeCode};
        QString names = Utf8("ID0000, XH0000, GHKS99, BEIZHU, GHRQ00, GHKS01, GHKS02, GHKS10"), values = Utf8(":id, :xh, :kind, :bz, :mc, :br, :czy, :ks");
        db::Params b = Binds({{"id", batch}, {"xh", ++order}, {"kind", t.kind}, {"bz", t.category}, {"mc", t.name},
                              {"br", s.patient > 0 ? s.patient : qint64(-1)}, {"czy", s.cashier},
                              {"ks", departments.count(s.number) ? departments.at(s.number) : qint64(0)}});
        for (const auto& [column, part] : columns) {
            names += Utf8(", ") + Utf8(column);
            values += Utf8(", :") + Utf8(column);
            b.push_back({Utf8(column), s.parts.at(Utf8(part))});
        }
        db.exec(Utf8("INSERT INTO BM_GHKSTJ (") + names + Utf8(") VALUES (") + values + u')', b);
    }
    call.out(Utf8("AD_ID0000"), batch);
}

// The insured settlement report's selection: the period's insured settlements narrowed by the
// cashier's name (AS_CZYXM0), the centre's name (AS_YBZXMC, through its types), the patient
// category (as_BRYBZX, the settlement's YBBRLB), the branch of the cashier's department
// (as_YYID00) and, with as_TJFS00 "1", without the patients of the public-expense fee class
// (ZY_SFBKGFBR names it). The condition over SF_JZB000 s, its values added to `binds`.
QString settlementReportCondition(db::Connection& db, const ProcInput& input, db::Params& binds)
{
    QString condition = narrowedSettlements(input(Utf8("AS_CZYXM0")), input(Utf8("AS_YBZXMC")), input(Utf8("as_YYID00")), binds);
    const QString category = input(Utf8("as_BRYBZX")).trimmed();
    if (!category.isEmpty() && category != u"-1") {
        condition += Utf8("AND TRIM(s.YBBRLB) = :lb ");
        binds.push_back({Utf8("lb"), category});
    }
    if (input(Utf8("as_TJFS00")).trimmed() == u"1") {
        const QString publicClass = db.queryValue(Utf8("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 = 'ZY_SFBKGFBR'")).toString().trimmed();
        bool ok = false;
        const qint64 fb = publicClass.toLongLong(&ok);
        if (ok && fb != -1) {
            condition += Utf8("AND COALESCE(s.BRID00, 0) NOT IN (SELECT g.BRID00 FROM BM_BRXXB0 g WHERE g.FBBH00 = :gf) ");
            binds.push_back({Utf8("gf"), fb});
        }
    }
    return condition;
}

// Names of an insured settlement's centre (the centre type's YBMC00) and sub-centre (its own
// type's YBMC00), by type, as a table over T (the type), C and S (the names), its values added
// to `binds`; a type it lacks is named by its code.
QString centreNamesByType(db::Connection& db, db::Params& binds)
{
    std::map<QString, QString> own, centreOf;
    for (const db::Row& r : db.query(Utf8("SELECT YBLB00, YBZXLB, YBMC00 FROM IC_YBBRLB ORDER BY FBBH00 DESC, YBLB00"))) {
        own.emplace(r.str(u"YBLB00").trimmed(), r.str(u"YBMC00").trimmed());
        centreOf.emplace(r.str(u"YBLB00").trimmed(), r.str(u"YBZXLB").trimmed());
    }
    // An empty table still has its columns.
    QString table = Utf8("SELECT CAST(NULL AS TEXT) AS T, CAST(NULL AS TEXT) AS C, CAST(NULL AS TEXT) AS S");
    int n = 0;
    for (const auto& [type, name] : own) {
        const auto centre = own.find(centreOf[type]);
        const QString k = QString::number(n++);
        table += Utf8(" UNION ALL SELECT :nt%1, :nc%1, :ns%1").arg(k);
        binds.push_back({Utf8("nt") + k, type});
        binds.push_back({Utf8("nc") + k, centre == own.end() ? name : centre->second});
        binds.push_back({Utf8("ns") + k, name});
    }
    return table;
}

// The rows of one batch of BM_GHKSTJ written from C++ (the report's total and department rows):
// every row with the columns any row has.
class GhkstjRows {
public:
    GhkstjRows(db::Connection& db, qint64 batch, qint64 firstNumber) : m_db(db), m_batch(batch), m_first(firstNumber) {}
    void add(const std::map<QString, db::Value>& texts, const std::map<QString, Money>& amounts)
    {
        std::map<QString, db::Value> row(texts.begin(), texts.end());
        for (const auto& [column, amount] : amounts)
            row[column] = amount;
        for (const auto& [column, v] : row)
            m_columns.insert(column);
        m_rows.push_back(std::move(row));
    }
    void write()
    {
        for (size_t r = 0; r < m_rows.size(); ++r) {
            QString names = Utf8("ID0000, XH0000"), values = Utf8(":id, :xh");
            db::Params b = Binds({{"id", m_batch}, {"xh", m_first + qint64(r)}});
            for (const QString& column : m_columns) {
                names += Utf8(", ") + column;
                values += Utf8(", :") + column;
                const auto v = m_rows[r].find(column);
                b.push_back({column, v == m_rows[r].end() ? db::Value() : v->second});
            }
            m_db.exec(Utf8("INSERT INTO BM_GHKSTJ (") + names + Utf8(") VALUES (") + values + u')', b);
        }
        m_rows.clear();
    }

private:
    db::Connection& m_db;
    qint64 m_batch, m_first;
    std::set<QString> m_columns;
    std::vector<std::map<QString, db::Value>> m_rows;
};

// The payment parts of a settlement report row: (column, settlement column).
const std::pair<const char*, const char*> SettlementReportParts[] = {
    {"GHKS03", "ZFJE00"}, {"GHKS04", "GRZHZF"}, {"GHKS05", "TCJJZF"}, {"GHKS06", "SBGRZH"}, {"GHKS07", "SBTCJJ"},
    {"GHKS08", "JZJE00"}, {"GHKS09", "GFJE00"}, {"GHKS12", "SYBXZF"}, {"GHKS13", "SBZFE0"}, {"GHKS14", "BJZFE0"},
    {"GHKS15", "GWYBZ0"}, {"XMHJ00", "HJJE00"}, {"GHKS51", "YBYL11"}, {"GHKS52", "YBYL13"}};

// The settlements' rows of a batch as one select over the inputs `input` gives by name: the batch
// number bound as :batch, XH0000 their order by settlement number (numbered 1, 2, ... or, not
// `numbered`, the number itself); `columns` the batch's columns it gives, in order, `amounts` the
// amount columns among them. Nothing when the period is malformed.
struct SettlementRowsQuery {
    QString columns;
    QStringList amounts;
    QString sql;
    db::Params binds;
};

std::optional<SettlementRowsQuery> settlementRowsQuery(db::Connection& db, const ProcInput& input, bool secondBatch, bool numbered = true)
{
    InsuredPeriod p;
    if (!periodOf(input, p, true))
        return std::nullopt;
    SettlementRowsQuery q;
    const QString condition = settlementReportCondition(db, input, q.binds);
    const QString where = insuredWhere(p, condition, q.binds);
    const QString names = centreNamesByType(db, q.binds);
    const int offset = secondBatch ? 20 : 15, last = secondBatch ? 49 : 37;

    // Each column of the batch with what it holds, named by it.
    QStringList columns, values;
    const auto add = [&](const QString& column, const QString& value) {
        columns << column;
        values << value + Utf8(" AS ") + column;
    };
    add(Utf8("ID0000"), Utf8(":batch"));
    add(Utf8("XH0000"), numbered ? Utf8("ROW_NUMBER() OVER (ORDER BY c.JZDH00)") : Utf8("c.JZDH00"));
    add(Utf8("GHRQ00"), Utf8("COALESCE(n.C, TRIM(c.YBLB00))"));
    add(Utf8("BEIZHU"), Utf8("COALESCE(n.S, TRIM(c.YBLB00))"));
    add(Utf8("GHKS01"), Utf8("COALESCE(c.BRID00, 0)"));
    add(Utf8("GHKS02"), Utf8("COALESCE(c.JZY000, 0)"));
    add(Utf8("GHKS98"), Utf8("COALESCE(i.KDKS00, 0)"));
    add(Utf8("GHKS99"), secondBatch ? Utf8("c.JZDH00") : Utf8("CAST(TRIM(c.JZRQ00) AS BIGINT)"));
    if (secondBatch)
        add(Utf8("DYID00"), Utf8("1"));
    QString parts;
    for (const auto& [column, part] : SettlementReportParts) {
        q.amounts << Utf8(column);
        parts += Utf8(", s.") + Utf8(part);
        add(Utf8(column), Utf8("COALESCE(c.") + Utf8(part) + Utf8(", 0)"));
    }
    q.amounts << Utf8("GHKS10");
    add(Utf8("GHKS10"), Utf8("i.YPJE00"));
    for (int id = 1; offset + id <= last; ++id) {
        q.amounts << Utf8("GHKS") + twoDigits(offset + id);
        add(q.amounts.back(), Utf8("i.XM") + twoDigits(id));
    }
    q.columns = columns.join(Utf8(", "));
    const QString select = values.join(Utf8(", "));
    // The chosen settlements once, each with the settlement whose bills and items it carries (a
    // reversal: the one it reverses, negated); those of summed days with their day's figures.
    q.sql = Utf8("WITH c AS (SELECT s.JZDH00, s.YBLB00, s.BRID00, s.JZY000, s.JZRQ00") + parts + Utf8(", ") +
            tables::SettlementDays::source(Utf8("s")) + Utf8(" AS SRC, ") + tables::SettlementDays::sign(Utf8("s")) +
            Utf8(" AS SIGN FROM SF_JZB000 s") + where + Utf8("), i AS (") + tables::SettlementDays::figures(Utf8("c")) +
            Utf8(") SELECT ") + select + Utf8(" FROM c LEFT JOIN i ON i.JZDH00 = c.JZDH00 LEFT JOIN (") + names +
            Utf8(") n ON n.T = TRIM(c.YBLB00)");
    return q;
}

// SP_SF_MZSRYB_RBB000: the first batch of the insured settlement report, one row per insured
// settlement (see settlementReportCondition): GHRQ00 the centre's name, BEIZHU the sub-centre's
// (its own type's), GHKS01 the patient, GHKS02 the cashier, GHKS03-09 and 12-15 the payment parts
// (self-paid, personal account, pooled fund, commercial account and fund, account charge,
// reduction, commercial insurance, commercial fund, health-care fund, civil-servant subsidy),
// GHKS10 the drug fee (invoice items named with "药"), GHKS16-37 the invoice items 1 to 22,
// GHKS51/52 the health and mutual-aid accounts (YBYL11, YBYL13), GHKS98 the registration
// department (the one that ordered the first fee line of its bills), GHKS99 the settlement date,
// XMHJ00 the total; then one row "合计" over all of them. An item column, and the drug fee, stay
// empty on a settlement without such an item.
// SP_SF_MZSRYB_JZBRMX: the second batch: DYID00 1 one row per settlement as above but GHKS99 the
// settlement number and GHKS21-49 the invoice items 1 to 29; DYID00 2 one row per registration
// department (BEIZHU its name, GHKS98 its number): the sums, GHKS53 the drug fee, GHKS54 the
// visits (a settlement 1, a reversal -1), GHKS55 the drug share of the total and GHKS56 the total
// per visit, both rounded to the fen.
// The settlements' rows are written by one statement; the few summary rows after them.
void insuredSettlementReport(ProcCall& call, bool secondBatch)
{
    db::Connection& db = call.db();
    InsuredPeriod p;
    if (!readPeriod(call, p, true))
        return;
    std::optional<SettlementRowsQuery> q = settlementRowsQuery(db, inputsOf(call), secondBatch);
    const qint64 batch = db.nextValue(Utf8("SQ_BM_GHKSTJ_ID0000"));
    db::Params binds = q->binds;
    binds.push_back({Utf8("batch"), batch});
    const QStringList& amounts = q->amounts;
    db.exec(Utf8("INSERT INTO BM_GHKSTJ (") + q->columns + Utf8(") ") + q->sql, binds);

    // The summary rows: the total of the first batch, the departments of the second.
    QString sums;
    for (const QString& column : amounts)
        sums += Utf8(", SUM(a.") + column + Utf8(") AS ") + column;
    const auto summed = [&](const db::Row& r) {
        std::map<QString, Money> out;
        for (const QString& column : amounts)
            if (!r.isNull(column))
                out[column] = r.money(column);
        return out;
    };
    const db::Params mine = Binds({{"id", batch}});
    const qint64 rows = db.queryValue(Utf8("SELECT COUNT(*) FROM BM_GHKSTJ WHERE ID0000 = :id"), mine).toInt();
    GhkstjRows out(db, batch, rows + 1);
    if (!secondBatch) {
        if (rows > 0)
            for (const db::Row& r : db.query(Utf8("SELECT COUNT(*) AS N") + sums + Utf8(" FROM BM_GHKSTJ a WHERE a.ID0000 = :id"), mine))
                out.add({{Utf8("GHRQ00"), Utf8("合计")}, {Utf8("BEIZHU"), QString()}}, summed(r));
    } else {
        std::map<qint64, QString> departmentNames;
        for (const db::Row& r : db.query(Utf8("SELECT BMBH00, BMMC00 FROM BM_BMBM00")))
            departmentNames[r.integer(u"BMBH00")] = r.str(u"BMMC00").trimmed();
        for (const db::Row& r : db.query(Utf8("SELECT a.GHKS98 AS KS, SUM(") + tables::SettlementDays::sign(Utf8("j")) + Utf8(") AS VISITS") + sums +
                                             Utf8(" FROM BM_GHKSTJ a JOIN SF_JZB000 j ON j.JZDH00 = a.GHKS99 WHERE a.ID0000 = :id "
                                                  "GROUP BY a.GHKS98 ORDER BY a.GHKS98"),
                                         mine)) {
            const qint64 dept = r.integer(u"KS"), visits = r.integer(u"VISITS");
            std::map<QString, Money> s = summed(r);
            const Money all = s[Utf8("XMHJ00")], drug = s[Utf8("GHKS10")];
            s[Utf8("GHKS53")] = drug;
            s[Utf8("GHKS54")] = Money::fromFen(100 * visits);
            s[Utf8("GHKS55")] = all.isZero() ? Money() : Money::fromUnits(roundedDiv(__int128(drug.units()) * Money::Scale, all.units())).rounded(2);
            s[Utf8("GHKS56")] = visits == 0 ? Money() : Money::fromUnits(roundedDiv(all.units(), visits)).rounded(2);
            out.add({{Utf8("DYID00"), 2}, {Utf8("GHRQ00"), QString()}, {Utf8("BEIZHU"), departmentNames.count(dept) ? departmentNames[dept] : QString()},
                     {Utf8("GHKS98"), dept}},
                    s);
        }
    }
    out.write();
    call.out(Utf8("AD_ID0000"), batch);
}

} // namespace

std::optional<tables::Fragment> insuredSettlementRows(db::Connection& db, const ProcInput& input)
{
    // Ordered by the settlement's number itself: numbering the rows would cost a sort of its own.
    std::optional<SettlementRowsQuery> q = settlementRowsQuery(db, input, false, false);
    if (!q)
        return std::nullopt;
    tables::Fragment f{q->sql, q->binds};
    f.params.push_back({Utf8("batch"), qint64(0)});
    return f;
}

void registerInsuranceReportProcedures(Registry& r)
{
    for (const auto& [name, second] : {std::pair{"SP_SF_MZSRYB_RBB000", false}, {"SP_SF_MZSRYB_JZBRMX", true}})
        r.procedure({Utf8(name),
                     withMessages({inParam("AS_KSRQ00"), inParam("AS_JSRQ00"), inParam("AS_KSSJ00"), inParam("AS_JSSJ00"),
                                   inParam("AS_CZYXM0", Utf8("0")), inParam("AS_YBZXMC", Utf8("0")), inParam("AS_TJBZ00", Utf8("0")),
                                   outParam("AD_ID0000"), inParam("AS_SFRQYS", Utf8("N")), inParam("as_BRYBZX", Utf8("-1")),
                                   inParam("as_YYID00", Utf8("0")), inParam("as_TJFS00", Utf8("0"))}),
                     [second = second](ProcCall& call) { insuredSettlementReport(call, second); }, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_YBBRJS_BB0NEW"),
                 withMessages({inParam("AS_KSRQ00"), inParam("AS_JSRQ00"), inParam("AS_KSSJ00"), inParam("AS_JSSJ00"),
                               inParam("AS_CZYXM0", Utf8("0")), inParam("AS_YBZXMC", Utf8("0")), inParam("AS_YYID00", Utf8("0")),
                               inParam("AS_ZTJS00"), outParam("AD_ID0000")}),
                 insuredPatientSettlements, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_YBBRFY_TJBB00"),
                 withMessages({inParam("AS_KSRQ00"), inParam("AS_JSRQ00"), inParam("AS_KSSJ00"), inParam("AS_JSSJ00"),
                               inParam("AS_YBLB00", Utf8("所有医保")), outParam("AD_ID0000")}),
                 insuredFeeKinds, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_YBBRFY"),
                 withMessages({inParam("AS_KSRQ00"), inParam("AS_JSRQ00"), inParam("AS_KSBH00", Utf8("-1")), inParam("AS_YBLB00", Utf8("-1")),
                               inParam("AS_YBMC00"), outParam("AD_ID0000"), inParam("AS_KSSJ00"), inParam("AS_JSSJ00")}),
                 insuredMonthlyAverages, db::ProcAccess::Writes});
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
