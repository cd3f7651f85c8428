// The patient account's owner and the number books: the limits checked against the stored row
// under its lock, whoever asks and whatever he was shown, and numbers handed out once each.
#include "support/EngineFixtures.h"
#include "support/Stations.h"
#include "platform/core/Text.h"
#include "platform/db/StoredProc.h"
#include "server/tables/Accounts.h"
#include "server/tables/ReceiptBooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>

using namespace his;
using namespace his::tables;

namespace {


constexpr qint64 AccountPatient = 501;
constexpr qint64 Operator = 1001;

// What SP_SF_BRZHXX answered: its refusal and the receipt number it used.
struct Booked {
    QString refusal, receipt;
};

Booked bookOn(db::Connection& c, const char* kind, Money cash, Money transfer, const QString& receipt, bool fromBook,
              qint64 patient = AccountPatient)
{
    db::SaveScope save(c);
    db::StoredProc p(c, S("SP_SF_BRZHXX"));
    p.set(S("AD_BRID00"), patient);
    p.set(S("AD_CZY000"), Operator);
    p.set(S("AS_CZYXM0"), S("王收费"));
    p.set(S("AS_JFLBMC"), S("门诊预交金"));
    p.set(S("AD_XJYE00"), cash);
    p.set(S("AD_ZZYE00"), transfer);
    p.set(S("AS_ZFFSMC"), S(kind));
    p.set(S("AS_YJJXH0"), receipt);
    p.set(S("as_ZDQH00"), fromBook ? S("Y") : S("N"));
    p.set(S("AS_CZBZ00"), cash + transfer < Money() ? S("1") : S("0"));
    p.execProc();
    Booked b{p.str(S("AS_YHMSG0")).trimmed(), p.str(S("AS_PJXH00")).trimmed()};
    if (b.refusal.isEmpty())
        save.commit();
    return b;
}

class AccountsTable : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope save(db());
        db().exec(S("INSERT INTO BM_BRJFLB (JFLBID, JFLBMC, SYBZ00) VALUES (1, '门诊预交金', '1')"));
        // 80.00 cash and 20.00 transfer, 10.00 held back from refunds.
        db().exec(S("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, YXQFJE, SFDJ00, TYJE00, BJJE00) "
                    "VALUES (501, 1, 100, 80, 20, 0, '0', 10, 0)"));
        // The patients whose receipts carry their names.
        db().exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRXM00) VALUES (501, '甲'), (502, '乙'), (503, '丙'), (504, '丁')"));
        db().exec(S("INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJDQH0, PJQSH0, PJZZH0) "
                    "VALUES (1, '1001', 'Y', '7', '0000007', '0000001', '0000999'), "
                    "(2, '1001', 'Y', '2', '0000050', '0000001', '0000999')"));
        save.commit();
    }
    Accounts::Row stored() { return *Accounts::find(db(), AccountPatient, 1); }
    QString text(const char* sql) { return db().queryValue(S(sql)).toString().trimmed(); }
    Booked book(const char* kind, Money cash, Money transfer, const QString& receipt = S("0"), bool fromBook = false)
    {
        return bookOn(db(), kind, cash, transfer, receipt, fromBook);
    }
};

Money yuan(const char* text) { return *Money::parse(QString::fromUtf8(text)); }

