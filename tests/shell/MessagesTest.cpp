/*
 * Checks the message boxes, the error form, the timed notice, the input boxes and a few text
 * helpers through what the user sees, plus the files and log rows they leave. The dialogs are
 * scripted: a test first queues an answer or a piece of work, then calls the function that opens
 * the dialog, and afterwards reads the record of what was shown. That order matters, because
 * queued entries are taken one by one as dialogs open. Checks on a form's widgets run inside the
 * queued work, while the form is up. The notice tests use the global notice pointer and seconds
 * counter and move time forward by hand.
 */
#include "support/Fixtures.h"
#include "support/PageAssert.h"
#include "support/PdfTools.h"
#include "platform/report/TextLayout.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "session/LoginValues.h"
#include "session/LoginIni.h"
#include "widgets/ui/Messages.h"
#include "widgets/ui/TFrmMsgBox.h"
#include "widgets/ui/TfrmInputDialog.h"
#include "widgets/ui/TfrmMessage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace his;
using namespace his::shell;
using namespace his::widgets;

namespace {

// Expected caption wherever the caller gives none of its own: the plain boxes, the error form and
// the error boxes raised from it.
const QString Title = QStringLiteral("岚舟门诊收费管理台");

class Messages : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
    }
    // Runs before the base teardown. topLevelWidgets() returns its own list, so deleting notices
    // inside the loop does not disturb the iteration.
    void TearDown() override
    {
        // Notices without an owner live on as top-level windows.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TFrmMsgBox*>(w))
                delete w;
        DbTest::TearDown();
    }
    qint64 errorRows() { return db().queryValue(QStringLiteral("SELECT COUNT(*) FROM XT_ERROR0")).toInt(); }
    // Takes the newest row by the highest E_ID00, so it finds the last save only as long as ids
    // rise from save to save.
    QString loggedMessage()
    {
        return db().queryValue(QStringLiteral("SELECT E_MSG0 FROM XT_ERROR0 ORDER BY E_ID00 DESC LIMIT 1")).toString();
    }
    // Runs the error form, letting the test work it while it is shown.
    void onErrorForm(std::function<void(TfrmMessage&)> work)
    {
        // The work is captured by value because it runs later, when the code under test opens the
        // form. The reference cast throws if some other dialog turns up. The form is shown
        // explicitly so that visibility checks and key presses in the work mean something, and its
        // own result is handed back as the outcome of the dialog.
        dialogs.drive([work](QDialog& d) {
            auto& form = dynamic_cast<TfrmMessage&>(d);
            form.show();
            work(form);
            return form.result();
        });
    }
    // Same scheme as onErrorForm. The result returned here is what the work left in the box by
    // confirming or cancelling, and several calls in a row serve several boxes in that order.
    void onInputBox(std::function<void(TfrmInputDialog&)> work)
    {
        dialogs.drive([work](QDialog& d) {
            auto& box = dynamic_cast<TfrmInputDialog&>(d);
            box.show();
            work(box);
            return box.result();
        });
    }
    // Counts visible notices only, since a notice that has closed may still exist as a widget.
    static int noticeCount()
    {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += qobject_cast<TFrmMsgBox*>(w) && w->isVisible() ? 1 : 0;
        return n;
    }
};

TEST_F(Messages, BoxesCarryTheProgramsTitleAndTheIconOfTheirKind)
{
    struct Case { std::function<void()> show; ui::Icon icon; };
    // ShowAppMessage picks its icon by the number it is given: 0 yields the warning icon and 3
    // yields none.
    const Case cases[] = {
        {[] { ShowWarningBox(QStringLiteral("w")); }, ui::Icon::Warning},
        {[] { ShowErrorBox(QStringLiteral("e")); }, ui::Icon::Critical},
        {[] { ShowInfoBox(QStringLiteral("i")); }, ui::Icon::Information},
        {[] { ShowAppMessage(QStringLiteral("k"), 0); }, ui::Icon::Warning},
        {[] { ShowAppMessage(QStringLiteral("k"), 3); }, ui::Icon::None},
    };
    for (const Case& c : cases) {
        // The answer has to be queued before the box opens, one for each case.
        dialogs.answer(ui::Answer::Ok);
        c.show();
        EXPECT_EQ(dialogs.last().caption, Title);
        EXPECT_EQ(dialogs.last().icon, c.icon);
        EXPECT_EQ(dialogs.last().buttons, ui::Buttons::Ok);
    }
    // Exactly one box per case: a function that opened a second one would be noticed here.
    EXPECT_EQ(dialogs.shown().size(), std::size(cases));
}

