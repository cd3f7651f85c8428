/*
 * Opens four report windows from the keyboard and follows one charge of 33.00 and yesterday's ward
 * figures into grids, exported sheets and print documents. SetUp inserts a department, an item, a
 * visit and a bill of their own, so the expected amounts can be traced to single rows. Rows are
 * looked up by name, not by position, because other data may share the grid. Whatever has to catch
 * a dialog is armed before the key that opens it, and what it caught is read after settle().
 */
#include "Road.h"

#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "printing/ui/GridData.h"
#include "printing/ui/ReportDesigner.h"
#include "printing/ui/TfrmMZSF_PreviewSFRBB.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "reports/ui/TFrmMZSF_ZYTSSRBB.h"
#include "printing/ui/GridFooterRow.h"
#include "reports/ui/TFrm_GKSGZRBB.h"
#include "reports/ui/TfrmMZSF_MZZKXM_BB.h"
#include "reports/ui/TfrmZYSF_TDXMTJ_JSBB000.h"
#include "support/PageAssert.h"
#include "support/XlsxReader.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

namespace his::test {
namespace {

// 七院中医科 (8741): today at 10:00 a TCM therapy 七院灸 (8741, therapy Q7) of 33.00, ordered and
// carried out there, for a visit under the specialty 七院专科 (8741); yesterday its ward had 9
// patients and the hospital 2 admissions.
class ClinicDisciplineDayRoad : public Road {
protected:
    // Dates come from the database server, not from the workstation, so today and yesterday agree
    // with the server's clock. Rows are inserted from the referenced to the referring: department,
    // therapy and item, then visit, bill and bill line.
    void SetUp() override
    {
        Road::SetUp();
        const QDate today = db().serverNow().date();
        const QString now = today.toString(S("yyyyMMdd")), yesterday = today.addDays(-1).toString(S("yyyyMMdd"));
        db::SaveScope save(db());
        save.exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BH0000, FLAG00, BMXZ00, YYID00) VALUES (8741, '七院中医科', '8741', '1', '1', :h)"),
                  {{S("h"), hospital}});
        save.exec(S("INSERT INTO BM_ZYTS (ID00, MC0000) VALUES ('Q7', '七院灸法')"));
        // GJBM00 Q7 links the item to the therapy above; the invoice item is borrowed from those
        // already there.
        save.exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, GJBM00, MZFPID, BH0000) VALUES (8741, '七院灸', 'Q7', (SELECT MIN(FPXMID) FROM BM_FPXM00), 'QYJ')"));
        save.exec(S("INSERT INTO BM_ZKMC00 (ZKBM00, ZKMC00) VALUES (8741, '七院专科')"));
        save.exec(S("INSERT INTO SF_YSGHHB (GHHBID, GHZKBH, GHMZSJ) VALUES (8741001, 8741, '1')"));
        // The specialty is reached in two steps: visit 8741101 points to schedule 8741001, and
        // that one to specialty 8741.
        save.exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, GHHBID, GHRQ00, GHKS00, THBZ00) VALUES (8741101, 'Q8741101', 8741001, :rq, 8741, '0')"),
                  {{S("rq"), now}});
        save.exec(S("INSERT INTO SF_BRFY00 (DJH000, MZID00, JFLBID, BRFB00, CZRQ00, CZSJ00) VALUES (8741201, 8741101, 0, 1, :rq, '10:00:00')"),
                  {{S("rq"), now}});
        // The bill line carries the 33 and names department 8741 both as KDKS00 and as ZXKS00;
        // DJH000 leads to the bill and from there to the visit.
        save.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMSL00, HJJE00, KDKS00, ZXKS00, GJBM00, CZRQ00, CZSJ00) "
                    "VALUES (8741201, 8741201, 8741, '七院灸', 1, 33, 8741, 8741, 'Q7', :rq, '10:00:00')"),
                  {{S("rq"), now}});
        // Yesterday's figures, since the day sheet is opened later without setting a date.
        save.exec(S("INSERT INTO ZY_GZRB00 (RQ0000, BQBH00, BRS000) VALUES (:rq, 8741, 9)"), {{S("rq"), yesterday}});
        save.exec(S("INSERT INTO ZH_ZHRBXX (RQ0000, RYRS00, CYRS00, ZYHZRZ, MZPJFY) VALUES (:rq, 2, 1, 800, 90)"), {{S("rq"), yesterday}});
        save.commit();
    }
    // Looks for the text inside a cell, so a title or period is found even when the cell holds
    // more.
    static bool holds(const QStringList& cells, const QString& text)
    {
        return std::any_of(cells.begin(), cells.end(), [&](const QString& c) { return c.contains(text); });
    }
    // Gives the first match or null. The pointer leads into the result set passed in, so it must
    // not be used once those rows are replaced by a new query.
    static const db::Row* rowOf(const db::ResultSet& rows, const char* field, const char* text)
    {
        for (const db::Row& r : rows)
            if (r.str(QString::fromUtf8(field)).trimmed() == S(text))
                return &r;
        return nullptr;
    }
};

