/*
 * Checks how a visit's diagnoses are loaded, how the diagnosis code for a rural patient is chosen,
 * and how both end up in a request file. SetUp fills patients, visits and twelve diagnoses of one
 * visit, commits them and then builds the global parameter object over the same database. The
 * tests read that data through the loading functions, once by registration number and once by a
 * range of dates. The last test passes the loaded diagnoses on to the request writer and counts
 * the lines it produces.
 */
#include "InsuranceFixture.h"

#include "interfaces/engine/InsuranceDiagnoses.h"
#include "session/Parameter.h"

namespace his::test {
namespace {

using namespace his::interfaces;

// Patient 61 of the rural scheme (class R) with two registrations; 62 insured in the city (class C).
class InsuranceDiagnosesTest : public InsuranceTest {
protected:
    void SetUp() override
    {
        InsuranceTest::SetUp();
        db::SaveScope save(db());
        save.exec(QStringLiteral("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, SFXNH0) VALUES ('R', 3, '新农合', '1'), "
                                 "('C', 3, '市医保', '0')"));
        save.exec(QStringLiteral("INSERT INTO BM_BRXXB0 (BRID00, BRXM00, FBBH00, YBLB00) VALUES (61, 'A', 3, 'R'), (62, 'B', 3, 'C')"));
        save.exec(QStringLiteral("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHRQ00) VALUES (1, 'G0601', 61, '20261201'), "
                                 "(2, 'G0605', 61, '20261205'), (3, 'G0699', 62, '20261205')"));
        // Codes run from J01 to J12, all on visit G0605. Row 2 alone has the mark 3, which makes
        // J02 the main diagnosis, so a test can tell "main" from "first".
        for (int i = 1; i <= 12; ++i)
            save.exec(QStringLiteral("INSERT INTO YS_BRZDXX (ZDXXID, GHH000, ZZDBZ0, ICD900, ZDMSMC) VALUES (:id, 'G0605', :main, :code, :name)"),
                      {{QStringLiteral("id"), i}, {QStringLiteral("main"), i == 2 ? QStringLiteral("3") : QStringLiteral("1")},
                       {QStringLiteral("code"), QStringLiteral("J%1").arg(i, 2, 10, QLatin1Char('0'))},
                       {QStringLiteral("name"), QStringLiteral("诊断%1").arg(i)}});
        save.exec(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_NHBRFSZDBM', 'Y', '999')"));
        save.commit();
        // Built after the commit, so the parameter row is there however early or late it is read.
        session::gParameter = std::make_unique<session::Tparameter>(db(), QStringLiteral("4"));
    }
    void TearDown() override
    {
        // The object is global and refers to this test's database, so it goes before the base
        // class tears down.
        session::gParameter.reset();
        InsuranceTest::TearDown();
    }
};

TEST_F(InsuranceDiagnosesTest, TheVisitsFirstTenDiagnosesAreLoadedAlsoFromTheLatestVisitOfTheDates)
{
    // With "0" as registration number the dates decide: of the visits on 1 and 5 December the
    // later one, G0605, is taken.
    const VisitDiagnoses d = LoadVisitDiagnoses(QStringLiteral("0"), QStringLiteral("20261201"), QStringLiteral("20261231"), 61);
    EXPECT_EQ(d.codes[0], QStringLiteral("J01"));
    EXPECT_EQ(d.names[9], QStringLiteral("诊断10"));
    EXPECT_EQ(d.codes.back(), QStringLiteral("J10")) << "the eleventh and twelfth stay behind";

    // G0601 has no diagnoses of its own and must not borrow those of the patient's other visit.
    EXPECT_TRUE(LoadVisitDiagnoses(QStringLiteral("G0601"), {}, {}, 61).codes[0].isEmpty());
}

TEST_F(InsuranceDiagnosesTest, ARuralPatientWithoutCodeSendsTheMainDiagnosis)
{
    struct Case {
        const char* name;
        QString code;
        qint64 patient;
        QString expected;
    } cases[] = {
        {"rural, no code", QString(), 61, QStringLiteral("J02")},
        {"rural, a code given", QStringLiteral("K01"), 61, QStringLiteral("K01")},
        {"city patient", QString(), 62, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Patient 62 is asked about G0605 too, a visit that does have a main diagnosis, so the
        // empty result comes from the patient's class and not from missing data.
        EXPECT_EQ(GetRuralCoopDiagnosisCode(QStringLiteral("G0605"), c.code, c.patient), c.expected);
        EXPECT_EQ(GetRuralCoopDiagnosisCodeByDates(c.code, QStringLiteral("20261201"), QStringLiteral("20261231"), c.patient),
                  c.expected);
    }
    EXPECT_EQ(GetRuralCoopDiagnosisCodeByDates(QString(), QStringLiteral("20260101"), QStringLiteral("20260131"), 61), QString())
        << "no visit between the dates";
}

TEST_F(InsuranceDiagnosesTest, TheDiagnosisRequestCarriesTenDiagnosesAndFiveSymptoms)
{
    VisitDiagnoses d = LoadVisitDiagnoses(QStringLiteral("G0605"), {}, {}, 61);
    d.symptomTexts[0] = QStringLiteral("发热");
    session::gRuralCoopExchangeDir = RuralDir;
    ASSERT_TRUE(WriteDiagnosisRequest(ask, d, QStringLiteral("MZ01"), QStringLiteral("C9"), false));
    QStringList lines = client.requestLines(RuralDir);
    // The id line would shift the positions checked below.
    lines.removeIf([](const QString& l) { return l.startsWith(QStringLiteral("requestid=")); });
    // 4 leading lines, 10 diagnoses and 5 symptoms of 2 lines each: 4 + 20 + 10 = 34. The tenth
    // code thus stands at 4 + 2 * 9 = 22 and the first symptom at 24; unused places are still
    // written, with empty values.
    ASSERT_EQ(lines.size(), 34);
    EXPECT_EQ(lines.mid(0, 6), (QStringList{"[mzzdxx]", "request=TRUE", "mzlsh0=MZ01", "cardno=C9", "mzzd01=J01", "zdmc01=诊断1"}));
    EXPECT_EQ(lines[22], QStringLiteral("mzzd10=J10"));
    EXPECT_EQ(lines[24], QStringLiteral("mzzz01=发热"));
    EXPECT_EQ(lines[33], QStringLiteral("zzmc05="));
    EXPECT_TRUE(client.requestLines(InsDir).isEmpty());

    // The last argument picks the folder: false wrote to the rural one, true writes to the
    // insurance one.
    ASSERT_TRUE(WriteDiagnosisRequest(ask, d, QStringLiteral("MZ01"), QStringLiteral("C9"), true));
    EXPECT_EQ(client.requestLines(InsDir).value(0), QStringLiteral("[mzzdxx]"));
}

} // namespace
} // namespace his::test
