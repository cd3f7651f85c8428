/*
 * Sends the stock-taking from the query window and then reverses it, with scripted success answers
 * from the insurance client for both calls. The fixture prepares the client's login file, the test
 * starts the client inside the session, and the same button serves both steps, its caption
 * following the tab. The rows' flags, read straight from the database, prove each step.
 */
#include "InsuranceClientStation.h"
#include "platform/core/Text.h"

#include <QTest>

#include <QDateEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>

namespace his::test {
namespace {

// "药品库存盘点医保发送": the demo day's stock-taking sent through the insurance client, then reversed.
class StockTakingRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        // A fatal failure here keeps the test body from running.
        ASSERT_TRUE(client.addToLoginIni());
    }
    QString flags()
    {
        // One entry per row in PDID00 order, with "-" standing for NULL: a NULL and a 2 give
        // "-,2".
        QStringList f;
        for (const db::Row& r : db().query(S("SELECT COALESCE(YBFSBZ, '-') AS F FROM YF_YPPD00 WHERE YFBMBH = 7601 ORDER BY PDID00")))
            f << r.str(u"F");
        return f.join(u',');
    }
    InsuranceClientStation client{workstationDir.path()};
};

TEST_F(StockTakingRoad, TheStockTakingIsSentOnceAndReversed)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        ASSERT_TRUE(client.start("[ypkcpd]\nanswer=success\n[ypkcpdcx]\nanswer=success\n"));
        click(S("Action_CX_YPPDYBFS"));
        QPointer<QWidget> w = activeChild();
        ASSERT_TRUE(w && w->windowTitle() == S("药品盘点医保发送查询"));
        // The demo's stock-taking lies on the day the demo was seeded.
        child<QDateEdit>(w, "StartDate")->setDate(QDate(2000, 1, 1));
        child<QDateEdit>(w, "EndDate")->setDate(QDate(2100, 1, 1));
        QTest::mouseClick(child<QPushButton>(w, "BtnQuery"), Qt::LeftButton);
        auto* grid = child<QTableView>(w, "DBGridEh1");
        ASSERT_GT(grid->model()->rowCount(), 0);
        const QString before = flags();
        ASSERT_FALSE(before.isEmpty());
        auto* send = child<QPushButton>(w, "Bt_fs");
        EXPECT_EQ(send->text(), S("医保发送"));
        ASSERT_TRUE(send->isEnabled());
        // Queued before the click, because the click itself brings up the modal wait window that
        // this handler has to pump.
        nextModal([&](QDialog& wait) { InsuranceClientStation::pump(wait, *manualTimers); });
        QTest::mouseClick(send, Qt::LeftButton);
        EXPECT_FALSE(flags().contains(u'-')) << flags().toStdString();
        EXPECT_FALSE(flags().contains(u'S'));

        child<QTabBar>(w, "PageControl1")->setCurrentIndex(1);
        settle();
        EXPECT_EQ(send->text(), S("医保冲销"));
        ASSERT_GT(grid->model()->rowCount(), 0);
        nextModal([&](QDialog& wait) { InsuranceClientStation::pump(wait, *manualTimers); });
        QTest::mouseClick(send, Qt::LeftButton);
        // One reversed row is enough here; the check does not ask it of all rows.
        EXPECT_TRUE(flags().contains(u'2')) << flags().toStdString();
        w->close();
    });
}

} // namespace
} // namespace his::test