// Where each refund rule turns, on an account of 80.00 cash, 20.00 transfer and 10.00 held back
// (or the balances a case gives).
TEST_F(AccountsTable, RefundLimitsTurnWhereTheStoredRowSays)
{
    const QString overCash = S("您所输入的退款金额超过病人的现金余额与停用限额差,请重新输入!");
    const QString overTransfer = S("您所输入的退款金额超过病人的转账余额,请重新输入!");
    const QString overTransferHeld = S("您所输入的退款金额超过病人的转账余额与停用限额差,请重新输入!");
    struct Case {
        const char* what;
        const char* cash;
        Accounts::RefundFrom from;
        const char* amount;
        bool cashIncludesTransfer, wholeBalance;
        QString refusal;
    };
    using F = Accounts::RefundFrom;
    const Case cases[] = {
        {"cash exactly cash less the amount held", "80", F::Cash, "70", false, false, {}},
        {"cash one fen over it", "80", F::Cash, "70.01", false, false, overCash},
        {"cash the whole cash balance", "80", F::Cash, "80", false, false, overCash},
        {"cash with transfer income refundable in cash", "80", F::Cash, "90", true, false, {}},
        {"... one fen over", "80", F::Cash, "90.01", true, false, overCash},
        {"cash of an account closed with the card", "80", F::Cash, "80", false, true, {}},
        {"cash below the amount held", "5", F::Cash, "0.01", false, false, overCash},
        {"transfer with cash left: the whole transfer", "80", F::Transfer, "20", false, false, {}},
        {"... one fen over", "80", F::Transfer, "20.01", false, false, overTransfer},
        {"transfer with no cash: less the amount held", "0", F::Transfer, "10", false, false, {}},
        {"... one fen over", "0", F::Transfer, "10.01", false, false, overTransferHeld},
        {"card payments: both balances less the amount held", "80", F::CardPayments, "90", false, false, {}},
        {"... one fen over", "80", F::CardPayments, "90.01", false, false, overTransferHeld},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Accounts::Row row = stored();
        row.cash = yuan(c.cash);
        EXPECT_EQ(Accounts::refundRefusal(row, {c.from, yuan(c.amount), c.cashIncludesTransfer, c.wholeBalance}), c.refusal);
    }
}

// A desk that found 80.00 cash refunds 70.00 after another desk did the same: the stored row
// refuses it, and the account keeps what is held back.
TEST_F(AccountsTable, ARefundAStaleCallerAsksForIsRefused)
{
    const Booked first = book("现金", -yuan("70"), Money());
    EXPECT_EQ(first.refusal, QString());
    const Booked second = book("现金", -yuan("70"), Money());
    EXPECT_EQ(second.refusal, S("您所输入的退款金额超过病人的现金余额与停用限额差,请重新输入!"));
    EXPECT_EQ(stored().cash, yuan("10"));
    EXPECT_EQ(stored().total, yuan("30"));
    EXPECT_EQ(text("SELECT COUNT(*) FROM SF_BRJFB0"), S("1"));
}

// Two stations, each on its own connection, refund the 70.00 the window showed both at once:
// one is booked, the other refused under the lock.
TEST_F(AccountsTable, TwoStationsRefundingAtOnceBookOneRefund)
{
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        {
            db::SaveScope save(db());
            db().exec(S("DELETE FROM SF_BRJFB0"));
            db().exec(S("UPDATE SF_BRZHXX SET XJYE00 = 80, ZZYE00 = 20, ZYE000 = 100"));
            save.commit();
        }
        std::atomic<int> booked{0}, refused{0};
        EXPECT_EQ(test::runStations(2, [&](db::Connection& c, int) {
                      (bookOn(c, "现金", -yuan("70"), Money(), S("0"), false).refusal.isEmpty() ? booked : refused)++;
                  }),
                  0);
        EXPECT_EQ(booked.load(), 1);
        EXPECT_EQ(refused.load(), 1);
        EXPECT_EQ(stored().cash, yuan("10"));
    }
}

TEST_F(AccountsTable, CreditsAndDebitsMoveTheStoredBalances)
{
    db::SaveScope save(db());
    EXPECT_EQ(Accounts::credit(db(), AccountPatient, 1, yuan("5"), yuan("1"))->total, yuan("106"));
    // The total and the arrears allowed (none) must cover a checked debit; exactly the total passes.
    EXPECT_FALSE(Accounts::debit(db(), AccountPatient, 1, yuan("106.01"), Accounts::DebitRule::WithinArrears));
    EXPECT_EQ(Accounts::debit(db(), AccountPatient, 1, yuan("106"), Accounts::DebitRule::WithinArrears)->total, Money());
    EXPECT_EQ(Accounts::debitCovered(db(), AccountPatient, 1, yuan("3")), Money()) << "nothing left to cover it";
    EXPECT_FALSE(Accounts::credit(db(), 999, 1, yuan("5"), Money())) << "no account, nothing written";
    save.commit();
    EXPECT_EQ(stored().cash, yuan("-21"));
    EXPECT_EQ(stored().transfer, yuan("21"));
}

