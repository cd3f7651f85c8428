// The workload counts and the departments' labour fees: each report adds up to the rows it was
// run on, leaves no batch behind, and every labour-fee cell is the sum of the lines behind it.
#include "cashier/engine/LabourFeeAccounting.h"
#include "cashier/engine/WorkloadReports.h"
#include "platform/core/Text.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

namespace his::cashier::workloadtest {

// The parse result is dereferenced without a check, so pass only well-formed decimal text.
// Quantities and times carried out go through it as well as amounts.
Money yuan(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

// Every date that is seeded or asked for must be this day. DayText is the same date as the tables
// store it, and some inserts below spell it out as a literal, so all of them have to change
// together.
const QDate Day(2026, 12, 14);   // the fixed clock: 09:30:00
const QString DayText = S("20261214");
constexpr qint64 Medicine = 31, Surgery = 32, Lab = 33;
constexpr qint64 Treatment = 501, Examination = 502, Drug = 503;
// Some SQL below writes 1202 as a literal instead of using Zhou, so renumbering the staff means
// changing those statements too.
constexpr qint64 Wang = 1201, Zhou = 1202, Doctor = 1203;

// SetUp seeds only the master data: branches, departments, staff, items and invoice items. A
// labour test adds its own work through seedLabour(), so a derived fixture that doesn't call it
// starts without orders or fee lines.
class WorkloadReportsTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        // The inserts are committed as one unit. The scope must be closed before a test runs,
        // since the tests assert that db().inSave() is false after a report.
        db::SaveScope save(db());
        exec("INSERT INTO XT_YYXX00 (YYID00, YYJC00) VALUES ('B1', '一院')");
        exec("INSERT INTO XT_YYXX00 (YYID00, YYJC00) VALUES ('B2', '二院')");
        // Lab is the only department of B2. That is what lets the branch filters tell rows apart,
        // for labour fees by department and for cashiers by the department they belong to.
        for (const auto& [no, name, branch] : {std::tuple{Medicine, "内科", "B1"}, {Surgery, "外科", "B1"}, {Lab, "检验科", "B2"}})
            db().exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, YYID00, FLAG00, PXXH00) VALUES (:no, :mc, :yy, '1', :no)"),
                      {{S("no"), no}, {S("mc"), S(name)}, {S("yy"), S(branch)}});
        // YGXZ00 can hold a list of kinds. "3,5" checks that a 3 inside a list still counts, while
        // the doctor's "1" keeps that person out of the plain staff report.
        for (const auto& [id, name, dept, kind] :
             {std::tuple{Wang, "王收费", Medicine, "3"}, {Zhou, "周收费", Lab, "3,5"}, {Doctor, "赵医生", Surgery, "1"}})
            db().exec(S("INSERT INTO BM_YGBM00 (YGBH00, ZWXM00, XKH000, BMBH00, YGXZ00) VALUES (:id, :xm, :id, :dept, :kind)"),
                      {{S("id"), id}, {S("xm"), S(name)}, {S("dept"), dept}, {S("kind"), S(kind)}});
        // The invoice item decides the labour-fee group: 12 feeds the SFXM0x cells and 8 the
        // SFXM1x cells. The drug's 1 belongs to neither and has no invoice item name seeded.
        for (const auto& [id, name, invoiceItem, unit] :
             {std::tuple{Treatment, "换药", 12, "次"}, {Examination, "心电图", 8, "次"}, {Drug, "阿莫西林", 1, "盒"}})
            db().exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, MZFPID, DW0000, BMGZID) VALUES (:id, :mc, :fp, :dw, '1')"),
                      {{S("id"), id}, {S("mc"), S(name)}, {S("fp"), invoiceItem}, {S("dw"), S(unit)}});
        exec("INSERT INTO BM_FPXM00 (FPXMID, XMMC00) VALUES (12, '治疗费')");
        exec("INSERT INTO BM_FPXM00 (FPXMID, XMMC00) VALUES (8, '检查费')");
        save.commit();
    }
    void exec(const char* sql, const db::Params& p = {}) { db().exec(S(sql), p); }
    // Returns a single value as trimmed text, so counts are compared with "0" and not with a
    // number.
    QString text(const QString& sql, const db::Params& p = {}) { return db().queryValue(sql, p).toString().trimmed(); }
    // Work seeded at 18:00:00 falls outside this window on purpose. Widening it would change the
    // expected figures of several tests.
    static ReportPeriod dayPeriod() { return {Day, Day, S("08:00:00"), S("17:00:00")}; }

    // A charged order of `ordering` for `quantity` of an item at `price`, carried out `times` by
    // `executing` at `time`.
    void order(qint64 no, qint64 ordering, const char* quantity, qint64 item, const char* price, qint64 executing, const char* times,
               const char* time, qint64 bill = 900)
    {
        // The default bill 900 never gets a fee line, so an order using it counts as charged
        // without adding to the SFXM04 or SFXM14 cells. Bill 0 marks an order that was not
        // charged.
        db().exec(S("INSERT INTO YJ_YW0000 (YJDJH0, ZYHGHH, SFDJH0, KDKSBH, KDYS00, SL0000) VALUES (:no, :gh, :bill, :kd, :ys, :sl)"),
                  {{S("no"), no}, {S("gh"), S("G%1").arg(no)}, {S("bill"), bill}, {S("kd"), ordering}, {S("ys"), Doctor},
                   {S("sl"), yuan(quantity)}});
        // One number serves as both order and item id, so an order has exactly one item. The
        // quantity is stored on both rows and cancels out of the share: order 2 gives 3 x 1 x 2 /
        // 3 = 2, which at 10 makes 20.
        db().exec(S("INSERT INTO YJ_YWJJ00 (ID0000, YJDJH0, SFXMID, SFCS00, JJJE00, SL0000) VALUES (:no, :no, :item, 1, :price, :sl)"),
                  {{S("no"), no}, {S("item"), item}, {S("price"), yuan(price)}, {S("sl"), yuan(quantity)}});
        // The executing department is stored here and the ordering one on the order itself.
        // Whether the two match decides if the work is a department's own or done for another.
        db().exec(S("INSERT INTO YJ_YWZXJL (YJDJH0, ZXRQ00, ZXSJ00, ZXKSBH, ZXR000, ZXCS00) VALUES (:no, :rq, :sj, :zx, :ys, :cs)"),
                  {{S("no"), no}, {S("rq"), DayText}, {S("sj"), S(time)}, {S("zx"), executing}, {S("ys"), Doctor}, {S("cs"), yuan(times)}});
    }
    // A fee line of a bill, charged to an order of `ordering`.
    void feeLine(qint64 bill, qint64 item, const char* amount, qint64 ordering, const char* time)
    {
        // A bill has one header however many lines it gets, so it is inserted with the first line
        // only and keeps that line's time. Bill 801 relies on this, having two lines.
        if (text(S("SELECT COUNT(*) FROM SF_BRFY00 WHERE DJH000 = :b"), {{S("b"), bill}}) == u"0")
            db().exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, MZH000, CZRQ00, CZSJ00) VALUES (:b, 0, :mzh, :rq, :sj)"),
                      {{S("b"), bill}, {S("mzh"), S("M%1").arg(bill)}, {S("rq"), DayText}, {S("sj"), S(time)}});
        // One unit is sold at the full amount, so price and total are equal, and the ordering
        // department is also stored as the executing one.
        db().exec(S("INSERT INTO SF_FYMX00 (DJH000, XMBH00, XMMC00, XMDW00, XMSL00, XMDJ00, HJJE00, KDKS00, ZXKS00, CZRQ00, CZSJ00) "
                    "VALUES (:b, :item, 'x', '次', 1, :je, :je, :kd, :kd, :rq, :sj)"),
                  {{S("b"), bill}, {S("item"), item}, {S("je"), yuan(amount)}, {S("kd"), ordering}, {S("rq"), DayText}, {S("sj"), S(time)}});
    }
    // Each row either feeds a known cell or is left out for one reason: nothing ordered, not
    // charged, after the period, or an item of neither kind. The totals expected in three tests
    // depend on these numbers.
    void seedLabour()
    {
        db::SaveScope save(db());
        order(1, Medicine, "2", Treatment, "10", Medicine, "1", "09:00:00");      // A1 内科 10
        order(2, Medicine, "3", Treatment, "10", Surgery, "2", "09:10:00");       // A2 内科, A3 外科 20
        order(3, Surgery, "1", Examination, "20", Lab, "1", "09:20:00");          // B2 外科, B3 检验科 20
        order(4, Medicine, "0", Treatment, "10", Medicine, "1", "09:30:00");      // ordered nothing: no share
        order(5, Medicine, "1", Treatment, "10", Medicine, "1", "09:40:00", 0);   // not charged
        order(6, Medicine, "1", Treatment, "10", Medicine, "1", "18:00:00");      // after the period
        order(7, Medicine, "1", Drug, "10", Medicine, "1", "10:00:00");           // neither kind
        feeLine(801, Treatment, "30", Medicine, "08:30:00");                       // A4 内科
        feeLine(801, Examination, "20", Surgery, "08:30:00");                      // B4 外科
        feeLine(802, Treatment, "15", Medicine, "08:40:00");                       // A4 内科, not carried out
        // Moves order 1 from bill 900 to bill 801, so that 801 has a carried-out order and 802 has
        // none. It must follow order(1, ...), which creates the row.
        exec("UPDATE YJ_YW0000 SET SFDJH0 = 801, ZXRQ00 = '20261214' WHERE YJDJH0 = 1");
        save.commit();
    }
};

