// Pricing a pharmacy prescription at the charge desk: prices and amounts at their rounding
// edges, the checks, one save per prescription, the free registration of a walk-in and the
// numbers several desks draw at once.
#include "support/ChargeEngineDbTest.h"

#include "charge/engine/FeeEntry.h"
#include "charge/engine/RxDesk.h"
#include "charge/engine/RxQuery.h"
#include "platform/core/Text.h"
#include "platform/db/StoredProc.h"
#include "support/Stations.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>

using namespace his;
using namespace his::charge;

namespace {

// Both helpers dereference the parse result unchecked, so they are for literals that are valid
// numbers.
Money m4(const char* text) { return *Money::parse(QString::fromUtf8(text)); }
Fixed4 f4(const char* text) { return *Fixed4::parse(QString::fromUtf8(text)); }

// Sets only name, drug, retail price and quantity; the other fields keep their defaults, and a
// test that depends on content, unit or self-pay ratio sets it afterwards.
RxRow priced(const char* name, const char* price, const char* quantity, qint64 drug = 0)
{
    RxRow r;
    r.name = S(name);
    r.drugId = drug;
    r.retailPrice = m4(price);
    r.quantity = f4(quantity);
    return r;
}

TEST(RxPricing, UnitPricesAtTheFourthDecimal)
{
    struct Case {
        const char *stock, *perStock, *content;
        RxPriceRounding how;
        const char* expected;
    } cases[] = {
        {"1", "32", "1", RxPriceRounding::HalfUp, "0.0313"},   // 0.03125: the visit desk goes up
        {"1", "32", "1", RxPriceRounding::HalfEven, "0.0312"}, // the loose desk to the even neighbour
        {"3", "32", "1", RxPriceRounding::HalfEven, "0.0938"}, // 0.09375: even is up here
        {"10", "3", "1", RxPriceRounding::HalfUp, "3.3333"},
        {"10", "3", "1", RxPriceRounding::HalfEven, "3.3333"},
        {"12", "24", "6", RxPriceRounding::HalfUp, "3.0000"},
    };
    for (const Case& c : cases) {
        // The price is the stock unit's price times the content of the unit sold, divided by the
        // contents of a stock unit: 12 x 6 / 24 = 3.0000. With no contents there is nothing to
        // divide by, and no price comes back.
        const auto p = rxUnitPrice(m4(c.stock), f4(c.perStock), f4(c.content), c.how);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->toString(4), QString::fromUtf8(c.expected)) << c.stock << "/" << c.perStock;
    }
    EXPECT_FALSE(rxUnitPrice(m4("1"), Fixed4(), f4("1"), RxPriceRounding::HalfUp)) << "no contents per stock unit";
}

TEST(RxPricing, RowAmountsSelfPaidPartsAndTotals)
{
    // The default rounding goes to the cent, with an exact half to the even neighbour. 0.75 x 0.5
    // = 0.375 therefore becomes 0.38, while 0.125 goes down.
    const RxRounding r;
    RxRow row = priced("甲", "0.25", "1");
    row.selfPayRatio = f4("0.5");
    EXPECT_EQ(rxRowSelfPaid(row, r).toString(2), S("0.12")); // 0.125: the exact half to the even cent
    row.retailPrice = m4("0.75");
    EXPECT_EQ(rxRowSelfPaid(row, r).toString(2), S("0.38"));
    // Rows are rounded before they are added: 0.333 counts 0.33 twice.
    const std::vector<RxRow> rows{priced("甲", "0.333", "1"), priced("乙", "0.333", "1")};
    // The second argument is the number of doses. Adding first would give 0.666 and so 0.67, a
    // cent more than the sum of the rows.
    EXPECT_EQ(SumRxAmount(rows, Fixed4::whole(1), r).toString(2), S("0.66"));
    // Seven doses: each row's 7 x quantity x price rounded, then added.
    const std::vector<RxRow> herbs{priced("当归", "0.1234", "3"), priced("黄芪", "0.0555", "2")};
    // The doses have to be multiplied in before rounding. Rounding one dose first would give 0.37
    // x 7 + 0.11 x 7 = 3.36, a cent short.
    EXPECT_EQ(SumRxAmount(herbs, Fixed4::whole(7), r).toString(2), S("3.37")); // 2.5914 -> 2.59, 0.777 -> 0.78
    // The insured total takes its own rounding.
    RxRounding up;
    // Mode 1 with one digit raises the total to the next tenth: 3.31 becomes 3.40, where rounding
    // to the nearest would give 3.30. The flag passed to rxTotal says whether the patient is
    // insured; without it these settings are ignored.
    up.insTotalMode = 1;
    up.insTotalDigits = 1;
    EXPECT_EQ(rxTotal(m4("3.31"), true, up).toString(2), S("3.40"));
    EXPECT_EQ(rxTotal(m4("3.31"), false, up).toString(2), S("3.31"));
}

TEST(RxPricing, KindFollowsThePharmacysName)
{
    // 中药房 is herbal but 中心药房 is not, so the single character 中 cannot decide the kind. A name
    // without a known word, the empty one included, falls back to "0".
    const std::pair<const char*, const char*> cases[] = {{"西药房", "0"}, {"中心药房", "0"}, {"住院药房", "0"}, {"成药房", "1"},
                                                         {"草药房", "2"}, {"中药房", "2"},   {"门诊药房", "0"}, {"", "0"}};
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(rxKindForPharmacy(S(name)), S(kind)) << name;
}

TEST(RxPricing, LookupNarrowsToTheFirstDrugsGrade)
{
    RxLookupScope s;
    s.pharmacyId = 301;
    // The first grade is the one that ends up in the MZDJ00 condition. The grades alone filter
    // nothing; gradeFilter has to be switched on as well.
    s.grades = {S("1"), S("0"), S("0")};
    EXPECT_FALSE(rxLookupFilter(s, false).contains(S("MZDJ00"))) << "the first row offers every grade";
    s.gradeFilter = true;
    EXPECT_TRUE(rxLookupFilter(s, false).contains(S("MZDJ00 = '1'")));
    // Three zeros are a filter too: after an ordinary drug, graded ones are no longer offered.
    s.grades = {S("0"), S("0"), S("0")};
    EXPECT_TRUE(rxLookupFilter(s, false).contains(S("MZDJ00 = '0' AND DPDJ00 = '0' AND SJDJ00 = '0'")));
    EXPECT_FALSE(rxLookupFilter(s, true).contains(S("MZDJ00"))) << "the loose desk has no grades";
    s.kind = S("2");
    EXPECT_TRUE(rxLookupFilter(s, false).contains(S("LBBH00 = '2'")));
    // A centre class sends the visit desk to another view, while the loose desk keeps the plain
    // one whatever the class is.
    s.centreClass = S("1");
    EXPECT_EQ(rxLookupView(s, false), S("VW_SF_YF_YBYPSRTS"));
    EXPECT_EQ(rxLookupView(s, true), S("VW_SF_YF_YPSRTS"));
}

