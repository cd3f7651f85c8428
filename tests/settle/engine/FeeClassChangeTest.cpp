/*
 * Checks how a patient's fee class is looked up, changed and saved against a seeded database, with
 * a fake insurance client and scripted answers for the cashier. The fixture seeds one patient with
 * a card and answers the insurance wait dialog from a callback, so a test decides through cardRead
 * whether the swipe succeeds. Tests then call FindPatient, Save or CheckStaffClass and compare the
 * last message and the stored patient row. The client link, the wait dialog and the session
 * parameters are global, so whatever points into the fixture is unhooked before the fixture goes
 * away.
 */
#include "interfaces/engine/FakeInsuranceClient.h"
#include "interfaces/engine/InsuranceClientCards.h"
#include "interfaces/engine/InsuranceReply.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"
#include "settle/engine/FeeClassChange.h"
#include "support/EngineFixtures.h"

namespace his::test {
namespace {

using settle::FeeClassChange;

// A self-paying card holder, 501 李四 with card C501, and the classes 自费 (1), 医保 (3), 职工 (5).
class FeeClassChangeTest : public EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        interfaces::setInsuranceClientLink(&client);
        session::loginIni.insuranceClient.exchangeDir = QStringLiteral("/ybjk");
        session::gRuralCoopExchangeDir.clear();   // no rural-coop question with the swipe
        // The callback reads cardRead at the moment of the swipe, so a test can change the outcome
        // between two saves without installing another dialog. On false the reply stays unfilled.
        interfaces::setInsuranceWaitDialog([this](interfaces::SplashTimer, interfaces::InsuranceReply& reply) {
            if (!cardRead)
                return false;
            // The apostrophe shows that the card number reaches the database unharmed: pasted
            // unescaped into SQL it would end the literal early.
            reply.cardNo = QStringLiteral("4401'77");
            reply.personId = QStringLiteral("P77");
            reply.name = QStringLiteral("李四");
            reply.centreName = QStringLiteral("市医保");
            reply.workState = QStringLiteral("在职");
            return true;
        });
        db::SaveScope save(db());
        save.exec(QStringLiteral("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00, XH0000, SFYX00) VALUES (1, '自费', 1, 'Y'), "
                                 "(3, '医保', 2, 'Y'), (5, '职工', 3, 'Y'), (7, '公费', 4, 'Y')"));
        // Class 3 has two insurance classes whose PXH000 runs against the insert order, 省医保 with 2
        // and 市医保 with 1, so the name list in the last test can tell sorting from insertion. Class
        // 7 gets no row, which is what the refusal of 公费 depends on.
        save.exec(QStringLiteral("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, PXH000) VALUES ('1', 1, '自费', 1), "
                                 "('32', 3, '省医保', 2), ('31', 3, '市医保', 1), ('5', 5, '职工', 1)"));
        save.exec(QStringLiteral("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, FBBH00, YBLB00) "
                                 "VALUES (501, 'R501', '李四', '男', 1, '1')"));
        save.exec(QStringLiteral("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, BRID00, ZT0000) VALUES ('C501', 'C501', 501, '1')"));
        save.commit();
    }
    void TearDown() override
    {
        // The callback captures this and the link points at the client member, so both are cleared
        // while the fixture still exists.
        interfaces::setInsuranceWaitDialog({});
        interfaces::setInsuranceClientLink(nullptr);
        EngineDbTest::TearDown();
    }
    db::Row patient()
    {
        return db().query(QStringLiteral("SELECT FBBH00, YBLB00, YBKH00, YBID00, BRZTQK FROM BM_BRXXB0 WHERE BRID00 = 501")).first();
    }
    QString told() { return ask.shown().empty() ? QString() : ask.last().text; }

    FakeInsuranceClient client;
    bool cardRead = true;
    FeeClassChange change{ask, session::loggedInOperator()};
};

TEST_F(FeeClassChangeTest, ACardHolderIsFoundOnlyByHisCard)
{
    ask.answer(Answer::Ok);
    FeeClassChange::Found byName = change.FindPatient({{}, QStringLiteral("李四"), {}, {}, {}});
    EXPECT_TRUE(byName.rows.empty());
    EXPECT_EQ(byName.focus, FeeClassChange::Focus::RecordNo);
    EXPECT_EQ(told(), QStringLiteral("该病人是持卡病人,请确认就诊卡已放好后,再进行本操作!"));

    FeeClassChange::Found byCard = change.FindPatient({QStringLiteral("C501"), {}, {}, {}, {}});
    ASSERT_EQ(byCard.rows.size(), 1u);
    EXPECT_EQ(byCard.patientId, 501);
    EXPECT_EQ(byCard.rows.first().str(u"FBMC00"), QStringLiteral("自费"));
    EXPECT_EQ(byCard.focus, FeeClassChange::Focus::NewClass);

    ask.answer(Answer::Ok).answer(Answer::Ok);
    EXPECT_TRUE(change.FindPatient({}).rows.empty());
    EXPECT_EQ(told(), QStringLiteral("请先输入查询条件后再进行操作!"));
    EXPECT_TRUE(change.FindPatient({{}, QStringLiteral("王'五"), {}, {}, {}}).rows.empty());
    EXPECT_EQ(told(), QStringLiteral("没有满足条件的病人信息!"));
}