// Checks the whole grid, then asks for the lines behind every department cell, so the report and
// its drill-down cannot drift apart unnoticed.
TEST_F(WorkloadReportsTest, LabourFeesSplitOwnOrderedAndPerformedWorkAndEachCellIsItsLines)
{
    seedLabour();
    // "%" stands for every branch, and the two zeros mean any item and any department.
    const BatchRun run = labourFees(db(), {dayPeriod(), S("%"), 0, 0});
    ASSERT_TRUE(run.ok()) << run.message.toStdString() << run.detail.toStdString();
    // The order must match Expect::amounts. The last digit tells the kind of work: 1 ordered and
    // done by the department, 2 ordered but done elsewhere, 3 done for another department, 4 fee
    // lines charged to its orders.
    const char* const columns[] = {"SFXM01", "SFXM02", "SFXM03", "SFXM04", "SFXM11", "SFXM12", "SFXM13", "SFXM14"};
    struct Expect {
        qint64 dept;
        const char* name;
        const char* amounts[8];
        const char* total;
    };
    // Order 2 appears twice, as 20 in SFXM02 for the ordering department and 20 in SFXM03 for the
    // one that did it. The grand total of 155 therefore counts it on both sides: 75 + 60 + 20.
    const Expect expected[] = {
        {Medicine, "内科", {"10", "20", "0", "45", "0", "0", "0", "0"}, "75"},
        {Surgery, "外科", {"0", "0", "20", "0", "0", "20", "0", "20"}, "60"},
        {Lab, "检验科", {"0", "0", "0", "0", "0", "0", "20", "0"}, "20"},
        {-1, " 总 计", {"10", "20", "20", "45", "0", "20", "20", "20"}, "155"},
    };
    // This has to be an ASSERT, because the loop below indexes run.rows by the position in
    // expected.
    ASSERT_EQ(run.rows.size(), int(std::size(expected)));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const db::Row& r = run.rows[int(i)];
        const Expect& e = expected[i];
        EXPECT_EQ(r.integer(u"BMBH00"), e.dept);
        EXPECT_EQ(r.str(u"BMMC00"), S(e.name));
        // The total row, marked by department -1, belongs to no branch and must show an empty
        // name.
        EXPECT_EQ(r.str(u"YYJC00").trimmed(), e.dept == -1 ? QString() : e.dept == Lab ? S("二院") : S("一院"));
        for (int c = 0; c < 8; ++c) {
            EXPECT_EQ(r.money(S(columns[c])), yuan(e.amounts[c])) << e.name << " " << columns[c];
            if (e.dept == -1)
                continue;
            // The drill-down's lines add up to the cell.
            Money lines;
            for (const db::Row& l : labourFeeLines(db(), S(columns[c]), e.dept, dayPeriod(), 0))
                lines += l.money(u"HJJE00");
            EXPECT_EQ(lines, yuan(e.amounts[c])) << e.name << " " << columns[c] << " drill-down";
        }
        EXPECT_EQ(r.money(u"XMHJ00"), yuan(e.total)) << e.name;
    }
    EXPECT_EQ(text(S("SELECT COUNT(*) FROM BM_YYSFTJ")), S("0")) << "the run leaves no batch";
    EXPECT_FALSE(db().inSave());
}

