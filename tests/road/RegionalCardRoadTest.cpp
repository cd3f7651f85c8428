#include "Road.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/libs/Library.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>

namespace his::test {
namespace {

// The regional invoice format's card window: F10 and the registration window's "建卡(&A)" open it;
// a blank card with a 5.00 fee, a typed or an identity-card patient, the address dictionary, and
// the new card handed back to the registration window.
class RegionalCardRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        db::SaveScope seed(db());
        seed.exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_FPLXBZ0', '2', '999')"));
        seed.commit();
        QFile::remove(libs::libraryPath(S("sdtapi.dll")));
        ASSERT_TRUE(QFile::copy(S(HIS_SDTAPI_LIB), libs::libraryPath(S("sdtapi.dll"))));
        QFile ini(workstationDir.filePath(S("sdtapi.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(S("[HOLDER]\r\nName=王晓红\r\nSex=2\r\nNation=03\r\nBirth=19850312\r\nAddress=芸台省岚舟市东大街1号\r\n"
                    "IDCode=440101198503120022\r\n").toUtf8());
    }
    QWidget* regionalWindow()
    {
        QWidget* w = activeChild();
        if (!w || w->objectName() != S("frmMZSF_BuyCardInfo_GZ")) {
            ADD_FAILURE() << "opened " << (w ? w->objectName().toStdString() : std::string("nothing")) << "\n"
                          << messages().join(u'\n').toStdString();
            return nullptr;
        }
        return w;
    }
    // The card fee taken in cash is invoiced on the operator's next number, and its invoice
    // window opens; the cashier closes it.
    void expectCardFeeInvoice()
    {
        const QString next =
            db().queryValue(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJSYR0 = '1001' AND PJLXBM = '1' AND SYBZ00 = 'Y'")).toString().trimmed();
        nextModal([next](QDialog& invoice) {
            EXPECT_EQ(invoice.objectName(), S("frmMZSF_FP0000_CF0000"));
            EXPECT_EQ(child<QLineEdit>(&invoice, "edFPXH")->text().trimmed(), next);
            invoice.reject();
        });
    }
    void typeInto(QWidget* w, const char* field, const QString& text)
    {
        QTest::mouseClick(child<QWidget>(w, field), Qt::LeftButton);
        typeText(text);
    }
};

// F10: a typed patient on blank card 66929001; 确定 asks for confirmation, the card fee is settled
// and its amount shown (its invoice window opens when it has an invoice), and the window stays for the next one.
TEST_F(RegionalCardRoad, ATypedPatientPaysTheCardFee)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        mainWindow()->activateWindow();
        press(Qt::Key_F10);
        settle();
        QWidget* w = regionalWindow();
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), S("门诊病人建卡登记"));
        ASSERT_EQ(focused(), child<QLineEdit>(w, "edICKH00"));
        typeText(S("66929001"));
        press(Qt::Key_Return);
        ASSERT_EQ(focused(), child<QLineEdit>(w, "edBRXM00")) << messages().join(u'\n').toStdString();
        typeText(S("黎明远"));
        press(Qt::Key_Return);
        EXPECT_EQ(focused(), child<QWidget>(w, "edBRXB00"));
        press(Qt::Key_Return);
        ASSERT_EQ(focused(), child<QLineEdit>(w, "edBRLL00_2"));
        typeText(S("35"));
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        ASSERT_EQ(focused(), child<QLineEdit>(w, "edBRBLH0"));
        typeText(S("*"));
        press(Qt::Key_Return);
        const QString recordNo = child<QLineEdit>(w, "edBRBLH0")->text();
        EXPECT_TRUE(recordNo.startsWith(u'*') && recordNo.size() > 1) << recordNo.toStdString();
        ASSERT_EQ(focused(), child<QComboBox>(w, "edBRFBMC"));
        press(Qt::Key_Down);
        EXPECT_EQ(child<QComboBox>(w, "edBRFBMC")->currentText(), S("自费"));
        press(Qt::Key_Return);
        EXPECT_EQ(focused(), child<QComboBox>(w, "edYBZXMC"));
        ASSERT_TRUE(child<QPushButton>(w, "BtnConfirm")->isEnabled());

        answer(ui::Answer::Yes);   // 请确认您所输入的信息是否正确?
        answer(ui::Answer::Ok);    // 请向病人收取现金: 5.00 元
        expectCardFeeInvoice();
        QTest::mouseClick(child<QPushButton>(w, "BtnConfirm"), Qt::LeftButton);
        settle();
        const QStringList shown = messages();
        EXPECT_TRUE(shown.contains(S("确认|请确认您所输入的信息是否正确?"))) << shown.join(u'\n').toStdString();
        EXPECT_TRUE(shown.join(u'\n').contains(S("恭喜,门诊病人建卡登记操作成功! 请向病人收取现金: 5.00 元"))) << shown.join(u'\n').toStdString();
        const db::ResultSet p = db().query(S("SELECT BRID00, BRXB00, FBBH00 FROM BM_BRXXB0 WHERE BRXM00 = '黎明远'"));
        ASSERT_EQ(p.size(), 1u) << shown.join(u'\n').toStdString();
        EXPECT_EQ(db().queryValue(S("SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00 = '66929001' AND ZT0000 = '1'")).toInt(),
                  p.first().integer(u"BRID00"));
        EXPECT_EQ(db().queryValue(S("SELECT ZFJE00 FROM SF_JZB000 WHERE BRID00 = :b"), {{S("b"), p.first().integer(u"BRID00")}})
                      .toMoney()
                      .toString(2),
                  S("5.00"));
        // Not opened from registration: the window stays, cleared, the card number focused.
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(child<QLineEdit>(w, "edBRXM00")->text().isEmpty());
        EXPECT_EQ(focused(), child<QLineEdit>(w, "edICKH00"));
    });
}

