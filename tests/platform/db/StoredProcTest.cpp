/*
 * Runs procedures written in C++ against a test database and checks what the caller and the tables
 * see afterwards. The tests either call saveTestBill and look at its result, or build a StoredProc
 * by name, set its parameters, execute it and read its outputs. A procedure registered as writing
 * has to run while the caller holds a SaveScope. The fixture seeds one account before each test,
 * so the expected document numbers and balances are absolute values.
 */
#include "support/EngineFixtures.h"
#include "support/TestBill.h"
#include "platform/db/StoredProc.h"

#include <QThread>
#include <gtest/gtest.h>
#include <set>
#include <thread>

using namespace his;
using namespace his::db;

namespace {

// Gives each test the registered bill procedure and account A1 with 100000 yuan, the amount the
// balance checks start from.
class Proc : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the seeding two lines down already uses db().
        EngineDbTest::SetUp();
        test::registerTestBillProcedure();
        test::seedTestBill(db(), QStringLiteral("A1"), Money::fromYuan(100000));
    }
    // The table name is joined into the SQL text, since a table name cannot be a bound parameter.
    // Pass only literals written in the tests.
    qint64 count(const char* table)
    {
        return db().queryValue(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table)).toInt();
    }
};

TEST_F(Proc, SavesHeaderLinesNumberAndBalanceInOneSave)
{
    // The empty request saves 20 lines totalling 250 yuan, an average of 12.50 a line, so the
    // balance becomes 100000 - 250 = 99750.
    const test::TestBillResult r = test::saveTestBill(db(), {});
    ASSERT_TRUE(r.saved) << r.userMessage.toStdString();
    EXPECT_EQ(r.docNo, "B0000000001");
    EXPECT_EQ(count("TST_BILL_LINE"), 20);
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT TOTAL FROM TST_BILL")).toMoney(), Money::fromYuan(250));
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT BALANCE FROM TST_ACCOUNT")).toMoney(), Money::fromYuan(99750));
    // Compared with a fixed day, so the stored value must not follow the real date.
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT CZRQ00 FROM TST_BILL")).toString(), "20261214");
    EXPECT_EQ(count("TST_LOG"), 1);
}

// The parameter pairs the step that fails with the way it fails: true raises a database error,
// false refuses with a message for the user.
class ProcFailure : public Proc, public ::testing::WithParamInterface<std::tuple<const char*, bool>> {};

TEST_P(ProcFailure, LeavesNoRowButTheQueuedLog)
{
    const auto [step, raise] = GetParam();
    // Exactly one of the two fields gets the step name, so a case never mixes a raised error with
    // a refusal.
    test::TestBillRequest req;
    (raise ? req.throwAt : req.refuseAt) = QString::fromLatin1(step);
    if (raise) {
        try {
            test::saveTestBill(db(), req);
            FAIL() << "the error must reach the caller";
        } catch (const DbError& e) {
            // Checking both ends of the text shows that the message reaches the caller uncut.
            EXPECT_TRUE(e.text().startsWith(QStringLiteral("ORA-20001: ")));
            EXPECT_TRUE(e.text().endsWith(QStringLiteral("!*")));
        }
    } else {
        const test::TestBillResult r = test::saveTestBill(db(), req);
        EXPECT_FALSE(r.saved);
        EXPECT_FALSE(r.userMessage.isEmpty());
    }
    // Both ways of failing must leave the connection outside a save, or the second saveTestBill
    // below would start from a half-finished one.
    EXPECT_FALSE(db().inSave());
    EXPECT_EQ(count("TST_BILL"), 0);
    EXPECT_EQ(count("TST_BILL_LINE"), 0);
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT LASTNO FROM TST_COUNTER")).toInt(), 0);
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT BALANCE FROM TST_ACCOUNT")).toMoney(), Money::fromYuan(100000));
    // The log row survives although the bill, its lines, the counter and the balance were all
    // undone.
    EXPECT_EQ(count("TST_LOG"), 1);
    // The number was given back: the next save still gets the first one.
    EXPECT_EQ(test::saveTestBill(db(), {}).docNo, "B0000000001");
}

// Five steps times two ways of failing make ten cases.
INSTANTIATE_TEST_SUITE_P(EachStep, ProcFailure,
                         ::testing::Combine(::testing::Values("id", "docno", "header", "lines", "balance"),
                                            ::testing::Bool()));

