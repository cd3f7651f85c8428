// The template preview window and the printing routines: page ranges, the page box, deposit
// receipts with their reprint marks, the record first page and the parameter window's controls.
#include "templates/ui/TFrm_Tpl_ParamValue.h"
#include "templates/ui/TFrm_Tpl_Preview.h"
#include "templates/ui/TemplatePrinting.h"

#include "platform/core/Text.h"
#include "printing/ui/LayoutForm.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "slips/ui/DepositSlipPrinting.h"
#include "support/Fixtures.h"
#include "support/PageAssert.h"
#include "support/Stations.h"
#include "templates/TemplateSeed.h"
#include "templates/engine/TemplateRules.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <functional>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimeEdit>
#include <gtest/gtest.h>

namespace his::templates {
namespace {

using test::TemplateSeed;

// Nothing reaches a printer: the output is replaced by a function that keeps the documents in
// printed, where the tests read them.
class TemplateWindows : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The function holds a pointer to this fixture, so it has to be taken away again before
        // the fixture goes.
        printing::setPrintOutput([this](const report::Document& d, const report::PrintJob& job) {
            printed.push_back(d);
            return report::PrintOutcome{job.printerName, {}};
        });
    }
    void TearDown() override
    {
        // Removed before the base class tears down, so no later test prints into a fixture that is
        // gone.
        printing::setPrintOutput({});
        DbTest::TearDown();
    }
    // A template of one page per row numbered by the page.
    void pageTemplate(int no)
    {
        TemplateSeed s(db(), no);
        s.header({{S("F_WIDTH"), 100}, {S("F_HEIGHT"), 100}, {S("F_DATASRC"), S("1")}});
        s.edit({{S("F_SEQUENCE"), 1}, {S("F_FIELD"), S("XT_PAGE")}, {S("F_LEFT"), 10}, {S("F_TOP"), 10},
                {S("F_WIDTH"), 300}, {S("F_HEIGHT"), 60}});
    }
    // Draws count pages into the window. It loads template 90, so pageTemplate(90) must have run
    // before.
    void pages(TFrm_Tpl_Preview& w, int count)
    {
        db::ResultSet rs(QStringList{S("N")});
        for (int i = 1; i <= count; ++i)
            rs.append({qint64(i)});
        // The rows are handed over before the template is loaded, and the loop below draws a page
        // for each of them.
        w.Template().MainData = TemplateData(S("rows"), {}, rs);
        // A failed assertion leaves this helper only; the calling test goes on with a window that
        // has no pages.
        ASSERT_TRUE(w.LoadTemplate(S("4"), 90));
        w.SetPaperSize(100, 100);
        w.BeginDoc();
        int column = 0, row = 0;
        for (; !w.Template().MainData.eof(); w.Template().MainData.next())
            w.RenderRecord(column, row, false);
        w.EndDoc();
    }
    // With pageTemplate each page carries a single text, its own number, so this list shows which
    // pages were printed and in what order.
    QStringList pagesPrinted() const
    {
        QStringList out;
        for (const report::Document& d : printed)
            for (const report::Page& p : d.pages)
                for (const report::TextItem* t : p.texts())
                    out << t->text;
        return out;
    }
    // Stores a patient, the deposit 17 and template 70, whose label shows the reprint mark and
    // whose edit shows the patient's name.
    void deposit()
    {
        db::SaveScope save(db());
        save.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00) VALUES (501, 'BL501', '黄丽')"));
        save.exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00) VALUES (17, 501, 1, 100)"));
        save.commit();
        TemplateSeed s(db(), 70);
        s.header({{S("F_WIDTH"), 100}, {S("F_HEIGHT"), 60}, {S("F_DATASRC"), S("1")}});
        // The label has both a caption and a field, to tell whether the mark column or the caption
        // is printed.
        s.label({{S("F_SEQUENCE"), 1}, {S("F_CAPTION"), S("标记")}, {S("F_FIELD"), S("SFBD00")}, {S("F_LEFT"), 10},
                 {S("F_TOP"), 10}, {S("F_WIDTH"), 300}, {S("F_HEIGHT"), 60}});
        s.edit({{S("F_SEQUENCE"), 2}, {S("F_FIELD"), S("BRXM00")}, {S("F_LEFT"), 10}, {S("F_TOP"), 100},
                {S("F_WIDTH"), 300}, {S("F_HEIGHT"), 60}});
        session::chargeParameters.slips.yjjdgs0 = S("0");
        // This must be the number the template was seeded with above, as the receipt finds its
        // template through this parameter.
        session::chargeParameters.slips.printyjjpjzdy = 70;
        session::chargeParameters.operatorPrinting.printDepositSlipDirect = S("");
    }
    // The values go by position, not by name. The ninth is the number of the deposit stored by
    // deposit(), the tenth the serial that the tests vary.
    QStringList receipt(const char* serial)
    {
        return {S("现金"), S("黄丽"), S("BL501"), S("100"), QString(), QString(), QString(), QString(), S("17"),
                S(serial), S("100"), QString(), S("0")};
    }
    std::vector<report::Document> printed;
};