TEST_F(Messages, AskYesNoIsTrueOnlyForYes)
{
    // Used up in this order: the first question gets Yes, the second No.
    dialogs.answer(ui::Answer::Yes).answer(ui::Answer::No);
    EXPECT_TRUE(AskYesNo(QStringLiteral("确定退出吗?"), QStringLiteral("退出确认")));
    EXPECT_FALSE(AskYesNo(QStringLiteral("确定退出吗?"), QStringLiteral("退出确认")));
    EXPECT_EQ(dialogs.last().caption, QStringLiteral("退出确认"));
    EXPECT_EQ(dialogs.last().text, QStringLiteral("确定退出吗?"));
    EXPECT_EQ(dialogs.last().icon, ui::Icon::Question);
    EXPECT_EQ(dialogs.last().buttons, ui::Buttons::YesNo);
}

TEST_F(Messages, TheShortTextIsCutFromTheMessage)
{
    // The short text runs from behind the first ":" up to the first "*". Without a star the
    // message stays whole, even if it has a colon; without a colon the text starts at the
    // beginning. In "a:b:c*d*e" the first colon and the first star enclose "b:c". In "a*b:c" the
    // colon comes after the star, so nothing is left.
    const std::pair<const char*, const char*> cases[] = {
        {"ORA-20001:abc*!", "abc"},
        {"ORA-20001: 余额不足!*", " 余额不足!"},   // the blank after ":" stays
        {"no star: shown whole", "no star: shown whole"},
        {"abc*def", "abc"},
        {"a*b:c", ""},
        {"a:b:c*d*e", "b:c"},
        {"*", ""},
        {"", ""},
    };
    for (const auto& [message, shortText] : cases)
        EXPECT_EQ(MessageShortText(QString::fromUtf8(message)), QString::fromUtf8(shortText)) << message;
}

TEST_F(Messages, TheErrorFormShowsShortTextAndDetailsAndFoldsOut)
{
    // None of this runs until ShowMessageForm opens the form further down. The message part shows
    // only the short text, while the details keep the full message, a CRLF and the detail text.
    onErrorForm([](TfrmMessage& f) {
        EXPECT_EQ(f.windowTitle(), Title);   // no caption given
        EXPECT_EQ(f.MemoMsg->toPlainText(), QStringLiteral("abc"));
        EXPECT_EQ(f.detailsText(), QStringLiteral("ORA-20001:abc*!\r\n保存收费明细"));
        EXPECT_EQ(f.size(), QSize(336, 143));
        EXPECT_FALSE(f.Panel1->isVisible());
        EXPECT_TRUE(f.btnOK->isDefault());

        // Unfolding doubles the height from 143 to 286, shows the panel and puts the opening word
        // into the still empty note.
        f.btnDetails->click();
        EXPECT_EQ(f.height(), 286);
        EXPECT_EQ(f.btnDetails->text(), QStringLiteral("<<<详细情况"));
        EXPECT_TRUE(f.Panel1->isVisible());
        EXPECT_EQ(f.noteText(), QStringLiteral("建议："));

        // The note is changed before folding and unfolding again, because filling in the opening
        // word a second time would wipe out what the user typed.
        f.mnoUser->setPlainText(QStringLiteral("网络断开"));
        f.btnDetails->click();
        EXPECT_EQ(f.height(), 143);
        EXPECT_EQ(f.btnDetails->text(), QStringLiteral("详细情况>>>"));
        f.btnDetails->click();
        EXPECT_EQ(f.noteText(), QStringLiteral("网络断开"));   // a note is never replaced

        // The key goes to the note field, not to the form, so the editor must not swallow Escape.
        QTest::keyClick(f.mnoUser, Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible());
    });
    // The result is 0 after Escape here and also after the OK button in the next test, so callers
    // cannot tell the two apart by it.
    EXPECT_EQ(ShowMessageForm({}, QStringLiteral("ORA-20001:abc*!"), QStringLiteral("保存收费明细")), 0);
    // For a driven form the record holds the form's name as its text, not the message it
    // displayed.
    EXPECT_EQ(dialogs.last().text, QStringLiteral("frmMessage"));
}

