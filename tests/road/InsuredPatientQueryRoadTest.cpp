/*
 * Works the insurance desk for one patient: his card is read through the insurance client, then he
 * is registered with the insurer or his hospital record is brought in line with the answer. Both
 * tests share the fixture, which seeds a registration of today and starts the client with fixed
 * answers for the card reading and the registration. The values in those answers are the ones
 * looked for later in the fields, the printed page and the database. Handlers for dialogs and
 * questions are queued before the button that raises them is pressed.
 */
#include "InsuranceClientStation.h"
#include "Road.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/libs/Library.h"
#include "platform/report/Preview.h"
#include "support/PageAssert.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace his::test {
namespace {

// 郑保民, registered today, at the insurance desk: his card read through the insurance client, the
// reading printed, then a zero-fee registration with the insurer that marks his registration of
// today only.
class InsuredPatientQueryRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        // The server's day, as the program reads it.
        today = db().serverNow().date().toString(S("yyyyMMdd"));
        db::SaveScope save(db());
        save.exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('XT_YBFSJK', 'Y', '999')"));
        // YBGHH0 starts at '0', which the first test counts, like an empty value, as not yet
        // registered with the insurer. The date is the server's day, since only a registration of
        // today is to be marked.
        save.exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHLB00, GHRQ00, GHSJ00, FBBH00, YBGHH0, THBZ00) "
                    "VALUES (966001, 'GH966001', 966001, 1, :today, '08:30:00', 3, '0', '1')"),
                  {{S("today"), today}});
        save.commit();
        // Login.INI and the client must be ready before the program starts; if either fails, the
        // fatal assertion in SetUp keeps the test body from running.
        ASSERT_TRUE(client.addToLoginIni());
        ASSERT_TRUE(client.start(S("[mzghsk]\nanswer=success\ncardno=YBK966001\nid0000=P966001\nxming0=郑保民\nxbie00=0\n"
                                   "brnl00=56\ndwmc00=华南电力公司\nvalid0=TRUE\nicztmc=正常\ngzztmc=在职\ndqmc00=越秀区\n"
                                   "fzxmc0=市职工医保\ngrzhye=880.25\n\n"
                                   "[mzgh]\nanswer=success\namounts=registration\nvalid0=TRUE\ndblb00=11\ndblbmc=普通门诊\n")
                                     .toUtf8()));
    }
    std::function<void(QDialog&)> waitForTheClient()
    {
        return [this](QDialog& wait) {
            EXPECT_EQ(wait.objectName(), S("frmMZSF_Splash"));
            InsuranceClientStation::pump(wait, *manualTimers);
        };
    }
    // Works the button from the keyboard, and only if it is enabled. A failed assertion leaves
    // this helper alone; the calling test goes on.
    static void pressButton(QWidget* w, const char* name)
    {
        auto* b = child<QPushButton>(w, name);
        ASSERT_TRUE(b && b->isEnabled()) << name;
        b->setFocus();
        press(Qt::Key_Space);
        settle();
    }
    QString value(const char* sql) { return db().queryValue(S(sql)).toString(); }

    QString today;
    // Built from the folder path as the fixture is constructed, which works because the base class
    // and its workstationDir come first.
    InsuranceClientStation client{workstationDir.path()};
};