// Each case narrows one part of the filter and checks which departments remain, in what order, and
// the total.
TEST_F(WorkloadReportsTest, LabourFeesKeepToTheChosenBranchItemAndDepartment)
{
    seedLabour();
    struct Case {
        const char* what;
        LabourFeeFilter filter;
        std::vector<qint64> departments;
        const char* total;
    };
    // The department filter picks the row shown, not who ordered the work: surgery keeps the 20 it
    // did for order 2, giving 20 + 20 + 20 = 60. An empty period still returns the total row, with
    // 0.
    const Case cases[] = {
        {"branch B2", {dayPeriod(), S("B2"), 0, 0}, {Lab, -1}, "20"},
        {"branch B1", {dayPeriod(), S("B1"), 0, 0}, {Medicine, Surgery, -1}, "135"},
        {"examination only", {dayPeriod(), S("%"), Examination, 0}, {Surgery, Lab, -1}, "60"},
        {"surgery only", {dayPeriod(), S("%"), 0, Surgery}, {Surgery, -1}, "60"},
        {"an empty period", {{Day, Day, S("16:00:00"), S("17:00:00")}, S("%"), 0, 0}, {-1}, "0"},
    };
    for (const Case& c : cases) {
        const BatchRun run = labourFees(db(), c.filter);
        ASSERT_TRUE(run.ok()) << c.what;
        std::vector<qint64> shown;
        for (const db::Row& r : run.rows)
            shown.push_back(r.integer(u"BMBH00"));
        EXPECT_EQ(shown, c.departments) << c.what;
        // The total is always the last row. The comparison before it does not stop the test, but
        // every case expects at least that row.
        EXPECT_EQ(run.rows[run.rows.size() - 1].money(u"XMHJ00"), yuan(c.total)) << c.what;
    }
    // With an item chosen the drill-down keeps to it too.
    EXPECT_TRUE(labourFeeLines(db(), S("SFXM04"), Medicine, dayPeriod(), Examination).empty());
    // The one line left is the examination of 20 on bill 801.
    EXPECT_EQ(labourFeeLines(db(), S("SFXM14"), Surgery, dayPeriod(), Examination).size(), 1);
}

