// The card desk's new patient: the checks in their order, the one save of patient, card, account,
// deposit and wallet, the age edits, the record numbers and the card password's stored form.
#include "cards/engine/CardIssue.h"
#include "platform/core/Text.h"
#include "interfaces/engine/CardLibrary.h"
#include "interfaces/engine/WalletPayment.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "support/EngineFixtures.h"

#include <QDir>
#include <gtest/gtest.h>
#include <stdexcept>
#include <tuple>

namespace his::cards {
namespace {


// A wallet on the card in the reader: payments come off its balance.
class WalletCardFake : public interfaces::CardLibrary {
public:
    // In fen, so 50000 is 500.00 yuan, enough for the 100.50 deposit that selfPaying brings.
    int balanceFen = 50000;
    // Zero lets purchases through. Any other value comes back from purchase as its error code,
    // which is how a test makes the debit fail.
    int refuseWith = 0;
    // The debited amounts in fen, in call order. A refused purchase leaves no entry, so tests can
    // tell a debit from an attempt.
    std::vector<int> purchases;
    // Returns a nonzero code and leaves both output strings as the caller passed them.
    int readCard(const QString&, int, const QString&, const QString&, QString&, QString&) override { return 24; }
    // Builds the text from the code alone, so refuseWith = 27 reads 错误27.
    QString errorString(int code, const QString&, const QString&) override { return S("错误") + QString::number(code); }
    // Reports the balance as it stands now, so a read after a purchase sees the reduced amount.
    // The text output is left untouched.
    int cardInfo(const QString&, int, QString&, int& fen) override
    {
        fen = balanceFen;
        return 0;
    }
    int purchase(const QString&, int amountFen, const QString&, interfaces::WalletPurchase& out) override
    {
        // The refusal comes before any change, so a refused purchase leaves the balance, the list
        // and the out record as they were.
        if (refuseWith)
            return refuseWith;
        // The purchase has to be listed and taken off the balance before out is filled, because
        // the fields below report the state after the debit. With 10050 fen, JYHYE0 becomes 50000
        // - 10050 = 39950 and JYJSQ0 becomes 1.
        purchases.push_back(amountFen);
        balanceFen -= amountFen;
        out.JYHYE0 = balanceFen;
        // Counts the purchases made on this fake, so the first one gets 1.
        out.JYJSQ0 = int(purchases.size());
        out.DZQBZH = S("QB001");
        // A text of 42 characters: thirty zeros, then the twelve of TERMINAL0001 starting at index
        // 30.
        out.JYFJY0 = QString(30, u'0') + S("TERMINAL0001");
        return 0;
    }
};

// The station dies at the box that follows the card's debit.
class DyingAsk : public Ask {
public:
    // Keeps a reference to the inner Ask, which therefore has to outlive this object. Boxes that
    // do not match still reach the scripted one.
    explicit DyingAsk(Ask& inner) : m_inner(inner) {}
    Answer message(const QString& caption, const QString& text, Icon icon, Buttons buttons, Answer def) override
    {
        // The box is recognised by its words, so a change to the wallet payment text would stop
        // the throw. The exception unwinds through SaveCardIssue to the EXPECT_THROW in the test,
        // which can then look at what was left behind.
        if (text.contains(S("电子钱包支付")))
            throw std::runtime_error("station killed");
        return m_inner.message(caption, text, icon, buttons, def);
    }
    std::optional<QString> input(const QString& c, const QString& p, const QString& i, bool pw) override
    {
        // Text entry goes straight through; the break-off is tied to message boxes alone.
        return m_inner.input(c, p, i, pw);
    }

private:
    // Not owned.
    Ask& m_inner;
};

// Stands in for the card window when CheckCardIssue needs an answer from it. Both answers are
// plain fields, so a test sets them before the check runs.
class Desk : public CardIssueDesk {
public:
    bool vip = true;
    // Empty unless a test sets it. The wallet tests give the balance through the form's
    // walletBalance instead.
    std::optional<Money> balance;
    // Ignores the argument, so one flag decides for whoever is asked about.
    bool vipModuleRight(qint64) override { return vip; }
    std::optional<Money> walletBalance() override { return balance; }
};

// GoogleTest builds a new fixture object for each test, so changes a test makes to settings, desk
// or wallet do not reach the next one. The session globals set in SetUp do outlive the object,
// which is why they are assigned afresh each time.
class CardIssueTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        // The base goes first because the rows below are written through its db().
        EngineDbTest::SetUp();
        // The same number stands as PJSYR0 in the receipt-book row below, so the book belongs to
        // the operator who saves.
        session::gOperatorId = 1001;
        session::gOperatorName = S("王收费");
        session::gDepartmentId = 101;
        session::gHospitalId = S("100001");
        session::gEWalletLogDir = workstation::folder() + u'/';
        // Registers the address of a fixture member. TearDown has to take it back before the
        // fixture is destroyed, or the library pointer would dangle.
        interfaces::setCardLibrary(&wallet);
        // All seed rows go in under one scope and count from the commit at the end. The scope
        // closes with SetUp, so no save is open when the test body starts its own.
        db::SaveScope save(db());
        // The ids match the feeClassId values of the two form builders: 1 for selfPaying, 3 for
        // insured.
        for (const auto& [id, name] : {std::pair{1, "自费"}, {3, "医保"}})
            db().exec(S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00, SFYX00) VALUES (:id, :mc, 'Y')"), {{S("id"), id}, {S("mc"), S(name)}});
        // Account class 1 is the JFLBID the tests look for in SF_BRZHXX after a save.
        db().exec(S("INSERT INTO BM_BRJFLB (JFLBID, JFLBMC, SYBZ00) VALUES (1, '门诊预交金', '1')"));
        // The card costs 5 and the record book 1. These become the two fee lines that the cash
        // test counts on the open bill.
        db().exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00) VALUES (990002, '诊疗卡', 5), (990001, '病历工本费', 1)"));
        // The parameters hold item numbers, so they have to agree with the SFXMID values just
        // inserted for the fees to be found.
        db().exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('IC_SFDM', '990002', '999'), "
                    "('SF_BLGBFSFXMBH', '990001', '999')"));
        // The book runs from 0000001 to 0000999 and stands at 0000007. The cash test uses that
        // number and expects 0000008 afterwards.
        db().exec(S("INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJDQH0, PJQSH0, PJZZH0) "
                    "VALUES (1, '1001', 'Y', '7', '0000007', '0000001', '0000999')"));
        // Two cards in stock with ZT0000 '0', that is, not given out; a save turns this to '1'.
        // Face and chip number are the same, and ICKJE0 is 10, the amount that shows up among the
        // receipt texts.
        for (const char* card : {"66919001", "66919002"})
            db().exec(S("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, KLDH00, ZT0000, ICKLB0, ICKJE0) VALUES (:kh, :kh, 'CK', '0', '0', 10)"),
                      {{S("kh"), S(card)}});
        save.commit();
        // The lower bound for bank-card and transfer deposits: 99.99 by bank card is refused, 500
        // by transfer passes.
        settings.nonCashMinimum = Money::fromYuan(100);
    }
    void TearDown() override
    {
        // Unregisters the fake while it still exists. The base teardown follows, in the reverse
        // order of SetUp.
        interfaces::setCardLibrary(nullptr);
        EngineDbTest::TearDown();
    }
    // A self-paying first visit with a new card and 100.50 in cash.
    CardIssueForm selfPaying()
    {
        // This form passes CheckCardIssue as it stands, which the table of refusals relies on:
        // each case breaks it in one respect.
        CardIssueForm f;
        f.name = S("赵建国");
        f.sex = S("男");
        f.birthDate = QDate(1980, 5, 6);
        // A fixed opening date keeps the date checks independent of the real clock. Born on 6 May
        // 1980, the patient is 46 on this day, which agrees with the years given below.
        f.openedDate = QDate(2026, 12, 14);
        f.years = S("46");
        // The record number has to be free. A test that saves a second patient must change it,
        // since the procedure refuses a duplicate.
        f.recordNo = S("A0001");
        f.feeClassId = 1;
        // Kept as typed text, because the checks also have to judge input that is no amount. The
        // wallet tests see it as 10050 fen.
        f.deposit = S("100.50");
        f.province = S("芸台省");
        f.homePhone = S("02088886666");
        return f;
    }
    // The same as an insured first visit whose insurance card YB0012345 is his visit card.
    CardIssueForm insured()
    {
        CardIssueForm f = selfPaying();
        f.insuredKind = true;
        f.insuredFlag = S("Y");
        // Name and id have to describe the same fee class as the row 3 seeded in SetUp.
        f.feeClass = S("医保");
        f.feeClassId = 3;
        f.insCardNo = S("YB0012345");
        f.insPersonId = S("440101198001010011");
        // The insurance card serves as the visit card, so the form may carry a deposit with
        // buyCard off. Without this flag the same combination is refused with the focus on
        // ckBuyCard.
        f.useInsuranceCard = true;
        f.buyCard = false;
        return f;
    }
    // Takes the first value of the query, so the statement should yield a single number such as
    // COUNT(*).
    qint64 count(const QString& sql, const db::Params& p = {}) { return db().queryValue(sql, p).toInt(); }
    // Goes straight to the save without CheckCardIssue, so a test can save a form whose blanks
    // were not filled in. Tests that want the check's completions call it first on the same form.
    CardIssueOutcome save(const CardIssueForm& f, const CardIssueInput& in) { return SaveCardIssue(db(), ask, f, in, session::loggedInOperator()); }

    // Handed to CheckCardIssue by reference or copied per case. SaveCardIssue does not take it.
    CardIssueSettings settings;
    Desk desk;
    WalletCardFake wallet;
};

