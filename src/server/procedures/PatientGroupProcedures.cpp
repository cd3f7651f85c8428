#include "InvoiceBook.h"
#include "NumberedRows.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/HandIns.h"
#include "server/tables/IncomeLines.h"
#include "server/tables/PatientGroups.h"

#include <QDate>
#include <functional>
#include <map>
#include <set>

// The statistics of the special patient groups, the settled fees per patient, the deposit audit
// and the fee control table. Each writes its batch under a new batch number and changes nothing
// else; the caller reads the batch and undoes it.
//
// A group's fees are the fee lines (tables::IncomeLines, at the line's charge time) of the bills
// charged under one of the group's fee classes (tables::PatientGroups), one row per patient; a
// line's column is its invoice item's two-digit number (BM_FPXM00.BH0000) or its accounting
// item's serial (BM_PARAMS.XLH000); a line without a column counts in the row total only.
namespace his::server {

namespace {

using db::ProcCall;
using tables::IncomeLines;

struct GroupPatientRow {
    std::map<int, Money> columns;
    Money total, selfPaid, charged;
    std::set<qint64> invoices;
};

// The period of a statistic's inputs (times default to the whole days); nothing, with the refusal
// sent, when it is not well formed.
std::optional<tables::HandIns::Period> readPeriod(ProcCall& call)
{
    tables::HandIns::Period p{call.str(Utf8("AS_KSRQ00")).trimmed(), call.str(Utf8("AS_KSSJ00")).trimmed(),
                              call.str(Utf8("AS_JSRQ00")).trimmed(), call.str(Utf8("AS_JSSJ00")).trimmed()};
    if (p.fromTime.isEmpty())
        p.fromTime = Utf8("00:00:00");
    if (p.toTime.isEmpty())
        p.toTime = Utf8("23:59:59");
    if (!tables::HandIns::isDate(p.fromDate) || !tables::HandIns::isDate(p.toDate)
        || tables::HandIns::normalTime(p.fromTime) != p.fromTime || tables::HandIns::normalTime(p.toTime) != p.toTime) {
        call.refuse(Utf8("统计时间不正确!"), Utf8("%1 %2 %3 %4").arg(p.fromDate, p.fromTime, p.toDate, p.toTime));
        return std::nullopt;
    }
    return p;
}

// part in per cent of whole, to two decimals; none when whole is zero.
std::optional<Money> percentOf(Money part, Money whole)
{
    const auto r = tables::moneyRatio(part * 100, whole);
    return r ? std::optional(r->rounded(2)) : std::nullopt;
}

// The two dates of a statistic of whole days; nothing, with the refusal sent, when one is not a date.
std::optional<std::pair<QString, QString>> readDays(ProcCall& call)
{
    call.out(Utf8("AD_ID0000"), 0);
    const QString from = call.str(Utf8("AS_KSRQ00")).trimmed(), to = call.str(Utf8("AS_JSRQ00")).trimmed();
    if (!tables::HandIns::isDate(from) || !tables::HandIns::isDate(to)) {
        call.refuse(Utf8("统计日期不正确!"), Utf8("AS_KSRQ00=%1 AS_JSRQ00=%2").arg(from, to));
        return std::nullopt;
    }
    return std::pair{from, to};
}

int columnNumber(const db::Row& r, const char* field, int last)
{
    bool ok = false;
    const int n = r.str(QString::fromLatin1(field)).trimmed().toInt(&ok);
    return ok && n >= 1 && n <= last ? n : 0;
}

struct GroupChoices {
    QString group;
    tables::HandIns::Period period;
    bool byAccounting = false;
    QString accountingCode;   // the chosen accounting item: it and the items below it
    QString cashierName;
    int lastColumn = 80;
};

// The group's fee lines per patient and column.
std::map<qint64, GroupPatientRow> groupFees(db::Connection& db, const GroupChoices& c)
{
    IncomeLines::Filter f;
    f.period = c.period;
    f.cashierName = c.cashierName;
    tables::Fragment w = IncomeLines::where(f, Utf8("grp")) && tables::PatientGroups::feeClassIn(c.group, Utf8("b.BRFB00"), Utf8("grp_tsrq"));
    if (c.byAccounting && !c.accountingCode.isEmpty())
        w = w && tables::Fragment{IncomeLines::accountingCode() + Utf8(" LIKE :grp_hs"), Binds({{"grp_hs", c.accountingCode + u'%'}})};
    const QString column = c.byAccounting ? Utf8("pa.XLH000") : IncomeLines::invoiceCode();
    const QString sql = Utf8("SELECT b.BRID00 AS BRID00, ") + column + Utf8(" AS COL, SUM(m.HJJE00) AS HJ, SUM(") +
                        IncomeLines::amount(IncomeLines::FeeKind::SelfPaid) + Utf8(") AS ZF, SUM(") + IncomeLines::amount(IncomeLines::FeeKind::Charged) + Utf8(") AS JZ FROM ") +
                        IncomeLines::from() +
                        (c.byAccounting ? Utf8(" LEFT JOIN BM_PARAMS pa ON pa.BH0000 = ") + IncomeLines::accountingCode() : QString()) +
                        Utf8(" WHERE ") + w.sql + Utf8(" GROUP BY b.BRID00, ") + column;
    std::map<qint64, GroupPatientRow> rows;
    for (const db::Row& r : db.query(sql, w.params)) {
        GroupPatientRow& row = rows[r.integer(u"BRID00")];
        const Money amount = r.money(u"HJ");
        row.total += amount;
        row.selfPaid += r.money(u"ZF");
        row.charged += r.money(u"JZ");
        if (const int n = columnNumber(r, "COL", c.lastColumn))
            row.columns[n] += amount;
    }
    // The invoices (a bill's settlement's receipt) of the lines counted.
    for (const db::Row& r : db.query(Utf8("SELECT DISTINCT b.BRID00, j.PJH000 FROM ") + IncomeLines::from() +
                                         Utf8(" JOIN SF_JZB000 j ON j.JZDH00 = b.JZDH00 WHERE COALESCE(j.PJH000, 0) > 0 AND ") + w.sql,
                                     w.params))
        rows[r.integer(u"BRID00")].invoices.insert(r.integer(u"PJH000"));
    return rows;
}

void writePatientRows(db::Connection& db, qint64 batch, const std::map<qint64, GroupPatientRow>& rows, std::optional<qint64> totalKey,
                      bool withParts)
{
    GroupPatientRow total;
    std::set<qint64> invoices;
    const auto write = [&](qint64 key, const GroupPatientRow& row, qint64 invoiceCount) {
        std::map<int, Money> numbered = row.columns;
        if (withParts) {
            numbered[78] = row.selfPaid;
            numbered[79] = row.charged;
            numbered[80] = Money::fromYuan(invoiceCount);
        }
        insertNumberedRow(db, Utf8("BM_YYSFTJ"), Utf8("SFXM"),
                          {{Utf8("ID0000"), batch}, {Utf8("BMBH00"), key}, {Utf8("XMHJ00"), row.total}}, numbered);
    };
    for (const auto& [patient, row] : rows) {
        write(patient, row, qint64(row.invoices.size()));
        for (const auto& [n, amount] : row.columns)
            total.columns[n] += amount;
        total.total += row.total;
        total.selfPaid += row.selfPaid;
        total.charged += row.charged;
        invoices.insert(row.invoices.begin(), row.invoices.end());
    }
    if (totalKey)
        write(*totalKey, total, qint64(invoices.size()));
}

// SP_SF_MZCSSR_BB0000 (the charity patients, SFXM01..35), SP_SF_BRLXBRTJ (the retired cadres)
// and SP_SF_BRWSZLTJ (the foreign-affairs patients, SFXM01..20 and SFXM80, a totals row
// 999999999): the group's fees per patient by invoice item.
void groupByInvoiceItem(ProcCall& call, const QString& group, int lastColumn, std::optional<qint64> totalKey)
{
    db::Connection& db = call.db();
    call.out(Utf8("AD_ID0000"), 0);
    const auto period = readPeriod(call);
    if (!period)
        return;
    GroupChoices c;
    c.group = group;
    c.period = *period;
    c.lastColumn = lastColumn;
    std::map<qint64, GroupPatientRow> rows = groupFees(db, c);
    if (lastColumn == 80)   // the twins' columns: 01 to 20 and 80
        for (auto& [patient, row] : rows)
            std::erase_if(row.columns, [](const auto& e) { return e.first > 20 && e.first != 80; });
    const qint64 batch = db.nextValue(Utf8("SQ_BM_YYSFTJ_ID0000"));
    writePatientRows(db, batch, rows, totalKey, false);
    call.out(Utf8("AD_ID0000"), batch);
}

// The accounting item a text "name(code)" of the item list names; empty when none does.
QString accountingItemCode(db::Connection& db, const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t == u"所有项目")
        return {};
    const db::ResultSet r = db.query(Utf8("SELECT BH0000 FROM BM_PARAMS WHERE TRIM(XMMC00) || '(' || TRIM(BH0000) || ')' = :t"),
                                     Binds({{"t", t}}));
    return r.empty() ? Utf8("-") : r.first().str(u"BH0000").trimmed();
}

// SP_SF_ZGJSFY_TJBB00: the staff and dependants' fees per patient by invoice item (AS_XXLB00 "0")
// or accounting item ("1", narrowed to AS_HSXMMC and the items below it), SFXM78 the self-paid
// part, SFXM79 the part charged to the account, SFXM80 the invoices; AS_CZYXM0 a cashier by name
// ("0" every cashier); a totals row 9999999999.
void staffDependants(ProcCall& call)
{
    db::Connection& db = call.db();
    call.out(Utf8("AD_ID0000"), 0);
    const auto period = readPeriod(call);
    if (!period)
        return;
    GroupChoices c;
    c.group = tables::PatientGroups::StaffDependants;
    c.period = *period;
    c.lastColumn = 77;
    c.byAccounting = call.str(Utf8("AS_XXLB00")).trimmed() == u"1";
    if (c.byAccounting)
        c.accountingCode = accountingItemCode(db, call.str(Utf8("AS_HSXMMC")));
    const QString cashier = call.str(Utf8("AS_CZYXM0")).trimmed();
    if (cashier != u"0")
        c.cashierName = cashier;
    const qint64 batch = db.nextValue(Utf8("SQ_BM_YYSFTJ_ID0000"));
    writePatientRows(db, batch, groupFees(db, c), 9999999999LL, true);
    call.out(Utf8("AD_ID0000"), batch);
}

// SP_SF_SRSK00_BB0000: the deposit account's payments of the days (SF_BRJFB0, account class 1)
// as audit items in BM_XMTJ00: receipts, refunds, their net, then the net of each payment mode.
void depositAudit(ProcCall& call)
{
    db::Connection& db = call.db();
    const auto days = readDays(call);
    if (!days)
        return;
    const QString from = days->first, to = days->second;
    const db::Params period = Binds({{"ksrq", from}, {"jsrq", to}});
    const QString where = Utf8(" FROM SF_BRJFB0 WHERE JFLBID = 1 AND JFRQ00 >= :ksrq AND JFRQ00 <= :jsrq");
    const db::Row sums = db.query(Utf8("SELECT SUM(CASE WHEN JFJE00 > 0 THEN JFJE00 ELSE 0 END) AS SK, "
                                       "SUM(CASE WHEN JFJE00 < 0 THEN JFJE00 ELSE 0 END) AS TK, SUM(JFJE00) AS JE") + where,
                                  period)
                             .first();
    const qint64 batch = db.nextValue(Utf8("SQ_BM_XMTJ00_ID0000"));
    int order = 0;
    const auto item = [&](const QString& name, const Money& amount) {
        db.exec(Utf8("INSERT INTO BM_XMTJ00 (ID0000, XMBH00, XMMC00, XMJE00) VALUES (:id, :bh, :mc, :je)"),
                Binds({{"id", batch}, {"bh", ++order}, {"mc", name}, {"je", amount}}));
    };
    item(Utf8("预交金收款合计"), sums.money(u"SK"));
    item(Utf8("预交金退款合计"), sums.money(u"TK"));
    item(Utf8("预交金收退净额"), sums.money(u"JE"));
    for (const db::Row& r : db.query(Utf8("SELECT ZFFS00, MAX(ZFFSMC) AS MC, SUM(JFJE00) AS JE") + where +
                                         Utf8(" GROUP BY ZFFS00 ORDER BY ZFFS00"),
                                     period))
        item(Utf8("其中:") + (r.str(u"MC").trimmed().isEmpty() ? Utf8("其他") : r.str(u"MC").trimmed()), r.money(u"JE"));
    call.out(Utf8("AD_ID0000"), batch);
}

// SP_SF_JSBRFY_BB0000: the fees the period's settlements settled, per patient: by invoice item
// (AS_XXLB00 "0") or by accounting item of level AS_HSXMLB ("1" the first two characters of the
// code, "2" the whole code; each code's column and code in BM_GHKSTJ_KSDY00), SFXM96 the drug
// lines' share of the total in per cent, SFXM97 self-paid, SFXM98 charged, SFXM99 public fee;
// narrowed to the registration department's name AS_KSMC00 ("所有科室" all), the settlement's
// insurance type AS_BRLB00 ("-1" all) and its cashier's name AS_CZYXM0 (blank all); a totals row
// 9999999999 labelled "合计".
void settledFees(ProcCall& call)
{
    db::Connection& db = call.db();
    call.out(Utf8("AD_ID0000"), 0);
    const auto period = readPeriod(call);
    if (!period)
        return;
    const bool byAccounting = call.str(Utf8("AS_XXLB00")).trimmed() == u"1";
    const bool secondLevel = call.str(Utf8("AS_HSXMLB")).trimmed() == u"2";
    tables::Fragment w = tables::HandIns::within(*period, Utf8("j.JZRQ00"), Utf8("j.JZSJ00"), Utf8("js"));
    const auto add = [&w](const char* sql, const char* name, const QString& value) { w = w && tables::Fragment{Utf8(sql), Binds({{name, value}})}; };
    if (const QString dept = call.str(Utf8("AS_KSMC00")).trimmed(); !dept.isEmpty() && dept != u"所有科室")
        add("v.GHKS00 IN (SELECT BMBH00 FROM BM_BMBM00 WHERE TRIM(BMMC00) = :js_ks)", "js_ks", dept);
    if (const QString type = call.str(Utf8("AS_BRLB00")).trimmed(); !type.isEmpty() && type != u"-1")
        add("TRIM(j.YBLB00) = :js_lb", "js_lb", type);
    if (const QString cashier = call.str(Utf8("AS_CZYXM0")).trimmed(); !cashier.isEmpty() && cashier != u"0")
        add("j.CZYXM0 = :js_czy", "js_czy", cashier);
    const QString from = Utf8(" FROM SF_JZB000 j LEFT JOIN SF_BRXXB0 v ON v.GHID00 = j.MZID00 WHERE ");
    struct Patient {
        QString registration, name, certificate;
        GroupPatientRow fees;
        Money drugs, publicFee;
    };
    std::map<qint64, Patient> patients;
    for (const db::Row& r : db.query(Utf8("SELECT j.BRID00, MIN(v.GHH000) AS GHH000, SUM(j.ZFJE00) AS ZF, SUM(j.JZJE00) AS JZ, SUM(j.GFJE00) AS GF") +
                                         from + w.sql + Utf8(" GROUP BY j.BRID00"),
                                     w.params)) {
        Patient& p = patients[r.integer(u"BRID00")];
        p.registration = r.str(u"GHH000");
        p.fees.selfPaid = r.money(u"ZF");
        p.fees.charged = r.money(u"JZ");
        p.publicFee = r.money(u"GF");
    }
    const QString code = byAccounting ? (secondLevel ? IncomeLines::accountingCode() : Utf8("SUBSTR(") + IncomeLines::accountingCode() + Utf8(", 1, 2)"))
                                      : IncomeLines::invoiceCode();
    std::map<QString, int> accountingColumns;   // code -> column, in code order
    std::map<qint64, std::map<QString, Money>> byCode;
    for (const db::Row& r : db.query(Utf8("SELECT j.BRID00, ") + code + Utf8(" AS COL, SUM(m.HJJE00) AS HJ, "
                                          "SUM(CASE WHEN m.XMBH00 >= 9999999990 THEN m.HJJE00 ELSE 0 END) AS YP FROM ") +
                                         IncomeLines::from() + Utf8(" JOIN SF_JZB000 j ON j.JZDH00 = b.JZDH00 LEFT JOIN SF_BRXXB0 v ON v.GHID00 = j.MZID00 WHERE ") +
                                         w.sql + Utf8(" GROUP BY j.BRID00, ") + code + Utf8(" ORDER BY 2"),
                                     w.params)) {
        Patient& p = patients[r.integer(u"BRID00")];
        p.fees.total += r.money(u"HJ");
        p.drugs += r.money(u"YP");
        if (byAccounting) {
            if (const QString c = r.str(u"COL").trimmed(); !c.isEmpty()) {
                accountingColumns.emplace(c, 0);   // numbered below, in code order
                byCode[r.integer(u"BRID00")][c] += r.money(u"HJ");
            }
            continue;
        }
        if (const int n = columnNumber(r, "COL", 80))
            p.fees.columns[n] += r.money(u"HJ");
    }
    const qint64 batch = db.nextValue(Utf8("SQ_BM_YYSFTJ_ID0000"));
    if (byAccounting) {
        // The codes' columns in code order, at most 80; the amounts read again by code.
        int n = 0;
        for (auto& [c, column] : accountingColumns) {
            column = ++n <= 80 ? n : 0;
            if (column)
                db.exec(Utf8("INSERT INTO BM_GHKSTJ_KSDY00 (ID0000, BH0000, GHKSMC) VALUES (:id, :bh, :mc)"),
                        Binds({{"id", batch}, {"bh", QStringLiteral("%1").arg(column, 2, 10, QLatin1Char('0'))}, {"mc", c}}));
        }
        for (const auto& [patient, codes] : byCode)
            for (const auto& [c, amount] : codes)
                if (const int column = accountingColumns[c])
                    patients[patient].fees.columns[column] += amount;
    }
    for (const db::Row& r : db.query(Utf8("SELECT BRID00, BRXM00, BRGFZH FROM BM_BRXXB0 WHERE BRID00 IN (SELECT j.BRID00") + from + w.sql +
                                         u')',
                                     w.params)) {
        Patient& p = patients[r.integer(u"BRID00")];
        p.name = r.str(u"BRXM00");
        p.certificate = r.str(u"BRGFZH");
    }
    Patient total;
    total.registration = Utf8("合计");
    const auto write = [&](qint64 key, const Patient& p) {
        std::map<int, Money> numbered = p.fees.columns;
        if (const auto share = percentOf(p.drugs, p.fees.total))
            numbered[96] = *share;
        numbered[97] = p.fees.selfPaid;
        numbered[98] = p.fees.charged;
        numbered[99] = p.publicFee;
        insertNumberedRow(db, Utf8("BM_YYSFTJ"), Utf8("SFXM"),
                          {{Utf8("ID0000"), batch}, {Utf8("BMBH00"), key}, {Utf8("BZSM01"), p.registration}, {Utf8("BZSM02"), p.name},
                           {Utf8("BZSM03"), p.certificate}, {Utf8("XMHJ00"), p.fees.total}},
                          numbered);
    };
    for (const auto& [id, p] : patients) {
        write(id, p);
        for (const auto& [n, amount] : p.fees.columns)
            total.fees.columns[n] += amount;
        total.fees.total += p.fees.total;
        total.fees.selfPaid += p.fees.selfPaid;
        total.fees.charged += p.fees.charged;
        total.publicFee += p.publicFee;
        total.drugs += p.drugs;
    }
    write(9999999999LL, total);
    call.out(Utf8("AD_ID0000"), batch);
}

// SP_SF_YLFYKZQK: the fee control table's lines (BMBH00 the line number, BMMC00 its name, SJYSXM
// its unit, SFXM01 the period's value, SFXM02 the accumulated value: from the first of the year
// by month (as_TJFS00 "0"), from the first of the month by day ("1"), to the period's end).
// Outpatient lines from the fee lines (of the branch's departments when as_YYID00 is not "0"),
// inpatient lines from the inpatient settlements; the entry lines (3, 4, 8, 9, 19, 23) start at
// zero; the ratio lines the window recomputes are left empty, line 13 holds the drug share and
// lines 14 and 28 the refunds' share in per cent (empty when there is no income).
void feeControl(ProcCall& call)
{
    db::Connection& db = call.db();
    const auto days = readDays(call);
    if (!days)
        return;
    const QString from = days->first, to = days->second;
    const bool byDay = call.str(Utf8("as_TJFS00")).trimmed() == u"1";
    const QString branch = call.str(Utf8("as_YYID00")).trimmed();
    const QDate end = QDate::fromString(to, Utf8("yyyyMMdd"));
    const QString accumulatedFrom = (byDay ? QDate(end.year(), end.month(), 1) : QDate(end.year(), 1, 1)).toString(Utf8("yyyyMMdd"));
    struct Figures {
        Money income, drugs, reduced, charged, refunded, visits, refundVisits, inpatient, inpatientReduced, inpatientCharged,
            inpatientRefunded, discharges, dischargesReversed;
    };
    const auto figures = [&](const QString& first, const QString& last) {
        Figures f;
        IncomeLines::Filter filter;
        filter.period = {first, Utf8("00:00:00"), last, Utf8("23:59:59")};
        if (!branch.isEmpty() && branch != u"0")
            filter.branch = branch;
        const tables::Fragment w = IncomeLines::where(filter, Utf8("kz"));
        const db::Row out = db.query(Utf8("SELECT SUM(m.HJJE00) AS HJ, SUM(CASE WHEN m.XMBH00 >= 9999999990 THEN m.HJJE00 ELSE 0 END) AS YP, "
                                          "SUM(COALESCE(m.JMJE00, 0)) AS JM, SUM(COALESCE(m.JZJE00, 0) + COALESCE(m.GFJE00, 0)) AS JZ, "
                                          "SUM(CASE WHEN m.HJJE00 < 0 THEN m.HJJE00 ELSE 0 END) AS TF, COUNT(DISTINCT b.MZID00) AS RC, "
                                          "COUNT(DISTINCT CASE WHEN b.HJJE00 < 0 THEN b.MZID00 END) AS TR FROM ") +
                                         IncomeLines::from() + Utf8(" WHERE ") + w.sql,
                                     w.params)
                               .first();
        f.income = out.money(u"HJ");
        f.drugs = out.money(u"YP");
        f.reduced = out.money(u"JM");
        f.charged = out.money(u"JZ");
        f.refunded = out.money(u"TF");
        f.visits = Money::fromYuan(out.integer(u"RC"));
        f.refundVisits = Money::fromYuan(out.integer(u"TR"));
        const db::Row in = db.query(Utf8("SELECT SUM(HJJE00) AS HJ, SUM(CASE WHEN HJJE00 < 0 THEN HJJE00 ELSE 0 END) AS TF, "
                                         "SUM(CASE WHEN CXJZDH = 0 THEN 1 ELSE 0 END) AS CY, SUM(CASE WHEN CXJZDH <> 0 THEN 1 ELSE 0 END) AS CX "
                                         "FROM ZY_JZB000 WHERE JZRQ00 >= :k AND JZRQ00 <= :j"),
                                    Binds({{"k", first}, {"j", last}}))
                               .first();
        f.inpatient = in.money(u"HJ");
        f.inpatientRefunded = in.money(u"TF");
        f.discharges = Money::fromYuan(in.integer(u"CY"));
        f.dischargesReversed = Money::fromYuan(in.integer(u"CX"));
        return f;
    };
    const Figures v = figures(from, to), a = figures(accumulatedFrom, to);
    struct Line {
        int no;
        const char* name;
        const char* unit;
        std::function<std::optional<Money>(const Figures&)> value;
    };
    const auto zero = [](const Figures&) { return std::optional<Money>(Money()); };
    const auto none = [](const Figures&) { return std::optional<Money>(); };
    const auto share = [](Money part, Money whole) { return percentOf(part, whole); };
    const Line lines[] = {
        {1, "门诊医疗收入", "元", [](const Figures& f) { return std::optional(f.income); }},
        {2, "其中:门诊药品收入", "元", [](const Figures& f) { return std::optional(f.drugs); }},
        {3, "门诊体检收入", "元", zero},
        {4, "门诊其他收入", "元", zero},
        {5, "门诊减免金额", "元", [](const Figures& f) { return std::optional(f.reduced); }},
        {6, "门诊记账金额", "元", [](const Figures& f) { return std::optional(f.charged); }},
        {7, "门诊退费金额", "元", [](const Figures& f) { return std::optional(f.refunded); }},
        {8, "门诊药事服务费", "元", zero},
        {9, "门诊其他调整", "元", zero},
        {10, "门诊人次", "人次", [](const Figures& f) { return std::optional(f.visits); }},
        {11, "门诊退费人次", "人次", [](const Figures& f) { return std::optional(f.refundVisits); }},
        {12, "门诊次均费用", "元", none},
        {13, "门诊药品比例", "%", [share](const Figures& f) { return share(f.drugs, f.income); }},
        {14, "门诊退费比例", "%", [share](const Figures& f) { return share(-f.refunded, f.income); }},
        {15, "门诊实际次均费用", "元", none},
        {16, "住院部分", "", none},
        {17, "住院医疗收入", "元", [](const Figures& f) { return std::optional(f.inpatient); }},
        {18, "其中:住院药品收入", "元", zero},
        {19, "住院其他收入", "元", zero},
        {20, "住院减免金额", "元", [](const Figures& f) { return std::optional(f.inpatientReduced); }},
        {21, "住院记账金额", "元", [](const Figures& f) { return std::optional(f.inpatientCharged); }},
        {22, "住院退费金额", "元", [](const Figures& f) { return std::optional(f.inpatientRefunded); }},
        {23, "住院其他调整", "元", zero},
        {24, "出院人次", "人次", [](const Figures& f) { return std::optional(f.discharges); }},
        {25, "出院冲销人次", "人次", [](const Figures& f) { return std::optional(f.dischargesReversed); }},
        {26, "住院次均费用", "元", none},
        {27, "住院药品比例", "%", none},
        {28, "住院退费比例", "%", [share](const Figures& f) { return share(-f.inpatientRefunded, f.inpatient); }},
        {29, "住院实际次均费用", "元", none},
    };
    const qint64 batch = db.nextValue(Utf8("SQ_BM_YYSFTJ_ID0000"));
    for (const Line& l : lines) {
        const auto value = [](const std::optional<Money>& m) { return m ? db::Value(*m) : db::Value(); };
        db.exec(Utf8("INSERT INTO BM_YYSFTJ (ID0000, BMBH00, BMMC00, SJYSXM, SFXM01, SFXM02) VALUES (:id, :no, :mc, :dw, :v, :a)"),
                Binds({{"id", batch}, {"no", l.no}, {"mc", Utf8(l.name)}, {"dw", Utf8(l.unit)}, {"v", value(l.value(v))}, {"a", value(l.value(a))}}));
    }
    call.out(Utf8("AD_ID0000"), batch);
}

} // namespace

