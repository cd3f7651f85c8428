/*
 * Runs the invoice windows against demo invoices and checks what they list, what they print and
 * what they write. Parameters and extra rows are stored before start logs the cashier in; apart
 * from the fee search, the tests then reach their window through openAndSearch. Output is seen in
 * two ways: a preview is caught by a queued nextModal handler and read with previewText, while
 * direct printing is collected in printed. The cashier's current number is read with book before
 * printing, because a successful print moves the book on and the old number is what the invoice
 * must carry.
 */
#include "Road.h"

#include "platform/core/Text.h"
#include "platform/libs/Library.h"
#include "printing/ui/TFormRpPreview.h"
#include "server/tables/Accounts.h"
#include "session/ChargeParameters.h"
#include "support/PageAssert.h"
#include "support/Stations.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace his::test {
namespace {

// 张敏 (1001) at the invoice windows with the demo's invoices of today: a self-service terminal's
// invoice printed the first time, a cancelled settlement's invoice, a certificate, a merge of two
// invoices and the template day list.
class InvoiceListsRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        // Fills printed, which the tests read by index and size; pages closed in a preview do not
        // count there.
        recordPrinting();
        setSystemParameter(db(), "SF_PJHSC0", "1");
    }
    // First value of the query as text, trimmed so that padded columns compare equal to plain
    // literals.
    QString value(const QString& sql) { return db().queryValue(sql).toString().trimmed(); }
    // Current number of the invoice book that 1001 has in use. Read before an action it is the
    // number to expect; read afterwards it tells whether the action used it up.
    QString book() { return value(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJSYR0 = '1001' AND PJLXBM = '1' AND SYBZ00 = 'Y'")); }
    // The window opened by its menu entry, searched by a record number typed into its edit.
    QWidget* openAndSearch(const char* action, const char* form, const QString& recordNo)
    {
        click(S(action));
        QWidget* w = activeChild();
        // A function that returns a value cannot use ASSERT, so the failure is recorded and null
        // returned; callers stop on it with ASSERT_TRUE(w).
        if (!w || w->objectName() != S(form)) {
            ADD_FAILURE() << "no window " << form;
            return nullptr;
        }
        // The click puts the focus into the edit, which the typed record number needs.
        QTest::mouseClick(child<QLineEdit>(w, "edBRBLH0"), Qt::LeftButton);
        typeText(recordNo);
        QTest::mouseClick(child<QPushButton>(w, "BtnQuery"), Qt::LeftButton);
        settle();
        return w;
    }
    static int rows(QWidget* w) { return child<QTableView>(w, "DBGrid1")->model()->rowCount(); }
    static QString previewText(QDialog& d)
    {
        auto* p = qobject_cast<printing::TFormRpPreview*>(&d);
        // Any other dialog gives an empty text, so the contains checks fail with a message instead
        // of a crash.
        if (!p)
            return {};
        QStringList all;
        for (const report::Page& page : p->document().pages)
            for (const report::TextItem* t : page.texts())
                all << t->text;
        // The separator keeps neighbouring texts apart, so a search cannot match across the end of
        // one item and the start of the next.
        return all.join(u'|');
    }
};

TEST_F(InvoiceListsRoad, ASelfServiceInvoiceIsPrintedTheFirstTimeUnderTheCashiersNumber)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        const QString serial = book();
        QWidget* w = openAndSearch("Action_FY_ZZJSFPDY", "frmMZSF_Zzjsfpdy", S("BL958103"));
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), S("自助结算发票打印"));
        EXPECT_TRUE(child<QLineEdit>(w, "edCZY000")->text().isEmpty()) << "every operator's invoices";
        EXPECT_FALSE(child<QLineEdit>(w, "edbrxm")->isVisible());
        EXPECT_FALSE(child<QPushButton>(w, "btnHBDY00")->isVisible());
        ASSERT_EQ(rows(w), 1) << messages().join(u'\n').toStdString();
        // The window proposes the book's current number before anything is printed.
        EXPECT_EQ(child<QLineEdit>(w, "edFPXH00")->text(), serial);

        // The statement reprinted first, and its print log shown below the list.
        QString statement;
        // Escape leaves the preview without printing, so the single job counted after BtnPrint is
        // the invoice alone.
        nextModal([&](QDialog& preview) {
            statement = previewText(preview);
            press(Qt::Key_Escape);
        });
        QTest::mouseClick(child<QPushButton>(w, "BitBtn2"), Qt::LeftButton);   // 结算单补打
        settle();
        EXPECT_TRUE(statement.contains(S("郑可欣"))) << statement.toStdString() << messages().join(u'\n').toStdString();
        QTest::mouseClick(child<QCheckBox>(w, "CheckBox2"), Qt::LeftButton);   // 结 算 单(&U)
        settle();
        ASSERT_TRUE(child<QWidget>(w, "Panel1")->isVisible());
        EXPECT_EQ(child<QTableView>(w, "DBGrid3")->model()->rowCount(), 1);
        // The statement's log row is a separate one that points to the invoice through FZPJH0.
        EXPECT_EQ(value(S("SELECT CZYXM0 FROM SF_PJSYQK WHERE PLBH00 = '11' AND FZPJH0 = 958103")), S("张敏"));

        QTest::mouseClick(child<QPushButton>(w, "BtnPrint"), Qt::LeftButton);   // 打印发票(&P)
        settle();
        ASSERT_EQ(printed.size(), 1u) << messages().join(u'\n').toStdString();
        EXPECT_FALSE(findText(printed[0], S("郑可欣")).empty());
        // The terminal's invoice kept its id and took the cashier's number and book.
        EXPECT_EQ(value(S("SELECT PJXH00 || '/' || SFDY00 || '/' || CAST(CZY000 AS TEXT) FROM SF_PJSYQK WHERE PJH000 = 958103")),
                  serial + S("/Y/1001"));
        // The number is used up, so the book must have moved on to another one.
        EXPECT_NE(book(), serial);

        // Printed now: neither printed again here nor its statement reprinted.
        answer(ui::Answer::Ok);
        // The answer is queued first, because the message box opens while this click is still
        // being handled.
        QTest::mouseClick(child<QPushButton>(w, "BtnPrint"), Qt::LeftButton);
        settle();
        EXPECT_TRUE(messages().contains(S("提示|已打印过的发票，请进入发票补打进行打印"))) << messages().join(u'\n').toStdString();
        answer(ui::Answer::Ok);
        QTest::mouseClick(child<QPushButton>(w, "BitBtn2"), Qt::LeftButton);
        settle();
        EXPECT_TRUE(messages().contains(S("提示|已打印过发票，不能进行结算单补打！"))) << messages().join(u'\n').toStdString();
        // Still the one job from before: both refusals came without any output.
        EXPECT_EQ(printed.size(), 1u);
        w->close();
    });
}

