// What the card issue windows work out from their entries: the age and the birth date, the record
// number typed, the address dictionary, the record book's lock, the fee class's insurance category
// and the identity card's holder.
#include "cards/engine/CardIssueEntries.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

namespace his::cards {
namespace {

// A month is 30.4375 days: 30 days are none yet, 31 one; 365 days are 11 months, 366 a year.
TEST(CardIssueEntries, TheAgeInMonthsTurnsAtAQuarterDayPastThirty)
{
    const QDate today(2026, 12, 14);
    struct Case {
        int daysBack, years, months;
    } cases[] = {{0, 0, 0}, {30, 0, 0}, {31, 0, 1}, {365, 0, 11}, {366, 1, 0}, {800, 2, 2}, {-5, 0, 0}};
    for (const Case& c : cases) {
        const YearsMonths age = MonthsOfAge(today.addDays(-c.daysBack), today);
        EXPECT_EQ(age.years, c.years) << c.daysBack;
        EXPECT_EQ(age.months, c.months) << c.daysBack;
    }
}

// The typed age keeps the shown birth date's day, moved into today's month, and goes back in months.
TEST(CardIssueEntries, TheBirthDateOfATypedAgeKeepsTheShownDay)
{
    const QDate today(2026, 12, 14);
    struct Case {
        QDate shown;
        const char *years, *months;
        QDate birth;
    } cases[] = {
        {QDate(2000, 3, 20), "1", "2", QDate(2025, 10, 20)},
        {QDate(2000, 3, 31), "0", "2", QDate(2026, 10, 31)},
        {QDate(2000, 3, 31), "0", "1", QDate(2026, 11, 30)},  // no 31st in November: the month's last day
        {QDate(2026, 12, 14), "x", "", QDate(2026, 12, 14)},  // no number counts 0
        {QDate(1990, 1, 1), "36", "0", QDate(1990, 12, 1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BirthDateOfAge(c.shown, S(c.years), S(c.months), today), c.birth) << c.years << "/" << c.months;
}

TEST(CardIssueEntries, ANewRecordNumberIsAskedByAStarOrABlankWhereNumbersAreMade)
{
    EXPECT_TRUE(WantsNewRecordNo(S(" * "), false));
    EXPECT_TRUE(WantsNewRecordNo(S(""), true));
    EXPECT_TRUE(WantsNewRecordNo(S("  "), true));
    EXPECT_FALSE(WantsNewRecordNo(S(""), false));
    EXPECT_FALSE(WantsNewRecordNo(S("*1"), true));
    EXPECT_FALSE(WantsNewRecordNo(S("A01"), true));
}

// An address look-up below no parent or a parent typed as text still names a number.
TEST(CardIssueEntries, TheAddressLookUpConditionNamesItsLevelAndParent)
{
    EXPECT_EQ(AddressLookupFilter(1, S("7")), S(" SFYX00='Y' and ZDLB00=1"));
    EXPECT_EQ(AddressLookupFilter(2, S("7")), S(" SFYX00='Y' and ZDLB00=2 and (FJDID0=0 OR FJDID0=7)"));
    EXPECT_EQ(AddressLookupFilter(4, S("0")), S(" SFYX00='Y' and ZDLB00=4 and (FJDID0=0 OR FJDID0=0)"));
    EXPECT_EQ(AddressLookupFilter(3, S("1) OR (1=1")), S(" SFYX00='Y' and ZDLB00=3 and (FJDID0=0 OR FJDID0=0)"));
}

TEST(CardIssueEntries, TheIdentityCardsHolderAsTheWindowsTakeHim)
{
    interfaces::TIcdInfo card;
    card.name = S(" 李四 ");
    card.sex = S("2");
    card.birthDate = S("19800229XXXX");
    card.nation = S("汉");
    card.idNo = S(" 350203198002290021 ");
    card.address = S(" 厦门市 ");
    IdCardEntries e = EntriesOfIdCard(card);
    EXPECT_EQ(e.name, S("李四"));
    EXPECT_EQ(e.sex, S("女"));
    EXPECT_EQ(e.birth, QDate(1980, 2, 29));
    EXPECT_EQ(e.nation, S("汉族"));
    EXPECT_EQ(e.idNo, S("350203198002290021"));
    EXPECT_EQ(e.address, S("厦门市"));
    card.sex = S("女");
    card.nation = S("回族");
    card.birthDate = S("1980023");
    e = EntriesOfIdCard(card);
    EXPECT_EQ(e.sex, S("女"));
    EXPECT_EQ(e.nation, S("回族"));
    EXPECT_FALSE(e.birth.isValid());
    card.sex = S("1");
    card.nation.clear();
    EXPECT_EQ(EntriesOfIdCard(card).sex, S("男"));
    EXPECT_TRUE(EntriesOfIdCard(card).nation.isEmpty());
}

TEST(CardIssueEntries, TheConfirmButtonWaitsForTheFiveEntries)
{
    CardIssueForm f;
    f.name = f.sex = f.recordNo = f.feeClass = f.receiptSerial = S("");
    EXPECT_EQ(MissingBeforeConfirm(f), (QStringList{S("姓名"), S("性别"), S("病历号(输入*回车自动生成)"), S("费别"), S("票据序号")}));
    f.name = S("张三");
    f.sex = S(" ");
    f.recordNo = S("*");
    f.feeClass = S("自费");
    f.receiptSerial = S("0");
    EXPECT_EQ(MissingBeforeConfirm(f), QStringList{S("性别")});
    f.sex = S("男");
    EXPECT_TRUE(MissingBeforeConfirm(f).isEmpty());
}

TEST(CardIssueEntries, TheCardFeeWaiverIsOfferedOnTheSelfPayingKindAtItsSite)
{
    EXPECT_TRUE(CardFeeWaiverOffered(S(" Y "), S("970458 "), 1));
    EXPECT_FALSE(CardFeeWaiverOffered(S("Y"), S("970458"), 3));
    EXPECT_FALSE(CardFeeWaiverOffered(S("N"), S("970458"), 1));
    EXPECT_FALSE(CardFeeWaiverOffered(S("Y"), S("970768"), 1));
}

TEST(CardIssueEntries, TheInsuranceExchangeOfAnInsuredPatient)
{
    EXPECT_EQ(ChooseInsuranceExchange(true, true, true), ExchangeChoice::Ask);
    EXPECT_EQ(ChooseInsuranceExchange(true, true, false), ExchangeChoice::Keep);
    EXPECT_EQ(ChooseInsuranceExchange(true, false, true), ExchangeChoice::Railway);
    EXPECT_EQ(ChooseInsuranceExchange(true, false, false), ExchangeChoice::Railway);
    EXPECT_EQ(ChooseInsuranceExchange(false, true, true), ExchangeChoice::Plain);
    EXPECT_EQ(ChooseInsuranceExchange(false, false, true), ExchangeChoice::None);
}

// Only where unit patients pay no deposit, and only for a self-paying patient, does the unit
// waive the deposit; clearing the unit opens it again.
TEST(CardIssueEntries, AUnitWaivesTheDepositOfASelfPayingPatientWhereTheSettingSaysSo)
{
    EXPECT_EQ(UnitPatientDeposit(S("N"), S(" 自费 "), S("港务局")), UnitDeposit::Waived);
    EXPECT_EQ(UnitPatientDeposit(S("N"), S("自费"), S("  ")), UnitDeposit::Open);
    EXPECT_EQ(UnitPatientDeposit(S("N"), S("医保"), S("港务局")), UnitDeposit::Untouched);
    EXPECT_EQ(UnitPatientDeposit(S("Y"), S("自费"), S("港务局")), UnitDeposit::Untouched);
    EXPECT_EQ(UnitPatientDeposit(S(""), S("自费"), S("港务局")), UnitDeposit::Untouched);
}

// The railway names a woman "2"; the other exchanges name the man by the scheme's own male code.
TEST(CardIssueEntries, TheInsuredPatientsSexByHisExchange)
{
    EXPECT_EQ(InsuredPatientSex(S(" 2 "), true, S("2")), S("女"));
    EXPECT_EQ(InsuredPatientSex(S("1"), true, S("2")), S("男"));
    EXPECT_EQ(InsuredPatientSex(S("0"), true, S("0")), S("男"));
    EXPECT_EQ(InsuredPatientSex(S("0"), false, S(" 0")), S("男"));
    EXPECT_EQ(InsuredPatientSex(S("1"), false, S("0")), S("女"));
    EXPECT_EQ(InsuredPatientSex(S("2"), false, S("2")), S("男")) << "a scheme whose male code is 2";
}

// A reply of twelve fields fills every entry; a shorter one leaves the missing ones unset, and a
// birth date that is no date stays unset too.
TEST(CardIssueEntries, TheOtherPlacesSocialCardFieldByField)
{
    const OtherPlaceCard full =
        ParseOtherPlaceCard(S("a#b#c# YB001 #e# 350203 # 王五 #1#19790101#厦门港务#思明路1号# 13900000000 "));
    EXPECT_EQ(full.insuranceCardNo, S("YB001"));
    EXPECT_EQ(full.insuredId, S("350203"));
    EXPECT_EQ(full.name, S("王五"));
    EXPECT_EQ(full.sex, S("男"));
    EXPECT_EQ(full.birth, QDate(1979, 1, 1));
    EXPECT_EQ(full.unitName, S("厦门港务"));
    EXPECT_EQ(full.contactAddress, S("思明路1号"));
    EXPECT_EQ(full.phone, S("13900000000"));
    const OtherPlaceCard shorter = ParseOtherPlaceCard(S("a#b#c#YB002#e#350204#赵六#2#1979"));
    EXPECT_EQ(shorter.insuranceCardNo, S("YB002"));
    EXPECT_EQ(shorter.sex, S("女"));
    EXPECT_FALSE(shorter.birth);
    EXPECT_FALSE(shorter.unitName);
    EXPECT_FALSE(shorter.contactAddress);
    EXPECT_FALSE(shorter.phone);
    const OtherPlaceCard one = ParseOtherPlaceCard(S("a#b#c"));
    EXPECT_FALSE(one.insuranceCardNo);
    EXPECT_FALSE(one.insuredId);
    EXPECT_FALSE(one.name);
    EXPECT_FALSE(one.sex);
}

class CardIssueEntriesDbTest : public test::EngineDbTest {};

TEST_F(CardIssueEntriesDbTest, ARecordNumberTakenAsStoredOrTrimmed)
{
    db::SaveScope save(db());
    db().exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, FBBH00) VALUES (1, 'A01', 1), (2, ' B02 ', 1)"));
    save.commit();
    EXPECT_TRUE(RecordNoTaken(db(), S("A01")));
    EXPECT_FALSE(RecordNoTaken(db(), S("A02")));
    EXPECT_FALSE(RecordNoTaken(db(), S("B02")));
    EXPECT_TRUE(RecordNoTaken(db(), S("B02"), StoredRecordNo::Trimmed));
    EXPECT_TRUE(RecordNoTaken(db(), S("A01"), StoredRecordNo::Trimmed));
}

// The default entry of a level is its lowest id marked default; a level without one has none.
TEST_F(CardIssueEntriesDbTest, TheAddressDictionarysDefaultOfALevel)
{
    db::SaveScope save(db());
    db().exec(S("INSERT INTO BM_BRXXZD (XXZDID, MC0000, PY0000, SFYX00, ZDLB00, FJDID0, SFMRZ0) VALUES "
                "(12, ' 福建省 ', 'FJ', 'Y', '1', 0, '0'), (11, '广东省', 'GD', 'Y', '1', 0, '0'), "
                "(21, '厦门市', 'XM', 'Y', '2', 11, '1'), (31, '思明区', 'SM', 'Y', '3', 21, '0')"));
    save.commit();
    const std::optional<AddressEntry> province = DefaultAddress(db(), 1);
    ASSERT_TRUE(province);
    EXPECT_EQ(province->name, S("广东省"));
    EXPECT_EQ(province->id, S("11"));
    EXPECT_FALSE(DefaultAddress(db(), 2)) << "its one entry is not the default";
    ASSERT_TRUE(DefaultAddress(db(), 3));
    EXPECT_EQ(DefaultAddress(db(), 3)->id, S("31"));
    EXPECT_FALSE(DefaultAddress(db(), 4));
}

TEST_F(CardIssueEntriesDbTest, TheRecordBookFeeIsLockedForTheRightButNotForStaffKindFive)
{
    db::SaveScope save(db());
    db().exec(S("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, YGXZ00) VALUES (7, '7', '收费员', '134'), (8, '8', '医生', '25')"));
    save.commit();
    EXPECT_TRUE(RecordBookFeeLocked(db(), true, 7));
    EXPECT_FALSE(RecordBookFeeLocked(db(), true, 8));
    EXPECT_FALSE(RecordBookFeeLocked(db(), false, 7));
    EXPECT_TRUE(RecordBookFeeLocked(db(), true, 9)) << "an operator not on the staff list is no kind 5";
}

TEST_F(CardIssueEntriesDbTest, TheInsuranceCategoryOfAFeeClassTheHighestFirst)
{
    db::SaveScope save(db());
    db().exec(S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00, SFYX00) VALUES (1, '自费', 'Y'), (3, '医保', 'Y'), (4, '公费', 'Y')"));
    db().exec(S("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00) VALUES ('1', 3, '市医保'), ('2', 3, ' 省医保 '), ('0', 1, '非医保')"));
    save.commit();
    const std::optional<FeeClassInsurance> insured = InsuranceOfFeeClass(db(), S("医保"));
    ASSERT_TRUE(insured);
    EXPECT_EQ(insured->name, S("省医保"));
    EXPECT_EQ(insured->feeClassId, 3);
    ASSERT_TRUE(InsuranceOfFeeClass(db(), S("自费")));
    EXPECT_EQ(InsuranceOfFeeClass(db(), S("自费"))->name, S("非医保"));
    EXPECT_FALSE(InsuranceOfFeeClass(db(), S("公费")));
    EXPECT_FALSE(InsuranceOfFeeClass(db(), S("")));
}

} // namespace
} // namespace his::cards

namespace his::cards {
namespace {

// The two card boxes mirror each other for every fee class but the cardless one (id 9 here),
// including a window that has not looked a fee class up yet (-1).
TEST(CardIssueEntries, TheNewCardAndTheInsuranceCardExcludeEachOtherButForTheCardlessClass)
{
    const qint64 cardless = 9;
    const struct {
        bool ticked;
        qint64 feeClass;
        bool offered;
        std::optional<bool> other;
    } cases[] = {
        {true, 3, true, false},
        {false, 3, true, true},
        {true, -1, true, false},
        {false, 0, true, true},
        {true, cardless, false, std::nullopt},
        {false, cardless, false, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NewCardOffered(c.feeClass, cardless), c.offered) << c.feeClass;
        EXPECT_EQ(PairedCardBox(c.ticked, c.feeClass, cardless), c.other) << c.feeClass << " ticked " << c.ticked;
    }
    // Where no cardless class is set (0), a window with no fee class looked up yet offers a card.
    EXPECT_TRUE(NewCardOffered(-1, 0));
}

// The mode's parameters: each value that changes the desk.
TEST(CardIssueEntries, TheModeParametersSetSexCardAndRecordBook)
{
    const struct {
        const char* setting;
        std::optional<QString> sex;
    } sexes[] = {{"0", S("男")}, {" 1 ", S("女")}, {"2", std::nullopt}, {"", std::nullopt}};
    for (const auto& c : sexes)
        EXPECT_EQ(SelfPaySexDefault(S(c.setting)), c.sex) << c.setting;

    const struct {
        const char* setting;
        bool locked, ticked;
    } books[] = {{"Y", false, true}, {" Y", false, true}, {"N", false, false}, {"N", true, true}, {"", true, true}, {"", false, false}};
    for (const auto& c : books)
        EXPECT_EQ(RecordBookFeeTicked(S(c.setting), c.locked), c.ticked) << c.setting << " locked " << c.locked;

    EXPECT_TRUE(InsuranceCardIsVisitCard(S("Y ")));
    EXPECT_FALSE(InsuranceCardIsVisitCard(S("N")));
    EXPECT_FALSE(InsuranceCardIsVisitCard(QString()));
}

} // namespace
} // namespace his::cards