TEST_F(ClinicDisciplineDayRoad, TheTcmIncomeIsKeptAndTheSpecialtyItemsSpreadOverSpecialties)
{
    start(loginAs(S("5001"), S("5678")), [&] {
        auto* tcm = qobject_cast<reports::TFrmMZSF_ZYTSSRBB*>(openWindow("Action_BB_ZYTSSRBB", "FrmMZSF_ZYTSSRBB"));
        ASSERT_TRUE(tcm);
        EXPECT_EQ(tcm->windowTitle(), S("中医特殊收入报表"));
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        const auto& rows = qobject_cast<printing::ResultSetModel*>(tcm->DBGridEh1->model())->rows();
        const db::Row* row = rowOf(rows, "KSMC00", "七院中医科");
        ASSERT_TRUE(row);
        // One item at 33 is all that was charged in the department, so its row must show exactly
        // that.
        EXPECT_EQ(row->money(u"KDJE00"), Money::fromYuan(33));
        EXPECT_TRUE(tcm->BtnPrint->isEnabled());
        // Again: the kept result is shown when the operator does not recompute.
        answer(ui::Answer::No);
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        // One kept row for the department after two runs: a second run that stored its result
        // again would give 2.
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_ZYTSLF WHERE KSBH00 = 8741")).toInt(), 1);
        // Armed before Alt+T; the cells are filled in while the dialog is up, so they are read
        // only after settle().
        const auto cells = sheetCellsOfNextModal();
        press(Qt::Key_T, Qt::AltModifier);
        settle();
        EXPECT_TRUE(holds(*cells, S("(全部)各科中医特色收入报表"))) << cells->join(u'|').toStdString();
        EXPECT_TRUE(holds(*cells, S("七院中医科")));
        // The print form is prepared directly, so the printed page is checked apart from the
        // exported sheet.
        EXPECT_FALSE(findText(tcm->printForm()->prepare(), S("七院中医科")).empty());
        press(Qt::Key_X, Qt::AltModifier);
        settle();

        auto* items = qobject_cast<reports::TfrmMZSF_MZZKXM_BB*>(openWindow("Action_TJ_MZZKXMTJ", "frmMZSF_MZZKXM_BB"));
        ASSERT_TRUE(items);
        pickByKeys(items->combo(S("edXMLB")), S("所有项目"));
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        const db::Row* item = rowOf(items->result().rows, "XMMC00", "七院灸");
        ASSERT_TRUE(item);
        // Specialty columns are made from the result, so the field is found through its caption.
        // Without such a column the flag stays false and the check fails.
        bool spread = false;
        for (const reports::ResultColumn& c : reports::resultColumns(items->description(), items->result()))
            if (c.caption == S("七院专科"))
                spread = c.visible && item->money(c.field) == Money::fromYuan(33);
        EXPECT_TRUE(spread);
        press(Qt::Key_X, Qt::AltModifier);
        settle();
    });
}

