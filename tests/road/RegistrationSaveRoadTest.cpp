#include "RegistrationDesk.h"

#include "platform/libs/Library.h"
#include "platform/report/Preview.h"
#include "printing/ui/LayoutForm.h"
#include "support/PageAssert.h"

#include <QComboBox>
#include <QFile>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

namespace his::test {
namespace {

// Registering with F4 as a cashier does it: the window from F2, the patient, a doctor's number
// table from the picker, F4, the confirmation, the payment-modes dialog and the slip
// printed directly.
class RegistrationSaveRoad : public RegistrationDeskRoad {
protected:
    void SetUp() override
    {
        RegistrationDeskRoad::SetUp();
        recordPrinting();
    }
    // A letter in the doctor edit: the picker's first table of 陈立 ("cl").
    void pickChenLi(QLineEdit* doctor)
    {
        QTest::mouseClick(doctor, Qt::LeftButton);
        settle();
        nextModal([&](QDialog& picker) {
            EXPECT_EQ(picker.objectName(), QStringLiteral("frmMZSF_ShowGHHB"));
            typeText(QStringLiteral("l"));
            auto* grid = child<QTableView>(&picker, "DBGrid1");
            ASSERT_TRUE(grid && grid->model()->rowCount() >= 1);
            press(Qt::Key_Return);
        });
        press(Qt::Key_C);
        settle();
    }
    // The payment-modes dialog takes the cash of the first row with 确定.
    void payInCash(const QString& due)
    {
        nextModal([due](QDialog& pay) {
            EXPECT_EQ(pay.objectName(), QStringLiteral("frmMZSF_CASHZF"));
            auto* owed = child<QLineEdit>(&pay, "edYFJE00");
            ASSERT_TRUE(owed);
            EXPECT_EQ(owed->text(), due);
            auto* rows = child<QTableWidget>(&pay, "SGrid");
            ASSERT_TRUE(rows);
            EXPECT_EQ(rows->item(0, 1)->text(), QStringLiteral("现金"));
            confirmPayment(pay);
        });
    }
    int tableCount(qint64 table)
    {
        return db().queryValue(QStringLiteral("SELECT GHYGHS FROM SF_YSGHHB WHERE GHHBID = :id"), {{QStringLiteral("id"), table}}).toInt();
    }
};

// A clerk whose slip book is used up: F4 tells her so before anything is asked or saved, rather
// than printing a slip numbered "0".
TEST_F(RegistrationSaveRoad, NoSlipBookNoSlipNumberedZero)
{
    {
        db::SaveScope save(db());
        save.exec(QStringLiteral("UPDATE BM_PJLYQK SET SYBZ00 = 'N' WHERE PJLXBM = '0' AND PJSYR0 = '1002'"));
        save.commit();
    }
    start(loginAs(QStringLiteral("1002"), QStringLiteral("abcd")), [&] {
        QWidget* w = openWithF2();
        ASSERT_TRUE(w);
        EXPECT_EQ(text(w, "edGHDXH0"), QStringLiteral("0"));
        typeText(QStringLiteral("66910001"));
        press(Qt::Key_Return);
        ASSERT_EQ(text(w, "edBRXM00"), QStringLiteral("张伟")) << messages().join(u'\n').toStdString();
        pickChenLi(child<QLineEdit>(w, "edYSXM00"));
        answer(ui::Answer::Ok);
        press(Qt::Key_F4);
        settle();
        EXPECT_EQ(messages().last(), QStringLiteral("提示|当前挂号单已用完,请领用新的挂号单!")) << messages().join(u'\n').toStdString();
        EXPECT_FALSE(messages().contains(QStringLiteral("挂号确认|确认对该病人进行挂号登记吗?")));
        EXPECT_TRUE(printed.empty());
        EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM SF_BRXXB0 WHERE BRID00 = 910001")).toInt(), 0);
    });
}

// A card patient paid in cash: 李华 swipes 张伟's card, takes 陈立's table, F4 and Yes; the
// payment-modes dialog takes the 2.00 in cash; the registration, its bill, the cash rows, the
// table's count and the slip number of 李华's book are saved and the page is ready for the next.
TEST_F(RegistrationSaveRoad, ACardPatientPaidInCash)
{
    start(loginAs(QStringLiteral("1002"), QStringLiteral("abcd")), [&] {
        QWidget* w = openWithF2();
        ASSERT_TRUE(w);
        EXPECT_EQ(text(w, "edGHDXH0"), QStringLiteral("8002001")) << "李华's slip book";
        typeText(QStringLiteral("66910001"));
        press(Qt::Key_Return);
        ASSERT_EQ(text(w, "edBRXM00"), QStringLiteral("张伟")) << messages().join(u'\n').toStdString();
        pickChenLi(child<QLineEdit>(w, "edYSXM00"));
        ASSERT_EQ(text(w, "edGHF000"), QStringLiteral("2.00"));
        const qint64 table =
            db().queryValue(QStringLiteral("SELECT MIN(GHHBID) FROM SF_YSGHHB h JOIN BM_YGBM00 y ON y.YGBH00 = h.GHYSBH "
                                           "WHERE y.ZWXM00 = :name AND h.GHMZSJ = :day"),
                            {{QStringLiteral("name"), QStringLiteral("陈立")},
                             {QStringLiteral("day"), db().serverNow().date().toString(QStringLiteral("yyyyMMdd"))}})
                .toInt();
        const int before = tableCount(table);

        answer(ui::Answer::Yes); // the registration confirmed
        payInCash(QStringLiteral("2.00"));
        answer(ui::Answer::Yes); // the cash received confirmed
        press(Qt::Key_F4);
        settle();
        const QStringList shown = messages();
        EXPECT_TRUE(shown.contains(QStringLiteral("挂号确认|确认对该病人进行挂号登记吗?"))) << shown.join(u'\n').toStdString();
        ASSERT_EQ(printed.size(), 1u) << "the slip, printed directly";
        EXPECT_FALSE(findText(printed[0], QStringLiteral("张伟")).empty());
        EXPECT_FALSE(findTextContaining(printed[0], QStringLiteral("8002001")).empty()) << "the slip carries the number its save took";
        EXPECT_TRUE(findTextContaining(printed[0], QStringLiteral("8002002")).empty()) << "not the one offered to the next patient";

        db::Connection& c = db();
        const db::ResultSet regs = c.query(QStringLiteral("SELECT GHH000, GHKS00, JZYSXM FROM SF_BRXXB0 WHERE BRID00 = 910001"));
        ASSERT_EQ(regs.size(), 1) << shown.join(u'\n').toStdString();
        const QString regNo = regs.first().str(u"GHH000");
        // The day and a number of the day, beside the numbers the desk already holds.
        EXPECT_TRUE(regNo.size() == 12 && regNo.startsWith(db().serverNow().date().toString(QStringLiteral("yyyyMMdd"))))
            << regNo.toStdString();
        EXPECT_EQ(regs.first().str(u"JZYSXM"), QStringLiteral("陈立"));
        EXPECT_EQ(c.queryValue(QStringLiteral("SELECT HJJE00 FROM SF_BRFY00 WHERE MZH000 = :no"), {{QStringLiteral("no"), regNo}})
                      .toMoney()
                      .toString(2),
                  QStringLiteral("2.00"));
        EXPECT_EQ(c.queryValue(QStringLiteral("SELECT SUM(ZFJE00) FROM SF_BRZFMX WHERE COALESCE(YHKH00, '') <> 'DM9320070001'")).toMoney().toString(2), QStringLiteral("2.00"));
        EXPECT_EQ(tableCount(table), before + 1);
        EXPECT_EQ(c.queryValue(QStringLiteral("SELECT COUNT(*) FROM SF_PJSYQK WHERE PLBH00 = '0' AND PJXH00 = '8002001'")).toInt(), 1);
        EXPECT_EQ(text(w, "edGHDXH0"), QStringLiteral("8002002")) << "the book's next slip";
        EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("门诊病人挂号登记 -- [前一病人的挂号号:") + regNo + QStringLiteral("、张伟、普通门诊")))
            << w->windowTitle().toStdString();
        EXPECT_TRUE(text(w, "edBRXM00").isEmpty()) << "ready for the next patient";
        EXPECT_EQ(child<QDateEdit>(w, "edBRCSRQ")->date(), fixedClock.now().date()) << "the last birth date is kept";
    });
}