TEST_F(InsuredPatientQueryRoad, TheCardQueryThenAZeroFeeRegistrationOncePerDay)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        // The card query.
        click(S("Action_YB_BZZHYE"));
        QWidget* query = activeChild();
        ASSERT_TRUE(query && query->objectName() == S("frmMZSF_YBBRZH_CIR000")) << messages().join(u'\n').toStdString();
        answer(ui::Answer::Yes);
        answer(ui::Answer::No);   // the request writer's question: not of the rural scheme
        nextModal(waitForTheClient());
        pressButton(query, "BtnQuery");
        // Reads the field at the moment of the call, so it is of use only while the query window
        // is open.
        const auto field = [&](const char* name) { return child<QLineEdit>(query, name)->text(); };
        EXPECT_EQ(field("edYBICKH"), S("YBK966001")) << messages().join(u'\n').toStdString();
        EXPECT_TRUE(messages().join(u'\n').contains(S("读卡确认|确认已将医保病人的医保卡放入医保读卡器中,确认吗?")));
        EXPECT_EQ(field("edBRXM00"), S("郑保民"));
        // The client sent xbie00=0; the window shows it as a word.
        EXPECT_EQ(field("edBRXB00"), S("男"));
        EXPECT_EQ(field("edBRNL00"), S("56"));
        EXPECT_EQ(field("edYBZXMC"), S("市职工医保"));
        EXPECT_EQ(field("edgrzhye"), S("880.25"));
        EXPECT_EQ(field("edjkzhye"), S("0"));
        nextModal([&](QDialog& preview) {
            auto* p = qobject_cast<report::PreviewDialog*>(&preview);
            ASSERT_TRUE(p);
            // Looks in the laid-out page itself, where the balance 880.25 carries its unit.
            for (const char* t : {"医保卡号:", "YBK966001", "郑保民", "880.25元", "市职工医保"})
                EXPECT_FALSE(findText(p->view().document(), S(t)).empty()) << t;
            press(Qt::Key_Escape);
        });
        pressButton(query, "BtnPrint");
        pressButton(query, "BtnExit");
        settle();

        // The zero-fee registration by record number.
        click(S("Action_FY_YJS000"));
        QWidget* reg = activeChild();
        ASSERT_TRUE(reg && reg->objectName() == S("frmZYSF_YBBRYJS")) << messages().join(u'\n').toStdString();
        // Without a patient loaded there is nobody to register, so the button has to be off until
        // the record number is entered.
        EXPECT_FALSE(child<QPushButton>(reg, "btnYBBGH")->isEnabled());
        child<QLineEdit>(reg, "edBRBLH0")->setFocus();
        typeText(S("YB966001"));
        press(Qt::Key_Return);
        settle();
        EXPECT_EQ(reg->windowTitle(), S("医保病人费用预结算 [本次预结算病历号:YB966001,姓名:郑保民]"));
        EXPECT_EQ(child<QLineEdit>(reg, "edBRXM00")->text(), S("郑保民"));
        // Three things follow the button in this order: the department, the wait for the client
        // and the closing message.
        nextModal([&](QDialog& dept) {
            EXPECT_EQ(dept.windowTitle(), S("请输入挂号科室名称"));
            typeText(S("201"));
            press(Qt::Key_Return);
            settle();
            auto* ok = child<QPushButton>(&dept, "BtnConfirm");
            ASSERT_TRUE(ok && ok->isEnabled());
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        nextModal(waitForTheClient());
        answer(ui::Answer::Ok);
        pressButton(reg, "btnYBBGH");
        // The serial is read from the row and then looked for in the message, so the two must
        // agree whatever number the client gave.
        const QString serial = value("SELECT YBGHH0 FROM SF_BRXXB0 WHERE GHID00 = 966001");
        EXPECT_FALSE(serial.isEmpty() || serial == u"0") << messages().join(u'\n').toStdString();
        EXPECT_TRUE(messages().join(u'\n').contains(S("恭喜! 医保病人零挂号费的挂号操作成功!医保挂号号:") + serial))
            << messages().join(u'\n').toStdString();
        // Registration 966002 keeps the serial it had: the update must reach the one row of today,
        // not every row of the patient.
        EXPECT_EQ(value("SELECT YBGHH0 FROM SF_BRXXB0 WHERE GHID00 = 966002"), S("YBOLD966002"));
        EXPECT_EQ(value("SELECT DBLBMC FROM SF_BRXXB0 WHERE GHID00 = 966001"), S("普通门诊"));

        // A second the same day is refused before anything is asked.
        answer(ui::Answer::Ok);
        pressButton(reg, "btnYBBGH");
        // The messages of the whole test pile up in one list, hence endsWith: the refusal has to
        // be the last one. No department or wait handler is queued for this press.
        EXPECT_TRUE(messages().join(u'\n').endsWith(S("此病人已挂号不能再挂号！"))) << messages().join(u'\n').toStdString();
        EXPECT_EQ(value("SELECT YBGHH0 FROM SF_BRXXB0 WHERE GHID00 = 966001"), serial);
        pressButton(reg, "BtnExit");
        settle();
        EXPECT_TRUE(QFile::exists(QDir(workstationDir.path()).filePath(S("预结算情况.txt"))));
        EXPECT_FALSE(db().inSave());
    });
}

