// The report centre's window and the pages of its layouts.
#include "platform/core/Text.h"
#include "platform/report/Preview.h"
#include "platform/report/ReportError.h"
#include "session/LoginValues.h"
#include "slips/ui/ReportLayout.h"
#include "slips/ui/TFrmBB_FORM.h"
#include "support/Fixtures.h"
#include "support/PageAssert.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace his::slips {
namespace {

using test::findText;

// Row i gets the number 9000 + i, the name 病人i and the amount 2.50, so the checks can be worked
// out from the count: 20 rows end at 9020 and add up to 50.00.
db::ResultSet visitRows(int count)
{
    db::ResultSet rows(QStringList{S("GHH000"), S("BRXM00"), S("GHJE00")});
    for (int i = 1; i <= count; ++i)
        rows.append({db::Value(QString::number(9000 + i)), db::Value(S("病人%1").arg(i)), db::Value(Money::fromDouble(2.5))});
    return rows;
}

// Brackets take a column of the rows, a name from the parameter row, a SUM over a column, or the
// page numbers. The title names no band and reads its [GHH000] from the first row.
const char* const BandedLayout = R"({"paper": {"widthMm": 210, "lengthMm": 100}, "margins": {"leftMm": 10, "topMm": 10},
  "objects": [
    {"name": "Title", "x": 0, "y": 0, "w": 190, "h": 8, "text": "[医院名称]挂号明细 制表:[员工姓名] 首行:[GHH000]"},
    {"name": "H1", "band": "header", "x": 0, "y": 0, "w": 40, "h": 6, "text": "挂号号"},
    {"name": "D1", "band": "detail", "x": 0, "y": 0, "w": 40, "h": 6, "text": "[GHH000]"},
    {"name": "D2", "band": "detail", "x": 40, "y": 0, "w": 40, "h": 6, "text": "[BRXM00]/[员工姓名]"},
    {"name": "Sum", "band": "summary", "x": 0, "y": 0, "w": 80, "h": 6, "text": "合计 [SUM:GHJE00]"},
    {"name": "Page", "band": "footer", "x": 0, "y": 0, "w": 80, "h": 6, "text": "第[PAGE]页 共[PAGES]页"}]})";

TEST(ReportLayout, BandsPrintTheRowsTheParameterDataAndTheSums)
{
    // The first list holds the names and the second their values, matched by position: [员工姓名]
    // prints 张敏.
    const ReportParamRow params{{S("员工姓名"), S("医院名称")}, {S("张敏"), S("岚舟一院")}};
    const report::Document d = buildReportDocument(S(BandedLayout), S("挂号明细"), visitRows(20), params);
    ASSERT_GE(d.pageCount(), 2);   // 20 rows of 6 mm do not fit 100 mm
    EXPECT_EQ(findText(d, S("岚舟一院挂号明细 制表:张敏 首行:9001")).size(), 1u);
    EXPECT_EQ(findText(d, S("9020")).size(), 1u);
    // One detail text mixes a column that changes with the row and a parameter that stays the
    // same.
    EXPECT_EQ(findText(d, S("病人1/张敏")).size(), 1u);
    EXPECT_EQ(findText(d, S("合计 50.00")).size(), 1u);
    // The total belongs on page 1 already, so the expected text takes it from the finished
    // document and not from a fixed number.
    EXPECT_EQ(findText(d, S("第1页 共%1页").arg(d.pageCount())).size(), 1u);
}

TEST(ReportLayout, AReportWithoutALayoutListsItsColumnsAndABrokenOneShowsNothing)
{
    // With no layout text the report still prints its title, the column names and the rows.
    const report::Document d = buildReportDocument(QString(), S("清单"), visitRows(2), {});
    EXPECT_EQ(findText(d, S("清单")).size(), 1u);
    EXPECT_EQ(findText(d, S("BRXM00")).size(), 1u);
    EXPECT_EQ(findText(d, S("病人2")).size(), 1u);
    EXPECT_THROW(buildReportDocument(S("{not a layout"), S("x"), visitRows(1), {}), report::ReportError);
    // This one is valid JSON, but its band is not a known one; that too must throw and not drop
    // the object quietly.
    EXPECT_THROW(buildReportDocument(S(R"({"objects": [{"name": "A", "band": "side", "text": "x"}]})"), S("x"), visitRows(1), {}),
                 report::ReportError);
}