// Fee-line cells and executed-order cells are built from different tables, so the two kinds of
// drill-down are checked separately.
TEST_F(WorkloadReportsTest, TheFeeLineDrillDownNamesTheRegistrationAndWhetherTheBillWasCarriedOut)
{
    seedLabour();
    const db::ResultSet lines = labourFeeLines(db(), S("SFXM04"), Medicine, dayPeriod(), 0);
    // Both treatment lines charged to the department, 30 and 15, make up its 45 in SFXM04.
    ASSERT_EQ(lines.size(), 2);
    // DJH000 here holds the registration number from the bill header, not the bill number 801.
    EXPECT_EQ(lines[0].str(u"DJH000"), S("M801"));
    EXPECT_EQ(lines[0].str(u"ZXKSMC"), S("内科")) << "its bill has a carried-out order";
    EXPECT_EQ(lines[0].str(u"FPXM00"), S("治疗费"));
    EXPECT_EQ(lines[1].str(u"DJH000"), S("M802"));
    EXPECT_EQ(lines[1].str(u"ZXKSMC"), S("未执行"));
    const db::ResultSet executed = labourFeeLines(db(), S("SFXM02"), Medicine, dayPeriod(), 0);
    ASSERT_EQ(executed.size(), 1);
    // For an executed order the number comes from ZYHGHH on the order, which order() fills with G
    // and the order number.
    EXPECT_EQ(executed[0].str(u"DJH000"), S("G2"));
    EXPECT_EQ(executed[0].money(u"XMSL00"), yuan("2")) << "3 ordered, 2 carried out: 3 x 1 x 2 / 3";
    EXPECT_EQ(executed[0].str(u"ZXKSMC"), S("外科"));
    EXPECT_EQ(executed[0].str(u"KDKSMC"), S("内科"));
    EXPECT_TRUE(labourFeeLines(db(), S("XMHJ00"), Medicine, dayPeriod(), 0).empty()) << "not a money cell";
    // Date and time are joined without a separator, and the text ends in a space. The comparison
    // is exact, so both belong to the expected format.
    EXPECT_EQ(labourPeriodText(dayPeriod()), S("2026121408:00:00至2026121417:00:00 "));
    const db::ResultSet departments = labourDepartments(db(), S("B1"));
    ASSERT_EQ(departments.size(), 2);
}

// ---- The charging staff.

