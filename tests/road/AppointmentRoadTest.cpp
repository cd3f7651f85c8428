#include "RegistrationDesk.h"

#include "platform/libs/Library.h"
#include "platform/core/Text.h"
#include "platform/report/Preview.h"
#include "printing/ui/LayoutForm.h"
#include "support/PageAssert.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

namespace his::test {
namespace {


// The desk's appointments walked by keys as 李华 (clock: Monday 2026-12-14 09:30): 黄丽 books 陈立
// for Wednesday from the patient search, the appointment is accepted in the management window and
// registered with F4, and her web booking of today is checked in.
class AppointmentRoad : public RegistrationDeskRoad {
protected:
    void SetUp() override
    {
        RegistrationDeskRoad::SetUp();
        recordPrinting();
    }
    // Into a date edit by Tab from the control before it (its first section), or by Shift+Tab
    // from the one after it (its last section), and the digits typed over.
    static void typeDate(QWidget* from, bool backwards, const QString& digits)
    {
        QTest::mouseClick(from, Qt::LeftButton);
        press(backwards ? Qt::Key_Backtab : Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        typeText(digits);
        settle();
    }
    QString value(const char* sql) { return db().queryValue(S(sql)).toString(); }
};

TEST_F(AppointmentRoad, BookAcceptAndRegisterAnAppointmentThenCheckInAWebBooking)
{
    start(loginAs(S("1002"), S("abcd")), [&] {
        // The patient search: 黄丽's card, Enter, 选定.
        nextModal([&](QDialog& search) {
            EXPECT_EQ(search.objectName(), S("frmMZSF_SearchPerson"));
            EXPECT_EQ(search.windowTitle(), S("门诊病人预约挂号->查询病人"));
            typeText(S("66910002"));
            press(Qt::Key_Return);
            settle();
            auto* grid = child<QTableView>(&search, "DBGrid1");
            ASSERT_TRUE(grid && grid->model()->rowCount() == 1) << messages().join(u'\n').toStdString();
            press(Qt::Key_O, Qt::AltModifier);
            settle();
        });
        click(S("Action_GH_YYGH"));
        settle();
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("frmMZSF_YYGH00")) << (w ? w->objectName().toStdString() : "none");
        EXPECT_EQ(text(w, "edBRXM00_2"), S("黄丽"));
        EXPECT_EQ(text(w, "edSFCZ00_2"), S("复诊"));
        EXPECT_FALSE(child<QPushButton>(w, "btnOK")->isEnabled());

        // Wednesday, then 陈立's table of that day from the picker, which opens on it.
        auto* visit = child<QDateEdit>(w, "edGHRQ00");
        typeDate(child<QLineEdit>(w, "edGHF000_2"), false, S("20261216"));
        ASSERT_EQ(visit->date(), QDate(2026, 12, 16));
        QTest::mouseClick(child<QLineEdit>(w, "edYSXM00_2"), Qt::LeftButton);
        nextModal([&](QDialog& picker) {
            EXPECT_EQ(picker.objectName(), S("frmMZSF_ShowGHHB"));
            EXPECT_EQ(child<QDateEdit>(&picker, "GHRQ00")->date(), QDate(2026, 12, 16));
            typeText(S("l"));
            auto* grid = child<QTableView>(&picker, "DBGrid1");
            ASSERT_TRUE(grid && grid->model()->rowCount() >= 1);
            press(Qt::Key_Return);
        });
        press(Qt::Key_C);
        settle();
        EXPECT_EQ(text(w, "edYSXM00_2"), S("陈立"));
        EXPECT_EQ(text(w, "edGHKSMC_2"), S("内科门诊"));
        EXPECT_EQ(child<QComboBox>(w, "edGHLBMC_2")->currentText(), S("普通门诊"));
        ASSERT_TRUE(child<QPushButton>(w, "btnOK")->isEnabled());
        const QString table = value("SELECT GHHBID FROM SF_YSGHHB WHERE GHYSBH = 3001 AND GHMZSJ = '20261216'");
        const QString before = value("SELECT GHYYHS FROM SF_YSGHHB WHERE GHYSBH = 3001 AND GHMZSJ = '20261216'");

        // 预约: the notice is previewed, then the window closes.
        nextModal([&](QDialog& preview) {
            auto* p = qobject_cast<report::PreviewDialog*>(&preview);
            ASSERT_TRUE(p);
            const report::Document& notice = p->view().document();
            for (const char* t : {"门诊预约挂号通知单", "黄丽", "2026年12月16日", "内科门诊(陈立)", "2026年12月14日"})
                EXPECT_FALSE(findText(notice, S(t)).empty()) << t;
            press(Qt::Key_Escape);
        });
        press(Qt::Key_Q, Qt::AltModifier);
        settle();
        EXPECT_EQ(value("SELECT COUNT(*) FROM SF_BRXXB0 WHERE BRID00 = 910002 AND SFYY00 = 'Y' AND THBZ00 = '1' "
                        "AND GHRQ00 = '20261216'"),
                  S("1"))
            << messages().join(u'\n').toStdString();
        EXPECT_EQ(value("SELECT GHYYHS FROM SF_YSGHHB WHERE GHYSBH = 3001 AND GHMZSJ = '20261216'").toInt(), before.toInt() + 1)
            << "an appointment number of " << table.toStdString();
        QWidget* still = mdi()->findChild<QWidget*>(S("frmMZSF_YYGH00"));
        EXPECT_TRUE(!still || !still->isVisible()) << "the window closes after the notice";

        // The management window: up to Wednesday, 黄丽's card, Enter lists her appointment; 接收.
        click(S("Action_GH_YYGL"));
        QWidget* manage = activeChild();
        ASSERT_TRUE(manage && manage->objectName() == S("frmMZSF_YYBRGL"));
        typeDate(child<QLineEdit>(manage, "edICKH00"), true, S("16"));
        ASSERT_EQ(child<QDateEdit>(manage, "edToDate")->date(), QDate(2026, 12, 16));
        QTest::mouseClick(child<QLineEdit>(manage, "edICKH00"), Qt::LeftButton);
        typeText(S("66910002"));
        press(Qt::Key_Return);
        settle();
        auto* list = child<QTableView>(manage, "DBGrid1");
        ASSERT_TRUE(list && list->model()->rowCount() == 1) << messages().join(u'\n').toStdString();
        answer(ui::Answer::Yes); // 接收预约
        press(Qt::Key_A, Qt::AltModifier);
        settle();
        EXPECT_TRUE(messages().contains(S("接收预约|确定要接收该病人的预约挂号的信息吗?"))) << messages().join(u'\n').toStdString();
        QWidget* reg = activeChild();
        ASSERT_TRUE(reg && reg->objectName() == S("frmMZSF_BRGH00"));
        EXPECT_EQ(reg->windowTitle(), S("接收预约病人 -> 预约病人挂号登记"));
        EXPECT_EQ(text(reg, "edBRXM00"), S("黄丽"));
        EXPECT_EQ(text(reg, "edYSXM00"), S("陈立"));

        // F4 and Yes, paid from her deposit account: the appointment is marked taken and the window closes.
        answer(ui::Answer::Yes);
        press(Qt::Key_F4);
        settle();
        EXPECT_EQ(value("SELECT THBZ00 FROM SF_BRXXB0 WHERE BRID00 = 910002 AND SFYY00 = 'Y'"), S("2"))
            << messages().join(u'\n').toStdString();
        EXPECT_EQ(value("SELECT COUNT(*) FROM SF_BRXXB0 WHERE BRID00 = 910002 AND SFYY00 = 'N'"), S("1"));

        // The web bookings from the main window: the card, Enter; 报到 writes the server's day and time.
        click(S("Action_GH_WSYY"));
        settle();
        QWidget* web = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == S("frmMZSF_IKYYGHHB") && top->isVisible())
                web = top;
        ASSERT_TRUE(web) << "the booking list opens as a window of its own";
        web->activateWindow();
        settle();
        QTest::mouseClick(child<QLineEdit>(web, "edICKH00"), Qt::LeftButton);
        typeText(S("66910002"));
        press(Qt::Key_Return);
        settle();
        auto* bookings = child<QTableView>(web, "DBGrid1");
        ASSERT_TRUE(bookings && bookings->model()->rowCount() == 1) << messages().join(u'\n').toStdString();
        auto* checkIn = child<QPushButton>(web, "BitBtn3");
        ASSERT_TRUE(checkIn->isEnabled());
        answer(ui::Answer::Yes);
        press(Qt::Key_Q, Qt::AltModifier);
        settle();
        EXPECT_TRUE(messages().contains(S("提示|确认把患者“黄丽”改为“已报到”状态吗？"))) << messages().join(u'\n').toStdString();
        EXPECT_EQ(value("SELECT BDRQ00 || ' ' || BDSJ00 FROM SF_YYBRB0 WHERE MANID0 = 'M0001'"),
                  db().serverNow().toString(S("yyyyMMdd HH:mm:ss")));
        EXPECT_EQ(value("SELECT BDRQ00 FROM IK_YYGHXX WHERE ID = 'WB0001'"), S("20261214"));
        EXPECT_FALSE(checkIn->isEnabled());
        web->close();
    });
}

// With web appointments in use, 黄丽's card on F2 opens her booking of today; taking it over puts
// "预约" into the priority list with 陈立's table, and F4 registers her on an appointment number.
TEST_F(AppointmentRoad, AWebBookingTakenOverAtTheRegistrationWindow)
{
    {
        db::SaveScope s(db());
        db().exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0) VALUES ('SF_SFQYAKYYGH', 'Y')"));
        s.commit();
    }
    start(loginAs(S("1002"), S("abcd")), [&] {
        mainWindow()->activateWindow();
        press(Qt::Key_F2);
        settle();
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("frmMZSF_BRGH00"));
        EXPECT_TRUE(child<QPushButton>(w, "BtnIKYYGH")->isVisible());
        nextModal([&](QDialog& list) {
            EXPECT_EQ(list.objectName(), S("frmMZSF_IKYYGHHB"));
            auto* grid = child<QTableView>(&list, "DBGrid1");
            ASSERT_TRUE(grid && grid->model()->rowCount() == 1) << "her booking, found by card";
            QTest::mouseClick(child<QLineEdit>(&list, "edBRSRM"), Qt::LeftButton);
            press(Qt::Key_Return);
        });
        typeText(S("66910002"));
        press(Qt::Key_Return);
        settle();
        EXPECT_EQ(text(w, "edBRXM00"), S("黄丽")) << messages().join(u'\n').toStdString();
        auto* priority = child<QComboBox>(w, "edYXJB00");
        EXPECT_EQ(priority->currentText(), S("预约"));
        EXPECT_GE(priority->findText(S("预约")), 0) << "in the list, so F4 takes it";
        EXPECT_EQ(text(w, "edYSXM00"), S("陈立"));
        const QString table = value("SELECT GHHBID FROM SF_YYBRB0 WHERE MANID0 = 'M0001'");
        const int before = db().queryValue(S("SELECT GHYYHS FROM SF_YSGHHB WHERE GHHBID = :id"), {{S("id"), table.toLongLong()}}).toInt();

        // 黄丽 pays from her deposit account: F4 and Yes register her.
        answer(ui::Answer::Yes);
        press(Qt::Key_F4);
        settle();
        EXPECT_EQ(value("SELECT HZLB00 FROM SF_BRXXB0 WHERE BRID00 = 910002"), S("预约")) << messages().join(u'\n').toStdString();
        EXPECT_EQ(db().queryValue(S("SELECT GHYYHS FROM SF_YSGHHB WHERE GHHBID = :id"), {{S("id"), table.toLongLong()}}).toInt(),
                  before + 1);
    });
}

