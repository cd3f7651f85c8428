/*
 * Tests the insured patient's card query, the sync of the hospital record with the card, and the
 * registration at zero fee. The code under test writes a request file and calls the wait callback;
 * CardDeskClient reads that file, records it and fills the reply from lines prepared by section.
 * Dialogs are answered in advance through ask, so answers have to be queued before the call that
 * needs them. Results are checked in the returned structures, in the dialogs shown and in the
 * database.
 */
#include "interfaces/engine/InsuranceExchange.h"
#include "interfaces/engine/InsuranceReply.h"
#include "platform/core/Text.h"
#include "registration/engine/InsurancePatientQuery.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"
#include "session/Parameter.h"
#include "support/EngineFixtures.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <map>

namespace his::registration {
namespace {

// The insurance client: reads the request from its folder and answers with the section's lines,
// or cancels the wait when the section has none.
struct CardDeskClient {
    // Keyed by the section name without its brackets. Tests replace or erase entries to alter the
    // client's behaviour.
    std::map<QString, QStringList> replies;
    std::vector<QStringList> requests;

    // Requests are recorded before the reply is looked up, so a request that ends in a cancelled
    // wait is counted as well.
    int operator()(interfaces::SplashTimer, interfaces::InsuranceReply& reply)
    {
        QFile f(QDir(session::loginIni.insuranceClient.exchangeDir).filePath(S("request.txt")));
        QStringList lines;
        if (f.open(QIODevice::ReadOnly))
            lines = interfaces::DecodeReplyLines(f.readAll());
        requests.push_back(lines);
        QString section = lines.value(0).trimmed();
        // Strips the brackets: "[mzgh]" has six characters, and taking four from position 1 leaves
        // "mzgh".
        section = section.mid(1, section.size() - 2);
        // The reply is cleared first, so values from an earlier exchange cannot appear in this
        // one.
        reply = interfaces::InsuranceReply{};
        const auto it = replies.find(section);
        // A return value of 2 tells the caller that the wait was cancelled, which the functions
        // under test report as NoReply; 1 means that the reply is complete.
        if (it == replies.end())
            return 2;
        for (const QString& l : it->second)
            interfaces::ParseInsuranceReplyLine(reply, l);
        return 1;
    }
};

// 张三 (B001) of the centre 市职工医保, retired on the hospital's record, and two patients who
// share the record number B002. 张三 has a registration today and one yesterday.
class InsurancePatientQueryTest : public his::test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope seed(db());
        // Type 11 is the centre's code for retired and 12 for employed. Patient 1 is stored as 11,
        // while the prepared card reply says employed, which gives the sync something to correct.
        // Visit 10 has '0' as its insurer serial and the others null; '0' counts as not yet
        // registered.
        for (const char* sql : {
                 "INSERT INTO BM_BRFBB0 (FBBH00, FBMC00, SFYX00) VALUES (1, '自费', 'Y'), (3, '医保', 'Y')",
                 "INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0) VALUES ('1', 3, '市职工医保', '01', '0')",
                 "INSERT INTO BM_YBBRLB (YBZXLB, YBBRLB, FBBH00, BRLBMC) VALUES ('01', '11', 3, '退休'), ('01', '12', 3, '在职')",
                 "INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, FBBH00, YBLB00, YBKH00, YBID00, YBBRLB, BRZTQK) VALUES "
                 "(1, 'B001', '张三', 3, '1', 'OLD001', 'P001', '11', '退休'), "
                 "(2, 'B002', '李四', 3, '1', 'K2', 'P2', '11', '退休'), (3, 'B002', '王五', 1, '0', NULL, NULL, NULL, NULL)",
                 "INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHRQ00, YBGHH0) VALUES "
                 "(10, 'GH10', 1, '20261214', '0'), (11, 'GH11', 1, '20261213', NULL), (12, 'GH12', 2, '20261214', NULL)",
                 "INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('XT_YBFSJK', 'Y', '999'), ('SF_YBBRXB', '1', '999')",
             })
            seed.exec(S(sql));
        seed.commit();
        // Built after the seed is committed, so that the two parameters inserted above can be
        // found.
        session::gParameter = std::make_unique<session::Tparameter>(db(), S("999"));
        exchange = QDir(workstationDir.path()).filePath(S("ybjk"));
        QDir().mkpath(exchange);
        session::loginIni.insuranceClient.defaultDir = exchange;
        session::loginIni.insuranceClient.exchangeDir = exchange;
        // The callback refers to the fixture's client instead of copying it, so replies changed
        // later in a test take effect and the recorded requests stay visible.
        wait = [this](interfaces::SplashTimer t, interfaces::InsuranceReply& r) { return client(t, r); };
        // Name and person id agree with patient 1, but the card number is YB440001 where the
        // record has OLD001, and the work state differs too.
        client.replies[S("mzghsk")] = {S("success=TRUE"), S("cardno=YB440001"), S("id0000=P001"), S("xming0=张三"),
                                       S("xbie00=1"), S("csrq00=19800315"), S("dwmc00=华南电力公司"), S("gzztmc=在职"),
                                       S("dqmc00=越秀区"), S("fzxmc0=市职工医保"), S("valid0=TRUE"), S("icztmc=有效"),
                                       S("grzhye=1200.50")};
        client.replies[S("mzgh")] = {S("success=TRUE"), S("ghlsh0=YBGH0001"), S("dblb00=A1"), S("dblbmc=普通门诊")};
    }
    void TearDown() override
    {
        // The parameters were created on the fixture's database, so they are released before the
        // base class takes its environment down.
        session::gParameter.reset();
        EngineDbTest::TearDown();
    }
    // A null serial comes back as an empty string, which compares equal to QString(); the stored
    // '0' stays distinguishable from it.
    QString registrationSerial(qint64 id)
    {
        return db().queryValue(S("SELECT YBGHH0 FROM SF_BRXXB0 WHERE GHID00 = :id"), {{S("id"), id}}).toString();
    }

