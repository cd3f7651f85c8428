#include "InsuranceClientStation.h"
#include "Road.h"
#include "platform/core/Text.h"

#include "platform/db/Connection.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QStringDecoder>
#include <QTest>

namespace his::test {
namespace {


// The demo's insured card holder 李保民 (not yet registered with the insurer today) at the
// settlement window: the cashier finds his deposit account by its record number and settles his
// open bill; the visit is registered and the bill settled with the insurance client's stand-in
// answering through its exchange folder.
class InsuredSettleRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        // No special disease is asked for at this desk (the demo lets insured accounts be found
        // by their record number).
        db::SaveScope save(db());
        save.exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_YBJSSAZTSBZ', 'N', '999')"));
        save.commit();
        ASSERT_TRUE(client.addToLoginIni());
        ASSERT_TRUE(client.start("[mzgh]\nanswer=success\nvalid0=TRUE\nserial=ghlsh0\ndocprefix=GHR\n\n"
                                 "[mzsf]\nanswer=success\namounts=request\nsfrq00=20261214\nsfsj00=093000\n\n"
                                 "[mzsfcx]\nanswer=success\namounts=document\n"));
    }
    // The wait dialog, closed by the client's reply.
    std::function<void(QDialog&)> waitForTheClient()
    {
        return [this](QDialog& wait) {
            EXPECT_EQ(wait.objectName(), S("frmMZSF_Splash"));
            InsuranceClientStation::pump(wait, *manualTimers);
        };
    }
    QString received() const
    {
        QFile f(QDir(workstationDir.path()).filePath(S("ybjk/received.txt")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringDecoder gbk("GBK");
        return gbk.decode(f.readAll());
    }

    InsuranceClientStation client{workstationDir.path()};
};

TEST_F(InsuredSettleRoad, F4SettlesAnInsuredAccountWithTheInsurer)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        mainWindow()->activateWindow();
        press(Qt::Key_F4);
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("frmMZSF_FYJS00")) << messages().join(u'\n').toStdString();
        QTest::mouseClick(child<QLineEdit>(w, "edBRBLH0"), Qt::LeftButton);
        settle();
        typeText(S("BL900701"));
        answer(ui::Answer::Yes);
        press(Qt::Key_Return);
        ASSERT_EQ(child<QLineEdit>(w, "edBRXM00")->text(), S("李保民")) << messages().join(u'\n').toStdString();
        ASSERT_EQ(money(w, "edHJJE00"), S("38.00"));
        ASSERT_EQ(money(w, "edXJYE00"), S("500.00"));

        // Alt+Q: the question, the day's registration and the settlement with the client, the invoice.
        answer(ui::Answer::Yes);
        nextModal(waitForTheClient());
        nextModal(waitForTheClient());
        answer(ui::Answer::Ok);
        press(Qt::Key_Q, Qt::AltModifier);
        settle();
        const QString shown = messages().join(u'\n');
        EXPECT_TRUE(messages().contains(S("结算确认|确定要对病人进行费用结算吗?"))) << shown.toStdString();
        const QString sent = received();
        EXPECT_TRUE(sent.startsWith(S("[mzgh]"))) << sent.toStdString();
        const QString request = sent.mid(sent.indexOf(S("[mzsf]")));
        EXPECT_TRUE(request.contains(S("\r\ncardno=YBK90701\r\nmzlsh0=GHR000001\r\n"))) << sent.toStdString();
        EXPECT_TRUE(request.contains(S("[yb0000]\r\n化验费=18\r\n检查费=20\r\n[mzsfmx]\r\n"))) << sent.toStdString();
        const db::ResultSet s = db().query(S("SELECT JZDH00, HJJE00 FROM SF_JZB000 WHERE BRID00 = 900701"));
        ASSERT_EQ(s.size(), 1) << shown.toStdString();
        EXPECT_EQ(s.first().money(u"HJJE00").toString(2), S("38.00"));
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_YBJS00 WHERE BRID00 = 900701 AND JSZT00 = '1'")).toInt(), 1);
        EXPECT_EQ(db().queryValue(S("SELECT YBGHH0 FROM SF_BRXXB0 WHERE BRID00 = 900701")).toString(), S("GHR000001"));
        // 38.00 booked on the deposit account, the insurer's 30.40 given back.
        EXPECT_EQ(db().queryValue(S("SELECT XJYE00 FROM SF_BRZHXX WHERE BRID00 = 900701 AND JFLBID = 1")).toMoney().toString(2),
                  S("492.40"));
        EXPECT_FALSE(QFile::exists(QDir(workstationDir.path()).filePath(S("ybjk/request_ycjl.ini")))) << "the mark goes with the commit";
        EXPECT_NE(activeChild(), w) << "the window closes after the settlement";
        EXPECT_FALSE(db().inSave());
    });
}

} // namespace
} // namespace his::test