TEST_F(Messages, TheErrorFormOpensUnfoldedWhenAskedAndCloses)
{
    // The fourth argument opens the form already unfolded, with the note's opening word in place
    // before any click on the details button. The message has no star, so it appears whole.
    onErrorForm([](TfrmMessage& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("操作失败"));
        EXPECT_EQ(f.height(), 286);
        EXPECT_EQ(f.btnDetails->text(), QStringLiteral("<<<详细情况"));
        EXPECT_EQ(f.noteText(), QStringLiteral("建议："));
        EXPECT_EQ(f.MemoMsg->toPlainText(), QStringLiteral("没有可结算的费用"));
        f.btnOK->click();
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_EQ(ShowMessageForm(QStringLiteral("操作失败"), QStringLiteral("没有可结算的费用"), {}, true), 0);
}

TEST_F(Messages, SavingWritesOneErrorLogRowAtOnce)
{
    // These session values are expected back in the E_YGBH, E_NAME and E_JSJ0 columns, so they
    // must be set before the first save.
    session::gOperatorId = 1024;
    session::gOperatorName = QStringLiteral("王芳");
    session::gWorkstationName = QStringLiteral("SFC-03");
    struct Case { const char* note; const char* logged; };
    // A note of blanks alone is left out of the log. Any other note goes in front of the details,
    // joined by LF CR, while a line break inside the note becomes CR LF. So "第一行\n第二行" is logged
    // with "\r\n" between its two lines and "\n\r" behind them.
    const Case cases[] = {
        {"   ", "ORA-20001:欠费*\r\n明细"},
        {"请查处方", "请查处方\n\rORA-20001:欠费*\r\n明细"},
        {"第一行\n第二行", "第一行\r\n第二行\n\rORA-20001:欠费*\r\n明细"},
    };
    for (const Case& c : cases) {
        const QString note = QString::fromUtf8(c.note);
        onErrorForm([note](TfrmMessage& f) {
            f.mnoUser->setPlainText(note);
            f.Button1->click();
            EXPECT_TRUE(f.isVisible());   // the form stays open; nothing confirms the save
            f.btnOK->click();
        });
        // Opens the form that the queued work is waiting for; the row can be read as soon as this
        // returns.
        ShowMessageForm({}, QStringLiteral("ORA-20001:欠费*"), QStringLiteral("明细"));
        EXPECT_EQ(loggedMessage(), QString::fromUtf8(c.logged)) << c.note;
    }
    const db::ResultSet rows = db().query(QStringLiteral("SELECT * FROM XT_ERROR0 ORDER BY E_ID00"));
    // Has to stop the test on a wrong count, because the rows are indexed below.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_LT(rows[0].integer(u"E_ID00"), rows[1].integer(u"E_ID00"));
    EXPECT_EQ(rows[2].integer(u"E_YGBH"), 1024);
    EXPECT_EQ(rows[2].str(u"E_NAME"), QStringLiteral("王芳"));
    EXPECT_EQ(rows[2].str(u"E_JSJ0"), QStringLiteral("SFC-03"));
    EXPECT_EQ(rows[2].str(u"E_XTDM"), QStringLiteral("4"));
}

TEST_F(Messages, SavingDuringAnOpenSaveWaitsForItAndSurvivesItsRollback)
{
    {
        // Holds a save open around the form, as when an error is reported in the middle of a
        // larger save.
        db::SaveScope outer(db());
        onErrorForm([](TfrmMessage& f) {
            f.Button1->click();
            f.btnOK->click();
        });
        ShowMessageForm({}, QStringLiteral("收费保存失败"), QStringLiteral("SP_SF_BRJFB0"));
        // The click on the save button only queues the write: the depth is still 1, one write is
        // waiting and the table is still empty.
        EXPECT_EQ(db().saveDepth(), 1);   // the form neither joined nor ended the save
        EXPECT_EQ(db().queuedWrites(), 1);
        EXPECT_EQ(errorRows(), 0);
        // Rolling back discards the outer save but not the queued row, which is in the table once
        // the block has ended.
        outer.rollback();
    }
    EXPECT_EQ(errorRows(), 1);
    EXPECT_EQ(loggedMessage(), QStringLiteral("收费保存失败\r\nSP_SF_BRJFB0"));
}

TEST_F(Messages, AFailedSaveRollsBackShowsTheErrorAndCanBeTriedAgain)
{
    {
        db::SaveScope save(db());
        // Occupies id 1, so the first save of the form runs into the unique key and fails.
        db().exec(QStringLiteral("INSERT INTO XT_ERROR0 (E_ID00, E_MSG0) VALUES (1, 'in the way')"));
        save.commit();
    }
    onErrorForm([this](TfrmMessage& f) {
        f.Button1->click();   // draws id 1: taken
        // The failed save must have been rolled back by now; otherwise the scope below would nest
        // in it instead of committing on its own.
        EXPECT_FALSE(db().inSave());
        {
            // Clears the way while the form is still open, so that the second click on the same
            // button succeeds.
            db::SaveScope fix(db());
            db().exec(QStringLiteral("DELETE FROM XT_ERROR0"));
            fix.commit();
        }
        f.Button1->click();
        f.btnOK->click();
    });
    // Answers the error box that opens on top of the form during the first click. It is queued
    // after the form's work because the form opens first.
    dialogs.answer(ui::Answer::Ok);
    ShowMessageForm({}, QStringLiteral("断线"), QStringLiteral("重试"));
    // Entry 0 is the form itself and entry 1 the error box. The successful second save adds no
    // box.
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[1].caption, Title);
    EXPECT_EQ(dialogs.shown()[1].icon, ui::Icon::Critical);
    EXPECT_TRUE(dialogs.shown()[1].text.startsWith(QStringLiteral("ORA-00001"))) << dialogs.shown()[1].text.toStdString();
    EXPECT_EQ(errorRows(), 1);
    // One row with the form's text: the blocking row is gone and the failed attempt left nothing
    // behind.
    EXPECT_EQ(loggedMessage(), QStringLiteral("断线\r\n重试"));
}

