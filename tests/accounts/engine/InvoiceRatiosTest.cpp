// The invoice ratios: the look-ups by fee class and centre, and cached changes that find their
// rows by all six values.
#include "accounts/engine/InvoiceRatios.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

namespace his::accounts {
namespace {

class InvoiceRatiosTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope save(db());
        db().exec(S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00, SFYX00) VALUES (1, '自费', 'Y'), (2, '公费', 'Y'), (5, '记账', 'Y')"));
        db().exec(S("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB) VALUES ('A', 2, '市公费', 'A'), ('A1', 2, '市公费甲', 'A')"));
        db().exec(S("INSERT INTO BM_YBBRLB (YBZXLB, YBBRLB, FBBH00, BRLBMC) VALUES ('A', '01', 2, '在职'), ('A', '02', 2, '退休')"));
        db().exec(S("INSERT INTO BM_FPXM00 (FPXMID, XMMC00, BH0000) VALUES (11, '西药费', '01'), (12, '检查费', '02')"));
        save.commit();
    }
    Money ratio(const char* t) { return *Money::parse(QString::fromUtf8(t)); }
};

TEST_F(InvoiceRatiosTest, TheLookupsFollowTheChosenClasses)
{
    const std::vector<CodeName> fees = RatioFeeClasses(db());
    ASSERT_EQ(fees.size(), 2u);
    EXPECT_EQ(fees[0].name, S("公费"));
    ASSERT_EQ(RatioCentreClasses(db(), S("2")).size(), 1u);
    EXPECT_EQ(RatioPatientClasses(db(), S("2"), S("A")).size(), 2u);
    EXPECT_TRUE(RatioCentreClasses(db(), S("5")).empty()) << "a fee class without centres lists none";
    EXPECT_EQ(RatioInvoiceItems(db()).size(), 2u);
}

// Two rows differing only in the ratio are two rows; changing one rewrites only the row whose six
// old values match; a deleted row goes alone.
TEST_F(InvoiceRatiosTest, ChangesFindTheirRowByAllSixValues)
{
    const RatioRow a{2, S("A"), S("01"), 11, ratio("0.2"), S("1")};
    const RatioRow b{2, S("A"), S("01"), 11, ratio("0.3"), S("1")};
    SaveRatioChanges(db(), {}, {}, {a, b});
    ASSERT_EQ(RatioRows(db(), S("2"), S("A"), S("01")).size(), 2u);
    RatioRow c = b;
    c.ratio = ratio("0.35");
    c.flag = S("3");
    SaveRatioChanges(db(), {}, {{b, c}}, {});
    const std::vector<RatioRow> rows = RatioRows(db(), S("2"), S("A"), S("01"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(std::find(rows.begin(), rows.end(), a) != rows.end());
    EXPECT_TRUE(std::find(rows.begin(), rows.end(), c) != rows.end());
    SaveRatioChanges(db(), {a}, {}, {});
    EXPECT_EQ(RatioRows(db(), S("2"), S("A"), S("01")), std::vector<RatioRow>{c});
    EXPECT_TRUE(RatioRows(db(), S("2"), S("A"), S("02")).empty());
}

} // namespace
} // namespace his::accounts