    QString exchange;
    CardDeskClient client;
    interfaces::InsuranceWaitFn wait;
};

TEST_F(InsurancePatientQueryTest, TheCardQueryShowsTheInsurersValues)
{
    // Answers the confirmation that comes before the card is read.
    ask.answer(Answer::Yes);
    const InsuredCardQuery q = QueryInsuredCard(db(), ask, wait, QDate(2026, 12, 14));
    ASSERT_EQ(q.result, InsuredCardQuery::Result::Read);
    EXPECT_EQ(ask.shown().at(0).caption, S("读卡确认"));
    ASSERT_EQ(client.requests.size(), 1u);
    EXPECT_EQ(client.requests[0].value(0), S("[mzghsk]"));
    const InsuredCardView& v = q.view;
    EXPECT_EQ(v.cardNo, S("YB440001"));
    EXPECT_EQ(v.personId, S("P001"));
    EXPECT_EQ(v.centreName, S("市职工医保"));
    EXPECT_EQ(v.name, S("张三"));
    EXPECT_EQ(v.sex, S("男")) << "the insurer's code for male (SF_YBBRXB 1) on a card of his own";
    // Born on 15 March 1980, the patient has had the year's birthday by 14 December 2026, which
    // makes 46. The date is passed in, so the result does not depend on the day the test runs.
    EXPECT_EQ(v.age, S("46岁"));
    EXPECT_EQ(v.employerName, S("华南电力公司"));
    EXPECT_EQ(v.workState, S("在职"));
    EXPECT_EQ(v.areaName, S("越秀区"));
    EXPECT_EQ(v.valid, S("TRUE"));
    EXPECT_EQ(v.cardStateName, S("有效"));
    EXPECT_EQ(v.accountBalance, S("1200.50"));
    EXPECT_EQ(v.healthAccountBalance, S("0")) << "a missing health balance shows 0";
}

