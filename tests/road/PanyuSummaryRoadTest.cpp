#include "Road.h"

#include "demo/schemes/PanyuSummaryDemoData.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/report/Preview.h"
#include "schemes/ui/PanyuSettlementSlipWindows.h"
#include "schemes/ui/PanyuSummaryWindows.h"
#include "support/EmployeeBridgeStandIn.h"
#include "support/PageAssert.h"
#include "support/ResidentBridgeStandIn.h"
#include "templates/ui/TFrm_Tpl_Preview.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

namespace his::test {
namespace {

// Insurance staff at month end: a residents' chronic-disease summary made at the centre from
// the 报表 menu, its rows shown, exported to the sheet window, its declaration sheet previewed and
// the summary cancelled; then a settled chemotherapy visit's slip found by its visit number and
// printed through its template.
class PanyuSummaryRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        recordPrinting();
    }
    // Reads one grid column from top to bottom. A null grid gives an empty list and a cell without
    // an item an empty string, so either shows up as a failed comparison and not as a crash.
    static QStringList column(QTableWidget* grid, int c)
    {
        QStringList out;
        for (int r = 0; grid && r < grid->rowCount(); ++r)
            out << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
        return out;
    }
};

TEST_F(PanyuSummaryRoad, AChronicSummaryIsMadeFetchedExportedPrintedAndCancelled)
{
    ASSERT_TRUE(installResidentBridge(S("[FN:2201]\nJJYWH=PY2026121401\n") + schemes::panyuSummaryBridgeDemoScript()));
    start(loginAs(S("1001"), S("1234")), [&] {
        auto* w = qobject_cast<schemes::TfrmMZSF_PYJMMMXMFYHZXX*>(openWindow("Action_BB_PYJMMMXMFYHZXX", "frmMZSF_PYJMMMXMFYHZXX"));
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), S("番禺居民(门慢)项目费用汇总信息"));
        EXPECT_EQ(w->pgc1->tabText(0), S("医疗费用申报表"));
        // The demo data may already hold summaries, so later checks count from this number: one
        // more after the making, the same again after the cancelling.
        const int before = w->dbgrd1->rowCount();
        EXPECT_EQ(before > 0, w->btnPrint->isEnabled());

        // The cut-off date typed into the input box; 2201, 2302 and 2303 at the centre.
        const QString today = db().serverNow().date().toString(S("yyyyMMdd"));
        // Queued before the click, because the input box opens while the click is being handled.
        // The same string is then looked for in the ledger line.
        dialogs.type(today);
        QTest::mouseClick(w->btn2201, Qt::LeftButton);
        settle();
        ASSERT_EQ(w->dbgrd1->rowCount(), before + 1) << messages().join(u'\n').toStdString();
        // The bridge answers PY2026121401, twelve characters; the first ten, PY20261214, are what
        // the sheet, the preview and the final count look for.
        EXPECT_EQ(w->currentNumber(), S("PY20261214")) << "the newest first, cut to ten characters";
        // value(0) gives an empty string when no 2201 line was recorded, so a call that was not
        // made fails here instead of reading past the end of the list.
        EXPECT_TRUE(residentBridgeLines("HNBridge.ledger", S("2201|")).value(0).contains(S("|JZLB=12|TJLB=3|TJJZRQ=") + today + S("|")));
        EXPECT_EQ(column(w->dbgrdSBB, 0), (QStringList{S("高血压"), S("糖尿病"), S("高血压小计"), S("糖尿病小计"), S("合计")}));
        EXPECT_EQ(column(w->dbgrdSBB, 5).last(), S("350.00"));
        EXPECT_EQ(w->dbgrdMXB->rowCount(), 2);
        EXPECT_TRUE(w->btnPrint->isEnabled() && w->btnCXJJYWH->isEnabled() && w->btnSBBMXB->isEnabled());

        // The declaration page exported to the sheet window.
        const auto cells = sheetCellsOfNextModal();
        // cells was arranged before the click and is filled from the modal window, so it is read
        // only after the click and settle have finished.
        QTest::mouseClick(w->btnTSDY, Qt::LeftButton);
        settle();
        const QString sheet = cells->join(u'|');
        EXPECT_TRUE(sheet.contains(S("广州市番禺区医疗保险定点医疗机构医疗费月结算申报表（门诊指定慢性病）(城居医保)"))) << sheet.toStdString();
        EXPECT_TRUE(sheet.contains(S("交接业务号:PY20261214")));
        EXPECT_TRUE(sheet.contains(S("统筹记帐金额合计：大写：叁佰伍拾元整,小写：￥350.00元")));

        // The declaration sheet in its preview.
        report::Document shown;
        // The document is copied into shown while the preview is open, since the dialog has been
        // closed by the time the text is searched.
        nextModal([&shown](QDialog& d) {
            auto* p = qobject_cast<report::PreviewDialog*>(&d);
            ASSERT_TRUE(p);
            shown = p->view().document();
            press(Qt::Key_Escape);
        });
        QTest::mouseClick(w->btnPrint, Qt::LeftButton);
        settle();
        EXPECT_EQ(findText(shown, S("申请拨付金额合计（大写）：叁佰伍拾元整")).size(), 1u);
        EXPECT_EQ(findText(shown, S("交接业务号：PY20261214")).size(), 1u);
        EXPECT_EQ(findText(shown, S("制表人：张敏")).size(), 1u);

        // Cancelled at the centre and here.
        answer(ui::Answer::Ok);
        QTest::mouseClick(w->btnCXJJYWH, Qt::LeftButton);
        settle();
        // Only the end is compared, because a logged message carries other text before the bar.
        EXPECT_TRUE(messages().last().endsWith(S("|取消费用汇总统计成功！"))) << messages().last().toStdString();
        EXPECT_EQ(w->dbgrd1->rowCount(), before);
        // Counting in the table proves that the stored summary is gone, not only its line in the
        // grid.
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_MMXMHZ WHERE JJYWH = 'PY20261214'")).toInt(), 0);
        QTest::mouseClick(w->btnClose, Qt::LeftButton);
        settle();
    });
}