class StaffWorkloadTest : public WorkloadReportsTest {
protected:
    // The base SetUp has to run first, as it commits the staff, departments and items that these
    // rows refer to. Its scope is closed by then, so this one stands alone.
    void SetUp() override
    {
        WorkloadReportsTest::SetUp();
        db::SaveScope save(db());
        // These class numbers pick the registration columns: class 1 goes to SFXM01 and class 12
        // to SFXM12, with these names as captions.
        exec("INSERT INTO BM_GHLBB0 (LBBH00, LBMC00) VALUES (1, '普通号')");
        exec("INSERT INTO BM_GHLBB0 (LBBH00, LBMC00) VALUES (12, '专家号')");
        // 王收费: two charges (one insured) and a registration; 周收费: one charge, a cancelled
        // and a card-paid registration, a card given out, a deposit and its refund.
        settle(601, Wang, "08:10:00", "50", false, 7001, {{Treatment, "20"}, {Drug, "30"}}, {"0", "2"});
        // The insured charge has two treatment lines and one prescription, which gives cashier
        // 1201 the insured figures 1, 1 and 2.
        settle(602, Wang, "08:20:00", "80", true, 7002, {{Treatment, "40"}, {Treatment, "40"}}, {"1"});
        settle(603, Zhou, "09:00:00", "25", false, 7003, {{Examination, "25"}}, {});
        settle(604, Zhou, "18:00:00", "99", false, 7004, {{Treatment, "99"}}, {"0"});   // after the period
        // Settlement numbers from 611 up stay clear of the 601 to 604 used by settle(), as both
        // helpers insert into SF_JZB000.
        registration(1, Wang, 1, "5", "08:30:00", "1", 611);
        registration(2, Zhou, 12, "20", "08:40:00", "1", 612);
        registration(3, Zhou, 12, "20", "08:50:00", "0", 613);   // cancelled
        registration(4, Zhou, 1, "0", "08:55:00", "1", 614);     // paid by card: no cash
        registration(5, Zhou, 1, "5", "08:56:00", "1", 615);
        exec("INSERT INTO IC_YWLS00 (YWID00, ICKH00, YWCZ00, FSJE00, YGBH00, CZRQ00, CZSJ00) VALUES (1, 'K1', '1', 10, 1202, '20261214', '09:05:00')");
        // The negative amount is the refund. The 66 in mode 8 is kept apart from the deposits: it
        // appears in GHKS07 of the staff report and not in the plain report's deposit count or
        // sum.
        for (const auto& [djh, amount, mode] : {std::tuple{8801, "100", 1}, {8802, "-40", 1}, {8803, "66", 8}})
            db().exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, JZDH00, JFCZY0) "
                        "VALUES (:djh, 1, :lb, :je, '20261214', '09:06:00', :mode, 0, 1202)"),
                      {{S("djh"), djh}, {S("lb"), mode == 8 ? 0 : 1}, {S("je"), yuan(amount)}, {S("mode"), mode}});
        save.commit();
    }
    void settle(qint64 jzdh, qint64 cashier, const char* time, const char* total, bool insured, qint64 bill,
                std::vector<std::pair<qint64, const char*>> lines, std::vector<const char*> prescriptions)
    {
        // Each settlement gets its own patient and receipt, both numbered like the settlement. An
        // insured one carries a fixed 30 from the insurer, so a second insured charge would add 30
        // to GHKS06.
        db().exec(S("INSERT INTO SF_JZB000 (JZDH00, CXJZDH, BRID00, JZRQ00, JZSJ00, HJJE00, SFYB00, TCJJZF, GRZHZF, JZY000, PJH000) "
                    "VALUES (:jz, 0, :br, :rq, :sj, :hj, :yb, :tc, 0, :czy, :pj)"),
                  {{S("jz"), jzdh}, {S("br"), jzdh}, {S("rq"), DayText}, {S("sj"), S(time)}, {S("hj"), yuan(total)},
                   {S("yb"), insured ? S("Y") : S("N")}, {S("tc"), insured ? yuan("30") : Money()}, {S("czy"), cashier}, {S("pj"), jzdh}});
        // The bill joins a settlement to its fee lines and prescriptions. Nothing here checks that
        // the lines add up to the total, so the caller must keep them equal, as in 20 + 30 = 50.
        db().exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, CZRQ00, CZSJ00) VALUES (:b, :jz, :rq, :sj)"),
                  {{S("b"), bill}, {S("jz"), jzdh}, {S("rq"), DayText}, {S("sj"), S(time)}});
        for (const auto& [item, amount] : lines)
            db().exec(S("INSERT INTO SF_FYMX00 (DJH000, XMBH00, XMMC00, XMSL00, HJJE00, CZRQ00, CZSJ00) VALUES (:b, :item, 'x', 1, :je, :rq, :sj)"),
                      {{S("b"), bill}, {S("item"), item}, {S("je"), yuan(amount)}, {S("rq"), DayText}, {S("sj"), S(time)}});
        // Numbers the prescriptions within a bill, giving ids such as CF7001-1 and CF7001-2 that
        // stay unique across bills.
        int n = 0;
        for (const char* kind : prescriptions)
            db().exec(S("INSERT INTO YF_MZCF00 (CFLSH0, BRID00, YPDLBH, DJH000) VALUES (:cf, 1, :lb, :b)"),
                      {{S("cf"), S("CF%1-%2").arg(bill).arg(++n)}, {S("lb"), S(kind)}, {S("b"), bill}});
        db().exec(S("INSERT INTO SF_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00) VALUES (:jz, 1, 'x', :hj)"), {{S("jz"), jzdh}, {S("hj"), yuan(total)}});
    }
    void registration(qint64 id, qint64 cashier, int cls, const char* cash, const char* time, const char* state, qint64 jzdh)
    {
        // The cashier is not on this row. He is found through the bill to the settlement, so the
        // three inserts of this helper must carry matching numbers.
        db().exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHLB00, GHRQ00, GHSJ00, THBZ00, DJH000, GHJE00) "
                    "VALUES (:id, :no, 1, :lb, :rq, :sj, :zt, :djh, 5)"),
                  {{S("id"), id}, {S("no"), S("R%1").arg(id)}, {S("lb"), cls}, {S("rq"), DayText}, {S("sj"), S(time)}, {S("zt"), S(state)},
                   {S("djh"), jzdh + 10000}});
        db().exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00) VALUES (:b, :jz)"), {{S("b"), jzdh + 10000}, {S("jz"), jzdh}});
        // The cash taken is separate from the fixed price of 5, so a registration paid by card is
        // one with 0 here.
        db().exec(S("INSERT INTO SF_JZB000 (JZDH00, CXJZDH, JZRQ00, JZSJ00, HJJE00, XJFKJE, JZY000) VALUES (:jz, 0, :rq, :sj, 5, :xj, :czy)"),
                  {{S("jz"), jzdh}, {S("rq"), DayText}, {S("sj"), S(time)}, {S("xj"), yuan(cash)}, {S("czy"), cashier}});
    }
    // Formats with no decimals, so counts held as money compare as plain text such as "3".
    static QString cell(const db::Row& r, const char* column) { return r.money(S(column)).toString(0); }
};