TEST_F(InsurancePatientQueryTest, TheCardQueryStopsWithoutTheLinkOrTheReply)
{
    {
        // The block ends the save scope before the parameters are built again.
        db::SaveScope s(db());
        s.exec(S("UPDATE XT_XTCS00 SET VALUE0 = 'N' WHERE NAME00 = 'XT_YBFSJK'"));
        s.commit();
    }
    // The object is created anew after the change, so that the query works with the new value and
    // not with one read earlier.
    session::gParameter = std::make_unique<session::Tparameter>(db(), S("999"));
    ask.answer(Answer::Ok);
    EXPECT_EQ(QueryInsuredCard(db(), ask, wait, QDate(2026, 12, 14)).result, InsuredCardQuery::Result::NoLink);
    EXPECT_EQ(ask.last().text, S("对不起,由于本系统设置的原因,无法连接到医保中心的数据库!请与系统管理员联系!"));
    // The setting is checked before anything is sent to the client.
    EXPECT_TRUE(client.requests.empty());

    {
        db::SaveScope s(db());
        s.exec(S("UPDATE XT_XTCS00 SET VALUE0 = 'Y' WHERE NAME00 = 'XT_YBFSJK'"));
        s.commit();
    }
    session::gParameter = std::make_unique<session::Tparameter>(db(), S("999"));
    ask.answer(Answer::No);
    EXPECT_EQ(QueryInsuredCard(db(), ask, wait, QDate(2026, 12, 14)).result, InsuredCardQuery::Result::Declined);
    // Without a prepared section the client cancels the wait. The difference from the case above
    // is that here the user agreed and the request did go out.
    client.replies.erase(S("mzghsk"));
    ask.answer(Answer::Yes);
    EXPECT_EQ(QueryInsuredCard(db(), ask, wait, QDate(2026, 12, 14)).result, InsuredCardQuery::Result::NoReply);
}

TEST_F(InsurancePatientQueryTest, TheSexCodeByCardAndScheme)
{
    // Code, railway, own card and rural flag are the inputs. On the railway path 2 is female and 1
    // male. Otherwise an own card takes SF_YBBRXB, so 1 is male and 0 female. A card that is not
    // his own takes 0 as male, and the rural case turns code 1 into female in spite of the own
    // card.
    struct Case {
        const char* code;
        bool railway, ownCard;
        const char* rural;
        const char* expected;
    };
    // SF_YBBRXB is 1; ZY_NBBRXB is not set (0).
    const Case cases[] = {{"2", true, true, "0", "女"},  {"1", true, true, "0", "男"},  {"1", false, true, "0", "男"},
                          {"0", false, true, "0", "女"}, {"0", false, false, "0", "男"}, {"1", false, true, "1", "女"}};
    for (const Case& c : cases)
        EXPECT_EQ(InsuredSexText(S(c.code), c.railway, c.ownCard, S(c.rural)), S(c.expected))
            << c.code << c.railway << c.ownCard << c.rural;
}

TEST_F(InsurancePatientQueryTest, SyncingBringsTheRecordInLineAfterAYes)
{
    ask.answer(Answer::Yes);
    const InsuredCardView v = QueryInsuredCard(db(), ask, wait, QDate(2026, 12, 14)).view;
    // Forgets the dialogs of the card query, so that at(0) below is the question asked by the
    // sync.
    ask.clear();
    ask.answer(Answer::Yes).answer(Answer::Ok);
    EXPECT_TRUE(SyncPatientRecord(db(), ask, 1, v));
    // The question shows the values to be written, not those on record. Type 12 is not part of the
    // card's reply: it is looked up from the centre's name together with the work state 在职.
    EXPECT_EQ(ask.shown().at(0).text,
              S("该病人本院卡信息为: \n\r\n\r姓名:张三  医保卡号:YB440001 医保病人类别:12\n\r\n\r 与医保返回卡号信息不一致,确定要改为一致吗？"));
    EXPECT_EQ(ask.last().text, S("数据同步成功！"));
    const db::Row r = db().query(S("SELECT YBKH00, YBBRLB, YBLB00, BRZTQK FROM BM_BRXXB0 WHERE BRID00 = 1")).first();
    EXPECT_EQ(r.str(u"YBKH00"), S("YB440001"));
    EXPECT_EQ(r.str(u"YBBRLB"), S("12"));
    EXPECT_EQ(r.str(u"BRZTQK"), S("在职"));

    // The record now agrees with the card, so the same view leads to a notice and a false result,
    // without a question.
    ask.answer(Answer::Ok);
    EXPECT_FALSE(SyncPatientRecord(db(), ask, 1, v));
    EXPECT_EQ(ask.last().text, S("该病人本院卡信息与医保返回信息一致，无需同步！"));
}

