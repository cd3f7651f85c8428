/*
 * Drives the second page of the registration window as a clerk would, with key presses, ticks and
 * edits, and reads the result back from its fields. The special registration is taken from the
 * global charge parameters, so a test must set them before it constructs the window. The other
 * tests leave them blank and switch to the page themselves. Focus checks need the window shown and
 * activated before any key is sent.
 */
#include "registration/ui/TfrmMZSF_BRGH00.h"
#include "session/ChargeParameters.h"
#include "platform/core/Text.h"
#include "widgets/ui/TInputEditBDE.h"
#include "support/Fixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>

namespace his::registration {
namespace {


// The other page of the registration window (the clock reads 2026-12-14 09:30): a fee class with
// its insurance class, a doctor's morning table and one address.
class RegistrationEntry : public his::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db::SaveScope seed(db());
        // Fee class 5 has two insurance classes, which is the count the combo box must show. Table
        // 7 has 10 numbers with 2 used and none booked, so 8 are left; it runs from 08:00 to 12:00
        // and is open at the fixture's clock time.
        const char* rows[] = {
            "INSERT INTO BM_BMBM00 (BMBH00, BMMC00, YYID00, PYSM00, WBSM00, BMXZ00) VALUES (11, '内科', '01', 'NK', 'NK', '1')",
            "INSERT INTO BM_YGBM00 (YGBH00, ZWXM00, XKH000, PYSM00, WBSM00, CZBZ00, BMBH00) VALUES (101, '张三', '0101', 'ZS', 'ZS', '1', 11)",
            "INSERT INTO BM_GHLBB0 (LBBH00, LBMC00, GHQXBZ, SFYX00) VALUES (1, '普通门诊', 0, 'Y')",
            "INSERT INTO BM_BRFBB0 (FBBH00, FBMC00, SFYX00) VALUES (1, '自费', 'Y'), (5, '公医', 'Y')",
            "INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00) VALUES ('0', 1, '自费'), ('0', 5, '公医'), ('1', 5, '公医离休')",
            "INSERT INTO BM_BRXXZD (XXZDID, MC0000, PY0000, WB0000, SFYX00) VALUES (1, '北京路', 'BJL', 'UYK', 'Y')",
            "INSERT INTO SF_YSGHHB (GHHBID, GHMZSJ, GHQSSJ, GHJSSJ, GHKSBH, GHYSBH, GHLBMC, GHLBBH, CKMC00, GHXHS0, GHYGHS, "
            "YYXHS0, GHYYHS, TQYYS0, TZBZ00, SFZJGH, ZZGHBZ, TZQRBZ) VALUES (7, '20261214', '08:00:00', '12:00:00', 11, 101, "
            "'普通门诊', 1, '内科一诊室', 10, 2, 0, 0, 0, '0', '0', '0', 'N')",
        };
        for (const char* sql : rows)
            db().exec(S(sql));
        seed.commit();
    }
    // The charge parameters are global and outlive the window. Left set, they would fill the page
    // in the next test, which expects it blank.
    void TearDown() override
    {
        session::chargeParameters.specialRegistration.feeClass.clear();
        session::chargeParameters.specialRegistration.doctorName.clear();
        session::chargeParameters.specialRegistration.deptName.clear();
        session::chargeParameters.specialRegistration.type.clear();
        session::chargeParameters.specialRegistration.insuranceClass.clear();
        DbTest::TearDown();
    }
};

TEST_F(RegistrationEntry, TheSpecialRegistrationFillsTheOtherPageFromItsDoctorsOpenTable)
{
    session::chargeParameters.specialRegistration.feeClass = S("公医");
    session::chargeParameters.specialRegistration.insuranceClass = S("公医离休");
    session::chargeParameters.specialRegistration.doctorName = S("张三");
    session::chargeParameters.specialRegistration.deptName = S("内科");
    session::chargeParameters.specialRegistration.type = S("普通门诊");
    TfrmMZSF_BRGH00 w;
    w.show();
    // The window has moved to the second page by itself; the test does not switch to it.
    EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet2);
    EXPECT_EQ(w.edBRFBMC_2->text(), S("公医"));
    EXPECT_EQ(w.edYBZXMC_2->count(), 2) << "the fee class's insurance classes";
    EXPECT_EQ(w.edYBZXMC_2->currentText(), S("公医离休"));
    EXPECT_EQ(w.edGHLBMC_2->text(), S("普通门诊"));
    EXPECT_EQ(w.edGHKSMC_2->text(), S("内科"));
    EXPECT_EQ(w.edGHKSBH_2->text(), S("11"));
    EXPECT_EQ(w.edYSXM00_2->text(), S("张三"));
    // This field takes the employee number 101, not the badge '0101' from the same row.
    EXPECT_EQ(w.edYSXKH0_2->text(), S("101"));
    // The chosen table is kept in the window's state as well as in the fields, so both have to
    // agree.
    EXPECT_EQ(w.state().numberTable.NumberTableId, 7);
    EXPECT_EQ(w.state().numberTable.NumbersLeft, 8);
    // Filling the page must not raise a dialog that the test did not ask for.
    EXPECT_EQ(dialogs.unexpected(), 0);
}

// A fee class alone is not enough: with the doctor blank, even the configured fee class stays out
// of its field.
TEST_F(RegistrationEntry, WithoutADoctorTheSpecialRegistrationChangesNothing)
{
    session::chargeParameters.specialRegistration.feeClass = S("公医");
    TfrmMZSF_BRGH00 w;
    w.show();
    EXPECT_TRUE(w.edBRFBMC_2->text().isEmpty());
    EXPECT_TRUE(w.edGHLBMC_2->text().isEmpty());
}

