/*
 * Runs the registration engine against a test database with a few patients, cards, accounts, fee
 * items and surcharges. A look-up by card or by number goes through RegistrationLookups, which
 * reads the patient, puts its messages and questions through the scripted object ask, and returns
 * a result with the fields for the page. Answers are queued before the call that asks, and the
 * texts shown are compared afterwards. Other tests call the fee calculation, the number-table
 * choice, the page state, the stock-card check, the age rules and the unit search directly.
 */
#include "Seed.h"

#include "registration/engine/PatientRegistration.h"
#include "platform/core/Text.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

namespace his::registration {
namespace {

// Dereferences the parse result without a check, so only well-formed amounts may be passed.
Money pyuan(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

// Fee classes 1 self-pay, 3 insured, 5 public-medical, 6 cardless; patients with cards, a deposit
// account with and without balance, the fee items of two classes and their surcharges.
class PatientRegistrationTest : public his::test::EngineDbTest {
protected:
    // A fixed day, so that ages and question texts come out the same on each run. registerToday
    // writes this day as a literal, and the two have to be changed together.
    const QDate today{2026, 12, 14};

    void SetUp() override
    {
        // The base set-up runs before db() is used for seeding. The dictionaries come next because
        // the rows below refer to departments 11 and 12 and to registration classes 1 and 2
        // without inserting them.
        EngineDbTest::SetUp();
        test::seedDictionaries(db());
        db::SaveScope seed(db());
        // Several rows exist for the special roads. Patient 7 has insurance class X, which
        // IC_YBBRLB lacks; patient 4 has a card C4OLD in state 3 next to the valid C4; patients 1,
        // 5 and 7 have a blank visit kind. Patient 1 has an account holding 0, patient 2 one
        // holding 200, and patient 5 gets one only in its own test.
        const char* rows[] = {
            "INSERT INTO BM_BRJFLB (JFLBID, JFLBMC) VALUES (0, '现金结算'), (1, '门诊预交金')",
            "INSERT INTO BM_BRFBB0 (FBBH00, FBMC00, SFYX00) VALUES (1, '自费', 'Y'), (3, '医保', 'Y'), (5, '公医', 'Y'), (6, '无卡', 'Y')",
            "INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00) VALUES ('0', 1, '自费'), ('1', 3, '市医保'), ('0', 5, '公医'), ('0', 6, '无卡')",
            "INSERT INTO BM_FPXM00 (FPXMID, XMMC00) VALUES (7, '挂号费'), (8, '诊查费')",
            "INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00, MZFPID) VALUES (71, '普通挂号', 1, 7), (72, '优待挂号', 0.5, 7), "
            "(81, '普通诊查', 5, 8), (82, '内科诊查', 3, 8), (83, '医保诊疗', 2, 8)",
            // 普通门诊: a reduced price first, then the full one; 专家门诊 only an appointment's price.
            "INSERT INTO BM_GHFXM0 (GHFID0, LBBH00, ZLXMID, SFYY00, YDJM00) VALUES (1, 1, 72, 'N', 'Y'), (2, 1, 71, 'N', 'N'), "
            "(3, 2, 71, 'Y', 'N')",
            // First visits of 普通门诊: two surcharges for every department, one of its own for 内科 (11).
            "INSERT INTO BM_FJGHF0 (FJID00, FJBRLB, FJGHLB, FJGHKS, FJFFBH) VALUES (1, '0', 1, NULL, 81), (2, '0', 1, NULL, 83), "
            "(3, '0', 1, 11, 82)",
            "INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, YBID00, YBKH00, BRLX00, SFYD00, SFYXJB, "
            "BRGFZH, BRZJBH) VALUES "
            "(1, 'BL1', '张伟', '男', '19800229', 1, '0', '0', '0', '', '1', '1', NULL, NULL), "
            "(2, 'BL2', '黄丽', '女', '19751012', 1, '0', '0', '0', '复诊', '0', '0', NULL, NULL), "
            "(3, 'BL3', '吴刚', '男', '19681105', 3, '1', 'P3', 'YBK3', '复诊', '0', '0', NULL, '4401003'), "
            "(4, 'BL4', '郭明', '男', '19520317', 5, '0', '0', '0', '复诊', '0', '0', 'GY4', '4401004'), "
            "(5, 'BL5', '林红', '女', '19990808', 6, '0', '0', '0', '', '0', '0', NULL, NULL), "
            "(7, 'BL7', '钱芳', '女', '19900101', 9, 'X', '0', '0', '', '0', '0', NULL, NULL)",
            "INSERT INTO IC_YHXX00 (ICKH00, BRID00, ZT0000) VALUES ('C1', 1, '1'), ('C2', 2, '1'), ('C3', 3, '1'), ('C4', 4, '1'), "
            "('C4OLD', 4, '3'), ('C7', 7, '1')",
            "INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000) VALUES (2, 1, 200), (1, 1, 0)",
        };
        for (const char* sql : rows)
            db().exec(S(sql));
        seed.commit();
    }

    // State 1 is a live registration, 0 a cancelled one. The fee class is kept with the
    // registration itself, which is what lets the public-medical limit be tested with class 5.
    void registerToday(qint64 id, qint64 patient, int dept, const char* doctor, int feeClass = 1, const char* state = "1")
    {
        db::SaveScope save(db());
        db().exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHRQ00, FBBH00, GHKS00, JZYSXM, THBZ00) "
                    "VALUES (:id, :no, :patient, '20261214', :fee, :dept, :doctor, :state)"),
                  {{S("id"), id}, {S("no"), S("R%1").arg(id)}, {S("patient"), patient}, {S("fee"), feeClass}, {S("dept"), dept},
                   {S("doctor"), S(doctor)}, {S("state"), S(state)}});
        save.commit();
    }