TEST_F(StaffWorkloadTest, TheCashierWorkloadCountsChargesPrescriptionsTreatmentsAndInsuredWork)
{
    // Here "0" means every cashier and every branch, unlike labourFees, which takes "%" for all
    // branches.
    const BatchRun all = cashierWorkload(db(), dayPeriod(), S("0"), S("0"));
    ASSERT_TRUE(all.ok()) << all.message.toStdString();
    // SRLX00, charges, prescriptions, treatments, insured patients / prescriptions / treatments, herbal, western, patent.
    const std::vector<std::vector<QString>> expected = {
        {S("王收费"), S("2"), S("3"), S("3"), S("1"), S("1"), S("2"), S("1"), S("1"), S("1")},
        {S("周收费"), S("1"), S("0"), S("0"), S("0"), S("0"), S("0"), S("0"), S("0"), S("0")},
        {S("合计"), S("3"), S("3"), S("3"), S("1"), S("1"), S("2"), S("1"), S("1"), S("1")},
    };
    const char* const columns[] = {"SFRC00", "CFSL00", "ZLXMSL", "YBRS00", "YBCFS0", "YBZLXM", "CYS000", "XYS000", "ZYS000"};
    ASSERT_EQ(all.rows.size(), int(expected.size()));
    for (int i = 0; i < all.rows.size(); ++i) {
        std::vector<QString> got{all.rows[i].str(u"SRLX00").trimmed()};
        for (const char* c : columns)
            got.push_back(cell(all.rows[i], c));
        EXPECT_EQ(got, expected[size_t(i)]) << i;
    }
    struct Case {
        const char* what;
        QString cashier, branch;
        int rows;
    };
    // The row counts include the total row: one cashier gives 2, and a branch without cashiers
    // still gives 1.
    const Case cases[] = {{"one cashier", QString::number(Zhou), S("0"), 2}, {"branch B2", S("0"), S("B2"), 2}, {"nobody's branch", S("0"), S("B9"), 1}};
    for (const Case& c : cases) {
        const BatchRun run = cashierWorkload(db(), dayPeriod(), c.cashier, c.branch);
        ASSERT_TRUE(run.ok()) << c.what;
        EXPECT_EQ(run.rows.size(), c.rows) << c.what;
    }
    EXPECT_FALSE(cashierWorkload(db(), dayPeriod(), S("周收费"), S("0")).ok()) << "a name is no staff number";
    // Checked after the refused run as well, so neither a completed nor a rejected report may
    // leave rows behind.
    EXPECT_EQ(text(S("SELECT COUNT(*) FROM BM_SFYGZL_TEMP00")), S("0"));
}