TEST_F(InvoiceListsRoad, ACancelledSettlementsInvoiceReadsNegative)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        QWidget* w = openAndSearch("Action_FY_QXJSDY", "frmMZSF_Qxjsfpdy", S("BL958107"));
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), S("取消结算发票打印"));
        EXPECT_FALSE(child<QLineEdit>(w, "edJZDH00")->isVisible());
        ASSERT_EQ(rows(w), 1) << messages().join(u'\n').toStdString();
        // The column is addressed by position, counted from 0, so reordering the grid's columns
        // breaks this check.
        EXPECT_EQ(child<QTableView>(w, "DBGrid1")->model()->index(0, 11).data().toString(), S("958108"));
        QString shown;
        nextModal([&](QDialog& preview) {
            shown = previewText(preview);
            press(Qt::Key_Escape);
        });
        QTest::mouseClick(child<QPushButton>(w, "BitBtn2"), Qt::LeftButton);   // 打印(&P)
        settle();
        // The sign is proved by the amount in words, 负伍拾元整 (minus fifty yuan), since 50.00 would
        // also be found inside -50.00.
        for (const char* t : {"负伍拾元整", "韩梦瑶", "西药费", "50.00"})
            EXPECT_TRUE(shown.contains(S(t))) << t << " in " << shown.toStdString();
        // Nothing is written by the print.
        EXPECT_EQ(value(S("SELECT COUNT(*) FROM SF_PJSYQK WHERE BRID00 = 958107")), S("1"));
        w->close();
    });
}