void registerPatientGroupProcedures(Registry& r)
{
    const auto period = [](std::vector<db::ProcParam> more) {
        std::vector<db::ProcParam> p{inParam("AS_KSRQ00"), inParam("AS_KSSJ00"), inParam("AS_JSRQ00"), inParam("AS_JSSJ00")};
        p.insert(p.end(), more.begin(), more.end());
        p.push_back(outParam("AD_ID0000"));
        return withMessages(std::move(p));
    };
    r.procedure({Utf8("SP_SF_MZCSSR_BB0000"), period({}),
                 [](ProcCall& call) { groupByInvoiceItem(call, tables::PatientGroups::Charity, 35, std::nullopt); }, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_BRLXBRTJ"), period({}),
                 [](ProcCall& call) { groupByInvoiceItem(call, tables::PatientGroups::RetiredCadres, 80, 999999999LL); }, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_BRWSZLTJ"), period({}),
                 [](ProcCall& call) { groupByInvoiceItem(call, tables::PatientGroups::ForeignAffairs, 80, 999999999LL); }, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_ZGJSFY_TJBB00"),
                 period({inParam("AS_HSXMMC", Utf8("所有项目")), inParam("AS_CZYXM0", Utf8("0")), inParam("AS_XXLB00", Utf8("0"))}),
                 staffDependants, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_SRSK00_BB0000"), period({}), depositAudit, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_JSBRFY_BB0000"),
                 period({inParam("AS_KSMC00", Utf8("所有科室")), inParam("AS_XXLB00", Utf8("0")), inParam("AS_BRLB00", Utf8("-1")),
                         inParam("AS_HSXMLB", Utf8("1")), inParam("AS_CZYXM0")}),
                 settledFees, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_YLFYKZQK"),
                 withMessages({inParam("AS_KSRQ00"), inParam("AS_JSRQ00"), inParam("as_YYID00", Utf8("0")), inParam("as_TJFS00", Utf8("0")),
                               outParam("AD_ID0000")}),
                 feeControl, db::ProcAccess::Writes});
}

} // namespace his::server