TEST_F(ClinicDisciplineDayRoad, TheDaySheetAndTheParticularItemsPrintTheirSheets)
{
    start(loginAs(S("5001"), S("5678")), [&] {
        auto* day = qobject_cast<reports::TFrm_GKSGZRBB*>(openWindow("Action_TJ_GKSGZRBB", "Frm_GKSGZRBB"));
        ASSERT_TRUE(day);
        press(Qt::Key_T, Qt::AltModifier);
        settle();
        const auto& rows = qobject_cast<printing::ResultSetModel*>(day->DBGridEh1->model())->rows();
        const db::Row* ward = rowOf(rows, "BMMC00", "七院中医科");
        ASSERT_TRUE(ward);
        // The 9 patients entered for yesterday; the count is read through money() like the other
        // figures of the row.
        EXPECT_EQ(ward->money(u"ZYBRS0"), Money::fromYuan(9));
        EXPECT_TRUE(day->LblRYRS->text().startsWith(S("入院人数：")));
        // The footer under the grid sums the wards once: it equals their total line.
        const db::Row* wardTotal = rowOf(rows, "BMMC00", "合计");
        ASSERT_TRUE(wardTotal);
        // Compared as text with two decimals, the way the footer shows it: a sum of 9 reads 9.00.
        EXPECT_EQ(day->DBGridEh1Footer->footerText(S("ZYBRS0")), wardTotal->money(u"ZYBRS0").toString(2));
        EXPECT_TRUE(day->DBGridEh1Footer->isVisible());
        const QDate yesterday = db().serverNow().date().addDays(-1);
        // The sheet covers a single day, so both ends are yesterday: run on 2 March 2026 it reads
        // 2026年03月01日--2026年03月01日.
        const QString period = yesterday.toString(S("yyyy年MM月dd日")) + S("--") + yesterday.toString(S("yyyy年MM月dd日"));
        auto cells = sheetCellsOfNextModal();
        press(Qt::Key_P, Qt::AltModifier);
        settle();
        EXPECT_TRUE(holds(*cells, S("各科工作日报表"))) << cells->join(u'|').toStdString();
        EXPECT_TRUE(holds(*cells, period));
        const report::Document doc = day->fr3Document();
        EXPECT_FALSE(findText(doc, S("七院中医科")).empty());
        EXPECT_FALSE(findText(doc, period).empty());
        bool designed = false;
        // Escape closes the designer, which would otherwise hold the test in its modal loop. The
        // flag stays false if another dialog comes up or none at all.
        nextModal([&](QDialog& d) {
            designed = qobject_cast<printing::TReportDesigner*>(&d) != nullptr;
            press(Qt::Key_Escape);
        });
        // The focus goes back to the grid so that Ctrl+F12 is received inside this window.
        day->DBGridEh1->setFocus();
        press(Qt::Key_F12, Qt::ControlModifier);
        settle();
        EXPECT_TRUE(designed);
        press(Qt::Key_X, Qt::AltModifier);
        settle();

        auto* items = qobject_cast<reports::TfrmZYSF_TDXMTJ_JSBB000*>(openWindow("Action_TJ_TJXMTJBB", "frmZYSF_TDXMTJ_JSBB000"));
        ASSERT_TRUE(items);
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        const db::Row* dept = rowOf(items->result().rows, "BMMC", "七院中医科");
        ASSERT_TRUE(dept);
        EXPECT_EQ(dept->money(u"XMHJ00"), Money::fromYuan(33));
        // Armed anew, because each capture serves one dialog only.
        cells = sheetCellsOfNextModal();
        // The export button is worked by focus and Space, with no shortcut involved.
        items->Btexecl->setFocus();
        press(Qt::Key_Space);
        settle();
        EXPECT_TRUE(holds(*cells, S("(所有项目)门诊记帐收入分科报表"))) << cells->join(u'|').toStdString();
        EXPECT_TRUE(holds(*cells, S("(按发票项目)统计")));
        EXPECT_TRUE(holds(*cells, S("七院中医科")));
        press(Qt::Key_X, Qt::AltModifier);
        settle();
    });
}

} // namespace
} // namespace his::test