TEST_F(Messages, PrintingTheDetailsWithoutAPrinterWritesOnePdfPage)
{
    // The PDF is written only when no printer is installed, so the test has nothing to look at on
    // a machine that has one.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    onErrorForm([](TfrmMessage& f) {
        f.btnPrint->click();
        f.btnOK->click();
    });
    ShowMessageForm({}, QStringLiteral("ORA-12541: TNS:无监听程序"), QStringLiteral("第二行\r\n第三行"));

    // The name carries a fixed time stamp, so this path is right only while the program's clock
    // stands at that second.
    const QString pdf = workstation::filePath(QStringLiteral("output/error_20261214093000.pdf"));
    ASSERT_TRUE(QFile::exists(pdf));
    const test::PdfInfo info = test::pdfInfo(pdf);
    ASSERT_EQ(info.pages, 1);
    EXPECT_NEAR(info.pageSizesMm[0].width(), 150, 0.5);
    EXPECT_NEAR(info.pageSizesMm[0].height(), 150, 0.5);

    QProcess text;
    // The last "-" sends the text to standard output, and "-layout" keeps the lines in the order
    // they have on the page.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished());
    // The CJK font maps a few ideographs to their radicals' code points; compatibility folding undoes it.
    const QStringList lines = QString::fromUtf8(text.readAllStandardOutput())
                                  .normalized(QString::NormalizationForm_KC)
                                  .split(u'\n', Qt::SkipEmptyParts);
    // Guards the indexing of the first three lines below.
    ASSERT_GE(lines.size(), 3);
    // The text layer of the CJK print font loses digits that stand in a Latin run ("ORA-12541"),
    // though the page shows them: the first line's whole text is checked on the page model.
    EXPECT_TRUE(lines[0].trimmed().startsWith(QStringLiteral("ORA-"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].trimmed().endsWith(QStringLiteral(": TNS:无监听程序"))) << lines[0].toStdString();
    EXPECT_EQ(lines[1].trimmed(), QStringLiteral("第二行"));
    EXPECT_EQ(lines[2].trimmed(), QStringLiteral("第三行"));
    // Builds the same three lines without going through the PDF, so the digits missing from the
    // text layer can still be checked.
    const report::Document model =
        DetailPrintout({QStringLiteral("ORA-12541: TNS:无监听程序"), QStringLiteral("第二行"), QStringLiteral("第三行")});
    ASSERT_EQ(model.pageCount(), 1);
    EXPECT_EQ(test::pageTexts(model.pages[0]),
              (QStringList{QStringLiteral("ORA-12541: TNS:无监听程序"), QStringLiteral("第二行"), QStringLiteral("第三行")}));

    // Line i stands at x = 50, y = 100 + 150 * i units of the 600 dpi page.
    const int dpi = 300;
    const QImage page = test::rasterizePdfPage(pdf, 1, dpi);
    // Converts 600 dpi units to millimetres: 50 units are about 2.12 mm, 100 are 4.23 mm and 150
    // are 6.35 mm.
    auto mm = [](int units) { return units * 25.4 / 600; };
    // The strips left of the text and above it must be blank. They stop 0.2 mm short so that soft
    // glyph edges do not count as ink.
    EXPECT_EQ(test::darkPixelsInMm(page, dpi, QRectF(0, 0, mm(50) - 0.2, 150)), 0);
    EXPECT_EQ(test::darkPixelsInMm(page, dpi, QRectF(0, 0, 150, mm(100) - 0.2)), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(test::darkPixelsInMm(page, dpi, QRectF(mm(50), mm(100 + 150 * i), 40, mm(150) - 0.2)), 0) << i;
    // A fourth line would start at 550 units, about 23.28 mm. From there to the foot of the page
    // everything must be blank.
    EXPECT_EQ(test::darkPixelsInMm(page, dpi, QRectF(0, mm(100 + 150 * 3), 150, 150 - mm(550))), 0);
}

// A long line and more lines than one page holds: wrapped and carried over, never off the paper.
TEST_F(Messages, TheDetailsPrintoutKeepsEveryLineWithinItsPages)
{
    // Mixes Latin and CJK text and is far too wide for one row, so it must wrap. The closing word
    // would be missing if the tail were cut off.
    const QString longLine = QStringLiteral("ORA-06512: 在 \"HIS.SP_SF_SFJS\", line 1234: ") +
                             QStringLiteral("收费结算失败ABCDEFGH ").repeated(12) + QStringLiteral("末尾");
    QStringList lines{longLine};
    for (int i = 1; i <= 40; ++i)
        lines << QStringLiteral("第%1行").arg(i);
    const report::Document document = DetailPrintout(lines);
    ASSERT_GE(document.pageCount(), 3);

    // Comes to about 2.12 mm, used on the left and on the right. The space at the top and at the
    // foot is 100 units, about 4.23 mm.
    const double margin = 50 * 25.4 / 600;   // 50 printer units of 600 dpi
    QString printed;
    for (const report::Page& page : document.pages) {
        EXPECT_DOUBLE_EQ(page.paper.sizeMm().width(), 150);
        EXPECT_DOUBLE_EQ(page.paper.sizeMm().height(), 150);
        ASSERT_FALSE(page.texts().empty());
        // Every page, continuation pages included, starts its first text at the same corner.
        EXPECT_TRUE(test::hasTextAt(page, page.texts().front()->text, {margin, 100 * 25.4 / 600}));
        for (const report::TextItem* t : page.texts()) {
            // Measures the text as laid out, since the item's position alone does not tell how far
            // it reaches. On the 150 mm page the right edge may reach about 147.88 mm and the
            // bottom about 145.77 mm, with 0.01 mm allowed for rounding.
            const QRectF box = report::layoutText(*t).boxMm;
            EXPECT_GE(box.left(), margin - 0.01) << t->text.toStdString();
            EXPECT_LE(box.right(), 150 - margin + 0.01) << t->text.toStdString();
            EXPECT_LE(box.bottom(), 150 - 100 * 25.4 / 600 + 0.01) << t->text.toStdString();
            printed += t->text;
        }
    }
    // Blanks are ignored on both sides because wrapping may drop or move them. All other
    // characters must come out once each and in order.
    auto squeezed = [](QString text) { return text.remove(u' '); };
    EXPECT_EQ(squeezed(printed), squeezed(lines.join(QString())));
    // Pages count from 0, so the last line has to sit on page pageCount() - 1.
    EXPECT_TRUE(test::findText(document, QStringLiteral("第40行")).front().page == document.pageCount() - 1);
}

TEST_F(Messages, PrintingLongDetailsWithoutAPrinterWritesThemOnMorePages)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    QStringList detail;
    for (int i = 1; i <= 30; ++i)
        detail << QStringLiteral("第%1行").arg(i);
    onErrorForm([](TfrmMessage& f) {
        f.btnPrint->click();
        f.btnOK->click();
    });
    // Joins a first line that needs wrapping to 30 detail lines. "END" marks the tail of the
    // wrapped line and "第30行" the last line of all, so finding both in the PDF shows that neither
    // wrapping nor the page change lost text.
    ShowMessageForm({}, QStringLiteral("ORA-00942: ") + QStringLiteral("表或视图不存在 ").repeated(10) + QStringLiteral("END"),
                    detail.join(QStringLiteral("\r\n")));

    const QString pdf = workstation::filePath(QStringLiteral("output/error_20261214093000.pdf"));
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(test::pdfInfo(pdf).pages, 2);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished());
    const QString printed = QString::fromUtf8(text.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    EXPECT_TRUE(printed.contains(QStringLiteral("END")));
    EXPECT_TRUE(printed.contains(QStringLiteral("第30行")));
}