TEST_F(InvoiceListsRoad, ACertificateIsPrintedForAnInvoiceWithAPositiveTotalOnly)
{
    {
        db::SaveScope save(db());
        // This patient has two invoices, 958105 and 958106, as the merge test shows. Setting the
        // second one's total to 0 leaves one that may be listed.
        save.exec(S("UPDATE SF_JZB000 SET BRZJE0 = 0 WHERE JZDH00 = 958106"));
        save.commit();
    }
    start(loginAs(S("1001"), S("1234")), [&] {
        QWidget* w = openAndSearch("Action_SF_BRFPZMDY", "frmMZSF_FPZMPrint", S("BL958105"));
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), S("门诊病人发票证明打印"));
        EXPECT_FALSE(child<QLineEdit>(w, "edFPXH00")->isVisible());
        ASSERT_EQ(rows(w), 1) << "the invoice of total 0 is not listed";
        // Taken before the print and compared after it: a certificate must add no row to the
        // invoice table.
        const QString before = value(S("SELECT COUNT(*) FROM SF_PJSYQK"));
        QString shown;
        nextModal([&](QDialog& preview) {
            shown = previewText(preview);
            press(Qt::Key_Escape);
        });
        QTest::mouseClick(child<QPushButton>(w, "BtnPrint"), Qt::LeftButton);
        settle();
        EXPECT_TRUE(shown.contains(S("蒋浩然"))) << shown.toStdString() << messages().join(u'\n').toStdString();
        EXPECT_EQ(value(S("SELECT COUNT(*) FROM SF_PJSYQK")), before);
        w->close();
    });
}

TEST_F(InvoiceListsRoad, TwoInvoicesOfOnePatientAreMergedUnderOneNumber)
{
    setSystemParameter(db(), "SF_SFCFFP", "Y");
    start(loginAs(S("1001"), S("1234")), [&] {
        // Kept because the merged invoice takes this number and the book no longer shows it
        // afterwards.
        const QString serial = book();
        QWidget* w = openAndSearch("Action_FY_FP", "frmMZSF_FPPrint", S("BL958105"));
        ASSERT_TRUE(w);
        ASSERT_EQ(rows(w), 2) << messages().join(u'\n').toStdString();
        nextModal([&](QDialog& merge) {
            EXPECT_EQ(merge.windowTitle(), S("门诊发票合并打印"));
            auto* list = child<QListWidget>(&merge, "CL_ShowFP");
            ASSERT_EQ(list->count(), 2);
            list->setFocus();
            // Space toggles the current row, so row 0 is made current first; Down then moves to
            // row 1 for the second Space.
            list->setCurrentRow(0);
            press(Qt::Key_Space);
            press(Qt::Key_Down);
            press(Qt::Key_Space);
            // Queued from inside the merge dialog, because the preview opens only from that
            // dialog's own print key.
            nextModal([&](QDialog& preview) {
                EXPECT_TRUE(previewText(preview).contains(S("蒋浩然"))) << previewText(preview).toStdString();
                press(Qt::Key_Escape);
            });
            press(Qt::Key_P, Qt::AltModifier);   // 打印(&P)
            settle();
        });
        QTest::mouseClick(child<QPushButton>(w, "btnHBDY00"), Qt::LeftButton);
        settle();
        // Both old invoices stay in the table and change to state 1; they are not deleted.
        EXPECT_EQ(value(S("SELECT COUNT(*) FROM SF_PJSYQK WHERE PJH000 IN (958105, 958106) AND PJZT00 = '1'")), S("2"))
            << messages().join(u'\n').toStdString();
        // The details are summed through the new invoice, found by the number taken from the book
        // and state 0. The two merged invoices must come to 35 together.
        EXPECT_EQ(value(S("SELECT CAST(SUM(m.XMJE00) AS TEXT) FROM SF_PJSYMX m JOIN SF_PJSYQK q ON q.PJH000 = m.PJH000 "
                          "WHERE q.PJXH00 = '") + serial + S("' AND q.PJZT00 = '0'")).toDouble(),
                  35.0);
        EXPECT_NE(book(), serial);
        w->close();
    });
}

