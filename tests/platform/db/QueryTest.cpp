/*
 * Runs Connection's statements against the backend under test and holds SQLite and PostgreSQL to
 * the same visible behaviour. Values are bound by name, writes need an open SaveScope, and reads
 * come back as ResultSet, Row and Value in the program's own types. Database failures surface as
 * DbError with an Oracle code, and a write outside a save as std::logic_error. Further tests
 * follow sequence values through reservations, undone saves and several connections, and check the
 * clock and the Chinese sort order.
 */
#include "support/EngineFixtures.h"
#include "platform/db/Connection.h"

#include <gtest/gtest.h>
#include <set>

using namespace his;
using namespace his::db;

namespace {

class Query : public test::EngineDbTest {
protected:
    // Commits in a save of its own, so call it with no save open. Inside one, its scope would
    // merely join the outer save and the row would still depend on how that one ends.
    void insertAccount(const QString& id, const Value& balance)
    {
        SaveScope save(db());
        db().exec(QStringLiteral("INSERT INTO TST_ACCOUNT (ACCTID, BALANCE) VALUES (:lvACCTID, :lvBALANCE)"),
                  {{QStringLiteral("lvACCTID"), id}, {QStringLiteral("lvBALANCE"), balance}});
        save.commit();
    }
};

TEST_F(Query, BindsNamedParametersWithoutCaseAndReadsProgramTypes)
{
    insertAccount(QStringLiteral("A1"), Money::parse(u"5.00").value());
    // The statement writes :LVACCTID while the value is given as :lvacctid, colon included, and
    // the two must still meet. The window count adds a whole number to the row, to be read by its
    // alias in another case.
    const ResultSet rs = db().query(
        QStringLiteral("SELECT ACCTID, BALANCE, COUNT(*) OVER () AS N FROM TST_ACCOUNT WHERE ACCTID = :LVACCTID"),
        {{QStringLiteral(":lvacctid"), QStringLiteral("A1")}});
    ASSERT_EQ(rs.size(), 1);
    EXPECT_EQ(rs.first().str(u"acctid"), "A1");
    EXPECT_EQ(rs.first().money(u"BALANCE"), Money::fromYuan(5));
    EXPECT_EQ(rs.first().integer(u"n"), 1);
    // Money halves as money, not as whole numbers (REAL on SQLite, NUMERIC on PostgreSQL).
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT ROUND(BALANCE / 2, 2) FROM TST_ACCOUNT")).toMoney(),
              Money::parse(u"2.50").value());
}

TEST_F(Query, AmountColumnsAreKnownAsDecimalOnBothDatabases)
{
    insertAccount(QStringLiteral("12"), Money::parse(u"5.50").value());
    const ResultSet rs = db().query(QStringLiteral("SELECT ACCTID, BALANCE, SUM(BALANCE) AS S, COUNT(*) AS N FROM TST_ACCOUNT GROUP BY ACCTID, BALANCE"));
    ASSERT_EQ(rs.size(), 1);
    // A text of digits is not an amount; a count is whole.
    EXPECT_FALSE(rs.decimalColumn(0));
    EXPECT_TRUE(rs.decimalColumn(1));
    EXPECT_TRUE(rs.decimalColumn(2));
    EXPECT_FALSE(rs.decimalColumn(3));
    // On SQLite either answer passes here. On PostgreSQL the column must still be known as decimal
    // when there is no row left to judge by.
    EXPECT_TRUE(rs.withoutRows().decimalColumn(1) || db().backend() == Backend::Sqlite)
        << "the database's own typing survives a copy without rows";
}

// What each database hands back is read into the same program types: whole numbers as
// integers, amounts as money, a longer fraction still as its value.
TEST_F(Query, ValuesReadBackAsTheSameProgramTypesOnBothDatabases)
{
    insertAccount(QStringLiteral("12"), Money::parse(u"-1234567.85").value());
    const Row r = db().query(QStringLiteral("SELECT ACCTID, BALANCE, CAST(7 AS BIGINT) AS I, SUM(BALANCE) AS S, "
                                            "BALANCE / 3 AS THIRD FROM TST_ACCOUNT GROUP BY ACCTID, BALANCE"))
                      .first();
    EXPECT_EQ(r.str(u"ACCTID"), "12");
    // The stored alternative is checked as well as the amount, because another type could convert
    // to an equal value and hide a difference between the databases.
    EXPECT_TRUE(std::holds_alternative<Money>(r.value(u"BALANCE").variant()));
    EXPECT_EQ(r.money(u"BALANCE"), Money::parse(u"-1234567.85").value());
    EXPECT_EQ(r.money(u"S"), Money::parse(u"-1234567.85").value());
    EXPECT_TRUE(std::holds_alternative<std::int64_t>(r.value(u"I").variant()));
    EXPECT_EQ(r.integer(u"I"), 7);
    // -1234567.85 / 3 is -411522.61666..., and the expected amount is that quotient rounded to
    // four decimals, so the fraction beyond the cents must survive the reading.
    EXPECT_EQ(r.money(u"THIRD"), Money::parse(u"-411522.6167").value());
}

