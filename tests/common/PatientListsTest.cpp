/*
 * Checks the saves and lookups of two patient lists, the blacklist and the self-pay list, which
 * share the table BM_TYZD00 and are told apart by the dictionary name in ZDMC00. The tests save
 * through the list functions, then ask the lookup functions and, where the exact content matters,
 * read the raw rows. Failures are shown in a dialog, so a handler for it has to be set before the
 * save that is expected to fail. Because both lists number their rows from the sequence
 * SQ_BM_TYZD00_NBBH00, some tests watch or block that sequence to see whether a save wrote.
 */
#include "common/ui/PatientLists.h"
#include "widgets/ui/TfrmMessage.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

using namespace his;
using namespace his::common;

namespace {

class PatientLists : public test::DbTest {
protected:
    struct Row {
        QString code, name, remark, systemFlag, validFlag;
        // Lets EXPECT_EQ compare whole vectors of rows, so a change in any of the five columns
        // fails the test.
        bool operator==(const Row&) const = default;
    };
    // Ordered by the internal number, so rows come back in a fixed order and can be compared with
    // a literal list.
    std::vector<Row> rows(const char* dictionary)
    {
        std::vector<Row> out;
        for (const db::Row& r : db().query(QStringLiteral("SELECT BH0000, MC0000, BZ0000, XTBZ00, YXBZ00 FROM BM_TYZD00 "
                                                          "WHERE ZDMC00 = :z ORDER BY NBBH00"),
                                           {{QStringLiteral("z"), QString::fromUtf8(dictionary)}}))
            out.push_back({r.str(u"BH0000"), r.str(u"MC0000"), r.str(u"BZ0000"), r.str(u"XTBZ00"), r.str(u"YXBZ00")});
        return out;
    }
    // Expects the error form and reads its caption.
    void expectErrorForm(QString& caption)
    {
        // The caption is captured by reference: the caller's string must still exist when the
        // dialog opens, which is during the later save.
        dialogs.drive([&caption](QDialog& d) {
            caption = d.windowTitle();
            return 0;
        });
    }
};

TEST_F(PatientLists, TheBlacklistKeepsOneEntryPerPatient)
{
    ASSERT_TRUE(SaveBlacklistEntry(QStringLiteral("1001"), QStringLiteral("张三"), QStringLiteral("欠费"), QStringLiteral("1")));
    EXPECT_EQ(GetBlacklistFlag(QStringLiteral("1001"), QStringLiteral("1")), 1.0);

    // Saving the same patient again with flag 0 updates the existing row instead of adding a
    // second one.
    ASSERT_TRUE(SaveBlacklistEntry(QStringLiteral("1001"), QStringLiteral("张三"), QStringLiteral("已还"), QStringLiteral("0")));
    EXPECT_EQ(GetBlacklistFlag(QStringLiteral("1001"), QStringLiteral("1")), 0.0);   // not blacklisted any more
    EXPECT_EQ(GetBlacklistFlag(QStringLiteral("1001"), QStringLiteral("0")), 1.0);   // but listed

    // The third save turns the flag back to 1, but its remark is not stored: the row read below
    // still carries the remark of the first save.
    ASSERT_TRUE(SaveBlacklistEntry(QStringLiteral("1001"), QStringLiteral("张三"), QStringLiteral("再次"), QStringLiteral("1")));
    // The one row: only its valid flag follows the saves.
    EXPECT_EQ(rows(BlacklistDictionary),
              (std::vector<Row>{{QStringLiteral("1001"), QStringLiteral("张三"), QStringLiteral("欠费"), QStringLiteral("0"), QStringLiteral("1")}}));
    EXPECT_EQ(GetBlacklistFlag(QStringLiteral("1002"), QStringLiteral("0")), 0.0);
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(PatientLists, NothingIsWrittenWhenThereIsNothingToSave)
{
    // Draws one number and commits it, so the next draw must give before + 1 if nobody else took
    // one. Without the commit SQLite would hand out the same number again and the comparison at
    // the end would be wrong.
    const qint64 before = [&] {
        db::SaveScope s(db());
        const qint64 v = db().nextValue(QStringLiteral("SQ_BM_TYZD00_NBBH00"));
        s.commit();
        return v;
    }();
    // Clearing the flag of an unlisted patient is no error: the result is true and no row appears.
    EXPECT_TRUE(SaveBlacklistEntry(QStringLiteral("1001"), QStringLiteral("张三"), {}, QStringLiteral("0")));
    // EDIT does not create a missing code, and the unknown mode on the next line is ignored just
    // as quietly.
    EXPECT_TRUE(SaveSelfPayInsuredEntry(QStringLiteral("Y01"), {}, {}, QStringLiteral("1"), QStringLiteral("EDIT")));
    EXPECT_TRUE(SaveSelfPayInsuredEntry(QStringLiteral("Y01"), {}, {}, QStringLiteral("1"), QStringLiteral("OTHER")));
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM BM_TYZD00")).toInt(), 0);
    db::SaveScope s(db());
    EXPECT_EQ(db().nextValue(QStringLiteral("SQ_BM_TYZD00_NBBH00")), before + 1);   // no number drawn
    s.commit();
}

TEST_F(PatientLists, TheSelfPayListAddsNewCodesAndEditsListedOnes)
{
    ASSERT_TRUE(SaveSelfPayInsuredEntry(QStringLiteral("Y01"), QStringLiteral("李四"), QStringLiteral("备注"), QStringLiteral("0"),
                                        QStringLiteral("ADD")));
    // The second argument picks the valid flag: an entry added with 0 is counted for 0 and not for
    // 1.
    EXPECT_EQ(CountSelfPayInsuredEntries(QStringLiteral("Y01"), QStringLiteral("0")), 1);
    EXPECT_EQ(CountSelfPayInsuredEntries(QStringLiteral("Y01"), QStringLiteral("1")), 0);

    // Listed, even as invalid: ADD writes nothing; EDIT sets the flag.
    ASSERT_TRUE(SaveSelfPayInsuredEntry(QStringLiteral("Y01"), QStringLiteral("王五"), {}, QStringLiteral("1"), QStringLiteral("ADD")));
    EXPECT_EQ(CountSelfPayInsuredEntries(QStringLiteral("Y01"), QStringLiteral("1")), 0);
    ASSERT_TRUE(SaveSelfPayInsuredEntry(QStringLiteral("Y01"), QStringLiteral("王五"), {}, QStringLiteral("1"), QStringLiteral("EDIT")));
    // EDIT changed the valid flag only. Name and remark are those of the first ADD, so the second
    // name given was never stored.
    EXPECT_EQ(rows(SelfPayInsuredDictionary),
              (std::vector<Row>{{QStringLiteral("Y01"), QStringLiteral("李四"), QStringLiteral("备注"), QStringLiteral("1"), QStringLiteral("1")}}));
    // The blacklist of the same code is another dictionary.
    EXPECT_EQ(GetBlacklistFlag(QStringLiteral("Y01"), QStringLiteral("0")), 0.0);
}

TEST_F(PatientLists, AFailedSaveRollsBackAndSaysSo)
{
    // The next internal numbers are already taken: the inserts fail. (A rolled-back save gives
    // its number back on SQLite, not on PostgreSQL: two are taken.)
    {
        db::SaveScope s(db());
        // The drawn number is committed, so the next save would draw this one. If the draw gives
        // 1, rows 2 and 3 are taken: the first save fails on 2, the second on 3, or on 2 again
        // where the number was given back.
        const qint64 next = db().nextValue(QStringLiteral("SQ_BM_TYZD00_NBBH00")) + 1;
        for (const qint64 n : {next, next + 1})
            db().exec(QStringLiteral("INSERT INTO BM_TYZD00 (NBBH00, ZDMC00, BH0000) VALUES (:n, '其他字典', 'X')"),
                      {{QStringLiteral("n"), n}});
        s.commit();
    }
    QString caption;
    expectErrorForm(caption);
    EXPECT_FALSE(SaveBlacklistEntry(QStringLiteral("1001"), QStringLiteral("张三"), {}, QStringLiteral("1")));
    EXPECT_EQ(caption, QStringLiteral("操作失败"));
    EXPECT_TRUE(rows(BlacklistDictionary).empty());
    // A failed save has to close its own transaction, or the statements that follow would run
    // inside it.
    EXPECT_FALSE(db().inSave());

    expectErrorForm(caption);
    EXPECT_FALSE(SaveSelfPayInsuredEntry(QStringLiteral("Y01"), {}, {}, QStringLiteral("1"), QStringLiteral("ADD")));
    EXPECT_TRUE(rows(SelfPayInsuredDictionary).empty());
}

TEST_F(PatientLists, WithAnotherSaveOpenTheListIsWrittenAfterIt)
{
    {
        db::SaveScope bill(db());
        db().exec(QStringLiteral("INSERT INTO BM_TYZD00 (NBBH00, ZDMC00, BH0000) VALUES (-1, '其他字典', 'BILL')"));
        // Reports success although the outer save is still open, and that save is rolled back
        // right after.
        EXPECT_TRUE(SaveBlacklistEntry(QStringLiteral("1001"), QStringLiteral("张三"), {}, QStringLiteral("1")));
        bill.rollback();   // the list neither commits nor loses with it
    }
    // Read only after the outer scope has ended, since the list entry is written once that save is
    // over.
    EXPECT_EQ(rows(BlacklistDictionary).size(), 1u);
    // The outer row is gone, so the rollback did take effect and the entry survived it on its own.
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM BM_TYZD00 WHERE BH0000 = 'BILL'")).toInt(), 0);
}

} // namespace
