/*
 * Checks how request lines are held against a send limit and picked by hand, and how a visit's
 * insurance code and a pending settlement are looked up. The fixture stages three lines under run
 * 50, and the two selection tests work on them: one checks whether the chooser callback is called,
 * the other marks lines and confirms them. Both wrap each round in a scope that is rolled back, so
 * every case starts from the same staged lines. The last two tests insert the rows they query.
 */
#include "InsuranceRulesFixture.h"
#include "interfaces/engine/InsuranceItemRules.h"
#include "platform/core/Text.h"

using namespace his;
using namespace his::interfaces;

namespace his::test {
namespace {


// Request lines of a send, as the fee window stages them: two drugs and an item.
class InsuranceItemRulesTest : public InsuranceRulesTest {
protected:
    void SetUp() override
    {
        // The base goes first: it inserts the patients and the visit that the tests pass along
        // with run 50.
        InsuranceRulesTest::SetUp();
        // The amounts add up to exactly 500.00, the figure the limit cases below are built around.
        const std::tuple<const char*, const char*, const char*> lines[] = {
            {"A01", "阿莫西林", "200.00"}, {"A02", "布洛芬", "150.00"}, {"B01", "B超", "150.00"}};
        int n = 0;
        // Braced lists are evaluated left to right, so n < 2 is read before ++n: the first two
        // lines get the drug fee name, the third the examination fee, and the ids run from 1 to 3.
        for (const auto& [code, name, amount] : lines)
            exec(S("INSERT INTO BM_SFCFMX_TEMP00 (ID0000, XMBH00, SFYB00, FPXMMC, XMMC00, XMJE00, SFXMID) "
                   "VALUES (50, :c, 'Y', :f, :n, :a, :id)"),
                 {{S("c"), S(code)}, {S("f"), n < 2 ? S("西药费") : S("检查费")}, {S("n"), S(name)},
                  {S("a"), *Money::parse(S(amount))}, {S("id"), QString::number(++n)}});
    }
    void TearDown() override
    {
        InsuranceRulesTest::TearDown();
    }
};

// The window opens only when the lines cost more than a positive limit.
TEST_F(InsuranceItemRulesTest, TheSelectionOpensOnlyAboveTheSendLimit)
{
    // Against a total of 500.00, a limit of 500 is not exceeded but 499.99 is; "0" is not positive
    // and "abc" is no number, so neither opens the window.
    const std::pair<const char*, bool> cases[] = {{"0", false}, {"500", false}, {"499.99", true}, {"abc", false}};
    for (const auto& [limit, opens] : cases) {
        parameters({{S("SF_YBBRFSJE"), S(limit)}});
        bool opened = false;
        db::SaveScope save(db());
        const ItemChoice choice = SelectItemsOverSendLimit(Visit, City, 1, 50, SendFromFeeWindow, 0,
                                 [&](const ItemSelectionSetup& s, qint64& fresh) {
                                     opened = true;
                                     EXPECT_EQ(s.runId, 50);
                                     EXPECT_EQ(s.registrationNo, Visit);
                                     // The callback returns the new run id through the reference
                                     // and confirms with true. The choice must carry both, and
                                     // reads 0 and false when the callback was not called.
                                     fresh = 77;
                                     return true;
                                 });
        save.rollback();
        EXPECT_EQ(opened, opens) << limit;
        EXPECT_EQ(choice.confirmed, opens) << limit;
        EXPECT_EQ(choice.runId, opens ? 77 : 0) << limit;
    }
}

// The choice: lines of one code and name move together; the settlement's flag is JSBZ00, the
// others' YJSBZ0; confirming nothing is a cancel; the confirm sums the chosen lines.
TEST_F(InsuranceItemRulesTest, TheChoiceMovesLinesAndConfirmsTheirSums)
{
    for (const int type : {SendFromFeeWindow, SendFromSettlement}) {
        db::SaveScope save(db());
        ItemSelection sel(db(), {City, 1, Visit, type, 0, 50});
        ASSERT_TRUE(sel.LoadItems());
        EXPECT_NE(sel.NewRunId, 50);
        EXPECT_EQ(sel.allItems().size(), 3);
        EXPECT_EQ(sel.chosenItems().size(), 0);
        EXPECT_FALSE(sel.BtOkClick()) << "nothing chosen ends as a cancel";
        sel.MarkItem(S("A01"), S("阿莫西林"), 1);
        sel.MarkItem(S("B01"), S("B超"), 1);
        EXPECT_EQ(sel.chosenItems().size(), 2);
        // A01 at 200.00 and B01 at 150.00 make 350; the unmarked A02 stays out.
        EXPECT_EQ(SumInsuranceTempItems(sel.NewRunId, 1, type), *Money::parse(S("350")));
        EXPECT_EQ(SumInsuranceTempItems(sel.NewRunId, 1, type == SendFromFeeWindow ? SendFromSettlement : SendFromFeeWindow),
                  Money())
            << "the other send type reads the other flag";
        ASSERT_TRUE(sel.BtOkClick());
        const db::ResultSet sums = db().query(S("SELECT NAME00, VALUE0 FROM BM_SFCF00_TEMP01 WHERE ID0000 = :id ORDER BY NAME00"),
                                              {{S("id"), sel.NewRunId}});
        ASSERT_EQ(sums.size(), 2);
        // Cancelling after a confirm must take back both the marks and the two sum rows just
        // written.
        sel.BtCancelClick();
        EXPECT_EQ(sel.chosenItems().size(), 0);
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_SFCF00_TEMP01 WHERE ID0000 = :id"), {{S("id"), sel.NewRunId}}).toInt(), 0);
        save.rollback();
    }
}

TEST_F(InsuranceItemRulesTest, TheVisitCodeIsForInsuredPatientsOnly)
{
    // With the second argument 0 the code is the registration's department, 41; with 1 it is the
    // ZJ0003 of doctor 3.
    exec(S("INSERT INTO BM_YGBM00 (YGBH00, ZWXM00, YSZJHM) VALUES (3, '李医生', 'ZJ0003')"));
    exec(S("UPDATE SF_BRXXB0 SET GHKS00 = 41, JZYS00 = 3 WHERE GHID00 = 1"));
    EXPECT_EQ(GetVisitInsuranceCode(Visit, 0, City), S("41"));
    EXPECT_EQ(GetVisitInsuranceCode(Visit, 1, City), S("ZJ0003"));
    EXPECT_EQ(GetVisitInsuranceCode(Visit, 0, SelfPay), QString());
    EXPECT_EQ(GetVisitInsuranceCode(QString(), 0, City), QString());
    EXPECT_EQ(GetVisitInsuranceCode(S("NOSUCH"), 0, City), QString());
}

TEST_F(InsuranceItemRulesTest, ASettlementExistsByOperationAndForARefundByItsDocument)
{
    // Only state '1' counts as present. A charge is found whatever document is passed, while a
    // refund needs its own: DJ1 exists but belongs to the charge row, so the refund lookup misses
    // it.
    exec(S("INSERT INTO BM_YBJS00 (JSID00, CZLBMC, MZZYBZ, JSZT00, BRID00, YBDJH0) VALUES "
           "(1, '门诊收费_门诊收费', '0', '1', 7, 'DJ1'), (2, '门诊退款_门诊收费_冲销', '0', '1', 7, 'DJ2'), "
           "(3, '门诊收费_门诊收费', '0', '2', 8, 'DJ3')"));
    EXPECT_TRUE(InsuranceSettlementExists(S("门诊收费_门诊收费 "), S("0"), S("any"), City));
    EXPECT_FALSE(InsuranceSettlementExists(S("门诊收费_门诊收费"), S("1"), S(""), City));
    EXPECT_FALSE(InsuranceSettlementExists(S("门诊收费_门诊收费"), S("0"), S(""), Provincial)) << "a used row is no settlement";
    EXPECT_TRUE(InsuranceSettlementExists(S("门诊退款_门诊收费_冲销"), S("0"), S(" DJ2"), City));
    EXPECT_FALSE(InsuranceSettlementExists(S("门诊退款_门诊收费_冲销"), S("0"), S("DJ1"), City));
}

} // namespace
} // namespace his::test
