#include "Road.h"

#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "platform/report/Preview.h"
#include "printing/ui/GridLayouts.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "reports/ui/TFormZYSF_SetParams.h"
#include "session/LoginValues.h"
#include "support/PageAssert.h"
#include "support/XlsxReader.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

namespace his::test {
namespace {

// Finance's income reports over today's charges of two departments of the seventh hospital,
// and the accounting items' order set once for every accounting-item report.
class IncomeReportRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        const QString today = db().serverNow().date().toString(S("yyyyMMdd"));
        db::SaveScope save(db());
        save.exec(S("INSERT INTO XT_YYXX00 (YYID00, YYQC00, YYJC00, FLAG00) VALUES ('760001', '岚舟第七医院', '岚舟七院', '1')"));
        save.exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BH0000, FLAG00, YYID00) VALUES (7691, '七院内科', '7691', '1', '760001'), "
                    "(7692, '七院外科', '7692', '1', '760001')"));
        save.exec(S("INSERT INTO BM_FPXM00 (FPXMID, XMMC00, BH0000) VALUES (76, '七院检查费', '76'), (77, '七院治疗费', '77')"));
        save.exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, MZFPID) VALUES (7600001, '七院CT', 76), (7600002, '七院针灸', 77)"));
        save.exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, CZRQ00, CZSJ00) VALUES (7600001, 0, 0, :d, '09:00:00'), "
                    "(7600002, 0, 1, :d, '10:00:00')"),
                  {{S("d"), today}});
        const std::tuple<qint64, qint64, int, int, int> lines[] = {
            {7600001, 7600001, 7691, 120, 100}, {7600001, 7600002, 7692, 40, 40}, {7600002, 7600002, 7691, 60, 60}};
        qint64 id = 7600000;
        for (const auto& [bill, item, dept, total, self] : lines)
            save.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, ZXKS00, HJJE00, ZFJE00, JZJE00, JMJE00, CZRQ00, CZSJ00) "
                        "VALUES (:b, :id, :xm, :ks, :hj, :zf, :jz, 0, :d, '09:00:00')"),
                      {{S("b"), bill}, {S("id"), ++id}, {S("xm"), item}, {S("ks"), dept}, {S("hj"), Money::fromYuan(total)},
                       {S("zf"), Money::fromYuan(self)}, {S("jz"), Money::fromYuan(total - self)}, {S("d"), today}});
        save.exec(S("DELETE FROM BM_PARAMS"));
        for (const auto& [code, name, order] : {std::tuple{"Q1", "七院化验", 3}, std::tuple{"Q2", "七院放射", 1}, std::tuple{"Q3", "七院理疗", 2}})
            save.exec(S("INSERT INTO BM_YYHSXM (BH0000, HXXMMC, HSXMID, HSXMMC, XSXLH0) VALUES (:c, :n, :o, :n, :o)"),
                      {{S("c"), S(code)}, {S("n"), S(name)}, {S("o"), order}});
        save.commit();
    }
    QWidget* open(const char* action, const char* objectName)
    {
        mainWindow()->activateWindow();
        click(S(action));
        settle();
        QWidget* w = activeChild();
        if (w && w->objectName() == S(objectName))
            return w;
        ADD_FAILURE() << action << " opened no " << objectName;
        return nullptr;
    }
    static void pickByKeys(QComboBox* list, const QString& text)
    {
        list->setFocus();
        const int target = list->findText(text);
        ASSERT_GE(target, 0) << text.toStdString();
        while (list->currentIndex() > target)
            press(Qt::Key_Up);
        while (list->currentIndex() < target)
            press(Qt::Key_Down);
        settle();
    }
    static QString cell(QTableView* grid, int row, int column) { return grid->model()->index(row, column).data().toString(); }
    QStringList sheetTexts(const std::function<void()>& trigger)
    {
        QStringList cells;
        nextModal([&](QDialog& d) {
            auto* w = qobject_cast<printing::TfrmPrintGrid*>(&d);
            ASSERT_TRUE(w);
            QTemporaryDir dir;
            const QString path = dir.filePath(S("sheet.xlsx"));
            w->sheet().writeXlsx(path);
            for (const auto& [ref, text] : readXlsx(path).cells)
                cells << text;
            press(Qt::Key_Escape);
        });
        trigger();
        return cells;
    }
};