// His hospital card in the reader: the record takes the insurer's work state and patient class.
TEST_F(InsuredPatientQueryRoad, TheHospitalRecordFollowsTheInsurerAfterAYes)
{
    // QFile::copy does not overwrite, so a library already there is removed first.
    QFile::remove(libs::libraryPath(S("ICK_DLL.dll")));
    ASSERT_TRUE(QFile::copy(S(HIS_CARD_LIB), libs::libraryPath(S("ICK_DLL.dll"))));
    // The mode matters: WriteOnly alone would empty the file, and Login.INI already holds the
    // client's entry from SetUp. It is therefore opened with Append, the reader's own file with
    // Truncate.
    const auto write = [&](const char* name, const QByteArray& text, QIODevice::OpenMode mode) {
        QFile f(workstationDir.filePath(S(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | mode));
        f.write(text);
    };
    write("ICK_DLL.ini", "[PORT1]\r\nCard=1\r\nKind=\r\nCardNo=9100001966\r\n", QIODevice::Truncate);
    write("Login.INI", "[ICK]\r\nBRKL=SLE4442,YB-MMRK\r\nYBKL=YB-MMRK\r\n", QIODevice::Append);
    {
        db::SaveScope save(db());
        // The card number is the one ICK_DLL.ini puts in the reader; this row ties it to patient
        // 966001.
        save.exec(S("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, BRID00, ZT0000) VALUES ('9100001966', '9100001966', 966001, '1')"));
        save.exec(S("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, YXQFJE, SFDJ00) VALUES (966001, 1, 0, 0, 0, 0, '0')"));
        save.commit();
    }
    start(loginAs(S("1001"), S("1234")), [&] {
        click(S("Action_YB_BZZHYE"));
        QWidget* query = activeChild();
        ASSERT_TRUE(query && query->objectName() == S("frmMZSF_YBBRZH_CIR000")) << messages().join(u'\n').toStdString();
        answer(ui::Answer::Yes);
        answer(ui::Answer::No);
        nextModal(waitForTheClient());
        pressButton(query, "BtnQuery");
        ASSERT_EQ(child<QLineEdit>(query, "edBRZTQK")->text(), S("在职")) << messages().join(u'\n').toStdString();
        // Yes agrees to the change of the record, Ok closes the message that it was done.
        answer(ui::Answer::Yes);
        answer(ui::Answer::Ok);
        pressButton(query, "btnTBKXX");
        const QString shown = messages().join(u'\n');
        // The question must name the same class, A966, that the record holds afterwards.
        EXPECT_TRUE(shown.contains(S("姓名:郑保民  医保卡号:YBK966001 医保病人类别:A966"))) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(S("数据同步成功！"))) << shown.toStdString();
        EXPECT_EQ(value("SELECT BRZTQK FROM BM_BRXXB0 WHERE BRID00 = 966001"), S("在职"));
        EXPECT_EQ(value("SELECT YBBRLB FROM BM_BRXXB0 WHERE BRID00 = 966001"), S("A966"));
        EXPECT_FALSE(db().inSave());
    });
}

} // namespace
} // namespace his::test
