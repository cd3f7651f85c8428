#include "CardDesk.h"
#include "InsuranceClientStation.h"
#include "platform/core/Text.h"

#include <QComboBox>
#include <QMdiArea>
#include <QRadioButton>

namespace his::test {
namespace {


// An insured first visit at F10: the insurance client's stand-in answers the card swipe with 黄新民,
// whose earlier record (same insured id and name) brings his phones and address along; he takes a
// blank card of the stock and opens his account with 200 in cash.
class CardIssueInsuredRoad : public CardDeskRoad {
protected:
    void SetUp() override
    {
        CardDeskRoad::SetUp();
        db::SaveScope seed(db());
        seed.exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_MZZYBRXXSFYZ', 'Y', '999')"));
        // The id P000077 and the name must equal id0000 and xming0 in the client's reply below, as
        // they tie this row to the insured person.
        seed.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, YBID00, BRDH00, BRLXDH, BRSZSF, BRSZS0, BRJTDZ, BRZY00) "
                    "VALUES (990077, 'C990077', '黄新民', '男', 'P000077', '02087654321', '13900000077', '芸台省', '岚舟市', "
                    "'东湖镇桂花村8号', '干部')"));
        seed.commit();
        ASSERT_TRUE(client.addToLoginIni());
        // The reply holds no phone and no address, so those values in the form can come only from
        // the seeded row. The birth date 19700301 is expected again in BRCSRQ.
        ASSERT_TRUE(client.start("[mzghsk]\nanswer=success\ncardno=440100000077\nid0000=P000077\nxming0=黄新民\nxbie00=0\n"
                                 "csrq00=19700301\nvalid0=TRUE\nicztmc=有效\ngzztmc=在职\nfzxmc0=市职工医保\ngrzhye=860.00\n"));
    }

    // The base class's workstationDir is built before this member, so its path can be used here.
    InsuranceClientStation client{workstationDir.path()};
};

TEST_F(CardIssueInsuredRoad, AnInsuredPatientFromTheClientWithACardAndADeposit)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        mainWindow()->activateWindow();
        press(Qt::Key_F10);
        settle();
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("frmMZSF_BuyCardInfo")) << messages().join(u'\n').toStdString();

        // The insured kind: the card is in the insurance reader, the client reads it.
        answer(ui::Answer::Yes);
        // Queued before the click because the wait dialog comes up while the click is still being
        // handled.
        nextModal([&](QDialog& wait) {
            EXPECT_EQ(wait.objectName(), S("frmMZSF_Splash"));
            InsuranceClientStation::pump(wait, *manualTimers);
        });
        QTest::mouseClick(child<QRadioButton>(w, "ckYBCZBR"), Qt::LeftButton);
        settle();
        EXPECT_TRUE(messages().contains(S("读卡确认|确认已将医保病人的医保卡放入医保读卡器中,确认吗?"))) << messages().join(u'\n').toStdString();
        EXPECT_EQ(child<QLineEdit>(w, "edBRXM00")->text(), S("黄新民"));
        EXPECT_TRUE(child<QLineEdit>(w, "edBRXM00")->isReadOnly());
        EXPECT_EQ(child<QLineEdit>(w, "edYBICKH")->text(), S("440100000077"));
        EXPECT_EQ(child<QComboBox>(w, "edBRFBMC")->currentText(), S("医保"));
        EXPECT_EQ(child<QComboBox>(w, "edBRXB00")->currentText(), S("男"));
        EXPECT_EQ(child<QLineEdit>(w, "edBRLXDH")->text(), S("13900000077")) << "taken from his earlier record";
        EXPECT_EQ(child<QLineEdit>(w, "edBRJTDZ")->text(), S("东湖镇桂花村8号"));

        ASSERT_EQ(focused(), child<QLineEdit>(w, "edBRBLH0"));
        typeText(S("*"));
        press(Qt::Key_Return);
        // The number is made during the run, so it is kept for comparison with the saved row. A
        // lone "*" has size 1 and fails the check below.
        const QString recordNo = child<QLineEdit>(w, "edBRBLH0")->text();
        EXPECT_TRUE(recordNo.startsWith(u'*') && recordNo.size() > 1) << recordNo.toStdString();

        QTest::mouseClick(child<QLineEdit>(w, "edYJJE00"), Qt::LeftButton);
        typeText(S("200"));
        press(Qt::Key_Return);
        ASSERT_EQ(focused(), child<QPushButton>(w, "BtnConfirm")) << messages().join(u'\n').toStdString();

        nextModal(buyCard(S("66919002")));
        press(Qt::Key_Space);
        settle();

        // The seeded row bears the same name and is left out, so one row means a new patient was
        // added; a reused earlier record would give none.
        const db::ResultSet patient = db().query(
            S("SELECT BRID00, BRBLH0, BRXB00, BRCSRQ, YBKH00, YBID00, FBBH00, BRLXDH, BRDH00 FROM BM_BRXXB0 "
              "WHERE BRXM00 = '黄新民' AND BRID00 <> 990077"));
        ASSERT_EQ(patient.size(), 1u) << messages().join(u'\n').toStdString();
        const db::Row& p = patient.first();
        const qint64 id = p.integer(u"BRID00");
        EXPECT_EQ(p.str(u"BRBLH0"), recordNo);
        EXPECT_EQ(p.str(u"BRXB00"), S("男"));
        EXPECT_EQ(p.str(u"BRCSRQ"), S("19700301"));
        EXPECT_EQ(p.str(u"YBKH00"), S("440100000077"));
        EXPECT_EQ(p.str(u"YBID00"), S("P000077"));
        EXPECT_EQ(p.integer(u"FBBH00"), 3);
        EXPECT_EQ(p.str(u"BRLXDH"), S("13900000077"));
        // The form checks above pass over this phone, so only here is it shown to be carried over.
        EXPECT_EQ(p.str(u"BRDH00"), S("02087654321"));
        expectCardAndDeposit(S("66919002"), id, S("200.00"));
        // The window may be deleted or merely hidden after closing, and both count as closed.
        QWidget* still = mdi()->findChild<QWidget*>(S("frmMZSF_BuyCardInfo"));
        EXPECT_TRUE(!still || !still->isVisible()) << "the window closes after the save";
        EXPECT_FALSE(db().inSave());
    });
}

} // namespace
} // namespace his::test
