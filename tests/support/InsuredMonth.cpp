/*
 * Holds one fixed set of settlements and payments around November 2026 and stores it as database
 * rows for report tests. standard() fills the data in fen; build() stores the ReportMonth rows
 * first, has addSettlements() write the outpatient side, then adds inpatient settlements and
 * payments itself. Stored amounts and the sums a test expects come from the same Settlement values
 * through total(), sign() and items(), so editing a row moves both.
 */
#include "InsuredMonth.h"

#include "platform/core/Text.h"
#include "server/procedures/InvoiceBook.h"

#include <gtest/gtest.h>

namespace his::test {

namespace {
// The insurance classes: code, name, insurance centre and whether rural (新农合).
std::vector<std::tuple<const char*, const char*, const char*, const char*>> insuranceTypes()
{
    // Types 31 and 32 share centre 31, so grouping by centre merges them, and 41 is the one rural
    // class.
    return {{"31", "市医保", "31", "0"}, {"32", "市医保慢病", "31", "0"}, {"41", "新农合", "41", "1"},
            {"Z1", "铁路医保", "Z", "0"},  {"11", "职工医保", "11", "0"},   {"12", "居民医保", "12", "0"}};
}
} // namespace

Money InsuredMonth::Settlement::total() const
{
    Money t;
    for (const qint64 fen : parts)
        t += Money::fromFen(fen);
    return t;
}

// A registration given in the data wins, even "0": 9803 is of type 41, stores "0" and still counts
// as insured. Otherwise 9801 becomes D9801.
QString InsuredMonth::Settlement::insuranceRegistration() const
{
    if (registration)
        return S(registration);
    return QString::fromLatin1(type) == u"0" ? S("0") : S("D%1").arg(number);
}

// Item 1 goes to column 2, item 7 to 8, and item 8 wraps round to 1. generateMonth() writes the
// same formula into MZFPID, so change both together.
int InsuredMonth::invoiceColumnOf(qint64 item)
{
    return int(item % 8 + 1);   // the month's catalogue: item i is billed under invoice item i % 8 + 1
}

// Several rows sit on boundaries: 23:59:59 on 9803 and 900002, midnight on 900013, and 900003 at
// the first second of December. 9805 mirrors 9804 part by part, so the pair cancels to zero.
InsuredMonth InsuredMonth::standard()
{
    using C = ReportMonth;
    // The initializers are positional, so reaching a late field means spelling out those before
    // it: 900012 ends in 0, {}, nullptr, 0, 4 to set feeClass 4. A field inserted in the middle of
    // Settlement shifts the values below.
    InsuredMonth m;
    // Parts add up to the lines' total, so HJJE00 is both.
    m.settlements = {
        {9801, PatientCityA, "20261103", "09:00:00", C::CashierA, "31", "A", "", {1000, 1500, 2500, 0, 0, 0, 0, 0},
         {{1, 3000, C::DeptInternal, DoctorLi}, {5, 2000, C::DeptInternal, DoctorLi}}},
        {9802, PatientCityChronic, "20261105", "10:00:00", C::CashierB, "32", "", "T01", {500, 750, 3000, 500, 0, 0, 500, 0},
         {{2, 4000, C::DeptSurgery, DoctorWang}, {9, 1250, C::DeptSurgery, DoctorWang}}, 0,
         {{S("YBXJZF"), 300}, {S("YLZFJE"), 200}, {S("FYBJE0"), 100}, {S("YBYL11"), 50}, {S("YBYL13"), 25}, {S("JJZFE0"), 75}}},
        // Without an insurance registration number.
        {9803, PatientRural, "20261110", "23:59:59", C::CashierA, "41", "C", "", {1800, 0, 0, 0, 0, 0, 0, 0},
         {{3, 1800, C::DeptInternal, DoctorWang}}, 0, {{S("YBXJZF"), 1800}}, "0"},
        {9804, PatientCityA, "20261112", "08:00:00", C::CashierB, "31", "A", "T01", {2000, 0, 8000, 0, 0, 0, 0, 0},
         {{1, 10000, C::DeptInternal, DoctorLi}}},
        {9805, PatientCityA, "20261113", "09:00:00", C::CashierB, "31", "A", "", {-2000, 0, -8000, 0, 0, 0, 0, 0}, {}, 9804},
        {9806, PatientRailway, "20261120", "14:00:00", C::CashierA, "Z1", "", "T02", {1000, 0, 4000, 0, 500, 500, 0, 0},
         {{4, 6000, C::DeptLab, DoctorLi}}},
        {9807, PatientSelf, "20261103", "11:00:00", C::CashierA, "0", "", "", {1500, 0, 0, 0, 0, 0, 0, 0},
         {{6, 1500, C::DeptInternal, DoctorLi}}},
        // Registered by the insurer: a worker's, one paid from the IC card at a day's last second, and
        // one outside November.
        {900001, PatientWorker, "20261110", "10:00:00", 0, "11", "", "", {570, 1230, 4000, 100, 200, 0, 300, 0},
         {{1, 6400, C::DeptInternal, DoctorLi}}, 0, {}, "YB900001"},
        {900002, PatientResident, "20261111", "23:59:59", 0, "12", "", "", {300, 700, 2000, 0, 0, 0, 0, 0},
         {{1, 3000, C::DeptInternal, DoctorLi}}, 0, {}, "YB900002", 1},
        {900003, PatientWorker, "20261201", "00:00:00", 0, "11", "", "", {0, 10000, 10000, 0, 0, 0, 0, 0},
         {{1, 20000, C::DeptInternal, DoctorLi}}, 0, {}, "YB900003"},
        // Without an insurer: one paid from the IC card, and of fee classes 4 and 5 (one reduced).
        {900011, PatientWalkIn, "20261112", "09:00:00", 0, "0", "", "", {1550, 0, 0, 0, 0, 0, 0, 0},
         {{2, 1550, C::DeptInternal, DoctorLi}}, 0, {}, nullptr, 1},
        {900012, PatientWalkIn, "20261113", "09:00:00", 0, "0", "", "", {3000, 0, 0, 0, 0, 0, 0, 0},
         {{1, 3000, C::DeptInternal, DoctorLi, 400}}, 0, {}, nullptr, 0, 4},
        {900013, PatientWalkIn, "20261114", "00:00:00", 0, "0", "", "", {800, 0, 0, 0, 0, 0, 0, 0},
         {{2, 800, C::DeptInternal, DoctorLi}}, 0, {}, nullptr, 0, 5},
    };
    // A column left out here is not named in the INSERT at all, unlike one listed with 0.
    const auto money = [](std::initializer_list<std::pair<const char*, qint64>> cells) {
        std::map<QString, qint64> out;
        for (const auto& [column, fen] : cells)
            out[S(column)] = fen;
        return out;
    };
    // The lines cover only part of a settlement: 9851 totals 80000 fen but its lines come to 20000
    // + 10000. Its ZFJE00, TCJJZF and GRZHZF do add up to the total, 10000 + 60000 + 10000.
    m.inpatients = {
        {9851, PatientCityA, "20261108", C::CashierA, "31", "Z9851",
         money({{"HJJE00", 80000}, {"BRZJE0", 80000}, {"ZFJE00", 10000}, {"TCJJZF", 60000}, {"GRZHZF", 10000}, {"GWYBZ0", 5000},
                {"YBXJZF", 6000}, {"SYBXZF", 1000}, {"YLZFJE", 3000}, {"YBYL11", 2000}, {"YBYL13", 1000}, {"FYBJE0", 4000},
                {"SBGRZH", 0}, {"SBTCJJ", 0}, {"JJZFE0", 0}}),
         {{985101, "家庭病床", 20000, 10000}, {985102, "床位费", 10000, 10000}}},
        {9852, PatientCityChronic, "20261115", C::CashierB, "32", "0", money({{"HJJE00", 30000}, {"BRZJE0", 30000}, {"ZFJE00", 30000}}),
         {{985201, "家庭病床", 5000, 5000}}},
        {9853, PatientCityA, "20261202", C::CashierA, "31", "Z9853", money({{"HJJE00", 9900}, {"BRZJE0", 9900}, {"ZFJE00", 9900}}),
         {{985301, "家庭病床", 9900, 10000}}},
    };
    return m;
}

// A re-settlement has lines, so it is no reversal and is returned as it is, although it names
// another settlement. The result refers into `settlements` or to the argument and must not outlive
// them.
const InsuredMonth::Settlement& InsuredMonth::original(const Settlement& s) const
{
    for (const Settlement& o : settlements)
        if (s.reversal() && o.number == s.reverses)
            return o;
    // A reversal whose original is not in the list also ends here, and items() then gives an empty
    // map.
    return s;
}

// A reversal takes its original's lines and negates them: 9805 uses 9804's line of item 1, giving
// column 2 with -10000 fen. Columns without a line are absent from the map, not zero.
std::map<int, Money> InsuredMonth::items(const Settlement& s) const
{
    std::map<int, Money> out;
    for (const FeeLine& l : original(s).lines)
        out[invoiceColumnOf(l.item)] += Money::fromFen(l.fen * s.sign());
    return out;
}

// addSettlements() commits its own save scope before the one here opens. The clock serves
// ReportMonth only; the dates of the rows added here are fixed text.
void InsuredMonth::build(db::Connection& c, FixedClock& clock)
{
    ReportMonth month = ReportMonth::standard();
    month.build(c, clock);
    addSettlements(c);
    db::SaveScope save(c);
    for (const Inpatient& z : inpatients) {
        QString columns = S("JZDH00, BRID00, JZRQ00, JZSJ00, JZY000, YBLB00, YBDJH0"), values = S(":jz, :br, :rq, '10:00:00', :czy, :lb, :dj");
        db::Params b{{S("jz"), z.number}, {S("br"), z.patient}, {S("rq"), S(z.date)}, {S("czy"), z.cashier}, {S("lb"), S(z.type)},
                     {S("dj"), S(z.registration)}};
        // The map's key is both column name and placeholder and goes into the SQL text as it is,
        // so it must be a column of ZY_JZB000 and not repeat one listed above.
        for (const auto& [column, fen] : z.fen) {
            columns += S(", ") + column;
            values += S(", :") + column;
            b.push_back({column, Money::fromFen(fen)});
        }
        c.exec(S("INSERT INTO ZY_JZB000 (") + columns + S(") VALUES (") + values + u')', b);
        for (const auto& [id, name, fen, share] : z.lines) {
            c.exec(S("INSERT INTO ZY_FYMX00 (MXID00, BRID00, XMMC00, HJJE00) VALUES (:id, :br, :mc, :hj)"),
                   {{S("id"), id}, {S("br"), z.patient}, {S("mc"), S(name)}, {S("hj"), Money::fromFen(fen)}});
            // A share of 10000 settles the whole line; 985201 has 5000, so half of its 5000 fen
            // counts.
            c.exec(S("INSERT INTO ZY_JZMXXM (JZDH00, MXID00, BZ0000) VALUES (:jz, :id, :bz)"),
                   {{S("jz"), z.number}, {S("id"), id}, {S("bz"), Money::fromUnits(share)}});
        }
    }
    for (const AccountPayment& p : accountPayments())
        c.exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, ZFFSMC) "
                 "VALUES (:djh, :br, 0, :je, :rq, '10:00:00', :fs, :mc)"),
               {{S("djh"), p.number}, {S("br"), p.patient}, {S("je"), Money::fromFen(p.fen)}, {S("rq"), S(p.date)}, {S("fs"), p.mode},
                {S("mc"), p.mode == 8 ? S("医保账户") : S("现金")}});
    // Modes 1, 2 and 8 get no row here, though payments of modes 1 and 8 are stored above and
    // below.
    for (int mode = 3; mode <= 7; ++mode)
        c.exec(S("INSERT INTO BM_BRZFFS (ZFFSBH, ZFFSMC) VALUES (:id, :mc)"), {{S("id"), mode}, {S("mc"), modeName(mode)}});
    for (const InsurancePayment& p : insurancePayments())
        c.exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, ZPZH00, CZYXM0, PJH000) "
                 "VALUES (:djh, :br, 0, :je, :rq, '11:00:00', :fs, :mc, :zp, '收费甲', :djh)"),
               {{S("djh"), p.number}, {S("br"), p.patient}, {S("je"), Money::fromFen(p.fen)}, {S("rq"), S(p.date)}, {S("fs"), p.mode},
                {S("mc"), modeName(p.mode)}, {S("zp"), S(p.type)}});
    save.commit();
}

