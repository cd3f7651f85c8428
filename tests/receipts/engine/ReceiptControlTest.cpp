// Receipt control: the keeper's books and their one-in-use rule, the swap and void of receipt
// numbers, the re-sending of failed invoicing-system attempts and the book usage query.
#include "invoice/engine/EBillService.h"
#include "invoice/engine/InvoicingSystem.h"
#include "platform/core/Text.h"
#include "platform/db/StoredProc.h"
#include "receipts/engine/BookIssue.h"
#include "receipts/engine/BookUsage.h"
#include "receipts/engine/InvoicingResend.h"
#include "receipts/engine/ReceiptCorrections.h"
#include "server/tables/ReceiptBooks.h"
#include "session/ChargeParameters.h"
#include "support/BillServiceFake.h"
#include "support/EngineFixtures.h"
#include "support/FailingInserts.h"
#include "support/Stations.h"

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>

namespace his::receipts {
namespace {

using tables::ReceiptBooks;

// Drives the keeper's and the cashier's receipt work against a test database and checks the tables
// afterwards. Books come from the stored procedure through edit() and issue(), numbers leave them
// through ReceiptBooks::take or NumberVoid, and rows in SF_PJSYQK tie used numbers back to a book.
// The outside services are process-wide libraries replaced by fakes, so a test installs its fake
// and sets the charge parameters before the call. Dialog answers are queued in `ask` beforehand,
// in the order the dialogs appear. The concurrency tests give each station its own connection and
// save.
class ControlInvoicingFake : public invoice::InvoicingLibrary {
public:
    // `succeed`: the reply; `throws`: the transfer breaks off before any reply.
    ControlInvoicingFake(QStringList& calls, bool succeed, bool throws = false) : m_calls(calls), m_succeed(succeed), m_throws(throws) {}
    int connect() override { return 1; }
    int advConnect(const QString&, const QString&, const QString&) override { return 1; }
    QString cardNo() override { return {}; }
    QString currentNo(const QString&) override { return S("7700"); }
    QString transfer(const QString&, int, const QString&) override
    {
        // Noted before the throw, so a transfer that breaks off still counts as tried.
        m_calls << S("transfer");
        if (m_throws)
            throw std::runtime_error("link lost");
        return m_succeed ? S("成功") : S("失败:网络");
    }
    QString voidInvoice(const QString& line) override
    {
        m_calls << S("void:") + line;
        return m_succeed ? S("成功") : S("失败:网络");
    }
    void disconnect() override {}

private:
    // Held by reference: the list belongs to the test and must live as long as calls go through
    // the fake.
    QStringList& m_calls;
    bool m_succeed;
    bool m_throws;
};

class ReceiptControlTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope save(db());
        save.exec(S("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00, BMBH00) VALUES (61, 'C61', '钱收费', '1', 0), "
                    "(62, 'C62', '孙收费', '1', 0), (70, 'K70', '周保管', '1', 0)"));
        // The book sizes in PJGDZS differ on purpose: 0 for invoices leaves the size to the
        // parameter, set to 50 below, while 100 for deposit receipts overrides it.
        save.exec(S("INSERT INTO BM_PJLXB0 (PLBH00, PLMC00, MZZYBZ, SFYX00, PJGDZS) VALUES ('0', '挂号单', '1', 'Y', NULL), "
                    "('1', '门诊发票', '1', 'Y', 0), ('2', '预交金退款单', '3', 'Y', NULL), ('7', '预交金收据', '3', 'Y', 100), "
                    "('5', '门诊缴款发票', '1', 'Y', NULL)"));
        save.commit();
        session::chargeParameters.receipts.pjgdzs = S("50");
    }
    void TearDown() override
    {
        // The libraries are process-wide and would outlive the test if they were not taken out
        // here; the next test would then call a fake of this one.
        invoice::setBillServiceLibrary(nullptr);
        invoice::setInvoicingLibrary(nullptr);
        EngineDbTest::TearDown();
    }
    // The query's single value as text. Trimming removes blanks at the ends only, so a blank
    // prefix between two bars still shows.
    QString one(const QString& sql, const db::Params& p = {}) { return db().queryValue(sql, p).toString().trimmed(); }
    void write(const QString& sql, const db::Params& p = {})
    {
        db::SaveScope save(db());
        save.exec(sql, p);
        save.commit();
    }
    // The keeper's procedure in a save of its own; its refusal text, empty when it wrote.
    QString edit(const char* flag, qint64 id, const char* type, qint64 holder, const char* prefix, const char* first, const char* last,
                 const char* current, qint64* written = nullptr)
    {
        db::SaveScope save(db());
        db::StoredProc p(db(), S("SP_SF_PJLYQK_EDIT00"));
        p.set(S("AD_PJSYID"), id);
        p.set(S("AS_PJLXMC"), S(type));
        p.set(S("AD_PJSYR0"), holder);
        p.set(S("AS_PJQZMC"), S(prefix));
        p.set(S("AD_PJQSH0"), S(first));
        p.set(S("AD_PJZZH0"), S(last));
        p.set(S("AD_PJDQH0"), S(current));
        p.set(S("AD_CZY000"), 70);
        // '1' issues a new book, '2' changes one and '3' deletes one; the deletes below pass empty
        // numbers.
        p.set(S("AS_CZBZ00"), S(flag));
        p.set(S("as_PJLYRQ"), S("20261214"));
        p.execProc();
        // A refusal comes back as text, not as an exception, and leaves before the commit, so
        // nothing of the attempt is kept.
        if (!p.str(S("AS_YHMSG0")).isEmpty())
            return p.str(S("AS_YHMSG0"));
        // AD_PJSYID goes both ways: 0 is passed in for a new book, and the id it was given is read
        // back here.
        if (written)
            *written = p.integer(S("AD_PJSYID"));
        save.commit();
        return {};
    }
    // Issues a book that must be accepted; without `current` it starts at its first number. A
    // refusal fails the test but does not stop it, and the id returned is then 0.
    qint64 issue(const char* type, qint64 holder, const char* first, const char* last, const char* current = nullptr)
    {
        qint64 id = 0;
        EXPECT_EQ(edit("1", 0, type, holder, "", first, last, current ? current : first, &id), QString());
        return id;
    }
    session::Operator op(qint64 id = 61) { return {id, id == 61 ? S("钱收费") : S("孙收费"), 0, {}}; }
    // A printed receipt of the operator.
    void printed(qint64 id, const char* type, const char* serial, qint64 operatorId, qint64 sheet, const char* patient,
                 const char* cash = "10", const char* state = "0")
    {
        db::SaveScope save(db());
        // The transfer is fixed at 1 and the book link at 0: a receipt's sum is its cash plus 1,
        // and a test that needs the book sets PJLYID afterwards.
        save.exec(S("INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00, PJZT00, PLBH00, SFDY00, DYRQ00, DYSJ00, XM0000, CZY000, CZYXM0, "
                    "XJJE00, ZZJE00, YHKJE0, JKDID0, PJLYID) VALUES (:id, :id, :xh, :zt, :lx, 'Y', '20261214', '09:00:00', :xm, :op, "
                    "'钱收费', :cash, 1, 0, :sheet, 0)"),
                  {{S("id"), id}, {S("xh"), S(serial)}, {S("zt"), S(state)}, {S("lx"), S(type)}, {S("xm"), S(patient)},
                   {S("op"), operatorId}, {S("cash"), Money::parse(S(cash)).value()}, {S("sheet"), sheet}});
        save.commit();
    }
};

