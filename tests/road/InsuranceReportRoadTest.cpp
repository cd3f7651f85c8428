/*
 * Drives the insurance office's report windows by keyboard and mouse and compares their grids,
 * status lines, previews, printouts and exported sheets with sums worked out by hand. The fixture
 * writes one small set of settlements, fees and payments dated today. The four tests log in as
 * user 5001 and open one window after another, closing it with Alt+X before the next. Small
 * helpers find cells by field name and catch the modal previews. The expected figures all lean on
 * the same rows, so a changed amount in SetUp moves numbers in several tests.
 */
#include "Road.h"

#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "platform/report/Preview.h"
#include "printing/ui/GridFooterRow.h"
#include "printing/ui/TFormRpPreview.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "reports/engine/InsuranceReports.h"
#include "reports/ui/InsuranceReportWindows.h"
#include "reports/ui/InsuredPatientWindows.h"
#include "reports/ui/TFrmMZSF_Chart.h"
#include "session/LoginValues.h"
#include "support/PageAssert.h"
#include "support/XlsxReader.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace his::test {
namespace {

// The insurance office's statistics over today's insured settlements of a centre of its own
// ("岚舟医保", types 79 and 78): per cashier, the income by visit kind, the Xiamen averages and
// the special-disease list with a reversal.
class InsuranceReportRoad : public Road {
protected:
    // The base set-up comes first because the rows below go through its database. Later inserts
    // read earlier ones: the settlements copy their insurance type from the patients, so the
    // patients must already be there.
    void SetUp() override
    {
        Road::SetUp();
        // The server's date, not the workstation's, dates the rows. No test sets a date before it
        // runs a statistic, so the rows must fall in the period the windows come up with.
        today = db().serverNow().date().toString(S("yyyyMMdd"));
        db::SaveScope save(db());
        // Fee class 3 is added only if it is absent, as is done for the payment modes further
        // down. The other rows are inserted unconditionally, so their numbers must stay free in
        // the demo data.
        save.exec(S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) SELECT 3, '医保' WHERE NOT EXISTS (SELECT 1 FROM BM_BRFBB0 WHERE FBBH00 = 3)"));
        // Both types share the centre class '79' in YBZXLB. Statistics by centre therefore take in
        // the settlements of types 79 and 78 together, while statistics by type keep them apart.
        save.exec(S("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0) VALUES ('79', 3, '岚舟医保', '79', '0'), "
                    "('78', 3, '岚舟医保慢病', '79', '0')"));
        save.exec(S("INSERT INTO BM_TSBZB0 (BH0000, MC0000, YBZXLB) VALUES ('T79', '岚舟慢病', '79')"));
        save.exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, FLAG00) VALUES (7991, '岚舟内科', '1')"));
        save.exec(S("INSERT INTO BM_YGBM00 (YGBH00, ZWXM00, XKH000, BMBH00, YGXZ00) VALUES (7981, '岚舟收费员', '7981', 7991, '3'), "
                    "(7982, '岚舟医生', '7982', 7991, '4')"));
        // The item's BH0000 '46' goes with the column SFXM46, where the first two statistics are
        // expected to show its fees. The charge item 7900001 below points back to this invoice
        // item through MZFPID.
        save.exec(S("INSERT INTO BM_FPXM00 (FPXMID, XMMC00, BH0000) VALUES (79, '岚舟检查费', '46')"));
        save.exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, MZFPID) VALUES (7900001, '岚舟CT', 79)"));
        // Patient 7901 is of type 79 with card kind 'A'; patient 7902 is of type 78 with no card
        // kind. The averages of card A depend on that difference.
        save.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, FBBH00, YBLB00, YBKH00, YBBRLB) VALUES "
                    "(7901, 'Y7901', '岚舟甲', 3, '79', 'K7901', 'A'), (7902, 'Y7902', '岚舟乙', 3, '78', 'K7902', '')"));
        // Two settlements, the second of a special disease and reversed.
        const std::tuple<qint64, qint64, qint64, int, int, int, const char*> rows[] = {
            {7901001, 7901, 0, 120, 20, 100, ""}, {7901002, 7902, 0, 50, 10, 40, "T79"}, {7901003, 7902, 7901002, -50, -10, -40, ""}};
        // The tuple holds settlement, patient, reversed settlement (0 for none), total, own share,
        // fund share and disease. Total equals own share plus fund share in each row: 120 = 20 +
        // 100, 50 = 10 + 40, and the same negated. The reversal has an empty disease, although the
        // settlement it cancels has T79.
        for (const auto& [jz, patient, reverses, total, self, fund, disease] : rows) {
            // INSERT ... SELECT takes the insurance type and card kind from the patient's own row,
            // so they cannot drift from the patient data. An unknown patient number would insert
            // no settlement and raise no SQL error.
            save.exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, HJJE00, BRZJE0, ZFJE00, TCJJZF, JZY000, "
                        "CZYXM0, FBBH00, YBLB00, YBBRLB, TSBZBH) SELECT :jz, 0, :cx, :br, :rq, '09:00:00', :hj, :hj, :zf, :tc, 7981, "
                        "'岚舟收费员', 3, p.YBLB00, p.YBBRLB, :bz FROM BM_BRXXB0 p WHERE p.BRID00 = :br"),
                      {{S("jz"), jz}, {S("cx"), reverses}, {S("br"), patient}, {S("rq"), today}, {S("hj"), Money::fromYuan(total)},
                       {S("zf"), Money::fromYuan(self)}, {S("tc"), Money::fromYuan(fund)}, {S("bz"), S(disease)}});
            // The reversal gets no fee document, fee line or invoice item of its own. A plain sum
            // over the invoice items would give 120 + 50 = 170, yet the cashier statistic is
            // expected to show 120.00, so it has to net the cancelled 50 through the settlement.
            if (reverses != 0)
                continue;
            // One number serves as document, settlement and, with an 'M' in front, visit number:
            // 7901001 becomes 'M7901001'. That keeps the joins between the fee tables one to one.
            save.exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, BRID00, HJJE00, CZRQ00, CZSJ00) VALUES (:jz, :jz, 0, "
                        "'M' || :jz, :br, :hj, :rq, '09:00:00')"),
                      {{S("jz"), jz}, {S("br"), patient}, {S("hj"), Money::fromYuan(total)}, {S("rq"), today}});
            // The fee line names department 7991 and doctor 7982. This is where the averages find
            // 岚舟医生 under 岚舟内科, as opposed to the cashier 7981 who settled the bill.
            save.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMSL00, HJJE00, KDKS00, KDYS00, CZRQ00, CZSJ00) "
                        "VALUES (:jz, :jz, 7900001, 1, :hj, 7991, 7982, :rq, '09:00:00')"),
                      {{S("jz"), jz}, {S("hj"), Money::fromYuan(total)}, {S("rq"), today}});
            save.exec(S("INSERT INTO SF_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00) VALUES (:jz, 79, '岚舟检查费', :hj)"),
                      {{S("jz"), jz}, {S("hj"), Money::fromYuan(total)}});
        }
        // The city patient's account payments, today and the day before; an inpatient settlement with
        // a family-ward line.
        save.exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00) VALUES (7901101, 7901, 0, 30, :rq, "
                    "'09:00:00', 8), (7901102, 7901, 0, 99, :before, '09:00:00', 8)"),
                  {{S("rq"), today}, {S("before"), db().serverNow().date().addDays(-1).toString(S("yyyyMMdd"))}});
        // An inpatient settlement of 500, 100 own share and 400 fund, by the same cashier and for
        // the same type 79. It supplies the inpatient half of the declaration register and of the
        // fees by kind.
        save.exec(S("INSERT INTO ZY_JZB000 (JZDH00, BRID00, JZRQ00, JZSJ00, JZY000, YBLB00, YBDJH0, HJJE00, BRZJE0, ZFJE00, TCJJZF) "
                    "VALUES (7902001, 7901, :rq, '10:00:00', 7981, '79', 'Z7902001', 500, 500, 100, 400)"),
                  {{S("rq"), today}});
        save.exec(S("INSERT INTO ZY_FYMX00 (MXID00, BRID00, XMMC00, HJJE00) VALUES (7902101, 7901, '家庭病床', 80)"));
        // Ties the family-ward line of 80 to the inpatient settlement, which gives it the
        // settlement's date and insurance type.
        save.exec(S("INSERT INTO ZY_JZMXXM (JZDH00, MXID00, BZ0000) VALUES (7902001, 7902101, 1)"));
        // Today's payments through two insurance modes, the type in the card-number column.
        for (const auto& [mode, name] : {std::pair{3, "医保卡支付"}, {4, "统筹支付"}})
            save.exec(S("INSERT INTO BM_BRZFFS (ZFFSBH, ZFFSMC) SELECT :id, :mc WHERE NOT EXISTS (SELECT 1 FROM BM_BRZFFS WHERE ZFFSBH = :id)"),
                      {{S("id"), mode}, {S("mc"), S(name)}});
        // The second type is written as '78 ' with a trailing blank, and the payment statistic
        // must still list that payment under 岚舟医保慢病. A comparison that minds the blank would lose
        // the 40.
        save.exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, ZPZH00, CZYXM0) VALUES "
                    "(7901201, 7901, 0, 25, :rq, '09:10:00', 3, '医保卡支付', '79', '岚舟收费员'), "
                    "(7901202, 7902, 0, 40, :rq, '09:20:00', 4, '统筹支付', '78 ', '岚舟收费员')"),
                  {{S("rq"), today}});
        save.commit();
    }
    // Replaces the text of an editable combo box by keys, as a user would; a box that is not
    // editable has no line edit to select in. The manual timers stay where they are, so a window
    // that waits for a typing pause has not rerun yet when this returns. The caller advances the
    // timers by TypingPauseMs.
    static void typeInto(QComboBox* box, const QString& text)
    {
        box->setFocus();
        box->lineEdit()->selectAll();
        press(Qt::Key_Delete);
        typeText(text);
        settle();
    }
    // Finds a column by the field name the model keeps in the header's user role, since the
    // visible titles are translated text and the order may change. Upper and lower case count as
    // equal; -1 means the grid has no such field.
    static int columnOf(QTableView* grid, const char* field)
    {
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (grid->model()->headerData(c, Qt::Horizontal, Qt::UserRole).toString().compare(S(field), Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    }
    // Returns the text as displayed, blanks included, so amounts compare as "120.00" and a total
    // row as " 合计 ". With an unknown field the column is -1, for which Qt's own table models give
    // an empty string. An isEmpty check therefore needs a correctly spelled field.
    static QString cell(QTableView* grid, int row, const char* field)
    {
        return grid->model()->index(row, columnOf(grid, field)).data().toString();
    }
    // Returns the first row whose trimmed cell equals the text, or -1. Only the cell is trimmed,
    // so the text must come without outer blanks. Tests use it where demo rows may stand between
    // their own.
    static int rowOf(QTableView* grid, const char* field, const QString& text)
    {
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (cell(grid, r, field).trimmed() == text)
                return r;
        return -1;
    }
    // The pages the preview that `trigger` opens shows.
    report::Document previewed(const std::function<void()>& trigger)
    {
        report::Document shown;
        // The handler is set before the trigger runs, because a modal dialog holds up the trigger
        // until it is closed. A failed ASSERT leaves just this handler, and `shown` then stays an
        // empty document.
        nextModal([&](QDialog& preview) {
            auto* p = qobject_cast<report::PreviewDialog*>(&preview);
            ASSERT_TRUE(p);
            // The document is copied out before Escape closes the preview, so the caller can
            // search it after the dialog is gone.
            shown = p->view().document();
            press(Qt::Key_Escape);
        });
        trigger();
        settle();
        return shown;
    }
    report::Document listPrint()
    {
        return previewed([] { press(Qt::Key_P, Qt::AltModifier); });
    }
    QString today;
};

// Runs four statistics over the same three settlements. Patient 7902's 50 and its reversal of -50
// cancel out in the sums, but remain two separate rows in the special-disease list.
TEST_F(InsuranceReportRoad, TheInsuranceOfficeRunsItsFourStatistics)
{
    start(loginAs(S("5001"), S("5678")), [&] {
        // Per cashier, the centre chosen by keys: the total row first, the reversal netted.
        QWidget* w = openWindow("Action_TJ_SFYYBSF", "frmZYSF_YBSFMX_SFYTJ0");
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), S("医保收费分收费员统计"));
        auto* grid = child<QTableView>(w, "DBGridEh1");
        EXPECT_FALSE(child<QPushButton>(w, "BtnPrint")->isEnabled());
        pickByKeys(child<QComboBox>(w, "edYBZXMC"), S("岚舟医保"));
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        // One total row and one cashier. The cashier's figures are 120 + 50 - 50 = 120 in all, 20
        // + 10 - 10 = 20 own share (SFXM78) and 100 + 40 - 40 = 100 from the fund (SFXM80).
        ASSERT_EQ(grid->model()->rowCount(), 2) << messages().join(u'\n').toStdString();
        EXPECT_EQ(cell(grid, 0, "ZWXM00"), S(" 合计 "));
        EXPECT_EQ(cell(grid, 1, "ZWXM00"), S("岚舟收费员"));
        EXPECT_EQ(cell(grid, 1, "XMHJ00"), S("120.00"));
        EXPECT_EQ(cell(grid, 1, "SFXM78"), S("20.00"));
        EXPECT_EQ(cell(grid, 1, "SFXM80"), S("100.00"));
        EXPECT_EQ(cell(grid, 1, "SFXM46"), S("120.00"));
        EXPECT_EQ(grid->model()->headerData(columnOf(grid, "SFXM80"), Qt::Horizontal).toString(), S("统筹支付"));
        // The title is put together from the hospital, the chosen centre and the statistic's name.
        // 医保 stands in it twice because the centre's name ends with the word the statistic's name
        // begins with.
        const QString title = session::gHospitalShortName + S("岚舟医保医保收费分收费员统计表");
        EXPECT_FALSE(findText(listPrint(), title).empty());
        const QStringList special = sheetCellsOf([&] {
            press(Qt::Key_T, Qt::AltModifier);
            settle();
        });
        EXPECT_TRUE(special.contains(title)) << special.join(u'|').toStdString();
        EXPECT_TRUE(special.contains(S("岚舟收费员")));
        press(Qt::Key_X, Qt::AltModifier);
        settle();

        // The income by visit kind of the centre's type 78: one special-disease visit reversed.
        w = openWindow("Action_BB_YBSRBB", "frmMZSF_MZYBSRBB");
        ASSERT_TRUE(w);
        grid = child<QTableView>(w, "DBGridEh1");
        pickByKeys(child<QComboBox>(w, "edYBZXMC"), S("岚舟医保慢病"));
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        ASSERT_EQ(grid->model()->rowCount(), 3) << messages().join(u'\n').toStdString();
        // Type 78 was picked, yet this row shows the 120 of type 79, since the statistic covers
        // the whole centre class both belong to.
        EXPECT_EQ(cell(grid, 0, "TSBZBZ"), S("普通门诊"));
        EXPECT_EQ(cell(grid, 0, "SFXM99"), S("1"));
        EXPECT_EQ(cell(grid, 0, "SFXM46"), S("120.00"));
        EXPECT_EQ(cell(grid, 1, "TSBZBZ"), S("门诊特殊病种"));
        // The visit counts 1 - 1 = 0 and the money 50 - 50 = 0. The reversal has no disease of its
        // own, so it must be filed under the disease of the settlement it cancels. Otherwise the
        // ordinary row would show 70.00 and this one 50.00.
        EXPECT_EQ(cell(grid, 1, "SFXM99"), S("0"));
        EXPECT_EQ(cell(grid, 1, "XMHJ00"), S("0.00"));
        EXPECT_EQ(grid->model()->headerData(columnOf(grid, "SFXM99"), Qt::Horizontal).toString(), S("人次(人)"));
        const report::Document income = listPrint();
        EXPECT_FALSE(findText(income, session::gHospitalShortName + S("岚舟医保慢病门诊医保收入报表")).empty());
        EXPECT_FALSE(findTextContaining(income, S("日期:")).empty());
        const QStringList incomeSheet = sheetCellsOf([&] {
            press(Qt::Key_T, Qt::AltModifier);
            settle();
        });
        // Unlike the printed title, the sheet's title leaves out the name of the chosen centre.
        EXPECT_TRUE(incomeSheet.contains(session::gHospitalShortName + S("门诊医保收入报表"))) << incomeSheet.join(u'|').toStdString();
        press(Qt::Key_X, Qt::AltModifier);
        settle();

        // The Xiamen averages of card A: the department's doctor, then the total row.
        w = openWindow("Action_XMYBPJSTJ", "frmZYSF_XMYB_TJ0000");
        ASSERT_TRUE(w);
        grid = child<QTableView>(w, "DBGridEh1");
        EXPECT_TRUE(child<QRadioButton>(w, "RadioButton2")->isChecked());
        EXPECT_EQ(child<QStatusBar>(w, "StatusBar1")->findChild<QLabel*>()->text(), S("提示"));
        EXPECT_FALSE(child<QWidget>(w, "edFromTime")->isVisible());
        // The window opens with the other choice set. The space bar switches to card A, which
        // leaves patient 7901 and drops 7902, whose card kind is empty.
        child<QRadioButton>(w, "RadioButton1")->setFocus();
        press(Qt::Key_Space);
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        const int dept = rowOf(grid, "BMMC00", S("岚舟内科"));
        ASSERT_GE(dept, 0) << messages().join(u'\n').toStdString();
        EXPECT_EQ(cell(grid, dept, "ZWXM00"), S("岚舟医生"));
        EXPECT_EQ(cell(grid, dept, "CFS000"), S("1"));
        // The average is the fees over the count in CFS000: 120 / 1 = 120.00.
        EXPECT_EQ(cell(grid, dept, "PJS000"), S("120.00"));
        EXPECT_EQ(cell(grid, grid->model()->rowCount() - 1, "BMMC00"), S("合计"));
        press(Qt::Key_X, Qt::AltModifier);
        settle();

        // The special diseases of the centre: the reversal in red, left out when unticked; a
        // typed group reruns once the typing pauses.
        w = openWindow("Action_TJ_YBTSBZ", "frmMZSF_TSBZ00_TJ0000");
        ASSERT_TRUE(w);
        grid = child<QTableView>(w, "DBGridEh1");
        auto* centre = child<QComboBox>(w, "edYBMC00");
        typeInto(centre, S("岚舟医保慢病"));
        manualTimers->advanceMs(reports::TfrmMZSF_TSBZ00_TJ0000::TypingPauseMs);
        settle();
        // The settlement and its reversal are listed separately here. The first row is 7901002;
        // the second names it in CXJZDH and is drawn in red.
        ASSERT_EQ(grid->model()->rowCount(), 2) << messages().join(u'\n').toStdString();
        EXPECT_EQ(cell(grid, 0, "GHKS88"), S("7901002"));
        EXPECT_EQ(cell(grid, 0, "TSBZMC"), S("岚舟慢病"));
        EXPECT_EQ(cell(grid, 1, "CXJZDH"), S("7901002"));
        EXPECT_EQ(grid->model()->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        EXPECT_FALSE(grid->model()->index(0, 0).data(Qt::ForegroundRole).isValid());
        // A click on a column title sorts by it, a second click the other way.
        int totalColumn = -1;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (grid->model()->headerData(c, Qt::Horizontal, Qt::UserRole).toString() == S("XMHJ00"))
                totalColumn = c;
        ASSERT_GE(totalColumn, 0);
        const auto clickTitle = [&] {
            // The scrolling must come first: sectionViewportPosition is measured in the visible
            // part of the header, and a column out of view would put the click outside it.
            grid->scrollTo(grid->model()->index(0, totalColumn));
            QHeaderView* titles = grid->horizontalHeader();
            QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, QPoint(titles->sectionViewportPosition(totalColumn) + 4, titles->height() / 2));
            settle();
        };
        clickTitle();
        // Ascending order puts -50 before 50. The red has to move with the reversal, which shows
        // that the colour belongs to the record and not to the row number.
        EXPECT_EQ(cell(grid, 0, "CXJZDH"), S("7901002")) << "the reversal's negative total first";
        EXPECT_EQ(grid->model()->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        clickTitle();
        EXPECT_TRUE(cell(grid, 0, "CXJZDH").isEmpty());
        EXPECT_EQ(cell(grid, 1, "CXJZDH"), S("7901002"));
        // The box is ticked when the window opens, so the space bar unticks it. The list reruns at
        // once, with no typing pause to wait for, and keeps just settlement 7901002.
        child<QCheckBox>(w, "CBYCX")->setFocus();
        press(Qt::Key_Space);
        settle();
        ASSERT_EQ(grid->model()->rowCount(), 1);
        // The footer row sums what the grid lists.
        const printing::GridFooterRow* footer = qobject_cast<reports::ReportWindow*>(w)->DBGridEh1Footer;
        ASSERT_TRUE(footer && footer->isVisible());
        EXPECT_EQ(footer->footerText(S("GHRQ00")), S("合计"));
        // With one row listed, the footer's sum must equal that row's amount, in the same number
        // format.
        EXPECT_EQ(footer->footerText(S("XMHJ00")), cell(grid, 0, "XMHJ00")) << "as the grid shows its amounts";
        auto* group = child<QComboBox>(w, "CBTJLB");
        typeInto(group, S("农合"));
        EXPECT_EQ(grid->model()->rowCount(), 1) << "no statistic while the typing goes on";
        manualTimers->advanceMs(reports::TfrmMZSF_TSBZ00_TJ0000::TypingPauseMs);
        settle();
        EXPECT_EQ(grid->model()->rowCount(), 0);
        typeInto(group, S("全部"));
        manualTimers->advanceMs(reports::TfrmMZSF_TSBZ00_TJ0000::TypingPauseMs);
        settle();
        // Back on 全部 the list has one row and not two, because the reversals are still unticked
        // from before.
        ASSERT_EQ(grid->model()->rowCount(), 1);
        const QStringList diseases = sheetCellsOf([&] {
            press(Qt::Key_T, Qt::AltModifier);
            settle();
        });
        EXPECT_TRUE(diseases.contains(session::gHospitalShortName + S("岚舟医保慢病门诊医保特殊病种统计表")))
            << diseases.join(u'|').toStdString();
        press(Qt::Key_X, Qt::AltModifier);
        settle();
    });
}