TEST_F(IncomeReportRoad, FinanceRunsTheDepartmentIncomeSummaryAndOrdersTheAccountingItems)
{
    start(loginAs(S("5001"), S("5678")), [&] {
        QWidget* w = open("Action_TJ_MZSR", "frmMZSF_MZSR00_RBB000");
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), S("门诊科室收入汇总报表"));
        auto* grid = child<QTableView>(w, "DBGridEh1");
        EXPECT_FALSE(child<QPushButton>(w, "BtnPrint")->isEnabled());
        pickByKeys(child<QComboBox>(w, "edYYJC00"), S("岚舟七院"));
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        ASSERT_EQ(grid->model()->rowCount(), 3) << messages().join(u'\n').toStdString();
        EXPECT_EQ(cell(grid, 0, 1), S("七院内科"));
        EXPECT_EQ(cell(grid, 0, 2), S("180.00"));
        EXPECT_EQ(cell(grid, 2, 0), S("合计"));
        EXPECT_EQ(cell(grid, 2, 2), S("220.00"));
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_YYSFTJ")).toInt(), 0) << "the batch is rolled back";

        // Cash only, the self-paid part: the titles take both.
        pickByKeys(child<QComboBox>(w, "edZFLBMC"), S("现金"));
        child<QRadioButton>(w, "Ra_zf")->setFocus();
        press(Qt::Key_Space);
        settle();
        EXPECT_EQ(grid->model()->rowCount(), 0) << "a changed criterion closes the result";
        press(Qt::Key_U, Qt::AltModifier);
        settle();
        ASSERT_EQ(grid->model()->rowCount(), 3);
        EXPECT_EQ(cell(grid, 0, 2), S("100.00"));
        const QString title = S("岚舟七院门诊科室(现金)收入汇总报表(自付)");

        report::Document listed;
        nextModal([&](QDialog& preview) {
            auto* p = qobject_cast<report::PreviewDialog*>(&preview);
            ASSERT_TRUE(p);
            listed = p->view().document();
            press(Qt::Key_Escape);
        });
        press(Qt::Key_P, Qt::AltModifier);
        settle();
        EXPECT_FALSE(findText(listed, title).empty());
        EXPECT_FALSE(findTextContaining(listed, S("统计时间:")).empty());
        EXPECT_FALSE(findText(listed, S("七院检查费")).empty());

        const QStringList special = sheetTexts([&] {
            press(Qt::Key_V, Qt::AltModifier);
            settle();
        });
        EXPECT_TRUE(special.contains(title)) << special.join(u'|').toStdString();
        EXPECT_TRUE(special.contains(S("七院外科")));
        const QStringList exported = sheetTexts([&] {
            child<QPushButton>(w, "btnExcel")->setFocus();
            press(Qt::Key_Space);
            settle();
        });
        EXPECT_TRUE(exported.contains(S("制表人: ") + session::gOperatorName + S("   制表时间:")
                                      + db().serverNow().date().toString(S("yyyy-MM-dd"))))
            << exported.join(u'|').toStdString();

        nextModal([&](QDialog& chooser) {
            EXPECT_EQ(chooser.windowTitle(), S("设置选项"));
            press(Qt::Key_Escape);
        });
        press(Qt::Key_O, Qt::AltModifier);
        settle();
        press(Qt::Key_X, Qt::AltModifier);
        settle();
        EXPECT_FALSE(activeChild() && activeChild()->objectName() == S("frmMZSF_MZSR00_RBB000"));

        // The accounting items' order: rebuilt from the dictionary on opening, 化验 moved to the top.
        nextModal([&](QDialog& d) {
            auto* dialog = qobject_cast<reports::TFormZYSF_SetParams*>(&d);
            ASSERT_TRUE(dialog);
            EXPECT_EQ(d.windowTitle(), S("核算项目次序设置"));
            QListWidget* list = dialog->ListBox2;
            // The demo's two slip items have no display order: they come last.
            ASSERT_EQ(list->count(), 5);
            EXPECT_EQ(list->item(0)->text(), S("七院放射(Q2)"));
            EXPECT_EQ(list->item(2)->text(), S("七院化验(Q1)"));
            list->setFocus();
            press(Qt::Key_Home);
            press(Qt::Key_Down);
            press(Qt::Key_Down);
            EXPECT_EQ(list->currentRow(), 2);
            dialog->SpeedButton7->setFocus();
            press(Qt::Key_Space);
            EXPECT_EQ(list->item(0)->text(), S("七院化验(Q1)"));
            EXPECT_EQ(list->currentRow(), 0);
            press(Qt::Key_Q, Qt::AltModifier);
        });
        click(S("Action_ZH_HSTJXM"));
        settle();
        QStringList order;
        for (const db::Row& r : db().query(S("SELECT XLH000, BH0000 FROM BM_PARAMS ORDER BY XLH000")))
            order << r.str(u"XLH000") + u'=' + r.str(u"BH0000");
        EXPECT_EQ(order, (QStringList{S("01=Q1"), S("02=Q2"), S("03=Q3"), S("04=HY01"), S("05=ZS01")}));

        // Cancel after a move leaves the order.
        nextModal([&](QDialog& d) {
            auto* dialog = qobject_cast<reports::TFormZYSF_SetParams*>(&d);
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->ListBox2->item(0)->text(), S("七院化验(Q1)"));
            dialog->ListBox2->setFocus();
            press(Qt::Key_Home);
            dialog->SpeedButton8->setFocus();
            press(Qt::Key_Space);
            press(Qt::Key_X, Qt::AltModifier);
        });
        click(S("Action_ZH_HSTJXM"));
        settle();
        EXPECT_EQ(db().queryValue(S("SELECT BH0000 FROM BM_PARAMS WHERE XLH000 = '01'")).toString(), S("Q1"));
    });
}

} // namespace
} // namespace his::test
