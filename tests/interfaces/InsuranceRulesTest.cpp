/*
 * Exercises the rules that decide, per patient and configuration, how an insurance charge is
 * settled, and the dialogs that choose the special disease sent with it. The fixture inserts
 * patients whose class rows differ in centre, fee class and rural flag, then tests vary global
 * settings or parameters and compare the answers. Disease tests add prescriptions, orders and
 * bills, call a choose or count routine and read the global code and name it leaves. Dialog
 * handlers and message answers are queued before the call that opens the dialog. Settings live in
 * globals, so the fixture resets them around each test.
 */
#include "session/ChargeParameters.h"
#include "interfaces/InsuranceReply.h"
#include "interfaces/InsuranceRules.h"
#include "interfaces/DiseaseChoiceDialogs.h"
#include "platform/db/StoredProc.h"
#include "session/Parameter.h"
#include "support/Fixtures.h"

#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <array>

namespace his::test {
namespace {

using namespace his::interfaces;
using ui::Answer;

// Patients of the tests: their insurance class row decides the rules.
constexpr double City = 7;        // 市医保, centre 1
constexpr double Provincial = 8;  // 省医保, centre 2
constexpr double Rural = 9;       // 农合, rural-coop flag "1"
constexpr double SelfPay = 10;    // fee class 1 with a class row
constexpr double NoClass = 11;    // no class row
// Both visits belong to patient City: SetUp inserts Visit as registration 1 and OtherVisit as
// registration 2. A query for the same number with another patient must find nothing.
const QString Visit = QStringLiteral("202612140001");
const QString OtherVisit = QStringLiteral("202612140002");

// Holds the shared rows and the helpers that add patients, parameters and documents. Helpers
// commit what they write, so the code under test reads finished rows.
class InsuranceRulesTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        reset();
        // Both switches are needed for the special disease routines to work at all: with "N" here,
        // or another slip type below, the choose and count routines answer at once without a
        // query.
        session::gInsSettleBySpecialDisease = QStringLiteral("Y");
        session::gRegSlipType = QStringLiteral("100001");
        // Class "C" has a city name but belongs to centre 2, and no row exists for class "X".
        // These two cover the cases where name and centre disagree and where the lookup finds
        // nothing.
        exec(QStringLiteral("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0) VALUES "
                            "('1', 3, '市医保', '1', '0'), ('2', 3, '省医保', '2', '0'), ('4', 3, '新农合', '4', '1'), "
                            "('0', 1, '自费', '0', '0'), ('C', 3, '市医保离休', '2', '0')"));
        patient(City, 3, QStringLiteral("1"));
        patient(Provincial, 3, QStringLiteral("2"));
        patient(Rural, 3, QStringLiteral("4"));
        patient(SelfPay, 1, QStringLiteral("0"));
        patient(NoClass, 3, QStringLiteral("X"));
        // M01 exists in two centres with different classes, so a lookup by code alone would be
        // ambiguous. The blanks around the first class check that the result is trimmed.
        exec(QStringLiteral("INSERT INTO BM_TSBZB0 (BH0000, MC0000, YBZXLB, TSBZFL) VALUES "
                            "('M01', '糖尿病', '1', ' 2 '), ('M02', '高血压', '1', '1'), ('M03', '尿毒症透析', '1', '1'), "
                            "('M01', '糖尿病(省)', '2', '3')"));
        exec(QStringLiteral("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00) VALUES (1, :a, 7), (2, :b, 7)"),
             {{QStringLiteral("a"), Visit}, {QStringLiteral("b"), OtherVisit}});
    }
    void TearDown() override
    {
        // The values are globals and outlive the test object, so they are put back here as well as
        // in SetUp.
        reset();
        DbTest::TearDown();
    }
    static void reset()
    {
        resetInsuranceValues();
        resetInsuranceRuleValues();
    }
    void exec(const QString& sql, const db::Params& params = {})
    {
        db::SaveScope save(db());
        db().exec(sql, params);
        save.commit();
    }
    // The card number K1 and person id P1 differ for every patient made here, which keeps the rule
    // for equal card and id out of play until a test changes the row. The class code needs no
    // class row; NoClass relies on that.
    void patient(double id, int feeClass, const QString& insClass)
    {
        exec(QStringLiteral("INSERT INTO BM_BRXXB0 (BRID00, FBBH00, YBLB00, YBKH00, YBID00) VALUES (:id, :fee, :cls, 'K1', 'P1')"),
             {{QStringLiteral("id"), qint64(id)}, {QStringLiteral("fee"), feeClass}, {QStringLiteral("cls"), insClass}});
    }
    void parameters(const std::vector<std::pair<QString, QString>>& values)
    {
        // Replaces the whole parameter set, so a value from the previous case cannot linger. An
        // empty list leaves the table empty and makes the defaults apply.
        exec(QStringLiteral("DELETE FROM XT_XTCS00"));
        for (const auto& [name, value] : values)
            exec(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES (:n, :v, '4')"),
                 {{QStringLiteral("n"), name}, {QStringLiteral("v"), value}});
        // Built anew after the rows are written, so that the parameter object belongs to the
        // current case and not to the previous one.
        session::gParameter = std::make_unique<session::Tparameter>(db(), QStringLiteral("4"));
    }
    // A prescription (or, with order, a medical-technology order) of the patient's visit carrying
    // a special disease; bill 0 while not billed.
    void document(const QString& no, const QString& disease, qint64 bill = 0, const QString& visit = Visit,
                  bool order = false)
    {
        // The registration id has to match the visit number as inserted in SetUp; any number other
        // than Visit is taken as the second registration. The patient is fixed to 7, that is City.
        const qint64 regId = visit == Visit ? 1 : 2;
        // An order number is stored as an integer, so callers pass digits such as "501"; "CF01"
        // would convert to 0. Prescriptions keep the text.
        if (order)
            exec(QStringLiteral("INSERT INTO YJ_YW0000 (YJDJH0, BRID00, ZYGHID, ZYHGHH, SFDJH0, TSBZBH) "
                                "VALUES (:no, 7, :ghid, :ghh, :bill, :d)"),
                 {{QStringLiteral("no"), no.toLongLong()}, {QStringLiteral("ghid"), regId}, {QStringLiteral("ghh"), visit},
                  {QStringLiteral("bill"), bill}, {QStringLiteral("d"), disease}});
        else
            exec(QStringLiteral("INSERT INTO YF_MZCF00 (CFLSH0, BRID00, GHID00, GHH000, DJH000, TSBZBH) "
                                "VALUES (:no, 7, :ghid, :ghh, :bill, :d)"),
                 {{QStringLiteral("no"), no}, {QStringLiteral("ghid"), regId}, {QStringLiteral("ghh"), visit},
                  {QStringLiteral("bill"), bill}, {QStringLiteral("d"), disease}});
    }
    // Looks only at registration 1 of patient 7. A result of 0 after a new choice therefore shows
    // that the old disease was replaced on that registration.
    int recorded(const QString& code)
    {
        return int(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM XT_YBTSBZ WHERE BRID00 = 7 AND GHID00 = 1 AND TSBZBH = :c"),
                                   {{QStringLiteral("c"), code}})
                       .toInt());
    }
};