TEST(RxPricing, ADrugWithoutStockOrPricesIsNotTaken)
{
    // A choice from the lookup, read by position, so the order of these values matters. Index 18
    // is the stock and starts at 0 here.
    QStringList v{S("阿莫西林"), S("0.25g"), S("AMXL"), S("AMXL"), S("AMXL"), S("5001"), S("盒"), S("24"), S("12"), S("1"),
                  S("24"), S("9.6"), S("301"), S("0"), S("10"), S("非医保"), S("1"), S("7"), S("0"), S("301"), S("西药房")};
    RxFill f = rxRowFromChoice({v}, RxPriceRounding::HalfUp, true);
    EXPECT_FALSE(f.row);
    EXPECT_EQ(f.refusal, S("您所输入的药品的库存为零,不能进行处方划价!"));
    EXPECT_EQ(f.caption, S("库存不够"));
    // The stock is filled first, so that the next refusal can only come from the unreadable number
    // at index 8.
    v[18] = S("240");
    v[8] = S("x");
    f = rxRowFromChoice({v}, RxPriceRounding::HalfUp, true);
    EXPECT_EQ(f.refusal, S("系统出错!"));
    EXPECT_TRUE(f.caption.isEmpty());
    // With both columns good the row is taken, and its prices come out with four decimals.
    v[8] = S("12");
    f = rxRowFromChoice({v}, RxPriceRounding::HalfUp, true);
    ASSERT_TRUE(f.row);
    EXPECT_EQ(f.row->retailPrice.toString(4), S("12.0000"));
    EXPECT_EQ(f.row->buyPrice.toString(4), S("9.6000"));
    EXPECT_EQ(f.row->unit, S("盒"));
}

class RxDeskTest : public test::ChargeEngineDbTest {
protected:
    // The base set-up has to run first, since the update at the end changes a visit that it
    // provides. What is added here goes into one committed save.
    void SetUp() override
    {
        ChargeEngineDbTest::SetUp();
        db::SaveScope save(db());
        save.exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BH0000, FLAG00, BMXZ00, YYID00) VALUES "
                    "(301, '西药房', '301', '1', '2', '100001'), (302, '草药房', '302', '1', '2', '100001'), "
                    "(303, '挂号科', '303', '1', '1', '100001')"));
        // Drug 5002 carries MZDJ00 '1', the grade that must not be mixed with ordinary drugs on
        // one prescription. 5001 is sold by the box of 24, and the two herbs by the gram.
        save.exec(S("INSERT INTO BM_YD0000 (YPNM00, YPMC00, YPGG00, K2J000, M2J000, LSJ000, GJJ000, MZFYDW, LBBH00, MZDJ00) VALUES "
                    "(5001, '阿莫西林', '0.25g', 24, 24, 12, 9.6, '盒', '0', '0'), "
                    "(5002, '吗啡片', '10mg', 10, 1, 5, 4, '片', '0', '1'), "
                    "(5003, '当归', '10g', 1, 1, 0.1234, 0.1, '克', '2', '0'), "
                    "(5004, '黄芪', '10g', 1, 1, 0.0555, 0.05, '克', '2', '0')"));
        // Stock is counted in the smallest unit, so the tests can stand exactly on the limit: 240
        // of drug 5001 is 10 boxes of 24, and 21 of drug 5003 is seven doses of 3.
        save.exec(S("INSERT INTO YF_YPKCXX (YFBMBH, YPNM00, LSDJ00, YKKCSL) VALUES (301, 5001, 12, 240), (301, 5002, 5, 100), "
                    "(302, 5003, 0.1234, 21), (302, 5004, 0.0555, 100)"));
        // A second visit of patient 900001 today, in another department.
        save.exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHLB00, GHRQ00, GHSJ00, LBBH00, GHKS00, SFYY00, THBZ00, GHYXTS) "
                    "VALUES (800101, '202612140101', 900001, 1, '20261214', '09:00:00', 0, 202, 'N', '1', 1)"));
        // Puts the first visit in department 201 while the added one is in 202, so the picker has
        // two different departments to show.
        save.exec(S("UPDATE SF_BRXXB0 SET GHKS00 = 201 WHERE GHH000 = '202612140001'"));
        save.commit();
    }
    // A desk with no visit and no prescription yet. The loose desk sells without a visit; tests
    // that need other policy settings change them through policy() before the step that uses them.
    RxDesk desk(bool loose = false)
    {
        RxDeskPolicy p;
        p.loose = loose;
        p.hospitalId = S("100001");
        p.operatorId = 1001;
        p.operatorName = S("王收费");
        return RxDesk(db(), p);
    }
    // Fills the form from the desk's present visit and prescription number, so call it after
    // loadVisit and newRx. A form taken earlier would carry an old number and be refused by the
    // checks.
    RxForm form(const RxDesk& d)
    {
        RxForm f;
        f.pharmacyText = S("西药房");
        f.regNoText = d.visit.regNo;
        f.rxNoText = d.RxNo;
        f.doctorText = S("陈立");
        f.doctorId = 3001;
        f.doctorDeptId = 201;
        f.sex = d.visit.sex;
        return f;
    }
    int count(const char* sql, const db::Params& p = {}) { return db().queryValue(S(sql), p).toInt(); }
};

