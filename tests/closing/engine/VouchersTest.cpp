// The voucher lines and the voucher of a period: lines kept and refused, statements run read-only,
// debits and credits per line and per department, the sheet the books read.
#include "closing/engine/Vouchers.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

namespace his::closing {
namespace {

// Runs the voucher code against a small seeded database: two outpatient branches, two departments
// and three settlements. Tests store statement lines with SaveVoucherLine, then march() turns the
// stored lines into entries for 1 and 2 March, so a line must be saved before the voucher is
// computed. The remaining tests need no stored lines: they check the edit state, the refusal of
// bad input and the sheet built from entries made by hand.
class VouchersTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        // The seed is committed before a test body starts, so the later inSave() checks see only
        // what the tested calls leave open.
        db::SaveScope save(db());
        db().exec(S("INSERT INTO XT_YYXX00 (YYID00, YYQC00, YYJC00) VALUES ('100001', '第一医院', '本院'), ('970114', '门诊部', '门诊部'), "
                    "('100002', '第二医院', '分院')"));
        db().exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, YYID00) VALUES (11, '内科', '100001'), (12, '外科', '100001')"));
        // Two days of settled income by department.
        db().exec(S("INSERT INTO SF_JZB000 (JZDH00, BRID00, JZRQ00, HJJE00, JZY000) VALUES "
                    "(1, 1, '20260301', 100.25, 11), (2, 1, '20260302', 50, 12), (3, 1, '20260305', 7, 11)"));
        save.commit();
    }
    qint64 lines() { return db().queryValue(S("SELECT COUNT(*) FROM SF_KJPZWH")).toInt(); }
    // Gives a complete outpatient line of branch 100001 that can be saved as it is; tests then
    // change the one property they are about. The id stays unset, so an edit has to fill it in
    // first.
    VoucherLineInput line(const char* item, const char* order, const char* sql, bool credit = false)
    {
        VoucherLineInput in;
        in.item = S(item);
        in.subject = credit ? S("5001") : S("1001");
        in.summary = S("门诊收入");
        in.order = S(order);
        in.sql = S(sql);
        in.branchText = S("本院");
        in.branchValue = S("100001");
        in.credit = credit;
        return in;
    }
    // The parse result is dereferenced unchecked, so pass only well-formed amounts.
    static Money yuan(const char* t) { return *Money::parse(QString::fromUtf8(t)); }
    // The period leaves out the third settlement: 100.25 and 50 fall on 1 and 2 March, while the 7
    // of 5 March must never reach a total. The closing false asks for the outpatient side.
    std::vector<VoucherEntry> march(const char* branch = "100001")
    {
        return ComputeVoucher(db(), S(branch), QDate(2026, 3, 1), QDate(2026, 3, 2), false);
    }
};

TEST_F(VouchersTest, TheStateWordsSwitchTheButtonsAndTheSaveMode)
{
    struct Case {
        const char* word;
        bool ok, browsing;
        const char* mode;
    };
    // The order of the cases matters because one state runs through them all. "Browse" is not
    // accepted and must change nothing, so its row repeats what "EDIT" left: not browsing, mode
    // "2".
    const Case cases[] = {{"add", true, false, "1"},  {"Save", true, true, "0"}, {"EDIT", true, false, "2"},
                          {"Browse", false, false, "2"}, {"cancel", true, true, "0"}};
    VoucherEditState state;
    for (const Case& c : cases) {
        EXPECT_EQ(state.set(S(c.word)), c.ok) << c.word;
        EXPECT_EQ(state.browsing, c.browsing) << c.word;
        EXPECT_EQ(state.saveMode, S(c.mode)) << c.word;
    }
}