TEST_F(InsurancePatientQueryTest, SyncingRefusesANameMismatchWithoutAsking)
{
    // The single dialog shows that the names are compared before the user is asked for consent;
    // the record keeps its old card number.
    InsuredCardView v;
    v.name = S("张叁");
    v.cardNo = S("X");
    v.centreName = S("市职工医保");
    ask.answer(Answer::Ok);
    EXPECT_FALSE(SyncPatientRecord(db(), ask, 1, v));
    ASSERT_EQ(ask.shown().size(), 1u);
    EXPECT_EQ(ask.last().text, S("该病人本院卡姓名与医保返回姓名不一致，不能同步！"));
    EXPECT_EQ(db().queryValue(S("SELECT YBKH00 FROM BM_BRXXB0 WHERE BRID00 = 1")).toString(), S("OLD001"));

    // With the name corrected, the next obstacle is the centre, which must be known before a
    // patient type can be determined.
    v.name = S("张三");
    v.centreName = S("无此中心");
    ask.answer(Answer::Ok);
    EXPECT_FALSE(SyncPatientRecord(db(), ask, 1, v));
    EXPECT_EQ(ask.last().text, S("根据医保返回的信息,在表中没有找到对应的医保中心类别"));
}

TEST_F(InsurancePatientQueryTest, TheRecordNumberFindsOnePatient)
{
    struct Case {
        const char* typed;
        const char* message;
        qint64 patient;
    };
    // Record number B002 belongs to two patients, so the lookup refuses to choose and returns
    // none. An id of 0 in this table means that no patient is expected.
    const Case cases[] = {{"", "请先输入病人病历号!", 0},
                          {"B999", "系统未找到病人的信息,请重新输入病人病历号!", 0},
                          {"B002", "系统无法定位病人的信息,请重新输入病人病历号!", 0},
                          {"B001", "", 1}};
    for (const Case& c : cases) {
        const PatientLookup found = FindInsuredPatientByRecordNo(db(), S(c.typed));
        EXPECT_EQ(found.message, S(c.message)) << c.typed;
        EXPECT_EQ(found.patient ? found.patient->patientId : 0, c.patient) << c.typed;
    }
    // Relies on the last case above, in which B001 was found; the optional is dereferenced without
    // another check.
    const ZeroFeePatient p = *FindInsuredPatientByRecordNo(db(), S("B001")).patient;
    EXPECT_EQ(p.cardNo, S("OLD001"));
    EXPECT_EQ(p.personId, S("P001"));
    EXPECT_EQ(p.insClass, S("1"));
    EXPECT_EQ(ZeroFeeCaption(p), S("医保病人费用预结算 [本次预结算病历号:B001,姓名:张三]"));
}