// Each check in its order: the first one failing gives its words and the field for the focus.
TEST_F(CardIssueTest, ChecksRefuseWithTheirWordsAndField)
{
    // The amounts sit right at the edge of their rule: 100.50 against a limit of 100, 99.99 by
    // bank card against a minimum of 100, a wallet holding 100.49 for 100.50, and 0.99 just under
    // the record-book fee of 1. A later check needs the earlier ones satisfied, so the
    // nine-character province case also fills in the occupation, and the missing bank case an
    // account number.
    struct Case {
        const char* name;
        // Alters a copy of the passing form and of the settings; what it leaves alone stays valid.
        std::function<void(CardIssueForm&, CardIssueSettings&)> change;
        const char* text;
        // The name of the field that gets the focus. It is empty for the required-fields message,
        // which points to no single field.
        const char* focus;
        const char* caption;
    } cases[] = {
        {"fee class not listed", [](auto& f, auto&) { f.feeClassListed = false; }, "请所输入的费别不是有效的费别,请重新输入!", "edBRFBMC", "提示"},
        {"account class not listed", [](auto& f, auto&) { f.accountClassListed = false; }, "请所输入的不是有效的账户类别,请重新输入!", "edJFLBMC", "提示"},
        {"insured without card", [](auto& f, auto&) { f.feeClass = S("医保"); }, "病人费别输入非法,您所输入的是医保类别,但没有医保卡号相对应!", "edBRFBMC", "提示"},
        {"no age", [](auto& f, auto&) { f.years.clear(); }, "年龄不能为空值，请重新输入", "edBRLL00_2", "提示"},
        {"born tomorrow", [](auto& f, auto&) { f.birthDate = QDate(2026, 12, 15); }, "病人出生日期不能大于当前日期！", "edBRCSRQ", "提示"},
        {"age left as opened", [](auto& f, auto& s) { s.ageRequired = true; f.birthDate = f.openedDate; }, "年龄未输入", "edBRCSRQ", "提示"},
        {"negative age", [](auto& f, auto&) { f.years = S("-1"); f.months = S("3"); }, "年龄不能为负数，请重新输入", "edBRLL00_2", "提示"},
        {"no area", [](auto& f, auto& s) { s.noDefaultArea = true; f.area.clear(); }, "地域范围不能为空，请重新输入", "edBRDYFW", "提示"},
        {"deposit not a number", [](auto& f, auto&) { f.deposit = S("12a"); }, "您所输入的现金的金额应该是数值型数据!", "BtnConfirm", "提示"},
        {"deposit below a fen", [](auto& f, auto&) { f.deposit = S("100.001"); }, "您所输入的现金的金额应该是数值型数据!", "BtnConfirm", "提示"},
        {"deposit below 0", [](auto& f, auto&) { f.deposit = S("-1"); }, "您所输入的预交金额不合法,请重新输入!", "edYJJE00", "提示"},
        {"deposit over the limit", [](auto& f, auto& s) { s.depositLimit = Money::fromYuan(100); }, "交入的预交金超过限额,请重新输入!", "edYJJE00", "非法操作"},
        {"required fields", [](auto& f, auto&) { f.requiredEmpty = S(" 职    业"); }, " 职    业  不能为空，请重新输入!", "", "提示"},
        {"address", [](auto& f, auto& s) { s.addressRule = S("Y"); }, "病人详细地址不能为空！,请重新输入!", "edBRJTDZ", "非法操作"},
        {"address and phone", [](auto& f, auto& s) { s.addressRule = S("YN"); f.detail = S("1号"); f.city = S("市"); f.town = S("镇"); f.homePhone.clear(); },
         "病人详细地址和家庭电话不能为空！,请重新输入!", "edBRDH00", "非法操作"},
        {"occupation", [](auto& f, auto& s) { s.addressRule = S("YNN"); }, "病人职业不能为空！,请输入!", "edBRZY00", "提示"},
        {"province of nine characters", [](auto& f, auto& s) { s.addressRule = S("YNN"); f.occupation = S("工人"); f.province = S("一二三四五六七八九"); },
         "病人的地址(省)字数不能小于10个字,请重新输入!", "edBRDZSF", "提示"},
        {"minor without contact", [](auto& f, auto& s) { s.contactForMinors = true; f.years = S("12"); }, "请在‘家长或联系人’框里输入家长姓名!", "edBRLXXM", "提示"},
        {"deposit without card", [](auto& f, auto&) { f.buyCard = false; }, "提示:本系统运行要求只有持卡病人才能交预交金,该病人有交预交金,请进行分配病人新卡号!", "ckBuyCard", "提示"},
        {"transfer without number", [](auto& f, auto&) { f.payKind = PayKind::Transfer; }, "请输入转账号或支票号!", "edZPH000", "提示"},
        {"transfer without bank", [](auto& f, auto&) { f.payKind = PayKind::Transfer; f.accountNo = S("ZP1"); }, "请输入开户银行或支票银行!", "edZPYH00", "提示"},
        {"transfer without unit", [](auto& f, auto&) { f.payKind = PayKind::Transfer; f.accountNo = S("ZP1"); f.bank = S("工行"); }, "请输入转账单位!", "edZZDW00", "提示"},
        {"bank card below the minimum", [](auto& f, auto&) { f.payKind = PayKind::BankCard; f.accountNo = S("6222"); f.deposit = S("99.99"); },
         "银行卡或转账金额不能低于系统参数设置的最低限额 100元,请重新输入!", "edYJJE00", "系统提示"},
        {"wallet short", [](auto& f, auto&) { f.payKind = PayKind::Wallet; f.walletBalance = S("100.49"); }, "电子钱包余额不足!", "BtnConfirm", "提示"},
        {"no opening deposit", [](auto& f, auto&) { f.deposit = S("0.99"); }, "请先交足够的预交金额后,再进行本操作!", "edYJJE00", "系统提示"},
        {"unit name required", [](auto& f, auto& s) { s.unitRequiredFeeClasses = S("5,1"); }, "病人费别为[自费] 建卡时,单位名称不能为空！", "edTYDWMC", "提示"},
    };
    for (const Case& c : cases) {
        // Form and settings are made anew for each case, so one case's change cannot trip the
        // next. EXPECT is used below so that one wrong row does not hide the rest.
        CardIssueForm f = selfPaying();
        CardIssueSettings s = settings;
        c.change(f, s);
        // The form is passed as a modifiable object, since a passing check writes completed values
        // into it.
        const CheckOutcome o = CheckCardIssue(db(), ask, desk, s, f);
        EXPECT_FALSE(o.passed) << c.name;
        EXPECT_EQ(o.text, S(c.text)) << c.name;
        EXPECT_EQ(o.focus, S(c.focus)) << c.name;
        EXPECT_EQ(o.caption, S(c.caption)) << c.name;
    }
}

// A form that passes gets its blanks filled; a deposit-free fee class and a unit patient pass the
// deposit rule; "*" becomes a new record number.
TEST_F(CardIssueTest, APassingFormIsCompletedAndExemptionsHold)
{
    CardIssueForm f = selfPaying();
    f.certKind.clear();
    f.receiptSerial.clear();
    // A lone star asks for a number; the check replaces it with a star followed by one.
    f.recordNo = S("*");
    const CheckOutcome o = CheckCardIssue(db(), ask, desk, settings, f);
    ASSERT_TRUE(o.passed) << o.text.toStdString();
    // The form is completed in place, so the save that follows reads these values and not the
    // blanks.
    EXPECT_EQ(f.certKind, S("身份证"));
    EXPECT_EQ(f.receiptSerial, S("0"));
    // selfPaying sets neither arrears nor months; both come out as "0".
    EXPECT_EQ(f.arrears, S("0"));
    EXPECT_EQ(f.months, S("0"));
    EXPECT_TRUE(f.recordNo.startsWith(u'*') && f.recordNo.size() > 1) << f.recordNo.toStdString();

    CardIssueForm exempt = selfPaying();
    // With a deposit of 0 the card may be left out too, so the fee class is what decides between
    // the two results below.
    exempt.deposit = S("0");
    exempt.buyCard = false;
    // 13 contains the digit 3, so a plain text search in "3,5" would let it pass by mistake. The
    // list has to be compared entry by entry.
    exempt.feeClassId = 13;
    CardIssueSettings s = settings;
    s.depositFreeFeeClasses = S("3,5");
    EXPECT_FALSE(CheckCardIssue(db(), ask, desk, s, exempt).passed) << "13 is not in 3,5";
    // The same form with a listed class passes, which shows that the refusal of 13 came from the
    // deposit rule.
    exempt.feeClassId = 5;
    EXPECT_TRUE(CheckCardIssue(db(), ask, desk, s, exempt).passed);

    // The form itself is in order; the refusal comes from the desk's answer about the right.
    desk.vip = false;
    CardIssueForm vip = selfPaying();
    const CheckOutcome refused = CheckCardIssue(db(), ask, desk, settings, vip);
    EXPECT_FALSE(refused.passed);
    // With shown set, the caller must not put up a message of its own, or the user would see two.
    EXPECT_TRUE(refused.shown) << "the right check showed its own words";
}