TEST_F(VouchersTest, ALineIsAddedEditedAndDeleted)
{
    // Mode "1" stores a new line and mode "2" below rewrites the one whose id is given; these are
    // the values the edit state gives for "add" and "EDIT".
    ASSERT_EQ(SaveVoucherLine(db(), S("1"), line("现金", "1", "SELECT 1")).kind, VoucherSaveOutcome::Saved);
    std::vector<VoucherLine> all = VoucherLines(db());
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].item, S("现金"));
    EXPECT_EQ(all[0].branch, S("100001"));
    EXPECT_EQ(all[0].entry, 0);

    // Credit and inpatient are both switched on here, so side and entry must both go to 1. The
    // count staying at one shows that the row was replaced, not added to.
    VoucherLineInput changed = line("现金收入", "2", "SELECT 2", true);
    changed.id = QString::number(all[0].id);
    changed.inpatient = true;
    ASSERT_EQ(SaveVoucherLine(db(), S("2"), changed).kind, VoucherSaveOutcome::Saved);
    all = VoucherLines(db());
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].item, S("现金收入"));
    EXPECT_EQ(all[0].order, 2);
    EXPECT_EQ(all[0].side, 1);
    EXPECT_EQ(all[0].entry, 1);
    EXPECT_EQ(all[0].sql, S("SELECT 2"));

    EXPECT_FALSE(DeleteVoucherLine(db(), S("1 or 1=1"))) << "the id is bound, never pasted";
    EXPECT_EQ(lines(), 1);
    EXPECT_TRUE(DeleteVoucherLine(db(), QString::number(all[0].id)));
    EXPECT_EQ(lines(), 0);
}

// An incomplete line is refused before the database; an order that is no integer fails the save
// and leaves nothing stored, the sequence's draw included in the rollback.
TEST_F(VouchersTest, IncompleteAndMalformedLinesStoreNothing)
{
    VoucherLineInput blankBranch = line("现金", "1", "SELECT 1");
    // Only the shown text is blanked; branchValue still holds 100001, so a valid value does not
    // make up for a blank text.
    blankBranch.branchText = S(" ");
    for (VoucherLineInput in : {line("", "1", "SELECT 1"), line("现金", "", "SELECT 1"), line("现金", "1", "  "), blankBranch})
        EXPECT_EQ(SaveVoucherLine(db(), S("1"), in).kind, VoucherSaveOutcome::Incomplete);
    // "1a" is not blank, so it passes the completeness check and fails later, as Failed and not
    // Incomplete.
    const VoucherSaveOutcome bad = SaveVoucherLine(db(), S("1"), line("现金", "1a", "SELECT 1"));
    EXPECT_EQ(bad.kind, VoucherSaveOutcome::Failed);
    EXPECT_TRUE(bad.errorText.contains(S("1a"))) << bad.errorText.toStdString();
    EXPECT_EQ(lines(), 0);
    EXPECT_FALSE(db().inSave());
}

// Debit and credit lines of the branch and side, the period bound: the debit one amount, the
// credit one per department; lines of another branch or side stay out; the batch is gone after.
TEST_F(VouchersTest, TheVoucherOfAPeriodBalancesDebitsAndCredits)
{
    // BETWEEN includes both ends, so the bound period sums 100.25 + 50 = 150.25. A statement with
    // one column gives an amount alone; with two, as in byDept, the first is the department and
    // the second its amount.
    const char* total = "SELECT SUM(HJJE00) FROM SF_JZB000 WHERE JZRQ00 BETWEEN :KSRQ00 AND :JSRQ00";
    const char* byDept = "SELECT JZY000, SUM(HJJE00) FROM SF_JZB000 WHERE JZRQ00 BETWEEN :KSRQ00 AND :JSRQ00 GROUP BY JZY000 ORDER BY JZY000";
    ASSERT_EQ(SaveVoucherLine(db(), S("1"), line("收入合计", "1", total)).kind, VoucherSaveOutcome::Saved);
    ASSERT_EQ(SaveVoucherLine(db(), S("1"), line("科室收入", "2", byDept, true)).kind, VoucherSaveOutcome::Saved);
    // Each of these lines has its own reason to stay out: the other side, the other branch, a zero
    // amount. The distinct constants 999 and 888 would show which one slipped in.
    VoucherLineInput inpatient = line("住院", "3", "SELECT 999");
    inpatient.inpatient = true;
    VoucherLineInput other = line("分院", "4", "SELECT 888");
    other.branchValue = S("100002");
    VoucherLineInput zero = line("无金额", "5", "SELECT 0");
    for (const VoucherLineInput& in : {inpatient, other, zero})
        ASSERT_EQ(SaveVoucherLine(db(), S("1"), in).kind, VoucherSaveOutcome::Saved);

    // Five lines are stored, but only two count: the total gives one entry and the department
    // statement two, for 11 and 12.
    const std::vector<VoucherEntry> entries = march();
    ASSERT_EQ(entries.size(), 3u) << "the zero entry is not shown";
    EXPECT_EQ(entries[0].debit, yuan("150.25"));
    EXPECT_TRUE(entries[0].credit.isZero());
    EXPECT_EQ(entries[1].department, S("11"));
    EXPECT_EQ(entries[1].credit, yuan("100.25"));
    EXPECT_EQ(entries[2].department, S("12"));
    EXPECT_EQ(entries[2].credit, yuan("50"));
    Money debit, credit;
    for (const VoucherEntry& e : entries) {
        debit += e.debit;
        credit += e.credit;
    }
    EXPECT_EQ(debit, credit);
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_KJPZ00_TEMP")).toInt(), 0);
    // The other branch sees its own line alone, so the 888 appears here and none of the entries of
    // 100001 do.
    EXPECT_TRUE(march("100002").size() == 1u && march("100002")[0].debit == yuan("888"));
}

