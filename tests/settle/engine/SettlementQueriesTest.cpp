#include "interfaces/engine/FakeInsuranceClient.h"
#include "interfaces/engine/InsuranceDiagnoses.h"
#include "interfaces/engine/InsuranceExchange.h"
#include "platform/db/Connection.h"
#include "session/LoginIni.h"
#include "settle/engine/SettlementQueries.h"
#include "support/EngineFixtures.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace his;
using namespace his::settle;

namespace {

QString S(const char* text) { return QString::fromUtf8(text); }

// The settlement window's insured patient with the insurance and the rural-scheme folders apart.
class SettlementQueriesTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        interfaces::resetInsuranceExchange();
        interfaces::resetInsuranceDiagnoses();
        insurance = QDir(workstationDir.path()).filePath(S("ybjk"));
        rural = QDir(workstationDir.path()).filePath(S("nhjk"));
        session::gInsuranceExchangeDir = session::gDefaultInsuranceDir = insurance;
        session::gRuralCoopExchangeDir = rural;
        interfaces::setInsuranceClientLink(&client);
        visit.patientId = 11;
        visit.accountType = 1;
        visit.settleRegNo = S("G21");
        visit.centreName = S("市医保");
        visit.insCardNo = S("440100000001");
        visit.insuranceId = S("P000001");
        visit.ruralCoopFlag = S("0");
        visit.insSerialNo = S("GH0001");
    }
    void TearDown() override
    {
        interfaces::setInsuranceClientLink(nullptr);
        interfaces::resetInsuranceExchange();
        interfaces::resetInsuranceDiagnoses();
        EngineDbTest::TearDown();
    }

    QString insurance, rural;
    test::FakeInsuranceClient client;
    SettleInsuranceVisit visit;
};

// The diagnoses go to the insurance folder for a patient on a card of his own, else to the
// rural scheme's; nothing is waited for.
TEST_F(SettlementQueriesTest, TheDiagnosesGoToTheFolderOfThePatientsCard)
{
    struct Case {
        const char *card, *rural;
        bool toInsurance;
    };
    const Case cases[] = {{"440100000001", "0", true}, {"P000001", "0", false}, {"440100000001", "1", false}};
    interfaces::gDiagnosisCodes[0] = S("J06.9");
    interfaces::gDiagnosisNames[0] = S("上呼吸道感染");
    for (const Case& c : cases) {
        client.folders.clear();
        visit.insCardNo = S(c.card);
        visit.ruralCoopFlag = S(c.rural);
        ASSERT_TRUE(SendDiagnosisRequest(ask, visit));
        QStringList lines = client.requestLines(c.toInsurance ? insurance : rural);
        lines.removeIf([](const QString& l) { return l.startsWith(S("requestid=")); });
        EXPECT_EQ(lines.mid(0, 6), (QStringList{S("[mzzdxx]"), S("request=TRUE"), S("mzlsh0=GH0001"),
                                                S("cardno=") + S(c.card), S("mzzd01=J06.9"), S("zdmc01=上呼吸道感染")}))
            << c.card << "/" << c.rural;
        EXPECT_TRUE(client.requestLines(c.toInsurance ? rural : insurance).isEmpty());
    }
}

// A patient the database does not take as insured: the procedure's words for the error form,
// no request and nothing left open.
TEST_F(SettlementQueriesTest, ARefusedItemQueryWritesNoRequest)
{
    db::SaveScope save(db());
    save.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRXM00, FBBH00) VALUES (11, '张三', 1)"));
    save.commit();
    const ItemQueryRequest r = WriteSettlementItemQuery(db(), ask, visit);
    EXPECT_FALSE(r.written);
    EXPECT_EQ(r.message, S("该病人不是医保病人,不能生成医保接口数据!"));
    EXPECT_TRUE(client.requestLines(insurance).isEmpty());
    EXPECT_FALSE(db().inSave());
}

} // namespace