// A short phone number is asked about once; No ends the click.
TEST_F(CardIssueTest, AShortPhoneIsAskedAbout)
{
    settings.phoneCheck = S("M");
    CardIssueForm f = selfPaying();
    // Four characters, against the eleven of the number in selfPaying.
    f.homePhone = S("8888");
    // Answers are scripted before the call that will use them.
    ask.answer(Answer::No);
    EXPECT_FALSE(CheckCardIssue(db(), ask, desk, settings, f).passed);
    EXPECT_EQ(ask.last().text, S("提示：病人信息里的电话号码小于8位，是否继续"));
    // The question is put again on every check. A Yes is not remembered in the form.
    ask.answer(Answer::Yes);
    EXPECT_TRUE(CheckCardIssue(db(), ask, desk, settings, f).passed);
}

// Self-paying with 100.50 in cash: the patient, card "1" with its owner and no password, the
// account with its limits, the card and record-book fees as an open bill, the deposit row and the
// receipt book moved on.
TEST_F(CardIssueTest, ASelfPayingPatientWithACashDeposit)
{
    CardIssueForm f = selfPaying();
    // The two limits differ so that the account row shows which went where: 20 to BJJE00, 10 to
    // ZHTYJE.
    f.warningLimit = S("20");
    f.stopLimit = S("10");
    // The number at which the seeded book stands, so the save can move the book on from it.
    f.receiptSerial = S("0000007");
    CardIssueInput in;
    in.cardNo = S("66919001");
    const CardIssueOutcome out = save(f, in);
    // Streams message and detail on failure, as the outcome carries the reason for a refused save
    // there.
    ASSERT_TRUE(out.saved) << out.message.toStdString() << out.detail.toStdString();
    ASSERT_GT(out.patientId, 0);
    const db::Row p = db().query(S("SELECT BRXM00, BRBLH0, FBBH00, BRCSRQ, BRZJLX FROM BM_BRXXB0 WHERE BRID00 = :id"), {{S("id"), out.patientId}}).first();
    EXPECT_EQ(p.str(u"BRXM00"), S("赵建国"));
    EXPECT_EQ(p.str(u"BRBLH0"), S("A0001"));
    EXPECT_EQ(p.integer(u"FBBH00"), 1);
    // The birth date is stored as eight digits of text, year first, not as a date value.
    EXPECT_EQ(p.str(u"BRCSRQ"), S("19800506"));
    const db::Row c = db().query(S("SELECT ZT0000, BRID00, ICKWMM, ICKMMH, ICKMM0 FROM IC_YHXX00 WHERE ICKH00 = '66919001'")).first();
    EXPECT_EQ(c.str(u"ZT0000"), S("1"));
    EXPECT_EQ(c.integer(u"BRID00"), out.patientId);
    // ICKWMM is 'Y' when the card has no password; a card with one reads 'N'. Both password
    // columns have to stay empty with it.
    EXPECT_EQ(c.str(u"ICKWMM"), S("Y"));
    EXPECT_TRUE(c.str(u"ICKMMH").isEmpty() && c.str(u"ICKMM0").isEmpty());
    const db::Row a = db().query(S("SELECT ZYE000, XJYE00, ZZYE00, BJJE00, ZHTYJE, YXQFJE FROM SF_BRZHXX WHERE BRID00 = :id AND JFLBID = 1"),
                                 {{S("id"), out.patientId}}).first();
    // The whole deposit stands on the account. The fees of 5 and 1 wait on the open bill and have
    // not been taken off.
    EXPECT_EQ(a.money(u"ZYE000").toString(2), S("100.50"));
    EXPECT_EQ(a.money(u"XJYE00").toString(2), S("100.50"));
    // Cash goes to XJYE00 alone. XJYE00 and ZZYE00 split the total ZYE000 by the way it was paid.
    EXPECT_EQ(a.money(u"ZZYE00").toString(2), S("0.00"));
    EXPECT_EQ(a.money(u"BJJE00").toString(2), S("20.00"));
    EXPECT_EQ(a.money(u"ZHTYJE").toString(2), S("10.00"));
    // Found by the document number from the outcome, which ties the deposit row to this save.
    const db::Row d = db().query(S("SELECT JFJE00, ZFFS00, ZFFSMC, BRID00 FROM SF_BRJFB0 WHERE DJH000 = :djh"), {{S("djh"), out.depositDocNo}}).first();
    EXPECT_EQ(d.money(u"JFJE00").toString(2), S("100.50"));
    // The payment codes seen in these tests are 1 for cash, 2 for transfer and 18 for the wallet.
    EXPECT_EQ(d.integer(u"ZFFS00"), 1);
    EXPECT_EQ(d.str(u"ZFFSMC"), S("现金"));
    // The number moves on by one and keeps its leading zeros, seven characters in all.
    EXPECT_EQ(db().queryValue(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 1")).toString(), S("0000008"));
    // The fee lines hang on the bill through DJH000, and JZDH00 = 0 marks the bill as not yet
    // settled.
    EXPECT_EQ(count(S("SELECT COUNT(*) FROM SF_FYMX00 m JOIN SF_BRFY00 b ON b.DJH000 = m.DJH000 WHERE b.BRID00 = :id AND b.JZDH00 = 0"),
                    {{S("id"), out.patientId}}),
              2)
        << "card fee and record-book fee";
    // The receipt: the account's balance and the card's deposit taken out of the deposit.
    EXPECT_EQ(CardIssueReceiptTexts(db(), f, out, in.cardNo),
              (QStringList{S("现金"), S("赵建国"), S("A0001"), S("100.50"), QString(), QString(), QString(), QString(),
                           QString::number(out.depositDocNo), S("0000007"), S("100.5"), S("10"), S("1")}));
    // For a patient without a card the number is "0". The last three texts are then empty, empty
    // and "0", where the card sale gave 100.5, 10 and 1.
    EXPECT_EQ(CardIssueReceiptTexts(db(), f, out, S("0")).mid(10), (QStringList{QString(), QString(), S("0")}));
}

// The card password is kept only as a salted one-way hash; the same password hashes differently.
TEST_F(CardIssueTest, TheCardPasswordIsAOneWayHash)
{
    CardIssueInput in;
    in.cardNo = S("66919002");
    // Given to the save in the clear; the hashing happens on the way to the row.
    in.password = S("123456");
    ASSERT_TRUE(save(selfPaying(), in).saved);
    const db::Row c = db().query(S("SELECT ICKMMH, ICKWMM, ICKMM0 FROM IC_YHXX00 WHERE ICKH00 = '66919002'")).first();
    const QString stored = c.str(u"ICKMMH");
    // Makes sure the password cannot be read out of the stored text, not even as a part of it.
    EXPECT_FALSE(stored.contains(S("123456")));
    EXPECT_EQ(c.str(u"ICKWMM"), S("N"));
    // The second password column stays empty; the hash goes to ICKMMH alone.
    EXPECT_TRUE(c.str(u"ICKMM0").isEmpty());
    // The second argument tells whether the card has no password. It is false here, so the entered
    // text is checked against the stored hash.
    EXPECT_TRUE(VerifyCardPassword(stored, false, S("123456")));
    EXPECT_FALSE(VerifyCardPassword(stored, false, S("123457")));
    // The salt is new on each call, so two stored values cannot be compared with each other. A
    // check has to go through VerifyCardPassword.
    EXPECT_NE(HashCardPassword(S("123456")), HashCardPassword(S("123456")));
    // A password of blanks counts as none and gives an empty stored form, not the hash of two
    // spaces.
    EXPECT_TRUE(HashCardPassword(S("  ")).isEmpty());
    // A card marked as having no password accepts an empty entry.
    EXPECT_TRUE(VerifyCardPassword(QString(), true, QString()));
}

// An insured patient read from the insurance client, his insurance card put into the stock as the
// visit card, paying by transfer; a bank-card deposit books to the transfer balance too.
TEST_F(CardIssueTest, AnInsuredPatientWithHisInsuranceCardAndATransfer)
{
    CardIssueForm f = insured();
    f.insuranceCategory = S("职工医保");
    f.insuranceExtras = {S("01"), S("440100"), S("11"), S("在职"), S("Y"), S("1234567890123456")};
    // A transfer needs account number, bank and paying unit; each missing one has its own refusal
    // in the table of checks.
    f.payKind = PayKind::Transfer;
    f.accountNo = S("ZP001");
    f.bank = S("工商银行");
    f.transferUnit = S("华南电力公司");
    f.deposit = S("500");
    // Run on the same form object that is saved, so the save gets the completed values.
    ASSERT_TRUE(CheckCardIssue(db(), ask, desk, settings, f).passed);
    CardIssueInput in;
    in.cardNo = S("YB0012345");
    // With this filled in, the save first puts the card into the stock and then gives it out, all
    // in one transaction.
    in.insuranceCard = InsuranceCardIntoStock{S("YB0012345"), S("CHIP0012345"), S("SLE4442")};
    const CardIssueOutcome out = save(f, in);
    ASSERT_TRUE(out.saved) << out.message.toStdString() << out.detail.toStdString();
    const db::Row c = db().query(S("SELECT ZT0000, ICKLB0, KMH000, ICKNBH, BRID00 FROM IC_YHXX00 WHERE ICKH00 = 'YB0012345'")).first();
    EXPECT_EQ(c.str(u"ZT0000"), S("1"));
    // Insurance cards are stocked with ICKLB0 '2', while the cards seeded in SetUp carry '0'.
    EXPECT_EQ(c.str(u"ICKLB0"), S("2"));
    // When the save stocks the card, the face number is the card number itself.
    // StockInsuranceCardNow instead derives it from the chip number.
    EXPECT_EQ(c.str(u"KMH000"), S("YB0012345"));
    EXPECT_EQ(c.str(u"ICKNBH"), S("CHIP0012345"));
    EXPECT_EQ(c.integer(u"BRID00"), out.patientId);
    const db::Row p = db().query(S("SELECT YBKH00, YBID00, FBBH00 FROM BM_BRXXB0 WHERE BRID00 = :id"), {{S("id"), out.patientId}}).first();
    EXPECT_EQ(p.str(u"YBKH00"), S("YB0012345"));
    EXPECT_EQ(p.str(u"YBID00"), S("440101198001010011"));
    EXPECT_EQ(p.integer(u"FBBH00"), 3);
    const db::Row a = db().query(S("SELECT XJYE00, ZZYE00 FROM SF_BRZHXX WHERE BRID00 = :id"), {{S("id"), out.patientId}}).first();
    // A transfer leaves the cash balance at zero and puts the full 500 into ZZYE00.
    EXPECT_EQ(a.money(u"XJYE00").toString(2), S("0.00"));
    EXPECT_EQ(a.money(u"ZZYE00").toString(2), S("500.00"));
    EXPECT_EQ(db().queryValue(S("SELECT ZFFS00 FROM SF_BRJFB0 WHERE DJH000 = :d"), {{S("d"), out.depositDocNo}}).toInt(), 2);
}

// The insurance card read when the insured kind is chosen goes into the stock at once, its face
// number the chip's number from the first digit; a card in stock already is asked about, one
// given to a patient is refused by the procedure; the save then gives the stocked card out.
TEST_F(CardIssueTest, AnInsuranceCardIsStockedWhenTheInsuredKindIsChosen)
{
    {
        // This card is already out with patient 77, which sets up the case that the procedure
        // refuses. The inner block closes the scope before the stocking opens its own.
        db::SaveScope seed(db());
        db().exec(S("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, KLDH00, ZT0000, ICKLB0, BRID00) VALUES ('YB0099', 'YB0099', 'SLE4442', '1', '2', 77)"));
        seed.commit();
    }
    // Three letters and a dash before the first digit, and a letter at the end, to show what is
    // cut and what is kept.
    const InsuranceCardIntoStock card{S("YB0012345"), S("ABC-0012345X"), S("SLE4442")};
    const InsuranceCardStocking stocked = StockInsuranceCardNow(db(), ask, card, session::loggedInOperator());
    EXPECT_TRUE(stocked.go);
    EXPECT_TRUE(stocked.message.isEmpty()) << stocked.message.toStdString();
    // Nothing may stay open here: the window goes on being edited after this step, and a later
    // cancel must not undo the stocking.
    EXPECT_FALSE(db().inSave()) << "committed at once";
    EXPECT_TRUE(ask.shown().empty());
    const db::Row c = db().query(S("SELECT ZT0000, ICKLB0, KMH000, ICKNBH, KLDH00 FROM IC_YHXX00 WHERE ICKH00 = 'YB0012345'")).first();
    // In stock but not given out; the save at the end of the test turns this to '1'.
    EXPECT_EQ(c.str(u"ZT0000"), S("0"));
    EXPECT_EQ(c.str(u"ICKLB0"), S("2"));
    // ABC-0012345X loses the four characters before its first digit. The trailing X stays, so it
    // is not reduced to digits.
    EXPECT_EQ(c.str(u"KMH000"), S("0012345X"));
    EXPECT_EQ(c.str(u"ICKNBH"), S("ABC-0012345X"));
    EXPECT_EQ(c.str(u"KLDH00"), S("SLE4442"));

    // An empty question means that no box is expected, and the answer of that row is then not
    // used. An empty refusal means that the message stays empty, as it does when the user says No.
    struct Case {
        const char* card;
        Answer answer;
        bool go;
        const char* question;
        const char* refusal;
    };
    const Case cases[] = {
        {"YB0012345", Answer::Yes, true, "医保卡号:YB0012345已入库登记,是否继续?", ""},
        {"YB0012345", Answer::No, false, "医保卡号:YB0012345已入库登记,是否继续?", ""},
        {"YB0099", Answer::Ok, false, "", "该卡号：YB0099在数据库中已经存在，请确认"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.card);
        // Drops the boxes of the previous case, so that the count below covers this one.
        ask.clear();
        if (*k.question)
            ask.answer(k.answer);
        // Uses a chip number other than the one stocked, so the card is recognised by its card
        // number.
        const InsuranceCardStocking again = StockInsuranceCardNow(db(), ask, {S(k.card), S("CHIP") + S(k.card), S("SLE4442")}, session::loggedInOperator());
        EXPECT_EQ(again.go, k.go);
        EXPECT_EQ(again.message, S(k.refusal));
        if (*k.question) {
            ASSERT_EQ(ask.shown().size(), 1u);
            EXPECT_EQ(ask.last().caption, S("系统提示"));
            EXPECT_EQ(ask.last().text, S(k.question));
        }
        // Whether the card is accepted, declined or refused, no save may be left open.
        EXPECT_FALSE(db().inSave());
    }
    // Accepting a card that is in stock goes on with the existing row and adds none.
    EXPECT_EQ(count(S("SELECT COUNT(*) FROM IC_YHXX00 WHERE ICKH00 IN ('YB0012345', 'YB0099')")), 2) << "no second row";

    // The insured patient's save gives the stocked card to him.
    CardIssueForm f = insured();
    ASSERT_TRUE(CheckCardIssue(db(), ask, desk, settings, f).passed);
    CardIssueInput in;
    // insuranceCard is left empty here, so the save looks for a row in the stock and does not
    // create one.
    in.cardNo = S("YB0012345");
    const CardIssueOutcome out = save(f, in);
    ASSERT_TRUE(out.saved) << out.message.toStdString() << out.detail.toStdString();
    const db::Row given = db().query(S("SELECT ZT0000, BRID00, KMH000 FROM IC_YHXX00 WHERE ICKH00 = 'YB0012345'")).first();
    EXPECT_EQ(given.str(u"ZT0000"), S("1"));
    EXPECT_EQ(given.integer(u"BRID00"), out.patientId);
    // Still the number derived from the chip, so giving the card out does not rewrite it.
    EXPECT_EQ(given.str(u"KMH000"), S("0012345X"));
}

// An insured patient recorded before under the same insured id and name brings his details to a
// new card issue; another name or id finds nothing.
TEST_F(CardIssueTest, TheExistingRecordOfAnInsuredPatient)
{
    {
        // The insured id is padded with blanks and the certificate number has them on both sides,
        // as fixed-width columns would deliver them.
        db::SaveScope seed(db());
        db().exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, YBID00, BRZJLX, BRZJBH, BRMZ00, BRGJ00, BRHYZK, BRZY00, BRDH00, "
                    "BRSZSF, BRSZS0, BRSZZ0, BRJTDZ, BRYB00, TYDWMC, BRLXGX, BRLXXM, BRLXDZ, BRLXDH) VALUES "
                    "(901, 'C0001', '张三', 'P000001   ', '军官证', ' 440101 ', '回族', '中国', '已婚', '工人', '020-1', "
                    "'芸台省', '岚舟市', '东区', '大街1号', '510000', '华南电力公司', '妻', '李四', '西街2号', '13800000000')"));
        seed.commit();
    }
    // The id is given without the padding and the name with extra blanks, so the match has to
    // ignore blanks on either side.
    const std::optional<ExistingRecord> r = FindExistingRecord(db(), S("P000001"), S(" 张三 "));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->certKind, S("军官证"));
    // Values are trimmed before they reach the form: ' 440101 ' comes back as 440101.
    EXPECT_EQ(r->certNo, S("440101"));
    EXPECT_EQ(r->nation, S("回族"));
    EXPECT_EQ(r->marital, S("已婚"));
    EXPECT_EQ(r->occupation, S("工人"));
    EXPECT_EQ(r->homePhone, S("020-1"));
    EXPECT_EQ(r->province + r->city + r->town + r->detail, S("芸台省岚舟市东区大街1号"));
    EXPECT_EQ(r->postcode, S("510000"));
    EXPECT_EQ(r->unitName, S("华南电力公司"));
    EXPECT_EQ(r->contactRelation + r->contactName + r->contactAddress + r->contactPhone, S("妻李四西街2号13800000000"));
    // The id matches and the name does not, which must not be enough: another person's details
    // would go into the form.
    EXPECT_FALSE(FindExistingRecord(db(), S("P000001"), S("张四")));
    EXPECT_FALSE(FindExistingRecord(db(), S("P000002"), S("张三")));
}