TEST_F(InvoiceListsRoad, TheTemplateDayListGroupsTheSettlementsItems)
{
    setSystemParameter(db(), "SF_RQDZZ0_SETUP0", "FYQD");
    {
        db::SaveScope save(db());
        // Two charge documents of the same settlement, so the list has to gather its lines across
        // documents.
        save.exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, BRID00, MZID00, CZRQ00) VALUES (958191, 958101, 958101, 0, '20261216'), "
                    "(958192, 958101, 958101, 0, '20261216')"));
        // The same item at the same price, once with quantity 1 (15) and once with 2 (30).
        // Grouped, they become one line of 45.00.
        save.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, HJJE00, ZFBL00, GJBM00) "
                    "VALUES (958191, 9581911, 0, '阿莫西林胶囊', '0.25g', '盒', 15, 1, 15, 1, 'XA01'), "
                    "(958192, 9581921, 0, '阿莫西林胶囊', '0.25g', '盒', 15, 2, 30, 1, 'XA01')"));
        save.commit();
    }
    start(loginAs(S("1001"), S("1234")), [&] {
        QWidget* w = openAndSearch("Action_FY_FP", "frmMZSF_FPPrint", S("BL958101"));
        ASSERT_TRUE(w);
        ASSERT_EQ(rows(w), 1);
        QString shown;
        nextModal([&](QDialog& preview) {
            shown = previewText(preview);
            press(Qt::Key_Escape);
        });
        QTest::mouseClick(child<QPushButton>(w, "btnQDInfo"), Qt::LeftButton);   // 日清单(&Q)
        settle();
        EXPECT_TRUE(shown.contains(S("门诊费用日清单"))) << shown.toStdString() << messages().join(u'\n').toStdString();
        EXPECT_TRUE(shown.contains(S("周雨桐"))) << shown.toStdString();
        // Counting the name tells grouped from ungrouped: without grouping it would appear twice,
        // and the total alone could still read 45.00.
        EXPECT_EQ(shown.count(S("阿莫西林胶囊")), 1) << "the two lines print as one: " << shown.toStdString();
        EXPECT_TRUE(shown.contains(S("45.00"))) << shown.toStdString();
        w->close();
    });
}