// Finance's statements run read-only: a writing one, a second statement, a malformed one and one
// with three columns are refused naming the line, and nothing of the run is left.
TEST_F(VouchersTest, WritingOrMalformedStatementsAreRefusedNamingTheirLine)
{
    // The first statement writes yet returns rows as a query does, so having a result is not
    // enough to be accepted. The last is a valid one-column query whose value is no amount.
    const char* const refused[] = {"DELETE FROM SF_JZB000 RETURNING HJJE00", "DELETE FROM SF_JZB000", "UPDATE SF_JZB000 SET HJJE00 = 0", "SELECT 1; DELETE FROM SF_JZB000",
                                   "SELEC 1", "SELECT 1, 2, 3", "SELECT 'abc'"};
    for (const char* sql : refused) {
        {
            // The lines of the previous round are cleared, so the only bad line present is the one
            // under test.
            db::SaveScope save(db());
            db().exec(S("DELETE FROM SF_KJPZWH"));
            save.commit();
        }
        // A good line is ordered ahead of the bad one, so the voucher must be dropped as a whole
        // even though part of it could be computed.
        ASSERT_EQ(SaveVoucherLine(db(), S("1"), line("现金", "7", "SELECT 1")).kind, VoucherSaveOutcome::Saved);
        ASSERT_EQ(SaveVoucherLine(db(), S("1"), line("坏行", "8", sql)).kind, VoucherSaveOutcome::Saved);
        try {
            march();
            ADD_FAILURE() << sql << " was run";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.text().contains(S("会计凭证项目[坏行](排序号8)"))) << sql << ": " << e.text().toStdString();
        }
        // Three is the number of seeded settlements; a delete that took effect before the refusal
        // would lower it.
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_JZB000")).toInt(), 3) << sql;
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_KJPZ00_TEMP")).toInt(), 0) << sql;
        EXPECT_FALSE(db().inSave());
    }
}

TEST_F(VouchersTest, TheSheetHasTheFieldNamesAndTheDebitColumnAsText)
{
    const std::vector<VoucherEntry> entries = {{S("门诊收入"), S("1001"), yuan("1234.5"), {}, {}},
                                               {S("门诊收入"), S("5001"), {}, yuan("1234.5"), S("11")}};
    const std::vector<QStringList> rows = VoucherSheetRows(entries);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (QStringList{S("PZZY00"), S("KJKM00"), S("JFJE00"), S("DFJE00"), S("BMBH00")}));
    // Row 0 is the header, so the first entry is in row 1 and the second in row 2.
    EXPECT_EQ(rows[1][VoucherTextColumn], S("1234.5"));
    EXPECT_EQ(rows[2][3], S("1234.5"));
    EXPECT_EQ(rows[2][4], S("11"));
    EXPECT_EQ(VoucherSheetRows({}).size(), 1u) << "no entries: the header row alone";
    // The branch name is trimmed, the flag chooses between 门诊 and 住院, and a single day is still
    // written as a range with the same date twice.
    EXPECT_EQ(VoucherExportTitle(S(" 本院 "), false, QDate(2026, 3, 1), QDate(2026, 3, 31)), S("本院导出门诊凭证：20260301-20260331"));
    EXPECT_EQ(VoucherExportTitle(S("本院"), true, QDate(2026, 3, 1), QDate(2026, 3, 1)), S("本院导出住院凭证：20260301-20260301"));
}

} // namespace
} // namespace his::closing
