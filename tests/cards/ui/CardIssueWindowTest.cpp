// The card issue window: the identity-card read (the holder fills the fields, a different typed name
// is asked about, nothing of the read stays in the program folder) and the set-up's operator settings.
#include "cards/ui/TfrmMZSF_BuyCardInfo.h"
#include "platform/core/Text.h"
#include "interfaces/engine/IdentityCards.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "platform/libs/Library.h"
#include "platform/ui/ExpandComboBox.h"
#include "session/LoginIni.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "widgets/ui/TInputEditBDE.h"
#include "support/Fixtures.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace his;
using namespace his::cards;

namespace {


class CardIssueWindowTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        session::gUseIdCardReader = S("Y");
        session::gIdCardReaderPort = 1;
        session::gOperatorId = 1001;
        const QString target = libs::libraryPath(S("termb.dll"));
        // QFile::copy refuses to overwrite, so a library left by an earlier test has to go before
        // the copy.
        QFile::remove(target);
        ASSERT_TRUE(QFile::copy(S(HIS_TERMB_LIB), target));
        QFile ini(workstation::filePath(S("termb.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The values come back in the field checks: Birthday=19900215 is expected as 15 February
        // 1990 and Nation=回 as the list entry 回族. The name 李明 differs from the 李敏 typed in the
        // test, which is what brings up the question.
        ini.write(S("[HOLDER]\r\nName=李明\r\nSex=女\r\nNation=回\r\nBirthday=19900215\r\nIDCode=440101199002150011\r\n"
                    "Address=芸台省岚舟市东大街1号\r\nPhotoColor=00FF00\r\n").toUtf8());
        ini.close();
        db::SaveScope seed(db());
        db().exec(S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00, SFYX00) VALUES (1, '自费', 'Y')"));
        db().exec(S("INSERT INTO BM_BRJFLB (JFLBID, JFLBMC, SYBZ00) VALUES (1, '门诊预交金', '1')"));
        seed.commit();
    }
};

TEST_F(CardIssueWindowTest, TheIdentityCardFillsTheFields)
{
    TfrmMZSF_BuyCardInfo w;
    w.show();
    w.SetMode(S("门诊病人购卡"));
    ASSERT_TRUE(w.btnEDZ->isVisible());
    w.edBRXM00->setText(S("李敏"));
    // The answer is set before the click because the question comes up while click() is still
    // running.
    dialogs.answer(Answer::No);
    w.btnEDZ->click();
    EXPECT_EQ(dialogs.last().text, S("身份证姓名跟输入姓名不一致，身份证是否是该病人的?"));
    EXPECT_EQ(w.edBRXM00->text(), S("李敏")) << "No leaves the fields as they were";

    dialogs.answer(Answer::Yes);
    w.btnEDZ->click();
    EXPECT_EQ(w.edBRXM00->text(), S("李明"));
    EXPECT_EQ(w.edBRXB00->currentText(), S("女"));
    EXPECT_EQ(w.edBRCSRQ->date(), QDate(1990, 2, 15));
    EXPECT_EQ(w.edBRMZ00->currentText(), S("回族"));
    EXPECT_EQ(w.edBRZJBH->text(), S("440101199002150011"));
    EXPECT_EQ(w.edBRJTDZ->text(), S("芸台省岚舟市东大街1号"));
    EXPECT_FALSE(w.edBRLL00_2->text().isEmpty()) << "the age follows the birth date";
    EXPECT_FALSE(QFile::exists(workstation::filePath(S("BRZP.jpg"))));
}

} // namespace

// The set-up gives the operator's input method to the free-text fields (not to the numbers) and his
// look-up settings to the insurance category; a self-paying unit patient pays no deposit where unit
// patients need none.
TEST_F(CardIssueWindowTest, TheSetUpGivesTheOperatorsInputMethodAndLookUpSettings)
{
    session::chargeParameters.operatorLookup.imeName = S("中文 (简体) - 微软拼音");
    session::chargeParameters.operatorLookup.lookupRecordCount = 15;
    db::SaveScope seed(db());
    // The value 'N' goes with the zero, read-only deposit checked at the end. The row is committed
    // before the parameter object and the window are built, so it is there however early either of
    // them looks.
    db().exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_TYDWBRSFJYJJJK', 'N', '999')"));
    seed.commit();
    session::gParameter = std::make_unique<session::Tparameter>(db(), S("MZSF"));
    TfrmMZSF_BuyCardInfo w;
    w.show();
    w.activateWindow();
    // Moving the focus between fields sends focus events only in an active window, and the unit
    // checks below depend on them.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.SetMode(S("门诊病人购卡"));
    for (QWidget* e : std::initializer_list<QWidget*>{w.edBRXM00, w.edBRMZ00, w.edBRGJ00, w.edBRZY00, w.edBRDYFW, w.edBRDZSF, w.edBRJTDZ,
                                                     w.edBRLXXM, w.edBRLXDZ, w.edTYDWMC, w.edJG0000})
        EXPECT_EQ(e->property("imeName").toString(), S("中文 (简体) - 微软拼音")) << e->objectName().toStdString();
    // Typing in an editable list goes to its inner line edit, so the property on the list alone
    // would not be enough.
    EXPECT_EQ(w.edBRMZ00->lineEdit()->property("imeName").toString(), S("中文 (简体) - 微软拼音"));
    // An invalid QVariant means that the property was never set, which is stricter than finding it
    // empty.
    for (QWidget* e : std::initializer_list<QWidget*>{w.edBRBLH0, w.edBRZJBH, w.edYJJE00, w.edBRLL00_2})
        EXPECT_FALSE(e->property("imeName").isValid()) << e->objectName().toStdString();
    EXPECT_EQ(w.edYBZXMC->QueryOption.RecordNumber, 15);

    // The 50 is there to be overwritten. The unit name is entered while its control has the focus,
    // and the deposit is looked at after the focus has moved to the contact name: it then reads 0
    // and is locked.
    w.edYJJE00->setText(S("50"));
    w.edTYDWMC->setFocus();
    w.edTYDWMC->setText(S("华南电力公司"));
    w.edBRLXXM->setFocus();
    EXPECT_EQ(w.edYJJE00->text(), S("0"));
    EXPECT_TRUE(w.edYJJE00->isReadOnly());
    // Emptying the unit the same way must unlock the deposit again, so the lock follows the
    // present unit name and does not stick.
    w.edTYDWMC->setFocus();
    w.edTYDWMC->clear();
    w.edBRLXXM->setFocus();
    EXPECT_FALSE(w.edYJJE00->isReadOnly());
}