TEST_F(Proc, AReadingProcedureRunsWhereAWritingOneIsRefused)
{
    // One body is registered twice below, so the declared access alone decides whether it may run
    // outside a save.
    const auto counting = [](ProcCall& call) {
        call.out(QStringLiteral("N"), call.db().queryValue(QStringLiteral("SELECT COUNT(*) FROM TST_ACCOUNT")));
    };
    registerProcedure({QStringLiteral("TST_COUNT_READS"), {{QStringLiteral("N"), ParamDir::Out, {}}}, counting, ProcAccess::Reads});
    registerProcedure({QStringLiteral("TST_COUNT_WRITES"), {{QStringLiteral("N"), ParamDir::Out, {}}}, counting, ProcAccess::Writes});
    // Says it reads, yet writes: the connection refuses the write all the same.
    registerProcedure({QStringLiteral("TST_SNEAKY"), {}, [](ProcCall& call) {
                           call.db().query(QStringLiteral("DELETE FROM TST_ACCOUNT"));
                       }, ProcAccess::Reads});

    StoredProc reads(db(), QStringLiteral("TST_COUNT_READS"));
    reads.execProc();
    EXPECT_EQ(reads.integer(QStringLiteral("N")), 1);
    StoredProc writes(db(), QStringLiteral("TST_COUNT_WRITES"));
    // A missing save is a mistake in the calling code, so it is reported as std::logic_error and
    // not as a DbError.
    EXPECT_THROW(writes.execProc(), std::logic_error);
    StoredProc sneaky(db(), QStringLiteral("TST_SNEAKY"));
    EXPECT_THROW(sneaky.execProc(), std::logic_error);
    EXPECT_EQ(count("TST_ACCOUNT"), 1);

    // The same StoredProc object that was refused above now runs, because a save is open.
    SaveScope save(db());
    writes.execProc();
    EXPECT_EQ(writes.integer(QStringLiteral("N")), 1);
    save.commit();
}

TEST_F(Proc, ParametersMatchWithoutCaseAndTakeDefaults)
{
    SaveScope save(db());
    // The lower-case name finds the procedure that another test calls SP_TST_BILL_SAVE.
    StoredProc sp(db(), QStringLiteral("sp_tst_bill_save"));
    sp.set(QStringLiteral("AS_ACCTID"), QStringLiteral("A1"));   // lines and price left to their defaults
    sp.execProc();
    // An empty message means the procedure accepted the bill.
    EXPECT_EQ(sp.str(QStringLiteral("AS_YHMSG0")), QString());
    save.commit();
    EXPECT_EQ(count("TST_BILL_LINE"), 20);
    // With the defaults the 20 lines total 20 yuan, where saveTestBill's empty request gives 250.
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT TOTAL FROM TST_BILL")).toMoney(), Money::fromYuan(20));
}

TEST_F(Proc, RefusesInTheOperatorsWords)
{
    test::TestBillRequest req;
    req.account = QStringLiteral("NOBODY");
    const test::TestBillResult r = test::saveTestBill(db(), req);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.userMessage, QStringLiteral("账户不存在"));
    EXPECT_EQ(count("TST_BILL"), 0);
}

TEST_F(Proc, UndeclaredProceduresAndParametersFailLikeTheDatabase)
{
    // Building the object with an unknown name is outside the try block: the error is expected
    // from execProc, not from the constructor.
    StoredProc missing(db(), QStringLiteral("SP_NO_SUCH"));
    try {
        missing.execProc();
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.oraCode(), ora::UndeclaredIdentifier);
        EXPECT_TRUE(e.text().contains(QStringLiteral("SP_NO_SUCH")));
    }
    StoredProc sp(db(), QStringLiteral("SP_TST_BILL_SAVE"));
    // An undeclared parameter is refused as soon as it is set, before anything is executed.
    EXPECT_THROW(sp.set(QStringLiteral("as_NOSUCH"), 1), DbError);
    // A writing procedure needs the caller's save.
    EXPECT_THROW(sp.execProc(), std::logic_error);
}

// Eight threads with 25 saves each make 200 bills, so the last number is B0000000200, the balance
// 100000 - 200 * 250 = 50000 and the line count 4000.
TEST_F(Proc, EightWorkstationsSavingAtOnceKeepNumbersGaplessAndTheBalanceExact)
{
    constexpr int Workers = 8;
    constexpr int SavesEach = 25;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < Workers; ++w)
        threads.emplace_back([&] {
            // An exception leaving a std::thread would end the whole test program, so it is caught
            // here. It counts as one failure, though it also ends this worker's remaining saves.
            try {
                // Each worker opens its own connection, as a separate workstation would.
                auto c = test::database().connect(QStringLiteral("His_DB"));
                for (int i = 0; i < SavesEach; ++i)
                    if (!test::saveTestBill(*c, {}).saved)
                        ++failures;
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
                ++failures;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures, 0);
    constexpr int Total = Workers * SavesEach;
    EXPECT_EQ(count("TST_BILL"), Total);
    // As many distinct numbers as bills rules out duplicates. Together with the highest number
    // being 200, it also rules out gaps. MAX compares text, which works because the numbers are
    // padded with zeros to ten digits.
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(DISTINCT DOCNO) FROM TST_BILL")).toInt(), Total);
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT MAX(DOCNO) FROM TST_BILL")).toString(),
              QStringLiteral("B%1").arg(Total, 10, 10, QChar(u'0')));
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT BALANCE FROM TST_ACCOUNT")).toMoney(),
              Money::fromYuan(100000) - Money::fromYuan(250) * Total);
    EXPECT_EQ(count("TST_BILL_LINE"), Total * 20);
}

} // namespace
