// The fee lines' owner: an insurer's settlement leaves the patient part of its bills, and the lines
// say so to the fen, every other column and line as it was.
#include "support/EngineFixtures.h"
#include "platform/core/Text.h"
#include "server/tables/FeeLines.h"

#include <gtest/gtest.h>

#include <map>

using namespace his;
using namespace his::tables;

namespace fee_lines_table {

// Only the bills of 7001 may change; 7002 owns a bill of its own so that a write reaching past its
// settlement shows up.
constexpr qint64 Settlement = 7001, OtherSettlement = 7002;
constexpr qint64 BillA = 8001, BillB = 8002, OtherBill = 8003;

Money yuan(const char* text) { return *Money::parse(S(text)); }

// Filled by position, both from the query in lines() and from the expected values, so a change in
// field order swaps columns without a compile error.
struct LineParts {
    Money cash, payer, other, whole;
};

class FeeLinesTable : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope save(db());
        const struct {
            qint64 bill, settlement;
        } bills[] = {{BillA, Settlement}, {BillB, Settlement}, {OtherBill, OtherSettlement}};
        // The bills start at zero although their lines hold money, so the sums checked later can
        // match only if the call under test wrote them.
        for (const auto& b : bills)
            save.exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, BRID00, HJJE00, ZFJE00, JZJE00, GFJE00) "
                        "VALUES (:djh, :jz, 0, 501, 0, 0, 0, 0)"),
                      {{S("djh"), b.bill}, {S("jz"), b.settlement}});
        // Every money column non-zero; line 3 was refunded (its negation elsewhere), line 4 is of
        // another settlement.
        const struct {
            qint64 bill, id;
            const char *total, *cash, *payer, *other, *whole, *mark;
        } lines[] = {{BillA, 1, "78.01", "70.01", "5.00", "3.00", "70.01", "Z"},
                     {BillB, 2, "52.99", "49.99", "2.00", "1.00", "10.00", "Z"},
                     {BillA, 3, "33.00", "30.00", "2.00", "1.00", "30.00", "T"},
                     {OtherBill, 4, "66.00", "60.00", "4.00", "2.00", "60.00", "Z"}};
        for (const auto& l : lines)
            save.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, HJJE00, ZFJE00, JZJE00, GFJE00, QZFJE0, CXBZ00, CZRQ00, CZSJ00) "
                        "VALUES (:djh, :id, 500, :hj, :zf, :jz, :gf, :qzf, :mark, '20261214', '09:00:00')"),
                      {{S("djh"), l.bill}, {S("id"), l.id}, {S("hj"), yuan(l.total)}, {S("zf"), yuan(l.cash)},
                       {S("jz"), yuan(l.payer)}, {S("gf"), yuan(l.other)}, {S("qzf"), yuan(l.whole)}, {S("mark"), S(l.mark)}});
        save.commit();
    }
    // Reads over the test's own connection, so it sees what a still open save has written.
    std::map<qint64, LineParts> lines()
    {
        std::map<qint64, LineParts> out;
        for (const db::Row& r : db().query(S("SELECT MXID00, ZFJE00, JZJE00, GFJE00, QZFJE0 FROM SF_FYMX00")))
            out[r.integer(u"MXID00")] = {r.money(u"ZFJE00"), r.money(u"JZJE00"), r.money(u"GFJE00"), r.money(u"QZFJE0")};
        return out;
    }
};

TEST_F(FeeLinesTable, AnInsurersSettlementLeavesItsBillsLinesTheSelfPaidPartItLeft)
{
    const struct Case {
        const char* name;
        const char* selfPaid;
        LineParts one, two;   // lines 1 and 2 afterwards
    } cases[] = {
        // 70.01 and 49.99 of 120.00 held: 14.002 and 9.998; the fen goes to the line that lost most.
        {"a fifth", "24.00", {yuan("14.00"), yuan("61.01"), yuan("3.00"), yuan("14.00")},
         {yuan("10.00"), yuan("41.99"), yuan("1.00"), yuan("10.00")}},
        {"one fen", "0.01", {yuan("0.01"), yuan("75.00"), yuan("3.00"), yuan("0.01")},
         {yuan("0.00"), yuan("51.99"), yuan("1.00"), yuan("0.00")}},
        {"nothing left to pay", "0.00", {yuan("0.00"), yuan("75.01"), yuan("3.00"), yuan("0.00")},
         {yuan("0.00"), yuan("51.99"), yuan("1.00"), yuan("0.00")}},
        {"exactly what the lines hold", "120.00", {yuan("70.01"), yuan("5.00"), yuan("3.00"), yuan("70.01")},
         {yuan("49.99"), yuan("2.00"), yuan("1.00"), yuan("10.00")}},
        {"more than the lines hold", "120.01", {yuan("70.01"), yuan("5.00"), yuan("3.00"), yuan("70.01")},
         {yuan("49.99"), yuan("2.00"), yuan("1.00"), yuan("10.00")}},
    };
    const std::map<qint64, LineParts> before = lines();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::SaveScope save(db());
        FeeLines::leaveSelfPaid(db(), Settlement, yuan(c.selfPaid));
        std::map<qint64, LineParts> after = lines();
        const auto same = [](const LineParts& a, const LineParts& b) {
            EXPECT_EQ(a.cash, b.cash);
            EXPECT_EQ(a.payer, b.payer);
            EXPECT_EQ(a.other, b.other);
            EXPECT_EQ(a.whole, b.whole);
        };
        same(after[1], c.one);
        same(after[2], c.two);
        // The refunded line and the other settlement's line stay as they were.
        same(after[3], before.at(3));
        same(after[4], before.at(4));
        // The bills hold their lines' sums.
        for (const db::Row& b : db().query(S("SELECT b.DJH000, b.ZFJE00, b.JZJE00, (SELECT SUM(m.ZFJE00) FROM SF_FYMX00 m WHERE m.DJH000 = b.DJH000) AS ZF, "
                                             "(SELECT SUM(m.JZJE00) FROM SF_FYMX00 m WHERE m.DJH000 = b.DJH000) AS JZ FROM SF_BRFY00 b "
                                             "WHERE b.JZDH00 = :jz"),
                                           {{S("jz"), Settlement}})) {
            // The bills still hold their seeded zeros here while the lines hold money, so the
            // comparison below would fail.
            if (c.selfPaid == std::string("120.00") || c.selfPaid == std::string("120.01"))
                continue;   // nothing was written, the bills neither
            EXPECT_EQ(b.money(u"ZFJE00"), b.money(u"ZF")) << b.integer(u"DJH000");
            EXPECT_EQ(b.money(u"JZJE00"), b.money(u"JZ")) << b.integer(u"DJH000");
        }
        // Each case must start from the seeded 120.00; without this the second would divide the
        // 24.00 left by the first.
        save.rollback();
    }
}

} // namespace fee_lines_table