// A new patient on the other page: Alt+G, "*" for a new record number, the name; 陈立's table;
// F4, Yes and the cash through the payment-modes dialog: the patient is made and registered.
TEST_F(RegistrationSaveRoad, ANewPatientOnTheOtherPage)
{
    start(loginAs(QStringLiteral("1002"), QStringLiteral("abcd")), [&] {
        QWidget* w = openWithF2();
        ASSERT_TRUE(w);
        press(Qt::Key_G, Qt::AltModifier);
        settle();
        ASSERT_EQ(child<QTabWidget>(w, "PageControl1")->currentWidget()->objectName(), QStringLiteral("TabSheet2"));
        press(Qt::Key_1, Qt::AltModifier);
        typeText(QStringLiteral("*"));
        press(Qt::Key_Return);
        settle();
        const QString record = text(w, "edBRBLH0_2");
        ASSERT_TRUE(record.startsWith(u'*') && record.size() > 1) << record.toStdString();
        typeText(QStringLiteral("赵新"));
        press(Qt::Key_Return);
        settle();
        auto* age = child<QLineEdit>(w, "edBRLL00_2");
        QTest::mouseClick(age, Qt::LeftButton);
        typeText(QStringLiteral("36"));
        ASSERT_NE(child<QDateEdit>(w, "edBRCSRQ_2")->date(), fixedClock.now().date()) << "the age gives the birth date";
        pickChenLi(child<QLineEdit>(w, "edYSXM00_2"));
        const QString fee = text(w, "edGHF000_2");
        ASSERT_EQ(fee, QStringLiteral("2.00"));

        answer(ui::Answer::Yes); // the registration confirmed
        payInCash(QStringLiteral("2.00"));
        answer(ui::Answer::Yes); // the cash received confirmed
        press(Qt::Key_F4);
        settle();
        const QStringList shown = messages();
        db::Connection& c = db();
        const db::ResultSet patients = c.query(QStringLiteral("SELECT BRID00, BRBLH0 FROM BM_BRXXB0 WHERE BRXM00 = :name"),
                                               {{QStringLiteral("name"), QStringLiteral("赵新")}});
        ASSERT_EQ(patients.size(), 1) << shown.join(u'\n').toStdString();
        ASSERT_EQ(printed.size(), 1u) << "the slip, printed directly";
        EXPECT_FALSE(findText(printed[0], QStringLiteral("赵新")).empty());
        EXPECT_EQ(patients.first().str(u"BRBLH0"), record.mid(1));
        EXPECT_EQ(c.queryValue(QStringLiteral("SELECT COUNT(*) FROM SF_BRXXB0 WHERE BRID00 = :id"),
                               {{QStringLiteral("id"), patients.first().integer(u"BRID00")}})
                      .toInt(),
                  1);
        EXPECT_EQ(c.queryValue(QStringLiteral("SELECT SUM(ZFJE00) FROM SF_BRZFMX WHERE COALESCE(YHKH00, '') <> 'DM9320070001'")).toMoney().toString(2), QStringLiteral("2.00"));
        EXPECT_EQ(c.queryValue(QStringLiteral("SELECT SUM(HJJE00) FROM SF_BRFY00 WHERE BRID00 = :id"),
                               {{QStringLiteral("id"), patients.first().integer(u"BRID00")}})
                      .toMoney()
                      .toString(2),
                  QStringLiteral("2.00"));
        EXPECT_TRUE(text(w, "edBRXM00_2").isEmpty()) << "ready for the next patient";
        EXPECT_EQ(child<QDateEdit>(w, "edBRCSRQ_2")->date(), fixedClock.now().date()) << "the last birth date is kept";
    });
}

} // namespace
} // namespace his::test
