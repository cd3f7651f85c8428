// A refund and a cancellation reverse a settlement with one negation row: every amount it carries
// the other way, under the new number, the receipt row and the operator, naming what it negates.
#include "support/EngineFixtures.h"
#include "platform/core/Text.h"
#include "server/procedures/InvoiceBook.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

using namespace his;

namespace {

class SettlementNegation : public test::EngineDbTest {};

TEST_F(SettlementNegation, EveryAmountIsNegatedAndTheRowNamesTheOneItReverses)
{
    // Each amount different, so that a column read from the wrong one shows.
    const std::pair<const char*, std::int64_t> fen[] = {
        {"HJJE00", 10101}, {"BRZJE0", 10202}, {"ZFJE00", 10303}, {"JZJE00", 10404}, {"GFJE00", 10505},
        {"TCJJZF", 10606}, {"GRZHZF", 10707}, {"XJFKJE", 10808}, {"JMJE00", 10909}, {"ZHKKJE", 11010}};
    {
        db::SaveScope save(db());
        db().exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, MZID00, YBDJH0, JFLBID, HJJE00, BRZJE0, "
                    "ZFJE00, JZJE00, GFJE00, TCJJZF, GRZHZF, XJFKJE, JZY000, CZYXM0, FBBH00, YBLB00, YBBRLB, SFYB00, SFJSD0, JMJE00, "
                    "ZHKKJE) VALUES (5001, 77, 0, 9001, '20261201', '09:00:00', 3001, 'DJ01', 2, 101.01, 102.02, 103.03, 104.04, "
                    "105.05, 106.06, 107.07, 108.08, 1001, '李收费', 4, 'A', 'B', 'Y', '1', 109.09, 110.10)"));
        server::negateSettlement(db(), 5002, 5001, 88, {S("20261218"), S("10:30:00")}, 1002, S("王退费"));
        save.commit();
    }
    const db::ResultSet rows = db().query(S("SELECT * FROM SF_JZB000 WHERE JZDH00 = 5002"));
    ASSERT_EQ(rows.size(), 1u);
    const db::Row n = rows.first();
    for (const auto& [column, amount] : fen)
        EXPECT_EQ(n.money(S(column)), -Money::fromFen(amount)) << column;
    EXPECT_EQ(n.integer(u"CXJZDH"), 5001);
    EXPECT_EQ(n.integer(u"PJH000"), 88);
    EXPECT_EQ(n.str(u"JZRQ00"), S("20261218"));
    EXPECT_EQ(n.str(u"JZSJ00"), S("10:30:00"));
    EXPECT_EQ(n.integer(u"JZY000"), 1002);
    EXPECT_EQ(n.str(u"CZYXM0"), S("王退费"));
    // What the settlement was for stays as it was.
    EXPECT_EQ(n.integer(u"BRID00"), 9001);
    EXPECT_EQ(n.integer(u"MZID00"), 3001);
    EXPECT_EQ(n.integer(u"JFLBID"), 2);
    EXPECT_EQ(n.integer(u"FBBH00"), 4);
    const db::Row old = db().query(S("SELECT * FROM SF_JZB000 WHERE JZDH00 = 5001")).first();
    for (const char* kept : {"YBDJH0", "YBLB00", "YBBRLB", "SFYB00", "SFJSD0"})
        EXPECT_EQ(n.str(S(kept)), old.str(S(kept))) << kept;
    EXPECT_EQ(old.money(u"HJJE00"), Money::fromFen(10101)) << "the old row is left as it was";
}

} // namespace