// The registration window's "建卡(&A)": an identity card read, the address chosen in the address
// dictionary by Space, and after the save the card lands in the registration window's card field.
TEST_F(RegionalCardRoad, FromRegistrationWithAnIdentityCard)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        mainWindow()->activateWindow();
        press(Qt::Key_F2);
        settle();
        QWidget* reg = activeChild();
        ASSERT_TRUE(reg && reg->objectName() == S("frmMZSF_BRGH00"));
        QTest::mouseClick(child<QPushButton>(reg, "SpeedButton8"), Qt::LeftButton);
        settle();
        QWidget* w = regionalWindow();
        ASSERT_TRUE(w);
        typeInto(w, "edICKH00", S("66929002"));
        press(Qt::Key_Return);
        QTest::mouseClick(child<QPushButton>(w, "btnReadIdCard"), Qt::LeftButton);
        settle();
        EXPECT_EQ(child<QLineEdit>(w, "edBRXM00")->text(), S("王晓红")) << messages().join(u'\n').toStdString();
        EXPECT_EQ(child<QComboBox>(w, "edBRXB00")->currentText(), S("女"));
        EXPECT_EQ(child<QComboBox>(w, "edBRMZ00")->currentText(), S("回族"));
        EXPECT_EQ(child<QLineEdit>(w, "edBRZJBH")->text(), S("440101198503120022"));
        ASSERT_EQ(focused(), child<QComboBox>(w, "edBRFBMC"));
        press(Qt::Key_Down);
        press(Qt::Key_Return);

        nextModal([&](QDialog& picker) {
            EXPECT_EQ(picker.windowTitle(), S("地址字典表"));
            press(Qt::Key_Down);
            press(Qt::Key_Return);
        });
        QTest::mouseClick(child<QLineEdit>(w, "edBRJTDZ"), Qt::LeftButton);
        child<QLineEdit>(w, "edBRJTDZ")->selectAll();
        press(Qt::Key_Space);
        settle();
        EXPECT_EQ(child<QLineEdit>(w, "edBRJTDZ")->text(), S("芸台省岚舟市西湖路8号"));
        typeInto(w, "edBRBLH0", S("*"));
        press(Qt::Key_Return);

        answer(ui::Answer::Yes);
        answer(ui::Answer::Ok);
        expectCardFeeInvoice();
        QTest::mouseClick(child<QPushButton>(w, "BtnConfirm"), Qt::LeftButton);
        settle();
        const db::ResultSet p = db().query(S("SELECT BRXB00, BRMZ00, BRJTDZ, BRZJBH FROM BM_BRXXB0 WHERE BRXM00 = '王晓红'"));
        ASSERT_EQ(p.size(), 1u) << messages().join(u'\n').toStdString();
        EXPECT_EQ(p.first().str(u"BRMZ00"), S("回族"));
        EXPECT_EQ(p.first().str(u"BRJTDZ"), S("芸台省岚舟市西湖路8号"));
        QWidget* back = activeChild();
        ASSERT_TRUE(back && back->objectName() == S("frmMZSF_BRGH00"));
        EXPECT_EQ(child<QLineEdit>(back, "edICKH00")->text(), S("66929002"));
        QWidget* still = mdi()->findChild<QWidget*>(S("frmMZSF_BuyCardInfo_GZ"));
        EXPECT_TRUE(!still || !still->isVisible()) << "the card window closes";
    });
}

} // namespace
} // namespace his::test