// Checks two declarations: the outpatient summary per patient, and the register that adds
// outpatient and inpatient settlements. Fields of the register are read from line edits, whose
// amounts have no decimals.
TEST_F(InsuranceReportRoad, TheInsuranceOfficePreparesItsDeclarations)
{
    start(loginAs(S("5001"), S("5678")), [&] {
        // Per patient of fee class 3: visits, fees and today's account payments, the total first.
        QWidget* w = openWindow("Action_BB_YBYLFHZ", "frmMZSF_SHEYB0_BB0000");
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), S("省医保门诊医疗费汇总申报表"));
        auto* grid = child<QTableView>(w, "DBGridEh1");
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        // At least three rows: the total and the two patients. The demo's own patients of fee
        // class 3 may add more, so the test looks its patient up by name.
        ASSERT_GE(grid->model()->rowCount(), 3) << messages().join(u'\n').toStdString();
        EXPECT_EQ(cell(grid, 0, "BRXM00"), S(" 合计"));
        const int first = rowOf(grid, "BRXM00", S("岚舟甲"));
        ASSERT_GE(first, 1);
        EXPECT_EQ(cell(grid, first, "SL"), S("1"));
        EXPECT_EQ(cell(grid, first, "JE"), S("120.00"));
        // Just the 30 paid today through mode 8 counts. The 99 through the same mode is from the
        // day before, and today's 25 went through mode 3.
        EXPECT_EQ(cell(grid, first, "ZHZF"), S("30.00"));
        EXPECT_EQ(grid->model()->headerData(columnOf(grid, "ZHZF"), Qt::Horizontal).toString(), S("个人账户支付金额"));
        const report::Document listed = listPrint();
        EXPECT_FALSE(findText(listed, session::gHospitalShortName + S("省医保门诊医疗费汇总申报表")).empty());
        press(Qt::Key_X, Qt::AltModifier);
        settle();

        // The declaration register of one cashier: outpatient, inpatient and their sums.
        w = openWindow("Action_TJ_YLFYSQDJ", "FrmMZSF_YLFYSBDJB");
        ASSERT_TRUE(w);
        grid = child<QTableView>(w, "DBGrid1");
        pickByKeys(child<QComboBox>(w, "CbSFY000"), S("岚舟收费员"));
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        ASSERT_EQ(grid->model()->rowCount(), 2) << messages().join(u'\n').toStdString();
        const auto text = [&](const char* name) { return child<QLineEdit>(w, name)->text(); };
        // Outpatient figures of the cashier after the reversal: fund 100 + 40 - 40 = 100, own
        // share 20 + 10 - 10 = 20, together 120.
        EXPECT_EQ(text("EdMZTCZC"), S("100"));
        EXPECT_EQ(text("EDMZXJZC"), S("20"));
        EXPECT_EQ(text("EDMZZCXJ"), S("120"));
        EXPECT_EQ(text("EDZYTCZC"), S("400"));
        EXPECT_EQ(text("EDZYXJ"), S("500"));
        // The sums over both kinds: fund 100 + 400 = 500, and fees 120 + 500 = 620.
        EXPECT_EQ(text("EDTCZC"), S("500"));
        EXPECT_EQ(text("EDYLFYZJ"), S("620"));
        // Every insured family-ward line of the day, whoever settled it (the demo's among them).
        const std::optional<Money> ward = reports::familyWardFee(db(), db().serverNow().date(), db().serverNow().date());
        ASSERT_TRUE(ward.has_value());
        EXPECT_GE(*ward, Money::fromYuan(80));
        // Compared with the engine's own result, not with a fixed 80, because the demo's
        // family-ward lines count as well. The check above ensures that the fixture's 80 is at
        // least covered.
        EXPECT_EQ(text("EDJTBCFY"), ward->plainText());
        // The declarer from the employee look-up, opened by the space bar.
        child<QLineEdit>(w, "Edit17")->setFocus();
        press(Qt::Key_Space);
        settle();
        auto* lookup = child<QLineEdit>(w, "InputEditBDE1");
        EXPECT_TRUE(lookup->hasFocus());
        // Moving the focus to Button2 does two things: it lets the space bar press the export
        // button, and it takes the focus from the look-up, which is checked next.
        const QStringList sheet = sheetCellsOf([&] {
            child<QPushButton>(w, "Button2")->setFocus();
            press(Qt::Key_Space);
            settle();
        });
        EXPECT_FALSE(lookup->isVisible()) << "the look-up hides when it loses the focus";
        EXPECT_TRUE(sheet.contains(session::gHospitalShortName + S("医疗费用申报登记统计"))) << sheet.join(u'|').toStdString();
        EXPECT_TRUE(sheet.contains(S("住院支出")));
        press(Qt::Key_X, Qt::AltModifier);
        settle();
    });
}