    // Built afresh on each call, so settings changed between two look-ups count in the next one.
    RegistrationLookups lookups() { return RegistrationLookups(db(), ask, settings, today); }
    RegistrationSettings settings;
};

// The card road: the patient's fields, and the account the registration pays from.
TEST_F(PatientRegistrationTest, ACardFillsThePageAndChoosesTheAccount)
{
    struct Case {
        const char* name;
        const char* card;
        const char* depositClasses;
        bool alwaysDeposit;
        bool cashOnly;
        AccountChoice expected;
    };
    // C1 belongs to a patient of fee class 1 whose account holds nothing, so the account is
    // enabled only when ",1," lists that class. alwaysDeposit gives class and item 1 but leaves
    // enabled false. cashOnly does the reverse for C2: the 200 stay visible and enabled while
    // class and item fall to 0. The empty fifth member of expected is not compared.
    const Case cases[] = {
        {"deposit account with a balance", "C2", "", false, false, {true, pyuan("200"), 1, 1, {}}},
        {"account without balance, class not listed", "C1", "", false, false, {false, Money(), 0, 0, {}}},
        {"account without balance, class listed", "C1", ",1,", false, false, {true, Money(), 1, 1, {}}},
        {"always the deposit account", "C1", "", true, false, {false, Money(), 1, 1, {}}},
        {"cash forced over a balance", "C2", "", false, true, {true, pyuan("200"), 0, 0, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.depositFeeClasses = S(c.depositClasses);
        settings.alwaysDeposit = c.alwaysDeposit;
        settings.cashOnly = c.cashOnly;
        const CardLookup found = lookups().LoadPatientByCard(S(c.card));
        ASSERT_EQ(found.result, CardLookup::Result::Found);
        EXPECT_EQ(found.account.enabled, c.expected.enabled);
        EXPECT_EQ(found.account.balance, c.expected.balance);
        EXPECT_EQ(found.account.accountClass, c.expected.accountClass);
        EXPECT_EQ(found.account.item, c.expected.item);
    }
    // Neither patient is registered on this day, so no look-up may have raised the same-day
    // question.
    EXPECT_TRUE(ask.shown().empty());

    // The last case left cashOnly set; the field checks below are to run on default settings.
    settings = RegistrationSettings();
    // Blanks around the typed card number must not keep the card from being found.
    const CardLookup first = lookups().LoadPatientByCard(S(" C1 "));
    EXPECT_EQ(first.patient.name, S("张伟"));
    EXPECT_EQ(first.patient.patientType, S("自费病人"));
    EXPECT_EQ(first.patient.visitKind, S("初诊")) << "a blank visit kind is a first visit";
    EXPECT_EQ(first.recordBook, std::optional<bool>(true));
    EXPECT_TRUE(first.patient.preferential);
    EXPECT_TRUE(first.patient.specialPriority);
    EXPECT_EQ(first.focus, CardFocus::Preferential);
    const CardLookup insured = lookups().LoadPatientByCard(S("C3"));
    EXPECT_EQ(insured.patient.patientType, S("医保病人"));
    EXPECT_EQ(insured.recordBook, std::optional<bool>(false)) << "a return visit unticks the record book";
    EXPECT_EQ(insured.insuranceName, S("市医保"));
}

TEST_F(PatientRegistrationTest, ACardLookUpThatFindsNothingOrNoInsuranceClassSaysSo)
{
    // A card's number is bound: a quote finds nothing rather than breaking the statement.
    ask.answer(Answer::Ok).answer(Answer::Ok);
    EXPECT_EQ(lookups().LoadPatientByCard(S("C1' OR '1'='1")).result, CardLookup::Result::NotFound);
    EXPECT_EQ(lookups().LoadPatientByCard(S("C4OLD")).result, CardLookup::Result::NotFound) << "only a valid card";
    // One message for each failed look-up: a card in another state is reported just like a number
    // that doesn't exist.
    ASSERT_EQ(ask.shown().size(), 2u);
    EXPECT_EQ(ask.shown()[0].caption, S("系统提示"));
    EXPECT_EQ(ask.shown()[0].text, S("系统查找不到该就诊卡对应的病人的账户信息，请重新输入卡号进行查找!"));
    // Drops the two messages above, so that last() can only be the one raised for C7.
    ask.clear();
    ask.answer(Answer::Ok);
    const CardLookup missing = lookups().LoadPatientByCard(S("C7"));
    // Card and patient both exist here, but class X has no row in IC_YBBRLB. The look-up ends with
    // a result of its own, so the page can tell broken master data from a wrong card.
    EXPECT_EQ(missing.result, CardLookup::Result::InsuranceClassMissing);
    EXPECT_TRUE(missing.insuranceName.isEmpty());
    EXPECT_EQ(ask.last().text, S("医保类别数据不完整,病人挂号失败,请与系统管理员联系!"));
}

TEST_F(PatientRegistrationTest, TheCardlessFeeClassIsFoundByRecordNumber)
{
    // The record-number road searches within this one fee class. BL5 is in class 6 and is found;
    // BL1 exists but is in class 1 and ends as NotFound, with a message that names the record
    // number instead of the card.
    settings.cardlessFeeClass = 6;
    const CardLookup found = lookups().LoadCardPatientByRecordNo(S(" BL5 "));
    ASSERT_EQ(found.result, CardLookup::Result::Found);
    EXPECT_EQ(found.patient.name, S("林红"));
    EXPECT_EQ(found.patient.visitKind, S("初诊"));
    EXPECT_FALSE(found.recordBook.has_value()) << "the record-number road leaves the box";
    ask.answer(Answer::Ok);
    EXPECT_EQ(lookups().LoadCardPatientByRecordNo(S("BL1")).result, CardLookup::Result::NotFound) << "another fee class";
    EXPECT_EQ(ask.last().text, S("系统查找不到该病历号对应的病人的账户信息，请重新输入卡号进行查找!"));
    // Patient 5 had no deposit account in the first look-up; this row gives it one holding 30,
    // which the next look-up has to pick up.
    db::SaveScope save(db());
    db().exec(S("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000) VALUES (5, 1, 30)"));
    save.commit();
    const CardLookup withAccount = lookups().LoadCardPatientByRecordNo(S("BL5"));
    EXPECT_EQ(withAccount.account.text, S("门诊预交金")) << "the account's name is shown as it is";
    EXPECT_EQ(withAccount.account.balance, pyuan("30"));
}

TEST_F(PatientRegistrationTest, TheOtherPageFindsNewKnownAndRefusesInsuredPatients)
{
    // The first argument chooses the number searched: 0 the record number, 1 BRGFZH, 2 BRZJBH. An
    // unknown record number is no error on this page but a new patient, and raises no message.
    EXPECT_EQ(lookups().LoadOtherPatient(0, S("BL999")).result, OtherLookup::Result::New);
    const OtherLookup known = lookups().LoadOtherPatient(0, S("BL2"));
    ASSERT_EQ(known.result, OtherLookup::Result::Known);
    EXPECT_EQ(known.patient.name, S("黄丽"));
    EXPECT_EQ(known.patient.visitKind, S("复诊"));
    // Born in 1975, so 2026 - 1975 = 51.
    EXPECT_EQ(known.patient.age, 51);
    EXPECT_FALSE(known.patientHasCard) << "card holding is looked at only with 补卡 in use";
    EXPECT_TRUE(ask.shown().empty());
    // Patient 2 holds card C2 and was still reported without one. With this setting on, card C4 of
    // patient 4 is seen.
    settings.cardWithRegistration = true;
    EXPECT_TRUE(lookups().LoadOtherPatient(1, S("GY4")).patientHasCard);
    EXPECT_EQ(lookups().LoadOtherPatient(2, S("4401004")).patient.name, S("郭明"));
    ask.answer(Answer::Ok);
    // Patient 3 has insurance class 1 and is turned away to the card road. Patient 4 of the
    // public-medical class has insurance class 0 and was loaded above, so it is not the fee class
    // alone that refuses.
    EXPECT_EQ(lookups().LoadOtherPatient(2, S("4401003")).result, OtherLookup::Result::InsuredRefused);
    EXPECT_EQ(ask.last().caption, S("系统提示"));
    EXPECT_EQ(ask.last().text, S("您所要挂号的病人是医保病人,请先医保刷卡后再进行该病人的医保挂号!"));
}

TEST_F(PatientRegistrationTest, TheSameDayQuestionListsEveryRegistrationOfTheDay)
{
    registerToday(1, 2, 11, "张三");
    registerToday(2, 2, 12, "");
    registerToday(3, 2, 11, "李四", 1, "0"); // cancelled
    // Each registration adds its department, the doctor in brackets if there is one, and two
    // blanks. The cancelled one with 李四 is left out, so 内科 stands here once.
    const QString question = S("该病人当天已在‘内科(张三)  外科  ’挂过号，是否继续？");
    ask.answer(Answer::No);
    EXPECT_EQ(lookups().LoadPatientByCard(S("C2")).result, CardLookup::Result::Stopped);
    ASSERT_EQ(ask.shown().size(), 1u);
    EXPECT_EQ(ask.last().caption, S("提示"));
    EXPECT_EQ(ask.last().text, question);
    // The same question comes up on both pages: No stopped the card look-up, Yes lets the other
    // page go on with the patient.
    ask.answer(Answer::Yes);
    EXPECT_EQ(lookups().LoadOtherPatient(0, S("BL2")).result, OtherLookup::Result::Known);
    EXPECT_EQ(ask.last().text, question);
    // Another day is named by its date.
    ask.answer(Answer::No);
    // The fourth argument is the day whose registrations are listed, the fifth the current day. As
    // the two differ, the text gives the date in place of 当天. The answer No comes back as stop.
    EXPECT_TRUE(CheckSameDayRegistrations(db(), ask, settings, today, today.addDays(1), 2).stop);
    EXPECT_EQ(ask.last().text, S("该病人2026-12-14已在‘内科(张三)  外科  ’挂过号，是否继续？"));
}

TEST_F(PatientRegistrationTest, ThePublicMedicalLimitStopsOrAsksForAnotherFeeClass)
{
    // Both registrations carry fee class 5, so patient 4 stands at two public-medical
    // registrations for the day.
    registerToday(1, 4, 11, "", 5);
    registerToday(2, 4, 12, "", 5);
    settings.publicMedicalLimit = 2;
    // Reaching the limit is enough: 2 made against a limit of 2 stops the third. With the fee
    // class fixed there is no way on, so the message can only be confirmed.
    ask.answer(Answer::Ok);
    EXPECT_EQ(lookups().LoadPatientByCard(S("C4")).result, CardLookup::Result::Stopped);
    EXPECT_EQ(ask.last().text, S("该公医病人当天挂号已达2次,系统限定当天已不能再进行挂号了！"));

    // With a changeable fee class the limit turns into a question. After Yes the patient is still
    // returned, together with the count of 2, and the focus moves to the fee class.
    settings.feeClassChangeable = true;
    ask.answer(Answer::Yes);
    const CardLookup goOn = lookups().LoadPatientByCard(S("C4"));
    ASSERT_EQ(goOn.result, CardLookup::Result::Found);
    EXPECT_EQ(ask.last().text,
              S("该公医病人当天挂公医号已达2次,系统限定当天已不能再挂公医号了,费别修改为“自费”后才可以再挂号！是否继续？"));
    EXPECT_EQ(goOn.publicMedicalRegsToday, 2);
    EXPECT_EQ(goOn.focus, CardFocus::FeeClass) << "the clerk changes the fee class";

    settings.publicMedicalLimit = 3;
    ask.answer(Answer::Yes);
    EXPECT_EQ(lookups().LoadPatientByCard(S("C4")).result, CardLookup::Result::Found);
    EXPECT_EQ(ask.last().text, S("该病人当天已在‘内科  外科  ’挂过号，是否继续？")) << "below the limit: the plain question";
}

TEST_F(PatientRegistrationTest, TheFeeFollowsClassDepartmentVisitAndPatient)
{
    settings.recordBookFee = pyuan("1");
    // Item 83 costs 2.00 and is left out only when the input asks for it: department 12 pays 7.50
    // with this setting alone and 5.50 once excludeInsuredItem is set.
    settings.insuredExcludedItem = 83;
    struct Case {
        const char* name;
        FeeInput input;
        const char* regSlipType;
        const char* total;
        const char* text;
    };
    // Starts from a first visit in 普通门诊 with no extras and lets the case change only what it is
    // about.
    const auto in = [](const char* dept, auto&& change) {
        FeeInput i;
        i.className = S("普通门诊");
        i.departmentNo = S(dept);
        i.visitKind = S("初诊");
        change(i);
        return i;
    };
    const auto same = [](FeeInput&) {};
    // The class fee is the first usable price: item 72 at 0.50, or item 71 at 1.00 when a
    // preferential patient skips the reduced row. Department 11 has its own surcharge of 3.00,
    // which replaces the general ones: 3.00 + 0.50 = 3.50. Department 12 has none and takes the
    // general ones: 5.00 + 2.00 + 0.50 = 7.50. 专家门诊 has an appointment price only, hence 0.00.
    const Case cases[] = {
        {"the department's own surcharges", in("11", same), "", "3.50", "诊查费:3.00元;普通门诊:0.50元"},
        {"all departments' surcharges", in("12", same), "", "7.50", "诊查费:5.00元;诊查费:2.00元;普通门诊:0.50元"},
        {"preferential leaves out reduced rows", in("11", [](FeeInput& i) { i.preferential = true; }), "", "4.00",
         "诊查费:3.00元;普通门诊:1.00元"},
        {"insured exclusion", in("12", [](FeeInput& i) { i.excludeInsuredItem = true; }), "", "5.50",
         "诊查费:5.00元;普通门诊:0.50元"},
        {"return visit: no surcharge", in("12", [](FeeInput& i) { i.visitKind = S("复诊"); }), "", "0.50", "普通门诊:0.50元"},
        {"record book of a self-paying patient", in("11", [](FeeInput& i) { i.recordBook = true; }), "", "4.50",
         "诊查费:3.00元;普通门诊:0.50元;病历工本费:1元"},
        {"record book of an insured patient",
         in("11",
            [](FeeInput& i) {
                i.recordBook = true;
                i.insuredPerson = true;
            }),
         "", "4.50", "诊查费:3.00元;;病历工本费:1.00元普通门诊:0.50元"},
        {"card fee: total, not text",
         in("11",
            [](FeeInput& i) {
                i.addCardFee = true;
                i.cardFee = pyuan("10");
            }),
         "", "13.50", "诊查费:3.00元;普通门诊:0.50元"},
        {"surcharges by item name", in("12", same), "4", "7.50", "普通诊查:5.00元;医保诊疗:2.00元;普通门诊:0.50元"},
        {"appointment prices only", in("11", [](FeeInput& i) { i.className = S("专家门诊"); }), "", "0.00", "专家门诊:0.00元"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set in each case because settings outlives the loop. With 4 the surcharges carry the
        // name of their item instead of the BM_FPXM00 name, so 诊查费 becomes 普通诊查; the amounts stay
        // the same.
        settings.regSlipType = S(c.regSlipType);
        // Starts from an empty PageFee, so no amount or text can come over from an earlier fee.
        const PageFee fee = RecomputeFee(db(), settings, c.input, PageFee());
        EXPECT_EQ(fee.totalText(), S(c.total));
        EXPECT_EQ(fee.text(), S(c.text));
    }
}

TEST_F(PatientRegistrationTest, ABlankClassOrDepartmentKeepsWhatThePageHad)
{
    // The page already stands at 9 + 2 = 11. Without a class the fee comes back untouched; with a
    // class but no department only the class fee is replaced, giving 0.50 + 2 = 2.50.
    PageFee before;
    before.classFee = pyuan("9");
    before.surcharge = pyuan("2");
    before.surchargeText = S("x;");
    FeeInput blank;
    EXPECT_EQ(RecomputeFee(db(), settings, blank, before).totalText(), S("11.00"));
    FeeInput noDept;
    noDept.className = S("普通门诊");
    noDept.visitKind = S("初诊");
    const PageFee classOnly = RecomputeFee(db(), settings, noDept, before);
    EXPECT_EQ(classOnly.totalText(), S("2.50")) << "the class fee is new, the surcharges stay";
    // Special mode computes the surcharges even without a department and then adds all three rows
    // of the class, the one of department 11 included: 5 + 2 + 3 + 0.50 = 10.50.
    noDept.specialMode = true;
    EXPECT_EQ(RecomputeFee(db(), settings, noDept, before).totalText(), S("10.50")) << "a special registration needs no department: every surcharge of the class";
}

TEST_F(PatientRegistrationTest, ANumberTableBringsItsQuotaAndADepartmentOrClassChangeDropsIt)
{
    // The figures differ so that each result can be traced: 10 - 4 = 6 appointment numbers, 12 -
    // 30 = -18 against the quota, while NumbersLeft takes the 12 of GHYGHS as it is.
    const db::ResultSet rows = db().query(
        S("SELECT 77 AS GHHBID, '普通门诊' AS GHLBMC, '内科' AS GHKSMC, 11 AS GHKSBH, '张三' AS YSXM00, 101 AS GHYSBH, "
          "30 AS MRXHS0, 10 AS YYXHS0, 12 AS GHYGHS, 4 AS GHYYHS, '1' AS SFZJGH, 'Z101' AS YSZJHM"));
    // With this off, the department that comes with the table is locked on the page.
    settings.departmentFromTableEditable = false;
    const NumberTableChoice c = TakeNumberTable(rows.first(), settings);
    EXPECT_EQ(c.NumberTableId, 77);
    EXPECT_EQ(c.NumbersLeft, 12);
    EXPECT_EQ(c.AppointmentNumbersLeft, 6);
    EXPECT_EQ(c.NumbersOverQuota, -18);
    EXPECT_EQ(c.ExtraNumbersAllowed, S("1"));
    EXPECT_EQ(c.DoctorCertNo, S("Z101"));
    EXPECT_EQ(c.departmentNo, S("11"));
    EXPECT_FALSE(c.departmentEnabled);

    RegistrationState state;
    // Taking a table has to end free entry. If the flag stayed at 1, ChoiceChanged would return
    // false and the doctor of the table would outlive a change of department.
    state.FreeDoctorEntry = 1;
    state.TakeTable(c);
    EXPECT_EQ(state.FreeDoctorEntry, 0);
    // True tells the page to clear the doctor. The same call drops the table, because its quota
    // belongs to the department and class chosen before.
    EXPECT_TRUE(state.ChoiceChanged()) << "after a number table the doctor goes";
    EXPECT_EQ(state.numberTable.NumberTableId, 0);
    state.FreeDoctorEntry = 1;
    EXPECT_FALSE(state.ChoiceChanged()) << "a doctor typed freely stays";
    state.FreeDoctorEntry = 0;
    state.KeepDoctor = true;
    EXPECT_FALSE(state.ChoiceChanged()) << "the picker filling the department keeps its doctor";
}

TEST_F(PatientRegistrationTest, ResetGivesAFreshWindowInItsMode)
{
    RegistrationState state;
    // Mode belongs to the window rather than to the patient, so of the values set here it alone
    // must survive ClearForNextPatient.
    state.Mode = S("1");
    state.CardPatientId = 5;
    state.InsCardNo2 = S("YBK");
    state.SavedFlag = S("1");
    state.BillNo = 12;
    state.cardFee.classFee = pyuan("3");
    state.numberTable.NumberTableId = 9;
    state.PatientHasCard = 1;
    state.ClearForNextPatient();
    RegistrationState fresh;
    fresh.Mode = S("1");
    EXPECT_EQ(state.CardPatientId, 0);
    // The cleared value is the text 0, not an empty string, the same as after ForgetOtherPatient.
    EXPECT_EQ(state.InsCardNo2, S("0"));
    EXPECT_EQ(state.SavedFlag, S("0"));
    EXPECT_EQ(state.BillNo, 0);
    EXPECT_TRUE(state.cardFee.classFee.isZero());
    EXPECT_EQ(state.numberTable.NumberTableId, 0);
    EXPECT_EQ(state.PatientHasCard, 0);
    EXPECT_EQ(state.Mode, S("1"));
}

TEST_F(PatientRegistrationTest, OnlyAStockCardMayBeIssuedWithARegistration)
{
    db::SaveScope seed(db());
    // State 0 marks a card in stock. S2 has no deposit recorded, which is not the same as a card
    // that can't be issued.
    db().exec(S("INSERT INTO IC_YHXX00 (ICKH00, ZT0000, ICKJE0) VALUES ('S1', '0', 10), ('S2', '0', NULL)"));
    seed.commit();
    // Three outcomes have to stay apart: the deposit itself, zero for a NULL deposit, and no value
    // for a card that is issued or unknown. A caller must test for a value before it looks at the
    // amount.
    EXPECT_EQ(stockCardDeposit(db(), S(" S1 ")), std::optional<Money>(pyuan("10")));
    EXPECT_EQ(stockCardDeposit(db(), S("S2")), std::optional<Money>(Money()));
    EXPECT_FALSE(stockCardDeposit(db(), S("C1")).has_value()) << "an issued card";
    EXPECT_FALSE(stockCardDeposit(db(), S("S1' OR '1'='1")).has_value());
    EXPECT_EQ(db().queryValue(S("SELECT ICKJE0 FROM IC_YHXX00 WHERE ICKH00 = 'S1'")).toMoney(), pyuan("10")) << "left as it was";
}

TEST(RegistrationAge, BirthDateAndAgeFollowEachOther)
{
    const QDate today(2026, 12, 14);
    // Only the years count: 2026 - 1980 = 46, although the birthday on 31 December is still to
    // come.
    EXPECT_EQ(ageFromBirthDate(QDate(1980, 12, 31), today), 46) << "this year minus the birth year";
    // Month and day of the old birth date are kept and the year becomes this year minus the age:
    // 2026 - 26 = 2000 and 2026 - 30 = 1996. Age 25 leads to 2001, which has no 29 February, so
    // the day drops to the 28th.
    EXPECT_EQ(birthDateFromAge(26, QDate(2000, 2, 29), today), QDate(2000, 2, 29));
    EXPECT_EQ(birthDateFromAge(25, QDate(2000, 2, 29), today), QDate(2001, 2, 28)) << "29 February of a common year";
    EXPECT_EQ(birthDateFromAge(30, QDate(1990, 7, 15), today), QDate(1996, 7, 15));
}

TEST_F(PatientRegistrationTest, TheUnitPickerMatchesAPrefixOfActiveUnits)
{
    db::SaveScope seed(db());
    // The stopped unit 2 shares the beginnings 00, HN and FD with unit 1, so a search that ignored
    // SFYX00 would return both.
    db().exec(S("INSERT INTO BM_TYDWB0 (DWID00, DWBH00, PY0000, WB0000, DWMC00, SFYX00) VALUES "
                "(1, '001', 'HNDL', 'FDJW', '华南电力', 'Y'), (2, '002', 'HNJX', 'FDSX', '华南机械', 'N'), "
                "(3, '101', 'GZDL', 'YYJW', '广州电力', 'Y')"));
    seed.commit();
    // Returns the names in the order of the query, so the comparisons below check the sorting as
    // well.
    const auto names = [&](UnitSearch kind, const char* typed) {
        QStringList out;
        for (const db::Row& r : listContractedUnits(db(), kind, S(typed)))
            out << r.str(u"DWMC00");
        return out;
    };
    EXPECT_EQ(names(UnitSearch::Number, ""), (QStringList{S("华南电力"), S("广州电力")})) << "a stopped unit is never listed";
    EXPECT_EQ(names(UnitSearch::Number, "0"), QStringList{S("华南电力")});
    // Typed letters match whatever their case: hn finds HNDL.
    EXPECT_EQ(names(UnitSearch::Pinyin, "hn"), QStringList{S("华南电力")});
    EXPECT_EQ(names(UnitSearch::Wubi, "YY"), QStringList{S("广州电力")});
    EXPECT_TRUE(names(UnitSearch::Number, "0' OR '1'='1").isEmpty());
    EXPECT_TRUE(names(UnitSearch::Number, "%").isEmpty()) << "a typed % is literal";
}

} // namespace
} // namespace his::registration