// A wallet deposit: the card is debited in fen inside the save, journalled with the deposit's
// document, and its recovery record is gone after the commit.
TEST_F(CardIssueTest, AWalletDeposit)
{
    CardIssueForm f = selfPaying();
    f.payKind = PayKind::Wallet;
    // In yuan, and equal to the 50000 fen on the fake card.
    f.walletBalance = S("500");
    ASSERT_TRUE(CheckCardIssue(db(), ask, desk, settings, f).passed);
    CardIssueInput in;
    in.cardNo = S("66919001");
    // One scripted answer for the box that follows the debit.
    ask.answer(Answer::Ok);
    const CardIssueOutcome out = save(f, in);
    ASSERT_TRUE(out.saved) << out.message.toStdString();
    // 100.50 yuan times 100 is 10050 fen. A single entry also proves that the card was debited
    // once.
    EXPECT_EQ(wallet.purchases, std::vector<int>{10050});
    // The journal keeps its amount in fen, unlike SF_BRJFB0, and is searched here with the
    // document number as text.
    EXPECT_EQ(db().queryValue(S("SELECT JYJE00 FROM SF_DZQBLS WHERE DJH000 = :d"), {{S("d"), QString::number(out.depositDocNo)}}).toString(),
              S("10050"));
    EXPECT_EQ(db().queryValue(S("SELECT ZFFS00 FROM SF_BRJFB0 WHERE DJH000 = :d"), {{S("d"), out.depositDocNo}}).toInt(), 18);
    // A new WalletRecovery finds nothing, so a later start will not ask the cashier to return
    // money that was properly booked.
    EXPECT_TRUE(interfaces::WalletRecovery().records().isEmpty());
}