// Covers the payments with their chart, the fees by kind, the month figures and the insured
// patients. The first window reruns after a typing pause; the other three are started with Alt+U.
TEST_F(InsuranceReportRoad, TheInsuranceOfficeQueriesPaymentsFeesAndAverages)
{
    start(loginAs(S("5001"), S("5678")), [&] {
        // The payments of the centre's type typed in: listed once the typing pauses, summed by mode.
        QWidget* w = openWindow("Action_TJ_YBZH", "frmZYSF_YBLBTJ");
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), S("医保支付情况查询"));
        auto* grid = child<QTableView>(w, "DBGridEh1");
        auto* graph = child<QToolButton>(w, "btnGraph");
        EXPECT_FALSE(graph->isEnabled());
        typeInto(child<QComboBox>(w, "edTJLB00"), S("岚舟医保"));
        EXPECT_EQ(grid->model()->rowCount(), 0) << "no statistic while the typing goes on";
        manualTimers->advanceMs(reports::RerunningReportWindow::TypingPauseMs);
        settle();
        // Only the payment with '79' in its card-number column is listed. The same patient's
        // account payment of 30 carries no type there and stays out. The status line gives each
        // mode's name, its sum and a closing blank.
        ASSERT_EQ(grid->model()->rowCount(), 1) << messages().join(u'\n').toStdString();
        EXPECT_EQ(cell(grid, 0, "DJH000"), S("7901201"));
        EXPECT_EQ(cell(grid, 0, "JFJE00"), S("25.00"));
        auto* status = child<QStatusBar>(w, "StatusBar1");
        EXPECT_EQ(status->findChild<QLabel*>()->text(), S("医保卡支付:25 "));
        EXPECT_TRUE(graph->isEnabled());
        typeInto(child<QComboBox>(w, "edTJLB00"), S("岚舟医保慢病"));
        manualTimers->advanceMs(reports::RerunningReportWindow::TypingPauseMs);
        settle();
        ASSERT_EQ(grid->model()->rowCount(), 1);
        EXPECT_EQ(cell(grid, 0, "ZFFSMC"), S("统筹支付"));
        EXPECT_EQ(status->findChild<QLabel*>()->text(), S("统筹支付:40 "));
        // The bars of the sums, saved as a bitmap and printed.
        QTemporaryDir dir;
        const QString bitmap = dir.filePath(S("chart.bmp"));
        // Recording starts before the chart opens, so that the print button inside it adds to
        // `printed`, which is counted after the dialog has closed.
        recordPrinting();
        nextModal([&](QDialog& d) {
            auto* chart = qobject_cast<reports::TFrmMZSF_Chart*>(&d);
            ASSERT_TRUE(chart);
            EXPECT_EQ(chart->windowTitle(), S("图表显示"));
            auto* bars = qobject_cast<QBarSeries*>(chart->chart()->series().value(0));
            ASSERT_TRUE(bars);
            ASSERT_EQ(bars->barSets().value(0)->count(), 1);
            EXPECT_DOUBLE_EQ(bars->barSets().value(0)->at(0), 40.0);
            // This handler is set inside the chart's own, since the file dialog opens on top of
            // the chart while that is still running. It must be in place before the save button is
            // pressed.
            nextModal([&](QDialog& save) {
                ASSERT_TRUE(qobject_cast<QFileDialog*>(&save));
                typeText(bitmap);
                press(Qt::Key_Return);
            });
            child<QPushButton>(chart, "btnSave")->setFocus();
            press(Qt::Key_Space);
            settle();
            child<QPushButton>(chart, "btnPrint")->setFocus();
            press(Qt::Key_Space);
            settle();
            press(Qt::Key_Escape);
        });
        graph->setFocus();
        press(Qt::Key_Space);
        settle();
        // A missing file also has size 0, so this one check covers both a save that did not happen
        // and an empty bitmap.
        EXPECT_GT(QFileInfo(bitmap).size(), 0) << bitmap.toStdString();
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_EQ(printed[0].pageCount(), 1);
        const report::Document listed = listPrint();
        EXPECT_FALSE(findText(listed, session::gHospitalShortName + S("门诊医保支付情况统计表")).empty());
        // A changed date closes the list: nothing left to print or draw.
        child<QWidget>(w, "edFromDate")->setFocus();
        press(Qt::Key_Down);
        settle();
        EXPECT_EQ(grid->model()->rowCount(), 0);
        EXPECT_FALSE(graph->isEnabled());
        press(Qt::Key_X, Qt::AltModifier);
        settle();

        // The fees of the centre's type by kind, the total in capitals, printed through the template.
        w = openWindow("Action_SF_YBBRYBB", "FrmMZSF_YBBRYBB");
        ASSERT_TRUE(w);
        grid = child<QTableView>(w, "DBGridEh1");
        pickByKeys(child<QComboBox>(w, "edYBLB00"), S("岚舟医保"));
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        ASSERT_EQ(grid->model()->rowCount(), 4) << messages().join(u'\n').toStdString();
        const int outpatient = rowOf(grid, "BMBH00", S("门诊费用"));
        ASSERT_GE(outpatient, 0);
        // Outpatient and inpatient fees stand in different columns, SFXM08 and SFXM13. Together
        // they make 120 + 500 = 620, the figure that ends the total line below.
        EXPECT_EQ(cell(grid, outpatient, "SFXM08"), S("120.00"));
        EXPECT_EQ(cell(grid, rowOf(grid, "BMBH00", S("住院费用")), "SFXM13"), S("500.00"));
        const QString totalLine = child<QLabel>(w, "LBzjedx")->text();
        EXPECT_TRUE(totalLine.startsWith(S(" 总金额："))) << totalLine.toStdString();
        EXPECT_TRUE(totalLine.endsWith(S(" ￥:620"))) << totalLine.toStdString();
        // Alt+T opens a preview in this window, where the windows before it wrote a sheet, hence
        // previewed() and not sheetCellsOf().
        const report::Document fees = previewed([] { press(Qt::Key_T, Qt::AltModifier); });
        EXPECT_FALSE(findText(fees, S("岚舟医保")).empty());
        EXPECT_FALSE(findText(fees, totalLine).empty());
        EXPECT_FALSE(findText(fees, S("门诊费用")).empty());
        press(Qt::Key_X, Qt::AltModifier);
        settle();

        // The centre's month figures: one visit (a special-disease visit reversed), its fees.
        w = openWindow("Action_SF_YBBRCJFY", "FrmMZSF_YBBRFY");
        ASSERT_TRUE(w);
        grid = child<QTableView>(w, "DBGridEhCfmx");
        EXPECT_FALSE(child<QPushButton>(w, "BtnTSDY")->isEnabled());
        pickByKeys(child<QComboBox>(w, "edYBLB00"), S("岚舟医保"));
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        ASSERT_EQ(grid->model()->rowCount(), 5) << messages().join(u'\n').toStdString();
        // The field of the current month, padded to two digits: March gives SFXM03, December
        // SFXM12. The byte array is kept in a variable because cell() takes a plain char pointer
        // into it.
        const QByteArray monthField = QStringLiteral("SFXM%1").arg(db().serverNow().date().month(), 2, 10, QLatin1Char('0')).toLatin1();
        EXPECT_EQ(cell(grid, 0, "YBMC00"), S("岚舟医保"));
        // Row 0 holds the visits, shown with decimals like the amounts, and row 1 the fees.
        EXPECT_EQ(cell(grid, 0, monthField.constData()), S("1.00"));
        EXPECT_EQ(cell(grid, 1, monthField.constData()), S("120.00"));
        const QStringList sheet = sheetCellsOf([&] {
            press(Qt::Key_T, Qt::AltModifier);
            settle();
        });
        EXPECT_TRUE(sheet.contains(session::gHospitalShortName + S("医保病人次均费用报表"))) << sheet.join(u'|').toStdString();
        press(Qt::Key_X, Qt::AltModifier);
        settle();

        // The insured patients of the centre: its sub-centre first, then its own type and the patients.
        w = openWindow("Action_BB_MZYBJSBB_NEW", "FrmZYSF_YBBRJS_RBBNEW");
        ASSERT_TRUE(w);
        grid = child<QTableView>(w, "DBGridEh1");
        auto* pages = child<QTabBar>(w, "pgc1");
        EXPECT_EQ(pages->currentIndex(), 3);
        EXPECT_FALSE(pages->isTabVisible(0));
        pickByKeys(child<QComboBox>(w, "edYBZXMC"), S("岚舟医保"));
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        // The opening page lists the sub-centre type 78, where 50 and -50 leave 0.00: a type that
        // nets to nothing still keeps its row.
        ASSERT_EQ(grid->model()->rowCount(), 1) << messages().join(u'\n').toStdString();
        EXPECT_EQ(cell(grid, 0, "BEIZHU"), S("岚舟医保"));
        EXPECT_EQ(cell(grid, 0, "GHRQ00"), S("岚舟医保慢病"));
        EXPECT_EQ(cell(grid, 0, "XMHJ00"), S("0.00"));
        pages->setFocus();
        // Turning the page with the arrow key is enough to fill the grid anew; Alt+U is not
        // pressed again. Page 2 holds the centre's own type, and one more step left the patients.
        press(Qt::Key_Left);
        settle();
        EXPECT_EQ(pages->currentIndex(), 2);
        ASSERT_EQ(grid->model()->rowCount(), 1);
        EXPECT_EQ(cell(grid, 0, "GHRQ00"), S("岚舟医保"));
        EXPECT_EQ(cell(grid, 0, "XMHJ00"), S("120.00"));
        EXPECT_EQ(cell(grid, 0, "YBXJ00"), S("100.00"));
        EXPECT_EQ(grid->model()->headerData(columnOf(grid, "BEIZHU"), Qt::Horizontal).toString(), S("中心类别"));
        press(Qt::Key_Left);
        settle();
        const int patient = rowOf(grid, "BRXM00", S("岚舟甲"));
        ASSERT_GE(patient, 0);
        EXPECT_EQ(cell(grid, patient, "XMHJ00"), S("120.00"));
        EXPECT_EQ(cell(grid, patient, "ZWXM00"), S("岚舟收费员"));
        const report::Document patients = previewed([&] {
            child<QPushButton>(w, "btn2")->setFocus();
            press(Qt::Key_Space);
        });
        EXPECT_FALSE(findText(patients, session::gHospitalShortName + S("(全部)岚舟医保门诊医保病人结算统计表")).empty());
        press(Qt::Key_X, Qt::AltModifier);
        settle();
    });
}