TEST_F(RxDeskTest, VisitsLoadByRegistrationAndByPatientWithThePicker)
{
    RxDesk d = desk();
    // The first argument chooses the key: false for a registration number, true for a patient
    // number. The picker may be left empty where only one visit can match.
    RxVisitLoad l = d.loadVisit(false, S("202612140002"), {});
    ASSERT_TRUE(l.loaded);
    EXPECT_EQ(d.visit.name, S("李秀英"));
    EXPECT_EQ(d.centreClass, S("1")) << "an insured patient's classes come with the visit";
    EXPECT_TRUE(l.newRx);

    // Two visits of one patient: the picker lists both; Cancel loads nothing.
    RxDesk p = desk();
    QStringList offered;
    // The picker receives one line per visit and returns the chosen index, or nothing for Cancel.
    // The patient number still being 0 shows that Cancel left the desk empty.
    l = p.loadVisit(true, S("900001"), [&](const QStringList& lines) {
        offered = lines;
        return std::optional<int>();
    });
    EXPECT_TRUE(l.cancelled);
    EXPECT_FALSE(l.loaded);
    EXPECT_EQ(p.visit.patientId, 0);
    ASSERT_EQ(offered.size(), 2);
    EXPECT_EQ(offered[0], S("王小明     202612140001     内科门诊"));
    // Index 1 picks the second line offered, the visit added in SetUp.
    l = p.loadVisit(true, S("900001"), [](const QStringList&) { return std::optional<int>(1); });
    ASSERT_TRUE(l.loaded);
    EXPECT_EQ(p.visit.regNo, S("202612140101"));
    EXPECT_EQ(p.visit.regDeptName, S("外科门诊"));
    EXPECT_FALSE(l.doctorStationRx);
    // CFSRBZ '0' marks a prescription from the doctor station; those saved by this desk carry '2'.
    exec(S("UPDATE YF_MZCF00 SET CFSRBZ = '0' WHERE GHH000 = '202612140001'"));
    RxDesk q = desk();
    l = q.loadVisit(false, S("202612140001"), {});
    ASSERT_TRUE(l.loaded);
    EXPECT_TRUE(l.doctorStationRx) << "the doctor station's open prescriptions are offered to the fee search";

    // Refusals, in the order the desk asks.
    struct Case {
        // The statements run just before their load and are not undone, so each case uses a visit
        // or patient the earlier ones did not touch. The last one needs no preparation, and its
        // SELECT changes nothing.
        const char *sql, *key, *words;
    } cases[] = {
        {"UPDATE SF_BRXXB0 SET LBBH00 = 1 WHERE GHH000 = '202612140003'", "202612140003",
         "该挂号号是持卡病人的挂号号,请先读卡后,再进行本操作!"},
        {"INSERT INTO IC_YHXX00 (ICKH00, BRID00, ZT0000) VALUES ('C900004', 900004, '1')", "202612140004",
         "该病人是持卡病人,只能读卡操作!"},
        {"UPDATE SF_BRXXB0 SET GHRQ00 = '20261212' WHERE GHH000 = '202612140002'", "202612140002", "该挂号号不存在或已经失效！"},
        {"SELECT 1", "209912310001", "该挂号号不存在或已经失效！"},
    };
    for (const Case& c : cases) {
        exec(S(c.sql));
        RxDesk r = desk();
        l = r.loadVisit(false, S(c.key), {});
        ASSERT_TRUE(l.refusal) << c.key;
        EXPECT_EQ(*l.refusal, S(c.words));
        EXPECT_FALSE(l.loaded);
    }
    RxDesk none = desk();
    // By patient number, a patient without a visit gets different words than an unknown
    // registration number does.
    EXPECT_EQ(*none.loadVisit(true, S("900999"), {}).refusal, S("该病人卡未挂号！"));
}

TEST_F(RxDeskTest, TheChecksRefuseInTheirOrder)
{
    RxDesk d = desk();
    ASSERT_TRUE(d.loadVisit(false, S("202612140003"), {}).loaded);
    // newRx returns a refusal or nothing, so false is success. Its number is what the form's
    // rxNoText is later compared with.
    ASSERT_FALSE(d.newRx(false));
    d.PharmacyId = 301;
    struct Case {
        // Spoils one thing in a desk and form that would otherwise pass, so the refusal that comes
        // back can only belong to it. field is where the desk should put the cursor; None when no
        // single field is to blame.
        std::function<void(RxDesk&, RxForm&)> arrange;
        const char* words;
        RxField field;
    } cases[] = {
        {[](RxDesk&, RxForm& f) { f.pharmacyText.clear(); }, "药房名称不对！", RxField::Pharmacy},
        {[](RxDesk&, RxForm& f) { f.regNoText = S("202612140001"); }, "挂号号不对！", RxField::RegNo},
        {[](RxDesk&, RxForm& f) { f.rxNoText = S("9999999"); }, "处方号不对！", RxField::RxNo},
        {[](RxDesk&, RxForm& f) { f.doctorText = S(" "); }, "医生不能为空!", RxField::Doctor},
        {[](RxDesk&, RxForm& f) { f.decoctions = 2; }, "无效代煎数!", RxField::Decoctions},
        {[](RxDesk& d, RxForm&) { d.rows = {RxRow{}, priced("阿莫西林", "12", "1", 5001)}; }, "药品名称不能为空!", RxField::RowName},
        {[](RxDesk& d, RxForm&) { d.rows = {priced("阿莫西林", "12", "0", 5001)}; }, "数量不能为空!", RxField::RowQuantity},
        {[](RxDesk& d, RxForm&) { d.rows = {priced("阿莫西林", "12", "1", 5001)}; d.rows[0].quantity.reset(); }, "数量不能为空!",
         RxField::RowQuantity},
        {[](RxDesk& d, RxForm&) { d.rows = {priced("阿莫西林", "12", "-1", 5001)}; }, "数量超过有效范围[0..999999999]!",
         RxField::RowQuantity},
        {[](RxDesk& d, RxForm&) { d.rows = {priced("阿莫西林", "12", "1000000000", 5001)}; }, "数量超过有效范围[0..999999999]!",
         RxField::RowQuantity},
        {[](RxDesk& d, RxForm&) {
             // 11 boxes of 24 need 264, more than the stock of 240. The content has to be set for
             // the check to count in the smallest unit.
             d.rows = {priced("阿莫西林", "12", "11", 5001)};
             d.rows[0].content = Fixed4::whole(24);
         },
         "药品\"阿莫西林\"库存不足!", RxField::RowQuantity},
        {[](RxDesk& d, RxForm&) { d.rows = {priced("阿莫西林", "12", "1", 5001), priced("吗啡片", "5", "1", 5002)}; },
         "输入的药品有部分为麻毒药品,是否要开毒麻处方,请确认后再输!", RxField::None},
    };
    for (const Case& c : cases) {
        // Each case works on a copy, so rows changed by one do not reach the next.
        RxDesk t = d;
        t.rows = {priced("阿莫西林", "12", "1", 5001)};
        RxForm f = form(t);
        c.arrange(t, f);
        QStringList repeated;
        // preChecks comes first and CheckEntries is asked only when it finds nothing, so a case
        // may be caught at either stage.
        std::optional<RxRefusal> r = t.preChecks(f, repeated);
        if (!r)
            r = t.CheckEntries(f);
        ASSERT_TRUE(r) << c.words;
        EXPECT_EQ(r->text, S(c.words));
        EXPECT_EQ(r->field, c.field) << c.words;
    }
    // Exactly at the stock the row passes, and takes its total quantity and unit.
    RxDesk t = d;
    // 10 x 24 = 240, the whole stock. A check that refused on equality would fail here.
    t.rows = {priced("阿莫西林", "12", "10", 5001)};
    t.rows[0].content = Fixed4::whole(24);
    t.rows[0].unit = S("盒");
    EXPECT_FALSE(t.CheckEntries(form(t)));
    EXPECT_EQ(t.rows[0].totalQuantity.text(), S("10"));
    EXPECT_EQ(t.rows[0].rxUnit, S("盒"));
    // Repeated names are listed once each, in order; an empty last row is dropped.
    t.rows = {priced("A", "1", "1", 5001), priced("B", "1", "1", 5001), priced("A", "1", "1", 5001), priced("B", "1", "1", 5001),
              RxRow{}};
    QStringList repeated;
    EXPECT_FALSE(t.preChecks(form(t), repeated));
    EXPECT_EQ(repeated.join(S(" , ")), S("A , B"));
    // Only the blank row at the end goes; the repeated rows stay, since repetition is reported and
    // not refused.
    EXPECT_EQ(t.rows.size(), 4u);
}

