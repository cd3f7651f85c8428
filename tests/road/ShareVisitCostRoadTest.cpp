/*
 * Seeds one department with a single doctor, then drives four statistics windows by keyboard and
 * compares their totals, averages, print forms and exported sheets with the seeded figures. The
 * fixture writes its rows before the login, because the windows query them through the same
 * database. Each test opens a window, runs its query by key and only then looks up rows by name.
 * An export is checked by arming a handler for the next modal window before the export key is
 * pressed; the handler leaves the sheet's cells in the fixture.
 */
#include "Road.h"

#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "reports/ui/ShareWindows.h"
#include "reports/ui/VisitCostWindows.h"
#include "support/PageAssert.h"
#include "support/XlsxReader.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>

namespace his::test {
namespace {

// 七院分成科 (8731, main hospital) and its doctor 钱分 (8731): today a CT (accounting item 9701
// of 97 "七院核算") of 80.00 at 10:00 and two visits; a year ago 60.00 and one visit.
class ShareVisitCostRoad : public Road {
protected:
    // Department, doctor and fee item all carry the number 8731, so the ids cannot tell them apart
    // and the tests look rows up by name.
    void SetUp() override
    {
        Road::SetUp();
        // The day comes from the database server, not the workstation clock. The tests enter no
        // dates, so the seeded day has to match the period the windows start with.
        const QDate today = db().serverNow().date();
        const QString now = today.toString(S("yyyyMMdd")), yearAgo = today.addYears(-1).toString(S("yyyyMMdd"));
        db::SaveScope save(db());
        save.exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BH0000, FLAG00, BMXZ00, YYID00) VALUES (8731, '七院分成科', '8731', '1', '1', :h)"),
                  {{S("h"), hospital}});
        save.exec(S("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00, BMBH00) VALUES (8731, '8731', '钱分', '1', 8731)"));
        save.exec(S("INSERT INTO BM_YYHSXM (BH0000, HXXMMC, XMXLH0) VALUES ('97', '七院核算', 97), ('9701', '七院核算一', 98)"));
        save.exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00) VALUES (8731, '七院CT')"));
        save.exec(S("INSERT INTO BM_YYHSXMMX (SFXMID, BH0000) VALUES (8731, '9701')"));
        // One bill with one detail line per pass: 8731001 over 80 yuan today, 8731002 over 60 yuan
        // a year ago. Header and detail take the same number and date, so the two stay joined.
        for (const auto& [n, date, amount] : {std::tuple{1, now, 80}, std::tuple{2, yearAgo, 60}}) {
            save.exec(S("INSERT INTO SF_BRFY00 (DJH000, JFLBID, BRFB00, CZRQ00, CZSJ00) VALUES (:n, 0, 1, :rq, '10:00:00')"),
                      {{S("n"), 8731000 + n}, {S("rq"), date}});
            save.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, HJJE00, KDKS00, KDYS00, ZXKS00, CZRQ00, CZSJ00) "
                        "VALUES (:n, :n, 8731, :je, 8731, 8731, 8731, :rq, '10:00:00')"),
                      {{S("n"), 8731000 + n}, {S("je"), Money::fromYuan(amount)}, {S("rq"), date}});
        }
        // The uneven visit counts make the averages differ from the totals: 80 / 2 = 40 today
        // against 60 / 1 = 60 a year ago.
        for (const auto& [n, date] : {std::tuple{1, now}, std::tuple{2, now}, std::tuple{3, yearAgo}})
            save.exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, GHRQ00, GHSJ00, GHKS00, JZYS00, FBBH00, THBZ00) "
                        "VALUES (:n, :no, :rq, '09:00:00', 8731, 8731, 1, '1')"),
                      {{S("n"), 8731000 + n}, {S("no"), S("Q") + QString::number(8731000 + n)}, {S("rq"), date}});
        save.commit();
    }
    // Returns the first row whose trimmed field equals the text, or null. The pointer leads into
    // the window's result, so look the row up again after each query or filter change.
    static const db::Row* rowOf(const reports::ReportWindow* w, const char* field, const char* text)
    {
        for (const db::Row& r : w->result().rows)
            if (r.str(QString::fromUtf8(field)).trimmed() == S(text))
                return &r;
        return nullptr;
    }
    // The cells of the sheet window the next modal shows, read back from its .xlsx.
    void sheetOfNextModal(bool* shown)
    {
        // The handler runs after this function has returned, so it shares ownership of the list.
        // The flag is a plain pointer and must outlive the modal window.
        auto cells = std::make_shared<QStringList>();
        nextModal([cells, shown](QDialog& sheetWindow) {
            *shown = true;
            *cells = savedSheetCells(sheetWindow);
            press(Qt::Key_Escape);
        });
        // Set at once, while the list is still empty; it fills when the handler runs, so read it
        // only after the export key.
        m_cells = cells;
    }
    // A substring match, since a cell may hold more than the text looked for.
    static bool holds(const QStringList& cells, const QString& text)
    {
        return std::any_of(cells.begin(), cells.end(), [&](const QString& c) { return c.contains(text); });
    }
    std::shared_ptr<QStringList> m_cells;
};