// One name in two places whose types differ (a number and a text) binds in both.
TEST_F(Query, ANameUsedTwiceBindsWhereverItStands)
{
    insertAccount(QStringLiteral("42"), Money::fromYuan(1));
    // The integer 42 is bound once. In the first place it has to match the text '42' in ACCTID; in
    // the second, + 0 makes it a number, and the balance 1 < 42 holds. If either place took the
    // wrong type, the count would not be 1 or the statement would fail.
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM TST_ACCOUNT WHERE ACCTID = :v AND BALANCE < :v + 0"),
                              {{QStringLiteral("v"), qint64(42)}})
                  .toInt(),
              1);
}

TEST_F(Query, AnEmptyTextIsStoredAsNullAndReadsBackEmpty)
{
    {
        SaveScope save(db());
        // One row binds a default-constructed QString and the next a literal one. Both must end as
        // NULL, the way Oracle treats empty text, and the count of 2 below checks that.
        db().exec(QStringLiteral("INSERT INTO TST_LOG (LOGID, TEXT00) VALUES (1, :lvTEXT00)"),
                  {{QStringLiteral("lvTEXT00"), QString()}});
        db().exec(QStringLiteral("INSERT INTO TST_LOG (LOGID, TEXT00) VALUES (2, :lvTEXT00)"),
                  {{QStringLiteral("lvTEXT00"), QStringLiteral("")}});
        save.commit();
    }
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM TST_LOG WHERE TEXT00 IS NULL")).toInt(), 2);
    const ResultSet rs = db().query(QStringLiteral("SELECT TEXT00 FROM TST_LOG WHERE LOGID = 1"));
    // isNull still reports the NULL, while str gives an empty text, so code that just shows the
    // value needs no test of its own.
    EXPECT_TRUE(rs.first().isNull(u"TEXT00"));
    EXPECT_EQ(rs.first().str(u"TEXT00"), QString());
    // A lone parameter tested for NULL needs its type, as the portable SQL writes it.
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM TST_LOG WHERE CAST(:p AS TEXT) IS NULL"),
                              {{QStringLiteral("p"), QString()}}).toInt(), 2);
}

TEST_F(Query, ReportsUnboundVariablesAndUnknownColumnsInOracleShape)
{
    // One of the two names gets a value. The error has to carry the Oracle code and the statement,
    // so that a report shows which SQL lacked a value.
    try {
        db().query(QStringLiteral("SELECT * FROM TST_ACCOUNT WHERE ACCTID = :lvACCTID AND BALANCE > :lvMIN"),
                   {{QStringLiteral("lvACCTID"), QStringLiteral("A1")}});
        FAIL() << "an unbound variable must not run";
    } catch (const DbError& e) {
        EXPECT_EQ(e.oraCode(), ora::NotAllVariablesBound);
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("ORA-01008: "))) << e.text().toStdString();
        EXPECT_TRUE(e.statement().contains(QStringLiteral("TST_ACCOUNT")));
    }
    insertAccount(QStringLiteral("A1"), Money::fromYuan(1));
    const ResultSet rs = db().query(QStringLiteral("SELECT ACCTID FROM TST_ACCOUNT"));
    // The query itself succeeded. The name is looked up when the row is read, and a misspelt one
    // must throw instead of passing for an empty value.
    EXPECT_THROW(rs.first().str(u"NOSUCH"), DbError);
    try {
        db().query(QStringLiteral("SELECT * FROM NO_SUCH_TABLE"));
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.oraCode(), ora::NoSuchTable) << e.text().toStdString();
    }
}