TEST_F(RegistrationEntry, UntickingTheVisitTimeOrChangingItDropsTheChoice)
{
    TfrmMZSF_BRGH00 w;
    w.show();
    w.PageControl1->setCurrentWidget(w.TabSheet2);
    EXPECT_EQ(w.JZSJ02->time(), QTime(9, 30)) << "now, two days on";
    EXPECT_FALSE(w.CheckBox2->isChecked());
    EXPECT_FALSE(w.JZSJ02->isEnabled());
    // Stands in for a finished choice. It is called again before the second half because changing
    // the time has emptied the fields.
    const auto choose = [&] {
        w.edBRFBMC_2->setText(S("自费"));
        w.edGHLBMC_2->setText(S("普通门诊"));
        w.edYSXM00_2->setText(S("张三"));
        w.edGHF000_2->setText(S("1.00"));
    };
    choose();
    // Ticking only enables the time, which still has its old value, so the choice remains valid.
    w.CheckBox2->setChecked(true);
    EXPECT_TRUE(w.JZSJ02->isEnabled());
    EXPECT_EQ(w.edGHLBMC_2->text(), S("普通门诊")) << "ticking keeps the choice";
    // A new time may call for a different table, so class, doctor and fee are dropped together.
    w.JZSJ02->setTime(QTime(15, 0));
    EXPECT_TRUE(w.edGHLBMC_2->text().isEmpty());
    EXPECT_TRUE(w.edYSXM00_2->text().isEmpty());
    EXPECT_TRUE(w.edGHF000_2->text().isEmpty());
    choose();
    // Unticking drops the choice too, although the time itself is not edited.
    w.CheckBox2->setChecked(false);
    EXPECT_FALSE(w.JZSJ02->isEnabled());
    EXPECT_TRUE(w.edGHLBMC_2->text().isEmpty());
    EXPECT_TRUE(w.edYSXM00_2->text().isEmpty());
}

TEST_F(RegistrationEntry, SpaceInTheAddressOpensItsLookUpAndEnterTakesTheAddress)
{
    TfrmMZSF_BRGH00 w;
    w.show();
    w.activateWindow();
    w.PageControl1->setCurrentWidget(w.TabSheet2);
    w.edBRJTDZ_2->setFocus();
    // The key goes to the address field, but it opens the look-up and moves the focus there
    // instead of entering a blank.
    QTest::keyClick(w.edBRJTDZ_2, Qt::Key_Space);
    EXPECT_TRUE(w.Edit_DZMC->isVisible());
    EXPECT_EQ(w.focusWidget(), w.Edit_DZMC);
    EXPECT_TRUE(w.edBRJTDZ_2->text().isEmpty()) << "the space is not typed";
    // The values follow the seeded address row: name, then its two search codes. They are set
    // before the signal is emitted, because the window's handler runs during the emit.
    w.Edit_DZMC->ResultValues = {S("北京路"), S("BJL"), S("UYK")};
    w.Edit_DZMC->setText(S("北京路"));
    emit w.Edit_DZMC->returnPressed();
    EXPECT_EQ(w.edBRJTDZ_2->text(), S("北京路"));
    EXPECT_FALSE(w.Edit_DZMC->isVisible());
    // The look-up is emptied as well as hidden, so the next search starts blank.
    EXPECT_TRUE(w.Edit_DZMC->text().isEmpty());
    EXPECT_EQ(w.focusWidget(), w.edBRDH00_2);
}

TEST_F(RegistrationEntry, EnterMovesThroughTheOtherPage)
{
    TfrmMZSF_BRGH00 w;
    w.show();
    w.activateWindow();
    w.PageControl1->setCurrentWidget(w.TabSheet2);
    // Removes the items and the text, since Enter leaves this field only when it holds something;
    // the table expects the focus to stay.
    w.edYBZXMC_2->clear();
    w.edYBZXMC_2->setEditText(QString());
    // Each row is one Enter press. CheckBox2 is still unticked here, so it skips its time and goes
    // on to the doctor.
    const struct {
        QWidget* from;
        QWidget* to;
    } moves[] = {
        {w.rbFYBGH0, w.edBRBLH0_2},   {w.edBRZJLX_2, w.edBRMZ00_2}, {w.edBRMZ00_2, w.edYBZXMC_2},
        {w.edBRZY00_2, w.edBRMZ00_2}, {w.edTYDWMC_2, w.edBRHYZK_2}, {w.edBRJTDZ_2, w.edBRDH00_2},
        {w.edBRDH00_2, w.edGFZH00_2}, {w.edBRHYZK_2, w.edSFCZ00_2}, {w.edYBZXMC_2, w.edYBZXMC_2}, // blank: stays
        {w.CheckBox2, w.edYSXM00_2},  {w.JZSJ02, w.edYSXM00_2},
    };
    for (const auto& m : moves) {
        // The visit time is disabled while its box is unticked, and a disabled widget cannot take
        // the focus.
        m.from->setEnabled(true);
        m.from->setFocus();
        QTest::keyClick(m.from, Qt::Key_Return);
        // The focus may rest on an inner editor, as in an editable combo box, so a child of the
        // target counts as the target.
        EXPECT_EQ(w.focusWidget() == m.to || m.to->isAncestorOf(w.focusWidget()), true) << m.from->objectName().toStdString();
    }
    // Done after the loop, because ticking the box changes where Enter leads from it.
    w.CheckBox2->setChecked(true);
    w.CheckBox2->setFocus();
    QTest::keyClick(w.CheckBox2, Qt::Key_Return);
    EXPECT_TRUE(w.focusWidget() == w.JZSJ02 || w.JZSJ02->isAncestorOf(w.focusWidget())) << "a ticked box goes to its time";
}

} // namespace
} // namespace his::registration