TEST_F(ShareVisitCostRoad, TheBonusModeAndTheDoctorsBonusRunPrintAndSplitTheirShare)
{
    start(loginAs(S("5001"), S("5678")), [&] {
        auto* share = qobject_cast<reports::TfrmMZSF_MZKSSRFCBB*>(openWindow("Action_TJ_MZKSJJSRFPBB", "frmMZSF_MZKSSRFCBB"));
        ASSERT_TRUE(share);
        EXPECT_EQ(share->windowTitle(), S("门诊科室奖金收入分配报表"));
        EXPECT_FALSE(share->radio(S("ckJSSJ"))->isVisible());
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        const db::Row* row = rowOf(share, "BMMC00", "七院分成科");
        ASSERT_TRUE(row);
        EXPECT_EQ(row->money(u"XMHJ00"), Money::fromYuan(80));
        // The two visits seeded for today; the count is read as money and so compared with 2 yuan.
        EXPECT_EQ(row->money(u"SFXM99"), Money::fromYuan(2));
        const std::vector<reports::ResultColumn> columns = reports::resultColumns(share->description(), share->result());
        bool captioned = false;
        // The item columns come from the result, so the column is found by its caption. The bill
        // is booked on 9701, yet its 80 yuan must appear under the caption of 97, which proves the
        // roll-up to the first level.
        for (const reports::ResultColumn& c : columns)
            if (c.caption == S("七院核算"))
                captioned = c.visible && row->money(c.field) == Money::fromYuan(80);
        EXPECT_TRUE(captioned);
        EXPECT_TRUE(share->btnDCExcel->isEnabled());

        // The list print: the mode's title with the time basis and level, the period, the footer.
        std::unique_ptr<printing::TfrmMZSF_PreviewSFRBB> form = share->sharePrintForm();
        EXPECT_TRUE(form->label(S("QrbTitle")).text.endsWith(S("门诊科室奖金收入分配报表(记帐)(一级核算项目)")));
        EXPECT_TRUE(form->label(S("lblYY")).text.startsWith(S("统计时间:")));
        // Only the start is compared, so whatever follows the last label is left open.
        EXPECT_TRUE(form->label(S("QrlFooter")).text.startsWith(S("审核人:_________    制表人: ")));
        const report::Document doc = form->prepare();
        EXPECT_FALSE(findText(doc, S("七院分成科")).empty());
        EXPECT_FALSE(findText(doc, S("挂号人次")).empty());

        // The export hands the grid with the same texts to the sheet window.
        bool shown = false;
        sheetOfNextModal(&shown);
        press(Qt::Key_L, Qt::AltModifier);
        settle();
        EXPECT_TRUE(shown);
        EXPECT_TRUE(holds(*m_cells, S("门诊科室奖金收入分配报表(记帐)(一级核算项目)"))) << m_cells->join(u'|').toStdString();
        EXPECT_TRUE(holds(*m_cells, S("七院分成科")));
        press(Qt::Key_X, Qt::AltModifier);
        settle();

        auto* bonus = qobject_cast<reports::TfrmMZSF_MZYSSRJJBB*>(openWindow("Action_TJ_MZYSJJSRBB", "frmMZSF_MZYSSRJJBB"));
        ASSERT_TRUE(bonus);
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        const db::Row* doctor = rowOf(bonus, "ZWXM00", "钱分");
        ASSERT_TRUE(doctor);
        EXPECT_EQ(doctor->str(u"BMMC00"), S("七院分成科"));
        EXPECT_EQ(doctor->money(u"XMHJ00"), Money::fromYuan(80));
        std::unique_ptr<printing::TfrmMZSF_PreviewSFRBB> bonusForm = bonus->sharePrintForm();
        EXPECT_EQ(bonusForm->report().documentName, S("门诊医生奖金收入分配报表"));
        EXPECT_FALSE(findText(bonusForm->prepare(), S("钱分")).empty());
        // Still true from the first export; without the reset a missing second sheet window would
        // go unnoticed.
        shown = false;
        sheetOfNextModal(&shown);
        press(Qt::Key_T, Qt::AltModifier);
        settle();
        EXPECT_TRUE(shown);
        EXPECT_TRUE(holds(*m_cells, S("钱分")));
        press(Qt::Key_X, Qt::AltModifier);
        settle();
    });
}