// Failures after the stock step or the procedure leave no row: a duplicate record number refused by
// the procedure takes the insurance card's stock row back; a refused wallet debit takes the patient back.
TEST_F(CardIssueTest, AFailureLeavesNoRow)
{
    {
        db::SaveScope seed(db());
        // Takes the record number that selfPaying uses, so the first save below runs into a
        // duplicate.
        db().exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00) VALUES (900, 'A0001', '钱一')"));
        seed.commit();
    }
    CardIssueInput in;
    in.cardNo = S("YB0099");
    // The card is not in stock yet, so the save inserts it before the procedure gets to refuse the
    // patient.
    in.insuranceCard = InsuranceCardIntoStock{S("YB0099"), S("CHIP99"), S("SLE4442")};
    CardIssueOutcome out = save(selfPaying(), in);
    EXPECT_FALSE(out.saved);
    EXPECT_EQ(out.message, S("病人病历号已经存在,请重新输入!"));
    // The insert of the card and the refused patient belong to one transaction, so the card row
    // has to disappear with it.
    EXPECT_EQ(count(S("SELECT COUNT(*) FROM IC_YHXX00 WHERE ICKH00 = 'YB0099'")), 0);

    CardIssueForm f = selfPaying();
    // A free record number lets the procedure succeed, so this time the failure comes later, at
    // the wallet.
    f.recordNo = S("A0002");
    f.payKind = PayKind::Wallet;
    // Any nonzero code will do; the fake returns it before touching the balance.
    wallet.refuseWith = 27;
    CardIssueInput card;
    card.cardNo = S("66919001");
    // Two boxes are answered on this path. The last one carries the words compared below.
    ask.answer(Answer::Ok).answer(Answer::Ok);
    out = save(f, card);
    EXPECT_FALSE(out.saved);
    // The user has already seen the failure, so the caller must not report it a second time.
    EXPECT_TRUE(out.shown);
    EXPECT_EQ(ask.last().text, S("电子钱包扣费不成功!操作失败"));
    EXPECT_EQ(count(S("SELECT COUNT(*) FROM BM_BRXXB0 WHERE BRBLH0 = 'A0002'")), 0);
    EXPECT_EQ(count(S("SELECT COUNT(*) FROM SF_BRJFB0")), 0);
    // The card is free again and can be given to the next patient; otherwise a failed debit would
    // use it up.
    EXPECT_EQ(db().queryValue(S("SELECT ZT0000 FROM IC_YHXX00 WHERE ICKH00 = '66919001'")).toString(), S("0"));
}

// The station dies after the card was debited and before the commit: nothing of the save stays,
// the recovery record does, and the next start tells the cashier to give the money back.
TEST_F(CardIssueTest, AWalletDebitCutOffByAKillIsRecovered)
{
    CardIssueForm f = selfPaying();
    f.payKind = PayKind::Wallet;
    CardIssueInput in;
    in.cardNo = S("66919001");
    // Wraps the fixture's scripted Ask, which is used again directly for the recovery.
    DyingAsk dying(ask);
    EXPECT_THROW(SaveCardIssue(db(), dying, f, in, session::loggedInOperator()), std::runtime_error);
    // The debit happened on the card, outside the database, so no rollback can take it back. That
    // is why a recovery record is needed.
    EXPECT_EQ(wallet.purchases, std::vector<int>{10050});
    EXPECT_EQ(count(S("SELECT COUNT(*) FROM BM_BRXXB0")), 0);
    // A second object, made after the failure, stands for the next start: the record has to be
    // kept somewhere other than in the memory of the save.
    interfaces::WalletRecovery recovery;
    ASSERT_EQ(recovery.records().size(), 1);

    ask.answer(Answer::Ok);
    EXPECT_TRUE(recovery.recover(ask, db(), 1001, S("王收费")));
    // Only the end of the text is compared. It names the amount in yuan, turned back from the
    // 10050 fen of the debit.
    EXPECT_TRUE(ask.last().text.endsWith(S("已经扣了电子钱包帐户金额: 100.50元,而该病人的建卡登记未保存,请将该笔金额退还病人！")))
        << ask.last().text.toStdString();
    // The record goes once the cashier has been told, so the same refund is not called for at the
    // following start.
    EXPECT_TRUE(recovery.records().isEmpty());
    EXPECT_EQ(count(S("SELECT COUNT(*) FROM SF_BRZHXX")), 0) << "no account credited for a patient who does not exist";
}

// The photo goes with the patient of the read, and only with him.
TEST_F(CardIssueTest, ThePhotoLandsWithThatPatientOnly)
{
    CardIssueInput first;
    first.cardNo = S("66919001");
    // The length is given explicitly: two bytes from the escapes and twelve characters, 14 in all.
    // The escape \xD8 ends at the j because that is no hex digit; a following letter from a to f
    // would have been read as part of it.
    first.photo = QByteArray("\xFF\xD8jpeg-of-zhao", 14);
    const CardIssueOutcome a = save(selfPaying(), first);
    ASSERT_TRUE(a.saved);
    CardIssueForm other = selfPaying();
    // The second patient needs a number of his own, or the save would be refused as a duplicate.
    other.recordNo = S("A0003");
    other.name = S("孙丽");
    CardIssueInput second;
    // No photo is set for the second input, so the row count below shows whether the first one was
    // carried over.
    second.cardNo = S("66919002");
    const CardIssueOutcome b = save(other, second);
    ASSERT_TRUE(b.saved);
    const db::ResultSet photos = db().query(S("SELECT BRID00, EPHOTO FROM BM_BRZPXX"));
    ASSERT_EQ(photos.size(), 1u);
    EXPECT_EQ(photos.first().integer(u"BRID00"), a.patientId);
    // EPHOTO holds the picture as Base64 text, so it has to be decoded before the bytes are
    // compared.
    EXPECT_EQ(QByteArray::fromBase64(photos.first().str(u"EPHOTO").toLatin1()), first.photo);
}

// A patient without a card is saved with card "0" and still found by the id the save returns.
TEST_F(CardIssueTest, APatientWithoutACardIsFound)
{
    CardIssueForm f = selfPaying();
    f.buyCard = false;
    f.deposit = S("0");
    // An input with nothing set: no card number, password, insurance card or photo.
    const CardIssueOutcome out = save(f, CardIssueInput{});
    ASSERT_TRUE(out.saved);
    EXPECT_GT(out.patientId, 0);
    // Zero means that no deposit document was written. Code that prints a receipt has to test for
    // it.
    EXPECT_EQ(out.depositDocNo, 0);
    EXPECT_EQ(db().queryValue(S("SELECT BRXM00 FROM BM_BRXXB0 WHERE BRID00 = :id"), {{S("id"), out.patientId}}).toString(), S("赵建国"));
    // The card "0" is a mark for having none and leaves no row in the card stock.
    EXPECT_EQ(count(S("SELECT COUNT(*) FROM IC_YHXX00 WHERE BRID00 = :id"), {{S("id"), out.patientId}}), 0);
}

