#include "interfaces/engine/FakeInsuranceClient.h"
#include "interfaces/engine/InsuranceDiagnoses.h"
#include "platform/core/Text.h"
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


// The settlement window's insured patient with the insurance and the rural-scheme folders apart.
class SettlementQueriesTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        interfaces::resetInsuranceExchange();
        insurance = QDir(workstationDir.path()).filePath(S("ybjk"));
        rural = QDir(workstationDir.path()).filePath(S("nhjk"));
        session::loginIni.insuranceClient.exchangeDir = session::loginIni.insuranceClient.defaultDir = insurance;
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
    interfaces::VisitDiagnoses diagnoses;
    diagnoses.codes[0] = S("J06.9");
    diagnoses.names[0] = S("上呼吸道感染");
    for (const Case& c : cases) {
        client.folders.clear();
        visit.insCardNo = S(c.card);
        visit.ruralCoopFlag = S(c.rural);
        ASSERT_TRUE(SendDiagnosisRequest(ask, visit, diagnoses));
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

// Before a settlement the account's open bills are what is asked about: their drug lines go,
// the other items and other accounts' bills do not, and the prepared rows are dropped.
TEST_F(SettlementQueriesTest, TheItemQueryAsksForTheDrugsOfTheAccountsOpenBills)
{
    db::SaveScope save(db());
    save.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRXM00, FBBH00) VALUES (11, '张三', 3)"));
    save.exec(S("INSERT INTO BM_FPXM00 (FPXMID, XMMC00) VALUES (1, '西药费'), (2, '检查费')"));
    save.exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, MZFPID, GJBM00) VALUES (501, '阿莫西林', 1, 'X01'), "
                "(502, '血常规', 2, ''), (503, '布洛芬', 1, 'X03')"));
    save.exec(S("INSERT INTO SF_BRFY00 (DJH000, BRID00, JZDH00, JFLBID) VALUES (71, 11, 0, 1), (72, 11, 0, 2), "
                "(73, 11, 9, 1)"));
    save.exec(S("INSERT INTO SF_FYMX00 (DJH000, XMBH00, XMMC00, XMSL00, HJJE00) VALUES (71, 501, '阿莫西林', 1, 12.50), "
                "(71, 502, '血常规', 1, 20.00), (72, 503, '布洛芬', 1, 8.00), (73, 503, '布洛芬', 1, 8.00)"));
    save.commit();
    const ItemQueryRequest r = WriteSettlementItemQuery(db(), ask, visit);
    ASSERT_TRUE(r.written) << r.message.toStdString();
    EXPECT_EQ(r.itemCount, 1);
    EXPECT_EQ(r.lines.mid(r.lines.indexOf(S("[xmsfmx]"))), (QStringList{S("[xmsfmx]"), S("X01"), S("阿莫西林")}));
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_SFCFMX_TEMP00")).toInt(), 0);
    EXPECT_FALSE(db().inSave());
}

} // namespace