TEST_F(ShareVisitCostRoad, TheCostPerVisitComparesWithAYearAgoAndFiltersByGrowth)
{
    start(loginAs(S("5001"), S("5678")), [&] {
        auto* dept = qobject_cast<reports::VisitCostWindow*>(openWindow("Action_SF_MZKSCJFY", "FrmMZSF_MZKSCJFY"));
        ASSERT_TRUE(dept);
        EXPECT_EQ(dept->windowTitle(), S("门诊科室次均费用报表(同比)"));
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        const db::Row* row = rowOf(dept, "KSMC00", "七院分成科");
        ASSERT_TRUE(row);
        EXPECT_EQ(row->money(u"BQMZCJ"), Money::fromYuan(40));
        EXPECT_EQ(row->money(u"SQMZCJ"), Money::fromYuan(60));
        // Growth in percent with two decimals: (40 - 60) / 60 = -33.33, held as -3333 hundredths.
        EXPECT_EQ(row->money(u"RJZZBL"), Money::fromFen(-3333));

        // ">=" by keys, then a floor above the department's growth hides it.
        dept->radio(S("RBQT"))->setFocus();
        // Choosing this mode enables the percentage field and applies the 2.5 already in it,
        // without a new query.
        press(Qt::Key_Space);
        settle();
        ASSERT_TRUE(dept->edbfb->isEnabled());
        EXPECT_FALSE(rowOf(dept, "KSMC00", "七院分成科")) << "-33.33 is below 2.5";
        dept->edbfb->setFocus();
        dept->edbfb->selectAll();
        // With everything selected an accepted key would replace the text, so an unchanged 2.5
        // shows the minus was refused.
        typeText(S("-"));
        EXPECT_EQ(dept->edbfb->text(), S("2.5")) << "only digits and a point";
        dept->edbfb->selectAll();
        press(Qt::Key_Backspace);
        settle();
        EXPECT_EQ(dept->DBGridEh1->model()->rowCount(), 0) << "no number, no rows";
        // The percentage field is still empty here, so the row's return shows that this mode
        // ignores it.
        dept->radio(S("rbqb"))->setFocus();
        press(Qt::Key_Space);
        settle();
        EXPECT_TRUE(rowOf(dept, "KSMC00", "七院分成科"));

        bool shown = false;
        sheetOfNextModal(&shown);
        press(Qt::Key_T, Qt::AltModifier);
        settle();
        EXPECT_TRUE(shown);
        EXPECT_TRUE(holds(*m_cells, S("门诊科室次均费用报表")));
        EXPECT_TRUE(holds(*m_cells, S("统计方式:(开单科室)")));
        press(Qt::Key_X, Qt::AltModifier);
        settle();

        // The same window class serves departments and doctors, so the cast alone does not prove
        // the right variant; the title does.
        auto* doctor = qobject_cast<reports::VisitCostWindow*>(openWindow("Action_SF_MZYSCJFY_HB", "FrmMZSF_MZYSFY_HB"));
        ASSERT_TRUE(doctor);
        EXPECT_EQ(doctor->windowTitle(), S("门诊医生次均费用报表(环比)"));
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        const db::Row* qian = rowOf(doctor, "YSXM00", "钱分");
        ASSERT_TRUE(qian);
        // Only the current period's visits and the department are checked: this variant compares
        // with the preceding period, for which the fixture seeds nothing of its own.
        EXPECT_EQ(qian->money(u"BQGHS0"), Money::fromYuan(2));
        EXPECT_EQ(qian->str(u"BMMC00"), S("七院分成科"));
        press(Qt::Key_X, Qt::AltModifier);
        settle();
    });
}

} // namespace
} // namespace his::test
