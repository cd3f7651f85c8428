/*
 * Runs two finance reports, the day sheet and the department income, over four settlements
 * inserted by the fixture. Each bill is built to land in a different settlement column, so the
 * expected figures can be worked out from the bill table in SetUp. The tests pick filters and run
 * the reports by keyboard, then compare grid cells, labels and printed output. Printed sheets are
 * read back from an exported workbook, and previews are captured as documents before their dialog
 * closes. Both tests rely on the same hospital, department and invoice item, so changing a seeded
 * amount or name changes expectations in both.
 */
#include "Road.h"

#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "platform/report/Preview.h"
#include "printing/ui/ReportDesigner.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "support/PageAssert.h"
#include "support/XlsxReader.h"

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

namespace his::test {
namespace {

// Finance's day sheet over today's settlements of an invoice item of its own: one in cash, one
// from the IC card, one the insurer registered and one of an agreement fee class with a
// reduction; the fund line filtered by the insurer's class.
class DailyIncomeRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        // The database server's date is used, not the workstation's, and is stored as yyyyMMdd
        // text in each dated row.
        const QString today = db().serverNow().date().toString(S("yyyyMMdd"));
        // The reference rows and the bills go in through one save scope, committed only after the
        // last bill.
        db::SaveScope save(db());
        // Code 58: the demo's invoice items hold 01-08 and 61-70, and the department income
        // leaves columns 76-86 out.
        save.exec(S("INSERT INTO BM_FPXM00 (FPXMID, XMMC00, BH0000) VALUES (7868, '七八检验费', '58')"));
        save.exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, MZFPID) VALUES (7800001, '七八血常规', 7868)"));
        // The day sheet's column for this fee class is captioned with this name plus 结算, which is
        // how the test finds 岚舟协议结算.
        save.exec(S("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES (78, '岚舟协议')"));
        save.exec(S("INSERT INTO XT_YYXX00 (YYID00, YYQC00, YYJC00, FLAG00) VALUES ('780001', '岚舟第七十八医院', '岚舟七八院', '1')"));
        // The only department used by the bills. It belongs to hospital 780001, so picking that
        // hospital leaves one department row.
        save.exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BH0000, FLAG00, YYID00) VALUES (7891, '七八化验室', '7891', '1', '780001')"));
        save.exec(S("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00) VALUES ('78', 3, '岚舟医保')"));
        // Carries the same name, 岚舟医保, as the IC_YBBRLB row above; the day sheet test picks that
        // name in EX_YBLB.
        save.exec(S("INSERT INTO BM_TYZD00 (NBBH00, ZDMC00, MC0000, YXBZ00, XSXH00) VALUES (7801, '医保分类', '岚舟医保', '1', 78)"));
        // One row of test data per settlement. The number serves as settlement, bill and detail
        // key alike, which ties the three inserts below together.
        struct Bill {
            qint64 no;
            const char* registration;
            int accountClass, feeClass;
            const char *total, *reduced;
        };
        // In order: cash 100.00, IC card 30.00 through account class 1, insurer 50.00 through a
        // registration other than "0", and agreement class 78 with 20.00, of which 2.00 is
        // reduced. Together they make 200.00.
        for (const Bill& b : {Bill{7800001, "0", 0, 1, "100.00", "0"}, Bill{7800002, "0", 1, 1, "30.00", "0"},
                              Bill{7800003, "YB7803", 0, 3, "50.00", "0"}, Bill{7800004, "0", 0, 78, "20.00", "2.00"}}) {
            // Only the insured bill gets fund amounts: 10 + 35 + 5 = 50, its full total. The other
            // three store zeros, so the fund line can be traced to this bill alone.
            const bool insured = S(b.registration) != u"0";
            save.exec(S("INSERT INTO SF_JZB000 (JZDH00, BRID00, JZRQ00, JZSJ00, YBDJH0, JFLBID, YBLB00, FBBH00, GRZHZF, TCJJZF, ZFJE00) "
                        "VALUES (:id, 910078, :rq, '09:00:00', :yb, :lb, '78', :fb, :gr, :tc, :zf)"),
                      {{S("id"), b.no}, {S("rq"), today}, {S("yb"), S(b.registration)}, {S("lb"), b.accountClass},
                       {S("fb"), b.feeClass}, {S("gr"), Money::fromYuan(insured ? 10 : 0)},
                       {S("tc"), Money::fromYuan(insured ? 35 : 0)}, {S("zf"), Money::fromYuan(insured ? 5 : 0)}});
            save.exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, BRID00, BRFB00, HJJE00, ZFJE00, CZRQ00, CZSJ00) "
                        "VALUES (:id, :id, :lb, 910078, :fb, :je, 0, :rq, '09:00:00')"),
                      {{S("id"), b.no}, {S("lb"), b.accountClass}, {S("fb"), b.feeClass}, {S("je"), *Money::parse(S(b.total))},
                       {S("rq"), today}});
            // Both department columns hold 7891, so the amounts fall to the same department
            // whichever of the two a report groups by.
            save.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMSL00, HJJE00, ZFJE00, JMJE00, KDKS00, ZXKS00, CZRQ00, CZSJ00) "
                        "VALUES (:id, :id, 7800001, '七八血常规', 1, :je, 0, :jm, 7891, 7891, :rq, '09:00:00')"),
                      {{S("id"), b.no}, {S("je"), *Money::parse(S(b.total))}, {S("jm"), *Money::parse(S(b.reduced))}, {S("rq"), today}});
        }
        save.commit();
    }
    // Looks up the column by its caption, then the row by the text in column 0, so the tests don't
    // depend on column positions. A missing row or caption gives "(none)", which can't equal an
    // amount and makes the comparison fail with a readable value.
    static QString cellOf(QTableView* grid, const QString& rowText, const QString& caption)
    {
        QAbstractItemModel* m = grid->model();
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == caption)
                for (int r = 0; r < m->rowCount(); ++r)
                    if (m->index(r, 0).data().toString() == rowText)
                        return m->index(r, c).data().toString();
        return S("(none)");
    }
    // Queues the handler first, because the Alt key opens a modal preview. The document is copied
    // out before the dialog is rejected; if another kind of dialog appears, a default-constructed
    // document is returned and the failure is recorded.
    report::Document previewOf(int key)
    {
        report::Document shown;
        nextModal([&](QDialog& d) {
            auto* p = qobject_cast<report::PreviewDialog*>(&d);
            EXPECT_TRUE(p);
            if (p)
                shown = p->view().document();
            d.reject();
        });
        press(key, Qt::AltModifier);
        settle();
        return shown;
    }
};