QStringList entries(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// Compares full entry texts, code and name, in list order; the tests that expect one tick rely on
// the others being absent from the result.
QStringList ticked(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            texts << list->item(i)->text();
    return texts;
}

// Matches by the code part of the entry and does nothing when the code is not listed. Setting the
// check state lets the dialog react as it does to a user's tick, so a read-only box can undo it.
void tick(QListWidget* list, const QString& code, bool on = true)
{
    for (int i = 0; i < list->count(); ++i)
        if (DiseaseEntryCode(list->item(i)->text()) == code)
            list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

const QString M01 = QStringLiteral("M01→糖尿病");
const QString M02 = QStringLiteral("M02→高血压");
const QString M03 = QStringLiteral("M03→尿毒症透析");

TEST_F(InsuranceRulesTest, PreSettlementByFeeClassAndExcludedRuralCoopFlags)
{
    // The fee class is passed in separately from the patient, so City can be asked with fee class
    // 1, which is refused even with "-1", where no rural flag is excluded. For fee class 3 the
    // patient's rural flag is looked up in the list: with "0,2" City (flag 0) is refused and Rural
    // (flag 1) is allowed.
    struct Case {
        const char* excluded;
        double feeClass;
        double patient;
        bool allowed;
    } cases[] = {
        {"-1", 3, City, true},  {"-1", 1, City, false},    {"0,2", 3, City, false},  {"0,2", 3, Rural, true},
        {"0,2", 3, NoClass, false},   // no class row counts as "0"
        {"1", 3, NoClass, true},  {"1", 3, Rural, false},  {"2", 3, City, true},
    };
    // The shared rows have no class with flag 2, so patient 12 is added to show that the second
    // entry of "0,2" counts too.
    exec(QStringLiteral("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0) VALUES ('5', 3, '异地医保', '5', '2')"));
    patient(12, 3, QStringLiteral("5"));
    for (const Case& c : cases) {
        session::gPreSettleExcludedKinds = QString::fromLatin1(c.excluded);
        EXPECT_EQ(CanPreSettleInsurance(c.feeClass, c.patient), c.allowed) << c.excluded << " " << c.patient;
    }
    session::gPreSettleExcludedKinds = QStringLiteral("0,2");
    EXPECT_FALSE(CanPreSettleInsurance(3, 12)) << "flag 2 is excluded";
}

TEST_F(InsuranceRulesTest, MaternityInsuranceByMode)
{
    // The order of this array is the order of the five expected flags in each mode below.
    const double patients[] = {City, Provincial, Rural, SelfPay, NoClass};
    // Mode 1 covers the three insured patients, 2 leaves out the rural one, 3 takes the rural one
    // alone, 4 the provincial and 5 the city patient. Mode 0 and the unknown mode 9 cover nobody;
    // SelfPay and NoClass are refused in each mode.
    const std::pair<const char*, std::array<bool, 5>> modes[] = {
        {"0", {false, false, false, false, false}}, {"1", {true, true, true, false, false}},
        {"2", {true, true, false, false, false}},   {"3", {false, false, true, false, false}},
        {"4", {false, true, false, false, false}},  {"5", {true, false, false, false, false}},
        {"9", {false, false, false, false, false}},
    };
    for (const auto& [mode, expected] : modes) {
        session::gMaternityInsMode = QString::fromLatin1(mode);
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(MaternityInsuranceApplies(patients[i]), expected[i]) << "mode " << mode << " patient " << patients[i];
    }
}

TEST_F(InsuranceRulesTest, DeptCodeKeyByParameterAndClassNames)
{
    struct Case {
        const char* value;
        double patient;
        bool sends;
    } cases[] = {
        {"0", Provincial, false}, {"1", City, true},    {"3,1", NoClass, true},
        {"2,4", Provincial, true}, {"2,4", City, false}, {"2,4", Rural, true}, {"2,4", NoClass, false},
        {"3", City, true},
    };
    for (const Case& c : cases) {
        parameters({{QStringLiteral("SF_YBSFFSYYTS"), QString::fromLatin1(c.value)}});
        EXPECT_EQ(SendsInsuranceDeptCode(c.patient), c.sends) << c.value << " " << c.patient;
    }
    // A city-named class whose centre's own row is the provincial scheme.
    patient(13, 3, QStringLiteral("C"));
    parameters({{QStringLiteral("SF_YBSFFSYYTS"), QStringLiteral("2,4")}});
    EXPECT_TRUE(SendsInsuranceDeptCode(13));
    // With no parameter row left the rule falls back to its default, so even a patient who sent
    // the code a moment ago no longer does.
    parameters({});
    EXPECT_FALSE(SendsInsuranceDeptCode(Provincial)) << "the default is \"0\"";
}

TEST_F(InsuranceRulesTest, PerRegistrationSingleDiseaseKeysAndInvoicePrinting)
{
    // "Y" settles City per registration, "P" in either case takes the rural patient and not City,
    // and "M" is the reverse of it, counting a patient without class row as not rural. "N" and the
    // unknown "X" refuse.
    const std::tuple<const char*, double, bool> perRegistration[] = {
        {"N", Rural, false}, {"Y", City, true},  {"p", Rural, true},     {"P", City, false},
        {"M", City, true},   {"M", Rural, false}, {"M", NoClass, true}, {"X", City, false},
    };
    for (const auto& [value, who, expected] : perRegistration) {
        parameters({{QStringLiteral("SF_YBSFAGHDJS"), QString::fromLatin1(value)}});
        EXPECT_EQ(SettlesPerRegistration(who), expected) << value << " " << who;
    }

    // Gives the provincial patient a card number equal to the person id once its blanks are
    // trimmed. Only this makes mode "Q" accept a patient who is not rural.
    exec(QStringLiteral("UPDATE BM_BRXXB0 SET YBKH00 = ' P9 ', YBID00 = 'P9' WHERE BRID00 = 8"));
    // "Y" still needs an insured patient with a class row, so SelfPay and NoClass are refused. "M"
    // takes City but not Rural, and "Q" takes Rural but not City.
    const std::tuple<const char*, double, bool> singleKeys[] = {
        {"N", City, false},   {"Y", City, true},        {"Y", SelfPay, false}, {"Y", NoClass, false},
        {"M", City, true},    {"M", Rural, false},      {"Q", Rural, true},    {"Q", City, false},
        {"Q", Provincial, true},   // card number equals the person id
        {"Z", City, false},
    };
    for (const auto& [mode, who, expected] : singleKeys) {
        session::gSingleDiseaseKeysMode = QString::fromLatin1(mode);
        EXPECT_EQ(UsesSingleDiseaseKeys(who), expected) << mode << " " << who;
    }

    // Mode "1" applies without looking at the class, so NoClass is accepted; "2" is limited to the
    // rural patient, and "0" refuses even that one.
    const std::tuple<const char*, double, bool> invoices[] = {
        {"1", NoClass, true}, {"2", Rural, true}, {"2", City, false}, {"2", NoClass, false}, {"0", Rural, false},
    };
    for (const auto& [mode, who, expected] : invoices) {
        session::gPrintInsuranceInvoice = QString::fromLatin1(mode);
        EXPECT_EQ(InsuranceClientSkipsInvoice(who), expected) << mode << " " << who;
    }
}

TEST_F(InsuranceRulesTest, MaternityDiseasesDiseaseClassesAndChargeCounts)
{
    // Both rows hold a valid code; only the dictionary name in the third column decides whether
    // the code counts as a maternity disease.
    exec(QStringLiteral("INSERT INTO BM_TYZD00 (NBBH00, BH0000, ZDMC00, MC0000) VALUES "
                        "(1, 'S01', '生育病种名称维护', '顺产'), (2, 'S02', '其他字典', '剖宫产')"));
    EXPECT_TRUE(IsMaternityDisease(QStringLiteral(" S01 ")));
    EXPECT_FALSE(IsMaternityDisease(QStringLiteral("S02"))) << "listed in another dictionary";
    EXPECT_FALSE(IsMaternityDisease(QStringLiteral("  ")));

    // A blank code gives "-1" and a code unknown to the centre gives "0", so callers can tell the
    // two apart. The last two lines ask for the same code in two centres and get 2 and 3.
    EXPECT_EQ(GetSpecialDiseaseClass(QStringLiteral(" "), QStringLiteral("1")), "-1");
    EXPECT_EQ(GetSpecialDiseaseClass(QStringLiteral("M09"), QStringLiteral("1")), "0");
    EXPECT_EQ(GetSpecialDiseaseClass(QStringLiteral("M01 "), QStringLiteral("1")), "2");
    EXPECT_EQ(GetSpecialDiseaseClass(QStringLiteral("M01"), QStringLiteral("2")), "3");

    // Anything that is not a finite number above zero becomes "1". Valid numbers are written back
    // in short form, so "10.0" turns into "10" and " 2.5 " into "2.5".
    const std::pair<const char*, const char*> counts[] = {
        {"0", "1"}, {"-2", "1"}, {"", "1"}, {"abc", "1"}, {"3", "3"}, {" 2.5 ", "2.5"}, {"10.0", "10"}, {"inf", "1"},
    };
    for (const auto& [text, expected] : counts)
        EXPECT_EQ(NormalizeChargeCount(QString::fromLatin1(text)), QString::fromLatin1(expected)) << text;
}

TEST_F(InsuranceRulesTest, VisitKindsAndReferralFlagOfTheRegistration)
{
    // Class 1 has a grade with blanks, class 2 has none, and class 3, used below, has no row at
    // all. The last two must both end in the default grade 111.
    exec(QStringLiteral("INSERT INTO BM_GHLBB0 (LBBH00, LBMC00, YSZJDJ) VALUES (1, '专家', ' 113 '), (2, '普通', NULL)"));
    const struct {
        const char* green;
        const char* emergency;
        int regClass;
        const char* referral;
        const char* kind;
        const char* grade;
        const char* flag;
    } cases[] = {
        {"y", "1", 1, "Y", "103", "113", "Y"},
        {"N", "1", 2, " ", "102", "111", "N"},
        {nullptr, "0", 3, "1", "101", "111", "1"},
    };
    for (const auto& c : cases) {
        // One registration row is rewritten for each case, so the cases do not depend on each
        // other. A missing green flag is passed as a null string.
        exec(QStringLiteral("UPDATE SF_BRXXB0 SET SFLG00 = :g, SFJZLB = :e, GHLB00 = :c, SFZRZY = :r WHERE GHID00 = 1"),
             {{QStringLiteral("g"), c.green ? QString::fromLatin1(c.green) : QString()},
              {QStringLiteral("e"), QString::fromLatin1(c.emergency)}, {QStringLiteral("c"), c.regClass},
              {QStringLiteral("r"), QString::fromLatin1(c.referral)}});
        LoadVisitKindCodes(Visit, City);
        // The green flag wins over the emergency flag: the first case has both and gets 103, the
        // second only the emergency flag and gets 102, the third neither and gets 101. Lower-case
        // "y" counts as set.
        EXPECT_EQ(gRegChargeKindCode, QString::fromLatin1(c.kind)) << c.kind;
        EXPECT_EQ(gRegChargeKindCode2, QString::fromLatin1(c.grade)) << c.kind;
        // A blank referral flag is read as "N"; other values, such as "1", are handed back as they
        // are stored.
        EXPECT_EQ(GetVisitReferralFlag(Visit, City), QString::fromLatin1(c.flag)) << c.kind;
    }
    LoadVisitKindCodes(Visit, Provincial);   // not this patient's registration
    EXPECT_EQ(gRegChargeKindCode, "101");
    EXPECT_EQ(gRegChargeKindCode2, "111");
    EXPECT_EQ(GetVisitReferralFlag(Visit, Provincial), "N");
    EXPECT_EQ(GetVisitReferralFlag(QStringLiteral(" "), City), "N");
}

TEST_F(InsuranceRulesTest, SwitchedOffTheSpecialDiseaseRoutinesAnswerWithoutTheDatabase)
{
    document(QStringLiteral("CF01"), QStringLiteral("M01"));   // what a query would find
    // Each pair turns off one of the two switches and leaves the other on, so either alone must be
    // enough to stop the routines.
    for (const auto& [settle, slipType] : {std::pair{"N", "100001"}, std::pair{"Y", "9"}}) {
        session::gInsSettleBySpecialDisease = QString::fromLatin1(settle);
        session::gRegSlipType = QString::fromLatin1(slipType);
        // Old values are planted first, so the checks below show that a switched-off routine still
        // clears the result of an earlier choice.
        gSpecialDiseaseCode = QStringLiteral("M01");
        gSpecialDiseaseName = QStringLiteral("M01");
        gSpecialDiseaseCount = 3;
        // Any query would now fail.
        db::closeConnection(QStringLiteral("His_DB"));
        EXPECT_FALSE(ChooseVisitSpecialDisease(Visit, QStringLiteral("1"), City));
        EXPECT_TRUE(gSpecialDiseaseCode.isEmpty());
        EXPECT_TRUE(gSpecialDiseaseName.isEmpty());
        EXPECT_EQ(gSpecialDiseaseCount, 0);
        // Set again because the first routine has just emptied it; otherwise the check after the
        // bill routine would prove nothing.
        gSpecialDiseaseCode = QStringLiteral("M01");
        EXPECT_FALSE(ChooseBillSpecialDisease(Visit, QStringLiteral("1"), QStringLiteral("20261201"),
                                              QStringLiteral("20261231"), QStringLiteral("N"), {}, City));
        EXPECT_TRUE(gSpecialDiseaseCode.isEmpty());
        EXPECT_EQ(CountVisitSpecialDiseases(Visit, City), 0);
        EXPECT_EQ(CountBillSpecialDiseases(Visit, QStringLiteral("20261201"), QStringLiteral("20261231"), City), 0);
        // This routine depends on the settle switch alone, so with "Y" and slip type 9 it would go
        // on to open its box; it is called only for the "N" pair.
        if (session::gInsSettleBySpecialDisease == u"N") {
            EXPECT_TRUE(InputSpecialDiseaseName(Visit, QStringLiteral("1"), QStringLiteral("M01")).isEmpty());
        }
    }
}

TEST_F(InsuranceRulesTest, CountingTakesTheVisitsUnbilledDocuments)
{
    EXPECT_EQ(CountVisitSpecialDiseases(Visit, City), 0);
    document(QStringLiteral("CF01"), QStringLiteral("M01"));
    document(QStringLiteral("501"), QStringLiteral("M01"), 0, Visit, true);
    document(QStringLiteral("CF02"), QStringLiteral("M02"), 77);        // billed
    document(QStringLiteral("CF03"), QStringLiteral(" "));              // no disease
    document(QStringLiteral("CF04"), QStringLiteral("M03"), 0, OtherVisit);
    // The count is of documents and not of distinct diseases: the prescription CF01 and the order
    // 501 both carry M01 and give 2. The billed, the blank and the other visit's document are left
    // out.
    EXPECT_EQ(CountVisitSpecialDiseases(Visit, City), 2) << "two documents of one disease";
    EXPECT_EQ(CountVisitSpecialDiseases(QStringLiteral(" ") + Visit + QStringLiteral("  "), City), 2);
    // An empty visit number drops the visit condition, so CF04 of the other visit joins the two
    // and gives 3.
    EXPECT_EQ(CountVisitSpecialDiseases({}, City), 3) << "every visit of the patient";
    EXPECT_EQ(CountVisitSpecialDiseases(Visit, Provincial), 0);

    // Bills: charged and not settled, within the dates, of the outpatient number.
    exec(QStringLiteral("INSERT INTO SF_BRFY00 (DJH000, JZDH00, MZH000, BRID00, CZRQ00) VALUES "
                        "(77, 0, :v, 7, '20261210'), (78, 5, :v, 7, '20261210')"),
         {{QStringLiteral("v"), Visit}});
    document(QStringLiteral("CF05"), QStringLiteral("M03"), 78);   // settled
    // Of the two bills only 77 has settlement number 0, so its document CF02 counts and CF05 on
    // bill 78 does not. An empty visit number gives the same result, since both bills are the same
    // patient's.
    EXPECT_EQ(CountBillSpecialDiseases(Visit, QStringLiteral("20261201"), QStringLiteral("20261231"), City), 1);
    EXPECT_EQ(CountBillSpecialDiseases({}, QStringLiteral("20261201"), QStringLiteral("20261231"), City), 1);
    EXPECT_EQ(CountBillSpecialDiseases(Visit, QStringLiteral("20261211"), QStringLiteral("20261231"), City), 0);
    EXPECT_EQ(CountBillSpecialDiseases(OtherVisit, QStringLiteral("20261201"), QStringLiteral("20261231"), City), 0);
}

TEST_F(InsuranceRulesTest, NoPendingDiseaseWithoutTheBoxIsFalseAndEmpty)
{
    // With "M" the routine takes what is pending and opens no box. As nothing is pending, the old
    // code must be cleared and not kept.
    session::gParamFydjtsbzzd = QStringLiteral("M");
    gSpecialDiseaseCode = QStringLiteral("OLD");
    EXPECT_FALSE(ChooseVisitSpecialDisease(Visit, QStringLiteral("1"), City));
    EXPECT_TRUE(gSpecialDiseaseCode.isEmpty());
    EXPECT_TRUE(gSpecialDiseaseName.isEmpty());
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(InsuranceRulesTest, NoPendingDiseaseTheBoxOffersTheCentresDiseasesAndRecordsTheChoice)
{
    // The handler runs while the box is open inside the choose call, so it has to be queued first;
    // the same goes for the answer to the confirm question.
    dialogs.drive([](QDialog& d) {
        auto& box = dynamic_cast<TfrmMZSF_InputBox&>(d);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("请输入病种名称"));
        EXPECT_EQ(entries(box.ckTSBZ00), (QStringList{M01, M02, M03}));
        EXPECT_TRUE(ticked(box.ckTSBZ00).isEmpty());
        EXPECT_EQ(box.registrationId(), QStringLiteral("1"));
        tick(box.ckTSBZ00, QStringLiteral("M02"));
        box.BtnConfirm->click();
        return d.result();
    });
    dialogs.answer(Answer::Yes);
    // The return value tells whether a disease was pending, not whether one was chosen. That is
    // why it is false here although the code is set and recorded.
    EXPECT_FALSE(ChooseVisitSpecialDisease(Visit, QStringLiteral("1"), City)) << "no disease was pending";
    EXPECT_EQ(dialogs.last().text, QStringLiteral("确认您所选择的特殊病种") + M02 + QStringLiteral(",确认?"));
    EXPECT_EQ(dialogs.last().caption, QStringLiteral("确认"));
    EXPECT_EQ(gSpecialDiseaseCode, QStringLiteral("M02")) << "the box's answer stays";
    EXPECT_TRUE(gSpecialDiseaseName.isEmpty());
    EXPECT_EQ(recorded(QStringLiteral("M02")), 1);

    // The recorded disease is ticked the next time; a new choice replaces it on the registration.
    dialogs.drive([](QDialog& d) {
        auto& box = dynamic_cast<TfrmMZSF_InputBox&>(d);
        EXPECT_EQ(ticked(box.ckTSBZ00), QStringList{M02});
        tick(box.ckTSBZ00, QStringLiteral("M02"), false);
        tick(box.ckTSBZ00, QStringLiteral("M03"));
        box.BtnConfirm->click();
        return d.result();
    });
    dialogs.answer(Answer::Yes);
    // Called directly with no preset, so the tick on M02 can only come from the record made by the
    // first choice.
    EXPECT_EQ(InputSpecialDiseaseName(Visit, QStringLiteral("1"), {}), QStringLiteral("M03"));
    EXPECT_EQ(recorded(QStringLiteral("M02")), 0);
    EXPECT_EQ(recorded(QStringLiteral("M03")), 1);
}

TEST_F(InsuranceRulesTest, RecordingRefusesABlankCodeAndNeedsAPatient)
{
    db::SaveScope save(db());
    db::StoredProc proc(db(), QStringLiteral("SP_SF_TSBZ00_REG000"));
    proc.set(QStringLiteral("AD_BRID00"), 7);
    proc.set(QStringLiteral("AD_GHID00"), 1);
    // Two blanks count as an empty code: the procedure answers with a message and writes no row.
    proc.set(QStringLiteral("AS_TSBZBH"), QStringLiteral("  "));
    proc.execProc();
    EXPECT_EQ(proc.str(QStringLiteral("AS_YHMSG0")), QStringLiteral("特殊病种编码不能为空!"));
    // Patient number 0 with a valid code brings no message but is not recorded either, so an empty
    // message alone does not prove that a row was written.
    proc.set(QStringLiteral("AD_BRID00"), 0);
    proc.set(QStringLiteral("AS_TSBZBH"), QStringLiteral("M01"));
    proc.execProc();
    EXPECT_TRUE(proc.str(QStringLiteral("AS_YHMSG0")).isEmpty());
    save.commit();
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM XT_YBTSBZ")).toInt(), 0);
}

TEST_F(InsuranceRulesTest, OnePendingDiseaseIsPresetAndCancelEmptiesTheCode)
{
    // Two documents with the same disease are one pending disease, so no picker opens to ask
    // between them.
    document(QStringLiteral("CF01"), QStringLiteral("M01"));
    document(QStringLiteral("CF02"), QStringLiteral("M01"));
    session::gParamFydjtsbzzd = QStringLiteral("M");
    EXPECT_TRUE(ChooseVisitSpecialDisease(Visit, QStringLiteral("1"), City));
    EXPECT_EQ(gSpecialDiseaseName, QStringLiteral("M01"));
    EXPECT_EQ(gSpecialDiseaseCode, QStringLiteral("M01"));
    EXPECT_TRUE(dialogs.shown().empty());

    // The same pending disease now goes through the box, where it is ticked in advance. Cancelling
    // empties the code and the list, but the name keeps the pending disease and the result stays
    // true.
    session::gParamFydjtsbzzd = QStringLiteral("N");
    dialogs.drive([](QDialog& d) {
        auto& box = dynamic_cast<TfrmMZSF_InputBox&>(d);
        EXPECT_EQ(ticked(box.ckTSBZ00), QStringList{M01});
        EXPECT_FALSE(box.ToggleOnClick);
        box.BtnCancel->click();
        return d.result();
    });
    EXPECT_TRUE(ChooseVisitSpecialDisease(Visit, QStringLiteral("1"), City));
    EXPECT_EQ(gSpecialDiseaseName, QStringLiteral("M01"));
    EXPECT_TRUE(gSpecialDiseaseCode.isEmpty()) << "a cancelled box sends no disease";
    EXPECT_TRUE(gSpecialDiseaseList.isEmpty());

    // "Y" opens the box as "N" does but with ToggleOnClick set. Confirming the preset tick
    // unchanged is enough to send M01.
    session::gParamFydjtsbzzd = QStringLiteral("Y");
    dialogs.drive([](QDialog& d) {
        auto& box = dynamic_cast<TfrmMZSF_InputBox&>(d);
        EXPECT_TRUE(box.ToggleOnClick);
        box.BtnConfirm->click();
        return d.result();
    });
    dialogs.answer(Answer::Yes);
    EXPECT_TRUE(ChooseVisitSpecialDisease(Visit, QStringLiteral("1"), City));
    EXPECT_EQ(gSpecialDiseaseCode, QStringLiteral("M01"));
}

TEST_F(InsuranceRulesTest, SeveralPendingDiseasesArePickedOneTickAtATime)
{
    // One disease comes from a prescription and the other from an order; both kinds must appear in
    // the picker's grid.
    document(QStringLiteral("CF01"), QStringLiteral("M01"));
    document(QStringLiteral("502"), QStringLiteral("M02"), 0, Visit, true);
    dialogs.drive([](QDialog& d) {
        auto& picker = dynamic_cast<TfrmMZSF_FYJS00_tsbz&>(d);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("特殊病种"));
        EXPECT_EQ(picker.DBGrid1->rowCount(), 2);
        EXPECT_EQ(picker.DBGrid1->item(1, 1)->text(), QStringLiteral("高血压"));
        EXPECT_TRUE(picker.btnSelect->isEnabled());
        EXPECT_EQ(entries(picker.ckTSBZ00), (QStringList{M01, M02, M03}));
        EXPECT_EQ(ticked(picker.ckTSBZ00), QStringList{M01}) << "the first pending disease";
        tick(picker.ckTSBZ00, QStringLiteral("M02"));
        // A result of 0 means that the dialog is still open. Two ticks are rejected with a
        // message, and answering No to the question also returns to the picker, so the third click
        // can finish it.
        picker.btnSelect->click();   // two ticks
        EXPECT_EQ(d.result(), 0);
        tick(picker.ckTSBZ00, QStringLiteral("M01"), false);
        picker.btnSelect->click();   // No
        EXPECT_EQ(d.result(), 0);
        picker.btnSelect->click();   // Yes
        return d.result();
    });
    // The answers are used in the order the messages appear: Ok for the rejected double tick, No
    // for the first question, Yes for the second.
    dialogs.answer(Answer::Ok).answer(Answer::No).answer(Answer::Yes);
    EXPECT_TRUE(ChooseVisitSpecialDisease(Visit, QStringLiteral("1"), City));
    // The picker itself is the first entry and the three messages follow, which is why the
    // rejection is found at index 1.
    ASSERT_EQ(dialogs.shown().size(), 4u);
    EXPECT_EQ(dialogs.shown()[1].text, QStringLiteral("只能选择一个特殊病种！"));
    EXPECT_EQ(dialogs.last().text, QStringLiteral("您确认所选择发送的特殊病种为") + M02 + QStringLiteral(",确认吗?"));
    EXPECT_EQ(dialogs.last().caption, QStringLiteral("确认"));
    // Code and name may differ: the code follows the tick (M02), while the name follows the
    // current grid row, still the first one (M01).
    EXPECT_EQ(gSpecialDiseaseCode, QStringLiteral("M02")) << "the ticked disease is sent";
    EXPECT_EQ(gSpecialDiseaseName, QStringLiteral("M01")) << "the current pending row";

    // Nothing ticked: the current pending row is both.
    dialogs.drive([](QDialog& d) {
        auto& picker = dynamic_cast<TfrmMZSF_FYJS00_tsbz&>(d);
        tick(picker.ckTSBZ00, QStringLiteral("M01"), false);
        picker.DBGrid1->setCurrentCell(1, 0);
        picker.btnSelect->click();
        return d.result();
    });
    EXPECT_TRUE(ChooseVisitSpecialDisease(Visit, QStringLiteral("1"), City));
    EXPECT_EQ(gSpecialDiseaseCode, QStringLiteral("M02"));
    EXPECT_EQ(gSpecialDiseaseName, QStringLiteral("M02"));

    // Closing the picker with this button gives up the choice: the result is false and both values
    // are emptied, although two diseases are still pending.
    dialogs.drive([](QDialog& d) {
        dynamic_cast<TfrmMZSF_FYJS00_tsbz&>(d).BtnClock->click();
        return d.result();
    });
    EXPECT_FALSE(ChooseVisitSpecialDisease(Visit, QStringLiteral("1"), City));
    EXPECT_TRUE(gSpecialDiseaseCode.isEmpty());
    EXPECT_TRUE(gSpecialDiseaseName.isEmpty());
}

TEST_F(InsuranceRulesTest, BillChoiceTakesTheDefaultCodeUnlessTheModeIsN)
{
    exec(QStringLiteral("INSERT INTO SF_BRFY00 (DJH000, JZDH00, MZH000, BRID00, CZRQ00) VALUES (77, 0, :v, 7, '20261210')"),
         {{QStringLiteral("v"), Visit}});
    document(QStringLiteral("CF01"), QStringLiteral("M03"), 77);
    // In mode "1" no box opens. The name comes from the disease on the unsettled bill (M03), while
    // the code is the default passed in (M02).
    EXPECT_TRUE(ChooseBillSpecialDisease(Visit, QStringLiteral("1"), QStringLiteral("20261201"), QStringLiteral("20261231"),
                                         QStringLiteral("1"), QStringLiteral("M02"), City));
    EXPECT_EQ(gSpecialDiseaseName, QStringLiteral("M03"));
    EXPECT_EQ(gSpecialDiseaseCode, QStringLiteral("M02"));

    dialogs.drive([](QDialog& d) {
        auto& box = dynamic_cast<TfrmMZSF_InputBox&>(d);
        EXPECT_EQ(ticked(box.ckTSBZ00), QStringList{M03});
        box.BtnConfirm->click();
        return d.result();
    });
    dialogs.answer(Answer::Yes);
    // Mode "N" asks through the box and ignores the default M02: the bill's M03 is ticked in
    // advance and becomes the code once confirmed.
    EXPECT_TRUE(ChooseBillSpecialDisease(Visit, QStringLiteral("1"), QStringLiteral("20261201"), QStringLiteral("20261231"),
                                         QStringLiteral("N"), QStringLiteral("M02"), City));
    EXPECT_EQ(gSpecialDiseaseCode, QStringLiteral("M03"));
}

TEST_F(InsuranceRulesTest, ReadOnlyBoxKeepsItsTicks)
{
    session::gRegSlipType = QStringLiteral("9");   // the input box looks only at the settle switch
    dialogs.drive([](QDialog& d) {
        auto& box = dynamic_cast<TfrmMZSF_InputBox&>(d);
        // Set from inside the handler, after the box has ticked its preset M01. From then on both
        // attempts, adding M03 and removing M01, are undone.
        box.ReadOnly = QStringLiteral("Y");
        tick(box.ckTSBZ00, QStringLiteral("M03"));
        tick(box.ckTSBZ00, QStringLiteral("M01"), false);
        EXPECT_EQ(ticked(box.ckTSBZ00), QStringList{M01});
        box.BtnConfirm->click();
        return d.result();
    });
    dialogs.answer(Answer::Yes);
    EXPECT_EQ(InputSpecialDiseaseName(Visit, QStringLiteral("1"), QStringLiteral("M01")), QStringLiteral("M01"));
}

TEST_F(InsuranceRulesTest, GroupedCodesNarrowTheBoxToThePendingDiseasesGroup)
{
    // Names the codes that form one group. A pending disease from the group limits the offer to
    // the group, here M01 and M03 without M02.
    session::gParamMztsbzgxbm = QStringLiteral("M01,M03");
    document(QStringLiteral("CF01"), QStringLiteral("M01"));
    // A new box is built for each call, so every check loads from the current rows and keeps
    // nothing from the previous one. The scope, registration and patient are set before the load.
    const auto offered = [this] {
        TfrmMZSF_InputBox box(db());
        box.SetRegistration(Visit);
        box.SetBillScope(QStringLiteral("0"));
        box.SetPatientId(City);
        box.LoadDiseases(QStringLiteral("1"));
        return entries(box.ckTSBZ00);
    };
    EXPECT_EQ(offered(), (QStringList{M01, M03}));
    exec(QStringLiteral("UPDATE YF_MZCF00 SET TSBZBH = 'M02'"));
    EXPECT_EQ(offered(), QStringList{M02}) << "a pending disease outside the group is offered alone";
    document(QStringLiteral("CF02"), QStringLiteral("M01"));
    EXPECT_EQ(offered(), (QStringList{M01, M02, M03})) << "several pending: the group and the pending ones";
    // Billing both prescriptions takes them out of the pending set, and with nothing pending the
    // group no longer limits the list.
    exec(QStringLiteral("UPDATE YF_MZCF00 SET DJH000 = 5"));
    EXPECT_EQ(offered(), (QStringList{M01, M02, M03})) << "nothing pending: the whole centre";
    // If this document counted, M02 would be the only pending disease and would be offered alone,
    // as in the second step; the full list shows that it is ignored.
    document(QStringLiteral("CF03"), QStringLiteral("M02"), 0, OtherVisit);
    EXPECT_EQ(offered(), (QStringList{M01, M02, M03})) << "another registration's disease is not this one's";
}

TEST_F(InsuranceRulesTest, PickerRebuildsTheGroupOfTheCurrentPendingRow)
{
    session::gParamMztsbzgxbm = QStringLiteral("M01,M03");
    document(QStringLiteral("CF01"), QStringLiteral("M01"));
    document(QStringLiteral("CF02"), QStringLiteral("M02"));
    // Used without being run as a dialog, so the list can be checked after each setter.
    TfrmMZSF_FYJS00_tsbz picker(db());
    picker.SetInsuranceClass(QStringLiteral("1"));
    // Before the pending diseases are loaded there is no current row to take a group from, so the
    // whole centre is offered.
    EXPECT_EQ(entries(picker.ckTSBZ00), (QStringList{M01, M02, M03}));
    picker.SetBillScope(QStringLiteral("0"));
    picker.SetRegistrationNo(Visit);
    picker.LoadPendingDiseases(City);
    EXPECT_EQ(entries(picker.ckTSBZ00), (QStringList{M01, M03}));
    EXPECT_EQ(ticked(picker.ckTSBZ00), QStringList{M01});
    // The key is sent to the disease list but moves the current row of the grid. The new row holds
    // M02, which lies outside the group, so the list is rebuilt with that entry alone and ticks
    // it.
    QTest::keyClick(picker.ckTSBZ00, Qt::Key_Down);
    EXPECT_EQ(picker.DBGrid1->currentRow(), 1);
    EXPECT_EQ(entries(picker.ckTSBZ00), QStringList{M02});
    EXPECT_EQ(ticked(picker.ckTSBZ00), QStringList{M02});
}

} // namespace
} // namespace his::test