// The platform's stand-in writes the bookings of its INI into the database its alias names; a
// booking it wrote before is left alone when it runs again.
TEST_F(AppointmentRoad, ThePlatformStandInWritesItsBookings)
{
    expectWalk = false;
    const db::ConnectParams p = database().programParams();
    QFile ini(workstationDir.filePath(S("WebBooking.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write((S("[Database]\r\nAlias=TESTDB\r\nUser=") + p.user + S("\r\nPassword=") + p.password + S("\r\nSchema=") + p.schema +
               S("\r\n[Bookings]\r\nCount=2\r\n[Booking1]\r\nID=WB0101\r\nManId=M0101\r\nCardId=700101\r\nName=郭明\r\n"
                 "CardNo=66910004\r\nDate=20261216\r\nDoctor=3001\r\nSlot=08:00-12:00\r\nOrderFlag=1\r\n"
                 "[Booking2]\r\nID=0\r\nManId=M0102\r\nName=林小红\r\nDayOffset=0\r\nSlot=14:00-17:30\r\n"))
                  .toUtf8());
    ini.close();
    for (int run = 0; run < 2; ++run) {
        QProcess standIn;
        standIn.start(QString::fromUtf8(HIS_WEB_BOOKING), {ini.fileName()});
        ASSERT_TRUE(standIn.waitForFinished(60000));
        EXPECT_EQ(standIn.exitCode(), 0) << standIn.readAllStandardError().toStdString();
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM SF_YYBRB0 WHERE MANID0 IN ('M0101', 'M0102')"), S("2"));
    EXPECT_EQ(value("SELECT GHRQ00 || ' ' || ORDERFLAG || ' ' || MID000 FROM SF_YYBRB0 WHERE MANID0 = 'M0101'"),
              S("20261216 1 66910004"));
    EXPECT_FALSE(value("SELECT GHHBID FROM SF_YYBRB0 WHERE MANID0 = 'M0101'").isEmpty()) << "陈立's table of that day";
    EXPECT_EQ(value("SELECT YYID00 FROM IK_YYGHXX WHERE ID = 'WB0101'"), value("SELECT YYID00 FROM SF_YYBRB0 WHERE MANID0 = 'M0101'"));
    EXPECT_EQ(value("SELECT COUNT(*) FROM IK_YYGHXX WHERE MANID0 = 'M0102'"), S("0")) << "no platform record";
}

} // namespace
} // namespace his::test