// The band layouts print from the reprint window too: the standard list of the settlement with
// its self-pay line, then the "YNY" list with the print time of the invoice.
TEST_F(InvoiceListsRoad, TheBandDayListsPrintFromTheReprintWindow)
{
    setSystemParameter(db(), "SF_RQDZZ0_SETUP0", "N");
    {
        db::SaveScope save(db());
        save.exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, BRID00, MZID00, CZRQ00) VALUES (958193, 958101, 958101, 0, '20261216')"));
        // The ratio 0.2 and the price are chosen to give a self-pay amount with cents: 12.35 x 0.2
        // = 2.47.
        save.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, HJJE00, ZFBL00, GJBM00) "
                    "VALUES (958193, 9581931, 0, '阿莫西林胶囊', '0.25g', '盒', 12.35, 1, 12.35, 0.2, 'XA01')"));
        save.exec(S("UPDATE SF_JZB000 SET FBBH00 = 2 WHERE JZDH00 = 958101"));   // insured: the self-pay line prints
        save.commit();
    }
    start(loginAs(S("1001"), S("1234")), [&] {
        // No preview handler is queued in this test: both lists are expected straight in printed.
        session::chargeParameters.operatorPrinting.printDailyListDirect = QString();
        QWidget* w = openAndSearch("Action_FY_FP", "frmMZSF_FPPrint", S("BL958101"));
        ASSERT_TRUE(w);
        ASSERT_EQ(rows(w), 1);
        QTest::mouseClick(child<QPushButton>(w, "btnQDInfo"), Qt::LeftButton);   // 日清单(&Q)
        settle();
        ASSERT_EQ(printed.size(), 1u) << messages().join(u'\n').toStdString();
        const report::Page& page = printed[0].pages[0];
        // Only the ending is compared, so the title may have other text in front of it.
        EXPECT_TRUE(textNamed(page, S("QRLabel1"))->text.endsWith(S("门诊费用结算清单")));
        EXPECT_EQ(textNamed(page, S("qrlbName"))->text, S("周雨桐"));
        EXPECT_EQ(textNamed(page, S("QRLabel4"))->text, S("结算日期:"));
        // 12.35 at a ratio of 0.20.
        EXPECT_EQ(textNamed(page, S("qrlbzfje00"))->text, S("自付金额:2.47 元"));
        EXPECT_EQ(findText(printed[0], S("阿莫西林胶囊")).size(), 1u);

        setSystemParameter(db(), "SF_RQDZZ0_SETUP0", "YNY");
        // The session is already running here, so the new value is set in its loaded parameters as
        // well as in the table.
        session::chargeParameters.slips.rqdzz0Setup0 = S("YNY");
        QTest::mouseClick(child<QPushButton>(w, "btnQDInfo"), Qt::LeftButton);
        settle();
        // printed keeps the first list, so the new one is the second entry, at index 1.
        ASSERT_EQ(printed.size(), 2u);
        EXPECT_TRUE(textNamed(printed[1].pages[0], S("qrlbYYMC"))->text.startsWith(S("结算日期:")));
        w->close();
    });
}

// In the Guangzhou format the reprint goes through the receipt window, marked as a reprint.
TEST_F(InvoiceListsRoad, AGuangzhouReprintOpensTheReceiptWindowMarkedAsAReprint)
{
    setSystemParameter(db(), "SF_FPLXBZ0", "2");
    setSystemParameter(db(), "SF_SFQYXFP_GZ", "N");
    start(loginAs(S("1001"), S("1234")), [&] {
        const QString serial = book();
        QWidget* w = openAndSearch("Action_FY_FP", "frmMZSF_FPPrint", S("BL958101"));
        ASSERT_TRUE(w);
        ASSERT_EQ(rows(w), 1);
        QString shownSerial;
        // Queued ahead of the receipt window's handler, because the question comes first.
        answer(ui::Answer::Yes);   // 补打确认
        nextModal([&](QDialog& split) {
            EXPECT_EQ(split.windowTitle(), S("门诊票据信息"));
            // Read while the window is open and compared after the click; if the window never
            // opens, the string stays empty and the check fails.
            shownSerial = child<QLineEdit>(&split, "edFPXH")->text();
            press(Qt::Key_Escape);
        });
        QTest::mouseClick(child<QPushButton>(w, "BtnPrint"), Qt::LeftButton);
        settle();
        EXPECT_EQ(shownSerial, S("[补打]") + serial) << messages().join(u'\n').toStdString();
        w->close();
    });
}

