// The accounting statistic items: the check, the rebuild from the dictionary in its display
// order with the serials' leading zero up to nine, one save that a failure undoes whole, the
// order saved from the dialog's list with a vanished code's gap, and the list's moves.
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "reports/engine/AccountingItems.h"
#include "support/EngineFixtures.h"
#include "support/FailingInserts.h"

#include <gtest/gtest.h>

namespace his::reports {
namespace {

// Each test fills the dictionary BM_YYHSXM, calls the engine and reads BM_PARAMS back, so the
// assertions rest on stored rows and not only on return values.
class AccountingItemsTest : public test::EngineDbTest {
protected:
    // Items "A01" ... in display order n, n-1, ..., 1: the dictionary's order is the reverse of the codes'.
    void dictionary(int n)
    {
        // For n = 11, A001 gets HSXMID 501 and display order 11, while A011 gets 511 and display
        // order 1. A rebuild that sorted by code would therefore give the opposite order and fail
        // the tests.
        db::SaveScope save(db());
        for (int i = 1; i <= n; ++i)
            db().exec(S("INSERT INTO BM_YYHSXM (BH0000, HXXMMC, HSXMID, HSXMMC, XSXLH0) VALUES (:bh, :mc, :id, :mc, :xs)"),
                      {{S("bh"), S("A%1").arg(i, 3, 10, QLatin1Char('0'))}, {S("mc"), S("项目%1").arg(i)}, {S("id"), 500 + i},
                       {S("xs"), n - i + 1}});
        save.commit();
    }
    // Renders each stored row as "serial=code", in serial order, so one string list checks
    // numbering and sequence together.
    QStringList params()
    {
        QStringList out;
        // The serials are text with a leading zero, so they are sorted as numbers: as text "100"
        // would come before "11".
        for (const db::Row& r : db().query(S("SELECT BH0000, XLH000, XGBH00, ID0000 FROM BM_PARAMS ORDER BY CAST(XLH000 AS INTEGER), BH0000")))
            out << r.str(u"XLH000") + u'=' + r.str(u"BH0000");
        return out;
    }
};

TEST_F(AccountingItemsTest, SerialsHaveALeadingZeroBelowTen)
{
    // The cases sit on both sides of the step from 9 to 10, where the zero stops; 100 shows that a
    // third digit is kept.
    const std::pair<int, const char*> cases[] = {{1, "01"}, {9, "09"}, {10, "10"}, {11, "11"}, {100, "100"}};
    for (const auto& [n, serial] : cases)
        EXPECT_EQ(accountingSerial(n), S(serial));
}

TEST_F(AccountingItemsTest, AStaleTableIsRebuiltInDisplayOrder)
{
    dictionary(11);
    // Nothing has filled BM_PARAMS yet, so eleven dictionary items without rows must count as
    // stale. The same check turns true after the rebuild.
    EXPECT_FALSE(accountingItemsCurrent(db()));
    const RebuildOutcome out = RebuildAccountingItemParams(db());
    EXPECT_TRUE(out.rebuilt);
    EXPECT_FALSE(out.failed);
    const QStringList p = params();
    ASSERT_EQ(p.size(), 11);
    EXPECT_EQ(p.first(), S("01=A011"));
    // Serial 9 belongs to display order 9, which is item 11 - 9 + 1 = 3.
    EXPECT_EQ(p[8], S("09=A003"));
    EXPECT_EQ(p[9], S("10=A002"));
    EXPECT_EQ(p.last(), S("11=A001"));
    EXPECT_EQ(db().queryValue(S("SELECT XGBH00 FROM BM_PARAMS WHERE BH0000 = 'A001'")).toString(), S("A0"));
    // 501 is the HSXMID that dictionary() gave item 1, carried over into ID0000.
    EXPECT_EQ(db().queryValue(S("SELECT ID0000 FROM BM_PARAMS WHERE BH0000 = 'A001'")).toInt(), 501);
    EXPECT_TRUE(accountingItemsCurrent(db()));
}

// A hundred items: the rebuild and the saved order both number them "01" to "09", "10" ... "100".
TEST_F(AccountingItemsTest, AHundredItemsAreNumberedUpToOneHundred)
{
    dictionary(100);
    ASSERT_TRUE(RebuildAccountingItemParams(db()).rebuilt);
    QStringList p = params();
    ASSERT_EQ(p.size(), 100);
    // Display order 9 of 100 belongs to item 100 - 9 + 1 = 92.
    EXPECT_EQ(p[8], S("09=A092"));
    EXPECT_EQ(p[9], S("10=A091"));
    EXPECT_EQ(p[99], S("100=A001"));
    QStringList codes;
    for (const AccountingItemEntry& e : readAccountingItemOrder(db()))
        codes << e.code;
    ASSERT_EQ(codes.size(), 100);
    // Moving A001 from the end to the front pushes the others down by one: A092 goes from ninth to
    // tenth, and A002 ends up at 100.
    codes.move(99, 0);
    SaveAccountingItemOrder(db(), codes);
    p = params();
    EXPECT_EQ(p.first(), S("01=A001"));
    EXPECT_EQ(p[9], S("10=A092"));
    EXPECT_EQ(p.last(), S("100=A002"));
    EXPECT_TRUE(accountingItemsCurrent(db()));
}

TEST_F(AccountingItemsTest, ACurrentTableIsLeftAsItIs)
{
    dictionary(3);
    RebuildAccountingItemParams(db());
    // This order differs from the display order A003, A002, A001. The check must still call the
    // table current, or the next rebuild would overwrite the order a user saved.
    SaveAccountingItemOrder(db(), {S("A002"), S("A001"), S("A003")});
    EXPECT_TRUE(accountingItemsCurrent(db()));
    EXPECT_FALSE(RebuildAccountingItemParams(db()).rebuilt);
    EXPECT_EQ(params(), (QStringList{S("01=A002"), S("02=A001"), S("03=A003")}));
}

TEST_F(AccountingItemsTest, AnEmptyDictionaryLeavesAnEmptyCurrentTable)
{
    // With no dictionary items and no rows there is nothing to rebuild, and saving an empty list
    // must not add a row.
    EXPECT_TRUE(accountingItemsCurrent(db()));
    EXPECT_TRUE(readAccountingItemOrder(db()).empty());
    SaveAccountingItemOrder(db(), {});
    EXPECT_TRUE(params().isEmpty());
}

TEST_F(AccountingItemsTest, AVanishedCodeLeavesAGapInTheSerials)
{
    dictionary(3);
    RebuildAccountingItemParams(db());
    // The serial follows the position in the list, so GONE uses up 02 without getting a row, and
    // A001 in third place keeps 03.
    SaveAccountingItemOrder(db(), {S("A003"), S("GONE"), S("A001"), S("A002")});
    EXPECT_EQ(params(), (QStringList{S("01=A003"), S("03=A001"), S("04=A002")}));
    const std::vector<AccountingItemEntry> listed = readAccountingItemOrder(db());
    ASSERT_EQ(listed.size(), 3u);
    // Index 1 is the second stored row, the one with serial 03; after a gap, index and serial no
    // longer run together.
    EXPECT_EQ(listed[1].text, S("项目1(A001)"));
}

TEST_F(AccountingItemsTest, AFailedRebuildLeavesTheTableAsItWas)
{
    dictionary(2);
    RebuildAccountingItemParams(db());
    {
        db::SaveScope save(db());
        // The third item makes the table stale. Without it the rebuild would leave the table alone
        // and never reach the failing inserts.
        db().exec(S("INSERT INTO BM_YYHSXM (BH0000, HXXMMC, HSXMID, HSXMMC, XSXLH0) VALUES ('A003', '项目3', 503, '项目3', 0)"));
        save.commit();
    }
    // The rebuild has deleted the table when its inserts fail: the delete is undone too.
    test::FailingInserts failing("BM_PARAMS");
    const RebuildOutcome out = RebuildAccountingItemParams(db());
    EXPECT_TRUE(out.failed);
    // Only the start is compared, so the text after the comma may vary.
    EXPECT_TRUE(out.errorText.startsWith(S("执行添加表BM_PARAMS操作失败,")));
    // The old two rows are back: neither an empty table nor one that includes A003.
    EXPECT_EQ(params(), (QStringList{S("01=A002"), S("02=A001")}));
}

TEST_F(AccountingItemsTest, TheListMovesTheSelectedEntry)
{
    std::vector<AccountingItemEntry> entries;
    for (const char* c : {"a", "b", "c", "d"})
        entries.push_back({S(c), S(c)});
    // Each case gives the start index, the index the move must return and the resulting order.
    // Moving up from 0 or down from 3 changes nothing and returns the same index.
    struct Case {
        const char* move;
        int from, at;
        const char* order;
    } cases[] = {{"up", 2, 1, "acbd"},     {"up", 0, 0, "abcd"},     {"down", 1, 2, "acbd"}, {"down", 3, 3, "abcd"},
                 {"top", 2, 0, "cabd"},    {"bottom", 0, 3, "bcda"}, {"to", 0, 2, "bcad"},   {"to", 3, 1, "adbc"},
                 {"to", 1, 3, "acdb"}};
    for (const Case& c : cases) {
        // A new order for each case keeps one move from affecting the next.
        AccountingItemOrder order(entries);
        const QString how = S(c.move);
        // For "to" the target depends on the start: 0 goes to 2, 3 goes to 1, and 1 goes to 4.
        // Index 4 lies past the end of four entries, so the entry lands at 3, giving "acdb".
        const int at = how == u"up" ? order.moveUp(c.from)
                       : how == u"down" ? order.moveDown(c.from)
                       : how == u"top" ? order.moveTop(c.from)
                       : how == u"bottom" ? order.moveBottom(c.from)
                                          : order.moveTo(c.from, c.from == 1 ? 4 : (c.from == 0 ? 2 : 1));
        EXPECT_EQ(at, c.at) << c.move << c.from;
        EXPECT_EQ(order.codes().join(QString()), S(c.order)) << c.move << c.from;
    }
    // An empty list has no entry to select, which the move reports as -1.
    AccountingItemOrder none;
    EXPECT_EQ(none.moveUp(0), -1);
}

} // namespace
} // namespace his::reports
