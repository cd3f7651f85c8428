/*
 * Drives the monthly doctor reward window by keyboard, from the first count to the printed sheet.
 * The fixture books two fee lines for two doctors, and the single test then counts, takes the
 * month over, keys in a number, saves, audits and prints. The steps depend on their order, since
 * each works on the rows the one before has left. Results are checked twice where possible, in the
 * window's grid and in BM_GZJLTJ.
 */
#include "Road.h"

#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "printing/ui/GridData.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "support/XlsxReader.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

namespace his::test {
namespace {

// The doctor rewards of this month: the in-house doctor 孙奖 (8711) and the engaged doctor 周奖 (8712)
// of 七院奖励科 (8711) ordered examinations on a weekday.
class DoctorRewardRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        // The month comes from the database server's clock, as does the month expected on the
        // printed sheet.
        const QDate today = db().serverNow().date();
        // The first weekday of the month, found in two steps at most: a 1st on a Saturday gives
        // Monday the 3rd, so the date cannot leave the month.
        QDate weekday(today.year(), today.month(), 1);
        while (weekday.dayOfWeek() >= 6)
            weekday = weekday.addDays(1);
        db::SaveScope save(db());
        save.exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BH0000, FLAG00, YYID00) VALUES (8711, '七院奖励科', '8711', '1', :h)"),
                  {{S("h"), hospital}});
        // The two doctors differ in YSPQLB, '0' for 孙奖 and '1' for 周奖. The test later narrows the
        // rows to 院内聘 and expects 孙奖 among them.
        save.exec(S("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00, BMBH00, YSPQLB) VALUES (8711, '8711', '孙奖', '1', 8711, '0'), "
                    "(8712, '8712', '周奖', '1', 8711, '1')"));
        save.exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, MZFPID) VALUES (8711, '七院检查', (SELECT MIN(FPXMID) FROM BM_FPXM00))"));
        // n yields the ids 8710001 and 8710002, and the one bound value fills both DJH000 and
        // MXID00. The amounts are 100 yuan for 8711 and 60 yuan for 8712.
        for (const auto& [n, doctor, amount] : {std::tuple{1, 8711, 100}, std::tuple{2, 8712, 60}})
            save.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, HJJE00, KDKS00, KDYS00, CZRQ00, CZSJ00) "
                        "VALUES (:n, :n, 8711, :je, 8711, :ys, :rq, '10:00:00')"),
                      {{S("n"), 8710000 + n}, {S("je"), Money::fromYuan(amount)}, {S("ys"), doctor}, {S("rq"), weekday.toString(S("yyyyMMdd"))}});
        save.commit();
    }
    // Focus and Space stand in for a mouse click. Answers to questions the button raises must be
    // queued before the call. A failed ASSERT here leaves only this helper, so the test itself
    // goes on.
    static void pressButton(QWidget* w, const char* name)
    {
        auto* b = child<QPushButton>(w, name);
        ASSERT_TRUE(b && b->isEnabled()) << name;
        b->setFocus();
        press(Qt::Key_Space);
        settle();
    }
    // Needs a printing::ResultSetModel behind the grid, as the cast is used unchecked. The pointer
    // refers to the model's rows, so the test looks the row up again after saving and after
    // auditing.
    static const db::Row* rowOf(QTableView* grid, const char* name)
    {
        const db::ResultSet& rows = qobject_cast<printing::ResultSetModel*>(grid->model())->rows();
        for (const db::Row& r : rows)
            if (r.str(u"ysxm00").trimmed() == S(name))
                return &r;
        return nullptr;
    }
    // Finds a column by the field name kept in the header's UserRole, not by its caption. Every
    // column up to the match needs a header item. An unknown field gives -1.
    static int columnOf(QTableWidget* grid, const char* field)
    {
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->horizontalHeaderItem(c)->data(Qt::UserRole).toString() == S(field))
                return c;
        return -1;
    }
};

