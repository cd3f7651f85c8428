/*
 * Checks the rules that decide, from a patient's insurance class and the configured modes, which
 * keys, codes and settlement steps apply, and how a visit's special diseases are counted. Most
 * tests walk a table: each row sets a mode in the session values or a parameter row, asks the rule
 * about one fixture patient and compares the answer. The patients differ in fee class, centre and
 * rural-coop flag, so each pairing hits another branch. The later tests write registrations,
 * documents and bills of their own on top of the fixture's rows.
 */
#include "InsuranceRulesFixture.h"

namespace his::test {
namespace {

using namespace his::interfaces;

TEST_F(InsuranceRulesTest, PreSettlementByFeeClassAndExcludedRuralCoopFlags)
{
    // The excluded text lists rural-coop flags. "-1" matches none of them, so there the fee class
    // alone decides: 3 passes and 1 does not. With "0,2" the City patient's flag 0 is listed and
    // refused, while Rural's flag 1 is not.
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
    // The fixture's classes have only the flags 0 and 1, so flag 2 needs a class and a patient of
    // its own.
    exec(QStringLiteral("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0) VALUES ('5', 3, '异地医保', '5', '2')"));
    patient(12, 3, QStringLiteral("5"));
    for (const Case& c : cases) {
        session::chargeParameters.interfaces.preSettleExcludedKinds = QString::fromLatin1(c.excluded);
        EXPECT_EQ(CanPreSettleInsurance(c.feeClass, c.patient), c.allowed) << c.excluded << " " << c.patient;
    }
    // The loop ended with "2"; the list is set again to show that its second entry counts as well.
    session::chargeParameters.interfaces.preSettleExcludedKinds = QStringLiteral("0,2");
    EXPECT_FALSE(CanPreSettleInsurance(3, 12)) << "flag 2 is excluded";
}

TEST_F(InsuranceRulesTest, MaternityInsuranceByMode)
{
    // The order here is the column order of the expected values below.
    const double patients[] = {City, Provincial, Rural, SelfPay, NoClass};
    // Mode 1 takes the three insured patients with a class row, 2 leaves out the rural one, 3
    // takes only the rural one, 4 only the provincial and 5 only the city one. Mode 0 and the
    // unknown 9 take nobody, and neither SelfPay nor NoClass qualifies in any mode.
    const std::pair<const char*, std::array<bool, 5>> modes[] = {
        {"0", {false, false, false, false, false}}, {"1", {true, true, true, false, false}},
        {"2", {true, true, false, false, false}},   {"3", {false, false, true, false, false}},
        {"4", {false, true, false, false, false}},  {"5", {true, false, false, false, false}},
        {"9", {false, false, false, false, false}},
    };
    for (const auto& [mode, expected] : modes) {
        session::chargeParameters.interfaces.maternityInsMode = QString::fromLatin1(mode);
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(MaternityInsuranceApplies(patients[i]), expected[i]) << "mode " << mode << " patient " << patients[i];
    }
}

TEST_F(InsuranceRulesTest, DeptCodeKeyByParameterAndClassNames)
{
    // The parameter is a comma-separated list. "2,4" covers the provincial and rural patients but
    // not City or a missing class row, while "3,1" sends the code even without a class row.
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
    // The same list refused City above, so the city-like name of class C must not decide here.
    parameters({{QStringLiteral("SF_YBSFFSYYTS"), QStringLiteral("2,4")}});
    EXPECT_TRUE(SendsInsuranceDeptCode(13));
    parameters({});
    EXPECT_FALSE(SendsInsuranceDeptCode(Provincial)) << "the default is \"0\"";
}

TEST_F(InsuranceRulesTest, PerRegistrationSingleDiseaseKeysAndInvoicePrinting)
{
    // Y applies to the city patient, P in either case only to the rural one, and M to those who
    // are not rural, with a missing class row counting as not rural. N and the unknown X settle
    // nothing per registration.
    const std::tuple<const char*, double, bool> perRegistration[] = {
        {"N", Rural, false}, {"Y", City, true},  {"p", Rural, true},     {"P", City, false},
        {"M", City, true},   {"M", Rural, false}, {"M", NoClass, true}, {"X", City, false},
    };
    for (const auto& [value, who, expected] : perRegistration) {
        parameters({{QStringLiteral("SF_YBSFAGHDJS"), QString::fromLatin1(value)}});
        EXPECT_EQ(SettlesPerRegistration(who), expected) << value << " " << who;
    }

    // Makes card number and person id equal once trimmed, which the Q case for Provincial relies
    // on; the fixture gives every patient K1 and P1.
    exec(QStringLiteral("UPDATE BM_BRXXB0 SET YBKH00 = ' P9 ', YBID00 = 'P9' WHERE BRID00 = 8"));
    // Y needs an insured fee class and a class row, so SelfPay and NoClass fail. M leaves out the
    // rural patient. Q takes the rural patient or one whose card number equals the person id,
    // which City's K1 and P1 do not.
    const std::tuple<const char*, double, bool> singleKeys[] = {
        {"N", City, false},   {"Y", City, true},        {"Y", SelfPay, false}, {"Y", NoClass, false},
        {"M", City, true},    {"M", Rural, false},      {"Q", Rural, true},    {"Q", City, false},
        {"Q", Provincial, true},   // card number equals the person id
        {"Z", City, false},
    };
    for (const auto& [mode, who, expected] : singleKeys) {
        session::chargeParameters.interfaces.singleDiseaseKeysMode = QString::fromLatin1(mode);
        EXPECT_EQ(UsesSingleDiseaseKeys(who), expected) << mode << " " << who;
    }

    // Mode 1 holds even without a class row, 2 follows the rural-coop flag, and 0 is false even
    // for the rural patient.
    const std::tuple<const char*, double, bool> invoices[] = {
        {"1", NoClass, true}, {"2", Rural, true}, {"2", City, false}, {"2", NoClass, false}, {"0", Rural, false},
    };
    for (const auto& [mode, who, expected] : invoices) {
        session::chargeParameters.insurance.printInsuranceInvoice = QString::fromLatin1(mode);
        EXPECT_EQ(InsuranceClientSkipsInvoice(who), expected) << mode << " " << who;
    }
}

TEST_F(InsuranceRulesTest, MaternityDiseasesDiseaseClassesAndChargeCounts)
{
    // Both codes exist, but only S01 stands under the maternity dictionary's name, and that name
    // is what the rule goes by.
    exec(QStringLiteral("INSERT INTO BM_TYZD00 (NBBH00, BH0000, ZDMC00, MC0000) VALUES "
                        "(1, 'S01', '生育病种名称维护', '顺产'), (2, 'S02', '其他字典', '剖宫产')"));
    EXPECT_TRUE(IsMaternityDisease(QStringLiteral(" S01 ")));
    EXPECT_FALSE(IsMaternityDisease(QStringLiteral("S02"))) << "listed in another dictionary";
    EXPECT_FALSE(IsMaternityDisease(QStringLiteral("  ")));

    // A blank code gives -1 and a code the centre does not list gives 0. Otherwise the trimmed
    // class of that centre's row is returned, so M01 is 2 at centre 1 and 3 at centre 2.
    EXPECT_EQ(GetSpecialDiseaseClass(QStringLiteral(" "), QStringLiteral("1")), "-1");
    EXPECT_EQ(GetSpecialDiseaseClass(QStringLiteral("M09"), QStringLiteral("1")), "0");
    EXPECT_EQ(GetSpecialDiseaseClass(QStringLiteral("M01 "), QStringLiteral("1")), "2");
    EXPECT_EQ(GetSpecialDiseaseClass(QStringLiteral("M01"), QStringLiteral("2")), "3");

    // Whatever is not a positive finite number becomes 1. Valid counts are trimmed and lose
    // trailing zeros, so 10.0 gives 10 while 2.5 keeps its fraction.
    const std::pair<const char*, const char*> counts[] = {
        {"0", "1"}, {"-2", "1"}, {"", "1"}, {"abc", "1"}, {"3", "3"}, {" 2.5 ", "2.5"}, {"10.0", "10"}, {"inf", "1"},
    };
    for (const auto& [text, expected] : counts)
        EXPECT_EQ(NormalizeChargeCount(QString::fromLatin1(text)), QString::fromLatin1(expected)) << text;
}

TEST_F(InsuranceRulesTest, VisitKindsAndReferralFlagOfTheRegistration)
{
    // Class 1 has a grade padded with blanks, class 2 a NULL one, and class 3, used below, has no
    // row; the last two must both fall back to 111.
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
    // The green flag, also in lower case, wins over the emergency flag: both set give 103,
    // emergency alone 102 and neither 101. A blank referral flag turns into N, while any other
    // value here is passed on as it stands, such as 1.
    for (const auto& c : cases) {
        exec(QStringLiteral("UPDATE SF_BRXXB0 SET SFLG00 = :g, SFJZLB = :e, GHLB00 = :c, SFZRZY = :r WHERE GHID00 = 1"),
             {{QStringLiteral("g"), c.green ? QString::fromLatin1(c.green) : QString()},
              {QStringLiteral("e"), QString::fromLatin1(c.emergency)}, {QStringLiteral("c"), c.regClass},
              {QStringLiteral("r"), QString::fromLatin1(c.referral)}});
        const VisitKindCodes kinds = LoadVisitKindCodes(Visit, City);
        EXPECT_EQ(kinds.kind, QString::fromLatin1(c.kind)) << c.kind;
        EXPECT_EQ(kinds.doctorGrade, QString::fromLatin1(c.grade)) << c.kind;
        EXPECT_EQ(GetVisitReferralFlag(Visit, City), QString::fromLatin1(c.flag)) << c.kind;
    }
    // The visit exists but belongs to City, so the defaults must come back instead of City's
    // values.
    const VisitKindCodes none = LoadVisitKindCodes(Visit, Provincial);   // not this patient's registration
    EXPECT_EQ(none.kind, "101");
    EXPECT_EQ(none.doctorGrade, "111");
    EXPECT_EQ(GetVisitReferralFlag(Visit, Provincial), "N");
    EXPECT_EQ(GetVisitReferralFlag(QStringLiteral(" "), City), "N");
}

TEST_F(InsuranceRulesTest, CountingTakesTheVisitsUnbilledDocuments)
{
    EXPECT_EQ(CountVisitSpecialDiseases(Visit, City), 0);
    // Only this prescription and the order after it count for the visit; each of the other three
    // fails one condition.
    document(QStringLiteral("CF01"), QStringLiteral("M01"));
    document(QStringLiteral("501"), QStringLiteral("M01"), 0, Visit, true);
    document(QStringLiteral("CF02"), QStringLiteral("M02"), 77);        // billed
    document(QStringLiteral("CF03"), QStringLiteral(" "));              // no disease
    document(QStringLiteral("CF04"), QStringLiteral("M03"), 0, OtherVisit);
    EXPECT_EQ(CountVisitSpecialDiseases(Visit, City), 2) << "two documents of one disease";
    EXPECT_EQ(CountVisitSpecialDiseases(QStringLiteral(" ") + Visit + QStringLiteral("  "), City), 2);
    // Without a visit number, CF04 of the other visit joins the two.
    EXPECT_EQ(CountVisitSpecialDiseases({}, City), 3) << "every visit of the patient";
    EXPECT_EQ(CountVisitSpecialDiseases(Visit, Provincial), 0);

    // Bills: charged and not settled, within the dates, of the outpatient number.
    exec(QStringLiteral("INSERT INTO SF_BRFY00 (DJH000, JZDH00, MZH000, BRID00, CZRQ00) VALUES "
                        "(77, 0, :v, 7, '20261210'), (78, 5, :v, 7, '20261210')"),
         {{QStringLiteral("v"), Visit}});
    // Bill 78 has a settlement number, so its document is left out and only CF02 on the open bill
    // 77 counts.
    document(QStringLiteral("CF05"), QStringLiteral("M03"), 78);   // settled
    EXPECT_EQ(CountBillSpecialDiseases(Visit, QStringLiteral("20261201"), QStringLiteral("20261231"), City), 1);
    EXPECT_EQ(CountBillSpecialDiseases({}, QStringLiteral("20261201"), QStringLiteral("20261231"), City), 1);
    // The range starts one day after the bill's date, so nothing falls inside it.
    EXPECT_EQ(CountBillSpecialDiseases(Visit, QStringLiteral("20261211"), QStringLiteral("20261231"), City), 0);
    EXPECT_EQ(CountBillSpecialDiseases(OtherVisit, QStringLiteral("20261201"), QStringLiteral("20261231"), City), 0);
}

} // namespace
} // namespace his::test
