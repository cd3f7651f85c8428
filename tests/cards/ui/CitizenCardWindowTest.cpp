// The citizen-card window's settings file: the Enter order it names and the captions it requires.
#include "cards/ui/TfrmMZSF_BuyCardInfo_SMK.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "support/Fixtures.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace his::cards {
namespace {

class CitizenCardWindowTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db::SaveScope seed(db());
        db().exec(S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00, SFYX00) VALUES (1, '自费', 'Y')"));
        db().exec(S("INSERT INTO BM_BRJFLB (JFLBID, JFLBMC, SYBZ00) VALUES (1, '门诊预交金', '1')"));
        seed.commit();
        QFile ini(workstation::filePath(S("mzjksetfocus.INI")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The rules work through captions. GOTO leads from 病人类型 to 联系电话, which CAPTION-OBJECT
        // turns into the control edBRLXDH; OBJECT-CAPTION calls edBRZJBH 证件号码, and N under EMPTY
        // forbids leaving that one blank.
        ini.write(S("[OBJECT-CAPTION_SMK]\r\nedBRZJBH=证件号码\r\n[EMPTY_SMK]\r\n证件号码=N\r\n"
                    "[GOTO_SMK]\r\n病人类型=联系电话\r\n[CAPTION-OBJECT_SMK]\r\n联系电话=edBRLXDH\r\n")
                      .toUtf8());
    }
    void TearDown() override
    {
        // The file lies among the workstation files, outside the database, so it is removed here;
        // otherwise its rules could reach the windows of later tests.
        QFile::remove(workstation::filePath(S("mzjksetfocus.INI")));
        DbTest::TearDown();
    }
};

TEST_F(CitizenCardWindowTest, TheSettingsFileOrdersAndRequiresFields)
{
    TfrmMZSF_BuyCardInfo_SMK w;
    w.show();
    // QApplication::focusWidget() reports the focus of the active window, so the window is made
    // active before the keys are sent.
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
    w.edBRLX00->setFocus();
    QTest::keyClick(w.edBRLX00, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.edBRLXDH) << "the file names the field after 病人类型";
    w.edBRLXDH->setFocus();
    QTest::keyClick(w.edBRLXDH, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.edBRLXGX) << "without a rule the default order holds";

    // Name, birth date and record number are filled and the certificate number is left out, so the
    // refusal comes from the file's rule.
    w.edBRXM00->setText(S("林晓梅"));
    w.edBRCSRQ->setText(S("19880808"));
    w.edBRBLH0->setText(S("SMKW1"));
    ASSERT_TRUE(w.BtnConfirm->isEnabled());
    dialogs.answer(ui::Answer::Ok);
    w.BtnConfirmClick();
    EXPECT_EQ(dialogs.last().text, S(" 证件号码  不能为空，请重新输入!"));
    // The refusal has to come before a patient row is written.
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_BRXXB0")).toInt(), 0);
}

} // namespace
} // namespace his::cards
