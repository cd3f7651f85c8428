#include "Road.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/libs/Library.h"
#include "support/PageAssert.h"
#include "support/Stations.h"

#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace his::test {
namespace {

// F3's city health card window: a formal card issued by the one-card service (the card library's
// stand-in), read from the reader, stocked and given to the patient with his opening deposit; a
// temporary card numbered from the institution's counter when its kind is chosen.
class HealthCardRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        recordPrinting();
        QFile::remove(libs::libraryPath(S("ICK_DLL.dll")));
        ASSERT_TRUE(QFile::copy(S(HIS_CARD_LIB), libs::libraryPath(S("ICK_DLL.dll"))));
        write("ICK_DLL.ini", "[PORT1]\r\nCard=1\r\nKind=YB-XMJK\r\nCardNo=JK20260001\r\nInnerNo=CHIPJK1\r\n[YKT]\r\nCardNo=JK20260001\r\nDeptId=350201\r\n");
        write("Login.INI", "[MAIN]\r\nSERVERNAME=TESTDB\r\nUSERNAME=HIS_MZSF_01\r\n[ICK]\r\nBRKL=SLE4442,YB-XMJK\r\n"
                           "[OTHER]\r\nYYJGDM=3502001234\r\nSMK_KBJGDM=350201\r\n");
    }
    void write(const char* name, const QByteArray& text)
    {
        QFile f(workstationDir.filePath(S(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // F3 belongs to the health card entry, which comes first in the menu.
    QWidget* openDesk()
    {
        mainWindow()->activateWindow();
        press(Qt::Key_F3);
        settle();
        return activeChild();
    }
    QString calls()
    {
        QFile log(workstationDir.filePath(S("ICK_DLL.log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }
};

TEST_F(HealthCardRoad, AFormalCardWithADepositAndATemporaryNumber)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        QWidget* w = openDesk();
        ASSERT_TRUE(w && w->objectName() == S("frmMZSF_BuyCardInfo_XMJKK")) << messages().join(u'\n').toStdString();
        EXPECT_TRUE(child<QRadioButton>(w, "rbZSKJK")->isChecked());
        EXPECT_EQ(child<QLineEdit>(w, "edBRDZSF")->text(), S("芸台省")) << "the dictionary's default province";
        EXPECT_EQ(child<QLineEdit>(w, "edBRFBMC")->text(), S("自费"));
        ASSERT_EQ(focused(), child<QLineEdit>(w, "edBRXM00"));
        typeText(S("陈海燕"));
        QTest::mouseClick(child<QLineEdit>(w, "edBRZJBH"), Qt::LeftButton);
        typeText(S("350203198808080024"));
        QTest::mouseClick(child<QLineEdit>(w, "edBRBLH0"), Qt::LeftButton);
        typeText(S("*"));
        press(Qt::Key_Return);
        EXPECT_TRUE(child<QLineEdit>(w, "edBRBLH0")->text().startsWith(u'*'));
        QTest::mouseClick(child<QLineEdit>(w, "edYJJE00"), Qt::LeftButton);
        typeText(S("50"));
        press(Qt::Key_Return);
        ASSERT_EQ(focused(), child<QPushButton>(w, "BtnConfirm")) << "Enter in the deposit goes to 确定(&Q)";
        answer(ui::Answer::Ok);   // the citizen-card service's library is not there: the holder is not reported
        press(Qt::Key_Space);
        settle();

        const db::ResultSet p = db().query(S("SELECT BRID00, FBBH00 FROM BM_BRXXB0 WHERE BRXM00 = '陈海燕'"));
        ASSERT_EQ(p.size(), 1u) << messages().join(u'\n').toStdString();
        const db::Row card = db().query(S("SELECT KMH000, ZT0000, BRID00 FROM IC_YHXX00 WHERE ICKH00 = 'JK20260001'")).first();
        EXPECT_EQ(card.str(u"KMH000"), S("350201#JK20260001"));
        EXPECT_EQ(card.str(u"ZT0000"), S("1"));
        EXPECT_EQ(card.integer(u"BRID00"), p.first().integer(u"BRID00"));
        EXPECT_EQ(db().queryValue(S("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = :b AND JFLBID = 1"), {{S("b"), p.first().integer(u"BRID00")}})
                      .toMoney()
                      .toString(2),
                  S("50.00"));
        EXPECT_TRUE(calls().contains(S("ykt 1 JK20260001"))) << calls().toStdString();
        EXPECT_EQ(printed.size(), 1u) << "the opening deposit's receipt";
        QWidget* still = mdi()->findChild<QWidget*>(S("frmMZSF_BuyCardInfo_XMJKK"));
        EXPECT_TRUE(!still || !still->isVisible()) << "the window closes after the save";

        // A temporary card: numbered at once from the institution's counter.
        mainWindow()->activateWindow();
        click(S("Action_BR_XMJKKDJ"));
        settle();
        QWidget* again = activeChild();
        ASSERT_TRUE(again && again->objectName() == S("frmMZSF_BuyCardInfo_XMJKK"));
        // On the button's own mark: a wide radio button takes clicks on its mark and caption only.
        auto* temporary = child<QRadioButton>(again, "rbLSKJK");
        QTest::mouseClick(temporary, Qt::LeftButton, Qt::NoModifier, QPoint(6, temporary->height() / 2));
        settle();
        ASSERT_TRUE(temporary->isChecked());
        EXPECT_EQ(child<QLineEdit>(again, "edJKKH00")->text(), S("B1234000000Z")) << messages().join(u'\n').toStdString();
        QTest::mouseClick(child<QPushButton>(again, "BtnCancel"), Qt::LeftButton);
        settle();
    });
}

// The record book after the save where the first page is printed from its file ("2"): this
// window has not that file, so the record-book label shows in its preview, the box not ticked.
TEST_F(HealthCardRoad, TheFirstPageFormatPrintsTheRecordBookLabel)
{
    setSystemParameter(db(), "SF_MZBLH0", "1");
    setSystemParameter(db(), "SF_MZBLSYGS", "2");
    start(loginAs(S("1001"), S("1234")), [&] {
        QWidget* w = openDesk();
        ASSERT_TRUE(w && w->objectName() == S("frmMZSF_BuyCardInfo_XMJKK")) << messages().join(u'\n').toStdString();
        ASSERT_EQ(focused(), child<QLineEdit>(w, "edBRXM00"));
        typeText(S("林晓梅"));
        QTest::mouseClick(child<QLineEdit>(w, "edBRBLH0"), Qt::LeftButton);
        typeText(S("*"));
        press(Qt::Key_Return);
        QTest::mouseClick(child<QLineEdit>(w, "edYJJE00"), Qt::LeftButton);
        typeText(S("50"));
        press(Qt::Key_Return);
        ASSERT_EQ(focused(), child<QPushButton>(w, "BtnConfirm"));
        report::Document label;
        nextPreview(label);
        answer(ui::Answer::Ok);   // the citizen-card service's library is not there
        press(Qt::Key_Space);
        settle();

        const QString recordNo = db().queryValue(S("SELECT BRBLH0 FROM BM_BRXXB0 WHERE BRXM00 = '林晓梅'")).toString();
        ASSERT_FALSE(recordNo.isEmpty()) << messages().join(u'\n').toStdString();
        EXPECT_EQ(printed.size(), 1u) << "the opening deposit's receipt";
        ASSERT_EQ(label.pageCount(), 1) << "the record-book label's preview";
        EXPECT_EQ(textNamed(label.pages[0], S("qrlb_XM0000"))->text, S("林晓梅"));
        EXPECT_EQ(textNamed(label.pages[0], S("qrlb_BRBLH0"))->text, recordNo.trimmed());
    });
}

} // namespace
} // namespace his::test
