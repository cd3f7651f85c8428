// The detail behind a figure: one settlement with its items and receipt, and fee lines narrowed
// by criteria (an invoice item, a period), by day or for a patient.
#include "accounts/engine/SettlementViews.h"
#include "platform/core/Text.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

namespace his::accounts {
namespace {

// Seeds patient 951 with one settlement, 5101, whose two fee slips fall on two different days. The
// numbers are small enough to add up by hand, and both tests read the same rows without changing
// them.
class SettlementViewsTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope save(db());
        save.exec(S("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00) VALUES (81, 'C81', '韩收费', '1')"));
        save.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00) VALUES (951, 'B951', '秦一', '男', '19800102', 1)"));
        save.exec(S("INSERT INTO SF_BRXXB0 (GHID00, BRID00, GHH000) VALUES (961, 951, 'G961')"));
        save.exec(S("INSERT INTO BM_PJLXB0 (PLBH00, PLMC00, MZZYBZ, SFYX00) VALUES ('1', '门诊发票', '1', 'Y')"));
        save.exec(S("INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00, PJZT00, PLBH00, SFDY00, XM0000, BRID00, XJJE00, ZZJE00, CZYXM0) "
                    "VALUES (7101, 7101, '0071', '0', '1', 'Y', '秦一', 951, 36, 0, '韩收费')"));
        save.exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, BRID00, MZID00, JZY000, BRZJE0, HJJE00, JZRQ00, JZSJ00) "
                    "VALUES (5101, 7101, 951, 961, 81, 36, 36, '20261214', '10:00:00')"));
        // The items 30 and 6 make up the 36 of the settlement row, and the fee lines below agree:
        // 20 + 10 under 西药费 and 6 under 检查费. Change one of these amounts and the others must
        // follow.
        save.exec(S("INSERT INTO SF_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00) VALUES (5101, 1, '西药费', 30), (5101, 2, '检查费', 6)"));
        save.exec(S("INSERT INTO BM_FPXM00 (FPXMID, XMMC00) VALUES (1, '西药费'), (2, '检查费')"));
        // Fee lines name charge items 11 and 12, not invoice items. These rows tie 11 to 西药费 and
        // 12 to 检查费, which the invoice item criteria depend on.
        save.exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, MZFPID) VALUES (11, '阿莫西林', 1), (12, '血常规', 2)"));
        save.exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, BRID00, MZID00, CZRQ00, CZSJ00) VALUES (6101, 5101, 951, 961, '20261213', "
                    "'08:00:00'), (6102, 5101, 951, 961, '20261214', '09:00:00')"));
        save.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMSL00, XMDJ00, HJJE00, CZRQ00, CZSJ00) VALUES "
                    "(6101, 1, 11, '阿莫西林', 2, 10, 20, '20261213', '08:00:00'), (6102, 2, 11, '阿莫西林', 1, 10, 10, '20261214', "
                    "'09:00:00'), (6102, 3, 12, '血常规', 1, 6, 6, '20261214', '09:00:00')"));
        save.commit();
    }
};

TEST_F(SettlementViewsTest, ASettlementWithItsItemsReceiptAndPatient)
{
    SettlementViews views(db());
    const SettlementViews::Settlement s = views.LoadSettlement(5101);
    ASSERT_EQ(s.settlement.size(), 1);
    // The settlement row itself holds only the staff number 81 and the receipt id 7101; the name
    // and the printed number 0071 come from the staff and receipt rows.
    EXPECT_EQ(s.settlement.first().str(u"ZWXM00"), S("韩收费"));
    EXPECT_EQ(s.settlement.first().str(u"PJXH00"), S("0071"));
    EXPECT_EQ(s.name + u'|' + s.sex + u'|' + s.birthYmd + u'|' + s.recordNo, S("秦一|男|19800102|B951"));
    EXPECT_EQ(views.invoiceItems(5101).size(), 2);
    EXPECT_EQ(views.receipt(7101).first().str(u"PLMC00"), S("门诊发票"));
    // Zero and an unknown number both give empty results and a blank name rather than an error.
    for (qint64 none : {qint64(0), qint64(9999)}) {
        const SettlementViews::Settlement empty = views.LoadSettlement(none);
        EXPECT_TRUE(empty.settlement.empty());
        EXPECT_TRUE(empty.name.isEmpty());
        EXPECT_TRUE(views.invoiceItems(none).empty());
    }
    EXPECT_EQ(views.visit(961, 951).regNo, S("G961"));
}

TEST_F(SettlementViewsTest, FeeLinesByInvoiceItemDayAndPeriod)
{
    SettlementViews views(db());
    FeeCriteria drugs;
    drugs.invoiceItem = S("西药费");
    const db::ResultSet days = views.dayTotals(5101, drugs);
    ASSERT_EQ(days.size(), 2);
    // Of the drug lines, 2 x 10 = 20 falls on the 13th and 1 x 10 = 10 on the 14th. The blood
    // test's 6 on the 14th belongs to 检查费; counted in, that day would show 16.
    EXPECT_EQ(days[0].str(u"CZRQ00"), S("20261213"));
    EXPECT_EQ(days[0].money(u"AMOUNT"), *Money::parse(S("20")));
    EXPECT_EQ(days[1].money(u"AMOUNT"), *Money::parse(S("10")));
    EXPECT_EQ(views.settlementLines(5101, drugs, S("20261214")).size(), 1);
    // An item the settlement has no lines of: nothing, and the window says so.
    FeeCriteria none;
    none.invoiceItem = S("治疗费");
    EXPECT_TRUE(views.dayTotals(5101, none).empty());
    // A patient's lines in a period, each with its invoice item; a quote in a criterion is a value.
    FeeCriteria period;
    // A bound is the date and the time run together without a separator, like CZRQ00 followed by
    // CZSJ00. The 13th's line at 08:00:00 lies before this one, which leaves two of the three
    // lines.
    period.fromDateTime = S("2026121400:00:00");
    period.toDateTime = S("2026121423:59:59");
    const db::ResultSet lines = views.patientLines(951, period);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].str(u"FPXM00"), S("西药费"));
    FeeCriteria odd;
    // Pasted into the statement, the quote would end the literal and the OR would let lines
    // through. No rows means the whole text was compared as an invoice item name.
    odd.invoiceItem = S("x' OR '1'='1");
    EXPECT_TRUE(views.patientLines(951, odd).empty());
}

} // namespace
} // namespace his::accounts
