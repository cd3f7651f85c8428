/*
 * Fills scratch tables with period statistics for four registered procedures. Each handler first
 * sets its batch output to 0 and checks the period, so a refused call returns 0. It then runs
 * grouped queries and gathers their results in a map keyed by staff or department number. Only
 * when the reading is done does it draw a batch number, insert the rows in key order and hand the
 * number back. Three of the four end with a total row, which is written even when nothing was
 * found.
 */
#include "InvoiceBook.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/HandIns.h"
#include "server/tables/LabourFees.h"
#include "server/tables/Registrations.h"

#include <map>
#include <set>

// The workload statistics of the charging staff and the departments' labour fees. Each run writes
// its rows under a new batch number of its scratch table and changes nothing else; the callers
// read the batch and roll it back.
namespace his::server {

using tables::HandIns;
using tables::LabourFees;

namespace {

using db::ProcCall;

// The values are matched to the members of HandIns::Period by position, so they must follow its
// order: start date, start time, end date, end time.
HandIns::Period workPeriodOf(ProcCall& call)
{
    return {call.str(Utf8("AS_KSRQ00")).trimmed(), call.str(Utf8("AS_KSSJ00")).trimmed(), call.str(Utf8("AS_JSRQ00")).trimmed(),
            call.str(Utf8("AS_JSSJ00")).trimmed()};
}

// The times must already have the form that HandIns::normalTime produces; they are refused rather
// than converted, because the handlers pass the period on to HandIns::within unchanged.
bool workPeriodValid(ProcCall& call, const HandIns::Period& p)
{
    if (HandIns::isDate(p.fromDate) && HandIns::isDate(p.toDate) && HandIns::normalTime(p.fromTime) == p.fromTime
        && HandIns::normalTime(p.toTime) == p.toTime)
        return true;
    call.refuse(Utf8("统计时间不正确!"), Utf8("%1 %2 %3 %4").arg(p.fromDate, p.fromTime, p.toDate, p.toTime));
    return false;
}

// A settlement that paid a registration (its bill is a registration's bill).
QString registrationSettlement(const QString& alias)
{
    // The alias is that of the SF_JZB000 row in the surrounding query. One registration bill is
    // enough, so where this is negated a settlement that paid a registration together with other
    // bills is left out whole.
    return Utf8("EXISTS (SELECT 1 FROM SF_BRFY00 rf JOIN SF_BRXXB0 rr ON rr.DJH000 = rf.DJH000 WHERE rf.JZDH00 = %1.JZDH00)").arg(alias);
}

// The branch of an employee's department: "0", "%" or blank for every branch.
tables::Fragment staffOfBranch(const QString& staffColumn, const QString& branch)
{
    // With a real branch the inner join also requires a known employee with a known department;
    // staff lacking either then drop out. The parameter name is fixed, so the fragment fits into a
    // statement once.
    if (branch.isEmpty() || branch == u"0" || branch == u"%")
        return {Utf8("1 = 1"), {}};
    return {Utf8("EXISTS (SELECT 1 FROM BM_YGBM00 wy JOIN BM_BMBM00 wd ON wd.BMBH00 = wy.BMBH00 WHERE wy.YGBH00 = %1 "
                 "AND TRIM(wd.YYID00) = :wbranch)").arg(staffColumn),
            {{Utf8("wbranch"), branch}}};
}

// The name can come back blank, in which case the callers write the staff number instead.
QString workloadStaffName(db::Connection& db, qint64 staff)
{
    return db.queryValue(Utf8("SELECT ZWXM00 FROM BM_YGBM00 WHERE YGBH00 = :id"), Binds({{"id", staff}})).toString().trimmed();
}

// Counts of one cashier, and of the total row. The three insured counts are parts of what was
// charged, and herbal, western and patent together make up the prescriptions.
struct WorkloadCounts {
    qint64 charges = 0, prescriptions = 0, treatments = 0, insuredPatients = 0, insuredPrescriptions = 0, insuredTreatments = 0;
    qint64 herbal = 0, western = 0, patent = 0;
    // Builds the total row; a field added to the struct but not here would stay 0 in it.
    WorkloadCounts& operator+=(const WorkloadCounts& o)
    {
        charges += o.charges;
        prescriptions += o.prescriptions;
        treatments += o.treatments;
        insuredPatients += o.insuredPatients;
        insuredPrescriptions += o.insuredPrescriptions;
        insuredTreatments += o.insuredTreatments;
        herbal += o.herbal;
        western += o.western;
        patent += o.patent;
        return *this;
    }
};

// SP_SF_SFYGZL_EDIT00: per cashier (or the one whose staff number AS_CZYXM0 gives; "0" every
// cashier) of a branch (AS_YYID00, "0" all) what his charges of the period held: the charges
// (settlements other than registrations), their prescriptions and treatment lines, the insured
// patients with their prescriptions and treatment lines, and the prescriptions by drug class
// (herbal, western, patent); one row each and a total row "合计".
void spCashierWorkload(ProcCall& call)
{
    db::Connection& db = call.db();
    // Holds until the end of the run replaces it, so each early return below leaves 0 as the batch
    // number.
    call.out(Utf8("AS_ID0000"), 0);
    const HandIns::Period p = workPeriodOf(call);
    if (!workPeriodValid(call, p))
        return;
    const QString who = call.str(Utf8("AS_CZYXM0")).trimmed();
    bool numeric = false;
    const qint64 only = who.toLongLong(&numeric);
    // toLongLong reports failure for blank text too, but returns 0, which means every cashier;
    // hence blank passes and other text that is not a number is refused.
    if (!who.isEmpty() && !numeric)
        return call.refuse(Utf8("收费员编号不正确!"), Utf8("AS_CZYXM0=") + who);
    // The condition on the settlements is shared by the four queries below, so they cover the same
    // period, branch and cashier.
    tables::Fragment where = HandIns::within(p, Utf8("z.JZRQ00"), Utf8("z.JZSJ00"), Utf8("wl")) &&
                             staffOfBranch(Utf8("z.JZY000"), call.str(Utf8("AS_YYID00")).trimmed());
    if (only != 0)
        where = where && tables::Fragment{Utf8("z.JZY000 = :wonly"), Binds({{"wonly", only}})};
    // Used as a subquery by the later queries. Its own `z` hides the outer `z`, so the condition
    // applies to the inner table and where.params fits them unchanged.
    const QString settlements = Utf8("SELECT z.JZDH00 FROM SF_JZB000 z WHERE NOT ") + registrationSettlement(Utf8("z")) + Utf8(" AND ") + where.sql;
    std::map<qint64, WorkloadCounts> perCashier;
    // Covers each settlement that the other queries select from, so it finds all the cashiers and
    // the later ones just fill in further fields.
    for (const db::Row& r : db.query(Utf8("SELECT z.JZY000, COUNT(*) AS N FROM SF_JZB000 z WHERE NOT ") + registrationSettlement(Utf8("z")) +
                                         Utf8(" AND ") + where.sql + Utf8(" GROUP BY z.JZY000"),
                                     where.params))
        perCashier[r.integer(u"JZY000")].charges = r.integer(u"N");
    // A patient with three insured settlements at one cashier counts once. The total row adds up
    // the cashiers, so a patient who went to two of them counts twice there.
    for (const db::Row& r : db.query(Utf8("SELECT z.JZY000, COUNT(DISTINCT z.BRID00) AS N FROM SF_JZB000 z WHERE z.SFYB00 = 'Y' AND z.JZDH00 IN (") +
                                         settlements + Utf8(") GROUP BY z.JZY000"),
                                     where.params))
        perCashier[r.integer(u"JZY000")].insuredPatients = r.integer(u"N");
    // Prescriptions charged on the cashier's bills, by drug class and insured or not.
    for (const db::Row& r : db.query(Utf8("SELECT z.JZY000, COALESCE(z.SFYB00, 'N') AS YB, COALESCE(TRIM(c.YPDLBH), '0') AS LB, COUNT(*) AS N "
                                          "FROM YF_MZCF00 c JOIN SF_BRFY00 f ON f.DJH000 = c.DJH000 JOIN SF_JZB000 z ON z.JZDH00 = f.JZDH00 "
                                          "WHERE z.JZDH00 IN (") +
                                         settlements + Utf8(") GROUP BY z.JZY000, COALESCE(z.SFYB00, 'N'), COALESCE(TRIM(c.YPDLBH), '0')"),
                                     where.params)) {
        // A cashier can have several rows here, one per insured mark and drug class, so the counts
        // are added up.
        WorkloadCounts& w = perCashier[r.integer(u"JZY000")];
        const qint64 n = r.integer(u"N");
        w.prescriptions += n;
        if (r.str(u"YB").trimmed() == u"Y")
            w.insuredPrescriptions += n;
        // Class 2 is herbal and 1 is patent; anything else, a missing class included, goes to
        // western. Each prescription thus lands in exactly one of the three.
        const QString kind = r.str(u"LB").trimmed();
        (kind == u"2" ? w.herbal : kind == u"1" ? w.patent : w.western) += n;
    }
    for (const db::Row& r : db.query(Utf8("SELECT z.JZY000, COALESCE(z.SFYB00, 'N') AS YB, COUNT(*) AS N FROM ") + LabourFees::feeLineJoins() +
                                         Utf8(" JOIN SF_JZB000 z ON z.JZDH00 = I.JZDH00 WHERE F.MZFPID IN ") + LabourFees::treatmentItems() +
                                         Utf8(" AND z.JZDH00 IN (") + settlements + Utf8(") GROUP BY z.JZY000, COALESCE(z.SFYB00, 'N')"),
                                     where.params)) {
        // Insured and other lines come as separate rows: 30 with mark Y and 50 with N give 80
        // treatments, 30 of them insured.
        WorkloadCounts& w = perCashier[r.integer(u"JZY000")];
        w.treatments += r.integer(u"N");
        if (r.str(u"YB").trimmed() == u"Y")
            w.insuredTreatments += r.integer(u"N");
    }
    const qint64 batch = db.nextValue(Utf8("SQ_BM_SFYGZL_TEMP00_ID0000"));
    int order = 0;
    // The counter is raised inside the binding, so XH0000 follows the order of the calls, and the
    // total written last gets the highest number.
    const auto write = [&](qint64 staff, const QString& kind, const WorkloadCounts& w, const QString& note) {
        db.exec(Utf8("INSERT INTO BM_SFYGZL_TEMP00 (ID0000, XH0000, YGBH00, LB0000, SRLX00, SFRC00, CFSL00, ZLXMSL, YBRS00, YBCFS0, "
                     "YBZLXM, CYS000, XYS000, ZYS000, BZ0000) VALUES (:id, :xh, :yg, '1', :lx, :rc, :cf, :zl, :ybrs, :ybcf, :ybzl, :cy, :xy, "
                     ":zy, :bz)"),
                Binds({{"id", batch}, {"xh", ++order}, {"yg", staff}, {"lx", kind}, {"rc", w.charges}, {"cf", w.prescriptions},
                       {"zl", w.treatments}, {"ybrs", w.insuredPatients}, {"ybcf", w.insuredPrescriptions},
                       {"ybzl", w.insuredTreatments}, {"cy", w.herbal}, {"xy", w.western}, {"zy", w.patent}, {"bz", note}}));
    };
    WorkloadCounts all;
    for (const auto& [staff, w] : perCashier) {
        const QString name = workloadStaffName(db, staff);
        write(staff, name.isEmpty() ? QString::number(staff) : name, w, QString());
        all += w;
    }
    // The total row carries -1 in place of a staff number.
    write(-1, Utf8("合计"), all, QString());
    call.out(Utf8("AS_ID0000"), batch);
}

// SP_SF_BB_SFYGZLTJ: one BM_GHKSTJ row per member of the charging staff with work in the period:
// GHRQ00 the name, XMHJ00 the amount of his settlements, GHKS02 their invoice items, GHKS03 the
// settlements printed on a receipt, GHKS04 the cards given out, GHKS05 the record books sold,
// GHKS06 the insurer's part of his settlements, GHKS07 the payments by bank card.
void spStaffWorkload(ProcCall& call)
{
    db::Connection& db = call.db();
    call.out(Utf8("AD_ID0000"), 0);
    const HandIns::Period p = workPeriodOf(call);
    if (!workPeriodValid(call, p))
        return;
    // The counts are held as whole yuan, so the seven figures have one type and are bound alike.
    struct Figures {
        Money total, invoiceItems, receipts, cards, books, insurer, bankCard;
    };
    // Filled by five queries over different tables. Staff need to appear in just one of them to
    // get a row, so someone who only gave out cards is listed with zeros elsewhere.
    std::map<qint64, Figures> staff;
    // Registrations are included here, unlike in spCashierWorkload, and there is no choice of
    // branch or cashier.
    const tables::Fragment settled = HandIns::within(p, Utf8("z.JZRQ00"), Utf8("z.JZSJ00"), Utf8("sw"));
    // The insurer's two parts are coalesced one by one because NULL plus an amount is NULL, which
    // would lose the other part.
    for (const db::Row& r : db.query(Utf8("SELECT z.JZY000, SUM(COALESCE(z.HJJE00, 0)) AS HJ, SUM(CASE WHEN COALESCE(z.PJH000, 0) <> 0 THEN 1 "
                                          "ELSE 0 END) AS PJ, SUM(COALESCE(z.TCJJZF, 0) + COALESCE(z.GRZHZF, 0)) AS YB FROM SF_JZB000 z WHERE ") +
                                         settled.sql + Utf8(" GROUP BY z.JZY000"),
                                     settled.params)) {
        Figures& f = staff[r.integer(u"JZY000")];
        f.total = r.money(u"HJ");
        f.receipts = Money::fromYuan(r.integer(u"PJ"));
        f.insurer = r.money(u"YB");
    }
    for (const db::Row& r : db.query(Utf8("SELECT z.JZY000, COUNT(*) AS N FROM SF_JZMX00 m JOIN SF_JZB000 z ON z.JZDH00 = m.JZDH00 WHERE ") +
                                         settled.sql + Utf8(" GROUP BY z.JZY000"),
                                     settled.params))
        staff[r.integer(u"JZY000")].invoiceItems = Money::fromYuan(r.integer(u"N"));
    // Record books are recognised by the item name containing "病历". Quantities are summed, not
    // lines, so one line with a quantity of 2 counts as two books.
    for (const db::Row& r : db.query(Utf8("SELECT z.JZY000, SUM(COALESCE(a.XMSL00, 0)) AS N FROM SF_FYMX00 a JOIN SF_BRFY00 f ON f.DJH000 = a.DJH000 "
                                          "JOIN SF_JZB000 z ON z.JZDH00 = f.JZDH00 WHERE a.XMMC00 LIKE :book AND ") +
                                         settled.sql + Utf8(" GROUP BY z.JZY000"),
                                     [&] {
                                         // The shared `settled` is const, so the extra parameter
                                         // goes into a copy. Parameters are matched by name, so
                                         // their order does not matter.
                                         db::Params b = settled.params;
                                         b.push_back({Utf8("book"), Utf8("%病历%")});
                                         return b;
                                     }()))
        staff[r.integer(u"JZY000")].books = r.money(u"N");
    // Cards and bank payments have their own date, time and staff columns, so each gets its own
    // period condition instead of `settled`.
    const tables::Fragment issued = HandIns::within(p, Utf8("c.CZRQ00"), Utf8("c.CZSJ00"), Utf8("sc"));
    for (const db::Row& r : db.query(Utf8("SELECT c.YGBH00, COUNT(*) AS N FROM IC_YWLS00 c WHERE c.YWCZ00 = '1' AND ") + issued.sql +
                                         Utf8(" GROUP BY c.YGBH00"),
                                     issued.params))
        staff[r.integer(u"YGBH00")].cards = Money::fromYuan(r.integer(u"N"));
    const tables::Fragment paid = HandIns::within(p, Utf8("j.JFRQ00"), Utf8("j.JFSJ00"), Utf8("sj"));
    // Credited to the employee who took the payment (JFCZY0), who need not be the cashier of the
    // settlement. Unlike the cards this is an amount, not a count.
    for (const db::Row& r : db.query(Utf8("SELECT j.JFCZY0, SUM(j.JFJE00) AS JE FROM SF_BRJFB0 j WHERE j.ZFFS00 = 8 AND ") + paid.sql +
                                         Utf8(" GROUP BY j.JFCZY0"),
                                     paid.params))
        staff[r.integer(u"JFCZY0")].bankCard = r.money(u"JE");
    const qint64 batch = db.nextValue(Utf8("SQ_BM_GHKSTJ_ID0000"));
    int order = 0;
    // The map is sorted by staff number, which therefore sets XH0000. No total row is written
    // here.
    for (const auto& [no, f] : staff) {
        const QString name = workloadStaffName(db, no);
        ++order;
        db.exec(Utf8("INSERT INTO BM_GHKSTJ (ID0000, XH0000, DYID00, GHRQ00, XMHJ00, GHKS02, GHKS03, GHKS04, GHKS05, GHKS06, GHKS07) "
                     "VALUES (:id, :xh, :xh, :name, :hj, :fp, :pj, :bk, :bl, :yb, :yhk)"),
                Binds({{"id", batch}, {"xh", order}, {"name", name.isEmpty() ? QString::number(no) : name}, {"hj", f.total},
                       {"fp", f.invoiceItems}, {"pj", f.receipts}, {"bk", f.cards}, {"bl", f.books}, {"yb", f.insurer},
                       {"yhk", f.bankCard}}));
    }
    call.out(Utf8("AD_ID0000"), batch);
}

// SP_SF_BB_SFYXJGHTJ: per cashier (BMBH00) the cash his valid registrations of the period took,
// in the column SFXMnn of their registration class nn (0 to 99), XMHJ00 the whole and YPHJ00
// their count; then the total row (BMBH00 9999999999), in the order XH0000.
void spCashRegistrations(ProcCall& call)
{
    db::Connection& db = call.db();
    call.out(Utf8("AD_ID0000"), 0);
    const HandIns::Period p = workPeriodOf(call);
    if (!workPeriodValid(call, p))
        return;
    const tables::Fragment when = HandIns::within(p, Utf8("r.GHRQ00"), Utf8("r.GHSJ00"), Utf8("cr"));
    // perClass holds only the classes that occurred, which keeps the other SFXM columns out of the
    // INSERT.
    struct Line {
        std::map<int, Money> perClass;
        Money total;
        qint64 count = 0;
    };
    std::map<qint64, Line> cashiers;
    Line all;
    // Registrations settled without cash are left out, so YPHJ00 counts those paid at least partly
    // in cash, not all the valid ones.
    for (const db::Row& r : db.query(Utf8("SELECT z.JZY000, r.GHLB00, SUM(COALESCE(z.XJFKJE, 0)) AS JE, COUNT(*) AS N FROM SF_BRXXB0 r "
                                          "JOIN SF_BRFY00 f ON f.DJH000 = r.DJH000 JOIN SF_JZB000 z ON z.JZDH00 = f.JZDH00 "
                                          "WHERE COALESCE(z.XJFKJE, 0) <> 0 AND ") +
                                         tables::Registrations::notCancelled(u"r") + Utf8(" AND ") + when.sql +
                                         Utf8(" GROUP BY z.JZY000, r.GHLB00"),
                                     when.params)) {
        const int cls = int(r.integer(u"GHLB00"));
        Line& l = cashiers[r.integer(u"JZY000")];
        // Adds the row to the cashier and to the grand total in one go. A class outside 0 to 99
        // has no column, so it enters only the total and the count, and the SFXM columns can then
        // add up to less than XMHJ00.
        for (Line* t : {&l, &all}) {
            if (cls >= 0 && cls <= 99)
                t->perClass[cls] += r.money(u"JE");
            t->total += r.money(u"JE");
            t->count += r.integer(u"N");
        }
    }
    // spLabourFees fills the same table and draws from the same sequence, so the batches of the
    // two do not collide.
    const qint64 batch = db.nextValue(Utf8("SQ_BM_YYSFTJ_ID0000"));
    int order = 0;
    const auto write = [&](qint64 who, const Line& l) {
        QString columns = Utf8("ID0000, BMBH00, XH0000, XMHJ00, YPHJ00"), values = Utf8(":id, :bm, :xh, :hj, :n");
        db::Params b = Binds({{"id", batch}, {"bm", who}, {"xh", ++order}, {"hj", l.total}, {"n", l.count}});
        for (const auto& [cls, amount] : l.perClass) {
            // Pads the class to two digits: class 5 goes to SFXM05. The same text serves as the
            // placeholder name, so column and value stay paired.
            const QString column = Utf8("SFXM%1").arg(cls, 2, 10, QLatin1Char('0'));
            columns += Utf8(", ") + column;
            values += Utf8(", :") + column;
            b.push_back({column, amount});
        }
        db.exec(Utf8("INSERT INTO BM_YYSFTJ (") + columns + Utf8(") VALUES (") + values + u')', b);
    };
    for (const auto& [who, l] : cashiers)
        write(who, l);
    write(9999999999LL, all);
    call.out(Utf8("AD_ID0000"), batch);
}

// The eight labour-fee figures of a department: treatment A1-A4 (SFXM01-04) and function
// examination B1-B4 (SFXM11-14).
struct LabourFeeRow {
    // Slots 0 to 3 hold A1 to A4 and slots 4 to 7 hold B1 to B4; the `columns` array in
    // spLabourFees follows the same order.
    Money v[8];
    Money sum() const
    {
        Money s;
        for (const Money& m : v)
            s += m;
        return s;
    }
};

// SP_SF_MZKSHS_TJ0000: the outpatient labour fees of each department in the period: of the
// executions of charged orders, what the department ordered and carried out itself (A1/B1), what
// it ordered and another carried out (A2/B2) and what it carried out for another (A3/B3); of the
// fee lines charged to its orders, A4/B4. Of one branch (AS_YYID00, "%" all), one item
// (AD_SFXMID, 0 all) and one department (AD_BMBH00, 0 all); a total row with BMBH00 -1 last.
void spLabourFees(ProcCall& call)
{
    db::Connection& db = call.db();
    call.out(Utf8("AD_ID0000"), 0);
    const HandIns::Period p = workPeriodOf(call);
    if (!workPeriodValid(call, p))
        return;
    const QString branch = call.str(Utf8("AS_YYID00")).trimmed();
    const qint64 item = call.integer(Utf8("AD_SFXMID"));
    const qint64 only = call.integer(Utf8("AD_BMBH00"));
    std::map<qint64, LabourFeeRow> rows;
    // Lines without a department, and zero amounts, create no row; a department appears only once
    // it has a figure.
    const auto add = [&](qint64 dept, int slot, Money amount) {
        if (dept != 0 && !amount.isZero())
            rows[dept].v[slot] += amount;
    };
    // Gives the first slot of the group an invoice item belongs to, 0 for treatment and 4 for
    // function examination, or -1 for items that do not count. The callers add 0 to 3 to it.
    const auto kindSlot = [](qint64 invoiceItem) {
        for (qint64 t : {12, 13, 14, 16})
            if (invoiceItem == t)
                return 0;
        for (qint64 e : {8, 9, 10, 11})
            if (invoiceItem == e)
                return 4;
        return -1;
    };
    {
        // Neither department filter is applied here, since an execution can concern two
        // departments; both are applied when the rows are written.
        tables::Fragment where = HandIns::within(p, Utf8("c.ZXRQ00"), Utf8("c.ZXSJ00"), Utf8("lf"));
        if (item != 0)
            where = where && tables::Fragment{Utf8("a.SFXMID = :lfitem"), Binds({{"lfitem", item}})};
        for (const db::Row& r : db.query(Utf8("SELECT b.KDKSBH, c.ZXKSBH, e.MZFPID, ") + LabourFees::executedAmount() + Utf8(" AS JE FROM ") +
                                             LabourFees::executionJoins() + Utf8(" WHERE ") + LabourFees::chargedExecutions() +
                                             Utf8(" AND ") + where.sql,
                                         where.params)) {
            // Invoice item 9 has base 4. If department 20 ordered it and department 31 carried it
            // out for 50.00, slot 5 (SFXM12) of 20 and slot 6 (SFXM13) of 31 both get 50.00.
            const int base = kindSlot(r.integer(u"MZFPID"));
            if (base < 0)
                continue;
            const qint64 ordering = r.integer(u"KDKSBH"), executing = r.integer(u"ZXKSBH");
            const Money amount = r.money(u"JE");
            if (ordering == executing) {
                add(ordering, base + 0, amount);
            } else {
                // The amount goes to both departments, so when both are listed it is contained
                // twice in XMHJ00 of the total row.
                add(ordering, base + 1, amount);
                add(executing, base + 2, amount);
            }
        }
    }
    {
        // Fee lines are taken by their own date, not by the date of execution. An order charged on
        // the last day of a month and carried out the next day is in A4 of the first month and in
        // A1 or A2 of the second.
        tables::Fragment where = HandIns::within(p, Utf8("a.CZRQ00"), Utf8("a.CZSJ00"), Utf8("lg"));
        if (item != 0)
            where = where && tables::Fragment{Utf8("a.XMBH00 = :lgitem"), Binds({{"lgitem", item}})};
        for (const db::Row& r : db.query(Utf8("SELECT a.KDKS00, F.MZFPID, a.HJJE00 FROM ") + LabourFees::feeLineJoins() + Utf8(" WHERE ") +
                                             where.sql,
                                         where.params)) {
            const int base = kindSlot(r.integer(u"MZFPID"));
            if (base >= 0)
                add(r.integer(u"KDKS00"), base + 3, r.money(u"HJJE00"));
        }
    }
    const qint64 batch = db.nextValue(Utf8("SQ_BM_YYSFTJ_ID0000"));
    // In slot order; the numbers jump from 04 to 11 between the two groups.
    const char* const columns[] = {"SFXM01", "SFXM02", "SFXM03", "SFXM04", "SFXM11", "SFXM12", "SFXM13", "SFXM14"};
    int order = 0;
    // `last` goes to SFXM99, 1 for the total row and 0 for the departments, so sorting by it keeps
    // the total at the end.
    const auto write = [&](qint64 dept, const QString& name, const LabourFeeRow& row, int last) {
        QString names = Utf8("ID0000, BMBH00, BMMC00, XH0000, SFXM99, XMHJ00"), values = Utf8(":id, :bm, :mc, :xh, :last, :hj");
        db::Params b = Binds({{"id", batch}, {"bm", dept}, {"mc", name}, {"xh", ++order}, {"last", last}, {"hj", row.sum()}});
        for (int i = 0; i < 8; ++i) {
            names += Utf8(", ") + Utf8(columns[i]);
            values += Utf8(", :") + Utf8(columns[i]);
            b.push_back({Utf8(columns[i]), row.v[i]});
        }
        db.exec(Utf8("INSERT INTO BM_YYSFTJ (") + names + Utf8(") VALUES (") + values + u')', b);
    };
    LabourFeeRow total;
    for (const auto& [dept, row] : rows) {
        // Skipped departments also stay out of the total, which is the sum of the rows written.
        if (only != 0 && dept != only)
            continue;
        const db::ResultSet d = db.query(Utf8("SELECT BMMC00, YYID00 FROM BM_BMBM00 WHERE BMBH00 = :bm"), Binds({{"bm", dept}}));
        const QString deptBranch = d.empty() ? QString() : d.first().str(u"YYID00").trimmed();
        // "%" and blank let each department through. A department missing from BM_BMBM00 has a
        // blank branch, so it is listed only then, and without a name.
        if (!branch.isEmpty() && branch != u"%" && deptBranch != branch)
            continue;
        write(dept, d.empty() ? QString() : d.first().str(u"BMMC00").trimmed(), row, 0);
        for (int i = 0; i < 8; ++i)
            total.v[i] += row.v[i];
    }
    write(-1, Utf8(" 总 计"), total, 1);
    call.out(Utf8("AD_ID0000"), batch);
}

} // namespace

void registerWorkloadProcedures(Registry& r)
{
    // Puts the four period inputs that workPeriodOf reads in front of the procedure's own
    // parameters, then adds the messages.
    const auto period = [](std::vector<db::ProcParam> more) {
        std::vector<db::ProcParam> p{inParam("AS_KSRQ00"), inParam("AS_KSSJ00"), inParam("AS_JSRQ00"), inParam("AS_JSSJ00")};
        p.insert(p.end(), more.begin(), more.end());
        return withMessages(std::move(p));
    };
    r.procedure({Utf8("SP_SF_SFYGZL_EDIT00"), period({inParam("AS_CZYXM0", Utf8("0")), inParam("AS_YYID00", Utf8("0")), outParam("AS_ID0000")}),
                 spCashierWorkload, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_BB_SFYGZLTJ"), period({outParam("AD_ID0000")}), spStaffWorkload, db::ProcAccess::Writes});
    r.procedure({Utf8("SP_SF_BB_SFYXJGHTJ"), period({outParam("AD_ID0000")}), spCashRegistrations, db::ProcAccess::Writes});
    // The defaults stand for no restriction: each branch, item and department.
    r.procedure({Utf8("SP_SF_MZKSHS_TJ0000"),
                 period({inParam("AS_YYID00", Utf8("%")), inParam("AD_SFXMID", 0), inParam("AD_BMBH00", 0), outParam("AD_ID0000")}),
                 spLabourFees, db::ProcAccess::Writes});
}

} // namespace his::server