// The later card windows call the procedure with fewer parameters: the rest take their defaults.
TEST_F(CardIssueTest, TheProcedureTakesShorterCalls)
{
    // The procedure runs inside a scope of the caller, and its rows are kept by the commit further
    // down.
    db::SaveScope scope(db());
    db::StoredProc p(db(), S("SP_SF_BRXX00_REG000"));
    p.set(S("AS_BRBLH0"), S("B0001"));
    p.set(S("AS_BRXM00"), S("周八"));
    p.set(S("AS_BRXB00"), S("女"));
    p.set(S("AS_FBMC00"), S("自费"));
    p.set(S("PCOMMIT"), S("Y"));
    p.execProc();
    // A refusal arrives as text in AS_YHMSG0 and not as an exception, so callers have to look at
    // it before they commit. The value is trimmed, so one made of blanks counts as success.
    ASSERT_TRUE(p.str(S("AS_YHMSG0")).trimmed().isEmpty()) << p.str(S("AS_YHMSG0")).toStdString();
    scope.commit();
    const qint64 id = p.integer(S("AD_BRID00"));
    const db::Row r = db().query(S("SELECT BRZJLX, BRLX00, TSSXMC, YGBH00 FROM BM_BRXXB0 WHERE BRID00 = :id"), {{S("id"), id}}).first();
    // Neither value was passed in; both come from the procedure's defaults.
    EXPECT_EQ(r.str(u"BRZJLX"), S("身份证"));
    EXPECT_EQ(r.str(u"BRLX00"), S("初诊"));
    // An omitted parameter without a default value ends up as NULL, not as an empty text or zero.
    EXPECT_TRUE(r.isNull(u"YGBH00"));
    // The account of class 1 is opened with the patient even when there is no deposit to put on
    // it.
    EXPECT_EQ(count(S("SELECT COUNT(*) FROM SF_BRZHXX WHERE BRID00 = :id AND JFLBID = 1"), {{S("id"), id}}), 1);
    EXPECT_EQ(p.integer(S("AD_PJH000")), 0) << "no deposit, no payment row";
}

// The age edits and the birth date: 1 year and 13 months are 760 days back, and that date reads
// 2 years, 1 month and 1 day.
TEST(CardIssueAge, AgeAndBirthDateFollowEachOther)
{
    // A fixed day, since month lengths and leap days would otherwise move the expected numbers.
    const QDate today(2026, 12, 14);
    struct Case {
        // The edits as typed. An empty part and one that is no number count as 0, so "30", "" and
        // "x" lead to 10957 days, which is thirty years with their seven leap days.
        const char *years, *months, *days;
        qint64 back;
        AgeParts age;
    } cases[] = {
        {"1", "13", "0", 760, {2, 1, 1}},
        {"0", "0", "5", 5, {0, 0, 6}},
        {"30", "", "x", 10957, {30, 0, 13}},
    };
    for (const Case& c : cases) {
        // Months beyond twelve are accepted. One year and 13 months lead from 14 December 2026
        // back to 14 November 2024.
        const QDate birth = AgeToBirthDate(S(c.years), S(c.months), S(c.days), today);
        EXPECT_EQ(birth.daysTo(today), c.back) << c.years << "/" << c.months;
        // The way back need not give the text that was typed: 13 months turn into another year and
        // one month. A birth five days ago reads as 6 days.
        const AgeParts a = BirthDateToAge(birth, today);
        EXPECT_EQ(a.years, c.age.years) << c.back;
        EXPECT_EQ(a.months, c.age.months) << c.back;
        EXPECT_EQ(a.days, c.age.days) << c.back;
    }
}

// The yearly record-number series: a counter row per year, never cycling, in n digits; without
// the setting "*" and the next number.
TEST_F(CardIssueTest, RecordNumbers)
{
    {
        // The row for 2026 stands at 6, so the next number is 7.
        db::SaveScope seed(db());
        db().exec(S("INSERT INTO BM_JSQ000 (JSQMC0, DQZ000) VALUES ('BRBLH0_26', 6)"));
        seed.commit();
    }
    const QDate today(2026, 12, 14);
    // Star, two digits of the year, then the counter in five digits, the width used when none is
    // given: 7 becomes *26 and 00007. Each call uses up a number, so the order of these lines
    // matters.
    EXPECT_EQ(NewRecordNo(db(), S("Y"), today), S("*2600007"));
    // The part after the semicolon sets the width. The counter goes on from 7 to 8 in the same
    // yearly row, now with three digits.
    EXPECT_EQ(NewRecordNo(db(), S("Y;3"), today), S("*26008"));
    // A width that is no number falls back to five digits. No row for 27 was seeded, so it is
    // created and begins at 1.
    EXPECT_EQ(NewRecordNo(db(), S("Y;x"), QDate(2027, 1, 2)), S("*2700001")) << "a new year starts its own row";
    const QString plain = NewRecordNo(db(), S("N"), today);
    EXPECT_TRUE(plain.startsWith(u'*'));
    // The call itself moves the counter on, so asking again gives another number even if the first
    // was not used.
    EXPECT_NE(plain, NewRecordNo(db(), S("N"), today));
}

// The window's side of "确定(&Q)" as the rules drive it: what it was asked to read, open and print.
class WindowDeskFake : public CardIssueWindowDesk {
public:
    std::optional<std::pair<QString, QString>> insuranceCard; // what the reader gives; nothing: no card
    std::optional<BoughtCard> bought;                          // what the sale dialog gives; nothing: cancelled
    // Each call in the order it came, with its arguments where a test needs them. Comparing the
    // whole list shows both what was done and that nothing else was.
    QStringList calls;
    // The texts of the two printouts are kept apart, because calls notes just that they were asked
    // for.
    QStringList receipt, overprint;
    bool vipModuleRight(qint64) override { return true; }
    std::optional<Money> walletBalance() override { return std::nullopt; }
    bool readInsuranceCard(QString& cardNo, QString& innerNo) override
    {
        // Noted before the result is decided, so a read that finds no card still shows up in
        // calls. In that case the caller's two strings stay untouched.
        calls << S("readInsuranceCard");
        if (!insuranceCard)
            return false;
        std::tie(cardNo, innerNo) = *insuranceCard;
        return true;
    }
    std::optional<BoughtCard> buyCard() override
    {
        calls << S("buyCard");
        // May be empty, which means that the sale was cancelled.
        return bought;
    }
    // Leaves out the third argument and notes caption and message in the same form as showDbError,
    // so a test finds either by the caption, as in 操作失败:.
    void showForm(const QString& caption, const QString& message, const QString&) override { calls << caption + u':' + message; }
    void showDbError(const QString& caption, const QString& message, const QString&) override { calls << caption + u':' + message; }
    void addToBlacklist(qint64 patientId, const QString& name, const QString& sex) override
    {
        // Name and sex go into one arg call and are replaced together, so a percent sign in the
        // name cannot be taken for a place marker.
        calls << S("blacklist:%1:%2:%3").arg(patientId).arg(name, sex);
    }
    void addToSelfPayInsured(qint64 patientId, const QString& name, const QString& sex) override
    {
        calls << S("selfPayInsured:%1:%2:%3").arg(patientId).arg(name, sex);
    }
    void printDepositReceipt(const QStringList& texts) override
    {
        calls << S("receipt");
        receipt = texts;
    }
    void printFirstPageTemplate(const QString& recordNo) override { calls << S("firstPageTemplate:") + recordNo; }
    void printFirstPageOverprint(const QStringList& fields) override
    {
        calls << S("firstPageOverprint");
        overprint = fields;
    }
    void printRecordCover(const QStringList& f) override { calls << S("cover:") + f.join(u'|'); }
    void printFirstPageFr3(const QString& recordNo) override { calls << S("firstPageFr3:") + recordNo; }
    void submitCitizenInfo(const QString& cardNo) override { calls << S("citizenInfo:") + cardNo; }
};

// Drives ConfirmCardIssue as a whole: check, card, save and what follows, against a window that
// records its calls. The cards and fee rows come from the base fixture.
class CardIssueConfirmTest : public CardIssueTest {
protected:
    // The form is passed by reference, so values completed by the check are still in it
    // afterwards, and tests build expected receipts from it.
    CardIssueConfirmation confirm(CardIssueForm& f, const CardIssueRun& run = {})
    {
        return ConfirmCardIssue(db(), ask, window, settings, f, run, session::loggedInOperator());
    }
    qint64 patients(const QString& name = S("赵建国"))
    {
        return count(S("SELECT COUNT(*) FROM BM_BRXXB0 WHERE BRXM00 = :n"), {{S("n"), name}});
    }
    // Inserts rows, so each name may be given once; to change a value later, a test updates or
    // deletes the row first.
    void parameters(const std::vector<std::pair<const char*, const char*>>& values)
    {
        db::SaveScope save(db());
        for (const auto& [name, value] : values)
            db().exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES (:n, :v, '999')"), {{S("n"), S(name)}, {S("v"), S(value)}});
        save.commit();
        // Built anew after the commit, so that it is made from the rows just written.
        session::gParameter = std::make_unique<session::Tparameter>(db(), S("4"));
    }
    WindowDeskFake window;
};