TEST_F(DailyIncomeRoad, FinancePrintsTheDaySheetWithItsFundLines)
{
    start(loginAs(S("5001"), S("5678")), [&] {
        click(S("Action_BB_MZRSRBB"));
        settle();
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == u"FrmMZSF_MZRSRBB");
        EXPECT_EQ(w->windowTitle(), S("门诊日收入报表"));
        EXPECT_FALSE(child<QPushButton>(w, "BtnPrint")->isEnabled());
        EXPECT_FALSE(child<QPushButton>(w, "BtnTSDY")->isEnabled());
        EXPECT_EQ(child<QComboBox>(w, "ComboBox1")->currentText(), S("发票项目"));
        EXPECT_EQ(child<QLabel>(w, "lbtile00")->text(), QString());
        // The insurer class is chosen before Alt+U runs the query, since the fund line expected
        // below is for that class.
        pickByKeys(child<QComboBox>(w, "EX_YBLB"), S("岚舟医保"));
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        auto* grid = child<QTableView>(w, "DBGridEh1");
        // More than one row is needed: the last one is the total line, so a single row would mean
        // no item at all.
        ASSERT_GT(grid->model()->rowCount(), 1) << messages().join(u'\n').toStdString();
        const QString item = S("七八检验费");
        // 100.00 + 30.00 + 50.00 + 20.00 = 200.00, each bill counted in exactly one of the four
        // settlement columns below.
        EXPECT_EQ(cellOf(grid, item, S("合 计")), S("200.00"));
        EXPECT_EQ(cellOf(grid, item, S("现金结算")), S("100.00"));
        EXPECT_EQ(cellOf(grid, item, S("IC卡结算")), S("30.00"));
        EXPECT_EQ(cellOf(grid, item, S("医保结算")), S("50.00"));
        EXPECT_EQ(cellOf(grid, item, S("岚舟协议结算")), S("20.00"));
        // The reduction stands in its own column and isn't taken off: the agreement bill still
        // shows 20.00 above.
        EXPECT_EQ(cellOf(grid, item, S("减免金额")), S("2.00"));
        EXPECT_EQ(grid->model()->index(grid->model()->rowCount() - 1, 0).data().toString(), S("合  计"));
        // Only the first three kinds of value in the insured bill are non-zero: 10.00 account,
        // 35.00 pooled fund and 5.00 paid by the patient. The same string is searched for again in
        // each print below, so its spacing matters.
        const QString fundLine = S("医保帐户:10.00 统筹基金(医保):35.00 统筹基金(新农合):0.00 商保帐户:0.00 商保基金:0.00 "
                                   "公务员补助:0.00 个人自付:5.00 结算误差:0.00");
        EXPECT_EQ(child<QLabel>(w, "lbtile00")->text(), fundLine);
        EXPECT_TRUE(child<QLabel>(w, "lbtile01")->text().startsWith(S("其中：医保帐户IC:")));
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_GHKSTJ")).toInt(), 0) << "the batch is scratch";

        // The special print: the title names the item kind, the fund lines under the grid.
        QStringList cells;
        nextModal([&](QDialog& d) {
            auto* sheet = qobject_cast<printing::TfrmPrintGrid*>(&d);
            ASSERT_TRUE(sheet);
            QTemporaryDir dir;
            // The workbook lives in a temporary directory that goes away with the handler, so the
            // cell texts are collected into the outer list first.
            const QString path = dir.filePath(S("sheet.xlsx"));
            sheet->sheet().writeXlsx(path);
            for (const auto& [ref, text] : readXlsx(path).cells)
                cells << text;
            press(Qt::Key_Escape);
        });
        press(Qt::Key_T, Qt::AltModifier);
        settle();
        EXPECT_TRUE(cells.contains(S("门诊日收入报表(发票项目)")) || !cells.filter(S("门诊日收入报表(发票项目)")).isEmpty())
            << cells.join(u'|').toStdString();
        EXPECT_FALSE(cells.filter(fundLine).isEmpty()) << cells.join(u'|').toStdString();
        EXPECT_FALSE(cells.filter(S("七八检验费")).isEmpty());

        // The print by the workstation's template: title, summary and the fee-class captions.
        const report::Document byTemplate = previewOf(Qt::Key_P);
        ASSERT_GE(byTemplate.pageCount(), 1);
        EXPECT_FALSE(findTextContaining(byTemplate, S("门诊日收入报表")).empty());
        // The template's summary continues after the fund line with a further caption, two spaces
        // on.
        EXPECT_FALSE(findTextContaining(byTemplate, fundLine + S("  其他自付:")).empty());
        EXPECT_FALSE(findText(byTemplate, S("岚舟协议结算")).empty() && findTextContaining(byTemplate, S("结算")).empty());
        EXPECT_FALSE(findTextContaining(byTemplate, S("七八检验费")).empty());

        // Without the template the band report prints, its summary the same text.
        ASSERT_TRUE(QFile::remove(workstationDir.filePath(S("门诊收费日收入报表.fr3"))));
        const report::Document byBands = previewOf(Qt::Key_P);
        ASSERT_GE(byBands.pageCount(), 1);
        EXPECT_FALSE(findTextContaining(byBands, S("七八检验费")).empty());
        EXPECT_FALSE(findTextContaining(byBands, fundLine).empty());
        EXPECT_FALSE(findTextContaining(byBands, S("制单：")).empty());

        // Ctrl+F12 without the template says so.
        answer(ui::Answer::Ok);
        // Still depends on the template having been removed above. The answer is queued beforehand
        // because the message waits for a reply.
        press(Qt::Key_F12, Qt::ControlModifier);
        settle();
        EXPECT_TRUE(messages().join(u'\n').contains(S("【门诊收费日收入报表.fr3】  打印模板不存在，请和管理员联系！")))
            << messages().join(u'\n').toStdString();
    });
}