// Seeds one report group with one report that the operator may see, and a patient whose name
// contains a quote.
class ReportCentreWindow : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db::SaveScope save(db());
        // The right to the report runs over three rows: operator 1001 is in G1, G1 has module 0@7,
        // and that module stands for report 7. The doubled quote in O''Neil is SQL escaping; the
        // stored name has one.
        for (const char* sql : {"INSERT INTO BB_MBLX00 (MBLX00, MBMC00, MBBH00) VALUES ('1', '统计', 1)",
                                "INSERT INTO BB_FR3BB0 (BBID00, BBNAME, ZT0000, MBLX00, BBBH00, SQLLX0) VALUES ('7', '病人清单', '0', '1', 1, '0')",
                                "INSERT INTO XT_XTMK00 (XTDM00, MKDM00, MKNBMC, BZ0000) VALUES ('0', '0@7', '0@7', '1')",
                                "INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('0', 'G1', '0@7')",
                                "INSERT INTO XT_YHZB00 (YGBH00, ZBDM00) VALUES (1001, 'G1')",
                                "INSERT INTO BM_BRXXB0 (BRID00, BRXM00) VALUES (1, 'O''Neil')",
                                "INSERT INTO BB_SQL000 (BBID00, XH0000, SQL000) VALUES ('7', 1, 'SELECT BRID00, BRXM00 FROM BM_BRXXB0 WHERE BRXM00 = :XM')",
                                "INSERT INTO BB_CSMX00 (BBID00, XH0000, WBXH00, CSMC00, CSWBMC, CSBJLX, CSZLX0, SFXTCS, SFBT00) "
                                "VALUES ('7', 1, 1, 'XM', '姓名', 1, 1, '0', 'Y')"})
            save.exec(S(sql));
        save.commit();
        // Must equal the YGBH00 seeded above, which ties the operator to the group holding the
        // right.
        session::gOperatorId = 1001;
    }
};

TEST_F(ReportCentreWindow, AnEmptyRequiredValueIsAskedForAndAQuotedNameFindsItsRow)
{
    TFrmBB_FORM w;
    w.show();
    ASSERT_EQ(w.Treereport->topLevelItemCount(), 1);
    QTreeWidgetItem* group = w.Treereport->topLevelItem(0);
    // A group is not a report, so nothing can be run yet.
    w.ChooseNode(group, false);
    EXPECT_FALSE(w.btnOK->isEnabled());
    w.ChooseNode(group->child(0), false);
    EXPECT_EQ(w.currentReportId(), S("7"));
    EXPECT_EQ(TFrmBB_FORM::stateIcon(group->child(0)), 3);
    ASSERT_TRUE(w.btnOK->isEnabled());
    // The field is made when the report is chosen, so it can only be found by its object name.
    auto* name = w.findChild<QLineEdit*>(S("param1"));
    ASSERT_TRUE(name);

    // Queued before the click, because the message box is answered while BtnOKClick is still
    // running.
    dialogs.answer(Answer::Ok);
    w.BtnOKClick();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.last().text, S("请输入正确的值!"));

    // Pasted into the SQL text, this quote would end the literal; finding the row shows that the
    // value reaches :XM whole.
    name->setText(S("O'Neil"));
    dialogs.drive([](QDialog& preview) {
        auto* p = qobject_cast<report::PreviewDialog*>(&preview);
        EXPECT_TRUE(p && !findText(p->view().document(), S("O'Neil")).empty());
        return int(QDialog::Rejected);
    });
    w.BtnOKClick();
    // The checks on the preview sit inside the handler, so this proves that the preview opened and
    // they ran.
    EXPECT_EQ(dialogs.pending(), 0);

    // Choosing the group again takes the report's controls away.
    w.ChooseNode(group, false);
    EXPECT_FALSE(w.btnOK->isEnabled());
    EXPECT_EQ(TFrmBB_FORM::stateIcon(group->child(0)), 0);
}

} // namespace
} // namespace his::slips