// The insurance card read at the save: no card read stops with the reader's words and "0" for the
// card; a card free in the stock is asked about (No stops before any row); a card not in stock
// goes into it with the save and to the patient.
TEST_F(CardIssueConfirmTest, TheInsuranceCardIsReadAtTheSave)
{
    struct Case {
        const char* name;
        std::optional<std::pair<QString, QString>> card;
        std::optional<Answer> answer;
        // Whether the patient is saved. The form check passes in all four rows, so a false here is
        // a stop that comes after it.
        bool saved;
        const char* cardNo;   // what the card edit shows after; "" unchanged
        const char* words;
    };
    const Case cases[] = {
        {"no card read", std::nullopt, std::nullopt, false, "0", "请核对医保卡类是否设置正确后再重新读卡！"},
        {"in stock, No", std::pair{S("66919001"), S("66919001")}, Answer::No, false, "", "医保卡号:66919001已入库登记,是否继续?"},
        {"in stock, Yes", std::pair{S("66919001"), S("66919001")}, Answer::Yes, true, "66919001", "医保卡号:66919001已入库登记,是否继续?"},
        {"not in stock", std::pair{S(" YB0054321 "), S("CHIP0054321")}, std::nullopt, true, "YB0054321", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ask.clear();
        window.calls.clear();
        // One row gives the card number with blanks around it; the expected number has none.
        window.insuranceCard = c.card;
        // A case with its own answer uses it for the question. A case with words but no answer
        // needs an Ok for the plain message. With neither, no box is expected.
        if (c.answer)
            ask.answer(*c.answer);
        else if (*c.words)
            ask.answer(Answer::Ok);
        CardIssueForm f = insured();
        // A name and a record number for each case, Y0001 to Y0004, so one saved patient does not
        // get in the way of the next and the count by name is exact.
        f.name = S("钱医保%1").arg(++n);
        f.recordNo = S("Y000%1").arg(n);
        const CardIssueConfirmation done = confirm(f);
        EXPECT_TRUE(done.check.passed);
        EXPECT_EQ(done.saved, c.saved);
        // An empty expected number means that the card edit keeps what it showed, which is the
        // case when the user says No.
        EXPECT_EQ(done.cardNoChanged, *c.cardNo != 0);
        if (*c.cardNo) {
            EXPECT_EQ(done.cardNo, S(c.cardNo));
        }
        // The password is cleared only when no card was read at all. Saying No to a card in stock
        // leaves it.
        EXPECT_EQ(done.passwordCleared, !c.card);
        if (*c.words) {
            ASSERT_FALSE(ask.shown().empty());
            EXPECT_EQ(ask.shown().front().text, S(c.words));
        } else {
            EXPECT_TRUE(ask.shown().empty());
        }
        // A stop has to leave no patient behind, and the save must not remain open either.
        EXPECT_EQ(patients(f.name), c.saved ? 1 : 0);
        EXPECT_FALSE(db().inSave());
        if (c.saved) {
            const QString card = done.cardNo;
            const db::Row r = db().query(S("SELECT ZT0000, BRID00, ICKNBH FROM IC_YHXX00 WHERE ICKH00 = :kh"), {{S("kh"), card}}).first();
            EXPECT_EQ(r.str(u"ZT0000"), S("1"));
            // The card has to point to the patient of this very confirmation, not just be marked
            // as given out.
            EXPECT_EQ(r.integer(u"BRID00"), done.outcome.patientId);
            EXPECT_EQ(r.str(u"ICKNBH").trimmed(), c.card->second.trimmed());
        }
    }
    // A card the insured kind stocked already is given out without a second read.
    window.calls.clear();
    // Back to the record number A0001, which the loop above did not use.
    CardIssueForm f = insured();
    CardIssueRun run;
    run.readInsuranceCardAtSave = false;
    // The second seeded card, as the first one was given out in the loop.
    run.stockedInsuranceCardNo = S("66919002");
    const CardIssueConfirmation done = confirm(f, run);
    ASSERT_TRUE(done.saved);
    EXPECT_FALSE(window.calls.contains(S("readInsuranceCard")));
    EXPECT_EQ(done.cardNo, S("66919002"));
    EXPECT_EQ(db().queryValue(S("SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00 = '66919002'")).toInt(), done.outcome.patientId);
}

// A sold card: a cancelled sale stops with "0" for the card; a citizen card is refused where the
// desk takes none (not with the railway exchange); a sold card goes to the patient.
TEST_F(CardIssueConfirmTest, ASoldCardAndTheCitizenCardsRefusal)
{
    settings.citizenCardRefused = true;
    // With length 4 both seeded cards, 66919001 and 66919002, fall under the prefix and count as
    // citizen cards.
    settings.healthCardPrefix = S("6691");
    settings.healthCardPrefixLen = 4;
    struct Case {
        const char* name;
        std::optional<WindowDeskFake::BoughtCard> bought;
        // The railway exchange lifts the refusal: the third case sells a card with the same prefix
        // and is saved.
        bool railway;
        bool saved;
        const char* words;
    };
    const Case cases[] = {
        {"cancelled", std::nullopt, false, false, ""},
        {"citizen card", WindowDeskFake::BoughtCard{S("66919001"), S("1")}, false, false, "该卡类型为市民卡,不能在此处进行建卡登记！"},
        {"citizen card, railway", WindowDeskFake::BoughtCard{S(" 66919001 "), S("123456")}, true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ask.clear();
        if (*c.words)
            ask.answer(Answer::Ok);
        // An empty value here makes the fake report a cancelled sale.
        window.bought = c.bought;
        // The same patient and record number serve all cases, which works because only the last
        // one is saved.
        CardIssueForm f = selfPaying();
        CardIssueRun run;
        run.railway = c.railway;
        const CardIssueConfirmation done = confirm(f, run);
        EXPECT_EQ(done.saved, c.saved);
        EXPECT_EQ(patients(), c.saved ? 1 : 0);
        if (!c.bought) {
            // A cancelled sale resets the card edit and the password, so no number from an earlier
            // try stays in the window.
            EXPECT_EQ(done.cardNo, S("0"));
            EXPECT_TRUE(done.passwordCleared);
        }
        if (*c.words) {
            ASSERT_EQ(ask.shown().size(), 1u);
            EXPECT_EQ(ask.last().caption, session::appTitle());
            EXPECT_EQ(ask.last().text, S(c.words));
            EXPECT_EQ(ask.last().icon, Icon::Warning);
            // On a refusal the card edit is left as it was, unlike after a cancelled sale.
            EXPECT_FALSE(done.cardNoChanged);
        }
        if (c.saved) {
            // The blanks around the sold number are removed before it is looked up and shown.
            EXPECT_EQ(done.cardNo, S("66919001"));
            const db::Row card = db().query(S("SELECT BRID00, ICKMMH FROM IC_YHXX00 WHERE ICKH00 = '66919001'")).first();
            EXPECT_EQ(card.integer(u"BRID00"), done.outcome.patientId);
            // The password comes from the sale dialog and has to reach the card row as a hash that
            // verifies.
            EXPECT_TRUE(VerifyCardPassword(card.str(u"ICKMMH"), false, S("123456")));
        }
    }
}

// A failed check stops before any card is read or sold; a refused save shows the error form.
TEST_F(CardIssueConfirmTest, AFailedCheckOrSaveStopsThere)
{
    CardIssueForm f = selfPaying();
    f.deposit = S("-1");
    // A card is ready for sale, so an empty call list proves that the sale was not started and not
    // just that it failed.
    window.bought = WindowDeskFake::BoughtCard{S("66919001"), QString()};
    CardIssueConfirmation done = confirm(f);
    EXPECT_FALSE(done.check.passed);
    EXPECT_FALSE(done.saved);
    EXPECT_TRUE(window.calls.isEmpty()) << window.calls.join(u',').toStdString();

    // A card sold twice: the procedure refuses the second patient.
    f = selfPaying();
    // Gives out card 66919001. The window keeps offering the same one, which sets up the second
    // sale.
    ASSERT_TRUE(confirm(f).saved);
    window.calls.clear();
    f = selfPaying();
    // Name and record number are changed so that the card is the single cause for the refusal.
    f.name = S("孙二");
    f.recordNo = S("A0002");
    done = confirm(f);
    EXPECT_TRUE(done.check.passed);
    EXPECT_FALSE(done.saved);
    // Two entries: the sale, and then the error form. No receipt, list or print may follow a
    // refused save.
    ASSERT_EQ(window.calls.size(), 2) << window.calls.join(u',').toStdString();
    EXPECT_TRUE(window.calls.at(1).startsWith(S("操作失败:"))) << window.calls.at(1).toStdString();
    EXPECT_EQ(patients(S("孙二")), 0);
}

// After the save: the patient lists, the deposit's receipt, the record book and the citizen
// information, each as its parameter and the form ask.
TEST_F(CardIssueConfirmTest, WhatFollowsTheSave)
{
    // Here the deposit is in cash and the patient not insured. The last parameter is on, yet no
    // citizenInfo is expected, since that goes out for insured patients.
    parameters({{"SF_BRJKSFQYHMD", "Y"}, {"SF_MZBLH0", "1"}, {"SF_MZBLSYGS", "1"}, {"SF_YBBRJKXXSFSC", "Y"}});
    window.bought = WindowDeskFake::BoughtCard{S("66919001"), QString()};
    CardIssueForm f = selfPaying();
    f.blacklist = true;
    f.selfPayInsuredPending = true;
    f.marital = S("已婚");
    CardIssueRun run;
    // With format "1" the overprint depends on this tick.
    run.recordBookTicked = true;
    const CardIssueConfirmation done = confirm(f, run);
    ASSERT_TRUE(done.saved);
    const QString id = QString::number(done.outcome.patientId);
    // The order is part of the check: the card is sold before the save, then come the two patient
    // lists, the deposit receipt and last the record book.
    EXPECT_EQ(window.calls, (QStringList{S("buyCard"), S("blacklist:") + id + S(":赵建国:男"),
                                         S("selfPayInsured:") + id + S(":赵建国:男"), S("receipt"), S("firstPageOverprint")}));
    EXPECT_TRUE(done.selfPayInsuredListed);
    // The receipt has to be built from the sold card's number and the outcome of this save.
    EXPECT_EQ(window.receipt, CardIssueReceiptTexts(db(), f, done.outcome, S("66919001")));
    // Record number, name, sex, age in years and marital status, in the order of the printed page;
    // the last two are empty with this form.
    EXPECT_EQ(window.overprint, (QStringList{S("A0001"), S("赵建国"), S("男"), S("46"), S("已婚"), QString(), QString()}));

    // An insured patient: no self-pay entry, his citizen information goes out; no box ticked, no
    // record book; format "2" prints the first page from its file, any other the record-book label.
    struct Case {
        const char* format;
        bool ticked;
        const char* print;   // "" none
    };
    const Case cases[] = {{"1", false, ""}, {"0", true, "cover:周医保%1|男|1980年05月06日|B000%1||"}, {"2", true, "firstPageFr3:B000%1"}, {"2", false, ""}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        {
            db::SaveScope save(db());
            // The row exists since the call of parameters above, so it is updated and not inserted
            // again.
            db().exec(S("UPDATE XT_XTCS00 SET VALUE0 = :v WHERE NAME00 = 'SF_MZBLSYGS'"), {{S("v"), S(c.format)}});
            save.commit();
            // Without a new object the next confirmation might still work with the format of the
            // previous case.
            session::gParameter = std::make_unique<session::Tparameter>(db(), S("4"));
        }
        window.calls.clear();
        ++n;
        // A card number of its own for each round, not yet in stock, so no question comes up and
        // the save stocks it.
        window.insuranceCard = std::pair{S("YB00777%1").arg(n), S("CHIP%1").arg(n)};
        CardIssueForm g = insured();
        g.name = S("周医保%1").arg(n);
        g.recordNo = S("B000%1").arg(n);
        // Set on purpose although the patient is insured; the last line of the loop shows that it
        // has no effect on him.
        g.selfPayInsuredPending = true;
        // Without a deposit there is no receipt, so none appears in the expected calls.
        g.deposit = S("0");
        g.recordBookFee = false;   // no fee, so no deposit needed
        CardIssueRun r;
        r.recordBookTicked = c.ticked;
        const CardIssueConfirmation d = confirm(g, r);
        ASSERT_TRUE(d.saved) << d.outcome.message.toStdString() << d.outcome.detail.toStdString();
        // The list grows in the order of the real calls: the card is read first, the record book
        // printed if there is one, and the citizen information sent last.
        QStringList expected{S("readInsuranceCard")};
        if (*c.print)
            expected << S(c.print).arg(n);
        expected << S("citizenInfo:YB00777%1").arg(n);
        EXPECT_EQ(window.calls, expected);
        EXPECT_FALSE(d.selfPayInsuredListed);
    }
}

// What follows a save of the record book: nothing unless the outpatient record is numbered; the
// site's own template first; else by format, the overprint and the first-page file only for a
// ticked box, the label for any other format, and for the first-page format too on a desk that
// has not that file.
TEST_F(CardIssueConfirmTest, TheRecordBookPrintedByItsParametersAndTheDesksFormats)
{
    parameters({{"SF_MZBLH0", "1"}, {"SF_PRINTBLSYZDY", "0"}, {"SF_MZBLSYGS", "1"}});
    // Changes all three parameters together, so no value is left over from the row before. The
    // rows themselves come from the call of parameters above.
    const auto set = [this](const char* numbered, const char* custom, const char* format) {
        db::SaveScope save(db());
        for (auto [name, value] : {std::pair{"SF_MZBLH0", numbered}, std::pair{"SF_PRINTBLSYZDY", custom}, std::pair{"SF_MZBLSYGS", format}})
            db().exec(S("UPDATE XT_XTCS00 SET VALUE0 = :v WHERE NAME00 = :n"), {{S("v"), S(value)}, {S("n"), S(name)}});
        save.commit();
        // ChooseRecordBookPrint gets no database, just the tick and the formats, so the changed
        // parameters reach it through this global.
        session::gParameter = std::make_unique<session::Tparameter>(db(), S("4"));
    };
    using enum RecordBookPrint;
    // The rows follow the order of the decisions: numbering off wins over everything, then the
    // site's template, then the format.
    struct Case {
        const char* numbered;
        const char* custom;
        const char* format;
        bool ticked;
        RecordBookPrint all;              // a desk with every format
        // Differs from the column before it in the two rows of format "2". The label that replaces
        // the file does not depend on the tick, so the unticked row changes from None to Cover.
        RecordBookPrint noFirstPageFile;  // a desk without the first page from its file
    };
    const Case cases[] = {
        {"0", "1", "2", true, None, None},
        {"1", "1", "2", true, Template, Template},
        {"1", "0", "1", true, Overprint, Overprint},
        {"1", "0", "1", false, None, None},
        {"1", "0", "0", false, Cover, Cover},
        {"1", "0", "2", true, FirstPageFile, Cover},
        {"1", "0", "2", false, None, Cover},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.numbered) + c.custom + c.format + (c.ticked ? " ticked" : ""));
        set(c.numbered, c.custom, c.format);
        EXPECT_EQ(ChooseRecordBookPrint(c.ticked, RecordBookFormats::All), c.all);
        EXPECT_EQ(ChooseRecordBookPrint(c.ticked, RecordBookFormats::NoFirstPageFile), c.noFirstPageFile);
    }
}

