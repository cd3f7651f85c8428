// The specialty item statistic: each item's income or quantity under the specialty of the visit
// it was charged for, read by invoice item, by charge item or within one invoice item.
#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "reports/engine/ClinicDisciplineItems.h"
#include "reports/engine/StatisticRun.h"
#include "session/LoginValues.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>
#include <tuple>

namespace his::reports {
namespace {

// A charge line reaches its specialty through a chain: its bill's MZID00 names the visit, the
// visit's GHHBID names a row of SF_YSGHHB, and that row's GHZKBH is the specialty. SetUp stores
// three visits that differ at the end of this chain, and run() flattens a result into short
// strings to compare.
class ClinicDisciplineItemsTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope save(db());
        // The first name is stored with a trailing space, while the expected captions have none,
        // so the statistic has to trim it.
        save.exec(S("INSERT INTO BM_ZKMC00 (ZKBM00, ZKMC00) VALUES (31, '针灸专科 '), (32, '推拿专科')"));
        save.exec(S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES (1, '自费'), (2, '公费')"));
        save.exec(S("INSERT INTO BM_FPXM00 (FPXMID, XMMC00, BH0000) VALUES (1, '治疗费', '01'), (2, '检查费', '02')"));
        // MZFPID puts the first two items under invoice item 1 and the third under 2, which lets
        // the grouping by invoice item merge two charge items.
        save.exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00, MZFPID, BH0000) VALUES (8801, '艾灸', 20, 1, 'A'), "
                    "(8802, '拔罐', 15, 1, 'B'), (8803, 'B超', 50, 2, 'C')"));
        save.exec(S("INSERT INTO SF_YSGHHB (GHHBID, GHZKBH, GHMZSJ) VALUES (8901, 31, '1'), (8902, 32, '1')"));
        // Visit 8913 has no GHHBID, so its chain to a specialty breaks off there.
        save.exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, GHHBID) VALUES (8911, '8911', 8901), (8912, '8912', 8902), (8913, '8913', NULL)"));
        save.exec(S("INSERT INTO SF_BRFY00 (DJH000, MZID00, BRFB00, CZRQ00, CZSJ00) VALUES (8921, 8911, 1, '20261214', '09:00:00'), "
                    "(8922, 8912, 2, '20261214', '10:00:00'), (8923, 8913, 1, '20261214', '11:00:00')"));
        // Amounts are quantity times the item's price, for example 3 at 15 is 45. The last line, 5
        // for 100, belongs to the visit without a specialty and would visibly raise the totals if
        // it were counted.
        struct Line {
            qint64 bill, item;
            int quantity, amount;
        } lines[] = {{8921, 8801, 2, 40}, {8921, 8803, 1, 50}, {8922, 8801, 1, 20}, {8922, 8802, 3, 45}, {8923, 8801, 5, 100}};
        int id = 8930;
        for (const Line& l : lines)
            save.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMSL00, HJJE00, CZRQ00, CZSJ00) VALUES (:d, :id, :xm, :sl, :je, '20261214', :t)"),
                      {{S("d"), l.bill}, {S("id"), ++id}, {S("xm"), l.item}, {S("sl"), l.quantity}, {S("je"), Money::fromYuan(l.amount)},
                       {S("t"), l.bill == 8921 ? S("09:00:00") : l.bill == 8922 ? S("10:00:00") : S("11:00:00")}});
        save.commit();
    }
    // The defaults ask for income over all fee classes and specialties: "-1" means no restriction,
    // and kind "0" switches from income to quantity.
    QStringList run(const char* itemClass, const char* kind = "1", const char* feeClass = "-1", const char* specialty = "-1")
    {
        ReportInputs in;
        // The window from 08:00 to 17:00 on this day takes in all three bills.
        in.fromDate = in.toDate = QDate(2026, 12, 14);
        in.fromTime = QTime(8, 0);
        in.toTime = QTime(17, 0);
        in.values = {{S("edZXKSMC"), S(specialty)}, {S("edFBMC00"), S(feeClass)}, {S("edXMLB"), S(itemClass)}, {S("ckSLTJ"), S(kind)}};
        const ReportDescription& d = clinicDisciplineItems();
        const StatisticResult r = StatisticRun(db(), d).run(in);
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        QStringList out;
        // The columns are derived from the result as well as the description, so they can only be
        // built after the run.
        const std::vector<ResultColumn> columns = resultColumns(d, r);
        for (const db::Row& row : r.rows) {
            QString text = row.str(u"XMMC00") + u':' + row.money(u"XMHJ00").toString();
            // Only visible specialty columns with a value other than zero are printed. A missing
            // column, a null and a zero therefore look the same in the text.
            for (const ResultColumn& c : columns)
                if (c.visible && c.field.startsWith(S("SFXM")) && !row.isNull(c.field) && !row.money(c.field).isZero())
                    text += u' ' + c.caption + u'=' + row.money(c.field).toString();
            out << text;
        }
        return out;
    }
};