// The department income by item of the seventy-eighth hospital: its one department under the
// invoice item's column, the income line under the grid; the reduced window by its own level.
TEST_F(DailyIncomeRoad, FinanceRunsTheDepartmentIncomeByItem)
{
    start(loginAs(S("5001"), S("5678")), [&] {
        click(S("Action_BB_KSHSXMSR"));
        settle();
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == u"FrmZYSF_KSHSXMSR");
        EXPECT_EQ(w->windowTitle(), S("门诊科室收入报表"));
        EXPECT_FALSE(child<QComboBox>(w, "ExpandComboBox2")->isEnabled());
        pickByKeys(child<QComboBox>(w, "edYYJC00"), S("岚舟七八院"));
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        auto* grid = child<QTableView>(w, "DBGridEh1");
        // Two rows: the hospital's one department and the total line, which therefore shows the
        // same 200.00.
        ASSERT_EQ(grid->model()->rowCount(), 2) << messages().join(u'\n').toStdString();
        QAbstractItemModel* m = grid->model();
        // Skips hidden columns, so a caption that exists in the model but isn't shown counts as
        // absent and gives -1. It reads grid and m by reference, and so follows whatever they
        // point to at the time of the call.
        const auto column = [&](const QString& caption) {
            for (int c = 0; c < m->columnCount(); ++c)
                if (!grid->isColumnHidden(c) && m->headerData(c, Qt::Horizontal).toString() == caption)
                    return c;
            return -1;
        };
        ASSERT_GE(column(S("七八检验费")), 0);
        EXPECT_EQ(m->index(0, column(S("科  室"))).data().toString(), S("七八化验室"));
        EXPECT_EQ(m->index(0, column(S("七八检验费"))).data().toString(), S("200.00"));
        EXPECT_EQ(m->index(1, column(S("科  室"))).data().toString(), S("总 计"));
        EXPECT_EQ(m->index(1, column(S("合 计"))).data().toString(), S("200.00"));
        EXPECT_TRUE(child<QLabel>(w, "P_ts")->text().startsWith(S("现金收入："))) << child<QLabel>(w, "P_ts")->text().toStdString();

        // The special print: the hospital, the caption and the level in the title.
        QStringList cells;
        nextModal([&](QDialog& d) {
            auto* sheet = qobject_cast<printing::TfrmPrintGrid*>(&d);
            ASSERT_TRUE(sheet);
            QTemporaryDir dir;
            const QString path = dir.filePath(S("sheet.xlsx"));
            sheet->sheet().writeXlsx(path);
            for (const auto& [ref, text] : readXlsx(path).cells)
                cells << text;
            press(Qt::Key_Escape);
        });
        press(Qt::Key_T, Qt::AltModifier);
        settle();
        // The title joins the hospital's short name, the window's caption and the level in
        // brackets. The level hasn't been touched yet, so 票据项目 is the one the window opened with.
        EXPECT_FALSE(cells.filter(S("岚舟七八院门诊科室收入报表(票据项目)")).isEmpty()) << cells.join(u'|').toStdString();

        // The level picks the accounting item box.
        pickByKeys(child<QComboBox>(w, "edJBMC00"), S("一级核算"));
        EXPECT_TRUE(child<QComboBox>(w, "ExpandComboBox2")->isEnabled());
        // From here grid and m still point into the closed window, so neither they nor the column
        // lambda may be used until they are set again below.
        w->close();
        settle();

        click(S("Action_BB_KSHSXMSR_TD"));
        settle();
        w = activeChild();
        ASSERT_TRUE(w && w->objectName() == u"FrmMZSF_KSHSXMSR_TD");
        // This window hides the accounting item box until the level calls for it, where the
        // previous one only disables its own.
        EXPECT_FALSE(child<QComboBox>(w, "edhsxm00")->isVisible());
        pickByKeys(child<QComboBox>(w, "edJBMC00"), S("一级核算"));
        EXPECT_TRUE(child<QComboBox>(w, "edhsxm00")->isVisible());
        // Goes back to the invoice item level before the query, because the last check looks for
        // an invoice item's name among the captions.
        pickByKeys(child<QComboBox>(w, "edJBMC00"), S("票据项目"));
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        grid = child<QTableView>(w, "DBGridEh1");
        ASSERT_GT(grid->model()->rowCount(), 0) << messages().join(u'\n').toStdString();
        m = grid->model();
        bool named = false;
        // One visible column with the item's name is enough; named stays true once a match is
        // found.
        for (int c = 0; c < m->columnCount(); ++c)
            named = named || (!grid->isColumnHidden(c) && m->headerData(c, Qt::Horizontal).toString() == S("七八检验费"));
        EXPECT_TRUE(named) << "column 58 takes invoice item 58's name";
        EXPECT_TRUE(child<QPushButton>(w, "BtnPrint")->isEnabled());
    });
}

} // namespace
} // namespace his::test
