// The patient account desk: state and limits, clearing and card return with their refunds and
// slips, the citizen card's renumbering, and the open-item checks of both windows.
#include "accounts/engine/AccountMaintenance.h"

#include "cards/engine/CardIssue.h"
#include "platform/core/Text.h"
#include "server/tables/Accounts.h"
#include "platform/db/Connection.h"
#include "support/EngineFixtures.h"
#include "support/Stations.h"

#include <QFile>
#include <QThread>
#include <atomic>

#include <gtest/gtest.h>

namespace his::accounts {
namespace {

// The environment variables through which the child process learns where to write its ready file
// and which database to open.
constexpr const char* UpkeepReadyEnv = "HIS_UPKEEP_KILL_READY";
constexpr const char* UpkeepDatabaseEnv = "HIS_UPKEEP_KILL_DB";

// The parsed value is dereferenced at once, so the text must be a valid amount such as "7.5".
Money upkeepYuan(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

// Answers the desk's outside calls from fields a test sets beforehand and logs each call as a
// prefix plus its arguments. Tests compare the log to see which calls were made and which came
// last.
class UpkeepHooks : public MaintenanceHooks {
public:
    bool cardOk = true, vip = true;
    QString citizenReply = QStringLiteral("SMK900001");
    bool citizenCalled = true;
    QStringList calls;
    // Runs after the call is logged but before the answer reaches the save, which is the moment at
    // which the killed station has to stop.
    std::function<void()> afterReply;
    bool cardMatchesPatient(const QString& cardNo) override
    {
        calls << S("card:") + cardNo;
        return cardOk;
    }
    bool vipRight(const QString& feeClassId, const QString& module) override
    {
        calls << S("vip:") + feeClassId + u':' + module;
        return vip;
    }
    void showForm(const QString& caption, const QString& message, const QString&) override
    {
        calls << S("form:") + caption + u'|' + message;
    }
    interfaces::CitizenAnswer changeCitizenCard(const QString& rest) override
    {
        calls << S("smk:") + rest;
        if (afterReply)
            afterReply();
        return {citizenCalled, citizenReply};
    }
};

// The transfer refunds' payment rows fail to be written while it lives: a trigger of the schema
// owner's, dropped with it.
class TransferRefundsFail {
public:
    TransferRefundsFail()
    {
        // PostgreSQL needs a function behind the trigger, while the other backend takes the body
        // inline. Both raise only for rows whose ZFFSMC is '转账', so a cash refund written earlier
        // in the same save goes through.
        if (m_pg) {
            ddl(S("CREATE FUNCTION transfer_refund_fails() RETURNS trigger AS $$ BEGIN IF NEW.ZFFSMC = '转账' THEN "
                  "RAISE EXCEPTION 'injected'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql"));
            ddl(S("CREATE TRIGGER transfer_refund_fails BEFORE INSERT ON SF_BRJFB0 FOR EACH ROW EXECUTE FUNCTION transfer_refund_fails()"));
        } else {
            ddl(S("CREATE TRIGGER transfer_refund_fails BEFORE INSERT ON SF_BRJFB0 WHEN NEW.ZFFSMC = '转账' "
                  "BEGIN SELECT RAISE(ABORT, 'injected'); END"));
        }
    }
    ~TransferRefundsFail()
    {
        // The trigger goes first, because PostgreSQL refuses to drop a function that a trigger
        // still uses. Only its syntax names the table.
        ddl(m_pg ? S("DROP TRIGGER transfer_refund_fails ON SF_BRJFB0") : S("DROP TRIGGER transfer_refund_fails"));
        if (m_pg)
            ddl(S("DROP FUNCTION transfer_refund_fails()"));
    }

private:
    // Each statement is committed in a scope of its own, so the trigger is in force for the test's
    // connection before the save starts.
    void ddl(const QString& sql)
    {
        db::SaveScope save(m_db);
        m_db.execDdl(sql);
        save.commit();
    }
    // Must stay declared before m_pg, whose initialiser reads it; members are initialised in the
    // order of declaration.
    db::Connection& m_db = test::database().owner();
    const bool m_pg = m_db.backend() == db::Backend::Postgres;
};

class AccountMaintenanceTest : public test::EngineDbTest {
protected:
    // Commits the baseline every test of the fixture starts from: patient 701 with one empty
    // account of class 1 and one card, plus a receipt book. Tests then change balances, cards and
    // settings as they need.
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope save(db());
        w(S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00, SFYX00) VALUES (1, '自费', 'Y')"));
        w(S("INSERT INTO BM_BRJFLB (JFLBID, JFLBMC, SYBZ00, SFMZ00) VALUES (1, '门诊预交金', '1', 'Y'), (2, '住院预交金', '1', 'N')"));
        for (const auto& [id, name] : {std::pair{1, "现金"}, {7, "转账"}})
            w(S("INSERT INTO BM_BRZFFS (ZFFSBH, ZFFSMC) VALUES (:id, :mc)"), {{S("id"), id}, {S("mc"), S(name)}});
        // The book runs from 0000001 to 0000999 and stands at 0000007, so the first refund takes
        // 0000007 and two refunds leave it at 0000009.
        w(S("INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJDQH0, PJQSH0, PJZZH0) "
            "VALUES (1, '1001', 'Y', '7', '0000007', '0000001', '0000999')"));
        // Both day counts are three. The tests on looking back and on a missing count depend on
        // these rows.
        w(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('YF_MZCFBLTS', '3', '999'), ('YJ_XMYXTS', '3', '999'), "
            "('SF_YJJPJ0', 'Y', '999')"));
        w(S("INSERT INTO BM_YPLB00 (LBBH00, LBMC00) VALUES ('1', '西药')"));
        w(S("INSERT INTO BM_BRXXB0 (BRID00, BRXM00, BRXB00, BRCSRQ, FBBH00, BRBLH0, BRZJLX, BRZJBH) "
            "VALUES (701, '周清账', '女', '19800506', 1, 'Z0701', '身份证', '440100701')"));
        // The card and the account both store the hash of "1234", the password that found() passes
        // to findPatient and loadAccount.
        card("66970001", "1234");
        account(Money(), Money(), Money());
        save.commit();
        settings.receiptNoFromBook = true;
        settings.refundOnBookTwo = false;
        op = {1001, S("王收费"), 20, S("1001")};
    }
    void w(const QString& sql, const db::Params& p = {}) { db().exec(sql, p); }
    // One number fills both ICKH00 and ICKNBH, and the card starts in state '1'. The insert
    // belongs to the caller's SaveScope, so it is there for other connections only after that
    // scope commits.
    void card(const char* no, const char* password, const char* kind = "0")
    {
        w(S("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, BRID00, ZT0000, ICKLB0, ICKMMH, ICKWMM, KMH000, SFDM00, ICKJE0) "
            "VALUES (:kh, :kh, 701, '1', :lb, :mm, 'N', 'F01', '990002', 5)"),
          {{S("kh"), S(no)}, {S("lb"), S(kind)}, {S("mm"), cards::HashCardPassword(S(password))}});
    }
    // Replaces whatever account rows there are with a single one, so it can be called again for
    // each case. The total is worked out from the parts: cash -30 and transfer 100 store 70. The
    // arrears allowed are fixed at 50 and the state at '0'.
    void account(Money cash, Money transfer, Money hold)
    {
        w(S("DELETE FROM SF_BRZHXX"));
        w(S("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, YXQFJE, SFDJ00, TYJE00, BJJE00, KL0000) "
            "VALUES (701, 1, :zye, :xj, :zz, 50, '0', :ty, 5, :kl)"),
          {{S("zye"), cash + transfer}, {S("xj"), cash}, {S("zz"), transfer}, {S("ty"), hold},
           {S("kl"), cards::HashCardPassword(S("1234"))}});
    }
    // Runs one statement in its own scope and commits it, for changes made between cases when no
    // scope is open.
    void committed(const QString& sql, const db::Params& p = {})
    {
        db::SaveScope save(db());
        w(sql, p);
        save.commit();
    }
    // Tests that need other settings change them before this call, and each case takes a new desk
    // so that no loaded patient or account carries over.
    std::unique_ptr<AccountMaintenance> desk(MaintenanceVariant v = MaintenanceVariant::maintenance())
    {
        return std::make_unique<AccountMaintenance>(db(), ask, settings, v, op);
    }
    // The patient found by card and password and his account loaded.
    MaintenanceEntry found(AccountMaintenance& d, AccountOperation operation, const char* cardNo = "66970001")
    {
        // The patient has to be found before his account can be loaded. The entry is then filled
        // from the loaded account, as if nothing had been edited, so a test changes only the
        // fields it is about.
        const QStringList classes = d.findPatient(S(cardNo), S("1234"), QString());
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(classes, QStringList{S("门诊预交金")});
        EXPECT_TRUE(d.loadAccount(classes.value(0), S("1234")));
        MaintenanceEntry e;
        e.op = operation;
        e.cardNo = S(cardNo);
        e.className = classes.value(0);
        e.classItems = classes;
        e.stateText = AccountMaintenance::stateText(d.account().state);
        e.alarm = d.account().alarm;
        e.stop = d.account().stop;
        e.arrears = d.account().arrears;
        e.receiptSerial = d.depositReceiptNo();
        return e;
    }
    // Reads the row afresh from the database, so it shows what was committed and not what a desk
    // still holds. The row of patient 701 and class 1 must exist.
    tables::Accounts::Row stored() { return *tables::Accounts::find(db(), 701, 1); }
    int refunds() { return db().queryValue(S("SELECT COUNT(*) FROM SF_BRJFB0")).toInt(); }
    // The next number the book will give out, not the last one used.
    QString book() { return db().queryValue(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 1")).toString(); }

    MaintenanceSettings settings;
    session::Operator op;
    UpkeepHooks hooks;
};

// Each clearing holds the account's stop amount back once, from the cash first; a card return
// pays everything; a debt in either part is taken from the other. Every refund takes the next receipt number and its slip carries it; the
// account keeps exactly what was held back.
TEST_F(AccountMaintenanceTest, ClearingAndCardReturnPayBackAllButTheHoldBack)
{
    struct Case {
        const char* name;
        AccountOperation op;
        const char *cash, *transfer, *hold;
        std::vector<std::pair<const char*, const char*>> paid;  // kind, amount
        const char *leftCash, *leftTransfer, *state;
    };
    // With cash 10, transfer 50 and hold 20, the cash covers 10 of the hold and the transfer the
    // other 10, so 40 is paid. With cash -30, transfer 100 and hold 20, the transfer pays 100 - 30
    // - 20 = 50 and keeps 50 against the debt. A card return ignores the hold. The state moves to
    // 2 or 3 even when nothing is paid.
    const Case cases[] = {
        {"cash 100 hold 20", AccountOperation::Clear, "100", "0", "20", {{"现金", "80.00"}}, "20", "0", "2"},
        {"transfer 50 hold 10", AccountOperation::Clear, "0", "50", "10", {{"转账", "40.00"}}, "0", "10", "2"},
        {"cash all held", AccountOperation::Clear, "20", "50", "20", {{"转账", "50.00"}}, "20", "0", "2"},
        {"hold beyond the cash", AccountOperation::Clear, "10", "50", "20", {{"转账", "40.00"}}, "10", "10", "2"},
        {"exactly nothing left", AccountOperation::Clear, "0", "20", "20", {}, "0", "20", "2"},
        {"card return pays all", AccountOperation::ReturnCard, "100", "50", "20", {{"现金", "100.00"}, {"转账", "50.00"}}, "0", "0",
         "3"},
        // A debt in one part is paid from the other: what the account holds in all goes back.
        {"cash debt clearing", AccountOperation::Clear, "-30", "100", "0", {{"转账", "70.00"}}, "-30", "30", "2"},
        {"cash debt card return", AccountOperation::ReturnCard, "-30", "100", "20", {{"转账", "70.00"}}, "-30", "30", "3"},
        {"cash debt and hold", AccountOperation::Clear, "-30", "100", "20", {{"转账", "50.00"}}, "-30", "50", "2"},
        {"transfer debt", AccountOperation::Clear, "100", "-30", "0", {{"现金", "70.00"}}, "30", "-30", "2"},
        {"debt beyond the transfer", AccountOperation::Clear, "-30", "20", "0", {}, "-30", "20", "2"},
        {"debt exactly the transfer", AccountOperation::ReturnCard, "-30", "30", "0", {}, "-30", "30", "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before leaves refunds, an advanced book and perhaps a returned card. All of it
        // is put back so that each case counts from 0000007 again.
        committed(S("DELETE FROM SF_BRJFB0"));
        committed(S("DELETE FROM SF_PJSYQK"));
        committed(S("UPDATE BM_PJLYQK SET PJDQH0 = '0000007'"));
        committed(S("UPDATE IC_YHXX00 SET ZT0000 = '1'"));
        {
            db::SaveScope save(db());
            account(upkeepYuan(c.cash), upkeepYuan(c.transfer), upkeepYuan(c.hold));
            save.commit();
        }
        auto d = desk();
        MaintenanceEntry e = found(*d, c.op);
        const MaintenanceSaveOutcome out = d->save(e, hooks);
        ASSERT_TRUE(out.saved) << hooks.calls.join(u'|').toStdString();
        ASSERT_EQ(out.slips.size(), c.paid.size());
        for (size_t i = 0; i < c.paid.size(); ++i) {
            // The first refund expects 0000007 and the second 0000008. The fixed six zeros fit
            // only while the number has one digit.
            const QString serial = S("000000") + QString::number(7 + i);
            // The document number is given out during the save, so it is looked up through the
            // receipt number.
            const qint64 document = db().queryValue(S("SELECT DJH000 FROM SF_BRJFB0 WHERE PJXH00 = :xh"), {{S("xh"), serial}}).toInt();
            // The whole list is compared, blanks included, so a field that moves to another
            // position fails here.
            EXPECT_EQ(out.slips[i], (QStringList{S(c.paid[i].first), S("周清账"), S("Z0701"), S(c.paid[i].second), S("440100701"),
                                                 QString(), QString(), QString(), QString::number(document), serial, S("0"),
                                                 QString(), QString()}));
            // The slip carries the amount as positive and the payment row as negative: 80.00 paid
            // is stored as -80.00.
            EXPECT_EQ(db().queryValue(S("SELECT JFJE00 FROM SF_BRJFB0 WHERE DJH000 = :d"), {{S("d"), document}}).toMoney(),
                      -upkeepYuan(c.paid[i].second));
        }
        EXPECT_EQ(refunds(), int(c.paid.size()));
        // Two refunds leave the book at 0000009 and none leaves it at 0000007, so no number is
        // skipped or used up without a payment.
        EXPECT_EQ(book(), S("000000") + QString::number(7 + c.paid.size())) << "gapless";
        const auto row = stored();
        EXPECT_EQ(row.cash, upkeepYuan(c.leftCash));
        EXPECT_EQ(row.transfer, upkeepYuan(c.leftTransfer));
        // The total has to follow both parts, also with a debt: -30 and 50 give 20.
        EXPECT_EQ(row.total, upkeepYuan(c.leftCash) + upkeepYuan(c.leftTransfer));
        EXPECT_EQ(row.frozen, S(c.state));
        // Only a card return moves the card, to state 4; after a clearing it stays usable in state
        // 1.
        EXPECT_EQ(db().queryValue(S("SELECT ZT0000 FROM IC_YHXX00 WHERE ICKH00 = '66970001'")).toString(),
                  c.op == AccountOperation::ReturnCard ? S("4") : S("1"));
        EXPECT_EQ(ask.pending(), 0);
    }
}

// An edit writes the state and both limits and leaves the arrears allowed to its guarantees.
TEST_F(AccountMaintenanceTest, AnEditWritesStateAndLimitsButNeverTheArrears)
{
    auto d = desk();
    MaintenanceEntry e = found(*d, AccountOperation::Edit);
    e.stateText = S("冻结");
    e.alarm = S("8.5");
    e.stop = S("30");
    // Differs on purpose from the 50 that account() stored; the check below expects the 50 to
    // survive the save.
    e.arrears = S("999");
    const MaintenanceSaveOutcome out = d->save(e, hooks);
    ASSERT_TRUE(out.saved);
    EXPECT_TRUE(out.slips.empty());
    const auto row = stored();
    EXPECT_EQ(row.frozen, S("1"));
    EXPECT_EQ(row.alarmAmount, upkeepYuan("8.5"));
    EXPECT_EQ(row.stopAmount, upkeepYuan("30"));
    EXPECT_EQ(row.arrearsAllowed, upkeepYuan("50"));
    EXPECT_EQ(refunds(), 0);
    // Comparing the whole log also shows that an edit asks for no VIP right, shows no form and
    // does not call the card service.
    EXPECT_EQ(hooks.calls, QStringList{S("card:66970001")});
}

// A limit typed below a fen or past what the column holds is no number: the save ends with the
// failure form and the limits stay as they were; whole fen up to the column's limit are written.
TEST_F(AccountMaintenanceTest, ALimitBelowAFenOrPastTheColumnIsNoNumber)
{
    const auto before = stored();
    // 48.50100 fails for its third decimal, a tenth of a fen, and 1000000000000.00 is one fen more
    // than the largest amount accepted below.
    for (const char* typed : {"0.001", "0.005", "48.50100", "1000000000000.00"}) {
        SCOPED_TRACE(typed);
        auto d = desk();
        MaintenanceEntry e = found(*d, AccountOperation::Edit);
        e.alarm = QString::fromLatin1(typed);
        // The hooks outlive the loop, so without this the form logged by an earlier case would
        // satisfy the check.
        hooks.calls.clear();
        EXPECT_FALSE(d->save(e, hooks).saved);
        EXPECT_TRUE(hooks.calls.contains(S("form:操作失败|系统操作失败!"))) << hooks.calls.join(u',').toStdString();
        EXPECT_EQ(stored().alarmAmount, before.alarmAmount);
        EXPECT_EQ(stored().stopAmount, before.stopAmount);
    }
    auto d = desk();
    MaintenanceEntry e = found(*d, AccountOperation::Edit);
    e.alarm = S("48.50");
    e.stop = S("999999999999.99");
    ASSERT_TRUE(d->save(e, hooks).saved);
    EXPECT_EQ(stored().alarmAmount, upkeepYuan("48.50"));
    EXPECT_EQ(stored().stopAmount, upkeepYuan("999999999999.99"));
}

// A refused refund, a refused or empty renumbering and a refused password leave nothing behind.
TEST_F(AccountMaintenanceTest, ARefusalHalfWayLeavesNothing)
{
    // Cash 30 and transfer 40 with no hold make the clearing write two refunds, cash first, so the
    // failure comes after one row is already in.
    committed(S("UPDATE SF_BRZHXX SET XJYE00 = 30, ZZYE00 = 40, ZYE000 = 70, TYJE00 = 0"));
    // The cash refund is booked, the transfer refund fails.
    MaintenanceSaveOutcome out;
    // Declared outside the block because the last part of the test saves this entry again on
    // another desk.
    MaintenanceEntry e;
    {
        // The inner block ends the trigger's life before the saves further down.
        TransferRefundsFail failing;
        auto d = desk();
        e = found(*d, AccountOperation::Clear);
        out = d->save(e, hooks);
    }
    EXPECT_FALSE(out.saved);
    EXPECT_TRUE(out.enableOk);
    EXPECT_TRUE(hooks.calls.last().startsWith(S("form:操作失败|系统操作失败!"))) << hooks.calls.last().toStdString();
    // The cash row written before the failure must go as well, and the book returns to 0000007, so
    // the number it had taken is free again.
    EXPECT_EQ(refunds(), 0);
    EXPECT_EQ(book(), S("0000007"));
    EXPECT_EQ(stored().cash, upkeepYuan("30"));
    EXPECT_EQ(stored().frozen, S("0"));

    // A citizen card whose renumbering the service refuses, or answers with nothing.
    settings.citizenPrefix = S("SMK");
    // With a prefix of three characters, SMK0001 is treated as a citizen card and the service is
    // given the rest, 0001.
    settings.citizenPrefixLen = 3;
    // Takes the first card out of state 1, leaving SMK0001 as the patient's only card in that
    // state.
    committed(S("UPDATE IC_YHXX00 SET ZT0000 = '0'"));
    {
        db::SaveScope save(db());
        card("SMK0001", "1234");
        save.commit();
    }
    // An empty reply counts as a refusal too; the message then ends with its fixed text.
    for (const char* reply : {"error:busy", ""}) {
        SCOPED_TRACE(reply);
        hooks.citizenReply = S(reply);
        auto citizen = desk();
        MaintenanceEntry r = found(*citizen, AccountOperation::ReturnCard, "SMK0001");
        // Queued before the save, because the message box is shown and answered inside that call.
        ask.answer(Answer::Ok);
        out = citizen->save(r, hooks);
        EXPECT_FALSE(out.saved);
        EXPECT_EQ(ask.last().text, S("提交数据中心失败，请重试！") + S(reply));
        EXPECT_EQ(hooks.calls.last(), S("smk:0001"));
        EXPECT_EQ(refunds(), 0);
        EXPECT_EQ(stored().cash, upkeepYuan("30"));
        EXPECT_EQ(db().queryValue(S("SELECT ZT0000 FROM IC_YHXX00 WHERE ICKH00 = 'SMK0001'")).toString(), S("1"));
        // A refusal means that no card was renumbered, so no record may stay behind for a later
        // repair.
        EXPECT_TRUE(PendingRenumberings(db()).empty());
    }

    // After a refused password nothing is saved, and the save checks the password again.
    auto again = desk();
    // Finding the patient succeeds even with the wrong password; it is loadAccount that refuses
    // it.
    ASSERT_FALSE(again->findPatient(S("SMK0001"), S("9999"), QString()).isEmpty());
    ask.answer(Answer::Ok);
    EXPECT_FALSE(again->loadAccount(S("门诊预交金"), S("9999")));
    EXPECT_EQ(ask.last().caption, S("系统提示"));
    EXPECT_EQ(ask.last().text, S("你所输入的就诊卡的密码不对，请重新输入密码!"));
    EXPECT_FALSE(again->closingOpen());
    // The entry still names an account class, but this desk has no account loaded, so the save
    // stops and asks for the class to be chosen.
    e.op = AccountOperation::Edit;
    ask.answer(Answer::Ok);
    out = again->save(e, hooks);
    EXPECT_FALSE(out.saved);
    EXPECT_EQ(ask.last().text, S("请先选择正确的账户类别!"));
}

// A citizen card's return: the service's new number on the patient's row, a blank card under the
// old number (the forced window keeps the card class and takes the card fee), no record left.
TEST_F(AccountMaintenanceTest, ACitizenCardIsRenumberedOnItsReturn)
{
    settings.citizenPrefix = S("SMK");
    settings.citizenPrefixLen = 3;
    settings.cardFeeItem = 990009;
    settings.cardFee = upkeepYuan("7.5");
    committed(S("UPDATE SF_BRZHXX SET XJYE00 = 10, ZZYE00 = 0, ZYE000 = 10, TYJE00 = 0"));
    committed(S("DELETE FROM IC_YHXX00"));
    struct Case {
        const char* name;
        MaintenanceVariant variant;
        const char *cardClass, *fee, *amount, *face;
    };
    // Maintenance leaves the blank card with the old card's fee item 990002 and amount 5 and
    // clears KMH000. The forced window takes 990009 and 7.5 from the settings and keeps F01. A
    // null face means that an empty column is expected.
    for (const Case& c : {Case{"maintenance", MaintenanceVariant::maintenance(), "0", "990002", "5", nullptr},
                          Case{"forced", MaintenanceVariant::forcedRefund(), "0", "990009", "7.5", "F01"}}) {
        SCOPED_TRACE(c.name);
        // Each case ends with two cards, SMK900001 and the blank SMK0001; both must go before the
        // next case adds SMK0001 again.
        committed(S("DELETE FROM IC_YHXX00"));
        committed(S("UPDATE SF_BRZHXX SET SFDJ00 = '0', XJYE00 = 10, ZYE000 = 10"));
        {
            db::SaveScope save(db());
            card("SMK0001", "1234");
            save.commit();
        }
        auto d = desk(c.variant);
        MaintenanceEntry e = found(*d, AccountOperation::ReturnCard, "SMK0001");
        const MaintenanceSaveOutcome out = d->save(e, hooks);
        ASSERT_TRUE(out.saved) << hooks.calls.join(u'|').toStdString();
        EXPECT_EQ(hooks.calls.last(), S("smk:0001"));
        // The new number must be in both number columns and still belong to patient 701.
        const db::ResultSet moved = db().query(S("SELECT * FROM IC_YHXX00 WHERE ICKH00 = 'SMK900001'"));
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_EQ(moved.first().str(u"ICKNBH"), S("SMK900001"));
        EXPECT_EQ(moved.first().integer(u"BRID00"), 701);
        // The old number exists once more as a card in state 0, next to the renumbered one.
        const db::ResultSet blank = db().query(S("SELECT * FROM IC_YHXX00 WHERE ICKH00 = 'SMK0001'"));
        ASSERT_EQ(blank.size(), 1u);
        EXPECT_EQ(blank.first().str(u"ZT0000"), S("0"));
        EXPECT_EQ(blank.first().str(u"ICKNBH"), S("SMK0001"));
        EXPECT_EQ(blank.first().str(u"ICKLB0"), S(c.cardClass));
        EXPECT_EQ(blank.first().str(u"SFDM00"), S(c.fee));
        EXPECT_EQ(blank.first().money(u"ICKJE0"), upkeepYuan(c.amount));
        EXPECT_EQ(blank.first().str(u"KMH000"), c.face ? S(c.face) : QString());
        EXPECT_TRUE(PendingRenumberings(db()).empty());
        EXPECT_EQ(stored().cash, Money());
    }
}

// Two stations clearing the same account at once: one pays, the other is refused under the lock.
TEST_F(AccountMaintenanceTest, TwoStationsClearingOneAccountPayOnce)
{
    for (AccountOperation operation : {AccountOperation::Clear, AccountOperation::ReturnCard}) {
        committed(S("DELETE FROM SF_BRJFB0"));
        // The account holds 60 and no hold, so a single cash refund empties it and a second one
        // would show up as another row.
        committed(S("UPDATE SF_BRZHXX SET SFDJ00 = '0', XJYE00 = 60, ZZYE00 = 0, ZYE000 = 60, TYJE00 = 0"));
        committed(S("UPDATE IC_YHXX00 SET ZT0000 = '1'"));
        // Atomic because both stations count at the same time. The vector next to it is sized
        // beforehand, so each station writes only its own element.
        std::atomic<int> saved{0}, refused{0};
        std::vector<QStringList> forms(2);
        // Each station works on its own connection with its own answers and hooks, as two
        // workstations would; only the settings and the operator are shared.
        EXPECT_EQ(test::runStations(2, [&](db::Connection& c, int station) {
                      test::ScriptedAnswers quiet;
                      UpkeepHooks h;
                      AccountMaintenance d(c, quiet, settings, MaintenanceVariant::maintenance(), op);
                      const QStringList classes = d.findPatient(S("66970001"), S("1234"), QString());
                      // A station that cannot load the account throws before the save, so it
                      // counts as neither saved nor refused.
                      if (classes.isEmpty() || !d.loadAccount(classes[0], S("1234")))
                          throw std::runtime_error("not found");
                      MaintenanceEntry e;
                      e.op = operation;
                      e.cardNo = S("66970001");
                      e.className = classes[0];
                      e.classItems = classes;
                      e.stateText = S("正常");
                      (d.save(e, h).saved ? saved : refused)++;
                      forms[station] = h.calls;
                  }),
                  0);
        EXPECT_EQ(saved.load(), 1);
        EXPECT_EQ(refused.load(), 1);
        EXPECT_EQ(refunds(), 1) << "paid once";
        EXPECT_EQ(stored().cash, Money());
        const QStringList all = forms[0] + forms[1];
        // Exactly one station may report that the account was already dealt with. Only the start
        // of the message is matched, which serves clearing and card return alike.
        EXPECT_EQ(all.filter(S("form:操作失败|该病人的账户已经")).size(), 1) << all.join(u'|').toStdString();
    }
}

// The killed station (run only by the test below): the service has renumbered the card and the
// station dies before its save ends.
TEST(UpkeepKillChild, DISABLED_DiesAfterTheServiceReplied)
{
    // The DISABLED_ prefix keeps this test out of a normal run. If disabled tests are run as well,
    // the missing variable makes it skip instead of abort.
    const QString readyFile = qEnvironmentVariable(UpkeepReadyEnv);
    if (readyFile.isEmpty())
        GTEST_SKIP() << "run by AccountMaintenanceTest only";
    // The child is a separate process without the fixture, so it opens the parent's database
    // itself and builds its own settings.
    auto c = db::Connection::open(S("His_DB"), test::databaseAt(qEnvironmentVariable(UpkeepDatabaseEnv)));
    test::ScriptedAnswers quiet;
    MaintenanceSettings s;
    s.citizenPrefix = S("SMK");
    s.citizenPrefixLen = 3;
    AccountMaintenance d(*c, quiet, s, MaintenanceVariant::maintenance(), {1001, S("王收费"), 20, S("1001")});
    const QStringList classes = d.findPatient(S("SMK0001"), S("1234"), QString());
    // Ends the child before the ready file exists, so the parent cannot take it for a station that
    // got as far as the service.
    if (classes.isEmpty() || !d.loadAccount(classes[0], S("1234")))
        std::abort();
    UpkeepHooks h;
    // The ready file tells the parent that the service has replied. The sleep then keeps the save
    // unfinished until the kill; if no kill comes within 120 seconds, the abort still stops the
    // save from going on.
    h.afterReply = [&] {
        QFile ready(readyFile);
        ready.open(QIODevice::WriteOnly);
        ready.close();
        QThread::sleep(120);
        std::abort();
    };
    MaintenanceEntry e;
    e.op = AccountOperation::ReturnCard;
    e.cardNo = S("SMK0001");
    e.className = classes[0];
    e.classItems = classes;
    e.stateText = S("正常");
    d.save(e, h);
    // Reached only if the save returns without stopping in the hook; the child must not end as a
    // passed test.
    std::abort();
}

TEST_F(AccountMaintenanceTest, AStationKilledAfterTheServiceRepliedLeavesTheRepairRecord)
{
    committed(S("DELETE FROM IC_YHXX00"));
    {
        db::SaveScope save(db());
        // Committed before the child starts, since the child reads the card and the balance over
        // its own connection.
        card("SMK0001", "1234");
        w(S("UPDATE SF_BRZHXX SET XJYE00 = 10, ZYE000 = 10"));
        save.commit();
    }
    test::ChildStation child("UpkeepKillChild.DISABLED_DiesAfterTheServiceReplied", UpkeepReadyEnv, UpkeepDatabaseEnv);
    ASSERT_TRUE(child.startAndWaitReady()) << child.output().toStdString();
    EXPECT_TRUE(child.kill());
    // The record outlives the killed process although the save's own work is gone, so it has to be
    // committed apart from the save and before the service is called.
    const auto left = PendingRenumberings(db());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].oldNo, S("SMK0001"));
    EXPECT_EQ(left[0].operatorName, S("王收费"));
    EXPECT_EQ(stored().cash, upkeepYuan("10")) << "the save itself left nothing";
    EXPECT_EQ(refunds(), 0);
    // The card row still stands under its old number in state 1 although the service has already
    // answered with a new one; the record is what links the two.
    EXPECT_EQ(db().queryValue(S("SELECT ZT0000 FROM IC_YHXX00 WHERE ICKH00 = 'SMK0001'")).toString(), S("1"));
}

// Open work before a clearing or card return: an uncorrected prescription of today on the open
// bill of visit R1, under each mode, in both windows.
TEST_F(AccountMaintenanceTest, OpenItemsRefuseAskOrPassByModeAndOperation)
{
    {
        db::SaveScope save(db());
        w(S("UPDATE SF_BRZHXX SET XJYE00 = 10, ZZYE00 = 0, ZYE000 = 10, TYJE00 = 0"));
        w(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHRQ00) VALUES (601, 'R1', 701, '20261213')"));
        w(S("INSERT INTO SF_BRFY00 (DJH000, BRID00, JFLBID, JZDH00, MZH000, CZRQ00) VALUES (1001, 701, 1, 0, 'R1', '20261213')"));
        // P1 is the uncorrected prescription, in state 0 and tied to P0 through BCCFH0. Its date,
        // the 14th, differs from the visit's, the 13th, so the messages show which of the two they
        // quote.
        w(S("INSERT INTO YF_MZCF00 (CFLSH0, CFZT00, BRID00, GHID00, GHH000, YPDLBH, SRRQ00, DJH000, BCCFH0, SFKSLY) VALUES "
            "('P0', '1', 701, 601, 'R1', '1', '20261213', 1001, NULL, 'Y'), ('P1', '0', 701, 601, 'R1', '1', '20261214', 0, 'P0', 'N')"));
        save.commit();
    }
    const QString recent = S("有未更正的处方:12月14日西药处方,(挂号日期:12月13日,挂号号:R1);\r");
    struct Case {
        const char* name;
        bool forced;
        const char* mode;
        AccountOperation op;
        std::vector<std::pair<QString, QString>> shown;  // caption, text (prefix when it ends in "…")
        bool saved;
    };
    // P0 went out of the pharmacy's hands (SFKSLY 'Y'): not waiting to be dispensed.
    const QString general = S("未记账的处方,12月14日未更正的西药处方,");
    // Names the visit's day, the 13th, where the general text names the prescription's day, the
    // 14th.
    const QString byVisit = S("12月13日未更正的西药处方,");
    // In the maintenance window N refuses both operations, Y asks twice and goes on, and M asks on
    // a clearing but refuses a card return. The forced window refuses the return and asks on the
    // clearing under both modes tested; under M its question leaves out the open item.
    const Case cases[] = {
        {"N clear", false, "N", AccountOperation::Clear,
         {{S("提示"), S("该病人还有") + recent + S("请找相关医生解决,然后再进行操作")}}, false},
        {"N return", false, "N", AccountOperation::ReturnCard,
         {{S("提示"), S("该病人还有") + recent + S("请找相关医生解决,然后再进行操作")}}, false},
        {"Y clear", false, "Y", AccountOperation::Clear,
         {{S("提示信息"), S("该病人") + recent + S("是否继续?")}, {S("提示"), S("该病人还有") + general + S(" ,是否要清算!")}}, true},
        {"Y return", false, "Y", AccountOperation::ReturnCard,
         {{S("提示信息"), S("该病人") + recent + S("是否继续?")}, {S("提示"), S("该病人还有") + general + S(" ,是否要清算!")}}, true},
        {"M clear", false, "M", AccountOperation::Clear,
         {{S("提示"), S("该病人还有未记账的处方, ") + byVisit + S(",是否要清算!")}}, true},
        {"M return", false, "M", AccountOperation::ReturnCard, {{S("警告"), S("该病人还有") + byVisit}}, false},
        {"forced N return", true, "N", AccountOperation::ReturnCard, {{S("警告"), S("该病人") + recent + S("请找相关医生解决")}}, false},
        {"forced N clear", true, "N", AccountOperation::Clear, {{S("提示信息"), S("该病人") + recent + S("是否继续?")}}, true},
        {"forced M return", true, "M", AccountOperation::ReturnCard, {{S("警告"), S("该病人") + recent + S("请找相关医生解决")}}, false},
        {"forced M clear", true, "M", AccountOperation::Clear, {{S("提示信息"), S("该病人是否继续?")}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases that save empty the account and change its state, so both are restored before
        // the next one.
        committed(S("UPDATE SF_BRZHXX SET SFDJ00 = '0', XJYE00 = 10, ZYE000 = 10"));
        committed(S("UPDATE IC_YHXX00 SET ZT0000 = '1'"));
        settings.openItemMode = S(c.mode);
        // Drops the boxes of the case before, so the count and the indexes below refer to this
        // case alone.
        ask.clear();
        auto d = desk(c.forced ? MaintenanceVariant::forcedRefund() : MaintenanceVariant::maintenance());
        MaintenanceEntry e = found(*d, c.op);
        // Answers are queued in the order the boxes are expected: Yes for a text that contains 是否,
        // a question, and Ok for a plain refusal.
        for (const auto& s : c.shown)
            ask.answer(s.second.contains(S("是否")) ? Answer::Yes : Answer::Ok);
        const MaintenanceSaveOutcome out = d->save(e, hooks);
        EXPECT_EQ(out.saved, c.saved);
        // Fatal on purpose, as the loop below reads shown() by the expected indexes.
        ASSERT_EQ(ask.shown().size(), c.shown.size());
        for (size_t i = 0; i < c.shown.size(); ++i) {
            EXPECT_EQ(ask.shown()[i].caption, c.shown[i].first);
            EXPECT_EQ(ask.shown()[i].text, c.shown[i].second) << ask.shown()[i].text.toStdString();
        }
    }
}

// The account checks' undispensed list looks back YF_MZCFBLTS days (three here, to the 11th of the
// fixed today, the 14th) and leaves out prescriptions dispensed outside the pharmacy.
TEST_F(AccountMaintenanceTest, TheUndispensedListLooksBackAndSkipsThoseDispensedElsewhere)
{
    struct Case {
        const char *day, *elsewhere;
        bool listed;
    };
    // Three days back from the 14th is the 11th, which is still listed, while the 10th is not. 'Y'
    // leaves a prescription out; a null counts like 'N'.
    const Case cases[] = {{"20261213", "N", true}, {"20261211", "N", true}, {"20261210", "N", false},
                          {"20261213", "Y", false}, {"20261213", nullptr, true}};
    // The visit is dated the 1st, far outside the three days, so the listed cases show that the
    // prescription's day decides and not the visit's.
    committed(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHRQ00) VALUES (602, 'R2', 701, '20261201')"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.day) + " " + (c.elsewhere ? c.elsewhere : "null"));
        committed(S("DELETE FROM YF_MZCF00"));
        db::SaveScope save(db());
        w(S("INSERT INTO YF_MZCF00 (CFLSH0, CFZT00, BRID00, GHID00, GHH000, YPDLBH, SRRQ00, DJH000, SFKSLY) "
            "VALUES ('Q1', '1', 701, 602, 'R2', '1', :day, 0, :sfksly)"),
          {{S("day"), S(c.day)}, {S("sfksly"), c.elsewhere ? db::Value(S(c.elsewhere)) : db::Value()}});
        save.commit();
        const AccountOpenItems found = FindAccountOpenItems(db(), 701, 1, 0, true, false);
        // Cuts month and day out of the date text: 20261213 gives 12月13日.
        const QString entry = QString::fromUtf8(c.day).mid(4, 2) + S("月") + QString::fromUtf8(c.day).mid(6, 2) + S("日有未发药的西药处方,");
        EXPECT_EQ(found.general, c.listed ? entry : QString()) << found.general.toStdString();
        // Without the unbilled checks the list is not built at all.
        EXPECT_EQ(FindAccountOpenItems(db(), 701, 1, 0, false, false).general, QString());
    }
}

// The rights list is split into badge numbers and compared whole.
TEST(AccountMaintenanceRules, TheRightsListNamesWholeBadgeNumbers)
{
    struct Case {
        const char *list, *badge;
        bool may;
    };
    // The list "0" lets badge 1001 through. Comma, semicolon and space all separate numbers, 10012
    // does not admit 1001, and an empty badge is refused.
    for (const Case& c : {Case{"0", "1001", true}, Case{"1001,1002", "1002", true}, Case{"10012;2001", "1001", false},
                          Case{"1001 2001", "2001", true}, Case{"1001", "", false}, Case{"2001", "1001", false}}) {
        SCOPED_TRACE(std::string(c.list) + " / " + c.badge);
        EXPECT_EQ(MayMaintainLimits(S(c.list), S(c.badge)), c.may);
    }
}

// A day count with no value is taken as three days, and the operator is told.
TEST_F(AccountMaintenanceTest, AMissingDayCountDefaultsAndWarns)
{
    // Removes one of the two day counts from the set-up, so exactly one name is expected as
    // missing.
    committed(S("DELETE FROM XT_XTCS00 WHERE NAME00 = 'YJ_XMYXTS'"));
    const RecentOpenItems items = CollectRecentOpenItems(db(), 701, true, false);
    EXPECT_EQ(items.missing, QStringList{S("YJ_XMYXTS")});
    auto d = desk();
    found(*d, AccountOperation::Clear);
    ask.answer(Answer::Ok);
    // The warning only needs an Ok: the check still returns true, so the clearing may go on with
    // three days.
    EXPECT_TRUE(d->checkRecentOpenItems());
    EXPECT_EQ(ask.last().text, S("系统参数YJ_XMYXTS未设置,按3天查找未完成的处方和医技单!"));
}

} // namespace
} // namespace his::accounts