// The window prints the range that the page rules work out from the typed text, and an empty range
// prints nothing at all.
TEST_F(TemplateWindows, ChosenPagesPrintWithinTheDocument)
{
    pageTemplate(90);
    struct Case {
        const char* typed;
        int pageCount;
        std::vector<int> printedPages;
    };
    const Case cases[] = {{"5-", 7, {5, 6, 7}}, {"0-99", 3, {1, 2, 3}}, {"7-3", 9, {}}, {"2", 3, {2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Emptied for each case, since documents are appended and would otherwise add up.
        printed.clear();
        TFrm_Tpl_Preview w;
        pages(w, c.pageCount);
        ASSERT_EQ(w.document().pageCount(), c.pageCount);
        // The driver is set up before the action is triggered, because the dialog runs inside
        // trigger() and has to be answered from there.
        dialogs.drive([&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), S("指定打印页码范围"));
            // The typed range counts only when this choice is selected.
            d.findChild<QRadioButton*>(S("rbRange"))->setChecked(true);
            d.findChild<QLineEdit*>(S("edtRange"))->setText(S(c.typed));
            return int(QDialog::Accepted);
        });
        w.actPrintRange->trigger();
        QStringList expected;
        for (int p : c.printedPages)
            expected << S("第%1页").arg(p);
        // A printed page keeps the number it has in the whole document: "5-" of 7 prints pages
        // showing 5, 6 and 7, not 1 to 3.
        EXPECT_EQ(pagesPrinted(), expected);
    }
}

// Typed pages are taken over when the box loses the focus, and the box then shows the page really
// chosen.
TEST_F(TemplateWindows, ThePageBoxKeepsToThePages)
{
    pageTemplate(90);
    TFrm_Tpl_Preview w;
    pages(w, 3);
    struct Case {
        const char* typed;
        int page;
    };
    for (const Case& c : {Case{"0", 1}, Case{"abc", 1}, Case{"9", 3}, Case{"2", 2}}) {
        SCOPED_TRACE(c.typed);
        w.edtPage->setText(S(c.typed));
        QFocusEvent out(QEvent::FocusOut);
        // sendEvent delivers the event at once, so the result can be checked on the next line
        // without running an event loop.
        QApplication::sendEvent(w.edtPage, &out);
        EXPECT_EQ(w.currentPage(), c.page);
        EXPECT_EQ(w.edtPage->text(), QString::number(c.page));
    }
    // From the last page, "next" has nowhere to go and must stay on 3.
    w.actLast->trigger();
    w.actNext->trigger();
    EXPECT_EQ(w.currentPage(), 3);
}

// The steps share global flags, so their order matters: each one sets what it needs on top of what
// the step before has left.
TEST_F(TemplateWindows, ADepositReceiptCarriesItsReprintMarks)
{
    deposit();
    slips::PrintDepositReceipt(receipt("7170001"));
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_TRUE(pagesPrinted().contains(S("黄丽")));
    EXPECT_FALSE(pagesPrinted().contains(S("补打:")));
    EXPECT_FALSE(pagesPrinted().contains(S("标记"))) << "the column replaces the caption";

    // Reprinted from the deposit query window.
    printed.clear();
    // The serial is the same as before, so the mark comes from this flag alone.
    gDepositReprintActive = S("Y");
    slips::PrintDepositReceipt(receipt("7170001"));
    EXPECT_TRUE(pagesPrinted().contains(S("补打:")));

    // A receipt reprinted with the audit mark set: "稽核", once.
    printed.clear();
    // Switched off again, so that the next mark can only come from the serial and the audit
    // parameter.
    gDepositReprintActive = S("N");
    session::chargeParameters.numberBooks.paramPjjhpjsfyzsfpqf = S("Y");
    // The prefix 补打 in the serial is what marks this receipt as a reprint.
    slips::PrintDepositReceipt(receipt("补打7170001"));
    EXPECT_TRUE(pagesPrinted().contains(S("稽核")));
    // The mark must not stick: after the print the flag is back at N, and the plain serial below
    // prints without it although the audit parameter is still on.
    EXPECT_EQ(gDepositSlipReprint, S("N"));
    printed.clear();
    slips::PrintDepositReceipt(receipt("7170001"));
    EXPECT_FALSE(pagesPrinted().contains(S("稽核")));
    EXPECT_TRUE(pagesPrinted().contains(S("黄丽")));
}