TEST_F(Messages, APrintFailureIsShownInAnErrorBox)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    {
        QFile blocker(workstation::filePath(QStringLiteral("output")));   // a file where the folder should be
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    // The printing fails inside the click, and the form must stay usable afterwards so that OK can
    // close it.
    onErrorForm([](TfrmMessage& f) {
        f.btnPrint->click();
        f.btnOK->click();
    });
    dialogs.answer(ui::Answer::Ok);
    ShowMessageForm({}, QStringLiteral("x"), QStringLiteral("y"));
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[1].caption, Title);
    EXPECT_EQ(dialogs.shown()[1].icon, ui::Icon::Critical);
    // The box puts a fixed lead-in before the reason. Only the start is compared, because what
    // follows depends on the machine's folders.
    EXPECT_TRUE(dialogs.shown()[1].text.startsWith(QStringLiteral("打印时出错！无法建立输出文件夹 ")))
        << dialogs.shown()[1].text.toStdString();
}

TEST_F(Messages, ReportErrorGoesThroughTheChosenChannel)
{
    const QString stamped = workstation::filePath(QStringLiteral("error_20261214093000.txt"));

    dialogs.answer(ui::Answer::Ok);
    // Mode "0" shows a warning box; mode "1" below writes a file instead.
    ReportError(QStringLiteral("卡已挂失"), QStringLiteral("0"));
    EXPECT_EQ(dialogs.last().caption, Title);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("卡已挂失"));
    EXPECT_EQ(dialogs.last().icon, ui::Icon::Warning);

    ReportError(QStringLiteral("读卡失败"), QStringLiteral("1"));
    ReportError(QStringLiteral("读卡器未连接"), QStringLiteral("1"));   // the same second: overwritten
    QFile f(stamped);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Only the second message is left, in GBK and closed by CRLF: the file is replaced, not
    // appended to.
    EXPECT_EQ(f.readAll(), text::toGbk(QStringLiteral("读卡器未连接\r\n")));

    // Mode "3" and an empty mode report nothing at all. The counts below are still those of the
    // first three calls: one box, one file, no notice.
    for (const char* mode : {"3", ""})
        ReportError(QStringLiteral("无声"), QString::fromUtf8(mode));
    EXPECT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(QDir(workstation::folder()).entryList({QStringLiteral("error_*")}, QDir::Files).size(), 1);
    EXPECT_EQ(noticeCount(), 0);
}