TEST_F(StaffWorkloadTest, TheCashierPassedIsEmptyTheChosenRowOrTheOperatorHimselfAndATypedNameIsRefused)
{
    // edit is the text in the field, chosen the row picked from the list, and std::nullopt means
    // the input is refused.
    struct Case {
        const char* edit;
        QStringList chosen;
        std::optional<QString> expected;
    };
    // Blank text means everybody even while a row is still chosen. The operator's own name gives
    // his number 9 whatever is chosen, and any other text must match the chosen row's name.
    const Case cases[] = {
        {"", {}, S("0")},
        {"  ", {S("王收费"), S("1201")}, S("0")},
        {"周收费", {S("周收费"), S("1202"), S("1202")}, S("1202")},
        {"陈会计", {}, S("9")},                          // his own name as the window filled it in
        {"陈会计", {S("周收费"), S("1202")}, S("9")},
        {"周收", {S("周收费"), S("1202")}, std::nullopt},   // typed over the chosen row
        {"周收费", {}, std::nullopt},                     // typed, never chosen
    };
    for (const Case& c : cases)
        EXPECT_EQ(workloadCashier(S(c.edit), c.chosen, 9, S("陈会计")), c.expected) << c.edit;
    // With all branches selected the title uses the hospital's own name and puts the choice in
    // brackets. With a single branch it is that branch's name, trimmed.
    EXPECT_EQ(branchTitlePrefix(true, S("全部"), S("岚舟一院")), S("岚舟一院(全部)"));
    EXPECT_EQ(branchTitlePrefix(false, S(" 二院 "), S("岚舟一院")), S("二院"));
}

TEST_F(StaffWorkloadTest, TheStaffWorkloadSumsEachMembersWorkBothWays)
{
    const BatchRun run = staffWorkload(db(), dayPeriod());
    ASSERT_TRUE(run.ok());
    // There is no total row here, unlike the cashier workload, so two rows means two staff.
    ASSERT_EQ(run.rows.size(), 2);
    // 王收费: 50 + 80 + 5 settled, three invoice items, three receipts, 30 by the insurer.
    EXPECT_EQ(run.rows[0].str(u"SFY000"), S("王收费"));
    EXPECT_EQ(run.rows[0].money(u"XMHJ00"), yuan("135"));
    EXPECT_EQ(cell(run.rows[0], "GHKS02"), S("2"));
    EXPECT_EQ(cell(run.rows[0], "GHKS03"), S("2"));
    EXPECT_EQ(run.rows[0].money(u"GHKS06"), yuan("30"));
    EXPECT_EQ(run.rows[1].str(u"SFY000"), S("周收费"));
    EXPECT_EQ(cell(run.rows[1], "GHKS04"), S("1")) << "the card given out";
    EXPECT_EQ(run.rows[1].money(u"GHKS07"), yuan("66"));
    EXPECT_EQ(text(S("SELECT COUNT(*) FROM BM_GHKSTJ")), S("0"));

    // The plain format: kinds counted from the events; only staff whose kinds hold 3.
    const db::ResultSet plain = staffWorkloadPlain(db(), dayPeriod());
    ASSERT_EQ(plain.size(), 2);
    EXPECT_EQ(plain[0].str(u"SFY000"), S("王收费"));
    EXPECT_EQ(plain[0].integer(u"GHCS00"), 1);
    EXPECT_EQ(plain[0].integer(u"JSCS00"), 2);
    // Only the charges of 50 and 80 count here. The registration's 5, included in the 135 above,
    // is left out.
    EXPECT_EQ(plain[0].money(u"JSJE00"), yuan("130"));
    EXPECT_EQ(plain[1].str(u"SFY000"), S("周收费"));
    // This counts all four registrations in the period, including the cancelled one and the one
    // paid by card, which cash registrations leave out.
    EXPECT_EQ(plain[1].integer(u"GHCS00"), 4);
    EXPECT_EQ(plain[1].integer(u"YJSKPS"), 1);
    EXPECT_EQ(plain[1].money(u"YJSKJE"), yuan("100"));
    EXPECT_EQ(plain[1].integer(u"YJTKPS"), 1);
    // Refunds keep their sign and have their own count, so they are not netted against the 100
    // received.
    EXPECT_EQ(plain[1].money(u"YJTKJE"), yuan("-40"));
    EXPECT_EQ(plain[1].integer(u"JKCS00"), 1);
    // This change must come after the checks above, which need both members to hold kind 3.
    db::SaveScope save(db());
    exec("UPDATE BM_YGBM00 SET YGXZ00 = '1' WHERE YGBH00 = 1202");
    save.commit();
    EXPECT_EQ(staffWorkloadPlain(db(), dayPeriod()).size(), 1) << "staff without kind 3 are left out";
}