TEST_F(AccountsTable, BookNumbersAreDigitStringsOfAnyLength)
{
    const std::pair<const char*, const char*> cases[] = {
        {"0000007", "0000008"}, {"0099", "0100"}, {"999", "1000"}, {"0", "1"},
        {"123456789012345678901239", "123456789012345678901240"}};
    for (const auto& [now, next] : cases)
        EXPECT_EQ(ReceiptBooks::nextNumber(S(now)), std::optional<QString>(S(next))) << now;
    EXPECT_EQ(ReceiptBooks::nextNumber(S("A12")), std::nullopt);
    EXPECT_EQ(ReceiptBooks::nextNumber(QString()), std::nullopt);
    EXPECT_LT(ReceiptBooks::compareNumbers(S("0999"), S("1000")), 0);
    EXPECT_EQ(ReceiptBooks::compareNumbers(S("007"), S("7")), 0);
    EXPECT_GT(ReceiptBooks::compareNumbers(S("99999999999999999999"), S("9999999999999999999")), 0);
}

// The book hands out its last number, closes, and refuses the next; a book past 18 digits
// counts on.
TEST_F(AccountsTable, ABookClosesAfterItsLastNumber)
{
    {
        db::SaveScope save(db());
        db().exec(S("UPDATE BM_PJLYQK SET PJDQH0 = '99999999999999999998', PJZZH0 = '99999999999999999999' WHERE PJLYID = 1"));
        save.commit();
    }
    const QString usedUp = S("当前预交金收据已用完,请领用新的收据!");
    EXPECT_EQ(book("现金", yuan("1"), Money(), S("0"), true).receipt, S("99999999999999999998"));
    EXPECT_EQ(book("现金", yuan("1"), Money(), S("0"), true).receipt, S("99999999999999999999"));
    EXPECT_EQ(text("SELECT SYBZ00 FROM BM_PJLYQK WHERE PJLYID = 1"), S("N"));
    EXPECT_EQ(text("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 1"), S("100000000000000000000"));
    EXPECT_EQ(book("现金", yuan("1"), Money(), S("0"), true).receipt, S("0")) << "no book in use: no number";
    {
        db::SaveScope save(db());
        db().exec(S("UPDATE BM_PJLYQK SET SYBZ00 = 'Y' WHERE PJLYID = 1"));
        save.commit();
    }
    EXPECT_EQ(book("现金", yuan("1"), Money(), S("0"), true).refusal, usedUp);
}

// A typed number the book has passed was handed out already: refused. The book's own number is
// taken; a number ahead of the book is kept as typed.
TEST_F(AccountsTable, ATypedNumberTheBookHasPassedIsRefused)
{
    const Booked passed = book("现金", yuan("1"), Money(), S("0000006"));
    EXPECT_EQ(passed.refusal, S("票据号[0000006]已被使用,当前票据号为[0000007],请核对票据!"));
    EXPECT_EQ(book("现金", yuan("1"), Money(), S("0000007")).receipt, S("0000007"));
    EXPECT_EQ(book("现金", yuan("1"), Money(), S("0000100")).receipt, S("0000100"));
    EXPECT_EQ(text("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 1"), S("0000008"));
    // A refund is numbered from the refund book.
    EXPECT_EQ(book("现金", -yuan("1"), Money(), S("0"), true).receipt, S("0000050"));
    EXPECT_EQ(text("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 2"), S("0000051"));
}

// Typed and drawn numbers of one book, in the order the deposit window saves them: a number typed
// ahead is kept for its receipt and passed over when the book gets there; a number used or voided
// already is refused, whoever typed it.
TEST_F(AccountsTable, TypedAndDrawnNumbersAreTakenAgainstWhatWasUsedAndVoided)
{
    const struct {
        const char* typed;   // nullptr: drawn from the book
        const char* receipt;
        const char* refusal;
    } steps[] = {
        {"0000008", "0000008", ""},
        {nullptr, "0000007", ""},
        {nullptr, "0000009", ""},
        {"0000008", "", "票据号[0000008]已被使用,当前票据号为[0000010],请核对票据!"},
        {"0000012", "0000012", ""},
        {"0000012", "", "票据号[0000012]已被使用,当前票据号为[0000010],请核对票据!"},
        {"0000015", "", "票据号[0000015]已作废,请核对票据!"},
        {"11", "0000011", ""},
        {nullptr, "0000010", ""},
        {nullptr, "0000013", ""},
        {nullptr, "0000014", ""},
        {nullptr, "0000016", ""},
    };
    {
        db::SaveScope save(db());
        db().exec(S("INSERT INTO SF_ZFFPXH (PLBH00, PJSYR0, PJXH00) VALUES ('7', '1001', '0000015')"));
        save.commit();
    }
    for (const auto& step : steps) {
        SCOPED_TRACE(step.typed ? step.typed : "drawn");
        const Booked b = book("现金", yuan("1"), Money(), step.typed ? S(step.typed) : S("0"), !step.typed);
        EXPECT_EQ(b.refusal, S(step.refusal)) << b.refusal.toStdString();
        if (b.refusal.isEmpty()) {
            EXPECT_EQ(b.receipt, S(step.receipt)) << b.receipt.toStdString();
        }
    }
    EXPECT_EQ(text("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 1"), S("0000017"));
    EXPECT_EQ(text("SELECT COUNT(DISTINCT PJXH00) || '/' || COUNT(*) FROM SF_BRJFB0"), S("9/9"));
}