// What the card desk shows when it opens, by each value of its parameters that changes it.
TEST_F(CardIssueConfirmTest, TheDeskShowsWhatItsParametersOffer)
{
    struct Case {
        const char* name;
        const char* value;
        // A pointer to member, so one table can test different fields of the loaded settings.
        bool CardIssueSettings::*field;
        bool expected;
    };
    // The empty value shows each parameter's default: printing the record book is offered unless
    // the value is N, while the blacklist is offered just with a Y. The " Y" row shows that a
    // leading blank is ignored.
    const Case cases[] = {
        {"SF_SFDYMZBL", "N", &CardIssueSettings::recordBookPrintOffered, false},
        {"SF_SFDYMZBL", "Y", &CardIssueSettings::recordBookPrintOffered, true},
        {"SF_SFDYMZBL", "", &CardIssueSettings::recordBookPrintOffered, true},
        {"SF_BRNLSFXSDY", "Y", &CardIssueSettings::ageInParts, true},
        {"SF_BRNLSFXSDY", "N", &CardIssueSettings::ageInParts, false},
        {"SF_JK_YDSBK", " Y", &CardIssueSettings::otherPlaceCardOffered, true},
        {"SF_JK_YDSBK", "N", &CardIssueSettings::otherPlaceCardOffered, false},
        {"SF_BRJKSFQYHMD", "Y", &CardIssueSettings::blacklistOffered, true},
        {"SF_BRJKSFQYHMD", "", &CardIssueSettings::blacklistOffered, false},
        {"SF_MZJKSFXSBYZGJK", "N", &CardIssueSettings::staffInsuredOffered, false},
        {"SF_MZJKSFXSBYZGJK", "Y", &CardIssueSettings::staffInsuredOffered, true},
        {"SF_SFMRDYFW", "Y", &CardIssueSettings::noDefaultArea, true},
        {"SF_SFMRDYFW", "N", &CardIssueSettings::noDefaultArea, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        {
            // The inner block ends this scope before parameters opens its own.
            db::SaveScope save(db());
            // Takes away the row of the previous case, since parameters inserts and several cases
            // share a name.
            db().exec(S("DELETE FROM XT_XTCS00 WHERE NAME00 = :n"), {{S("n"), S(c.name)}});
            save.commit();
        }
        parameters({{c.name, c.value}});
        // The settings are loaded anew for each row, and the member pointer picks the one field
        // the row is about.
        EXPECT_EQ(CardIssueSettings::load().*c.field, c.expected);
    }

    // Both are process-wide values that outlive the test, so they are kept and put back below. The
    // checks in between are EXPECT, which lets the code run on to that point after a failure.
    const QString receipts = session::chargeParameters.numberBooks.autoReceiptNo, reader = session::gUseIdCardReader;
    // "1 " with a trailing blank still counts as on.
    for (const auto& [autoReceipt, fromBook] : {std::pair{"1 ", true}, std::pair{"0", false}}) {
        session::chargeParameters.numberBooks.autoReceiptNo = S(autoReceipt);
        EXPECT_EQ(CardIssueSettings::load().receiptFromBook, fromBook) << autoReceipt;
    }
    for (const auto& [used, shown] : {std::pair{"Y", true}, std::pair{"N", false}}) {
        session::gUseIdCardReader = S(used);
        EXPECT_EQ(CardIssueSettings::load().idCardReader, shown) << used;
    }
    session::chargeParameters.numberBooks.autoReceiptNo = receipts;
    session::gUseIdCardReader = reader;

    // A fresh object that hides the fixture member of the same name, so that just the rule set
    // below has an effect.
    CardIssueSettings settings;
    // The marks depend on the third character of the rule: "YNN" has one, "YN" and "Y" do not.
    // This agrees with the check, which demands occupation and province under "YNN".
    for (const auto& [rule, marked] : {std::pair{"YNN", true}, std::pair{"YN", false}, std::pair{"Y", false}}) {
        settings.addressRule = S(rule);
        EXPECT_EQ(settings.occupationAndProvinceMarked(), marked) << rule;
    }
}

} // namespace
} // namespace his::cards
