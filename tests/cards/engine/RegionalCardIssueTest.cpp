// The regional card window's new patient: its checks in their order, the staff card numbers, the
// nation codes, the save with a blank card and its card fee, and the insurance card as the visit card.
#include "cards/engine/RegionalCardIssue.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "session/LoginValues.h"
#include "support/EngineFixtures.h"

#include "platform/db/StoredProc.h"
#include <gtest/gtest.h>
#include <functional>

namespace his::cards {
namespace {

// Answers every question with the given answer and keeps what was asked.
class FixedAsk : public Ask {
public:
    // Yes carries a form through the closing confirmation; a test may change the reply between
    // calls.
    Answer reply = Answer::Yes;
    QStringList asked;
    // Only the text is kept; caption, icon, buttons and the default answer are ignored, so this
    // class cannot check them.
    Answer message(const QString&, const QString& text, Icon, Buttons, Answer) override
    {
        asked << text;
        return reply;
    }
    std::optional<QString> input(const QString&, const QString&, const QString&, bool) override { return std::nullopt; }
};

class RegionalCardIssueTest : public test::EngineDbTest {
protected:
    // Puts the operator into the session and the master data into the database. The tests count on
    // these values: fee class 3 with its centre 市医保, the card fee item at 5 yuan, and two blank
    // cards in stock.
    void SetUp() override
    {
        EngineDbTest::SetUp();
        // The tests hand the operator to the save through session::loggedInOperator(); the id 1001
        // is looked for later in the payment row.
        session::gOperatorId = 1001;
        session::gOperatorName = S("王收费");
        session::gDepartmentId = 101;
        db::SaveScope save(db());
        // Only the first element spells out std::pair. It fixes the element type as a pair of int
        // and const char*, and the braced elements after it convert to that.
        for (const auto& [id, name] : {std::pair{1, "自费"}, {3, "医保"}, {7, "省公医门诊"}, {8, "职工"}})
            db().exec(S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00, SFYX00) VALUES (:id, :mc, 'Y')"), {{S("id"), id}, {S("mc"), S(name)}});
        db().exec(S("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00) VALUES ('0', 1, '非医保'), ('1', 3, '市医保')"));
        db().exec(S("INSERT INTO BM_BRJFLB (JFLBID, JFLBMC, SYBZ00) VALUES (0, '现金结算', '1'), (1, '门诊预交金', '1')"));
        db().exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00) VALUES (990002, '诊疗卡', 5)"));
        db().exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('IC_SFDM', '990002', '999')"));
        db().exec(S("INSERT INTO XT_MZ0000 (MC0000, DM0000) VALUES ('汉族', '01'), ('回族', '03')"));
        // Both cards start blank with ZT0000 '0'. They differ in ICKJE0: 66929001 carries a fee of
        // 5, 66929002 none, and the fee tests rest on that difference.
        db().exec(S("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, KLDH00, ZT0000, ICKLB0, ICKJE0) VALUES ('66929001', '66929001', 'CK', '0', '0', 5), "
                    "('66929002', '66929002', 'CK', '0', '0', 0)"));
        save.commit();
    }
    // A typed self-paying adult with card 66929001 and no deposit.
    RegionalCardForm typed()
    {
        RegionalCardForm r;
        // f refers to r.base, so the lines below fill the part of r that it shares with the plain
        // card issue form.
        CardIssueForm& f = r.base;
        f.name = S("林小梅");
        f.sex = S("女");
        f.birthDate = QDate(1990, 3, 4);
        f.recordNo = S("GZ0001");
        f.feeClass = S("自费");
        f.insuranceCategory = S("非医保");
        f.accountClass = S("门诊预交金");
        f.contactPhone = S("13800001111");
        f.certNo = S("440101199003040026");
        f.buyCard = true;
        r.cardNo = S("66929001");
        // The age is a text of its own beside the birth date; the age cases below change only this
        // field and leave birthDate as it is.
        r.age = S("36");
        // The check compares the typed fee class and account class with these lists, so 特约 and 住院
        // are refused below because they are not in them.
        r.feeClasses = QStringList{S("自费"), S("医保"), S("省公医门诊"), S("职工")};
        r.accountClasses = QStringList{S("门诊预交金")};
        return r;
    }
    qint64 count(const QString& sql, const db::Params& p = {}) { return db().queryValue(sql, p).toInt(); }
    RegionalCardSettings settings;
    FixedAsk yes;
};

TEST_F(RegionalCardIssueTest, ChecksRefuseInTheirOrderWithTheirWords)
{
    struct Case {
        const char* name;
        // Each case spoils a form that would otherwise pass, in the form, in the settings or in
        // both, so the refusal can be traced to that one change.
        std::function<void(RegionalCardForm&, RegionalCardSettings&)> change;
        const char* text;
        const char* focus;
        const char* caption;
    } cases[] = {
        {"card blank", [](auto& r, auto&) { r.cardNo.clear(); }, "请输入病人的就诊卡号！", "edICKH00", "提示"},
        {"card 0", [](auto& r, auto&) { r.cardNo = S("0"); }, "请输入病人的就诊卡号！", "edICKH00", "提示"},
        {"card typed", [](auto& r, auto& s) { s.manualCardNo = false; r.cardSwiped = false; }, "您所输入的卡号非法,系统要求从读卡器中读取!", "edICKH00", "非法卡号"},
        {"fee class not listed", [](auto& r, auto&) { r.base.feeClass = S("特约"); }, "请所输入的费别不是有效的费别,请重新输入!", "edBRFBMC", "提示"},
        {"insured without card", [](auto& r, auto&) { r.base.feeClass = S("医保"); }, "病人费别输入非法,您所输入的是医保类别,但没有医保卡号相对应!", "edBRFBMC", "提示"},
        {"deposit not a number", [](auto& r, auto&) { r.base.deposit = S("1x"); }, "您所输入的现金的金额应该是数值型数据!", "edYJJE00", "提示"},
        {"deposit below a fen", [](auto& r, auto&) { r.base.deposit = S("5.005"); }, "您所输入的现金的金额应该是数值型数据!", "edYJJE00", "提示"},
        {"deposit below 0", [](auto& r, auto&) { r.base.deposit = S("-0.01"); }, "您所输入的预交金额不合法,请重新输入!", "edYJJE00", "提示"},
        {"account class unknown", [](auto& r, auto&) { r.base.accountClass = S("住院"); }, "请所输入的不是有效的账户类别,请重新输入!", "edJFLBMC", "提示"},
        {"deposit without account class", [](auto& r, auto&) { r.base.accountClass.clear(); r.base.deposit = S("10"); }, "请先输入账户类别!", "edJFLBMC", "提示"},
        {"deposit without card", [](auto& r, auto&) { r.base.buyCard = false; r.base.deposit = S("10"); },
         "提示:本系统运行要求只有持卡病人才能交预交金,该病人有交预交金,请进行分配病人新卡号!", "ckBuyCard", "提示"},
        {"transfer without number", [](auto& r, auto&) { r.base.payKind = PayKind::Transfer; }, "请输入转账号或支票号!", "edZPH000", "提示"},
        {"省公医 without employer", [](auto& r, auto&) { r.base.feeClass = S("省公医门诊"); }, "省、市公费病人工作单位不能为空!", "edTYDWMC", "提示"},
        {"age 13 without contact", [](auto& r, auto&) { r.age = S("13"); }, "年龄小于14岁，联系人不能为空!", "edBRLXXM", "提示"},
        {"age 150", [](auto& r, auto&) { r.age = S("150"); r.base.contactName = S("林父"); }, "系统设置年龄不能大于等于150岁，请重新输入病人年龄!", "edBRLL00_2", "提示"},
    };
    for (const Case& c : cases) {
        RegionalCardForm r = typed();
        // Form and settings are fresh copies in each round; a change such as manualCardNo = false
        // must not reach the next case.
        RegionalCardSettings s = settings;
        c.change(r, s);
        const CheckOutcome o = CheckRegionalCardIssue(db(), yes, s, r);
        EXPECT_FALSE(o.passed) << c.name;
        EXPECT_EQ(o.text, S(c.text)) << c.name;
        // focus names the input field that belongs to the refusal, so text and field are checked
        // as a pair.
        EXPECT_EQ(o.focus, S(c.focus)) << c.name;
        EXPECT_EQ(o.caption, S(c.caption)) << c.name;
    }
    // The edges that pass: age 14 without contact, 149 with one, the employer given.
    struct Pass {
        const char* name;
        std::function<void(RegionalCardForm&)> change;
    } passes[] = {{"age 14", [](auto& r) { r.age = S("14"); }},
                  {"age 149", [](auto& r) { r.age = S("149"); }},
                  {"省公医 with employer", [](auto& r) { r.base.feeClass = S("省公医门诊"); r.base.unitName = S("省交通厅"); }}};
    for (const Pass& p : passes) {
        RegionalCardForm r = typed();
        p.change(r);
        // A form that meets no refusal still ends in the confirmation question, which yes answers.
        // At 14 no contact is demanded, though 13 needs one, and 149 is accepted where 150 is not.
        EXPECT_TRUE(CheckRegionalCardIssue(db(), yes, settings, r).passed) << p.name;
    }
}

TEST_F(RegionalCardIssueTest, AConfirmedFormIsCompletedAndADuplicateIsAskedAbout)
{
    RegionalCardForm r = typed();
    // A lone "*" asks for a generated record number. The check writes it back into the form, still
    // starting with "*" but longer, so the caller must go on with this same form object.
    r.base.recordNo = S("*");
    r.base.insuranceCategory.clear();
    r.base.certKind.clear();
    r.base.receiptSerial.clear();
    ASSERT_TRUE(CheckRegionalCardIssue(db(), yes, settings, r).passed);
    // One question and no other: filling in the blank fields happens without asking.
    EXPECT_EQ(yes.asked, QStringList{S("请确认您所输入的信息是否正确?")});
    EXPECT_TRUE(r.base.recordNo.startsWith(u'*') && r.base.recordNo.size() > 1);
    EXPECT_EQ(r.base.insuranceCategory, S("非医保"));
    EXPECT_EQ(r.base.certKind, S("身份证"));
    EXPECT_EQ(r.base.receiptSerial, S("0"));
    // Saved once; the same name with the same contact phone is asked about, and No ends the save.
    RegionalCardForm first = typed();
    CardIssueInput in;
    in.cardNo = S("66929002");
    // The save is called directly, without the check before it, to put a first patient with this
    // name and phone into the database.
    ASSERT_TRUE(SaveRegionalCardIssue(db(), yes, first, in, session::loggedInOperator()).saved);
    RegionalCardForm again = typed();
    // A record number of its own keeps the second form from clashing on that field, which leaves
    // the duplicate question as the reason for the stop.
    again.base.recordNo = S("GZ0002");
    yes.asked.clear();
    yes.reply = Answer::No;
    // "No" to the confirmation ends first; the duplicate question needs a Yes there.
    class Sequence : public Ask {
    public:
        QStringList asked;
        Answer message(const QString&, const QString& text, Icon, Buttons, Answer) override
        {
            asked << text;
            // The answer depends on the text: Yes to the confirmation, so that the check goes on,
            // and No only to the question containing 已建卡.
            return text.contains(u"已建卡") ? Answer::No : Answer::Yes;
        }
        std::optional<QString> input(const QString&, const QString&, const QString&, bool) override { return std::nullopt; }
    } seq;
    const CheckOutcome o = CheckRegionalCardIssue(db(), seq, settings, again);
    EXPECT_FALSE(o.passed);
    // The stop came from a question the user had already answered, and the outcome marks this with
    // shown.
    EXPECT_TRUE(o.shown);
    EXPECT_EQ(seq.asked.last(), S("该病人已建卡，是否继续？？"));
}

TEST_F(RegionalCardIssueTest, StaffCardsNationsAndBirthDates)
{
    RegionalCardSettings on;
    on.staffCardPrefix = true;
    const QString refusal = S("该病人是职工病人,职工病人的诊疗卡卡号必须以888开头,该卡号不是以888开头!");
    // An empty result means no refusal. A refusal needs all three together: the setting switched
    // on, the fee class 职工, and a number that does not begin with 888. The three lines after it
    // vary these in turn.
    EXPECT_EQ(StaffCardNoRefusal(on, S("职工"), S("888001")), QString());
    EXPECT_EQ(StaffCardNoRefusal(on, S("职工"), S("66929001")), refusal);
    EXPECT_EQ(StaffCardNoRefusal(settings, S("职工"), S("66929001")), QString());
    EXPECT_EQ(StaffCardNoRefusal(on, S("自费"), S("66929001")), QString());
    EXPECT_EQ(NationNameFromCode(db(), S("03")), S("回族"));
    // A code the table does not hold falls back to 汉族.
    EXPECT_EQ(NationNameFromCode(db(), S("99")), S("汉族"));
    // NationNames() takes no connection and gives 56 names although the fixture inserts only two
    // nations, so this list does not depend on XT_MZ0000.
    EXPECT_EQ(NationNames().size(), 56);
    EXPECT_TRUE(NationNames().contains(S("崩龙族")));
    // 29 February has no counterpart in 2023, so the date moves back to the 28th and not on to 1
    // March.
    EXPECT_EQ(BirthDateYearsBack(1, QDate(2024, 2, 29)), QDate(2023, 2, 28));
    EXPECT_EQ(BirthDateYearsBack(30, QDate(2026, 12, 16)), QDate(1996, 12, 16));
}

// A typed patient with a blank card that carries a fee: patient, card and cash-settlement account
// in one save; the fee is settled at once and its amount is what the cashier collects.
TEST_F(RegionalCardIssueTest, ATypedPatientWithACardFee)
{
    RegionalCardForm r = typed();
    r.base.publicFeeNo = S("GF123");
    r.base.priorityFlag = S("1");
    CardIssueInput in;
    in.cardNo = S("66929001");
    const CardIssueOutcome out = SaveRegionalCardIssue(db(), yes, r, in, session::loggedInOperator());
    ASSERT_TRUE(out.saved) << out.message.toStdString();
    const db::Row p = db().query(S("SELECT BRID00, BRGFZH, SFYXJB FROM BM_BRXXB0 WHERE BRBLH0 = 'GZ0001'")).first();
    EXPECT_EQ(p.integer(u"BRID00"), out.patientId);
    EXPECT_EQ(p.str(u"BRGFZH"), S("GF123"));
    EXPECT_EQ(p.str(u"SFYXJB"), S("1"));
    // The blank card was taken from stock: its state went from '0' to '1' and it now carries the
    // new patient's id.
    EXPECT_EQ(count(S("SELECT COUNT(*) FROM IC_YHXX00 WHERE ICKH00 = '66929001' AND ZT0000 = '1' AND BRID00 = :b"), {{S("b"), out.patientId}}), 1);
    // The form names the account class 门诊预交金, yet the fee brings an account of class 0, the cash
    // settlement.
    EXPECT_EQ(count(S("SELECT COUNT(*) FROM SF_BRZHXX WHERE BRID00 = :b AND JFLBID = 0"), {{S("b"), out.patientId}}), 1);
    ASSERT_GT(out.settlementNo, 0);
    const std::optional<Money> fee = CardFeeToCollect(db(), out.settlementNo);
    // fee is dereferenced on the next line, so the test has to stop here if there is none.
    ASSERT_TRUE(fee);
    EXPECT_EQ(CardFeeCollectText(*fee), S("恭喜,门诊病人建卡登记操作成功! 请向病人收取现金: 5.00 元"));
    // The fee row carries the settlement number in JZDH00, which shows that the fee was settled
    // within the save and not left open.
    EXPECT_EQ(count(S("SELECT COUNT(*) FROM SF_BRFY00 WHERE BRID00 = :b AND JZDH00 = :j"), {{S("b"), out.patientId}, {S("j"), out.settlementNo}}), 1);
    // A card without a fee settles nothing.
    RegionalCardForm free = typed();
    free.base.name = S("林小兰");
    free.base.recordNo = S("GZ0003");
    CardIssueInput none;
    none.cardNo = S("66929002");
    const CardIssueOutcome second = SaveRegionalCardIssue(db(), yes, free, none, session::loggedInOperator());
    ASSERT_TRUE(second.saved);
    // The fee item still costs 5 yuan, but card 66929002 has ICKJE0 0, so it is the card's own
    // amount that decides whether anything is settled. The settlement number 0 stands for "none",
    // and CardFeeToCollect answers it with no value.
    EXPECT_EQ(second.settlementNo, 0);
    EXPECT_FALSE(CardFeeToCollect(db(), second.settlementNo));
}

// The card fee taken in cash has its payment row and, from the operator's invoice book, its
// invoice: the cashier's hand-in counts the 5.00 in the drawer.
TEST_F(RegionalCardIssueTest, ACardFeeTakenInCashHasItsRowItsInvoiceAndReachesTheHandIn)
{
    {
        // This scope ends with the inner block, before the save under test begins; a second scope
        // of the same name follows for the hand-in.
        db::SaveScope save(db());
        db().exec(S("INSERT INTO BM_YGBM00 (YGBH00, ZWXM00, XKH000) VALUES (1001, '王收费', 'wsf')"));
        db().exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('XT_JKTQSJ', '0', '999')"));
        // The book belongs to user 1001 and runs from 000300 to 000399 with 000300 as its current
        // number, so the first invoice drawn from it must be 000300.
        db().exec(S("INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJDQH0, PJQSH0, PJZZH0) "
                    "VALUES (1, '1001', 'Y', '1', '000300', '000300', '000399')"));
        save.commit();
    }
    CardIssueInput in;
    in.cardNo = S("66929001");
    const CardIssueOutcome out = SaveRegionalCardIssue(db(), yes, typed(), in, session::loggedInOperator());
    ASSERT_TRUE(out.saved) << out.message.toStdString();
    ASSERT_GT(out.settlementNo, 0);
    const db::ResultSet paid = db().query(S("SELECT ZFFS00, JFJE00, JFBZ00, JFCZY0, JFLBID FROM SF_BRJFB0 WHERE JZDH00 = :j"),
                                          {{S("j"), out.settlementNo}});
    // Exactly one payment row for the settlement; the checks below read first() and would miss a
    // second one.
    ASSERT_EQ(paid.size(), 1);
    EXPECT_EQ(paid.first().integer(u"ZFFS00"), 1);
    EXPECT_EQ(paid.first().money(u"JFJE00"), Money::fromYuan(5));
    EXPECT_EQ(paid.first().str(u"JFBZ00"), S("0"));
    EXPECT_EQ(paid.first().integer(u"JFCZY0"), 1001);
    // The settlement's PJH000 leads to the invoice row through FZPJH0, and PJXH00 there is the
    // printed number; trimmed() takes off blanks that may surround it.
    EXPECT_EQ(db().queryValue(S("SELECT B.PJXH00 FROM SF_JZB000 A JOIN SF_PJSYQK B ON A.PJH000 = B.FZPJH0 WHERE A.JZDH00 = :j"),
                              {{S("j"), out.settlementNo}})
                  .toString()
                  .trimmed(),
              S("000300"));

    db::SaveScope save(db());
    db::StoredProc hand(db(), S("SP_SF_JKB000_REG000_YJ"));
    hand.set(S("AS_JSRQ00"), S("20261214"));
    hand.set(S("AS_JSSJ00"), S("09:30:00"));
    hand.set(S("AD_CZY000"), 1001);
    hand.set(S("AS_CZYXM0"), S("王收费"));
    hand.set(S("AD_SFY000"), 1001);
    hand.set(S("AS_YJJXH0"), S("J1"));
    hand.execProc();
    // The procedure reports failure through AS_YHMSG0, and empty means success. On a message the
    // test leaves here, before the commit.
    ASSERT_TRUE(hand.str(S("AS_YHMSG0")).isEmpty()) << hand.str(S("AS_YHMSG0")).toStdString();
    save.commit();
    // The sheet number comes back as text and is turned into an integer for the two queries.
    const qint64 sheet = hand.str(S("AS_JKDH00")).toLongLong();
    // The 5.00 must appear in the sheet both as cash (XJJE00) and in the amount handed in
    // (JKJE00).
    EXPECT_EQ(db().queryValue(S("SELECT SUM(XJJE00) FROM BM_JKB000 WHERE JKDH00 = :d"), {{S("d"), sheet}}).toMoney(), Money::fromYuan(5));
    EXPECT_EQ(db().queryValue(S("SELECT SUM(JKJE00) FROM BM_JKB000 WHERE JKDH00 = :d"), {{S("d"), sheet}}).toMoney(), Money::fromYuan(5));
}

// The insurance card read at the save is the visit card: stocked with "8" and given to the
// patient in the same save; a refusal after the stock step leaves neither row.
TEST_F(RegionalCardIssueTest, TheInsuranceCardIsTheVisitCardInOneSave)
{
    RegionalCardForm r = typed();
    r.base.insuredFlag = S("Y");
    r.base.insCardNo = S("YB0077");
    r.base.insPersonId = S("440101199003040026");
    r.base.feeClass = S("医保");
    r.base.insuranceCategory = S("市医保");
    r.base.useInsuranceCard = true;
    // typed() sets buyCard; it is switched off because the insurance card takes the place of a
    // card from stock.
    r.base.buyCard = false;
    CardIssueInput in;
    in.cardNo = S("YB0077");
    in.insuranceCard = InsuranceCardIntoStock{S("YB0077"), S("CHIP77"), S("SLE4442")};
    // The record number is taken already: the patient step refuses after the card was stocked.
    {
        // Committed in a scope of its own, so this row stays when the save below is refused and
        // takes its own changes back.
        db::SaveScope taken(db());
        taken.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00) VALUES (990001, 'GZ0001', '占用')"));
        taken.commit();
    }
    const CardIssueOutcome refused = SaveRegionalCardIssue(db(), yes, r, in, session::loggedInOperator());
    EXPECT_FALSE(refused.saved);
    EXPECT_EQ(refused.message, S("病人病历号已经存在,请重新输入!"));
    // No row for the card although stocking came before the refusal: the stock step was undone
    // together with the patient step.
    EXPECT_EQ(count(S("SELECT COUNT(*) FROM IC_YHXX00 WHERE ICKH00 = 'YB0077'")), 0);
    // Only the record number changes. The same card goes through the whole save again, which also
    // shows that the refused attempt left nothing in its way.
    r.base.recordNo = S("GZ0010");
    const CardIssueOutcome out = SaveRegionalCardIssue(db(), yes, r, in, session::loggedInOperator());
    ASSERT_TRUE(out.saved) << out.message.toStdString();
    const db::Row card = db().query(S("SELECT ICKNBH, KMH000, ICKLB0, ZT0000, BRID00 FROM IC_YHXX00 WHERE ICKH00 = 'YB0077'")).first();
    EXPECT_EQ(card.str(u"ICKNBH"), S("CHIP77"));
    EXPECT_EQ(card.str(u"KMH000"), S("YB0077"));
    // The stocked insurance card gets class 2, unlike the blank cards of the fixture with class 0.
    EXPECT_EQ(card.str(u"ICKLB0"), S("2"));
    EXPECT_EQ(card.str(u"ZT0000"), S("1"));
    EXPECT_EQ(card.integer(u"BRID00"), out.patientId);
    EXPECT_EQ(db().queryValue(S("SELECT YBKH00 FROM BM_BRXXB0 WHERE BRID00 = :b"), {{S("b"), out.patientId}}).toString(), S("YB0077"));
}

} // namespace
} // namespace his::cards

namespace his::cards {
namespace {

// Needs no fixture, since TransferPayable decides from the two texts alone. Both must hold
// something other than blanks: "100" with "预交金" passes, while "  " counts as empty in either
// place.
TEST(RegionalCardPayment, ATransferNamesItsDepositAndItsAccountClass)
{
    const struct {
        const char *deposit, *accountClass;
        bool payable;
    } cases[] = {
        {"100", "预交金", true},
        {"", "预交金", false},
        {"  ", "预交金", false},
        {"100", "", false},
        {"100", " ", false},
        {"", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TransferPayable(S(c.deposit), S(c.accountClass)), c.payable) << c.deposit << "/" << c.accountClass;
}

} // namespace
} // namespace his::cards