// Only registrations that are not cancelled and took cash count, which leaves two of the four made
// by cashier 1202.
TEST_F(StaffWorkloadTest, CashRegistrationsArePerCashierAndClassWithATotalRow)
{
    const BatchRun run = cashRegistrations(db(), dayPeriod());
    ASSERT_TRUE(run.ok()) << run.message.toStdString();
    ASSERT_EQ(run.rows.size(), 3);
    EXPECT_EQ(run.rows[0].str(u"ZWXM00"), S("王收费"));
    EXPECT_EQ(run.rows[0].money(u"SFXM01"), yuan("5"));
    EXPECT_EQ(run.rows[0].money(u"XMHJ00"), yuan("5"));
    EXPECT_EQ(run.rows[1].str(u"ZWXM00"), S("周收费"));
    EXPECT_EQ(run.rows[1].money(u"SFXM12"), yuan("20")) << "the cancelled one is not counted";
    EXPECT_EQ(run.rows[1].money(u"SFXM01"), yuan("5")) << "the card-paid one took no cash";
    EXPECT_EQ(run.rows[1].money(u"XMHJ00"), yuan("25"));
    // YPHJ00 holds the number of registrations, not an amount: 2 for this cashier and 3 in the
    // total row.
    EXPECT_EQ(run.rows[1].money(u"YPHJ00"), yuan("2"));
    EXPECT_EQ(run.rows[2].str(u"ZWXM00"), S("合  计"));
    // The total row carries this oversized number in BMBH00, where the labour-fee report uses -1.
    EXPECT_EQ(run.rows[2].integer(u"BMBH00"), 9999999999LL);
    EXPECT_EQ(run.rows[2].money(u"XMHJ00"), run.rows[0].money(u"XMHJ00") + run.rows[1].money(u"XMHJ00"));
    EXPECT_EQ(run.rows[2].money(u"YPHJ00"), yuan("3"));
    EXPECT_EQ(run.captions.at(S("SFXM01")), S("普通号"));
    EXPECT_EQ(run.captions.at(S("SFXM12")), S("专家号"));
    EXPECT_EQ(run.captions.count(S("SFXM02")), 0u) << "a class without a row is not shown";
    EXPECT_EQ(text(S("SELECT COUNT(*) FROM BM_YYSFTJ")), S("0"));

    struct Case {
        const char* column;
        std::optional<int> cls;
    };
    // The prefix is matched in either case and must be followed by digits. Class 0 is a valid
    // result, so callers have to test for std::nullopt and not for zero.
    const Case cases[] = {{"SFXM05", 5}, {"SFXM12", 12}, {"SFXM00", 0}, {"sfxm07", 7}, {"XMHJ00", std::nullopt}, {"SFXM", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(registrationClassOf(S(c.column)), c.cls) << c.column;
}

TEST_F(StaffWorkloadTest, AWrongPeriodIsRefusedAndLeavesNothing)
{
    // An hour without its leading zero and without seconds is refused, and so is hour 25 in the
    // second check.
    const ReportPeriod bad{Day, Day, S("8:00"), S("17:00:00")};
    EXPECT_EQ(labourFees(db(), {bad, S("%"), 0, 0}).message, S("统计时间不正确!"));
    EXPECT_FALSE(cashRegistrations(db(), {Day, Day, S("25:00:00"), S("17:00:00")}).ok());
    // A refused run must not leave a save scope open, or later work on the same connection would
    // fall inside it.
    EXPECT_FALSE(db().inSave());
}

} // namespace his::cashier::workloadtest