TEST_F(Query, ReusesPreparedStatementsAndRebindsEveryValue)
{
    insertAccount(QStringLiteral("A1"), Money::fromYuan(1));
    insertAccount(QStringLiteral("A2"), Money::fromYuan(2));
    const QString sql = QStringLiteral("SELECT BALANCE FROM TST_ACCOUNT WHERE ACCTID = :lvACCTID");
    // Taken after the inserts, so their own prepared statement is already counted. The two runs
    // below share one SQL text and may add just one more, although their values differ.
    const int before = db().preparedCount();
    EXPECT_EQ(db().queryValue(sql, {{QStringLiteral("lvACCTID"), QStringLiteral("A1")}}).toMoney(), Money::fromYuan(1));
    EXPECT_EQ(db().queryValue(sql, {{QStringLiteral("lvACCTID"), QStringLiteral("A2")}}).toMoney(), Money::fromYuan(2));
    EXPECT_EQ(db().preparedCount(), before + 1);
    // A later call that leaves a value out fails rather than reusing the previous one.
    EXPECT_THROW(db().queryValue(sql, {}), DbError);
}

TEST_F(Query, ValuesInTextCannotChangeTheStatement)
{
    insertAccount(QStringLiteral("A1"), Money::fromYuan(1));
    // Pasted between quotes, this would make the condition ACCTID = 'A1' OR '1'='1' and match the
    // row. Bound as a value, it is simply an id that no account has, so the count is 0.
    const QString hostile = QStringLiteral("A1' OR '1'='1");
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM TST_ACCOUNT WHERE ACCTID = :a"),
                              {{QStringLiteral("a"), hostile}}).toInt(), 0);
}

TEST_F(Query, WritesOutsideASaveAreRefusedThroughExecAndQueryAlike)
{
    insertAccount(QStringLiteral("A1"), Money::fromYuan(5));
    // The RETURNING form hands back rows as a SELECT does, so a check that only asked whether a
    // statement has a result would let it through.
    const QString writes[] = {
        QStringLiteral("DELETE FROM TST_ACCOUNT"),
        QStringLiteral("UPDATE TST_ACCOUNT SET BALANCE = 0"),
        QStringLiteral("INSERT INTO TST_ACCOUNT (ACCTID, BALANCE) VALUES ('A2', 1) RETURNING ACCTID"),
    };
    for (const QString& sql : writes) {
        // Each text goes through both entry points, since a check in exec alone would leave query
        // as a way around it. The single row and its balance of 5 read afterwards show that none
        // of the six calls changed the table.
        EXPECT_THROW(db().exec(sql), std::logic_error) << sql.toStdString();
        EXPECT_THROW(db().query(sql), std::logic_error) << sql.toStdString();
    }
    const ResultSet left = db().query(QStringLiteral("SELECT ACCTID, BALANCE FROM TST_ACCOUNT"));
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.first().money(u"BALANCE"), Money::fromYuan(5));
    EXPECT_NO_THROW(db().exec(QStringLiteral("SELECT 1")));
    EXPECT_NO_THROW(db().query(QStringLiteral("SELECT 1")));

    // Inside a save a write may hand its rows back.
    SaveScope save(db());
    EXPECT_EQ(db().query(writes[2]).size(), 1);
    save.commit();
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM TST_ACCOUNT")).toInt(), 2);
}

TEST_F(Query, SequencesCountUpAndUnknownOnesFail)
{
    // No save is open here, and nextValue must not leave one behind, which the last check
    // confirms. The lower-case spelling continues the same sequence instead of starting another.
    const qint64 a = db().nextValue(QStringLiteral("SQ_TST_LOG_LOGID"));
    const qint64 b = db().nextValue(QStringLiteral("sq_tst_log_logid"));
    EXPECT_EQ(b, a + 1);
    EXPECT_THROW(db().nextValue(QStringLiteral("SQ_NO_SUCH")), DbError);
    EXPECT_FALSE(db().inSave());
}

// Values taken in one step for a save are handed out in order; what the save left unused is
// not handed out again after it.
TEST_F(Query, ValuesReservedForASaveComeFirstAndEndWithIt)
{
    const QString seq = QStringLiteral("SQ_TST_LOG_LOGID");
    const qint64 before = db().nextValue(seq);
    {
        SaveScope save(db());
        // With before = 10 this sets 11, 12 and 13 aside. The save uses 11 and 12, and 13 is
        // dropped with its end, so the next value is 14 (before + 4) and the one after that 15.
        db().reserveValues(seq, 3);
        EXPECT_EQ(db().nextValue(seq), before + 1);
        EXPECT_EQ(db().nextValue(QStringLiteral("sq_tst_log_logid")), before + 2);
        save.commit();
    }
    EXPECT_EQ(db().nextValue(seq), before + 4);
    db().reserveValues(seq, 3); // outside a save: nothing is taken
    EXPECT_EQ(db().nextValue(seq), before + 5);
}