TEST_F(PanyuSummaryRoad, AChecksSlipIsFoundByItsVisitNumberAndPrinted)
{
    {
        // A chemotherapy check settled last week.
        db::SaveScope save(db());
        // The amounts agree with each other, 200 = 140 + 60, and MT970001 is the number the test
        // types into the window.
        save.exec(S("INSERT INTO SF_PYYBDJ (JZDH00, PJZJLH, CXZT00, BRID00, BRXM00, PYWLSH, PJSYWH, PZJE00, SBZFJE, ZFJE00, TJRQ00, "
                    "TJSJ00, JZLB00, JCXMLB) VALUES (9720001, 'MT970001', '1', 800681, '郭番禺', '8720001', 'MS970001', 200, 140, 60, "
                    ":day, '10:00:00', '22', '1')"),
                  {{S("day"), db().serverNow().date().addDays(-7).toString(S("yyyyMMdd"))}});
        // The commit and the end of this block close the save before the program starts, so the
        // window can find the row.
        save.commit();
    }
    start(loginAs(S("1001"), S("1234")), [&] {
        auto* w = qobject_cast<schemes::TfrmMZSF_FHLJCYBJSD*>(openWindow("Action_BB_FHLJCYBJSD", "frmMZSF_FHLJCYBJSD"));
        ASSERT_TRUE(w);
        EXPECT_FALSE(w->btnPrint->isEnabled());
        w->edtJZJLH->setFocus();
        typeText(S("MT970001"));
        QTest::mouseClick(w->btnCX, Qt::LeftButton);
        settle();
        ASSERT_EQ(w->dbrgrdPY->rowCount(), 1) << messages().join(u'\n').toStdString();
        EXPECT_TRUE(w->btnPrint->isEnabled());
        // The cast to a reference throws for another kind of dialog, so the checks cannot run
        // against the wrong window.
        nextModal([](QDialog& window) {
            auto& preview = dynamic_cast<templates::TFrm_Tpl_Preview&>(window);
            ASSERT_EQ(preview.document().pageCount(), 1);
            EXPECT_EQ(findText(preview.document(), S("番禺医保门特结算单")).size(), 1u);
            EXPECT_EQ(findText(preview.document(), S("MT970001")).size(), 1u);
            press(Qt::Key_Escape);
        });
        QTest::mouseClick(w->btnPrint, Qt::LeftButton);
        settle();
        EXPECT_FALSE(db().inSave());
        QTest::mouseClick(w->btnExit, Qt::LeftButton);
        settle();
    });
}

} // namespace
} // namespace his::test
