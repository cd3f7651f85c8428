// Drugs of a shared cabinet at the railway submission: the extra rows counted, each line
// expanded into the cabinet's components, and the bills that cannot be submitted refused.
#include "charge/engine/FeeBill.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "schemes/engine/RailwayCabinets.h"
#include "schemes/engine/RailwaySettlement.h"
#include "session/ChargeParameters.h"
#include "PlacedBill.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

using namespace his;
using namespace his::schemes;

namespace {

// Every case starts from the same seeded drugs, cabinet and prescription details, so the numbers
// expected below can be traced back to the inserts in SetUp.
class RailwayCabinetsTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope save(db());
        // Drug 6201 of pharmacy 301 stands for cabinet G1 (two of it make the cabinet's set):
        // one of 6301 and four of 6302, its own price. Drug 6202 has no cabinet.
        exec("INSERT INTO BM_YD0000 (YPNM00, YPMC00, YPGG00, YPBM00, K2J000, LSJ000) VALUES "
             "(6201, '复方套装', '套', 'D6201', 10, 50), (6202, '维生素C', '0.1g', 'D6202', 100, 8), "
             "(6301, '组分甲', '20片', 'D6301', 20, 12), (6302, '组分乙', '支', 'D6302', 1, 3.5)");
        // The 2 on the row of drug 6201 is the divisor of the component quantities, while 1 and 4
        // multiply them. The NULL prices here leave the components to be priced from BM_YD0000: 12
        // / 20 = 0.6 and 3.5 / 1 = 3.5.
        exec("INSERT INTO YF_YPCF00 (YFBMBH, GZBH00, YPNM00, FLAG00, SFSCYB, SL0000, LSJ000) VALUES "
             "(301, 'G1', 6201, '1', '1', 2, NULL), (301, 'G1', 6301, '0', NULL, 1, NULL), (301, 'G1', 6302, '0', NULL, 4, NULL)");
        // 5 against the K2J000 of 10 gives the scale of 0.5 used in the expected quantities.
        exec("INSERT INTO YF_MZCFMX (CFID00, CFLSH0, YPNM00, ZHL000) VALUES (88001, 'RX1', 6201, 5), (88002, 'RX1', 6202, 1)");
        exec("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES (3, '广铁医保')");
        // Component 6301 alone is mapped, so the row of 6302 is expected with an empty centre code
        // but still with its name.
        exec("INSERT INTO BM_YBSFDY (SFXMID, FBBH00, YBZXLB, YBBRLB, YBXMBH, YBXMMC, SFYP00) VALUES "
             "(6301, 3, '3', '0', 'GT-Y6301', '组分甲', 'Y')");
        save.commit();
        // The rounding switch is global and outlives a test, so each one starts with it at 0.
        session::chargeParameters.rounding.rxAmountRounding = 0;
    }
    void exec(const char* sql) { db().exec(QString::fromUtf8(sql)); }
    // The document number, department and detail id must match the seeded rows, as the cabinet is
    // looked up from the line. The amount is plain price times quantity in whole yuan, for example
    // 50 x 4 = 200.
    static charge::FeeLine rxLine(const char* name, const char* drug, const char* detail, qint64 quantity, qint64 price)
    {
        charge::FeeLine l;
        l.name = QString::fromUtf8(name);
        l.rowKind = charge::RowKindRx;
        l.docNo = S("RX1");
        l.execDeptId = S("301");
        l.itemId = QString::fromLatin1(drug);
        l.detailId = QString::fromLatin1(detail);
        l.quantity = charge::Fixed4::whole(quantity);
        l.price = Money::fromYuan(price);
        l.amount = Money::fromYuan(price * quantity);
        return l;
    }
    static charge::FeeBill bill(const std::vector<charge::FeeLine>& lines) { return test::placedBill(lines); }
};