// Two stations of one cashier type the same number ahead of the book at once: one gets it, the
// other is refused under the book's lock.
TEST_F(AccountsTable, TwoStationsTypingOneNumberGetItOnce)
{
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const QString number = QString::number(50 + round).rightJustified(7, u'0');
        std::atomic<int> booked{0};
        QString refusal;
        std::mutex lock;
        EXPECT_EQ(test::runStations(2, [&](db::Connection& c, int station) {
                      const Booked b = bookOn(c, "现金", yuan("1"), Money(), number, false, AccountPatient + station);
                      if (b.refusal.isEmpty())
                          booked++;
                      std::lock_guard<std::mutex> g(lock);
                      if (!b.refusal.isEmpty())
                          refusal = b.refusal;
                  }),
                  0);
        EXPECT_EQ(booked.load(), 1);
        EXPECT_EQ(refusal, S("票据号[%1]已被使用,当前票据号为[0000007],请核对票据!").arg(number));
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_PJSYQK WHERE PJXH00 = :n"), {{S("n"), number}}).toInt(), 1);
    }
}

// Three stations sharing the operator's receipt book, each on its own connection, book deposits
// of three patients at once: every receipt number is handed out once, with no gap.
TEST_F(AccountsTable, StationsSharingABookGetGaplessUniqueReceipts)
{
    constexpr int Stations = 3, Each = 12;
    std::atomic<int> refused{0};
    EXPECT_EQ(test::runStations(Stations, [&](db::Connection& c, int station) {
                  // The number each was shown when the patient was found is stale for all but one.
                  for (int i = 0; i < Each; ++i)
                      if (!bookOn(c, "现金", yuan("1"), Money(), S("0000007"), true, AccountPatient + station).refusal.isEmpty())
                          refused++;
              }),
              0);
    EXPECT_EQ(refused.load(), 0);
    QStringList numbers;
    for (const db::Row& r : db().query(S("SELECT PJXH00 FROM SF_BRJFB0 ORDER BY PJXH00")))
        numbers << r.str(u"PJXH00").trimmed();
    QStringList expected;
    for (int n = 7; n < 7 + Stations * Each; ++n)
        expected << QString::number(n).rightJustified(7, u'0');
    EXPECT_EQ(numbers, expected);
    EXPECT_EQ(text("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 1"), QString::number(7 + Stations * Each).rightJustified(7, u'0'));
    EXPECT_EQ(stored().cash, yuan("80") + yuan("1") * Each);
}

// Serials of a day's prefix, taken by stations at once, are each taken once.
TEST_F(AccountsTable, StationsTakeEachSerialOnce)
{
    constexpr int Stations = 3, Each = 8;
    EXPECT_EQ(test::runStations(Stations, [&](db::Connection& c, int) {
                  for (int i = 0; i < Each; ++i) {
                      db::SaveScope save(c);
                      db::StoredProc p(c, S("SP_SF_GYBRFYBB_RZ0000"));
                      p.set(S("AD_BRID00"), AccountPatient);
                      p.set(S("AD_CZY000"), Operator);
                      p.set(S("AS_SXH000"), S("20261214wsf001"));  // the serial each was shown
                      p.set(S("AS_SFYJK0"), S("1"));
                      p.execProc();
                      save.commit();
                  }
              }),
              0);
    QStringList serials;
    for (const db::Row& r : db().query(S("SELECT SXH000 FROM SF_GYBB00 ORDER BY SXH000")))
        serials << r.str(u"SXH000").trimmed();
    QStringList expected;
    for (int n = 1; n <= Stations * Each; ++n)
        expected << S("20261214wsf") + QString::number(n).rightJustified(3, u'0');
    EXPECT_EQ(serials, expected);
}

} // namespace
