// The site options of the income windows: the outpatient income report opens on yesterday at
// one site, the department daily report without "显示全部项目" at another.
#include "platform/core/Text.h"
#include "platform/registry/Registry.h"
#include "reports/IncomeDay.h"
#include "printing/ui/GridReport.h"
#include "reports/ui/IncomeReportWindows.h"
#include "reports/ui/ReportWindow.h"
#include "session/LoginValues.h"
#include "support/Fixtures.h"
#include "support/PageAssert.h"
#include "support/Stations.h"
#include "printing/ui/TfrmMZSF_PreviewSFRBB.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>
#include <gtest/gtest.h>

namespace his::reports {
namespace {

class IncomeWindowsTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        seedIncomeDay(db());
        db::SaveScope save(db());
        save.exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, FLAG00, YYID00) VALUES (9403, '站点科', '1', '940317')"));
        save.commit();
    }
    std::unique_ptr<ReportWindow> open(const char* className)
    {
        std::unique_ptr<ReportWindow> w(qobject_cast<ReportWindow*>((*registry().findWindow(S(className)))(nullptr)));
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        return w;
    }
    // The statistic over the seeded day, run by the window's own button.
    static void runDay(ReportWindow& w)
    {
        w.edFromDate->setDate(QDate(2026, 12, 14));
        w.edToDate->setDate(QDate(2026, 12, 14));
        w.edFromTime->setTime(QTime(0, 0));
        w.edToTime->setTime(QTime(23, 59, 59));
        w.BtnQuery->click();
    }
    // The first shown column whose field starts with `field`.
    static int columnOf(const ReportWindow& w, const QString& field)
    {
        const QAbstractItemModel* m = w.DBGridEh1->model();
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal, Qt::UserRole).toString().startsWith(field) && !w.DBGridEh1->isColumnHidden(c))
                return c;
        return -1;
    }
};

TEST_F(IncomeWindowsTest, TheOutpatientIncomeReportOpensOnYesterdayAtItsSite)
{
    const QDate today = db().serverNow().date();
    for (const auto& [dept, day] : {std::pair{qint64(9403), today.addDays(-1)}, std::pair{qint64(0), today}}) {
        session::gDepartmentId = dept;
        const auto w = open("TfrmMZSF_MZSR00_BB");
        EXPECT_EQ(w->edFromDate->date(), day) << dept;
        EXPECT_EQ(w->edToDate->date(), day) << dept;
    }
    session::gDepartmentId = 0;
}

TEST_F(IncomeWindowsTest, TheDepartmentDailyReportShowsEveryItemExceptAtItsSite)
{
    for (const auto& [site, every] : {std::pair{"970517", false}, std::pair{"000001", true}}) {
        session::gHospitalId = S(site);
        const auto w = open("TfrmZYSF_KDBQ00_RBB000");
        EXPECT_EQ(w->check(S("CBQBXM"))->isChecked(), every) << site;
    }
    session::gHospitalId.clear();
}

TEST_F(IncomeWindowsTest, TheItemStatisticsOpensItsGridFilterOnTheItemNameOnly)
{
    const auto w = open("TfrmZYSF_ZYKSXM_BB");
    runDay(*w);
    ASSERT_GT(w->DBGridEh1->model()->rowCount(), 0);
    int filters = 0;
    dialogs.drive([&](QDialog& d) {
        ++filters;
        return int(d.result());
    });
    // A double-click makes the cell current, then says so.
    const auto doubleClick = [&](int column) {
        const QModelIndex at = w->DBGridEh1->model()->index(0, column);
        w->DBGridEh1->setCurrentIndex(at);
        emit w->DBGridEh1->doubleClicked(at);
    };
    const int department = columnOf(*w, S("SFXM")), item = columnOf(*w, S("XMMC00"));
    ASSERT_GE(department, 0);
    ASSERT_GE(item, 0);
    doubleClick(department);
    EXPECT_EQ(filters, 0);
    doubleClick(item);
    EXPECT_EQ(filters, 1);
}

TEST_F(IncomeWindowsTest, TheDailyReportsListPrintTakesTwoColumnsAPageWhereTheSiteAsks)
{
    const auto w = open("TfrmZYSF_KDBQ00_RBB000");
    runDay(*w);
    ASSERT_GT(w->DBGridEh1->model()->rowCount(), 0);
    for (const auto& [value, columns] : {std::pair{"N", 1}, std::pair{"Y", 2}, std::pair{"", 1}}) {
        test::setSystemParameter(db(), "SF_MZKSSRRBBSFSLDY", value);
        const auto form = w->listPrintForm();
        EXPECT_EQ(form->report().columns, columns) << value;
        const report::Document doc = form->prepare();
        ASSERT_FALSE(doc.pages.empty());
        // The title once on the first page, whatever the columns.
        EXPECT_EQ(test::pageTexts(doc.pages[0]).filter(S("门诊科室收入日报表")).size(), 1) << value;
        // Each column as wide as half the band.
        EXPECT_NEAR(form->report().columnWidthMm() * columns, form->report().bandWidthMm(), 1e-9) << value;
    }
}

