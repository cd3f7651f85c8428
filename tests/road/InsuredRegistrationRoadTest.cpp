#include "InsuranceClientStation.h"
#include "Road.h"
#include "platform/core/Text.h"

#include "platform/db/Connection.h"
#include "platform/ini/IniFile.h"
#include "platform/libs/Library.h"
#include "printing/ui/LayoutForm.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

namespace his::test {
namespace {


// An insured patient at the registration window: F2, the other page, the insured kind read
// through the insurance client stand-in (its own process on the exchange folder), a new record,
// 陈立's table, F4: registered and settled with the insurer in the registration's save, paid in
// cash and the slip printed.
class InsuredRegistrationRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        // QFile::copy does not overwrite, so a library already at this path would make the copy
        // below fail.
        QFile::remove(libs::libraryPath(S("ICK_DLL.dll")));
        ASSERT_TRUE(QFile::copy(S(HIS_CARD_LIB), libs::libraryPath(S("ICK_DLL.dll"))));
        // Jobs are counted instead of printed, and the job's own printer name is handed back in
        // the outcome.
        printing::setPrintOutput([this](const report::Document&, const report::PrintJob& job) {
            ++printed;
            return report::PrintOutcome{job.printerName, {}};
        });
        {
            db::SaveScope save(db());
            save.exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_YBJSSAZTSBZ', 'N', '999')"));
            save.commit();
        }
        exchange = QDir(workstationDir.path()).filePath(S("ybjk"));
        ASSERT_TRUE(station.addToLoginIni());
        // The test finds these values again: xming0 in the name edit, brnl00 as 46 in edBRLL00_2,
        // grzhye as the 300.00 in the window title. The text holds Chinese, hence the conversion
        // to UTF-8 bytes.
        ASSERT_TRUE(station.start(S("[mzghsk]\nanswer=success\ncardno=440100000009\nid0000=440102198003150012\nxming0=赵保\n"
                                    "xbie00=0\nbrnl00=46\ndwmc00=华南电力公司\nvalid0=TRUE\nicztmc=有效\ngzztmc=在职\n"
                                    "fzxmc0=市职工医保\ngrzhye=300.00\n\n"
                                    "[mzgh]\nanswer=success\namounts=registration\nvalid0=TRUE\n\n"
                                    "[mzsf]\nanswer=success\namounts=request\nsfrq00=20261214\nsfsj00=093000\n\n"
                                    "[mzsfcx]\nanswer=success\namounts=document\n\n"
                                    "[mzghcx]\nanswer=success\namounts=registrationdocument\n")
                                      .toUtf8()));
    }
    void TearDown() override
    {
        station.stop();
        printing::setPrintOutput({});
        Road::TearDown();
    }
    // The wait dialog, pumped while the stand-in answers.
    std::function<void(QDialog&)> waitForTheClient()
    {
        // The closure runs later, once the dialog is open, and serves a single nextModal, so each
        // expected wait is queued separately.
        return [this](QDialog& wait) {
            EXPECT_EQ(wait.objectName(), S("frmMZSF_Splash"));
            InsuranceClientStation::pump(wait, *manualTimers);
        };
    }
    QString received() const
    {
        QFile f(QDir(exchange).filePath(S("received.txt")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringDecoder gbk("GBK");
        return gbk.decode(f.readAll());
    }
    // A missing edit gives an empty string, so comparing it with an expected text fails instead of
    // dereferencing null.
    static QString text(QWidget* w, const char* name)
    {
        auto* e = child<QLineEdit>(w, name);
        return e ? e->text() : QString();
    }

    QString exchange;
    // The base's members are constructed before these, so workstationDir already exists here.
    InsuranceClientStation station{workstationDir.path()};
    int printed = 0;
};

TEST_F(InsuredRegistrationRoad, AnInsuredPatientReadRegisteredAndSettledWithF4)
{
    start(loginAs(S("1002"), S("abcd")), [&] {
        mainWindow()->activateWindow();
        press(Qt::Key_F2);
        settle();
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("frmMZSF_BRGH00")) << messages().join(u'\n').toStdString();
        press(Qt::Key_G, Qt::AltModifier);
        settle();
        ASSERT_EQ(child<QTabWidget>(w, "PageControl1")->currentWidget()->objectName(), S("TabSheet2"));

        // Alt+Y: the card asked for, no rural patient, the wait for the client's answer.
        answer(ui::Answer::Ok);
        answer(ui::Answer::No);
        nextModal(waitForTheClient());
        press(Qt::Key_Y, Qt::AltModifier);
        settle();
        const QString read = messages().join(u'\n');
        EXPECT_TRUE(read.contains(S("医保挂号|<<医保病人挂号登记>>:请在医保读卡器内放入医保卡!"))) << read.toStdString();
        ASSERT_EQ(text(w, "edBRXM00_2"), S("赵保")) << read.toStdString();
        EXPECT_TRUE(child<QLineEdit>(w, "edBRXM00_2")->isReadOnly());
        EXPECT_TRUE(child<QPushButton>(w, "btnGHSK")->isVisible());
        EXPECT_EQ(w->windowTitle(), S("门诊病人挂号登记 -- 医保账户余额:300.00元"));
        EXPECT_EQ(text(w, "edBRLL00_2"), S("46"));
        EXPECT_EQ(text(w, "edGHCS00"), S("1"));

        // A new record number, 陈立's table and F4.
        press(Qt::Key_1, Qt::AltModifier);
        typeText(S("*"));
        press(Qt::Key_Return);
        settle();
        ASSERT_TRUE(text(w, "edBRBLH0_2").startsWith(u'*')) << text(w, "edBRBLH0_2").toStdString();
        auto* doctor = child<QLineEdit>(w, "edYSXM00_2");
        QTest::mouseClick(doctor, Qt::LeftButton);
        settle();
        // The picker opens from the letter typed into the doctor's edit further down, so its
        // handler has to be waiting before that key.
        nextModal([&](QDialog& picker) {
            EXPECT_EQ(picker.objectName(), S("frmMZSF_ShowGHHB"));
            typeText(S("l"));
            auto* grid = child<QTableView>(&picker, "DBGrid1");
            ASSERT_TRUE(grid && grid->model()->rowCount() >= 1);
            press(Qt::Key_Return);
        });
        press(Qt::Key_C);
        settle();
        ASSERT_EQ(text(w, "edGHF000_2"), S("2.00"));

        QString due;
        answer(ui::Answer::Yes); // the registration confirmed
        nextModal(waitForTheClient()); // the registration with the insurer
        nextModal(waitForTheClient()); // the settlement
        nextModal([&](QDialog& pay) {
            EXPECT_EQ(pay.objectName(), S("frmMZSF_CASHZF"));
            // Copied out while the payment dialog is open, because the amount is compared only
            // after the whole save.
            due = child<QLineEdit>(&pay, "edYFJE00")->text();
            confirmPayment(pay);
        });
        answer(ui::Answer::Yes); // the cash received confirmed
        answer(ui::Answer::Ok);  // the slip paper
        answer(ui::Answer::Ok);  // the invoice paper
        press(Qt::Key_F4);
        settle();
        const QString shown = messages().join(u'\n');
        db::Connection& c = db();
        const db::ResultSet regs = c.query(S("SELECT r.GHH000, r.YBGHH0, p.YBID00, p.YBKH00 FROM SF_BRXXB0 r JOIN BM_BRXXB0 p "
                                             "ON p.BRID00 = r.BRID00 WHERE p.BRXM00 = :name"),
                                           {{S("name"), S("赵保")}});
        ASSERT_EQ(regs.size(), 1) << shown.toStdString() << "\n" << received().toStdString();
        EXPECT_TRUE(regs.first().str(u"YBGHH0").startsWith(S("GH"))) << "the insurer's serial on the registration";
        EXPECT_EQ(regs.first().str(u"YBID00"), S("440102198003150012"));
        EXPECT_EQ(regs.first().str(u"YBKH00"), S("440100000009"));
        const QString sent = received();
        EXPECT_TRUE(sent.contains(S("[mzgh]\r\nrequest=TRUE\r\n"))) << sent.toStdString();
        EXPECT_TRUE(sent.contains(S("[mzsf]\r\nrequest=TRUE\r\n"))) << sent.toStdString();
        // One string across three lines checks the order of the keys too, and ties the insurer's
        // serial to the same card and identity number.
        EXPECT_TRUE(sent.contains(S("\r\nid0000=440102198003150012\r\ncardno=440100000009\r\nmzlsh0=GH")));
        // The script does hold an answer for this section, so a reversal would have been answered
        // and would show here.
        EXPECT_FALSE(sent.contains(S("[mzghcx]"))) << "nothing reversed";
        // Counts the whole table without a patient filter, so the starting data must hold no row
        // in this state.
        EXPECT_EQ(c.queryValue(S("SELECT COUNT(*) FROM BM_YBJS00 WHERE JSZT00 = '1'")).toInt(), 1);
        // The 1.00 of the settled item: 0.50 from the fund, 0.30 from the account; the patient pays
        // his 0.20 and the 1.00 registration fee.
        EXPECT_EQ(due, S("1.20"));
        const db::ResultSet settled =
            c.query(S("SELECT j.HJJE00, j.ZFJE00, j.XJFKJE, j.TCJJZF, j.GRZHZF FROM SF_JZB000 j JOIN SF_BRXXB0 r ON r.GHID00 = j.MZID00 "
                      "WHERE r.GHH000 = :no"),
                    {{S("no"), regs.first().str(u"GHH000")}});
        ASSERT_EQ(settled.size(), 1);
        QStringList parts;
        for (const char* column : {"HJJE00", "ZFJE00", "XJFKJE", "TCJJZF", "GRZHZF"})
            parts << settled.first().money(QString::fromLatin1(column)).toString(2);
        // The parts add up to the total: 1.20 cash + 0.50 fund + 0.30 account = 2.00.
        EXPECT_EQ(parts.join(u' '), S("2.00 1.20 1.20 0.50 0.30"));
        // COALESCE keeps the rows whose YHKH00 is NULL; a plain <> would drop them from the sum.
        EXPECT_EQ(c.queryValue(S("SELECT SUM(ZFJE00) FROM SF_BRZFMX WHERE COALESCE(YHKH00, '') <> 'DM9320070001'")).toMoney().toString(2), S("1.20"));
        EXPECT_TRUE(shown.contains(S("确认|请在打印机中放入挂号单!"))) << shown.toStdString();
        EXPECT_EQ(printed, 2) << "the slip and the settlement's invoice";
        EXPECT_FALSE(QFile::exists(QDir(exchange).filePath(S("request_ycjl.ini")))) << "the mark goes with the commit";
        EXPECT_TRUE(text(w, "edBRXM00_2").isEmpty()) << "ready for the next patient";
        EXPECT_FALSE(c.inSave());
    });
}

} // namespace
} // namespace his::test