// When the template cannot be read, the user sees the error and nothing is printed.
TEST_F(TemplateWindows, ATemplateThatCannotBeReadStopsWithItsError)
{
    // The schema role of PostgreSQL may not take a table away; the rule is the same on both.
    if (db().backend() == db::Backend::Postgres)
        GTEST_SKIP() << "a template table cannot be renamed by the schema role";
    deposit();
    // One template table out of reach for the test.
    auto rename = [this](const char* from, const char* to) {
        db::SaveScope save(db());
        db().execDdl(S("ALTER TABLE %1 RENAME TO %2").arg(S(from), S(to)));
        save.commit();
    };
    rename("T_CTLDATE", "T_CTLDATE_AWAY");
    // The destructor gives the table its name back even if an assertion leaves the test early;
    // otherwise later tests would miss the table.
    struct Back {
        std::function<void()> run;
        ~Back() { run(); }
    } back{[&] { rename("T_CTLDATE_AWAY", "T_CTLDATE"); }};
    // Queued before the call, as the message appears while the receipt is being printed.
    dialogs.answer(Answer::Ok);
    slips::PrintDepositReceipt(receipt("7170001"));
    EXPECT_TRUE(printed.empty());
    ASSERT_FALSE(dialogs.shown().empty());
    EXPECT_EQ(dialogs.shown().front().caption, S("模版"));
    EXPECT_TRUE(dialogs.shown().front().text.startsWith(S("打印模版读取失败：")));
}

// The template number comes from a system parameter, and the page is shown in the preview instead
// of being printed.
TEST_F(TemplateWindows, TheRecordFirstPagePreviewsThroughItsTemplate)
{
    {
        db::SaveScope save(db());
        // Two patients are stored, so the page shows that the one with the given number was
        // picked.
        save.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00) VALUES (501, 'BL501', '黄丽', '女'), "
                    "(502, 'BL502', '李四', '男')"));
        save.commit();
    }
    TemplateSeed s(db(), 71);
    s.header({{S("F_WIDTH"), 100}, {S("F_HEIGHT"), 60}, {S("F_DATASRC"), S("1")}});
    // The brackets name no column and are joined as text, giving 黄丽(女).
    s.edit({{S("F_SEQUENCE"), 1}, {S("F_FIELD"), S("BRXM00||(||BRXB00||)")}, {S("F_LEFT"), 10}, {S("F_TOP"), 10},
            {S("F_WIDTH"), 600}, {S("F_HEIGHT"), 60}});
    test::setSystemParameter(db(), "SF_PRINTBLSYZDY", "71");
    QStringList shown;
    // The pages are read while the preview is open, since the window is out of reach once the call
    // returns. If another dialog appeared, the cast to a reference would throw.
    dialogs.drive([&](QDialog& d) {
        auto& w = dynamic_cast<TFrm_Tpl_Preview&>(d);
        for (const report::Page& p : w.document().pages)
            for (const report::TextItem* t : p.texts())
                shown << t->text;
        return int(QDialog::Rejected);
    });
    PrintMedicalRecordFirstPageTemplate(S("BL501"));
    EXPECT_EQ(shown, QStringList{S("黄丽(女)")});
}