TEST_F(FeeClassChangeTest, AChangeToTheInsuredClassIsSavedOnlyAfterASuccessfulCardRead)
{
    change.LoadFeeClassNames();
    const FeeClassChange::Change toInsured{501, QStringLiteral("李四"), QStringLiteral("医保"), QStringLiteral("省医保")};
    cardRead = false;
    ask.answer(Answer::Yes).answer(Answer::Yes);   // change it; the card is in the reader
    // Both questions were answered Yes, so the cancellation comes from the failed card read. The
    // request line below shows that the swipe had been sent before Save gave up.
    EXPECT_EQ(change.Save(toInsured), FeeClassChange::Result::Cancelled);
    EXPECT_EQ(patient().integer(u"FBBH00"), 1);
    ASSERT_FALSE(client.requestLines(QStringLiteral("/ybjk")).isEmpty());
    EXPECT_EQ(client.requestLines(QStringLiteral("/ybjk")).first(), QStringLiteral("[mzghsk]"));

    cardRead = true;
    ask.answer(Answer::Yes).answer(Answer::Yes);
    ASSERT_EQ(change.Save(toInsured), FeeClassChange::Result::Saved);
    const db::Row p = patient();
    EXPECT_EQ(p.integer(u"FBBH00"), 3);
    // The cashier picked 省医保, which would give 32, while the card's reply names 市医保, which gives
    // 31.
    EXPECT_EQ(p.str(u"YBLB00"), QStringLiteral("31")) << "the class the card's centre names";
    EXPECT_EQ(p.str(u"YBKH00"), QStringLiteral("4401'77"));
    EXPECT_EQ(p.str(u"YBID00"), QStringLiteral("P77"));
    EXPECT_EQ(p.str(u"BRZTQK"), QStringLiteral("在职"));
    EXPECT_EQ(change.selfPayEntryFlag(), QStringLiteral("0"));
}

TEST_F(FeeClassChangeTest, RefusedChangesLeaveThePatientAsHeWas)
{
    change.LoadFeeClassNames();
    struct Case {
        const char* name;
        QString feeClass;
        QString told;
    } cases[] = {
        {"empty", QString(), QStringLiteral("请先输入病人的新费别名称!")},
        {"not offered", QStringLiteral("自'费"), QStringLiteral("您所选择的病人的新费别名称不是有效的费别名称,请重新输入!")},
        {"no insurance class", QStringLiteral("公费"), QStringLiteral("该费别没有对应的投保类别!\nFBMC00=公费")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ask.answer(Answer::Yes).answer(Answer::Ok);
        EXPECT_EQ(change.Save({501, QStringLiteral("李四"), c.feeClass, QString()}), FeeClassChange::Result::Refused);
        EXPECT_EQ(told(), c.told);
        EXPECT_EQ(patient().integer(u"FBBH00"), 1);
    }

    ask.answer(Answer::Yes);
    ASSERT_EQ(change.Save({501, QStringLiteral("李四"), QStringLiteral("职工"), QStringLiteral("职工")}),
              FeeClassChange::Result::Saved);
    EXPECT_EQ(patient().integer(u"FBBH00"), 5);
    // One Yes is enough here because this class asks for no card; the insurance card number is
    // stored as the text 0, not left empty.
    EXPECT_EQ(patient().str(u"YBKH00"), QStringLiteral("0"));
    EXPECT_EQ(change.selfPayEntryFlag(), QStringLiteral("1"));
}

TEST_F(FeeClassChangeTest, AStaffClassNeedsACardStartingWith888WhenTheParameterSaysSo)
{
    // Card C501 does not start with 888, so the first check fails. The passing checks each lift
    // one condition: another fee class, a patient with no card row, and the parameter switched
    // off.
    session::chargeParameters.settle.zgfbjlkkhxz = QStringLiteral("Y");
    ask.answer(Answer::Ok);
    EXPECT_FALSE(change.CheckStaffClass(QStringLiteral("职工"), 501));
    EXPECT_EQ(told(), QStringLiteral("该病人的新费别为职工,职工病人的诊疗卡卡号必须以888开头,该卡号不是以888开头!"));
    EXPECT_TRUE(change.CheckStaffClass(QStringLiteral("自费"), 501));
    EXPECT_TRUE(change.CheckStaffClass(QStringLiteral("职工"), 999)) << "a patient without a valid card passes";
    session::chargeParameters.settle.zgfbjlkkhxz = QStringLiteral("N");
    EXPECT_TRUE(change.CheckStaffClass(QStringLiteral("职工"), 501));
    EXPECT_EQ(change.InsuranceClassNames(QStringLiteral("医保")), (QStringList{"市医保", "省医保"}));
}

} // namespace
} // namespace his::test