// Walks through the pages of one window with the centre chosen once. The same three settlements
// are grouped by sub-centre, listed singly, shown by invoice item and grouped by registration
// department.
TEST_F(InsuranceReportRoad, TheInsuranceOfficeReportsTheCentresSettlements)
{
    start(loginAs(S("5001"), S("5678")), [&] {
        QWidget* w = openWindow("Action_BB_YBSRMX", "frmZYSF_YBBRJS_RBB000");
        ASSERT_TRUE(w);
        auto* grid = child<QTableView>(w, "DBGridEh1");
        auto* pages = child<QTabBar>(w, "PageControl1");
        EXPECT_EQ(pages->currentIndex(), 0);
        pickByKeys(child<QComboBox>(w, "edYBZXMC"), S("岚舟医保"));
        EXPECT_EQ(child<QComboBox>(w, "edbrlbmc")->itemText(0), S("全部"));
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        // By centre, sub-centre and operator: the reversed sub-centre nets to nothing; the total last.
        ASSERT_EQ(grid->model()->rowCount(), 3) << messages().join(u'\n').toStdString();
        const int own = rowOf(grid, "FZXMC0", S("岚舟医保"));
        ASSERT_GE(own, 0);
        EXPECT_EQ(cell(grid, own, "XMHJ00"), S("120.00"));
        EXPECT_EQ(cell(grid, own, "GHKS03"), S("20.00"));
        EXPECT_EQ(cell(grid, own, "ZWXM00"), S("岚舟收费员"));
        EXPECT_EQ(cell(grid, rowOf(grid, "FZXMC0", S("岚舟医保慢病")), "XMHJ00"), S("0.00"));
        EXPECT_EQ(cell(grid, 2, "GHRQ00"), S("合计"));
        EXPECT_EQ(cell(grid, 2, "XMHJ00"), S("120.00"));
        // The settlement list: each settlement, the patients counted under it.
        pages->setFocus();
        // QTabBar's arrow keys skip hidden tabs, so the four steps count visible pages only. The
        // tab's title is checked because the index alone would not show which page was reached.
        for (int i = 0; i < 4; ++i)
            press(Qt::Key_Right);
        settle();
        EXPECT_EQ(pages->tabText(pages->currentIndex()), S("病人结算汇总表")) << "the maternity page has no tab";
        ASSERT_EQ(grid->model()->rowCount(), 3);
        EXPECT_GE(rowOf(grid, "JZDH00", S("7901003")), 0);
        EXPECT_EQ(cell(grid, rowOf(grid, "JZDH00", S("7901002")), "TSBZMC"), S("岚舟慢病"));
        // Three settlements but two patients: 7902 has both the settlement and its reversal and is
        // counted once.
        EXPECT_EQ(child<QLabel>(w, "listFooter")->text(), S("合 计(共2人)"));
        EXPECT_FALSE(child<QPushButton>(w, "BtnPrint")->isEnabled());
        // The first settlement's day list from the workstation's template.
        QString dayList;
        // This preview is a TFormRpPreview, which previewed() does not accept, so it gets a
        // handler of its own. `dayList` becomes "shown" only if the dialog opened and its document
        // contains the day list's heading.
        nextModal([&](QDialog& preview) {
            auto* p = qobject_cast<printing::TFormRpPreview*>(&preview);
            ASSERT_TRUE(p);
            dayList = findTextContaining(p->document(), S("门诊费用日清单")).empty() ? QString() : S("shown");
            press(Qt::Key_Escape);
        });
        child<QPushButton>(w, "Btn_DYQD")->setFocus();
        press(Qt::Key_Space);
        settle();
        EXPECT_EQ(dayList, S("shown"));
        pages->setFocus();
        // By invoice item: the same settlements under the item page's titles.
        press(Qt::Key_Right);
        settle();
        ASSERT_EQ(grid->model()->rowCount(), 3);
        EXPECT_EQ(grid->model()->headerData(columnOf(grid, "BRXM00"), Qt::Horizontal).toString(), S("病人姓名"));
        // By registration department: one visit left of the three settlements.
        press(Qt::Key_Right);
        settle();
        ASSERT_EQ(grid->model()->rowCount(), 1);
        EXPECT_EQ(cell(grid, 0, "FZXMC0"), S("岚舟内科"));
        // The visits net as the money does: 1 + 1 - 1 = 1, beside 120 + 50 - 50 = 120.
        EXPECT_EQ(cell(grid, 0, "GHKS54"), S("1"));
        EXPECT_EQ(cell(grid, 0, "XMHJ00"), S("120.00"));
        const QStringList sheet = sheetCellsOf([&] {
            press(Qt::Key_T, Qt::AltModifier);
            settle();
        });
        EXPECT_TRUE(sheet.contains(S("岚舟内科"))) << sheet.join(u'|').toStdString();
        EXPECT_TRUE(sheet.contains(session::gHospitalShortName + S("(全部)门诊病人结算按挂号科室统计"))) << sheet.join(u'|').toStdString();
        press(Qt::Key_X, Qt::AltModifier);
        settle();
    });
}

} // namespace
} // namespace his::test