// The code must match exactly: "0" gives a null string, and so does a padded "32  " as stored in
// ZPZH00 unless it is trimmed first.
QString InsuredMonth::typeName(const char* type)
{
    for (const auto& [code, name, centre, rural] : insuranceTypes())
        if (QString::fromLatin1(type) == QString::fromLatin1(code))
            return S(name);
    return {};
}

// Lookup rows go in before the settlements that refer to them, all within one save scope.
// Inpatients and payments are left to build().
void InsuredMonth::addSettlements(db::Connection& c) const
{
    db::SaveScope save(c);
    c.exec(S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES (5, '离休'), (4, '合同'), (3, '医保')"));
    for (const auto& [code, name, centre, rural] : insuranceTypes())
        c.exec(S("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0) VALUES (:lb, 3, :mc, :zx, :xnh)"),
               {{S("lb"), S(code)}, {S("mc"), S(name)}, {S("zx"), S(centre)}, {S("xnh"), S(rural)}});
    c.exec(S("INSERT INTO BM_TSBZB0 (BH0000, MC0000, YBZXLB) VALUES ('T01', '糖尿病', '31'), ('T02', '高血压', 'Z')"));
    for (const auto& [id, name] : {std::pair{DoctorLi, "李医生"}, {DoctorWang, "王医生"}})
        c.exec(S("INSERT INTO BM_YGBM00 (YGBH00, ZWXM00, XKH000, BMBH00, YGXZ00) VALUES (:id, :xm, :id, 101, '4')"),
               {{S("id"), id}, {S("xm"), S(name)}});
    const std::tuple<qint64, const char*, const char*, const char*> patients[] = {
        {PatientCityA, "城甲", "31", "A"}, {PatientCityChronic, "城乙", "32", ""}, {PatientRural, "农丙", "41", "C"},
        {PatientRailway, "铁丁", "Z1", ""}, {PatientSelf, "自戊", "0", ""}, {PatientWorker, "职己", "11", ""},
        {PatientResident, "居庚", "12", ""}};
    for (const auto& [id, name, type, kind] : patients)
        c.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, FBBH00, YBLB00, YBKH00, YBBRLB, TYDWMC) "
                 "VALUES (:id, :bl, :xm, :fb, :lb, :kh, :kind, '岚舟公司')"),
               {{S("id"), id}, {S("bl"), S("Y%1").arg(id)}, {S("xm"), S(name)}, {S("fb"), S(type) == u"0" ? 1 : 3}, {S("lb"), S(type)},
                {S("kh"), S("K%1").arg(id)}, {S("kind"), S(kind)}});
    // Raised before use and carried on across settlements, so the first fee line is 980001 and no
    // MXID00 repeats within this set.
    qint64 line = 980000;
    for (const Settlement& s : settlements) {
        const char* const partColumns[] = {"ZFJE00", "GRZHZF", "TCJJZF", "SBGRZH", "SBTCJJ", "BJZFE0", "GWYBZ0", "SYBXZF"};
        QString columns = S("JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, YBDJH0, JFLBID, HJJE00, BRZJE0, JZY000, CZYXM0, FBBH00, "
                            "YBLB00, YBBRLB, TSBZBH");
        QString values = S(":jz, 0, :cx, :br, :rq, :sj, :dj, :jflb, :hj, :hj, :czy, :czyxm, :fb, :lb, :kind, :bz");
        // The insurer's own settlements carry no cashier.
        const db::Value cashier = s.cashier != 0 ? db::Value(s.cashier) : db::Value(nullptr);
        const QString cashierName = s.cashier != 0 ? ReportMonth::cashierName(s.cashier) : S("外来");
        // A fee class in the data wins, as 4 does for 900012. With 0 the type decides: 3 for 9801,
        // 1 for 9807.
        const qint64 feeClass = s.feeClass != 0 ? s.feeClass : insured(s) ? 3 : 1;
        db::Params b{{S("jz"), s.number},      {S("cx"), s.reverses},  {S("br"), s.patient},   {S("rq"), S(s.date)},
                     {S("sj"), S(s.time)},     {S("dj"), s.insuranceRegistration()},
                     {S("hj"), s.total()},
                     {S("czy"), cashier},      {S("czyxm"), cashierName},          {S("jflb"), s.accountClass},
                     {S("fb"), feeClass}, {S("lb"), S(s.type)}, {S("kind"), S(s.patientKind)}, {S("bz"), S(s.disease)}};
        // parts[i] belongs to partColumns[i], and the index is unchecked, so a settlement must
        // list all eight parts, zeros included.
        for (size_t i = 0; i < 8; ++i) {
            columns += S(", ") + S(partColumns[i]);
            values += S(", :p%1").arg(i);
            b.push_back({S("p%1").arg(i), Money::fromFen(s.parts[i])});
        }
        for (const auto& [column, fen] : s.more) {
            columns += S(", ") + column;
            values += S(", :") + column;
            b.push_back({column, Money::fromFen(fen)});
        }
        c.exec(S("INSERT INTO SF_JZB000 (") + columns + S(") VALUES (") + values + u')', b);
        // For reversal 9805 the settlement row, with CXJZDH 9804 and negative parts, is all that
        // is stored: no bill, no fee lines and no booking.
        if (s.lines.empty())
            continue;
        // The bill reuses the settlement's number, so DJH000 equals JZDH00 and 9801 gets MZH000
        // M9801.
        c.exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, BRID00, BRFB00, HJJE00, ZFJE00, CZY000, CZYXM0, CZRQ00, CZSJ00) "
                 "VALUES (:djh, :jz, :jflb, 'M' || :jz, :br, :fb, :hj, :zf, :czy, :czyxm, :rq, :sj)"),
               {{S("djh"), s.number}, {S("jz"), s.number}, {S("jflb"), s.accountClass}, {S("br"), s.patient}, {S("fb"), feeClass},
                {S("hj"), s.total()}, {S("zf"), Money::fromFen(s.parts[0])}, {S("czy"), cashier}, {S("czyxm"), cashierName},
                {S("rq"), S(s.date)}, {S("sj"), S(s.time)}});
        for (const FeeLine& l : s.lines)
            c.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMSL00, HJJE00, ZFJE00, JMJE00, KDKS00, KDYS00, ZXKS00, CZRQ00, CZSJ00) "
                     "VALUES (:djh, :mx, :xm, 1, :hj, :hj, :jm, :ks, :ys, :ks, :rq, :sj)"),
                   {{S("djh"), s.number}, {S("mx"), ++line}, {S("xm"), l.item}, {S("hj"), Money::fromFen(l.fen)},
                    {S("jm"), Money::fromFen(l.reducedFen)}, {S("ks"), l.dept},
                    {S("ys"), l.doctor}, {S("rq"), S(s.date)}, {S("sj"), S(s.time)}});
        // The routine is given only the settlement number, so the bill and its fee lines have to
        // be stored before this call.
        server::bookSettlementItems(c, s.number);
    }
    save.commit();
}