// ---- books ----

TEST_F(ReceiptControlTest, TheCountOfBooksUsesTheTypesOwnSizeElseTheParameter)
{
    BookIssue books(db(), ask, op(70));
    // The count is the number of serials, both ends included, over the book size: 125 / 50 = 2.5.
    // For deposit receipts the type's own 100 wins over the parameter, so 250 serials make 2.5
    // books and not 5. Leading zeros make no difference.
    const struct {
        const char* type;
        const char* first;
        const char* last;
        const char* param;
        const char* text;
    } cases[] = {{"门诊发票", "1", "125", "50", "本次领用门诊发票共2.5本"},
                 {"门诊发票", "00000001", "00000100", "50", "本次领用门诊发票共2本"},
                 {"预交金收据", "1", "250", "50", "本次领用预交金收据共2.5本"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        session::chargeParameters.receipts.pjgdzs = S(c.param);
        BookIssue::Form f;
        f.typeName = S(c.type);
        f.first = S(c.first);
        f.last = S(c.last);
        EXPECT_EQ(books.CountText(f).value_or(S("-")), S(c.text));
    }
    // A size that is no number and a size of 0, which cannot be divided by, both end in the
    // message and no text. Invoices are used because their own size of 0 falls back on the
    // parameter.
    for (const char* bad : {"x", "0"}) {
        session::chargeParameters.receipts.pjgdzs = S(bad);
        ask.answer(Answer::Ok);
        EXPECT_FALSE(books.CountText(BookIssue::Form{S("1"), S("门诊发票"), {}, S("1"), S("2"), S("1"), {}, {}, {}, 0}));
        EXPECT_EQ(ask.last().text, S("系统参数(SF_PJGDZS)设置有误,请重新设置!"));
        EXPECT_EQ(ask.last().caption, S("操作失败"));
    }
}

TEST_F(ReceiptControlTest, TheProcedureRefusesBadRangesAndOverlapsOfOneTypeAndPrefix)
{
    // Held by cashier 61, while the cases below are issued to 62: overlaps are looked for across
    // holders.
    const qint64 first = issue("门诊发票", 61, "00000001", "00000100");
    EXPECT_EQ(one(S("SELECT SYBZ00 || '|' || PJQZMC || '|' || PJDQH0 || '|' || FFRY00 FROM BM_PJLYQK WHERE PJLYID = :id"), {{S("id"), first}}),
              S("Y| |00000001|70"))
        << "the holder's first book of the type starts in use; a blank prefix is one blank";
    // The cases build on each other. An accepted range stays stored, and a refused one must leave
    // nothing, or 00000101-00000200 at the end would collide with the refused 00000050-00000150 or
    // 00000100-00000200. Sharing the single number 00000100 is already an overlap.
    const struct {
        const char* type;
        const char* prefix;
        const char* first;
        const char* last;
        const char* current;
        const char* refusal;
    } cases[] = {
        {"门诊发票", "", "00000050", "00000150", "00000050", "票据号段[00000050-00000150]与已领用的票据号段[00000001-00000100]重叠!"},
        {"门诊发票", "", "00000100", "00000200", "00000100", "票据号段[00000100-00000200]与已领用的票据号段[00000001-00000100]重叠!"},
        {"门诊发票", "", "00000300", "00000200", "00000300", "票据终止号[00000200]不能小于起始号[00000300]!"},
        {"门诊发票", "", "00000200", "00000300", "00000301", "当前号[00000301]不在票据号段[00000200-00000300]内!"},
        {"门诊发票", "", "0020a", "00300", "0020a", "票据起始号、终止号和当前号只能是数字!"},
        {"病历本", "", "1", "2", "1", "票据类别[病历本]不存在!"},
        // Another prefix or another type may use the same numbers.
        {"门诊发票", "A", "00000050", "00000150", "00000050", ""},
        {"挂号单", "", "00000050", "00000150", "00000050", ""},
        // The last number of a book exactly below the next one's first.
        {"门诊发票", "", "00000101", "00000200", "00000101", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        EXPECT_EQ(edit("1", 0, c.type, 62, c.prefix, c.first, c.last, c.current), S(c.refusal));
    }
    // A change of its own range does not overlap itself; a book with receipts is not deleted.
    EXPECT_EQ(edit("2", first, "门诊发票", 61, "", "00000001", "00000090", "00000005"), QString());
    printed(9001, "1", "00000001", 61, 0, "甲");
    // The receipt has to be linked to the book for the delete to be refused; printed() leaves the
    // link at 0.
    write(S("UPDATE SF_PJSYQK SET PJLYID = :id WHERE PJH000 = 9001"), {{S("id"), first}});
    EXPECT_EQ(edit("3", first, "门诊发票", 61, "", "", "", ""), S("该票据已有使用记录,不能删除!"));
}

TEST_F(ReceiptControlTest, OneBookInUsePerTypeAndHolder)
{
    const qint64 a = issue("门诊发票", 61, "1", "10");
    const qint64 b = issue("门诊发票", 61, "11", "20");
    EXPECT_EQ(one(S("SELECT SYBZ00 FROM BM_PJLYQK WHERE PJLYID = :id"), {{S("id"), b}}), S("N")) << "the holder had one in use";
    BookIssue books(db(), ask, op(70));
    ask.answer(Answer::Yes).answer(Answer::Ok);
    // The second argument is the book's present state, not the wanted one: false asks to enable
    // it, true to stop it.
    EXPECT_FALSE(books.ToggleBookInUse(b, false));
    EXPECT_EQ(ask.last().text, ReceiptBooks::duplicateInUse());
    EXPECT_EQ(ask.last().caption, S("非法操作"));
    ask.answer(Answer::Yes);
    EXPECT_TRUE(books.ToggleBookInUse(a, true));
    EXPECT_EQ(ask.last().text, S("确定要停用该票据类别对应的票据号吗? 若停用,该收费员将无法使用该票据!"));
    ask.answer(Answer::Yes);
    // Accepted now because the other book was stopped just before.
    EXPECT_TRUE(books.ToggleBookInUse(b, false));
    // A book in use is not moved onto a holder who has one of the type in use.
    EXPECT_EQ(edit("2", b, "门诊发票", 62, "", "11", "20", "11"), QString());
    // The edit above could move the book in use to 62, who had none of the type. That leaves 61
    // without one in use, so this new book starts in use and the moved one cannot come back.
    const qint64 c = issue("门诊发票", 61, "21", "30");
    EXPECT_EQ(edit("2", b, "门诊发票", 61, "", "11", "20", "11"), ReceiptBooks::duplicateInUse());
    EXPECT_EQ(one(S("SELECT COUNT(*) FROM BM_PJLYQK WHERE SYBZ00 = 'Y' AND PJLXBM = '1' AND PJSYR0 = '61'")), S("1"));
    Q_UNUSED(c);
}

// A failure of the flag's update is "系统操作失败!" with the database's words; a failure anywhere
// else (here: another station holds the book) asks the keeper to try again later. The book keeps
// its flag either way.
TEST_F(ReceiptControlTest, AFailedToggleSaysWhetherTheUpdateOrSomethingElseFailed)
{
    const qint64 id = issue("门诊发票", 61, "1", "10");
    const auto flag = [&] { return one(S("SELECT SYBZ00 FROM BM_PJLYQK WHERE PJLYID = :id"), {{S("id"), id}}); };
    ASSERT_EQ(flag(), S("Y"));
    BookIssue books(db(), ask, op(70));
    {
        // The injected failure hits updates of the book table, so what breaks is the change of the
        // flag itself. The braces end it before the flag is read again and the next step is tried.
        test::FailingInserts failing("BM_PJLYQK", "UPDATE");
        ask.answer(Answer::Yes).answer(Answer::Ok);
        EXPECT_FALSE(books.ToggleBookInUse(id, true));
        EXPECT_EQ(ask.last().caption, S("操作失败"));
        EXPECT_TRUE(ask.last().text.startsWith(S("系统操作失败!\n"))) << ask.last().text.toStdString();
        EXPECT_TRUE(ask.last().text.contains(S("injected"))) << ask.last().text.toStdString();
    }
    EXPECT_EQ(flag(), S("Y"));
    {
        // On PostgreSQL a blocked update waits without limit by default. The other station's save
        // is held in this same thread, so without the timeout the toggle would wait for a release
        // that cannot come.
        const bool pg = db().backend() == db::Backend::Postgres;
        if (pg)
            db().execStandalone(S("SET lock_timeout = '200ms'"));
        auto other = test::database().connect(S("OtherKeeper"));
        db::SaveScope held(*other);
        // Sets the column to itself: the row is held by the other station's save while its content
        // stays the same.
        other->exec(S("UPDATE BM_PJLYQK SET PJDQH0 = PJDQH0 WHERE PJLYID = :id"), {{S("id"), id}});
        ask.answer(Answer::Yes).answer(Answer::Ok);
        EXPECT_FALSE(books.ToggleBookInUse(id, true));
        EXPECT_EQ(ask.last().caption, S("提示"));
        EXPECT_EQ(ask.last().text, S("系统操作失败,请稍候再试!"));
        // Released before the last toggle below, which shows that the same call works once the
        // book is free.
        held.rollback();
        if (pg)
            db().execStandalone(S("RESET lock_timeout"));
    }
    EXPECT_EQ(flag(), S("Y"));
    ask.answer(Answer::Yes);
    EXPECT_TRUE(books.ToggleBookInUse(id, true));
    EXPECT_EQ(flag(), S("N"));
}

TEST_F(ReceiptControlTest, AUsedUpBookGivesZeroAndCannotBeEnabledOrChanged)
{
    const qint64 id = issue("挂号单", 61, "0098", "0099");
    // Two takes use up a book of two numbers. Each runs in its own committed save, so the second
    // starts from where the first left the book.
    for (const char* expected : {"0098", "0099"}) {
        db::SaveScope save(db());
        const auto take = ReceiptBooks::take(db(), ReceiptBooks::RegistrationSlips, 61, S("用完"));
        ASSERT_TRUE(take.taken);
        EXPECT_EQ(take.taken->number, S(expected));
        save.commit();
    }
    EXPECT_EQ(ReceiptBooks::current(db(), ReceiptBooks::RegistrationSlips, 61), S("0"));
    // Taking the last number closes the book without a further call: the current number goes one
    // past the end, 0099 to 0100 with the width kept, the flag goes to N and the stop date is set.
    EXPECT_EQ(one(S("SELECT PJDQH0 || '|' || SYBZ00 || '|' || PJTZRQ FROM BM_PJLYQK WHERE PJLYID = :id"), {{S("id"), id}}),
              S("0100|N|20261214"));
    BookIssue books(db(), ask, op(70));
    ask.answer(Answer::Yes).answer(Answer::Ok);
    EXPECT_FALSE(books.ToggleBookInUse(id, false));
    EXPECT_EQ(ask.last().text, S("该记录已经使用完,不能再启用!"));
    EXPECT_EQ(edit("2", id, "挂号单", 61, "", "0098", "0099", "0098"), S("该票据已停止使用,不能进行修改操作!"));
    EXPECT_EQ(edit("3", id, "挂号单", 61, "", "", "", ""), S("该票据已停止使用,不能进行删除操作!"));
}

// The keeper's edit never moves a book back past a number it handed out; forward, or back over
// numbers never used, it may.
TEST_F(ReceiptControlTest, TheKeepersEditNeverMovesABookBackPastAUsedNumber)
{
    const qint64 id = issue("门诊发票", 61, "00000001", "00000100");
    for (const char* n : {"00000001", "00000002", "00000003"}) {
        db::SaveScope save(db());
        const auto take = ReceiptBooks::take(db(), ReceiptBooks::Invoices, 61, S("用完"));
        ASSERT_TRUE(take.taken);
        EXPECT_EQ(take.taken->number, S(n));
        // Records the number as used under this book. The edits below are measured against the
        // highest one, which is why their refusals name 00000003.
        save.exec(S("INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00, PJZT00, PLBH00, SFDY00, PJLYID) VALUES (:id, :id, :xh, '0', '1', 'Y', :book)"),
                  {{S("id"), db().nextValue(S("SQ_SF_PJSYQK_PJH000"))}, {S("xh"), S(n)}, {S("book"), id}});
        save.commit();
    }
    // Run in order on one book, which stands at 00000004 after the three takes. The move to
    // 00000010 passes six numbers nobody used, so the last case may go back to 00000004, one above
    // the highest used.
    const struct {
        const char* current;
        const char* refusal;
        const char* stored;   // PJDQH0 after it
    } cases[] = {
        {"00000001", "票据号[00000003]已被使用,当前号[00000001]不能回退!", "00000004"},
        {"00000003", "票据号[00000003]已被使用,当前号[00000003]不能回退!", "00000004"},
        {"00000004", "", "00000004"},
        {"00000010", "", "00000010"},
        {"00000004", "", "00000004"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        EXPECT_EQ(edit("2", id, "门诊发票", 61, "", "00000001", "00000100", c.current), S(c.refusal));
        EXPECT_EQ(one(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = :id"), {{S("id"), id}}), S(c.stored));
    }
    db::SaveScope save(db());
    // The number the edits arrived at is the one handed out next. The save is left uncommitted, as
    // only the answer matters here.
    EXPECT_EQ(ReceiptBooks::take(db(), ReceiptBooks::Invoices, 61, S("用完")).taken->number, S("00000004"));
}

TEST_F(ReceiptControlTest, TheDialogSaveRollsBackAProcedureRefusalAndWritesTheBranch)
{
    BookIssue books(db(), ask, op(70));
    // Id 0 at the end makes it a new book; the holder travels as text, here '61', which the
    // confirmation further down is compared with.
    BookIssue::Form f{S("1"), S("门诊发票"), {}, S("1"), S("100"), S("1"), S("61"), S("100001"), QDate(2026, 12, 14), 0};
    ASSERT_TRUE(books.Save(f));
    // The branch, for which edit() passes no parameter, must be stored with the book, as must the
    // form's issue date.
    EXPECT_EQ(one(S("SELECT YYID00 || '|' || PJFFRQ FROM BM_PJLYQK WHERE PJQSH0 = '1'")), S("100001|20261214"));
    // Refused: the dialog's message and nothing written.
    f.first = S("50");
    // 50-100 lies inside the stored 1-100, so the refusal is the procedure's own overlap text. The
    // count of one book afterwards shows that nothing of this save was kept.
    f.current = S("50");
    ask.answer(Answer::Ok);
    EXPECT_FALSE(books.Save(f));
    EXPECT_EQ(ask.last().caption, S("操作失败"));
    EXPECT_TRUE(ask.last().text.startsWith(S("票据号段[50-100]与已领用的票据号段[1-100]重叠!")));
    EXPECT_EQ(one(S("SELECT COUNT(*) FROM BM_PJLYQK")), S("1"));
    // With the holder's confirmation required, only his own password lets the save go on.
    session::chargeParameters.receipts.zyPjlyxylyqr = S("Y");
    // A free range, so that the refusals that follow can only come from the confirmation. The
    // second argument of Save is the person who confirmed: 62 is not the holder, 0 is nobody, and
    // 61 matches holderId.
    f.first = S("101");
    f.last = S("200");
    f.current = S("101");
    EXPECT_FALSE(books.Save(f, 62));
    EXPECT_FALSE(books.Save(f, 0));
    EXPECT_EQ(one(S("SELECT COUNT(*) FROM BM_PJLYQK")), S("1"));
    EXPECT_TRUE(books.Save(f, 61));
    EXPECT_EQ(one(S("SELECT COUNT(*) FROM BM_PJLYQK")), S("2"));
    // No holder chosen.
    f.holderId.clear();
    ask.answer(Answer::Ok);
    EXPECT_FALSE(books.Save(f, 61));
    EXPECT_EQ(ask.last().text, S("请重新输入收费员!"));
}

TEST_F(ReceiptControlTest, PushAndRecallSetTheBooksStateOnlyWhenTheServiceDidIt)
{
    const qint64 id = issue("门诊发票", 61, "1", "100");
    QStringList calls;
    BookIssue books(db(), ask, op(70));
    session::chargeParameters.numberBooks.useNewBillInterface = S("Y");
    // The first argument decides whether the service can be reached. When it cannot, the push
    // stops before a call goes out, hence the empty list.
    invoice::setBillServiceLibrary(std::make_unique<test::BillServiceFake>(false, calls));
    ask.answer(Answer::Ok);
    EXPECT_FALSE(books.PushOrRecall(id, 8));
    EXPECT_EQ(ask.last().text, S("新财政发票远程连接失败,无法正常下发票据！"));
    EXPECT_TRUE(calls.isEmpty());
    invoice::setBillServiceLibrary(std::make_unique<test::BillServiceFake>(true, calls));
    // 8 pushes the book and leaves FSJKBZ at 1, 9 recalls it and leaves 2; the same code opens the
    // text of the recorded call.
    EXPECT_TRUE(books.PushOrRecall(id, 8));
    EXPECT_EQ(one(S("SELECT FSJKBZ FROM BM_PJLYQK WHERE PJLYID = :id"), {{S("id"), id}}), S("1"));
    EXPECT_TRUE(books.PushOrRecall(id, 9));
    EXPECT_EQ(one(S("SELECT FSJKBZ FROM BM_PJLYQK WHERE PJLYID = :id"), {{S("id"), id}}), S("2"));
    EXPECT_EQ(calls, (QStringList{S("bill:8/0/"), S("bill:9/0/")}));
    // The service refusing the push: said, and the book keeps its state.
    class Refusing : public test::BillServiceFake {
    public:
        using BillServiceFake::BillServiceFake;
        // The service can be reached but answers 5 to each call. The book was recalled just
        // before, so an unchanged 2 proves that the refused push did not write its 1.
        int call(const invoice::BillCall&, QString&) override { return 5; }
    };
    invoice::setBillServiceLibrary(std::make_unique<Refusing>(true, calls));
    ask.answer(Answer::Ok);
    EXPECT_FALSE(books.PushOrRecall(id, 8));
    EXPECT_EQ(ask.last().text, S("票据下发失败,该票据仍未下发给开票系统！"));
    EXPECT_EQ(one(S("SELECT FSJKBZ FROM BM_PJLYQK WHERE PJLYID = :id"), {{S("id"), id}}), S("2"));
}

// Two stations enabling two books of one type for one cashier at once: exactly one wins.
TEST_F(ReceiptControlTest, TwoStationsEnablingTwoBooksOfOneCashierOneWins)
{
    const qint64 a = issue("门诊发票", 61, "1", "10");
    const qint64 b = issue("门诊发票", 61, "11", "20");
    {
        db::SaveScope save(db());
        // This book started in use as the cashier's first. Stopping it gives both stations the
        // same start, with none in use, so either of them can win.
        ASSERT_EQ(ReceiptBooks::setInUse(db(), a, false), QString());
        save.commit();
    }
    std::atomic<int> won{0}, refused{0};
    EXPECT_EQ(test::runStations(2, [&](db::Connection& c, int station) {
                  db::SaveScope save(c);
                  // Both stations may begin while no book is in use, so a check made before the
                  // write would not be enough by itself. The loser gets the refusal as text, not
                  // as an exception, and leaves its save uncommitted.
                  const QString refusal = ReceiptBooks::setInUse(c, station == 0 ? a : b, true);
                  if (refusal.isEmpty()) {
                      save.commit();
                      won++;
                  } else {
                      EXPECT_EQ(refusal, ReceiptBooks::duplicateInUse());
                      refused++;
                  }
              }),
              0);
    EXPECT_EQ(won.load(), 1);
    EXPECT_EQ(refused.load(), 1);
    EXPECT_EQ(one(S("SELECT COUNT(*) FROM BM_PJLYQK WHERE SYBZ00 = 'Y'")), S("1"));
}

// Stations taking invoices, slips and deposit receipts from one shared book never share a number.
TEST_F(ReceiptControlTest, StationsTakingFromOneBookNeverShareANumber)
{
    for (const char* type : {"门诊发票", "挂号单", "预交金收据"})
        issue(type, 61, "00000001", "00000999");
    // 3 stations, 6 rounds and 3 types give 54 takes, 18 from each book, so each book must end at
    // 00000019.
    constexpr int Stations = 3, Each = 6;
    std::mutex lock;
    QStringList numbers;
    EXPECT_EQ(test::runStations(Stations, [&](db::Connection& c, int) {
                  for (int i = 0; i < Each; ++i)
                      for (QLatin1String type : {ReceiptBooks::Invoices, ReceiptBooks::RegistrationSlips, ReceiptBooks::DepositReceipts}) {
                          db::SaveScope save(c);
                          const auto take = ReceiptBooks::take(c, type, 61, S("用完"));
                          // Committed before the mutex is taken: the mutex guards just the list,
                          // and holding it around the take would put the stations in line and hide
                          // a clash.
                          save.commit();
                          std::lock_guard<std::mutex> g(lock);
                          // The three books cover the same range, so the type goes in front;
                          // without it, equal numbers of different types would look like
                          // duplicates. A second "none" of one type would be caught as a duplicate
                          // too.
                          numbers << QString(type) + u':' + (take.taken ? take.taken->number : S("none"));
                      }
              }),
              0);
    EXPECT_EQ(numbers.size(), Stations * Each * 3);
    EXPECT_EQ(numbers.removeDuplicates(), 0);
    for (const char* type : {"0", "1", "7"})
        EXPECT_EQ(one(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLXBM = :t"), {{S("t"), S(type)}}), S("00000019"));
}

// ---- swap ----

TEST_F(ReceiptControlTest, SwapRefusalsNameTheSerialOrTheOperatorsOrTheSheets)
{
    printed(1, "1", "0001", 61, 0, "甲");
    printed(2, "1", "0002", 61, 0, "乙");
    printed(3, "1", "0003", 62, 0, "丙");
    printed(4, "1", "0004", 61, 55, "丁");
    printed(5, "1", "0005", 61, 0, "戊");
    printed(6, "1", "0005", 61, 0, "己");
    // Receipt 2 becomes unprinted, which is why its serial 0002 is not found. Receipts 5 and 6
    // share 0005 for the duplicate case, and receipt 4 sits on sheet 55 for the last one.
    write(S("UPDATE SF_PJSYQK SET SFDY00 = 'N' WHERE PJH000 = 2"));
    // The operator 61's look-up finds only his own printed receipts: 62's receipt is not found.
    const struct {
        const char* a;
        const char* b;
        const char* message;
        SerialSwap::Field focus;
    } cases[] = {
        {"", "0003", "请输入要互换的票据序号a!", SerialSwap::SerialA},
        {"0001", " ", "请输入要互换的票据序号b!", SerialSwap::SerialB},
        {"0001", "0003", "未找到您输入的互换的票据序号b(0003)对应的信息，请重新输入！", SerialSwap::SerialB},
        {"0002", "0001", "未找到您输入的互换的票据序号a(0002)对应的信息，请重新输入！", SerialSwap::SerialA},
        {"0001", "0005", "系统找到重复的互换的票据序号b(0005)的信息，系统无法操作！", SerialSwap::SerialB},
        {"1", "0004", "未找到您输入的互换的票据序号a(1)对应的信息，请重新输入！", SerialSwap::SerialA},
        {"0001", "0004", "要互换的票据不属于同一批上缴的票据，请重新输入票据序号！\n\r互换的票据序号a的上缴号:0互换的票据序号b的上缴号:55",
         SerialSwap::SerialB},
    };
    SerialSwap swap(db(), ask, op(61));
    // `focus` tells the form which field to return to; for receipts on different sheets it is b.
    // Serials are matched as typed, so 1 does not find 0001.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        ask.answer(Answer::Ok);
        const auto out = swap.Swap(S("门诊发票"), S(c.a), S(c.b));
        EXPECT_FALSE(out.swapped);
        EXPECT_EQ(out.focus, c.focus);
        EXPECT_EQ(ask.last().text, S(c.message));
        EXPECT_EQ(ask.last().caption, S("提示"));
    }
    // Another operator: his own receipts found, but not the same operator as a's.
    write(S("UPDATE SF_PJSYQK SET CZY000 = 62 WHERE PJH000 = 1"));
    SerialSwap other(db(), ask, op(62));
    // Receipt 1 now belongs to 62, like receipt 3, so the checks pass and the confirmation comes
    // up. The queued answer is Ok, which is not the Yes the swap waits for, so the serials stay.
    ask.answer(Answer::Ok);
    EXPECT_EQ(other.Swap(S("门诊发票"), S("0001"), S("0003")).focus, SerialSwap::None) << "asked";
    EXPECT_EQ(ask.last().caption, S("互换确认"));
    EXPECT_EQ(one(S("SELECT PJXH00 FROM SF_PJSYQK WHERE PJH000 = 1")), S("0001")) << "answered No: nothing";
}

TEST_F(ReceiptControlTest, ASwapExchangesBothSerialsInOneSave)
{
    printed(1, "1", "0001", 61, 0, "甲");
    printed(2, "1", "0009", 61, 0, "乙");
    SerialSwap swap(db(), ask, op(61));
    ask.answer(Answer::Yes).answer(Answer::Ok);
    const auto out = swap.Swap(S("门诊发票"), S("0001"), S("0009"));
    EXPECT_TRUE(out.swapped);
    EXPECT_EQ(out.nameA, S("甲"));
    EXPECT_EQ(out.nameB, S("乙"));
    EXPECT_EQ(ask.shown()[0].text, S("确定要将票据序号: 0001 与 0009 进行互换吗?"));
    EXPECT_EQ(ask.last().text, S("恭喜，您已成功互换了票据序号！"));
    // The serials change places while the receipt number and the name stay, so each receipt keeps
    // its own data under the other's serial.
    EXPECT_EQ(one(S("SELECT PJXH00 || '|' || XM0000 FROM SF_PJSYQK WHERE PJH000 = 1")), S("0009|甲"));
    EXPECT_EQ(one(S("SELECT PJXH00 || '|' || XM0000 FROM SF_PJSYQK WHERE PJH000 = 2")), S("0001|乙"));
}

// ---- void ----

TEST_F(ReceiptControlTest, AVoidOfALaterNumberPadsItAndRefusesVoidedOrPassedNumbers)
{
    issue("门诊发票", 61, "00000001", "00000100", "00000010");
    NumberVoid voids(db(), ask, op(61));
    EXPECT_EQ(voids.CurrentSerial(S("1")), S("00000010"));
    ask.answer(Answer::Yes).answer(Answer::No);
    // The typed 12 is padded to the width of the book's numbers before it is stored. In this test
    // the last argument is false for a number ahead of the book and true for its current one.
    auto out = voids.Void(S("1"), S("门诊发票"), S("12"), false);
    EXPECT_TRUE(out.voided);
    EXPECT_EQ(ask.shown()[0].text, S("确定要将门诊发票当前序号: 12 进行作废吗?"));
    EXPECT_EQ(ask.last().text, S("恭喜，您已成功作废票据序号！ 是否同时作废其他票据？"));
    // The void writes a receipt row of its own, with state 1 and not printed, and beside it a row
    // in SF_ZFFPXH, which keeps the number from being handed out when the book reaches it.
    EXPECT_EQ(one(S("SELECT PJXH00 || '|' || PJZT00 || '|' || XM0000 || '|' || SFDY00 FROM SF_PJSYQK")), S("00000012|1|票据作废|N"));
    EXPECT_EQ(one(S("SELECT PJXH00 FROM SF_ZFFPXH WHERE PLBH00 = '1' AND PJSYR0 = '61'")), S("00000012"));
    EXPECT_EQ(voids.CurrentSerial(S("1")), S("00000010")) << "a later number leaves the book where it was";
    // Both spellings of 12 are caught, so the look-up works on the padded number. 9 lies below the
    // current 10, and an empty field is treated as below it as well.
    const struct {
        const char* typed;
        const char* message;
    } refused[] = {{"12", "该发票序号已经作废,请重新输入要作废的发票序号!"},
                   {"00000012", "该发票序号已经作废,请重新输入要作废的发票序号!"},
                   {"9", "发票序号不能小于当前序号,请重新输入要作废的发票序号!"},
                   {"", "发票序号不能小于当前序号,请重新输入要作废的发票序号!"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.typed);
        ask.answer(Answer::Ok);
        out = voids.Void(S("1"), S("门诊发票"), S(c.typed), false);
        EXPECT_FALSE(out.voided);
        EXPECT_EQ(ask.last().text, S(c.message));
        EXPECT_EQ(out.fieldText, S("00000010")) << "the field gets the current serial again";
    }
    // The current number itself: the book moves on.
    ask.answer(Answer::Yes).answer(Answer::Yes);
    out = voids.Void(S("1"), S("门诊发票"), S("00000010"), true);
    EXPECT_TRUE(out.voided);
    EXPECT_TRUE(out.another);
    // One step to 11 is enough here, as 11 is not voided; the voided 12 is passed over only when
    // the book gets there.
    EXPECT_EQ(voids.CurrentSerial(S("1")), S("00000011"));
}

TEST_F(ReceiptControlTest, TwentyDigitSerialsAreComparedAsDigits)
{
    // These serials exceed what 64 bits hold, about 1.8 times ten to the nineteenth, so they
    // cannot be compared as integers. Plain text order would not do either: the 19-digit number
    // tried first has a 9 where the current one has a 1, and would sort above it.
    issue("预交金收据", 61, "90000000000000000001", "90000000000000000999", "90000000000000000010");
    NumberVoid voids(db(), ask, op(61));
    ask.answer(Answer::Ok);
    EXPECT_FALSE(voids.Void(S("7"), S("预交金收据"), S("9000000000000000009"), false).voided) << "fewer digits: below";
    ask.answer(Answer::Yes).answer(Answer::No);
    EXPECT_TRUE(voids.Void(S("7"), S("预交金收据"), S("90000000000000000011"), false).voided);
    ask.answer(Answer::Yes).answer(Answer::No);
    EXPECT_TRUE(voids.Void(S("7"), S("预交金收据"), S("90000000000000000010"), true).voided);
    EXPECT_EQ(voids.CurrentSerial(S("7")), S("90000000000000000012")) << "the voided ...11 passed over";
    // 11 was voided earlier and also lies below the current 12. The message is the one about the
    // current number, so that check wins; 13, voided twice below while still ahead of the book,
    // gets the other message.
    ask.answer(Answer::Ok);
    EXPECT_FALSE(voids.Void(S("7"), S("预交金收据"), S("90000000000000000011"), false).voided);
    EXPECT_EQ(ask.last().text, S("发票序号不能小于当前序号,请重新输入要作废的发票序号!"));
    ask.answer(Answer::Yes).answer(Answer::No);
    EXPECT_TRUE(voids.Void(S("7"), S("预交金收据"), S("90000000000000000013"), false).voided);
    ask.answer(Answer::Ok);
    EXPECT_FALSE(voids.Void(S("7"), S("预交金收据"), S("90000000000000000013"), false).voided);
    EXPECT_EQ(ask.last().text, S("该发票序号已经作废,请重新输入要作废的发票序号!"));
}

// A number voided ahead of the book is never handed out: the book passes over it when it gets
// there, also at its end, where passing over the last number closes the book.
TEST_F(ReceiptControlTest, ANumberVoidedAheadIsPassedOverWhenTheBookReachesIt)
{
    // In the third case 0098 and 0099 are handed out and the voided 0100 is passed over, so the
    // book closes at 0101 and the third take has nothing. In the last case 7 and 8 are passed at
    // once, 9 goes out, and the number grows a digit to 10.
    const struct {
        const char *first, *last, *current;
        std::vector<const char*> voided;
        QStringList taken;     // three takes; "-" none
        const char* after;     // PJDQH0 then
        const char* inUse;
    } cases[] = {
        {"00000001", "00000100", "00000010", {"00000012", "00000013"}, {S("00000010"), S("00000011"), S("00000014")}, "00000015", "Y"},
        {"0097", "0100", "0097", {"0098"}, {S("0097"), S("0099"), S("0100")}, "0101", "N"},
        {"0097", "0100", "0098", {"0100"}, {S("0098"), S("0099"), S("-")}, "0101", "N"},
        {"7", "9", "7", {"7", "8"}, {S("9"), S("-"), S("-")}, "10", "N"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        // Each case starts from empty tables: a book left over could overlap the new range or keep
        // it from starting in use, and old voids would be passed over too.
        write(S("DELETE FROM BM_PJLYQK"));
        write(S("DELETE FROM SF_ZFFPXH"));
        issue("门诊发票", 61, c.first, c.last, c.current);
        for (const char* v : c.voided)
            write(S("INSERT INTO SF_ZFFPXH (PLBH00, PJSYR0, PJXH00) VALUES ('1', '61', :xh)"), {{S("xh"), S(v)}});
        // Another cashier's and another type's voids do not count.
        write(S("INSERT INTO SF_ZFFPXH (PLBH00, PJSYR0, PJXH00) VALUES ('1', '62', :xh), ('7', '61', :xh)"),
              {{S("xh"), S(c.current)}});
        QStringList taken;
        for (int i = 0; i < 3; ++i) {
            db::SaveScope save(db());
            const auto take = ReceiptBooks::take(db(), ReceiptBooks::Invoices, 61, S("用完"));
            save.commit();
            taken << (take.taken ? take.taken->number : S("-"));
        }
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(one(S("SELECT PJDQH0 || '|' || SYBZ00 FROM BM_PJLYQK")), S(c.after) + u'|' + S(c.inUse));
    }
}

// Stations taking from one book with numbers voided ahead: none hands out a voided number and no
// two share one.
TEST_F(ReceiptControlTest, StationsPassOverNumbersVoidedAheadAndNeverShareOne)
{
    issue("门诊发票", 61, "00000001", "00000999");
    for (const char* v : {"00000002", "00000005", "00000006", "00000011"})
        write(S("INSERT INTO SF_ZFFPXH (PLBH00, PJSYR0, PJXH00) VALUES ('1', '61', :xh)"), {{S("xh"), S(v)}});
    constexpr int Stations = 3, Each = 4;
    std::mutex lock;
    QStringList numbers;
    EXPECT_EQ(test::runStations(Stations, [&](db::Connection& c, int) {
                  for (int i = 0; i < Each; ++i) {
                      db::SaveScope save(c);
                      const auto take = ReceiptBooks::take(c, ReceiptBooks::Invoices, 61, S("用完"));
                      save.commit();
                      std::lock_guard<std::mutex> g(lock);
                      numbers << (take.taken ? take.taken->number : S("none"));
                  }
              }),
              0);
    // The stations finish in no fixed order, so the list is sorted; equal width makes text order
    // the same as number order. Twelve takes with 2, 5, 6 and 11 left out run from 1 to 16.
    numbers.sort();
    EXPECT_EQ(numbers, (QStringList{S("00000001"), S("00000003"), S("00000004"), S("00000007"), S("00000008"), S("00000009"),
                                    S("00000010"), S("00000012"), S("00000013"), S("00000014"), S("00000015"), S("00000016")}));
    EXPECT_EQ(one(S("SELECT PJDQH0 FROM BM_PJLYQK")), S("00000017"));
}

TEST_F(ReceiptControlTest, TheEBillServiceVoidsOnlyOutpatientInvoicesByItsMode)
{
    issue("门诊发票", 61, "00000001", "00000100");
    issue("挂号单", 61, "00000001", "00000100");
    QStringList calls;
    NumberVoid voids(db(), ask, op(61));
    // With M an invoice is not voided while the service is out of reach; with Y it is, and call 13
    // goes out in place of 3; with N no call is made. Slips of type 0 make none under Y or M. The
    // serial in the calls goes from 1 to 2 because the refused first case left the book where it
    // was.
    const struct {
        const char* param;
        bool reachable;
        const char* type;
        const char* typeName;
        bool voided;
        const char* call;
    } cases[] = {{"M", false, "1", "门诊发票", false, ""},
                 {"Y", true, "1", "门诊发票", true, "bill:3/0/00000001"},
                 {"Y", false, "1", "门诊发票", true, "bill:13/0/00000002"},
                 {"N", true, "1", "门诊发票", true, ""},
                 {"Y", true, "0", "挂号单", true, ""},
                 {"M", false, "0", "挂号单", true, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.param) + c.type);
        calls.clear();
        session::chargeParameters.numberBooks.useNewBillInterface = S(c.param);
        invoice::setBillServiceLibrary(std::make_unique<test::BillServiceFake>(c.reachable, calls));
        if (c.voided)
            ask.answer(Answer::Yes).answer(Answer::No);
        else
            ask.answer(Answer::Ok);
        // Read afresh for each case, because a successful void of the current number moves the
        // book on.
        const QString current = voids.CurrentSerial(S(c.type));
        EXPECT_EQ(voids.Void(S(c.type), S(c.typeName), current, true).voided, c.voided);
        EXPECT_EQ(calls.join(u','), S(c.call));
        if (!c.voided) {
            EXPECT_EQ(ask.last().text, S("新财政发票远程连接失败,无法作废票据！"));
        }
    }
    // A refusal of the procedure sends nothing outside.
    calls.clear();
    session::chargeParameters.numberBooks.useNewBillInterface = S("Y");
    invoice::setBillServiceLibrary(std::make_unique<test::BillServiceFake>(true, calls));
    // With no book in use the procedure refuses after the cashier has confirmed. The empty call
    // list shows that the service is not told of a void the database did not accept.
    write(S("UPDATE BM_PJLYQK SET SYBZ00 = 'N'"));
    ask.answer(Answer::Yes).answer(Answer::Ok);
    EXPECT_FALSE(voids.Void(S("1"), S("门诊发票"), S("00000005"), true).voided);
    EXPECT_EQ(ask.last().caption, S("票据作废失败!"));
    EXPECT_TRUE(calls.isEmpty());
}

// The void's record failing half-way: rolled back whole, the book where it was, nothing sent.
TEST_F(ReceiptControlTest, AVoidFailingHalfWayLeavesTheBookAndSendsNothing)
{
    issue("门诊发票", 61, "00000001", "00000100");
    QStringList calls;
    session::chargeParameters.numberBooks.useNewBillInterface = S("Y");
    invoice::setBillServiceLibrary(std::make_unique<test::BillServiceFake>(true, calls));
    NumberVoid voids(db(), ask, op(61));
    {
        // The void spans a receipt row, this table and the book's current number. One failing
        // insert must undo all of it, and the service, though it can be reached, must not hear of
        // the void.
        test::FailingInserts failing("SF_ZFFPXH");
        ask.answer(Answer::Yes).answer(Answer::Ok);
        EXPECT_FALSE(voids.Void(S("1"), S("门诊发票"), S("00000001"), true).voided);
        EXPECT_EQ(ask.last().caption, S("票据作废失败!"));
    }
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(voids.CurrentSerial(S("1")), S("00000001"));
    EXPECT_EQ(one(S("SELECT COUNT(*) FROM SF_PJSYQK")), S("0"));
}

// ---- re-transfer ----

TEST_F(ReceiptControlTest, AFailedAttemptIsSentAgainAndItsRowLeavesTheListOnlyWithANewAttempt)
{
    {
        db::SaveScope save(db());
        save.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, FBBH00) VALUES (801, 'B801', '吴病人', '男', 1)"));
        save.exec(S("INSERT INTO SF_BRXXB0 (GHID00, BRID00, GHH000) VALUES (901, 801, 'G901')"));
        save.exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, BRID00, MZID00, JZRQ00, JZSJ00, HJJE00, BRZJE0, ZFJE00, JZY000) "
                    "VALUES (5001, 7001, 801, 901, '20261214', '09:00:00', 20, 20, 20, 61)"));
        save.exec(S("INSERT INTO SF_PJSYMX (PJH000, XMBH00, XMMC00, XMJE00) VALUES (7001, 1, '西药费', 20)"));
        save.commit();
    }
    printed(7001, "1", "0042", 61, 0, "吴病人", "20");
    session::chargeParameters.numberBooks.kpInvoiceTypeCode = S("04");
    session::chargeParameters.invoice.kpLjdlkpxtfs = 1;   // the library's own log-on
    session::chargeParameters.invoice.kpCxzrsfzfyfp = S("Y");
    // Writes an attempt marked as failed, CGBZ00 '0', and returns its id. Ids come from a
    // sequence, which lets the test find the new attempt as the row with a greater id.
    const auto failedRow = [&](const char* kind) {
        db::SaveScope save(db());
        const qint64 id = db().nextValue(S("SQ_SF_ZRKPQK_ZRKPID"));
        save.exec(S("INSERT INTO SF_ZRKPQK (ZRKPID, PLBH00, JZDH00, PJXH00, ZRRQ00, ZRSJ00, CZY000, CZYXM0, PJZT00, CGBZ00) "
                    "VALUES (:id, '04', 5001, '0042', '20261214', '08:00:00', 61, '钱收费', :kind, '0')"),
                  {{S("id"), id}, {S("kind"), S(kind)}});
        save.commit();
        return id;
    };
    // A reply of either sort makes a new attempt row whose outcome follows the reply. Kind 0 takes
    // a fresh number, the 7700 given by the fake's currentNo, and the receipt gets it on success
    // only; kind 1 leaves the receipt's serial alone.
    const struct {
        const char* kind;
        bool succeed;
        const char* newOutcome;
        const char* serial;
    } cases[] = {{"0", true, "1", "7700"}, {"0", false, "0", "7700"}, {"1", true, "1", ""}, {"1", false, "0", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.succeed ? " ok" : " failing"));
        // An earlier success left 7700 on the receipt, and each case has to begin with 0042 for
        // the check of the serial to mean anything.
        write(S("UPDATE SF_PJSYQK SET PJXH00 = '0042' WHERE PJH000 = 7001"));
        const qint64 old = failedRow(c.kind);
        QStringList calls;
        invoice::setInvoicingLibrary(std::make_unique<ControlInvoicingFake>(calls, c.succeed));
        InvoicingResend resend(db(), ask, op(61));
        const db::ResultSet listed = resend.QueryTransfers(S("钱收费"), QDateTime(QDate(2026, 12, 14), QTime(0, 0)),
                                                           QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59)), S(c.kind));
        ASSERT_EQ(listed.size(), 1);
        ask.answer(Answer::Ok);
        if (!c.succeed)
            ask.answer(Answer::Ok);   // the routine shows the refusal
        // True even when the transfer is refused: what counts is that a new attempt was recorded.
        // The old row then goes to 2, and the list afterwards holds either nothing or the new
        // failed row.
        EXPECT_TRUE(resend.SendAgain(listed.first()));
        EXPECT_EQ(one(S("SELECT CGBZ00 FROM SF_ZRKPQK WHERE ZRKPID = :id"), {{S("id"), old}}), S("2"));
        EXPECT_EQ(one(S("SELECT CGBZ00 FROM SF_ZRKPQK WHERE ZRKPID > :id"), {{S("id"), old}}), S(c.newOutcome));
        // The settlement's receipt takes the new number only from a transfer that succeeded.
        EXPECT_EQ(one(S("SELECT PJXH00 FROM SF_PJSYQK WHERE PJH000 = 7001")),
                  c.kind == std::string("0") && c.succeed ? S(c.serial) : S("0042"));
        const db::ResultSet again = resend.QueryTransfers(S("钱收费"), QDateTime(QDate(2026, 12, 14), QTime(0, 0)),
                                                          QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59)), S(c.kind));
        EXPECT_EQ(again.size(), c.succeed ? 0 : 1);
        // Takes failed attempts out of the list; otherwise the last listing below, asked with -1,
        // would find more than its one row.
        write(S("UPDATE SF_ZRKPQK SET CGBZ00 = '2'"));
    }
    // The transfer broke off before any reply: no new attempt, the old row stays listed.
    const qint64 old = failedRow("0");
    QStringList calls;
    // The last argument makes transfer() throw. With no reply there is no outcome to record, so
    // the old row must stay at 0 and remain open to another try.
    invoice::setInvoicingLibrary(std::make_unique<ControlInvoicingFake>(calls, true, true));
    InvoicingResend resend(db(), ask, op(61));
    const db::ResultSet listed = resend.QueryTransfers(S("钱收费"), QDateTime(QDate(2026, 12, 14), QTime(0, 0)),
                                                       QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59)), S("-1"));
    ASSERT_EQ(listed.size(), 1);
    ask.answer(Answer::Ok).answer(Answer::Ok);
    EXPECT_FALSE(resend.SendAgain(listed.first()));
    EXPECT_EQ(one(S("SELECT CGBZ00 FROM SF_ZRKPQK WHERE ZRKPID = :id"), {{S("id"), old}}), S("0"));
    EXPECT_EQ(one(S("SELECT COUNT(*) FROM SF_ZRKPQK WHERE ZRKPID > :id"), {{S("id"), old}}), S("0"));
}

