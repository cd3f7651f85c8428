#include "InsuranceClientStation.h"
#include "Road.h"
#include "platform/core/Text.h"

#include "platform/db/Connection.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QStringDecoder>
#include <QTableWidget>
#include <QTest>

namespace his::test {
namespace {


// The demo's insured patient (黄保全) at the fee window with the item query offered and an
// insurer that takes the visit's diagnoses: the cashier asks the client how the drugs are used,
// then charges the bill; the diagnoses follow the settlement. The insurance client stand-in
// answers through its exchange folder.
class InsuranceQueryRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        db::SaveScope save(db());
        for (const char* sql : {"INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_YBJSSAZTSBZ', 'N', '999')",
                                "INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_SFQYLXCXJK', 'Y', '999')",
                                "INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_YBSFFSYYTS', '1', '999')"})
            save.exec(S(sql));
        save.exec(S("INSERT INTO YS_BRZDXX (ZDXXID, GHID00, GHH000, ICD900, ZDMSMC) "
                    "SELECT 900601, GHID00, GHH000, 'J06.9', '急性上呼吸道感染' FROM SF_BRXXB0 WHERE GHID00 = 800601"));
        save.commit();
        exchange = QDir(workstationDir.path()).filePath(S("ybjk"));
        ASSERT_TRUE(client.addToLoginIni());
        ASSERT_TRUE(client.start(S("[xmsfcx]\nanswer=success\nitem=X001|阿莫西林胶囊|1|本月已用2次\nitem=X002|复方甘草片|0|未使用\n\n"
                                   "[mzsf]\nanswer=success\namounts=request\nsfrq00=20261214\nsfsj00=093000\ngrzhye=1200.50\n\n"
                                   "[mzzdxx]\nanswer=success\n")
                                     .toUtf8()));
    }

    // The wait dialog: time moves on in its polls while the stand-in answers.
    std::function<void(QDialog&)> waitForTheClient()
    {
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

    QString exchange;
    InsuranceClientStation client{workstationDir.path()};
};

TEST_F(InsuranceQueryRoad, TheItemQueryAndTheDiagnosesAfterTheSettlement)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        const QString visit = db().queryValue(S("SELECT GHH000 FROM SF_BRXXB0 WHERE GHID00 = 800601")).toString();
        QWidget* fee = feeWindowOnVisit(visit);
        ASSERT_TRUE(fee);
        // 阿莫西林胶囊 by its letters: the first opens the item picker.
        nextModal([](QDialog&) {
            typeText(S("mxljn"));
            press(Qt::Key_Return);
        });
        press(Qt::Key_A);
        auto* query = child<QPushButton>(fee, "BtLXJKCX");
        ASSERT_TRUE(query && query->isVisible());

        // The item query: the wait for the client, then its answer in the drug-usage window.
        QStringList usage;
        nextModal(waitForTheClient());
        nextModal([&](QDialog& result) {
            EXPECT_EQ(result.windowTitle(), S("药品使用情况查询"));
            auto* grid = child<QTableWidget>(&result, "DBGridEh1");
            ASSERT_TRUE(grid);
            for (int row = 0; row < grid->rowCount(); ++row)
                usage << grid->item(row, 1)->text() + u':' + grid->item(row, 3)->text();
            press(Qt::Key_Escape);
        });
        query->setFocus();
        press(Qt::Key_Space);
        settle();
        EXPECT_EQ(usage, (QStringList{S("阿莫西林胶囊:本月已用2次"), S("复方甘草片:未使用")})) << messages().join(u'\n').toStdString();
        const QString asked = received();
        const qsizetype sent = asked.indexOf(S("[xmsfcx]\r\nrequest=TRUE\r\n"));
        ASSERT_GE(sent, 0) << asked.toStdString();
        EXPECT_TRUE(asked.mid(sent).contains(S("\r\ncardno=YBK90601\r\njsfsbh=01\r\ncfxms0=1\r\n[xmsfmx]\r\n")))
            << asked.toStdString();
        EXPECT_TRUE(asked.mid(sent).contains(S("\r\n阿莫西林胶囊\r\n")));
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_SFCFMX_TEMP00")).toInt(), 0) << "the query keeps no work rows";

        // F12: the settlement, the payment, then the diagnoses go to the client.
        nextModal(waitForTheClient());
        nextModal([&](QDialog& pay) {
            EXPECT_EQ(pay.objectName(), S("frmMZSF_CASHZF"));
            confirmPayment(pay);
        });
        answer(ui::Answer::Yes);
        answer(ui::Answer::Ok);
        fee->activateWindow();
        child<QPushButton>(fee, "btnOK")->setFocus();
        press(Qt::Key_F12);
        settle();
        const QString shown = messages().join(u'\n');
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_YBJS00 WHERE BRID00 = 900601 AND JSZT00 = '1'")).toInt(), 1)
            << shown.toStdString();
        // The client picks the diagnoses up on its own: no wait dialog is shown for them.
        QElapsedTimer spent;
        spent.start();
        while (!received().contains(S("[mzzdxx]")) && spent.elapsed() < 5000)
            QTest::qWait(50);
        const QString all = received();
        const qsizetype at = all.indexOf(S("[mzzdxx]"));
        ASSERT_GE(at, 0) << all.toStdString();
        EXPECT_GT(at, all.indexOf(S("[mzsf]"))) << "after the settlement";
        EXPECT_TRUE(all.mid(at).contains(S("\r\nmzlsh0=GH900601\r\ncardno=YBK90601\r\nmzzd01=J06.9\r\nzdmc01=急性上呼吸道感染\r\n")))
            << all.mid(at).toStdString();
        EXPECT_TRUE(mdi()->subWindowList().isEmpty()) << shown.toStdString();
        EXPECT_FALSE(db().inSave());
    });
}

} // namespace
} // namespace his::test