// A SQLite connection takes a run of values at a time. Whatever the stations do, no value is
// handed out twice: a run taken by an undone save or savepoint is forgotten, and a sequence set
// back by hand starts every connection over.
TEST_F(Query, SequenceValuesStayUniqueAcrossStationsUndoneSavesAndResets)
{
    const QString seq = QStringLiteral("SQ_TST_LOG_LOGID");
    auto other = test::database().connect(QStringLiteral("Other"));
    std::set<qint64> seen;
    // Takes one value in a save of its own. With keep false the scope closes without a commit, so
    // that value may come again and is not recorded. Kept values go into seen, where inserting a
    // duplicate reports false and fails the check.
    const auto take = [&](Connection& c, bool keep) {
        SaveScope save(c);
        const qint64 v = c.nextValue(seq);
        if (keep) {
            save.commit();
            EXPECT_TRUE(seen.insert(v).second) << "value " << v << " handed out twice";
        }
        return v;
    };
    // Rounds 0, 3, 6 up to 39 are undone, 14 in all, so this station keeps 26 values and the other
    // 40. Alternating the two makes their runs of values interleave, and all 66 must differ.
    for (int round = 0; round < 40; ++round) {
        take(db(), round % 3 != 0);     // every third save of this station is undone
        take(*other, true);
    }
    {
        // A station's first value, taken inside a savepoint that is undone.
        auto third = test::database().connect(QStringLiteral("Third"));
        SaveScope save(*third);
        // The thrown DbError makes attempt undo its savepoint and return false, while the save
        // around it stays usable. If the connection kept the run it took inside, it would go on
        // handing out values that the database no longer records as taken.
        const bool taken = third->attempt([&] {
            third->nextValue(seq);
            throw DbError(ora::Generic, QStringLiteral("undone alone"));
        });
        EXPECT_FALSE(taken);
        const qint64 v = third->nextValue(seq);
        save.commit();
        EXPECT_TRUE(seen.insert(v).second) << "value " << v << " handed out twice after an undone savepoint";
        // A new connection has no run of its own and must start from what the database has stored.
        // Had the value of the third station gone unrecorded, one of these three would repeat it.
        auto fourth = test::database().connect(QStringLiteral("Fourth"));
        for (int i = 0; i < 3; ++i)
            take(*fourth, true);
    }

    if (db().backend() != Backend::Sqlite)
        return;   // the server's own sequences
    {
        SaveScope reset(*other);
        // This changes the stored value directly, past nextValue, while the first station may
        // still hold a run from the rounds above. That run must be given up, so its next value is
        // 1 and not a continuation of the old count.
        other->execDdl(QStringLiteral("UPDATE HIS_SEQUENCE SET VALUE = 0 WHERE NAME = 'SQ_TST_LOG_LOGID'"));
        reset.commit();
    }
    SaveScope save(db());
    EXPECT_EQ(db().nextValue(seq), 1);
}

TEST_F(Query, ServerTimeIsFixedInTestsAndRealOtherwise)
{
    EXPECT_EQ(db().serverNow(), fixedClock.now());
    // Null switches to the real time. The fixed clock goes back before the checks, so whatever
    // they find, later code sees fixed time again.
    setServerClock(nullptr);
    const QDateTime real = db().serverNow();
    setServerClock(&fixedClock);
    EXPECT_TRUE(real.isValid());
    // Two minutes leave room for a database server whose clock differs from this machine's.
    EXPECT_LT(std::abs(real.secsTo(QDateTime::currentDateTime())), 120);
}

TEST_F(Query, OrdersChineseNamesByGbkBytes)
{
    {
        SaveScope save(db());
        int id = 0;
        // The names go in out of order under ids 1 to 4, so neither insertion order nor id gives
        // the expected list.
        for (const char* name : {"中", "张三", "阿", "张"})
            db().exec(QStringLiteral("INSERT INTO TST_LOG (LOGID, TEXT00) VALUES (:id, :t)"),
                      {{QStringLiteral("id"), ++id}, {QStringLiteral("t"), QString::fromUtf8(name)}});
        save.commit();
    }
    QStringList order;
    for (const Row& r : db().query(QStringLiteral("SELECT TEXT00 FROM TST_LOG ORDER BY ") +
                                   db().dialect().gbkOrder(QStringLiteral("TEXT00"))))
        order << r.str(u"TEXT00");
    // In GBK 阿 is B0A2, 张 is D5C5 and 中 is D6D0, which gives this order, and 张 comes before 张三 as
    // its prefix. Unicode code points would put 中 (4E2D) first and 阿 (963F) last.
    EXPECT_EQ(order, (QStringList{QStringLiteral("阿"), QStringLiteral("张"), QStringLiteral("张三"), QStringLiteral("中")}));
}

} // namespace