TEST_F(InsurancePatientQueryTest, AZeroFeeRegistrationMarksTodaysRegistrationOnlyAndOnce)
{
    const ZeroFeePatient p = ZeroFeePatientOfRow(db(), 1);
    int asked = 0;
    // Stands for the department choice and counts how often it is requested.
    const auto dept = [&]() -> std::optional<QString> {
        ++asked;
        return S("内科");
    };
    ask.answer(Answer::Ok);
    const ZeroFeeOutcome first = RegisterAtZeroFee(db(), ask, p, dept, wait);
    ASSERT_EQ(first.result, ZeroFeeOutcome::Result::Registered);
    // The number of visits that received the serial. Patient 1 has visit 10 today and visit 11
    // yesterday, so one is marked.
    EXPECT_EQ(first.marked, 1);
    EXPECT_EQ(ask.last().text, S("恭喜! 医保病人零挂号费的挂号操作成功!医保挂号号:YBGH0001\r\n提示:本次挂号信息在医院数据库中不保存!"));
    ASSERT_EQ(client.requests.size(), 1u);
    const QStringList& sent = client.requests[0];
    EXPECT_EQ(sent.value(0), S("[mzgh]"));
    EXPECT_TRUE(sent.contains(S("ghksmc=内科"))) << sent.join(u'|').toStdString();
    EXPECT_TRUE(sent.contains(S("ghfy00=0"))) << sent.join(u'|').toStdString();
    // The card number comes from the hospital's record, since no card is read on this path.
    EXPECT_TRUE(sent.contains(S("cardno=OLD001"))) << sent.join(u'|').toStdString();
    EXPECT_EQ(registrationSerial(10), S("YBGH0001"));
    // The name is taken from dblbmc in the reply and stored along with the serial.
    EXPECT_EQ(db().queryValue(S("SELECT DBLBMC FROM SF_BRXXB0 WHERE GHID00 = 10")).toString(), S("普通门诊"));
    EXPECT_EQ(registrationSerial(11), QString()) << "yesterday's visit keeps its own";
    EXPECT_EQ(registrationSerial(12), QString()) << "another patient's visit is untouched";

    // Visit 10 now carries YBGH0001, which is what makes the second attempt a duplicate.
    ask.answer(Answer::Ok);
    EXPECT_EQ(RegisterAtZeroFee(db(), ask, p, dept, wait).result, ZeroFeeOutcome::Result::AlreadyRegistered);
    EXPECT_EQ(ask.last().text, S("此病人已挂号不能再挂号！"));
    EXPECT_EQ(asked, 1) << "refused before the department is asked";
    EXPECT_EQ(client.requests.size(), 1u);
}

TEST_F(InsurancePatientQueryTest, AZeroFeeRegistrationWithoutADepartmentOrSerialWritesNothing)
{
    const ZeroFeePatient p = ZeroFeePatientOfRow(db(), 1);
    // An empty optional means that no department was chosen, and the run ends before a request is
    // written.
    EXPECT_EQ(RegisterAtZeroFee(db(), ask, p, [] { return std::optional<QString>(); }, wait).result,
              ZeroFeeOutcome::Result::NoDepartment);
    EXPECT_TRUE(client.requests.empty());

    // The insurer reports success but sends an empty serial. There would be nothing to store, so
    // this counts as a bad reply and the visit keeps its '0'.
    client.replies[S("mzgh")] = {S("success=TRUE"), S("ghlsh0=")};
    ask.answer(Answer::Ok);
    EXPECT_EQ(RegisterAtZeroFee(db(), ask, p, [] { return std::optional<QString>(S("内科")); }, wait).result,
              ZeroFeeOutcome::Result::BadReply);
    EXPECT_EQ(registrationSerial(10), S("0"));

    // Here the wait itself is cancelled, which is a different result from an unusable reply but
    // leaves the visit just as unchanged.
    client.replies.erase(S("mzgh"));
    EXPECT_EQ(RegisterAtZeroFee(db(), ask, p, [] { return std::optional<QString>(S("内科")); }, wait).result,
              ZeroFeeOutcome::Result::NoReply);
    EXPECT_EQ(registrationSerial(10), S("0"));
}

TEST_F(InsurancePatientQueryTest, TheMemoGoesToTheWorkstationFolder)
{
    EXPECT_EQ(ZeroFeeMemoHeader(S("市一院"), QDate(2026, 12, 14)), S("市一院医保病人费用预结算(2026-12-14)"));
    // The memo is written under a fixed file name, and its content is compared byte for byte. The
    // sample is plain ASCII, so the test does not settle how Chinese text is encoded.
    ASSERT_TRUE(SaveZeroFeeMemo(S("memo")));
    QFile f(QDir(workstationDir.path()).filePath(S("预结算情况.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("memo"));
}

} // namespace
} // namespace his::registration