// The Guangzhou reprint is refused like any other when the e-bill platform must be reached and
// cannot be: no receipt window opens and the book keeps its number.
TEST_F(InvoiceListsRoad, AGuangzhouReprintIsRefusedWhenTheEBillPlatformIsOutOfReach)
{
    setSystemParameter(db(), "SF_FPLXBZ0", "2");
    setSystemParameter(db(), "SF_SFQYXFP_GZ", "N");
    // This parameter is the one difference from the settings of the test before, and it brings the
    // platform into the reprint.
    setSystemParameter(db(), "SF_SFQYXPJJK", "M");
    start(loginAs(S("1001"), S("1234")), [&] {
        const QString serial = book();
        QWidget* w = openAndSearch("Action_FY_FP", "frmMZSF_FPPrint", S("BL958101"));
        ASSERT_TRUE(w);
        ASSERT_EQ(rows(w), 1);
        answer(ui::Answer::Yes);   // 补打确认
        answer(ui::Answer::Ok);    // the platform's library is not there
        answer(ui::Answer::Ok);
        QTest::mouseClick(child<QPushButton>(w, "BtnPrint"), Qt::LeftButton);
        settle();
        // All three queued answers were used, so each of the expected dialogs did appear.
        EXPECT_EQ(dialogs.pending(), 0) << messages().join(u'\n').toStdString();
        EXPECT_TRUE(messages().contains(S("错误|新财政发票远程连接失败,无法正常打印发票！"))) << messages().join(u'\n').toStdString();
        // A refused reprint must not use up a number; compare the successful first print, after
        // which the book has changed.
        EXPECT_EQ(book(), serial);
        EXPECT_TRUE(messages().join(u'\n').count(S("新财政发票")) >= 1) << messages().join(u'\n').toStdString();
        w->close();
    });
}

// The fee search reads the card of a patient whose self-service invoice is unprinted: asked, Yes
// opens the reprint window on that patient's unprinted invoices of this month.
TEST_F(InvoiceListsRoad, TheFeeSearchOffersTheUnprintedSelfServiceInvoice)
{
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(HIS_CARD_LIB), workstationDir.filePath(libs::libraryFileName(S("ICK_DLL.dll")))));
    {
        QFile ini(workstationDir.filePath(S("ICK_DLL.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The card number has to equal the one in the IC_YHXX00 row below, which leads from the
        // card to patient 958103.
        ini.write("[PORT1]\r\nCard=1\r\nCardNo=K958103\r\nInnerNo=K958103\r\n");
    }
    setSystemParameter(db(), "SST_ZZJSFY", "1090");
    setSystemParameter(db(), "SF_FYDJTSZZJFP", "Y");
    {
        db::SaveScope save(db());
        save.exec(S("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, BRID00, ZT0000) VALUES ('K958103', 'K958103', 958103, '1')"));
        // Opened with zero amounts and committed together with the card row, before the program
        // starts.
        tables::Accounts::open(db(), 958103, tables::Accounts::DepositClass, Money(), Money(), {});
        save.commit();
    }
    start(loginAs(S("1001"), S("1234")), [&] {
        // Starts at -1 so that a reprint window that never opened cannot be taken for an empty
        // list.
        int listed = -1;
        // The handlers are nested as the dialogs are: the search opens from F5, and the question
        // and the reprint window from its button.
        nextModal([&](QDialog& search) {
            EXPECT_EQ(search.objectName(), S("frmMZSF_FYXX00_Search"));
            answer(ui::Answer::Yes);   // 自助机发票补打提示
            nextModal([&](QDialog& holder) {
                // Here the reprint window sits inside a modal holder, so it is looked up among the
                // holder's children and not with activeChild.
                auto* reprint = holder.findChild<QWidget*>(S("frmMZSF_FPPrint"));
                ASSERT_TRUE(reprint);
                EXPECT_EQ(child<QLineEdit>(reprint, "edICKH00")->text(), S("K958103"));
                EXPECT_TRUE(child<QCheckBox>(reprint, "CB_WDYFP")->isChecked());
                listed = rows(reprint);
                // Closes the holder so that the click which opened it can return to the search
                // dialog.
                holder.reject();
            });
            QTest::mouseClick(child<QPushButton>(&search, "BitBtn1"), Qt::LeftButton);
            settle();
        });
        mainWindow()->activateWindow();
        press(Qt::Key_F5);
        settle();
        EXPECT_TRUE(messages().contains(S("自助机发票补打提示|该病人在自助结算机结算过并且有未打印的发票，是否补打印发票?")))
            << messages().join(u'\n').toStdString();
        EXPECT_EQ(listed, 1);
    });
}

} // namespace
} // namespace his::test