TEST_F(IncomeWindowsTest, APeriodChangeDisablesTheDailyReportsPrintButtons)
{
    const auto w = open("TfrmZYSF_KDBQ00_RBB000");
    runDay(*w);
    ASSERT_GT(w->DBGridEh1->model()->rowCount(), 0);
    ASSERT_TRUE(w->BtnPrint->isEnabled());
    // A fee-kind click closes the result and leaves the buttons as they were.
    QTest::mouseClick(w->radio(S("Ra_zf")), Qt::LeftButton);
    EXPECT_EQ(w->DBGridEh1->model()->rowCount(), 0);
    EXPECT_TRUE(w->BtnPrint->isEnabled());
    EXPECT_TRUE(w->btnTSPrint->isEnabled());
    runDay(*w);
    w->edToDate->setDate(QDate(2026, 12, 15));
    EXPECT_EQ(w->DBGridEh1->model()->rowCount(), 0);
    EXPECT_FALSE(w->BtnPrint->isEnabled());
    EXPECT_FALSE(w->btnTSPrint->isEnabled());
    runDay(*w);
    ASSERT_TRUE(w->BtnPrint->isEnabled());
    w->combo(S("edZXKSMC"))->setCurrentIndex(1);
    EXPECT_FALSE(w->BtnPrint->isEnabled());
}

// With SF_MZKSXMTJBLKSBH naming the internal department, the second-level item list print keeps
// that department's column and puts the other department's amounts under "门诊", below the
// title, the period and the unit.
TEST_F(IncomeWindowsTest, TheItemStatisticsListPrintKeepsTheNamedDepartmentAndMergesTheRestIntoOutpatient)
{
    {
        db::SaveScope save(db());
        save.exec(S("INSERT INTO BM_YYHSXM (BH0000, HXXMMC, HSXMID, HSXMMC) VALUES ('0201', '影像', 201, '影像'), "
                    "('0501', '针灸治疗', 501, '针灸治疗')"));
        save.exec(S("INSERT INTO BM_YYHSXMMX (SFXMID, BH0000) VALUES (8001, '0201'), (8002, '0501')"));
        save.commit();
    }
    test::setSystemParameter(db(), "SF_MZKSXMTJBLKSBH", "701");
    const auto w = open("TfrmZYSF_ZYKSXM_BB");
    QComboBox* kind = w->combo(S("edXMLB"));
    ASSERT_GE(kind->findText(S("二级核算项目")), 0);
    kind->setCurrentIndex(kind->findText(S("二级核算项目")));
    runDay(*w);
    test::setSystemParameter(db(), "SF_MZKSXMTJBLKSBH", "");
    ASSERT_EQ(w->DBGridEh1->model()->rowCount(), 3);
    // What "打印(&P)" previews: the grid report of the window's print settings.
    auto* items = qobject_cast<TfrmZYSF_ZYKSXM_BB*>(w.get());
    ASSERT_TRUE(items);
    printing::TfrmMZSF_PreviewSFRBB form;
    printing::FillGridReport(form, items->listParam());
    const report::Document doc = form.prepare();
    ASSERT_FALSE(doc.pages.empty());
    const QStringList texts = test::pageTexts(doc.pages[0]);
    const std::string all = texts.join(u'|').toStdString();
    EXPECT_FALSE(test::findTextContaining(doc, S("门诊科室")).empty()) << all;
    EXPECT_EQ(texts.filter(S("项目报表")).size(), 1) << all;
    EXPECT_FALSE(test::findText(doc, S("日期:2026-12-14 00:00:00 至 2026-12-14 23:59:59")).empty()) << all;
    EXPECT_FALSE(test::findText(doc, S("单位: 元")).empty()) << all;
    // The heading: the kept department and "门诊" after the total, never the merged department.
    const int heading = int(texts.indexOf(S("项目名称")));
    ASSERT_GE(heading, 0) << all;
    EXPECT_EQ(texts.mid(heading, 4), (QStringList{S("项目名称"), S("合计"), S("内科"), S("门诊")})) << all;
    EXPECT_TRUE(test::findText(doc, S("外科")).empty()) << all;
    // CT: 100.00 + 10.00 in the internal department; acupuncture 30.00 there and 50.00 in the
    // surgery, under "门诊"; the drug line of the surgery counts on the total line only.
    const QStringList body = texts.mid(heading + 4, 12);
    EXPECT_EQ(body, (QStringList{S("影像"), S("110.00"), S("110.00"), S("0.00"), S("针灸治疗"), S("80.00"), S("30.00"), S("50.00"),
                                 S(" 总 计"), S("197.00"), S("140.00"), S("57.00")}))
        << all;
}

} // namespace
} // namespace his::reports
