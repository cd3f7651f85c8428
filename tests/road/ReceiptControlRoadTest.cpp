/*
 * Drives the running program by keys as the keeper (6001) or the cashier (6002), then checks the
 * widgets, the collected messages and the database rows. Each test sets system parameters, seeded
 * rows and library files before start, and does its walk in the function handed to start. Replies
 * and dialog handlers are queued with answer and nextModal before the key that raises the message
 * or dialog, so the order of the queueing lines is the order in which the program is expected to
 * ask. Within a walk the steps build on one another: a book issued early is refused, enabled or
 * printed around later, so a step can't be moved or dropped alone.
 */
#include "Road.h"
#include "support/Stations.h"

#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "platform/libs/Library.h"
#include "platform/report/Preview.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "widgets/ui/TInputEditBDE.h"
#include "support/PageAssert.h"
#include "support/XlsxReader.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <tuple>
#include <QToolButton>

namespace his::test {
namespace {

// Receipt control: the keeper 冯管票 (6001) issues and switches the books of the cashier 陈收款
// (6002); the cashier swaps and voids her own numbers, sends a failed invoicing-system void again
// and looks at what her books took.
class ReceiptControlRoad : public Road {
protected:
    // Trimmed, so blanks around a stored value don't upset the comparisons. Queries that need
    // several columns join them with '|' in SQL, so one call checks them together.
    QString one(const QString& sql, const db::Params& p = {}) { return db().queryValue(sql, p).toString().trimmed(); }
    void write(const QString& sql, const db::Params& p = {})
    {
        // Both the statement and its commit happen inside one save scope, which ends with this
        // function. Callers therefore seed complete rows before start, and the program finds them
        // at login.
        db::SaveScope save(db());
        save.exec(sql, p);
        save.commit();
    }
    // The day comes from the database server's clock, not from the test machine, as eight digits:
    // 14 December 2026 gives 20261214. Seeded rows need this form to count as today's in the
    // windows.
    QString today() { return db().serverNow().date().toString(S("yyyyMMdd")); }
    // 陈收款's deposit of this morning, her hand-in sheet and the invoicing system's refusals.
    void seedDesk()
    {
        // Serial 6005001 for 500 is the deposit which the audit test reprints; the amount returns
        // there as 伍佰元整(￥500.00).
        write(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, PJH000, PJXH00, JFJE00, JFBZ00, JFLBID, ZFFS00, JFRQ00, JFSJ00, JFCZY0, CZYXM0, "
                "JKBID0) VALUES (6300001, 960007, 6100009, '6005001', 500, '0', 1, 1, :rq, '09:18:00', 6002, '陈收款', 0)"),
              {{S("rq"), today()}});
        // Sheet 6200001 starts with QRBZ00 '0', and the audit test expects '1' after its pop-up
        // entry. The time 11:00:00 returns in the signature line of the sheet's report.
        write(S("INSERT INTO BM_JKB000 (JKDH00, CZY000, JKRQ00, JKSJ00, PJH000, PJBH00, QRBZ00) VALUES (6200001, '6002', :rq, "
                "'11:00:00', 6100010, '5', '0')"),
              {{S("rq"), today()}});
        // Two refused rows: 6400001 of kind '0' for serial 6001001, and 6400002 of kind '1' for
        // 6001002. Both start with CGBZ00 '0', and the second is the one sent again.
        for (const auto& [id, kind, serial] : {std::tuple{1, "0", "6001001"}, std::tuple{2, "1", "6001002"}})
            write(S("INSERT INTO SF_ZRKPQK (ZRKPID, PLBH00, JZDH00, PJXH00, ZRRQ00, ZRSJ00, CZY000, CZYXM0, PJZT00, CGBZ00, BZ0000) "
                    "VALUES (:id, '04', 6109001, :xh, :rq, '09:30:00', 6002, '陈收款', :kind, '0', '失败')"),
                  {{S("id"), 6400000 + id}, {S("xh"), S(serial)}, {S("rq"), today()}, {S("kind"), S(kind)}});
    }
    // The text must begin right after a bar in a collected message, but the message may go on
    // behind it. So a test can give just the start of a long message.
    bool shown(const QString& text) const
    {
        for (const QString& m : messages())
            if (m.endsWith(u'|' + text) || m.contains(u'|' + text))
                return true;
        return false;
    }
    // Returns the first row whose whole trimmed cell equals the text, or -1. Comparing whole cells
    // matters in the audit list, where 6001004 and its reversal -6001004 both stand: a search by
    // part would mix them up.
    static int rowOf(QTableView* grid, int column, const QString& text)
    {
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (grid->model()->index(r, column).data().toString().trimmed() == text)
                return r;
        return -1;
    }
    // A button of a child window: focused and Space, as the keyboard presses it (the main window's
    // menu takes the Alt keys of child windows).
    static void pressButton(QWidget* w, const char* name)
    {
        // The assertion below stops a missing or disabled button from being used, but it leaves
        // just this helper: the calling test goes on, and its later checks may fail as a
        // consequence.
        auto* b = child<QPushButton>(w, name);
        ASSERT_TRUE(b && b->isEnabled()) << name;
        // The Space key goes to whichever widget has the focus, so the button must take it first.
        b->setFocus();
        press(Qt::Key_Space);
        settle();
    }
};

// One list of books is worked through in order: 6007001 is issued as unused, an overlapping range
// is refused, enabling is refused while 6001001 is in use, and it succeeds once that book is
// stopped. The last part turns to the used-up book 6003001.
TEST_F(ReceiptControlRoad, TheKeeperIssuesABookAndSwitchesTheCashiersBooks)
{
    // Fifty receipts make a book. The range issued below, 6007001 to 6007125, holds 125 numbers,
    // and 125 / 50 gives the 2.5 books of the message.
    commitSystemParameters(db(), {S("SF_PJGDZS"), S("50")});
    start(loginAs(S("6001"), S("6001")), [&] {
        QWidget* w = openWindow("Action_XT_PJGL00", "frmMZSF_PJGL00");
        ASSERT_TRUE(w);
        auto* grid = child<QTableView>(w, "DBGridEh1");
        // Books in use issued today: her invoices, slips, deposit and hand-in receipts.
        EXPECT_GE(rowOf(grid, 4, S("6001001")), 0);
        EXPECT_EQ(rowOf(grid, 4, S("6002001")), -1) << "an unused book is not in use";
        // One button switches both ways, and its caption follows the state of the books listed: 停用
        // for those in use, 启用 once the unused ones are shown.
        EXPECT_EQ(child<QPushButton>(w, "btnSave")->text(), S("停用(&F)"));

        // A new invoice book by keys: type, prefix, first, last (the current follows the first),
        // the cashier by her badge, then the count of books and the save.
        nextModal([&](QDialog& d) {
            // This handler is only queued here. It runs when btnAdd opens the dialog further down,
            // and it must end with the dialog closed, or the walk stays inside that press.
            pickByKeys(child<QComboBox>(&d, "edPJLXMC"), S("门诊发票"));
            press(Qt::Key_Return);
            // The second Enter passes the prefix field, which stays as it is, and brings the focus
            // to the first number.
            press(Qt::Key_Return);
            typeText(S("6007001"));
            press(Qt::Key_Return);
            typeText(S("6007125"));
            press(Qt::Key_Return);
            settle();
            EXPECT_EQ(child<QLineEdit>(&d, "edPJDQH0")->text(), S("6007001"));
            child<QLineEdit>(&d, "edPJSYR0")->setFocus();
            typeText(S("6002"));
            press(Qt::Key_Return);
            settle();
            // Enter on the badge fills these two fields. The 100001 is then expected in YYID00 of
            // the stored book.
            EXPECT_EQ(child<QLineEdit>(&d, "edZWXM00")->text(), S("6002"));
            EXPECT_EQ(child<QLineEdit>(&d, "Edt_YYID00")->text(), S("100001"));
            // The reply has to be queued before Alt+A, because the message appears while that key
            // is being handled.
            answer(ui::Answer::Ok);
            press(Qt::Key_A, Qt::AltModifier);
            settle();
        });
        pressButton(w, "btnAdd");
        EXPECT_TRUE(shown(S("本次领用门诊发票共2.5本")));
        // The new book is stored with SYBZ00 'N' because 6001001 still serves the same cashier and
        // type. Its current number equals its first one, and the keeper 6001 is recorded as the
        // issuer.
        EXPECT_EQ(one(S("SELECT SYBZ00 || '|' || PJDQH0 || '|' || YYID00 || '|' || FFRY00 FROM BM_PJLYQK WHERE PJQSH0 = '6007001'")),
                  S("N|6007001|100001|6001"))
            << "she has an invoice book in use";

        // An overlapping range is refused and the dialog keeps the input.
        nextModal([&](QDialog& d) {
            // The range 6007100 to 6007200 shares the numbers 6007100 to 6007125 with the book
            // just issued, which is enough for the refusal.
            pickByKeys(child<QComboBox>(&d, "edPJLXMC"), S("门诊发票"));
            child<QLineEdit>(&d, "edPJQSH0")->setFocus();
            typeText(S("6007100"));
            press(Qt::Key_Return);
            typeText(S("6007200"));
            press(Qt::Key_Return);
            child<QLineEdit>(&d, "edPJSYR0")->setFocus();
            typeText(S("6002"));
            press(Qt::Key_Return);
            // Two replies are queued here, where the accepted book needed one: the refusal adds a
            // message of its own.
            answer(ui::Answer::Ok);
            answer(ui::Answer::Ok);
            press(Qt::Key_A, Qt::AltModifier);
            settle();
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(child<QLineEdit>(&d, "edPJQSH0")->text(), S("6007100"));
            // The refused dialog is still open, so Escape has to close it before the press of
            // btnAdd can return.
            press(Qt::Key_Escape);
        });
        pressButton(w, "btnAdd");
        EXPECT_TRUE(shown(S("票据号段[6007100-6007200]与已领用的票据号段[6007001-6007125]重叠!")));

        // The unused books: enabling the new one while another is in use is refused.
        pickByKeys(child<QComboBox>(w, "edPJZT00"), S("未用"));
        QTest::keyClick(child<QComboBox>(w, "edPJZT00"), Qt::Key_Return);
        settle();
        // The row is looked up again after each change of state, since the list is filled anew and
        // an index from the former list would point at another book.
        int row = rowOf(grid, 4, S("6007001"));
        ASSERT_GE(row, 0);
        grid->selectRow(row);
        EXPECT_EQ(child<QPushButton>(w, "btnSave")->text(), S("启用(&F)"));
        // Yes is for the question and Ok for the refusal that follows. One cashier may have one
        // book in use per receipt type, and 6001001 still holds that place.
        answer(ui::Answer::Yes);
        answer(ui::Answer::Ok);
        pressButton(w, "btnSave");
        EXPECT_TRUE(shown(S("数据重复,系统要求每一种票据类型对应一个收费员只能有且仅有一条有效的记录!")));

        // The book in use stopped, then the new one enabled.
        pickByKeys(child<QComboBox>(w, "edPJZT00"), S("在用"));
        QTest::keyClick(child<QComboBox>(w, "edPJZT00"), Qt::Key_Return);
        settle();
        row = rowOf(grid, 4, S("6001001"));
        ASSERT_GE(row, 0);
        grid->selectRow(row);
        // A single Yes is enough this time: stopping a book asks but reports nothing that needs a
        // reply. This must come before the enabling below, which the same rule would refuse
        // otherwise.
        answer(ui::Answer::Yes);
        pressButton(w, "btnSave");
        pickByKeys(child<QComboBox>(w, "edPJZT00"), S("未用"));
        QTest::keyClick(child<QComboBox>(w, "edPJZT00"), Qt::Key_Return);
        settle();
        row = rowOf(grid, 4, S("6007001"));
        ASSERT_GE(row, 0);
        grid->selectRow(row);
        answer(ui::Answer::Yes);
        pressButton(w, "btnSave");
        // The query names cashier, type and state, so 6007001 as its answer shows that the new
        // book has taken the place of 6001001.
        EXPECT_EQ(one(S("SELECT PJQSH0 FROM BM_PJLYQK WHERE PJSYR0 = '6002' AND PJLXBM = '1' AND SYBZ00 = 'Y'")), S("6007001"));

        // A used-up book can be neither changed nor enabled.
        pickByKeys(child<QComboBox>(w, "edPJZT00"), S("已用"));
        QTest::keyClick(child<QComboBox>(w, "edPJZT00"), Qt::Key_Return);
        settle();
        row = rowOf(grid, 4, S("6003001"));
        ASSERT_GE(row, 0);
        grid->selectRow(row);
        EXPECT_EQ(grid->model()->index(row, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        // Just a message reply is queued and no dialog handler, because the refusal comes before
        // an entry dialog would open.
        answer(ui::Answer::Ok);
        pressButton(w, "btnEdit");
        EXPECT_TRUE(shown(S("该票据已停止使用,不能进行修改操作!")));

        // Its special print saved as .xlsx and read back: title, period, the used-up book, footer.
        const QString book = workstationDir.filePath(S("books.xlsx"));
        nextModal([&](QDialog& sheetWindow) {
            auto* sheet = qobject_cast<printing::TfrmPrintGrid*>(&sheetWindow);
            ASSERT_TRUE(sheet);
            // The file is written while the print window is still open, as the sheet belongs to
            // that window. It is read back after btnPrint has returned.
            sheet->sheet().writeXlsx(book);
            press(Qt::Key_Escape);
        });
        pressButton(w, "btnPrint");
        const XlsxSheet sheet = readXlsx(book);
        QStringList texts;
        // The cell references are dropped: the checks below ask whether a text is on the sheet,
        // not where. On the list contains needs a whole cell, on the joined string a part is
        // enough, as for the footer whose clock time isn't known beforehand.
        for (const auto& [ref, text] : sheet.cells)
            texts << text;
        const QString day = db().serverNow().date().toString(S("yyyy-MM-dd"));
        EXPECT_TRUE(texts.contains(S("岚舟一院门诊票据领用管理"))) << texts.join(u'|').toStdString();
        EXPECT_TRUE(texts.contains(S("6003001")));
        EXPECT_FALSE(texts.contains(S("6001001"))) << "only the used-up books listed";
        EXPECT_TRUE(texts.join(u'|').contains(S("制表人: 冯管票   制表时间:") + day));
        EXPECT_TRUE(texts.join(u'|').contains(S("发放日期:"))) << texts.join(u'|').toStdString();
        w->close();
    });
}

// The swap comes first and the void second, both on the cashier's invoices. The swap runs in a
// modal dialog queued before its menu command, the void in an ordinary child window.
TEST_F(ReceiptControlRoad, TheCashierSwapsAndVoidsHerNumbers)
{
    start(loginAs(S("6002"), S("6002")), [&] {
        // The swap of two printed invoices of hers.
        nextModal([&](QDialog& d) {
            EXPECT_EQ(child<QLabel>(&d, "Label1")->text(), S("注意:互换的票据序号应属于同一个操作员( 陈收款 )!"));
            pickByKeys(child<QComboBox>(&d, "edHHPJLX"), S("门诊发票"));
            press(Qt::Key_Return);
            settle();
            typeText(S("6001001"));
            press(Qt::Key_Return);
            settle();
            // No record has the serial 6009999, so the first confirmation fails. The dialog must
            // then stay open with the focus on the second number, ready for a correction.
            typeText(S("6009999"));
            answer(ui::Answer::Ok);
            child<QPushButton>(&d, "btnOK")->setFocus();
            press(Qt::Key_Space);
            settle();
            EXPECT_EQ(focused(), child<QLineEdit>(&d, "edPJXH00_2"));
            // The field is emptied first, so that 6001004 replaces 6009999 instead of being added
            // to its digits.
            child<QLineEdit>(&d, "edPJXH00_2")->clear();
            typeText(S("6001004"));
            // Yes agrees to the swap and Ok closes the message of success.
            answer(ui::Answer::Yes);
            answer(ui::Answer::Ok);
            child<QPushButton>(&d, "btnOK")->setFocus();
            press(Qt::Key_Space);
            settle();
        });
        click(S("Action_XT_PJXHHH"));
        settle();
        EXPECT_TRUE(shown(S("未找到您输入的互换的票据序号b(6009999)对应的信息，请重新输入！")));
        EXPECT_TRUE(shown(S("恭喜，您已成功互换了票据序号！")));
        // The records keep their PJH000 and just the serials change places: 6100001 goes from
        // 6001001 to 6001004, and 6100004 the other way.
        EXPECT_EQ(one(S("SELECT PJXH00 FROM SF_PJSYQK WHERE PJH000 = 6100001")), S("6001004"));
        EXPECT_EQ(one(S("SELECT PJXH00 FROM SF_PJSYQK WHERE PJH000 = 6100004")), S("6001001"));

        // The void of a later invoice number typed short: padded to the current one's width.
        QWidget* v = openWindow("Action_XT_PJZF00", "frmZYSF_PJZF00_REG000");
        ASSERT_TRUE(v);
        pickByKeys(child<QComboBox>(v, "edHHPJLX"), S("门诊发票"));
        QTest::keyClick(child<QComboBox>(v, "edHHPJLX"), Qt::Key_Return);
        settle();
        // The field offers the current number 6001011 by itself. The box is then switched with
        // Space before another number is entered.
        EXPECT_EQ(child<QLineEdit>(v, "edPJXH00_1")->text(), S("6001011"));
        child<QCheckBox>(v, "CBZFDQPJ")->setFocus();
        press(Qt::Key_Space);
        child<QLineEdit>(v, "edPJXH00_1")->setFocus();
        // With the old number selected, the typed 6001015 replaces it.
        child<QLineEdit>(v, "edPJXH00_1")->selectAll();
        typeText(S("6001015"));
        // Yes confirms the void. No answers the question in the success message, whether to void
        // further receipts, and so ends the run after one number.
        answer(ui::Answer::Yes);
        answer(ui::Answer::No);
        child<QPushButton>(v, "btnOK")->setFocus();
        press(Qt::Key_Space);
        settle();
        EXPECT_TRUE(shown(S("恭喜，您已成功作废票据序号！ 是否同时作废其他票据？")));
        // A void leaves two traces: the serial in SF_ZFFPXH, and a row in SF_PJSYQK whose name
        // column reads 票据作废.
        EXPECT_EQ(one(S("SELECT PJXH00 FROM SF_ZFFPXH WHERE PJSYR0 = '6002' AND PJXH00 = '6001015'")), S("6001015"));
        EXPECT_EQ(one(S("SELECT XM0000 FROM SF_PJSYQK WHERE PJXH00 = '6001015'")), S("票据作废"));
    });
}

TEST_F(ReceiptControlRoad, AFailedVoidIsSentAgainAndTheBooksShowWhatTheyTook)
{
    // The type code 04 is the same one that seedDesk puts in PLBH00 of both refused rows.
    commitSystemParameters(db(), {S("SF_KP_LJDLKPXTFS"), S("1"), S("SF_KP_MZFPDYPLBH"), S("04")});
    seedDesk();
    // The library has to be in place before start. QFile::copy doesn't overwrite, so a file
    // already at that path fails the test here and not later in the walk.
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(HIS_KPJK_LIB), libs::libraryPath(S("KpJk.dll"))));
    {
        // The inner block closes the file, and so writes it out, before the program starts and
        // needs it.
        QFile f(workstationDir.filePath(S("KpJk.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[KP]\r\nCurrentNo=00007700\r\n");
    }
    start(loginAs(S("6002"), S("6002")), [&] {
        QWidget* w = openWindow("Action_FY_MZPJCXZR", "frmMZSF_MZPJCXZR");
        ASSERT_TRUE(w);
        EXPECT_EQ(child<QLineEdit>(w, "edCZY000")->text(), S("陈收款"));
        pressButton(w, "btnQuery");
        auto* grid = child<QTableView>(w, "DBGridEh1");
        // The two rows are the ones seedDesk inserted, found without entering filters because the
        // window already holds the cashier's name.
        ASSERT_EQ(grid->model()->rowCount(), 2);
        const int voidRow = rowOf(grid, 2, S("6001002"));
        ASSERT_GE(voidRow, 0);
        EXPECT_EQ(grid->model()->index(voidRow, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        grid->selectRow(voidRow);
        answer(ui::Answer::Ok);
        pressButton(w, "btnResend");
        EXPECT_EQ(grid->model()->rowCount(), 1) << "the void went through: its row leaves the list";
        // The resend leaves two rows for 6001002 where one stood with CGBZ00 '0': one now has '1'
        // and one has '2'. Neither the old attempt nor the new one is lost.
        EXPECT_EQ(one(S("SELECT COUNT(*) FROM SF_ZRKPQK WHERE PJXH00 = '6001002' AND PJZT00 = '1' AND CGBZ00 = '1'")), S("1"));
        EXPECT_EQ(one(S("SELECT COUNT(*) FROM SF_ZRKPQK WHERE PJXH00 = '6001002' AND CGBZ00 = '2'")), S("1"));
        w->close();
        settle();

        // The usage query of her invoice books, and the voided receipts of the book in use.
        QWidget* q = openWindow("Action_CX_PJSYQKCX", "FrmMZSF_PJSYQKCX");
        ASSERT_TRUE(q);
        child<QComboBox>(q, "edPJLXMC")->setFocus();
        typeText(S("门诊发票"));
        pressButton(q, "btnQuery");
        auto* books = child<QTableView>(q, "DBGrid1");
        const int row = rowOf(books, 1, S("6001001"));
        ASSERT_GE(row, 0);
        // 35.50 + 12.00 + 0 + 20.00 - 20.00 + 18.00 - 18.00; six not valid.
        EXPECT_EQ(Money::parse(books->model()->index(row, 5).data().toString()), Money::parse(S("47.50")));
        EXPECT_EQ(books->model()->index(row, 6).data().toString(), S("6"));
        books->selectRow(row);
        // Queued for the dialog that the pop-up entry opens below. Comparing the whole list of
        // serials checks their order too, and shows that no other voided receipt is in it.
        nextModal([&](QDialog& d) {
            auto* voided = child<QTableView>(&d, "DBGridEh1");
            QStringList serials;
            for (int r = 0; r < voided->model()->rowCount(); ++r)
                serials << voided->model()->index(r, 1).data().toString();
            EXPECT_EQ(serials, (QStringList{S("6001002"), S("6001003")}));
            EXPECT_EQ(child<QLabel>(&d, "lblTotal")->text(), S("12.00"));
            press(Qt::Key_Escape);
        });
        // The grid's pop-up entry "作废详细信息".
        auto* entry = q->findChild<QAction*>(S("N_ZFXX"));
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->text(), S("作废详细信息"));
        entry->trigger();
        settle();
        q->close();
    });
}

TEST_F(ReceiptControlRoad, TheAuditColoursReopensAndMarksTheDaysReceipts)
{
    // With this parameter on, the reopened invoice, deposit and hand-in receipt carry (稽核) before
    // their serials. The registration slip stays plain, which is checked too.
    commitSystemParameters(db(), {S("SF_PJJHPJSFYZSFPQF"), S("Y")});
    seedDesk();
    // Recording must be on before the walk, since the deposit receipt is printed without a preview
    // and can be checked just through the recorded pages.
    recordPrinting();
    start(loginAs(S("6001"), S("6001")), [&] {
        // The shortcut goes to the active window, so the main window is activated first. The audit
        // window is then taken as the active child and checked by its object name.
        mainWindow()->activateWindow();
        press(Qt::Key_W, Qt::ControlModifier);
        settle();
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("frmMZSF_PJ0000_JH0000"));
        // Her receipts of today: the cashier by her badge, then the search.
        auto* cashier = child<QLineEdit>(w, "edCZY000");
        cashier->setFocus();
        typeText(S("6002"));
        press(Qt::Key_Return);
        settle();
        EXPECT_EQ(cashier->text(), S("陈收款"));
        pressButton(w, "btnQuery");
        auto* grid = child<QTableView>(w, "DBGridEh1");
        ASSERT_EQ(grid->model()->rowCount(), 9);
        // Two reversal rows ("-" serials) count nowhere: 7 receipts for 1203 in cash.
        EXPECT_EQ(child<QLabel>(w, "lblCount")->text(), S("7"));
        EXPECT_EQ(child<QLabel>(w, "lblCash")->text(), S("1203"));
        // A missing serial yields an invalid colour, which equals none of the expected ones, so
        // the check fails without reading row -1. The colour is read afresh on each call, so the
        // same helper serves after the audit changes a row.
        const auto colourOf = [&](const char* serial) {
            const int row = rowOf(grid, 2, S(serial));
            return row < 0 ? QColor() : grid->model()->index(row, 0).data(Qt::ForegroundRole).value<QColor>();
        };
        EXPECT_EQ(colourOf("6001002"), QColor(S("red")));
        EXPECT_EQ(colourOf("-6001004"), QColor(S("green")));
        EXPECT_EQ(colourOf("6001004"), QColor(S("blue")));
        EXPECT_EQ(colourOf("6001005"), QColor(S("teal")));
        const int invoice = rowOf(grid, 2, S("6001001"));
        ASSERT_GE(invoice, 0);
        // The settlement shows in the background, which leaves the text colour free for the state
        // of the receipt.
        EXPECT_EQ(grid->model()->index(invoice, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::cyan)) << "on a settlement";

        // A merged invoice is not reopened.
        grid->selectRow(rowOf(grid, 2, S("6001004")));
        answer(ui::Answer::Ok);
        pressButton(w, "btnDetail");
        EXPECT_TRUE(shown(S("该发票被合并，系统不显示其详细信息!")));

        // The deposit receipt reprinted as it was issued, with the audit mark on its serial.
        grid->selectRow(rowOf(grid, 2, S("6005001")));
        pressButton(w, "btnDetail");
        // Exactly one print is required before the first element is used; with none, the lines
        // below would read past the end.
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_EQ(findTextContaining(printed[0], S("(稽核)6005001")).size(), 1u);
        EXPECT_EQ(findTextContaining(printed[0], S("何七")).size(), 1u);
        ASSERT_TRUE(hasPageCount(printed[0], 1));
        // The checks with coordinates make sure that a text stands in its place on the form and
        // not just somewhere on the page.
        EXPECT_TRUE(hasTextAt(printed[0].pages[0], S("(稽核)6005001"), {109.5, 16.9}));
        EXPECT_TRUE(hasTextAt(printed[0].pages[0], S("何七"), {35.4, 25.6}));
        EXPECT_TRUE(hasTextAt(printed[0].pages[0], S("伍佰元整(￥500.00)"), {35.4, 35.7}));
        EXPECT_TRUE(hasTextAt(printed[0].pages[0], S("现金"), {110.5, 35.7}));

        // The invoice, the registration slip and the hand-in receipt reopened in their previews.
        const auto previewOf = [&](const char* serial, const char* button = "btnDetail") {
            report::Document doc;
            grid->selectRow(rowOf(grid, 2, S(serial)));
            nextModal([&](QDialog& preview) {
                auto* view = preview.findChild<report::PreviewWidget*>();
                EXPECT_TRUE(view) << preview.objectName().toStdString();
                if (view)
                    doc = view->document();
                preview.reject();
            });
            pressButton(w, button);
            return doc;
        };
        // The invoice on its form, marked "(稽核)" by SF_PJJHPJSFYZSFPQF, with its items.
        const report::Document invoiceDoc = previewOf("6001001");
        ASSERT_TRUE(hasPageCount(invoiceDoc, 1));
        const report::Page& invoicePage = invoiceDoc.pages[0];
        EXPECT_TRUE(hasTextAt(invoicePage, S("(稽核)NO:6001001"), {135.7, 19.5}));
        EXPECT_TRUE(hasTextAt(invoicePage, S("何一"), {24.6, 20.1}));
        EXPECT_TRUE(hasTextAt(invoicePage, S("西药费"), {14.2, 35.9}));
        EXPECT_TRUE(hasTextAt(invoicePage, S("30.00"), {36.2, 35.9}));
        EXPECT_TRUE(hasTextAt(invoicePage, S("挂号费"), {14.2, 41.5}));
        // The total appears twice on the form, in words and in figures: 叁拾伍元伍角整 is 35.50.
        EXPECT_TRUE(hasTextAt(invoicePage, S("叁拾伍元伍角整"), {46.5, 71.1}));
        EXPECT_TRUE(hasTextAt(invoicePage, S("35.50"), {139.6, 71.4}));
        // The registration slip of 何六's registration, its serial plain (SF_FPLXBZ0 is not "2").
        const report::Document slipDoc = previewOf("6004001");
        ASSERT_TRUE(hasPageCount(slipDoc, 1));
        const report::Page& slipPage = slipDoc.pages[0];
        EXPECT_TRUE(hasTextAt(slipPage, S("6004001"), {33.8, 15.6}));
        EXPECT_TRUE(hasTextAt(slipPage, S("何六"), {17.7, 32.0}));
        EXPECT_TRUE(hasTextAt(slipPage, S("B960006"), {55.3, 32.0}));
        EXPECT_TRUE(hasTextAt(slipPage, S("林医生"), {55.3, 48.4}));
        EXPECT_TRUE(hasTextAt(slipPage, S("6110001"), {55.3, 56.0}));
        EXPECT_TRUE(hasTextAt(slipPage, S("5.00元"), {55.3, 62.7}));
        EXPECT_TRUE(findTextContaining(slipDoc, S("稽核")).empty());
        // The hand-in receipt: its sheet's daily report with the marked serial.
        const report::Document handInDoc = previewOf("6006001");
        ASSERT_GE(handInDoc.pageCount(), 1);
        const report::Page& handInPage = handInDoc.pages[0];
        EXPECT_TRUE(hasTextAt(handInPage, S("岚舟一院收费员日报表(门诊)"), {10.0, 10.0}));
        EXPECT_TRUE(hasTextAt(handInPage, S("6200001"), {145.1, 11.0}));
        EXPECT_TRUE(hasTextAt(handInPage, S("(稽核)   6006001"), {145.1, 19.0}));
        // The signature line stands below the totals' box, which holds the bank card's line too.
        EXPECT_TRUE(hasTextAt(handInPage, db().serverNow().date().toString(S("yyyy年MM月dd日 11:00:00")), {123.0, 109.5}));

        // The hand-in receipt audited from the pop-up: fuchsia, and the mark stored.
        grid->selectRow(rowOf(grid, 2, S("6006001")));
        auto* audit = w->findChild<QAction*>(S("N_SH"));
        ASSERT_TRUE(audit);
        // The mark goes from the '0' of seedDesk to '1' in the table, and the row changes its
        // colour in the open list without a new search.
        audit->trigger();
        settle();
        EXPECT_EQ(one(S("SELECT QRBZ00 FROM BM_JKB000 WHERE JKDH00 = 6200001")), S("1"));
        EXPECT_EQ(colourOf("6006001"), QColor(S("fuchsia")));
        // Not on an invoice.
        grid->selectRow(rowOf(grid, 2, S("6001001")));
        // The same entry refuses a row of another receipt type, so the reply is queued before it
        // is triggered.
        answer(ui::Answer::Ok);
        audit->trigger();
        settle();
        EXPECT_TRUE(shown(S("您所选择的票据不是门诊缴款发票,请选择门诊缴款发票类型后再进行本操作!")));

        // The first invoice's settlement in the settlement display.
        grid->selectRow(rowOf(grid, 2, S("6001001")));
        w->findChild<QAction*>(S("N_JZXX"))->trigger();
        settle();
        QWidget* shownSettlement = activeChild();
        ASSERT_TRUE(shownSettlement && shownSettlement->objectName() == S("frmZYSF_SHOW00_JZXX00"));
        EXPECT_EQ(child<QLineEdit>(shownSettlement, "edBRXM00")->text(), S("何一"));
        EXPECT_EQ(child<QLineEdit>(shownSettlement, "edMRN000")->text(), S("B960001"));
        EXPECT_EQ(child<QTableView>(shownSettlement, "DBGrid7")->model()->rowCount(), 2);
        EXPECT_EQ(child<QTableView>(shownSettlement, "DBGrid8")->model()->index(0, 1).data().toString(), S("6001001"));
        // The settlement window is closed again so that the audit window can become active and
        // take the keys that follow.
        shownSettlement->close();
        settle();

        // The first invoice's fee list on the day-list layout, headed by its serial; a merged
        // invoice has none.
        w->activateWindow();
        grid->selectRow(rowOf(grid, 2, S("6001004")));
        answer(ui::Answer::Ok);
        pressButton(w, "btnFeeList");
        EXPECT_TRUE(shown(S("该票据为合并的票据，系统不显示其清单明细!")));
        // The same helper is used with another button, which opens the fee list and not the
        // invoice. Its texts are looked up by element name, so their places on the page don't
        // matter here.
        const report::Document feeList = previewOf("6001001", "btnFeeList");
        ASSERT_GE(feeList.pageCount(), 1);
        const report::Page& feePage = feeList.pages[0];
        EXPECT_EQ(textNamed(feePage, S("qrlbPJXH"))->text, S("票据序号:6001001"));
        EXPECT_EQ(textNamed(feePage, S("qrlbName"))->text, S("何一"));
        EXPECT_TRUE(textNamed(feePage, S("QRLabel1"))->text.endsWith(S("门诊费用清单")));
        EXPECT_EQ(textNamed(feePage, S("QRLabel4"))->text, S("结算日期:"));

        // The special print saved as .xlsx and read back.
        const QString book = workstationDir.filePath(S("audit.xlsx"));
        nextModal([&](QDialog& sheetWindow) {
            auto* sheet = qobject_cast<printing::TfrmPrintGrid*>(&sheetWindow);
            ASSERT_TRUE(sheet);
            // What its save writes as .xlsx.
            sheet->sheet().writeXlsx(book);
            press(Qt::Key_Escape);
        });
        // The earlier previews and messages may have moved the activation, and Space in
        // pressButton needs this window active.
        w->activateWindow();
        pressButton(w, "btnSpecialPrint");
        const XlsxSheet sheet = readXlsx(book);
        QStringList texts;
        for (const auto& [ref, text] : sheet.cells)
            texts << text;
        EXPECT_TRUE(texts.contains(S("岚舟一院门诊票据使用稽核"))) << texts.join(u'|').toStdString();
        EXPECT_TRUE(texts.contains(S("6001002")));
        EXPECT_TRUE(texts.join(u'|').contains(S("制表人: 冯管票")));
        w->close();
    });
}

} // namespace
} // namespace his::test