TEST_F(RailwayCabinetsTest, ACabinetDrugBecomesItsComponentsAndCountsTheExtraRows)
{
    const charge::FeeBill b = bill({rxLine("复方套装", "6201", "88001", 4, 50), rxLine("维生素C", "6202", "88002", 1, 8)});
    EXPECT_EQ(railwayCabinetNo(db(), b.line(0)), S("G1"));
    EXPECT_EQ(railwayCabinetNo(db(), b.line(1)), QString());
    // The first line turns into two components, which is one row more than the line itself; the
    // second line adds none.
    EXPECT_EQ(CountCabinetConflicts(db(), b), 1);
    EXPECT_EQ(railwaySubmissionRefusal(db(), b), std::nullopt);

    const std::vector<QStringList> rows = railwaySettlementRows(db(), b, 9301, QDate(2026, 12, 16), S("3"));
    // Scale 5/10; 组分甲: 1 x (4 x 20 x 0.5) / 2 = 20 at 12/20; 组分乙: 4 x (4 x 1 x 0.5) / 2 = 4 at 3.5.
    ASSERT_EQ(rows.size(), 3u);
    // The amount is quantity times unit price: 20 x 0.6 = 12 here and 4 x 3.5 = 14 in the next
    // row. The 9301 passed in comes back near the end of each.
    EXPECT_EQ(rows[0].join(u'|').toStdString(), "0|GT-Y6301|组分甲||||2026-12-16||0.6|0|12|0|9301|||");
    EXPECT_EQ(rows[1].join(u'|').toStdString(), "0||组分乙||||2026-12-16||3.5|0|14|0|9301|||");
    EXPECT_EQ(rows[2][2], S("维生素C"));
    // This ties the two functions together: 2 lines plus 1 extra row make the 3 rows, so a change
    // to the expansion must be matched in the count.
    EXPECT_EQ(int(rows.size()), b.lineCount() + CountCabinetConflicts(db(), b));
}

TEST_F(RailwayCabinetsTest, RoundingUpTakesTheComponentsAmountsUp)
{
    db::SaveScope save(db());
    // A divisor of 3 yields a quantity with no finite decimal form, without which rounding up
    // would not show.
    exec("UPDATE YF_YPCF00 SET SL0000 = 3 WHERE YPNM00 = 6201");
    save.commit();
    session::chargeParameters.rounding.rxAmountRounding = 1;
    const charge::FeeBill b = bill({rxLine("复方套装", "6201", "88001", 1, 50)});
    // 组分甲: 1 x (1 x 20 x 0.5) / 3 = 3.33333.. up to 3.3334, at 0.6 = 2.00004 up to 2.01.
    const std::vector<QStringList> rows = railwaySettlementRows(db(), b, 9302, QDate(2026, 12, 16), S("3"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][10], S("2.01"));
    session::chargeParameters.rounding.rxAmountRounding = 0;
    // The same bill with the switch off: 3.3333 x 0.6 is just under 2 and comes out as 2, so the
    // extra cent above is due to the switch alone.
    EXPECT_EQ(railwaySettlementRows(db(), b, 9302, QDate(2026, 12, 16), S("3"))[0][10], S("2"));
}

TEST_F(RailwayCabinetsTest, ABillThatCannotBeSubmittedIsRefused)
{
    // The first statement matches no row and leaves the seeds alone; there the price of -5 makes
    // the total negative. The other two keep a valid price and set to zero a number that the
    // expansion divides by, and both are refused in the name of the cabinet drug, not of the
    // component.
    struct Case {
        const char* what;
        const char* sql;
        qint64 price;
        const char* refusal;
    } const cases[] = {
        {"a negative total", "UPDATE YF_YPCF00 SET SL0000 = SL0000 WHERE 1 = 0", -5, "病人登记的总费用为负数,请重新输入收费项目!"},
        {"a cabinet set of quantity 0", "UPDATE YF_YPCF00 SET SL0000 = 0 WHERE YPNM00 = 6201", 50,
         "药品[复方套装]的药柜组成数量为零,不能提交广铁医保!"},
        {"a component of package size 0", "UPDATE BM_YD0000 SET K2J000 = 0 WHERE YPNM00 = 6302", 50,
         "药品[复方套装]的药柜组成数量为零,不能提交广铁医保!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The change of a case lives inside this save and is rolled back at the end of the round,
        // so that the next case does not inherit a zero from the one before.
        db::SaveScope save(db());
        db().exec(QString::fromUtf8(c.sql));
        const charge::FeeBill b = bill({rxLine("复方套装", "6201", "88001", 1, c.price)});
        // A missing refusal becomes an empty text, which fails the comparison instead of reading
        // an empty optional.
        EXPECT_EQ(railwaySubmissionRefusal(db(), b).value_or(QString()).toStdString(), c.refusal);
        save.rollback();
    }
}

} // namespace