TEST_F(DoctorRewardRoad, FinanceTakesTheMonthOverKeysCountsAuditsAndPrints)
{
    start(loginAs(S("5001"), S("5678")), [&] {
        mainWindow()->activateWindow();
        click(S("Action_CX_JJHSB"));
        settle();
        QWidget* w = activeChild();
        ASSERT_TRUE(w);
        ASSERT_EQ(w->objectName(), S("FrmMZSF_CYJJHS"));
        EXPECT_EQ(w->windowTitle(), S("门诊医生工作量奖励统计(所有工作日)"));
        // A second activation shows the same window again.
        click(S("Action_CX_JJHSB"));
        settle();
        EXPECT_EQ(activeChild(), w);

        pressButton(w, "btnTJ");
        auto* all = child<QTableView>(w, "DBGridEh_ALL");
        const db::Row* sun = rowOf(all, "孙奖");
        ASSERT_TRUE(sun);
        EXPECT_EQ(sun->money(u"jcfy00"), Money::fromYuan(100));
        // 100 yuan of examinations earn 5 yuan here, that is 5 percent.
        EXPECT_EQ(sun->money(u"jcfyjj"), Money::fromYuan(5));
        EXPECT_EQ(sun->str(u"BMMC00"), S("七院奖励科"));
        ASSERT_TRUE(rowOf(all, "周奖"));

        // The wheel moves the grid's row by one.
        all->setFocus();
        all->selectRow(0);
        // An angle delta of -120 is one notch downwards. The event goes to the viewport, and from
        // row 0 the current row must become row 1, so the grid needs at least two rows.
        QWheelEvent wheel(QPointF(5, 5), all->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(all->viewport(), &wheel);
        settle();
        EXPECT_EQ(all->currentIndex().row(), 1);

        // Taken over with everything chosen.
        answer(ui::Answer::Yes);
        pressButton(w, "btnTQSJ");
        // The same filter later reads the saved reward and the audit state, so it has to keep
        // meeting the row of 孙奖.
        EXPECT_GT(db().queryValue(S("SELECT COUNT(*) FROM BM_GZJLTJ WHERE BMBH00 = 8711 AND SFXM201 = 0")).toInt(), 0);
        pressButton(w, "btnTJ");
        EXPECT_TRUE(child<QPushButton>(w, "btnXG")->isEnabled());

        // The in-house doctors' rows: 10 appointments keyed in give 3.00.
        pickByKeys(child<QComboBox>(w, "edyslb00"), S("院内聘"));
        pressButton(w, "btnXG");
        auto* edit = child<QTableWidget>(w, "DBGridEh1");
        ASSERT_TRUE(edit->isVisible());
        EXPECT_EQ(edit->currentColumn(), 3);
        int row = -1;
        for (int r = 0; r < edit->rowCount(); ++r)
            if (edit->item(r, 0)->text() == S("孙奖"))
                row = r;
        ASSERT_GE(row, 0);
        EXPECT_FALSE(edit->item(row, 0)->flags() & Qt::ItemIsEditable) << "a stored row keeps its doctor";
        // The count is typed into SFXM75 and the window works out SFXM76: 10 appointments at 0.30
        // yuan make 3.00.
        const int count = columnOf(edit, "SFXM75"), reward = columnOf(edit, "SFXM76");
        ASSERT_GE(count, 0);
        edit->setFocus();
        edit->setCurrentCell(row, count);
        typeText(S("10"));
        press(Qt::Key_Return);
        settle();
        EXPECT_EQ(edit->item(row, reward)->text(), S("3.00"));
        pressButton(w, "btnBC");
        EXPECT_FALSE(edit->isVisible());
        // 3.00 yuan are 300 fen. The stored value and the recounted grid must both agree with what
        // the edit grid showed.
        EXPECT_EQ(db().queryValue(S("SELECT SFXM76 FROM BM_GZJLTJ WHERE BMBH00 = 8711 AND SFXM201 = 0")).toMoney(), Money::fromFen(300));
        sun = rowOf(all, "孙奖");
        ASSERT_TRUE(sun);
        EXPECT_EQ(sun->money(u"YYGH02"), Money::fromFen(300));

        // Audited with every class and department.
        pickByKeys(child<QComboBox>(w, "edyslb00"), S("全部"));
        answer(ui::Answer::Yes);
        // The class box was still on 院内聘 from the editing, so it is set back to 全部 before this
        // button is pressed.
        pressButton(w, "btnSH");
        EXPECT_EQ(db().queryValue(S("SELECT ZT0000 FROM BM_GZJLTJ WHERE BMBH00 = 8711 AND SFXM201 = 0")).toString(), S("1"));
        sun = rowOf(all, "孙奖");
        ASSERT_TRUE(sun);
        EXPECT_EQ(sun->str(u"ZT0000"), S("1"));

        // The print: the month's title, subtitle and footer over the shown grid.
        bool shown = false;
        // The handler is set before the button is pressed because the dialog opens during the
        // press. The flag proves that it ran; otherwise the checks inside could be skipped
        // unnoticed. Escape closes the sheet so that the press can return.
        nextModal([&](QDialog& sheetWindow) {
            shown = true;
            const QStringList cells = savedSheetCells(sheetWindow);
            const QString month = db().serverNow().date().toString(S("yyyy-MM"));
            for (const QString& t : {S("门诊医生工作量奖励统计"), S("统计月份:") + month, S("孙奖"), S("奖励总计")})
                EXPECT_TRUE(std::any_of(cells.begin(), cells.end(), [&](const QString& c) { return c.contains(t); }))
                    << t.toStdString() << " in " << cells.join(u'|').toStdString();
            press(Qt::Key_Escape);
        });
        pressButton(w, "btnDY");
        EXPECT_TRUE(shown);
        pressButton(w, "btnTC");
    });
}

} // namespace
} // namespace his::test
