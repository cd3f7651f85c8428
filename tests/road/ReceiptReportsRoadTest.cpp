/*
 * Drives the receipt report windows by keyboard and mouse and checks their figures against a small
 * set of receipts written to the database beforehand. SetUp commits a hospital, two cashiers,
 * three receipt books, eleven receipts and two page settings, and the single test then signs in
 * and walks through five windows in turn. The expected counts, sums and number ranges follow from
 * those seeded rows, so changing a row means recalculating the checks below. The small helpers
 * press buttons, read the rows behind a grid and capture a print preview as a document whose text
 * can be searched.
 */
#include "Road.h"

#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "platform/report/Preview.h"
#include "printing/ui/GridData.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "session/LoginValues.h"
#include "support/PageAssert.h"
#include "support/XlsxReader.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <tuple>

namespace his::test {
namespace {

// The finance office's receipt reports over the receipts of two cashiers of the sixth hospital,
// 林票 (6701) and 郑票 (6702), both on books of the prefix "LP".
class ReceiptReportsRoad : public Road {
protected:
    void SetUp() override
    {
        // The base set-up comes first, before anything here touches db().
        Road::SetUp();
        // The day comes from the database server's clock, not from the machine running the test.
        // The test leaves the daily report's dates as they open, so the seeded receipts have to
        // lie on the current day.
        today = db().serverNow().date().toString(S("yyyyMMdd"));
        db::SaveScope save(db());
        // The receipts hang on a hospital of their own, so picking it in a window narrows the
        // report to these rows. The exact row counts in the test depend on that.
        save.exec(S("INSERT INTO XT_YYXX00 (YYID00, YYQC00, YYJC00, FLAG00) VALUES ('670001', '岚舟第六医院', '岚舟六院', '1')"));
        save.exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BH0000, FLAG00, YYID00) VALUES (6701, '六院收费处', '6701', '1', '670001')"));
        // Both cashiers must exist before the receipts go in, because the receipt insert looks
        // their names up here by YGBH00.
        save.exec(S("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00, BMBH00, YGXZ00) VALUES (6701, '6701', '林票', '1', 6701, '3'), "
                    "(6702, '6702', '郑票', '1', 6701, '3')"));
        // The first two books are of type 1 and prefix LP, the third of type 0 and prefix LQ. The
        // number 90 to 120 book crosses from two digits to three, which puts number ordering to
        // the test. The :first value is bound once and fills both PJQSH0 and PJDQH0.
        for (const auto& [id, holder, type, prefix, first, last] :
             {std::tuple{6701, "6701", "1", "LP", "90", "120"}, std::tuple{6702, "6702", "1", "LP", "5001", "5100"},
              std::tuple{6703, "6701", "0", "LQ", "3001", "3100"}})
            save.exec(S("INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJQZMC, PJQSH0, PJZZH0, PJDQH0, PJFFRQ, YYID00) "
                        "VALUES (:id, :holder, 'N', :type, :prefix, :first, :last, :first, '20261201', '670001')"),
                      {{S("id"), id}, {S("holder"), S(holder)}, {S("type"), S(type)}, {S("prefix"), S(prefix)},
                       {S("first"), S(first)}, {S("last"), S(last)}});
        // Rows on the LQ book are dated one day back, which keeps them out of today's figures
        // while their recovery, stamped today further down, still counts for today.
        const QString yesterday = db().serverNow().date().addDays(-1).toString(S("yyyyMMdd"));
        // pjh, book, serial, state, type, printed, name, cash, transfer, operator, day, time
        const std::tuple<int, int, const char*, const char*, const char*, const char*, const char*, int, int, int, QString, const char*>
            rows[] = {{6700001, 6701, "98", "0", "1", "Y", "甲", 10, 0, 6701, today, "09:10:00"},
                      {6700002, 6701, "99", "1", "1", "Y", "乙", 20, 0, 6701, today, "09:20:00"},
                      {6700003, 6701, "100", "0", "1", "Y", "丙", 30, 5, 6701, today, "09:30:00"},
                      {6700004, 6701, "101", "1", "1", "N", "票据作废", 0, 0, 6701, today, "09:40:00"},
                      {6700005, 6701, "102", "0", "1", "Y", "丁", 40, 0, 6701, today, "09:50:00"},
                      {6700006, 6702, "5001", "0", "1", "Y", "戊", 15, 0, 6702, today, "10:00:00"},
                      {6700007, 6702, "5002", "1", "1", "Y", "己", 25, 0, 6702, today, "10:10:00"},
                      {6700020, 6703, "3001", "1", "0", "Y", "庚", 50, 0, 6701, yesterday, "09:00:00"},
                      {6700021, 6703, "3002", "0", "0", "Y", "庚", 50, 0, 6701, yesterday, "09:05:00"},
                      {6700022, 6703, "3003", "1", "0", "Y", "辛", -30, 0, 6701, yesterday, "09:10:00"},
                      {6700023, 6703, "3004", "0", "0", "Y", "辛", 30, 5, 6702, yesterday, "09:15:00"}};
        // The operator number is bound once as :czy and used twice, as the stored number and as
        // the key of the name lookup. Amounts are given in whole yuan; receipt 100, for example,
        // is 30 cash plus 5 transfer, 35 in total.
        for (const auto& [pjh, book, serial, state, type, printed, name, cash, transfer, op, day, time] : rows)
            save.exec(S("INSERT INTO SF_PJSYQK (PJH000, PJLYID, PJXH00, PJZT00, PLBH00, SFDY00, XM0000, XJJE00, ZZJE00, CZY000, CZYXM0, "
                        "DYRQ00, DYSJ00, CZYKS0) VALUES (:pjh, :book, :xh, :zt, :lx, :dy, :xm, :xj, :zz, :czy, "
                        "(SELECT ZWXM00 FROM BM_YGBM00 WHERE YGBH00 = :czy), :rq, :sj, 6701)"),
                      {{S("pjh"), pjh}, {S("book"), book}, {S("xh"), S(serial)}, {S("zt"), S(state)}, {S("lx"), S(type)},
                       {S("dy"), S(printed)}, {S("xm"), S(name)}, {S("xj"), Money::fromYuan(cash)}, {S("zz"), Money::fromYuan(transfer)},
                       {S("czy"), op}, {S("rq"), day}, {S("sj"), S(time)}});
        // Two receipts taken back this morning: one by its own cashier, one by the other.
        for (const auto& [old, fresh, time, who] : {std::tuple{6700020, 6700021, "10:00:00", "林票"}, std::tuple{6700022, 6700023, "11:00:00", "郑票"}})
            save.exec(S("UPDATE SF_PJSYQK SET NEWPJH = :n, HSRQ00 = :rq, HSSJ00 = :t, HSCZXM = :w WHERE PJH000 = :o"),
                      {{S("n"), fresh}, {S("rq"), today}, {S("t"), S(time)}, {S("w"), S(who)}, {S("o"), old}});
        for (const auto& [name, value] : {std::pair{"SF_PJHXTOPLEFT", "15,8"}, std::pair{"SF_PJHXWIDTHHEIGH", "200,120"}}) {
            // Deleting first leaves exactly one row per setting name, whether or not the database
            // already had one.
            save.exec(S("DELETE FROM XT_XTCS00 WHERE NAME00 = :n"), {{S("n"), S(name)}});
            // The first pair is top then left, the second width then height, in millimetres. The
            // page checks at the end of the test rely on both.
            save.exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES (:n, :v, '999')"), {{S("n"), S(name)}, {S("v"), S(value)}});
        }
        save.commit();
        invoiceType = db().queryValue(S("SELECT PLMC00 FROM BM_PJLXB0 WHERE PLBH00 = '1'")).toString().trimmed();
    }
    // Presses through the keyboard: focus first, then Space, which activates a focused push
    // button. A missing or disabled button fails with its name, but ASSERT_TRUE leaves only this
    // helper, so the calling test carries on.
    static void pressButton(QWidget* w, const char* name)
    {
        auto* b = child<QPushButton>(w, name);
        ASSERT_TRUE(b && b->isEnabled()) << name;
        b->setFocus();
        press(Qt::Key_Space);
        settle();
    }
    // The grid must carry a ResultSetModel, since the cast result is used directly. What comes
    // back is a reference and not a snapshot, so the test asks again after a second query on the
    // same grid.
    static const db::ResultSet& shownRows(QTableView* grid) { return qobject_cast<printing::ResultSetModel*>(grid->model())->rows(); }
    // Scans from the top and returns the first row whose trimmed text equals the value, or -1 if
    // there is none; check for -1 before indexing with it.
    static int rowWhere(QTableView* grid, const char* column, const QString& value)
    {
        const db::ResultSet& rows = shownRows(grid);
        for (int r = 0; r < rows.size(); ++r)
            if (rows[r].str(QString::fromLatin1(column)).trimmed() == value)
                return r;
        return -1;
    }
    // The preview's pages.
    report::Document previewOf(const std::function<void()>& trigger)
    {
        // Stays an empty document if no preview is captured, so the callers' text checks then
        // fail.
        report::Document d;
        // The handler is registered before the trigger runs because the preview is modal. It
        // copies the document out before Escape closes the dialog. The assertion can sit here
        // because the lambda returns void, which previewOf itself does not.
        nextModal([&](QDialog& preview) {
            auto* p = qobject_cast<report::PreviewDialog*>(&preview);
            ASSERT_TRUE(p);
            d = p->view().document();
            press(Qt::Key_Escape);
        });
        trigger();
        return d;
    }
    QString one(const QString& sql) { return db().queryValue(sql).toString().trimmed(); }
    QString today, invoiceType;
};

// One long scenario in a single session. Each window is closed before the next is opened, and a
// failed ASSERT in the lambda skips all steps after it, while a failed EXPECT lets them continue.
TEST_F(ReceiptReportsRoad, TheFinanceOfficeCountsUsesAndRecoveriesOfReceipts)
{
    start(loginAs(S("5001"), S("5678")), [&] {
        // Invoice usage per cashier: 1 to 9999 of the prefix LP at the sixth hospital, by keys.
        QWidget* w = openWindow("Action_BB_MZFPSYQK", "frmMZSF_MZPJQK_TJ0000");
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), S("门诊发票使用情况统计"));
        // The window opens with focus on the first number, and each Return moves on one field,
        // ending on the query button. The typing below names no field and depends on this order.
        EXPECT_EQ(focused(), child<QLineEdit>(w, "edQSPJH"));
        typeText(S("1"));
        press(Qt::Key_Return);
        typeText(S("9999"));
        press(Qt::Key_Return);
        typeText(S("LP"));
        press(Qt::Key_Return);
        EXPECT_EQ(focused(), child<QPushButton>(w, "BtnQuery"));
        pickByKeys(child<QComboBox>(w, "edYYJC00"), S("岚舟六院"));
        pressButton(w, "BtnQuery");
        auto* grid = child<QTableView>(w, "DBGridEh1");
        const db::ResultSet& usage = shownRows(grid);
        // One row per cashier. The LQ receipts 3001 to 3004 also lie between 1 and 9999, so it is
        // the prefix that keeps them out.
        ASSERT_EQ(usage.size(), 2);
        // 98 before 5001: by number.
        EXPECT_EQ(usage[0].str(u"CZYXM0"), S("林票"));
        EXPECT_EQ(usage[0].str(u"QYPJXH"), S("98"));
        EXPECT_EQ(usage[0].str(u"ZZPJXH"), S("102"));
        // Receipts 98, 100 and 102 are in state 0: 10 + 35 + 40 = 85.
        EXPECT_EQ(usage[0].integer(u"YXPJS0"), 3);
        EXPECT_EQ(usage[0].money(u"YXPJJE"), Money::fromYuan(85));
        // Receipts 99 and 101 are in state 1: 20 + 0 = 20. Number 101 was never printed and still
        // counts as voided.
        EXPECT_EQ(usage[0].integer(u"ZFPJS0"), 2);
        EXPECT_EQ(usage[0].money(u"ZFPJJE"), Money::fromYuan(20));
        EXPECT_EQ(usage[0].str(u"ZFPJXH"), S("99,101"));
        EXPECT_EQ(usage[1].str(u"CZYXM0"), S("郑票"));
        EXPECT_EQ(grid->model()->headerData(9, Qt::Horizontal).toString(), S("作废发票票据号"));
        // The sheet carries a total line, although the grid behind it holds just the two cashier
        // rows.
        expectSheet([&] { pressButton(w, "BtnPrint"); },
                    {S("岚舟六院门诊发票使用情况统计表"), S("统计起止票据号:1 至 9999"), S("林票"), S("99,101"), S("合计")});
        w->close();
        settle();

        // The daily usage report of this morning at the sixth hospital, read and rolled back.
        const QString batches = one(S("SELECT COUNT(*) FROM BM_GHKSTJ"));
        QWidget* r = openWindow("Action_BB_PJSYQK", "frmZYSF_ZYPJQK_RBB000");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->windowTitle(), S("门诊票据使用情况日报表"));
        EXPECT_FALSE(child<QPushButton>(r, "BtnPrint")->isEnabled());
        pickByKeys(child<QComboBox>(r, "edPJLXMC"), invoiceType);
        pickByKeys(child<QComboBox>(r, "edYYJC00"), S("岚舟六院"));
        pressButton(r, "BtnQuery");
        // Compared with the count taken before the query, not with zero, so rows already in the
        // table do no harm.
        EXPECT_EQ(one(S("SELECT COUNT(*) FROM BM_GHKSTJ")), batches) << "the batch is rolled back";
        auto* report = child<QTableView>(r, "DBGridEh1");
        const int lin = rowWhere(report, "ZWXM00", S("林票"));
        ASSERT_GE(lin, 0) << messages().join(u'\n').toStdString();
        const db::Row& row = shownRows(report)[lin];
        EXPECT_EQ(row.str(u"GHKS02"), S("98"));
        // As text, "100" comes before "98" and the range would read 100 to 99; by number it reads
        // 98 to 102.
        EXPECT_EQ(row.str(u"GHKS03"), S("102")) << "99 sorts before 100";
        // All receipts of the day, valid and voided together: 3 + 2 = 5, and 85 + 20 = 105.
        EXPECT_EQ(row.integer(u"GHKS04"), 5);
        EXPECT_EQ(row.money(u"GHKS05"), Money::fromYuan(105));
        EXPECT_EQ(row.integer(u"GHKS08"), 3);
        EXPECT_EQ(row.money(u"GHKS09"), Money::fromYuan(85));
        EXPECT_EQ(row.integer(u"GHKS06"), 2);
        EXPECT_EQ(row.money(u"GHKS07"), Money::fromYuan(20));
        EXPECT_EQ(row.str(u"PJQZMC"), S("LP"));
        EXPECT_EQ(shownRows(report).size(), 2);