// The values are typed into the window's controls, found by the name param_ plus the parameter's
// name, and read back from the list after the window is accepted.
TEST_F(TemplateWindows, TheParameterWindowFillsEveryKind)
{
    // The entry 412 stands for system 4 and template 12, the number passed below, so the date
    // fields start on the 13th instead of the 14th.
    test::setSystemParameter(db(), "XT_ZDYBBMRRQWQYTDDBBID", "3,412,15");
    {
        db::SaveScope save(db());
        save.exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00) VALUES (10, '内科'), (11, '外科')"));
        save.commit();
    }
    // The second value in the braces selects the control: 0 a text, 1 a number, 2 a list from a
    // query, 3 a fixed list, 4 a date, 5 a date with a time and 6 a lookup. XT_DATE is a system
    // name and gets no control.
    std::vector<TSqlParamList> params{
        {1, 1, {S("XM"), 0, 0, {}, {}, {}}},
        {2, 2, {S("JE"), 1, 1, {}, {}, {}}},
        {3, 3, {S("KS"), 2, 0, S("SELECT BMBH00, BMMC00 FROM BM_BMBM00 ORDER BY BMBH00"), {}, {}}},
        {4, 4, {S("XB"), 3, 0, S("1|2||男|女"), {}, {}}},
        {5, 5, {S("RQ"), 4, 0, {}, {}, {}}},
        {6, 6, {S("SJ"), 5, 0, {}, {}, {}}},
        {7, 7, {S("YS"), 6, 1, S("SELECT BMMC00, BMBH00 FROM BM_BMBM00 ORDER BY BMBH00"), {}, {}}},
        {8, 8, {S("XT_DATE"), 0, 0, {}, {}, {}}},
    };
    const std::vector<TemplateSqlChoice> choices{{S("按科室"), S("SELECT 1")}};
    dialogs.drive([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), S("日报_参数"));
        d.findChild<QLineEdit*>(S("param_XM"))->setText(S("O'Brien"));
        d.findChild<QLineEdit*>(S("param_JE"))->setText(S("12.5"));
        auto* ks = d.findChild<QComboBox*>(S("param_KS"));
        // The first row of the query is preselected; choosing index 1 then gives 外科 with the code
        // 11.
        EXPECT_EQ(ks->currentText(), S("内科"));
        ks->setCurrentIndex(1);
        EXPECT_EQ(d.findChild<QComboBox*>(S("param_XB"))->currentText(), S("男"));
        // Template 12 of system 4 is listed: the dates start at yesterday.
        EXPECT_EQ(d.findChild<QDateEdit*>(S("param_RQ"))->date(), QDate(2026, 12, 13));
        // A date with a time is a container holding two editors, so they are looked up inside it
        // by type.
        auto* sj = d.findChild<QWidget*>(S("param_SJ"));
        sj->findChild<QDateEdit*>()->setDate(QDate(2024, 5, 1));
        sj->findChild<QTimeEdit*>()->setTime(QTime(8, 30, 0));
        EXPECT_EQ(d.findChild<QWidget*>(S("param_XT_DATE")), nullptr);
        // Index 1 gives the first of the choices, so another entry stands before them in the box.
        d.findChild<QComboBox*>(S("EcmbOtherSQLs"))->setCurrentIndex(1);
        return int(QDialog::Accepted);
    });
    QString chosen;
    ASSERT_TRUE(AskTemplateParameters(S("日报"), params, 12, choices, chosen));
    EXPECT_EQ(chosen, S("SELECT 1"));
    // One pair of display text and SQL value for each parameter, in the order of the list. The
    // lookup left empty gives "0" and not an empty value, and the system name stays empty, since
    // the window does not fill it.
    const std::pair<const char*, const char*> expected[] = {
        {"O'Brien", "O'Brien"}, {"12.5", "12.5"}, {"外科", "11"}, {"男", "1"},
        {"2026年12月13日", "20261213"}, {"2024年05月01日 08:30:00", "2024050108:30:00"}, {"", "0"}, {"", ""}};
    for (size_t i = 0; i < params.size(); ++i) {
        SCOPED_TRACE(params[i].param.name.toStdString());
        EXPECT_EQ(params[i].param.displayText, S(expected[i].first));
        EXPECT_EQ(params[i].param.sqlValue, S(expected[i].second));
    }

    // Cancel touches nothing.
    std::vector<TSqlParamList> untouched{{1, 1, {S("XM"), 0, 0, {}, {}, {}}}};
    // Something is typed before the cancel, so that a value written too early would be noticed.
    dialogs.drive([](QDialog& d) {
        d.findChild<QLineEdit*>(S("param_XM"))->setText(S("x"));
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(AskTemplateParameters(S("日报"), untouched, 1, {}, chosen));
    EXPECT_TRUE(untouched[0].param.sqlValue.isEmpty());
}

} // namespace
} // namespace his::templates

namespace his::templates {
namespace {

// The main query sets the number of renderings, and they go out as one print job.
TEST_F(TemplateWindows, MasterRowsRenderIntoOneDocumentAndAnUnreadableIdIsTemplateZero)
{
    // The id " x " passed below is no number and is read as 0, so the template has to be stored
    // under 0.
    pageTemplate(0);
    // Three master rows, the detail query run for each: one document of three renderings.
    ASSERT_TRUE(PrintTemplateMasterDetail(S("SELECT 1 AS N UNION ALL SELECT 2 UNION ALL SELECT 3"),
                                          S("SELECT 'x' AS D"), S("1"), S(" x ")));
    ASSERT_EQ(printed.size(), 1u);
    // The page number runs on through the three renderings instead of starting again at 1 for each
    // master row.
    EXPECT_EQ(pagesPrinted(), (QStringList{S("第1页"), S("第2页"), S("第3页")}));
}

} // namespace
} // namespace his::templates