// ---- usage query ----

TEST_F(ReceiptControlTest, TheUsageQueryAddsEachBooksReceiptsAndVoids)
{
    const qint64 book = issue("门诊发票", 61, "0001", "0100");
    printed(11, "1", "0001", 61, 0, "甲", "10");
    printed(12, "1", "0002", 61, 0, "乙", "20.5", "1");
    printed(13, "1", "0003", 61, 0, "丙", "5", "2");
    printed(14, "1", "-0004", 61, 0, "丁", "-3", "1");
    // printed() left the link to the book at 0; here all four receipts are tied to it, the dashed
    // one included.
    write(S("UPDATE SF_PJSYQK SET PJLYID = :id"), {{S("id"), book}});
    BookUsage usage(db(), ask);
    const auto rows = usage.Query({S("门诊发票"), {}, {}, false, 0});
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1);
    const db::Row& r = rows->first();
    // Each receipt adds its cash and transfer (1 each): 11 + 21.5 + 6 - 2.
    EXPECT_EQ(r.money(u"PJJE00"), Money::parse(S("36.5")).value());
    // States 1 and 2 both count as voided here, and so does the negative row with the dash: 21.5 +
    // 6 - 2 = 25.5. The list of voided receipts below is narrower and leaves only 0002.
    EXPECT_EQ(r.integer(u"ZFPJS0"), 3);
    EXPECT_EQ(r.money(u"ZFPJJE"), Money::parse(S("25.5")).value());
    EXPECT_EQ(r.str(u"ZWXM00").trimmed(), S("钱收费"));
    const auto voided = usage.VoidedReceipts(S("门诊发票"), S("0001"), S("0100"));
    ASSERT_EQ(voided.size(), 1) << "state 1 only, no \"-\" serial";
    EXPECT_EQ(voided.first().str(u"PJXH00").trimmed(), S("0002"));
    EXPECT_EQ(voided.first().money(u"ZFJE00"), Money::parse(S("21.5")).value());
    // Only one of the two numbers, or a holder typed but not chosen.
    ask.answer(Answer::Ok);
    EXPECT_FALSE(usage.Query({{}, S("1"), {}, false, 0}));
    EXPECT_EQ(ask.last().text, S("票据终止号不能为空"));
    ask.answer(Answer::Ok);
    EXPECT_FALSE(usage.Query({{}, {}, S("9"), false, 0}));
    EXPECT_EQ(ask.last().text, S("票据起始号不能为空"));
    // The flag says that a holder was typed. With id 0 none was chosen, and the answer is an empty
    // result, not a refusal as for a lone number.
    EXPECT_TRUE(usage.Query({{}, {}, {}, true, 0})->empty());
    // A part of the book's range, 0002 to 0003, is enough to find it, and with it the count falls
    // from 3 to 2.
    EXPECT_EQ(usage.Query({{}, S("0002"), S("0003"), true, 61})->first().integer(u"ZFPJS0"), 2);
}

} // namespace
} // namespace his::receipts