// The mode is the index into the names, so their order is fixed. Mode 8 is out of range and gives
// a null string; build() names it itself.
QString InsuredMonth::modeName(int mode)
{
    static const char* const names[] = {"", "现金", "银行卡", "医保卡", "统筹支付", "商保支付", "补助支付", "支票"};
    return mode >= 0 && mode <= 7 ? S(names[mode]) : QString();
}

// In November, modes 3 to 6 give type 31 1500 + 0 - 400 = 1100 fen and type 32 3000 + 250 = 3250,
// the latter only if the padding is ignored. 9826 falls out by date, 9828 and 9829 by mode.
std::vector<InsuredMonth::InsurancePayment> InsuredMonth::insurancePayments()
{
    return {{9821, PatientCityA, "20261103", 3, "31", 1500},        {9822, PatientCityChronic, "20261105", 4, "32  ", 3000},
            {9823, PatientRural, "20261110", 3, "41", 700},         {9824, PatientCityA, "20261112", 5, "31", 0},
            {9825, PatientRailway, "20261120", 6, "Z1", 500},       {9826, PatientCityA, "20261201", 3, "31", 900},
            {9827, PatientCityA, "20261113", 3, "31", -400},        {9828, PatientCityA, "20261104", 1, "31", 300},
            {9829, PatientCityChronic, "20261106", 7, "32", 200},   {9830, PatientCityChronic, "20261130", 5, "32", 250}};
}

// Mode 8 in November comes to 1500 + 500 = 2000 fen; counting 9813 by mistake would give 2700,
// counting 9814 would give 2900.
std::vector<InsuredMonth::AccountPayment> InsuredMonth::accountPayments()
{
    // The city patient's insurance-account payments: two in the month, one the next month, and a
    // cash payment that is not one.
    return {{9811, PatientCityA, "20261103", 8, 1500},
            {9812, PatientCityA, "20261112", 8, 500},
            {9813, PatientCityA, "20261201", 8, 700},
            {9814, PatientCityA, "20261105", 1, 900}};
}

} // namespace his::test