        // A double click on her row: her receipts, then only the voided ones.
        const QModelIndex cell = report->model()->index(lin, 2);
        // The cell has to be scrolled into view before its rectangle is read, since the clicks are
        // aimed at viewport coordinates.
        report->scrollTo(cell);
        const QPoint at = report->visualRect(cell).center();
        QTest::mouseClick(report->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(report->viewport(), Qt::LeftButton, {}, at);
        settle();
        QWidget* detail = activeChild();
        ASSERT_TRUE(detail && detail->objectName() == S("frmZYSF_ZYPJQK_RBB0MX"));
        auto* lines = child<QTableView>(detail, "DBGridEh1");
        // Her five receipts plus a closing total row.
        EXPECT_EQ(shownRows(lines).size(), 6);
        pickByKeys(child<QComboBox>(detail, "cbPJZT00"), S("作废"));
        pressButton(detail, "BtnQuery");
        const db::ResultSet& voided = shownRows(lines);
        ASSERT_EQ(voided.size(), 3);
        EXPECT_EQ(voided[0].str(u"BEIZH1"), S("99"));
        EXPECT_EQ(voided[1].str(u"BEIZH1"), S("101"));
        EXPECT_EQ(voided[1].str(u"BEIZH2"), S("作废"));
        // In the total row the columns change meaning: GHRQ00 holds the caption, and BEIZH1, a
        // receipt number in the rows above, holds the count of 2.
        EXPECT_EQ(voided[2].str(u"GHRQ00"), S("合  计"));
        EXPECT_EQ(voided[2].str(u"BEIZH1"), S("2"));
        EXPECT_EQ(voided[2].money(u"GHKS05"), Money::fromYuan(20));
        // This title starts with the session's hospital short name, while the parent report's
        // title starts with the hospital picked in the window.
        expectSheet([&] { pressButton(detail, "BtnTSPrint"); }, {session::gHospitalShortName + S("门诊票据使用情况明细报表"), S("101"), S("合  计")});
        detail->close();
        settle();

        expectSheet([&] { pressButton(r, "BtnTSPrint"); },
                    {S("岚舟六院门诊票据使用情况报表"), S("林票"), S("98"), S("102"), S("合  计")});
        const report::Document plain = previewOf([&] { pressButton(r, "BtnPrint"); });
        EXPECT_FALSE(findText(plain, S("岚舟六院门诊票据使用情况报表")).empty());
        EXPECT_FALSE(findTextContaining(plain, S("统计时间:")).empty());
        EXPECT_FALSE(findText(plain, S("前缀名称")).empty()) << "the plain grid's caption";
        // Another day closes the report.
        auto* from = child<QDateEdit>(r, "edFromDate");
        from->setFocus();
        // Down lowers the focused part of the date by one. That change alone must empty the grid
        // and disable printing, so old figures cannot be printed under new dates.
        press(Qt::Key_Down);
        settle();
        EXPECT_FALSE(child<QPushButton>(r, "BtnPrint")->isEnabled());
        EXPECT_EQ(report->model()->rowCount(), 0);
        r->close();
        settle();

        // The receipts taken back this morning.
        QWidget* h = openWindow("Action_BB_PJHSQK", "frmZYSF_ZYPJHS_RBB000");
        ASSERT_TRUE(h);
        EXPECT_EQ(h->windowTitle(), S("门诊票据回收明细报表"));
        pickByKeys(child<QComboBox>(h, "edYYJC00"), S("岚舟六院"));
        pressButton(h, "BtnQuery");
        auto* back = child<QTableView>(h, "DBGridEh1");
        const db::ResultSet& recovered = shownRows(back);
        ASSERT_EQ(recovered.size(), 2);
        EXPECT_EQ(recovered[0].str(u"JPJXH0"), S("3001"));
        // The remark depends on who took the receipt back: its own cashier gives 作废, another
        // cashier gives 回收.
        EXPECT_EQ(recovered[0].str(u"BZ0000"), S("作废"));
        EXPECT_EQ(recovered[1].str(u"BZ0000"), S("回收"));
        // The old receipt is stored as -30 and expected here as 30. Its replacement is 30 cash
        // plus 5 transfer, so the difference is 35 - 30 = 5.
        EXPECT_EQ(recovered[1].money(u"JJE000"), Money::fromYuan(30));
        EXPECT_EQ(recovered[1].money(u"CE0000"), Money::fromYuan(5));
        const report::Document list = previewOf([&] { pressButton(h, "BtnPrint"); });
        EXPECT_FALSE(findText(list, S("岚舟六院门诊票据回收明细报表")).empty());
        // The first pair is 50 against 50 and adds nothing, so the total difference is 0 + 5.
        EXPECT_FALSE(findText(list, S("共2张、合计差额:5元")).empty());
        expectSheet([&] { pressButton(h, "BtnTSPrint"); }, {S("岚舟六院门诊票据回收明细报表"), S("3003"), S("回收"), S("票据张数")});
        h->close();
        settle();

        // The month's use and cancellation sheet of LP 100 to 102, on a sheet placed 15 mm down and
        // 8 mm in, 200 by 120 mm.
        QWidget* s = openWindow("Action_CX_PJSYHXQK", "frmMZSF_MZPJSYHXQK");
        ASSERT_TRUE(s);
        EXPECT_EQ(child<QComboBox>(s, "ECbBox")->currentText(), invoiceType);
        child<QLineEdit>(s, "edPJQZMC")->setFocus();
        typeText(S("LP"));
        child<QLineEdit>(s, "edYear")->setFocus();
        typeText(S("2026"));
        press(Qt::Key_Return);
        typeText(S("12"));
        press(Qt::Key_Return);
        typeText(S("3"));
        press(Qt::Key_Return);
        typeText(S("1"));
        press(Qt::Key_Return);
        EXPECT_EQ(focused(), child<QLineEdit>(s, "edQSPJH"));
        typeText(S("100"));
        press(Qt::Key_Return);
        // Without the last number: the message, nothing counted.
        answer(ui::Answer::Ok);
        // The answer is set up before the press because the message appears in response to it.
        pressButton(s, "btnQuery");
        EXPECT_TRUE(messages().join(u'\n').contains(S("请输入票据起讫号!")));
        child<QLineEdit>(s, "edZZPJH")->setFocus();
        typeText(S("102"));
        press(Qt::Key_Return);
        EXPECT_EQ(focused(), child<QPushButton>(s, "btnQuery"));
        EXPECT_FALSE(child<QPushButton>(s, "btnPrint")->isEnabled()) << "a changed number waits for a query";
        // Focus is already on the query button, as just checked, so Space alone runs the query.
        press(Qt::Key_Space);
        settle();
        // Within 100 to 102, receipts 100 and 102 are valid, 35 + 40 = 75, and 101 is the voided
        // one.
        EXPECT_EQ(child<QLineEdit>(s, "edPJSYS")->text(), S("2"));
        EXPECT_EQ(child<QLineEdit>(s, "edPJSYJE")->text(), S("75"));
        EXPECT_EQ(child<QLineEdit>(s, "edPJZFS")->text(), S("1"));
        EXPECT_EQ(child<QPlainTextEdit>(s, "mPJZFHM")->toPlainText(), S("101"));
        const report::Document sheet = previewOf([&] { pressButton(s, "btnPrint"); });
        // A fatal check, because the next line indexes the first page.
        ASSERT_TRUE(hasPageCount(sheet, 1));
        const report::Page& page = sheet.pages[0];
        EXPECT_DOUBLE_EQ(page.paper.widthMm, 200);
        EXPECT_DOUBLE_EQ(page.paper.lengthMm, 120);
        const QString title = session::gHospitalFullName + invoiceType + S("使用核销情况");
        // Points are given as x then y, the reverse of the stored "15,8", so the left margin 8
        // goes to the first value and the top margin 15 to the second. The title is thus expected
        // at 50.9, 15.8.
        EXPECT_TRUE(hasTextAt(page, title, {8 + 42.9, 15 + 0.8}));
        EXPECT_TRUE(hasTextAt(page, S("2026年12月"), {8 + 3.4, 15 + 10.8}));
        EXPECT_TRUE(hasTextAt(page, S("100"), {8 + 32.3, 15 + 20.6}));
        EXPECT_TRUE(hasTextAt(page, S("102"), {8 + 65.9, 15 + 20.6}));
        EXPECT_TRUE(hasTextAt(page, S("75"), {8 + 62.2, 15 + 30.2}));
        EXPECT_TRUE(hasTextAt(page, S("101"), {8 + 62.2, 15 + 40.7}));
        s->close();
        settle();
    });
}

} // namespace
} // namespace his::test