TEST_F(RxDeskTest, AHerbalPrescriptionOfSevenDosesIsSavedOnceAndReloaded)
{
    RxDesk d = desk();
    ASSERT_TRUE(d.loadVisit(false, S("202612140003"), {}).loaded);
    d.PharmacyId = 302;
    d.RxKind = S("2");
    ASSERT_FALSE(d.newRx(false));
    // Drawn numbers are padded to seven digits.
    EXPECT_EQ(d.RxNo.size(), 7);
    // The same two herbs as in the pricing test, so the total is again 2.59 + 0.78 = 3.37.
    d.rows = {priced("当归", "0.1234", "3", 5003), priced("黄芪", "0.0555", "2", 5004)};
    RxForm f = form(d);
    f.pharmacyText = S("草药房");
    f.herbal = true;
    f.doses = 7;
    f.decoctions = 7;
    // 7 x 3 of 当归 is exactly its stock of 21.
    ASSERT_FALSE(d.CheckEntries(f));
    const RxSaveResult s = d.save(f);
    ASSERT_TRUE(s.saved) << s.errorDetail.toStdString();
    // The total returned, the one in the header below and the rounding rule must agree, or the
    // desk would announce another amount than it stored.
    EXPECT_EQ(s.total.toString(2), S("3.37"));
    EXPECT_EQ(d.EditMode, 0) << "after the commit the desk leaves add mode";
    const db::Params no{{S("no"), d.RxNo}};
    EXPECT_EQ(db().queryValue(S("SELECT CFZJE0 FROM YF_MZCF00 WHERE CFLSH0 = :no"), no).toMoney().toString(2), S("3.37"));
    // The joined text reads CFSRBZ 2 for this desk, 7 doses, 7 decoctions and then the
    // registration number.
    EXPECT_EQ(db().queryValue(S("SELECT CFSRBZ || ZYTS00 || ZYDJS0 || GHH000 FROM YF_MZCF00 WHERE CFLSH0 = :no"), no).toString(),
              S("277202612140003"));
    // The line stores the quantity over all doses, 3 x 7 = 21, not that of one dose.
    EXPECT_EQ(db().queryValue(S("SELECT YPZSL0 FROM YF_MZCFMX WHERE CFLSH0 = :no AND YPNM00 = 5003"), no).toMoney().plainText(), S("21"));
    // The fee window's import prices it from the same rows.
    EXPECT_EQ(count("SELECT COUNT(*) FROM VW_SF_WJZCF WHERE DJLSH0 = :no", no), 1);

    // Loaded again by number, edited and saved: the header is updated, not written twice.
    RxDesk e = desk();
    ASSERT_FALSE(e.loadRx(d.RxNo));
    ASSERT_EQ(e.rows.size(), 2u);
    // Mode 2 edits a loaded prescription and mode 1 adds a new one. save() sets the mode back to
    // 0, which is why it is set again before the next edit.
    e.EditMode = 2;
    e.rows.pop_back();
    RxForm g = f;
    // The checks compare the form with the desk's own number and visit, so the copied form has to
    // take both from the desk that reloaded it.
    g.rxNoText = e.RxNo;
    g.regNoText = e.visit.regNo;
    ASSERT_FALSE(e.CheckEntries(g));
    ASSERT_TRUE(e.save(g).saved);
    EXPECT_EQ(count("SELECT COUNT(*) FROM YF_MZCF00 WHERE CFLSH0 = :no", no), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM YF_MZCFMX WHERE CFLSH0 = :no", no), 1);
    // Every row deleted: the prescription goes.
    e.EditMode = 2;
    e.rows.clear();
    // Saving with no rows counts as deleting: the answer is emptied, and the header goes with its
    // lines.
    EXPECT_TRUE(e.save(g).emptied);
    EXPECT_EQ(count("SELECT COUNT(*) FROM YF_MZCF00 WHERE CFLSH0 = :no", no), 0);
}

// A prescription charged (or deleted) by another desk since this desk loaded it: neither an edit
// nor a cleared grid touches it; the desk is told it no longer exists.
TEST_F(RxDeskTest, AnEditOfAPrescriptionChargedMeanwhileIsRefusedAndTouchesNothing)
{
    RxDesk d = desk();
    ASSERT_TRUE(d.loadVisit(false, S("202612140003"), {}).loaded);
    d.PharmacyId = 301;
    ASSERT_FALSE(d.newRx(false));
    // 12 x 1 + 8 x 2 = 28.00, the total that must still stand in the header after every case.
    d.rows = {priced("阿莫西林", "12", "1", 5001), priced("阿莫西林", "8", "2", 5001)};
    RxForm f = form(d);
    ASSERT_TRUE(d.save(f).saved);
    const db::Params no{{S("no"), d.RxNo}};
    ASSERT_EQ(count("SELECT COUNT(*) FROM YF_MZCFMX WHERE CFLSH0 = :no", no), 2);
    struct Case {
        const char* name;
        const char* state;           // what the other desk left: charged, or deleted
        std::function<void(RxDesk&)> edit;
    } cases[] = {
        {"a row removed", "1", [](RxDesk& e) { e.rows.pop_back(); }},
        {"the grid cleared", "1", [](RxDesk& e) { e.rows.clear(); }},
        {"a row removed of a deleted one", "gone", [](RxDesk& e) { e.rows.pop_back(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opens the prescription again, since the case before may have left it charged and the
        // desk must be able to load it.
        exec(S("UPDATE YF_MZCF00 SET CFZT00 = '0' WHERE CFLSH0 = :no"), no);
        RxDesk e = desk();
        ASSERT_FALSE(e.loadRx(d.RxNo));
        ASSERT_EQ(e.rows.size(), 2u);
        e.EditMode = 2;
        // Deletion is imitated by renaming the header. The lines stay under the old number, so a
        // save that touched them would show, and the header can be put back at the end.
        if (S(c.state) == u"gone")
            exec(S("UPDATE YF_MZCF00 SET CFLSH0 = 'MOVED' WHERE CFLSH0 = :no"), no);
        else
            exec(S("UPDATE YF_MZCF00 SET CFZT00 = :zt WHERE CFLSH0 = :no"), {{S("zt"), S(c.state)}, {S("no"), d.RxNo}});
        // The rows are edited only after the other desk's change, so save() has to look at the
        // stored state again and cannot rely on what was loaded.
        c.edit(e);
        RxForm g = f;
        g.rxNoText = e.RxNo;
        const RxSaveResult s = e.save(g);
        EXPECT_FALSE(s.saved);
        EXPECT_FALSE(s.emptied);
        ASSERT_TRUE(s.refusal);
        EXPECT_EQ(s.refusal->text, S("该处方单不存在！"));
        EXPECT_EQ(count("SELECT COUNT(*) FROM YF_MZCFMX WHERE CFLSH0 = :no", no), 2) << "the lines stay";
        // The desk stays in edit mode with its changes, and the refusal leaves no save open on the
        // connection, which the next statement needs.
        EXPECT_EQ(e.EditMode, 2);
        EXPECT_FALSE(db().inSave());
        // Puts the renamed header back; in the charged cases nothing is called MOVED and the
        // update does nothing.
        exec(S("UPDATE YF_MZCF00 SET CFLSH0 = :no WHERE CFLSH0 = 'MOVED'"), no);
        EXPECT_EQ(db().queryValue(S("SELECT CFZJE0 FROM YF_MZCF00 WHERE CFLSH0 = :no"), no).toMoney().toString(2), S("28.00"));
    }
}

TEST_F(RxDeskTest, ARowThatFailsToApplyLeavesNothing)
{
    RxDesk d = desk();
    ASSERT_TRUE(d.loadVisit(false, S("202612140003"), {}).loaded);
    d.PharmacyId = 301;
    ASSERT_FALSE(d.newRx(false));
    d.rows = {priced("阿莫西林", "12", "1", 5001), priced("阿莫西林", "12", "2", 5001)};
    {
        // The second row's id is already taken by another prescription's row.
        db::SaveScope save(db());
        // Drawing a number uses it up, so the saved rows get next + 1 and next + 2. Blocking the
        // second lets the first row go in before the error, which is what makes the rollback
        // visible.
        const qint64 next = db().nextValue(S("SQ_YS_CFMX00_CFID00"));
        save.exec(S("INSERT INTO YF_MZCFMX (CFID00, CFLSH0, YPNM00) VALUES (:id, 'OTHER', 5001)"), {{S("id"), next + 2}});
        save.commit();
    }
    RxForm f = form(d);
    ASSERT_FALSE(d.CheckEntries(f));
    const RxSaveResult s = d.save(f);
    EXPECT_FALSE(s.saved);
    ASSERT_TRUE(s.dbError);
    EXPECT_EQ(*s.dbError, S("保存出错."));
    // Mode 1 is kept so that the operator can try again without typing the rows anew.
    EXPECT_EQ(d.EditMode, 1) << "the desk stays in add mode with its rows";
    // Header and first line were part of the same save as the failing row, so neither may remain.
    EXPECT_EQ(count("SELECT COUNT(*) FROM YF_MZCF00 WHERE CFLSH0 = :no", {{S("no"), d.RxNo}}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM YF_MZCFMX WHERE CFLSH0 = :no", {{S("no"), d.RxNo}}), 0);
}

TEST_F(RxDeskTest, DeleteTakesOnlyTheLoadedOpenDeskPrescription)
{
    // The first is open but comes from the doctor station; the second belongs to the desk but is
    // charged. Each fails a different condition for deletion.
    exec(S("INSERT INTO YF_MZCF00 (CFLSH0, CFZT00, CFSRBZ, BRID00, GHH000, YFBMBH) VALUES ('0000777', '0', '0', 900001, "
           "'202612140001', 301), ('0000778', '1', '2', 900001, '202612140001', 301)"));
    exec(S("INSERT INTO YF_MZCFMX (CFID00, CFLSH0, YPNM00) VALUES (70001, '0000777', 5001), (70002, '0000778', 5001)"));
    RxDesk d = desk();
    for (const char* no : {"0000777", "0000778"}) {
        // Only the number is put in, without loading, so deleteRx must not act on a number alone.
        d.RxNo = S(no);
        EXPECT_FALSE(d.deleteRx()) << no;
    }
    // Lines and headers are counted separately, because a deletion that removed only one of them
    // would be just as wrong.
    EXPECT_EQ(count("SELECT COUNT(*) FROM YF_MZCFMX WHERE CFID00 IN (70001, 70002)"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM YF_MZCF00 WHERE CFLSH0 IN ('0000777', '0000778')"), 2);
}

TEST_F(RxDeskTest, TheDoctorChangeMovesTheVisitOnceWithTheSave)
{
    // The visit starts in 303, the registration office added in SetUp, and doctor 3003 is given
    // registration type 2, so that both the move and the new type can be seen.
    exec(S("UPDATE SF_BRXXB0 SET GHKS00 = 303 WHERE GHH000 = '202612140003'"));
    exec(S("UPDATE BM_YGBM00 SET MRGHLB = '2' WHERE YGBH00 = 3003"));
    RxDesk d = desk();
    ASSERT_TRUE(d.loadVisit(false, S("202612140003"), {}).loaded);
    d.PharmacyId = 301;
    ASSERT_FALSE(d.newRx(false));
    d.setDoctorName(S("黄伟"));
    EXPECT_EQ(db().queryValue(S("SELECT GHKS00 FROM SF_BRXXB0 WHERE GHH000 = '202612140003'")).toInt(), 303)
        << "nothing moves while the doctor is typed";
    d.rows = {priced("阿莫西林", "12", "1", 5001)};
    RxForm f = form(d);
    f.doctorText = S("黄伟");
    ASSERT_FALSE(d.CheckEntries(f));
    ASSERT_TRUE(d.save(f).saved);
    // With the save the visit has left 303 for 202 and taken type 2, in one step with the
    // prescription.
    EXPECT_EQ(db().queryValue(S("SELECT GHKS00 || '/' || GHLB00 FROM SF_BRXXB0 WHERE GHH000 = '202612140003'")).toString(), S("202/2"));
}

TEST_F(RxDeskTest, AVisitsHandOverCarriesTheRegistration)
{
    RxDesk d = desk();
    ASSERT_TRUE(d.loadVisit(false, S("202612140002"), {}).loaded);
    // The fee window gets registration, patient and fee class from the loaded visit, so they need
    // not be looked up again there. looseRxFlag is "0" for a prescription that made no free
    // registration.
    const RxHandOver h = d.handOver(form(d), S("0000001"));
    EXPECT_EQ(h.registrationId, 800002);
    EXPECT_EQ(h.patientId, 900002);
    EXPECT_EQ(h.name, S("李秀英"));
    EXPECT_EQ(h.feeClassName, S("医保"));
    EXPECT_EQ(h.looseRxFlag, S("0"));
}

TEST_F(RxDeskTest, ALoosePrescriptionWithAndWithoutAFreeRegistration)
{
    // Saves one loose prescription, with or without a free registration, and returns desk, form
    // and result together: the hand-over is made from the desk that saved, which holds the number
    // and the free registration. The department needs both its text and its id.
    const auto looseSave = [&](bool free, const char* name) {
        RxDesk d = desk(true);
        d.policy().freeRegistration = free;
        d.PharmacyId = 301;
        d.RxKind = S("0");
        EXPECT_FALSE(d.newRx(false));
        d.rows = {priced("阿莫西林", "12", "1", 5001)};
        RxForm f = form(d);
        f.patientName = S(name);
        f.departmentText = S("内科门诊");
        f.departmentId = 201;
        EXPECT_FALSE(d.CheckEntries(f));
        RxSaveResult s = d.save(f);
        return std::make_tuple(std::move(d), f, s);
    };
    // Without: a header without patient, handed over as an unregistered cash charge.
    {
        auto [d, f, s] = looseSave(false, "路人甲");
        ASSERT_TRUE(s.saved);
        // Nobody was registered, so the patient column stays null; the hand-over shows the same as
        // patient 0 and an empty registration number.
        EXPECT_TRUE(db().queryValue(S("SELECT BRID00 FROM YF_MZCF00 WHERE CFLSH0 = :no"), {{S("no"), d.RxNo}}).isNull());
        const RxHandOver h = d.handOver(f, d.RxNo);
        EXPECT_EQ(h.regKindName, S("未挂号"));
        EXPECT_EQ(h.patientId, 0);
        EXPECT_TRUE(h.regNo.isEmpty());
        EXPECT_EQ(h.looseRxFlag, S("0"));
    }
    // A refused free registration rolls the prescription back with it.
    {
        auto [d, f, s] = looseSave(true, "路人乙");
        // The type 免费号 is only added further down, so the registration is refused here. Its words
        // come back in procMessage, apart from the desk's own refusals.
        ASSERT_TRUE(s.procMessage);
        EXPECT_EQ(s.procMessage->value(0), S("挂号类别[免费号]不存在!"));
        EXPECT_FALSE(s.saved);
        EXPECT_EQ(count("SELECT COUNT(*) FROM YF_MZCF00 WHERE CFLSH0 = :no", {{S("no"), d.RxNo}}), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM YF_MZCFMX WHERE CFLSH0 = :no", {{S("no"), d.RxNo}}), 0);
    }
    // With: a free visit of a new self-pay patient, handed over as "免费号".
    exec(S("INSERT INTO BM_GHLBB0 (LBBH00, LBMC00, GHQXBZ, SFYX00) VALUES (9, '免费号', 0, 'Y')"));
    {
        auto [d, f, s] = looseSave(true, "路人丙");
        ASSERT_TRUE(s.saved);
        EXPECT_FALSE(d.FreeRegNo.isEmpty());
        const RxHandOver h = d.handOver(f, d.RxNo);
        EXPECT_EQ(h.regKindName, S("免费号"));
        EXPECT_EQ(h.regNo, d.FreeRegNo);
        // The registration created a patient, and the name typed at the desk must be found under
        // that number.
        EXPECT_GT(h.patientId, 0);
        EXPECT_EQ(h.looseRxFlag, S("1"));
        EXPECT_EQ(db().queryValue(S("SELECT BRXM00 FROM BM_BRXXB0 WHERE BRID00 = :id"), {{S("id"), h.patientId}}).toString(), S("路人丙"));
    }
    // With the numbers handed over (SF_PJHSC0 "1"), the slip number is read again after the
    // registration, so the next free registration starts from the book's number.
    exec(S("INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJDQH0) VALUES (9901, '1001', 'Y', '0', '000100'), "
           "(9902, '1001', 'Y', '1', '000500')"));
    {
        RxDesk d = desk(true);
        d.policy().freeRegistration = true;
        d.policy().autoReceiptNo = true;
        // Reads the operator's two books, where PJLXBM '0' gives the slip number and '1' the
        // invoice number.
        d.readReceiptNumbers();
        EXPECT_EQ(d.slipNo + S("/") + d.invoiceNo, S("000100/000500"));
        // The desk still holds 000100 while its book has moved on to 000101, so the remembered
        // number is out of date before the save.
        exec(S("UPDATE BM_PJLYQK SET PJDQH0 = '000101' WHERE PJLYID = 9901")); // another desk took one
        d.PharmacyId = 301;
        ASSERT_FALSE(d.newRx(false));
        d.rows = {priced("阿莫西林", "12", "1", 5001)};
        RxForm f = form(d);
        f.patientName = S("路人戊");
        f.departmentText = S("内科门诊");
        f.departmentId = 201;
        ASSERT_TRUE(d.save(f).saved);
        // Compared with the book as it stands after the save; a desk that kept or counted on from
        // its old number would differ.
        EXPECT_EQ(d.slipNo, db().queryValue(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 9901")).toString().trimmed());
        EXPECT_NE(d.slipNo, S("000100"));
    }
    // A department typed but not chosen: refused, nothing written, still in add mode.
    RxDesk d = desk(true);
    d.PharmacyId = 301;
    ASSERT_FALSE(d.newRx(false));
    d.rows = {priced("阿莫西林", "12", "1", 5001)};
    RxForm f = form(d);
    f.patientName = S("路人丁");
    // The text is there but departmentId is not set, which is how a typed and unchosen department
    // looks. CheckEntries is skipped on purpose: save() has to refuse this itself.
    f.departmentText = S("内科");
    const RxSaveResult s = d.save(f);
    ASSERT_TRUE(s.refusal);
    EXPECT_EQ(s.refusal->text, S("请输入科室名称！"));
    EXPECT_EQ(d.EditMode, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM YF_MZCF00 WHERE CFLSH0 = :no", {{S("no"), d.RxNo}}), 0);
}

TEST_F(RxDeskTest, EightStationsDrawDistinctNumbers)
{
    constexpr int Stations = 8, Each = 6;
    std::mutex lock;
    std::set<QString> numbers;
    EXPECT_EQ(test::runStations(Stations, [&](db::Connection& c, int) {
                  for (int i = 0; i < Each; ++i) {
                      // Each draw has its own save on the station's own connection and is
                      // committed before the next, so the stations really compete for the number
                      // row.
                      db::SaveScope save(c);
                      db::StoredProc f(c, S("SF_YK_GETLSH"));
                      f.set(S("P_LSH"), S("MZYF_MZCFH"));
                      f.execProc();
                      const QString no = f.str(S("RESULT"));
                      save.commit();
                      // The set is shared by all the stations' threads; without the lock,
                      // inserting at the same time would corrupt it.
                      const std::lock_guard<std::mutex> g(lock);
                      numbers.insert(no);
                  }
              }),
              0);
    // A set drops duplicates, so only 48 different numbers from 8 x 6 draws give this size.
    EXPECT_EQ(numbers.size(), std::size_t(Stations * Each));
    // The numbers are padded to seven digits, so text order equals number order and the last is
    // the highest. 0000048 after 48 draws means the count began at 1 and skipped none.
    EXPECT_EQ(*numbers.rbegin(), QString::number(Stations * Each).rightJustified(7, u'0'));
}

TEST_F(RxDeskTest, BillNumbersFindTheirVisitOrAreRefused)
{
    // Two prescriptions of one visit, typed as a list: both go to the fee window of that visit.
    BillNumberPick p = pickPrescriptions(db(), S("20261214001,20261214003"));
    ASSERT_FALSE(p.refusal) << p.refusal->toStdString();
    EXPECT_EQ(p.docs, (QStringList{S("20261214001"), S("20261214003")}));
    EXPECT_EQ(p.kind, S("0"));
    EXPECT_EQ(p.handOver.registrationId, 800001);
    EXPECT_EQ(p.handOver.name, S("王小明"));
    // A number in a list is a value, never SQL.
    EXPECT_EQ(*pickPrescriptions(db(), S("x') OR ('1'='1")).refusal, S("系统查找不到满足条件的处方信息!"));
    struct Case {
        const char *typed, *words;
    } cases[] = {{"", "请输入门诊处方单号!"},
                 {"20261214001,20261214004", "不是同一个病人的处方，不能一起记账！"},
                 {"20269999999", "系统查找不到满足条件的处方信息!"}};
    // value_or turns a missing refusal into a text that cannot match, so it is reported as a
    // difference and no empty optional is read.
    for (const Case& c : cases)
        EXPECT_EQ(pickPrescriptions(db(), S(c.typed)).refusal.value_or(S("(none)")), S(c.words)) << c.typed;
    // Gives the other prescription the same patient name but his second visit. The patient check
    // now passes, and the refusal must come from comparing the registrations.
    exec(S("UPDATE YF_MZCF00 SET BRXM00 = '王小明', GHH000 = '202612140101' WHERE CFLSH0 = '20261214004'"));
    EXPECT_EQ(*pickPrescriptions(db(), S("20261214001,20261214004")).refusal, S("不是同一次挂号的处方，不能一起记帐！"));
    // A slip: one number; a list finds nothing.
    p = pickSlip(db(), S("700001"));
    ASSERT_FALSE(p.refusal);
    EXPECT_EQ(p.docs, QStringList{S("700001")});
    EXPECT_EQ(p.kind, S("1"));
    // The slip entry takes its text as one number, so a comma list is an unknown slip and is not
    // split as it is for prescriptions.
    EXPECT_EQ(*pickSlip(db(), S("700001,700002")).refusal, S("系统查找不到满足条件的要收费的医技单信息!"));
    EXPECT_EQ(*pickSlip(db(), S(" ")).refusal, S("请输入要收费的医技单号!"));
    // A card holder comes by his card.
    exec(S("INSERT INTO IC_YHXX00 (ICKH00, BRID00, ZT0000) VALUES ('C900001', 900001, '1')"));
    // The same number was accepted at the start of the test; the valid card added since then is
    // the only difference.
    p = pickPrescriptions(db(), S("20261214001"));
    ASSERT_TRUE(p.refusal);
    EXPECT_EQ(*p.refusal, S("该病人是持卡病人,不能在该处操作,程序入口不对!"));
    EXPECT_EQ(p.caption, S("提示"));
    // A prescription whose visit is gone: an unregistered self-pay charge.
    exec(S("UPDATE YF_MZCF00 SET GHH000 = '209901010001' WHERE CFLSH0 = '20261214002'"));
    // No visit has the registration number set above. The prescription can still be charged, but
    // as unregistered cash with patient 0.
    p = pickPrescriptions(db(), S("20261214002"));
    ASSERT_FALSE(p.refusal);
    EXPECT_EQ(p.handOver.regKindName, S("未挂号"));
    EXPECT_EQ(p.handOver.accountClassName, S("现金结算"));
    EXPECT_EQ(p.handOver.patientId, 0);
}

TEST(FeeEntryAccountClasses, TheChargeModesAccountClasses)
{
    // A card adds account class 1 to cash, except with slip type 9. Without a card, class 1 is
    // offered only when the fee class equals noCardClass, as with 9 and 9. The 特约病人 mode gives 0,
    // 1 and 4 even without a card and with slip type 9.
    struct Case {
        const char* mode;
        bool card;
        const char* feeClass;
        qint64 noCardClass;
        const char* slipType;
        std::vector<int> ids;
    } cases[] = {{"收费登记", false, "1", 0, "1", {0}},     {"收费登记", true, "1", 0, "1", {0, 1}},
                 {"收费登记", true, "1", 0, "9", {0}},      {"收费登记", false, "9", 9, "1", {0, 1}},
                 {"特约病人费用登记", false, "1", 0, "9", {0, 1, 4}}};
    for (const Case& c : cases)
        EXPECT_EQ(FeeEntry::chargeModeAccountClasses(S(c.mode), c.card, S(c.feeClass), c.noCardClass, S(c.slipType)), c.ids) << c.mode;
}

TEST_F(RxDeskTest, ThePrescriptionQueryFiltersByPrefixesAndAValidCard)
{
    // Q1 has bill number 0, Q2 has 55 and Q3 none. Q3 also carries an underscore in its name for
    // the wildcard cases and lies one day earlier than the others.
    exec(S("INSERT INTO YF_MZCF00 (CFLSH0, CFZT00, BRID00, GHH000, BRXM00, SRRQ00, CZY000, DJH000) VALUES "
           "('Q1', '0', 900001, '202612140001', '王小明', '20261214', 3001, 0), "
           "('Q2', '1', 900002, '202612140002', '李秀英', '20261214', 3001, 55), "
           "('Q3', '0', 900003, '202612140003', '赵_建国', '20261213', 3002, NULL)"));
    // Only status '1' is a valid card; C2 with '3' has to find nothing, although its patient does
    // have a prescription.
    exec(S("INSERT INTO IC_YHXX00 (ICKH00, BRID00, ZT0000) VALUES ('C1', 900001, '1'), ('C2', 900002, '3')"));
    // Turns a result into short text, with a star for a prescription not billed yet, so that one
    // comparison checks selection, order and billing state.
    const auto numbers = [&](const RxQueryFilter& f) {
        QStringList out;
        for (const db::Row& r : queryPrescriptions(db(), f))
            out << r.str(u"CFLSH0").trimmed() + (rxNotBilled(r) ? S("*") : QString());
        return out;
    };
    RxQueryFilter f;
    f.from = QDate(2026, 12, 13);
    f.to = QDate(2026, 12, 14);
    EXPECT_EQ(numbers(f), (QStringList{S("Q1*"), S("Q2"), S("Q3*")})) << "bill numbers 0 and none are both unbilled";
    // Record number, registration number and name match from their beginning, so BL90000 finds all
    // three patients. The card number is compared as a value, and its quoted text must not change
    // the query.
    struct Case {
        const char *record, *reg, *name, *card;
        QStringList expected;
    } cases[] = {{"BL90000", "", "", "", {S("Q1*"), S("Q2"), S("Q3*")}},
                 {"", "2026121400", "", "", {S("Q1*"), S("Q2"), S("Q3*")}},
                 {"", "", "王", "", {S("Q1*")}},
                 {"", "", "赵_", "", {S("Q3*")}},
                 {"", "", "_", "", {}},       // a typed "_" is a character, not a wildcard
                 {"", "", "%", "", {}},
                 {"", "", "", "C1", {S("Q1*")}},
                 {"", "", "", "C2", {}},      // a card that is not valid finds nothing
                 {"", "", "", "x' OR '1'='1", {}}};
    for (const Case& c : cases) {
        // Starts from the date range alone, so each case adds only its own filter.
        RxQueryFilter g = f;
        g.recordNo = S(c.record);
        g.regNo = S(c.reg);
        g.name = S(c.name);
        g.cardNo = S(c.card);
        EXPECT_EQ(numbers(g), c.expected) << c.record << c.reg << c.name << c.card;
    }
    // With both ends on the 14th the range still holds that whole day, and Q3 of the 13th drops
    // out.
    f.from = f.to = QDate(2026, 12, 14);
    EXPECT_EQ(numbers(f), (QStringList{S("Q1*"), S("Q2")}));
}

TEST_F(RxDeskTest, F4SwitchesUnitsAndAHerbalPrescriptionStartsWithItsSurcharge)
{
    // Gives drug 5001 three distinct units: a box of 24, a strip of 12 and a single piece.
    exec(S("UPDATE BM_YD0000 SET KCDW00 = '盒', JLDW00 = '粒', ZYFYDW = '板', Z2J000 = 12 WHERE YPNM00 = 5001"));
    exec(S("INSERT INTO BM_YD0000 (YPNM00, YPMC00, K2J000, M2J000, Z2J000, LSJ000, GJJ000, KCDW00, JLDW00, MZFYDW, ZYFYDW) "
           "VALUES (5009, '同名', 10, 1, 1, 5, 4, '片', '片', '片', '片'), (5010, '中药附加费', 1, 1, 1, 2, 0, '剂', '剂', '剂', '剂')"));
    RxDesk d = desk();
    RxRow row = priced("阿莫西林", "12", "1", 5001);
    row.unit = S("盒");
    d.rows = {row};
    // From index 0: 板 (12 of 24 in a box) differs at once.
    ASSERT_TRUE(d.switchUnit(0));
    EXPECT_EQ(d.rows[0].unit, S("板"));
    // The price follows the content of the unit: 12 x 12 / 24 = 6.0000 for a strip.
    EXPECT_EQ(d.rows[0].retailPrice.toString(4), S("6.0000"));
    EXPECT_EQ(d.UnitCycleIndex, 1);
    ASSERT_TRUE(d.switchUnit(0)); // 盒
    ASSERT_TRUE(d.switchUnit(0)); // 粒
    EXPECT_EQ(d.rows[0].unit, S("粒"));
    // One piece is 12 x 1 / 24 = 0.5000, and the content falls to 1 with it, so that the stock
    // check goes on counting in the smallest unit.
    EXPECT_EQ(d.rows[0].retailPrice.toString(4), S("0.5000"));
    EXPECT_EQ(d.rows[0].content.text(), S("1"));
    // Four units of one name: four looks, no change, the index back where it started.
    RxRow same = priced("同名", "0.5", "1", 5009);
    same.unit = S("片");
    d.rows = {same};
    const int before = d.UnitCycleIndex;
    // False tells the caller that no other unit exists. The search has to stop after one round of
    // the four units, or it would never end for such a drug.
    EXPECT_FALSE(d.switchUnit(0));
    EXPECT_EQ(d.UnitCycleIndex, before);

    // A herbal prescription with the surcharge box ticked starts with the surcharge row.
    RxDesk h = desk();
    h.policy().surchargeDrug = S("5010");
    ASSERT_TRUE(h.loadVisit(false, S("202612140003"), {}).loaded);
    h.RxKind = S("2");
    ASSERT_FALSE(h.newRx(true));
    // The surcharge row comes first and a blank row follows it for the first herb to be typed.
    ASSERT_EQ(h.rows.size(), 2u);
    EXPECT_EQ(h.rows[0].name, S("中药附加费"));
    EXPECT_EQ(h.rows[0].retailPrice.toString(2), S("2.00"));
    EXPECT_EQ(h.rows[0].insClass, S("7"));
    EXPECT_TRUE(h.rows[1].blank());
    // The box stays ticked and the surcharge drug stays set, so only the kind decides, and a new
    // prescription drops the rows of the one before.
    h.RxKind = S("0");
    ASSERT_FALSE(h.newRx(true));
    EXPECT_EQ(h.rows.size(), 1u) << "only a herbal prescription takes the surcharge";
}

} // namespace