TEST_F(ClinicDisciplineItemsTest, EachItemClassReadsTheSpecialtiesOfItsItems)
{
    // The visit without a specialty counts nowhere.
    EXPECT_EQ(run("所有项目"), (QStringList{S("艾灸:60.00 针灸专科=40.00 推拿专科=20.00"), S("拔罐:45.00 推拿专科=45.00"),
                                        S("B超:50.00 针灸专科=50.00"), S(" 总 计:155.00 针灸专科=90.00 推拿专科=65.00")}));
    // The rows are sorted before comparing, so their order is not part of this check; the total
    // line comes first because its label starts with a space. 治疗费 merges 艾灸 60 and 拔罐 45 into 105.
    QStringList byInvoice = run("发票项目");
    byInvoice.sort();
    EXPECT_EQ(byInvoice, (QStringList{S(" 总 计:155.00 针灸专科=90.00 推拿专科=65.00"), S("检查费:50.00 针灸专科=50.00"),
                                      S("治疗费:105.00 针灸专科=40.00 推拿专科=65.00")}));
    // Naming one invoice item lists the charge items inside it, and the total equals that item's
    // 105 above.
    EXPECT_EQ(run("治疗费"), (QStringList{S("艾灸:60.00 针灸专科=40.00 推拿专科=20.00"), S("拔罐:45.00 推拿专科=45.00"),
                                      S(" 总 计:105.00 针灸专科=40.00 推拿专科=65.00")}));
    // Quantities add up the same way: 艾灸 is 2 + 1 = 3, and the total is 3 + 3 + 1 = 7.
    EXPECT_EQ(run("所有项目", "0"), (QStringList{S("艾灸:3.00 针灸专科=2.00 推拿专科=1.00"), S("拔罐:3.00 推拿专科=3.00"),
                                             S("B超:1.00 针灸专科=1.00"), S(" 总 计:7.00 针灸专科=3.00 推拿专科=4.00")}));
    // Only bill 8922 has fee class 2, which leaves 20 + 45 = 65 and no value under the other
    // specialty.
    EXPECT_EQ(run("所有项目", "1", "2"), (QStringList{S("艾灸:20.00 推拿专科=20.00"), S("拔罐:45.00 推拿专科=45.00"),
                                                  S(" 总 计:65.00 推拿专科=65.00")}));
    // Specialty 31 leaves bill 8921 alone, 40 + 50 = 90.
    EXPECT_EQ(run("所有项目", "1", "-1", "31"), (QStringList{S("艾灸:40.00 针灸专科=40.00"), S("B超:50.00 针灸专科=50.00"),
                                                        S(" 总 计:90.00 针灸专科=90.00")}));
}

TEST_F(ClinicDisciplineItemsTest, QuantitiesShowAsWholeNumbersAndIncomeAsAmounts)
{
    const ReportDescription& d = clinicDisciplineItems();
    // The total changes its format with the kind, but the unit price remains an amount in both.
    for (const auto& [kind, total, price] : {std::tuple{"0", "7", "20.00"}, std::tuple{"1", "155.00", "20.00"}}) {
        ReportInputs in;
        in.fromDate = in.toDate = QDate(2026, 12, 14);
        in.fromTime = QTime(8, 0);
        in.toTime = QTime(17, 0);
        in.values = {{S("edZXKSMC"), S("-1")}, {S("edFBMC00"), S("-1")}, {S("edXMLB"), S("所有项目")}, {S("ckSLTJ"), S(kind)}};
        const StatisticResult r = StatisticRun(db(), d).run(in);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        const std::vector<ResultColumn> columns = resultColumns(d, r);
        // Formats a cell through cellText, as the check is about the displayed text. An unknown
        // field yields "?", so a missing column fails the comparison.
        auto cell = [&](const char* field, int row) {
            for (const ResultColumn& c : columns)
                if (c.field.compare(S(field), Qt::CaseInsensitive) == 0)
                    return cellText(c, r.rows[row].value(c.field));
            return S("?");
        };
        // The total line is the last row.
        EXPECT_EQ(cell("XMHJ00", r.rows.size() - 1), S(total)) << kind;
        EXPECT_EQ(cell("SFJE00", 0), S(price)) << kind;
    }
}

TEST_F(ClinicDisciplineItemsTest, TheTitleCarriesTheFeeClassWhenOneIsChosen)
{
    // title() takes the hospital's name from this session value, so it has to be set before the
    // calls.
    session::gHospitalShortName = S("柚城");
    ReportInputs in;
    in.texts = {{S("edFBMC00"), S("公费 ")}};
    EXPECT_EQ(clinicDisciplineItems().title(in), S("柚城门诊专科(公费)项目报表"));
    // A text of blanks counts as no choice, so the brackets disappear along with the name.
    in.texts = {{S("edFBMC00"), S(" ")}};
    EXPECT_EQ(clinicDisciplineItems().title(in), S("柚城门诊专科项目报表"));
}

} // namespace
} // namespace his::reports