TEST_F(Messages, TheNoticeChannelCountsDownFromAtLeastTwoSeconds)
{
    QFile ini(workstation::filePath(QStringLiteral("Login.INI")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // CWXSFS chooses the channel, here the notice, and CWXSSJ gives its seconds. The 0 is raised
    // to 2 on this way in, whereas ShowTimedNotice called directly raises it only to 1.
    ini.write("[ICK]\r\nCWXSFS=2\r\nCWXSSJ=0\r\n");
    ini.close();
    // Must come after the file is closed and before the report, which takes its mode from the
    // value read here.
    session::ReadLoginIni();
    ReportError(QStringLiteral("请插卡"), session::gErrorDisplayMode);
    ASSERT_TRUE(FrmMsgBox);
    EXPECT_EQ(gNoticeSecondsLeft, 2);
    // The notice is still open when the test ends and has no owner; TearDown deletes it.
    EXPECT_EQ(FrmMsgBox->mmo1->toPlainText(), QStringLiteral("请插卡"));
}

TEST_F(Messages, TheTimedNoticeCountsDownInItsCaptionAndClosesItself)
{
    QWidget owner;
    owner.setGeometry(100, 50, 801, 601);   // odd sizes: the halves are cut to whole pixels
    owner.show();
    ShowTimedNotice(&owner, QStringLiteral("医保卡读取失败"), QStringLiteral("0"), 2);
    // A guarded pointer: it turns null if the notice deletes itself, so the check after the
    // countdown holds for a hidden notice as well as for a deleted one.
    QPointer<TFrmMsgBox> notice = FrmMsgBox;
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->parentWidget(), &owner);
    const QRect o = owner.frameGeometry();
    // Place "0" centres the 604 by 220 notice on its owner. With a frame equal to the 801 by 601
    // geometry at (100, 50), x is 100 + 400 - 302 = 198 and y is 50 + 300 - 110 = 240.
    EXPECT_EQ(notice->pos(), QPoint(o.left() + o.width() / 2 - 302, o.top() + o.height() / 2 - 110));
    EXPECT_EQ(notice->windowTitle(), QStringLiteral("友情提示 "));
    EXPECT_EQ(gNoticeSecondsLeft, 2);

    // The first tick shows the full 2 seconds rather than 1, so a notice of 2 seconds stays up for
    // three ticks.
    const char* captions[] = {"友情提示 2 秒", "友情提示 1 秒", "友情提示 0 秒"};
    for (const char* caption : captions) {
        // Stops one millisecond short of the tick to show that nothing closes early, then lets it
        // fire.
        manualTimers->advanceMs(999);
        EXPECT_TRUE(notice->isVisible());
        manualTimers->advanceMs(1);
        EXPECT_EQ(notice->windowTitle(), QString::fromUtf8(caption));
    }
    EXPECT_FALSE(notice && notice->isVisible());   // the tick that showed 0 closed it
    EXPECT_EQ(gNoticeSecondsLeft, 0);
    // The countdown's timer has to stop along with the notice.
    EXPECT_EQ(manualTimers->activeCount(), 0);

    ShowTimedNotice(&owner, QStringLiteral("右下角"), QStringLiteral("1"), 0);
    ASSERT_TRUE(FrmMsgBox);
    EXPECT_NE(FrmMsgBox.data(), notice.data());
    // Place "1" sets the notice into the owner's bottom right corner. With the same frame that is
    // x = 100 + 801 - 604 = 297 and y = 50 + 601 - 220 = 431.
    EXPECT_EQ(FrmMsgBox->pos(), QPoint(o.left() + o.width() - 604, o.top() + o.height() - 220));
    EXPECT_EQ(gNoticeSecondsLeft, 1);   // 0 seconds count as 1
    // One second means two ticks, showing 1 and then 0, so the notice closes after 2000 ms.
    manualTimers->advanceMs(2000);
    EXPECT_FALSE(FrmMsgBox && FrmMsgBox->isVisible());
}

TEST_F(Messages, AnEmptyNoticeOpensNothing)
{
    // An arbitrary value that a started countdown would overwrite with 5.
    gNoticeSecondsLeft = 7;
    ShowTimedNotice(nullptr, QString(), QStringLiteral("0"), 5);
    EXPECT_EQ(noticeCount(), 0);
    EXPECT_EQ(gNoticeSecondsLeft, 7);
}

TEST_F(Messages, InputBoxesGiveTheTrimmedEntryOnlyWhenConfirmed)
{
    // The three boxes are used up in this order by the InputText calls below: confirmed, left with
    // Escape, cancelled.
    onInputBox([](TfrmInputDialog& box) {
        EXPECT_EQ(box.windowTitle(), QStringLiteral("输入框"));
        EXPECT_EQ(box.LblPrompt->text(), QStringLiteral("请输入发票号"));
        QTest::keyClicks(box.edtInput, QStringLiteral("  12 "));
        box.BtnOK->click();
    });
    onInputBox([](TfrmInputDialog& box) {
        QTest::keyClicks(box.edtInput, QStringLiteral("34"));
        QTest::keyClick(box.edtInput, Qt::Key_Escape);
    });
    onInputBox([](TfrmInputDialog& box) {
        QTest::keyClicks(box.edtInput, QStringLiteral("56"));
        box.BtnCancel->click();
    });
    QString text = QStringLiteral("old");
    EXPECT_TRUE(InputText(QStringLiteral("请输入发票号"), text));
    EXPECT_EQ(text, QStringLiteral("12"));
    EXPECT_FALSE(InputText(QStringLiteral("请输入发票号"), text));
    // A refused box empties the caller's variable, so the earlier "12" does not survive.
    EXPECT_EQ(text, QString());
    // Filled again because the variable is already empty, and the clearing by the Cancel button
    // would not show.
    text = QStringLiteral("old");
    EXPECT_FALSE(InputText(QStringLiteral("请输入发票号"), text));
    EXPECT_EQ(text, QString());
    EXPECT_EQ(dialogs.last().text, QStringLiteral("frmInputDialog"));
}

TEST_F(Messages, PasswordAndDefaultBoxesConfirmWithEnter)
{
    // The first box serves InputPassword, which hides the typing; the second serves
    // InputTextWithDefault, which shows its default for confirming as it stands.
    onInputBox([](TfrmInputDialog& box) {
        EXPECT_EQ(box.edtInput->echoMode(), QLineEdit::Password);
        QTest::keyClicks(box.edtInput, QStringLiteral("a1b2"));
        QTest::keyClick(box.edtInput, Qt::Key_Return);
    });
    onInputBox([](TfrmInputDialog& box) {
        EXPECT_EQ(box.edtInput->echoMode(), QLineEdit::Normal);
        EXPECT_EQ(box.edtInput->text(), QStringLiteral("0001"));
        QTest::keyClick(box.edtInput, Qt::Key_Return);
    });
    QString text;
    EXPECT_TRUE(InputPassword(QStringLiteral("请输入审核密码"), text));
    EXPECT_EQ(text, QStringLiteral("a1b2"));
    // The variable still holds the password here, so the check below also shows that it is
    // replaced.
    EXPECT_TRUE(InputTextWithDefault(QStringLiteral("窗口号"), QStringLiteral("0001"), text));
    EXPECT_EQ(text, QStringLiteral("0001"));
}

TEST_F(Messages, ANewChargeCountBoxTakesDigitsOnly)
{
    struct Case { const char* prompt; const char* typed; const char* kept; };
    // The prompt decides whether the box filters. The wording with "新" keeps digits only, even
    // with blanks around it and a colon behind; without "新" letters are kept. In "12\b5" the
    // backspace removes the 2, which leaves "15", so the filter must let editing keys through.
    const Case cases[] = {
        {"  请输入新收费次数：", "1a2-3 .4", "1234"},
        {"请输入新收费次数", "12\b5", "15"},
        {"请输入收费次数", "1a2", "1a2"},
    };
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        onInputBox([typed](TfrmInputDialog& box) {
            // Sends one key at a time, because a backspace has to arrive as a key and not as text.
            for (QChar ch : typed) {
                if (ch == u'\b')
                    QTest::keyClick(box.edtInput, Qt::Key_Backspace);
                else
                    QTest::keyClicks(box.edtInput, QString(ch));
            }
            box.BtnOK->click();
        });
        QString text;
        EXPECT_TRUE(InputText(QString::fromUtf8(c.prompt), text));
        EXPECT_EQ(text, QString::fromUtf8(c.kept)) << c.prompt;
    }
}

TEST_F(Messages, NumberTextsAndTimesOfDay)
{
    // Only the characters are tested, not whether they form a number: "1.2.3" and an empty text
    // pass, while a blank or full-width digits fail.
    const std::pair<const char*, bool> numbers[] = {
        {"", true}, {"-1.5", true}, {"1.2.3", true}, {"0123456789", true}, {"12a", false}, {" 1", false}, {"１２", false},
    };
    for (const auto& [text, expected] : numbers)
        EXPECT_EQ(IsNumberText(QString::fromUtf8(text)), expected) << text;

    // Hours, minutes and seconds are written without leading zeros, so 09:05:03 becomes "9:5:3".
    // The date plays no part.
    const std::pair<QTime, const char*> times[] = {
        {QTime(9, 5, 3), "9:5:3"}, {QTime(9, 5, 30), "9:5:30"}, {QTime(0, 0, 0), "0:0:0"}, {QTime(23, 59, 59), "23:59:59"},
    };
    for (const auto& [time, expected] : times)
        EXPECT_EQ(TimeOfDayText(QDateTime(QDate(2026, 12, 14), time)), QString::fromUtf8(expected));
}

} // namespace
