/*
 * Runs the day-list windows from their menu actions to the printed page and checks grids and pages
 * against known amounts. The fixture stores one patient with one settlement over two bills made
 * two days apart, so a figure can be tested for one day and for the whole period. Each test starts
 * the program, opens a window, widens or keeps its period, finds the patient by one key and reads
 * the result. Pages printed directly are collected in `printed`, while previewed ones are copied
 * out of the dialog before it closes.
 */
#include "Road.h"

#include "platform/core/Text.h"
#include "platform/libs/Library.h"
#include "platform/report/Preview.h"
#include "session/ChargeParameters.h"
#include "support/PageAssert.h"
#include "support/Stations.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace his::test {
namespace {

// 林小雨 (963801) was charged today and two days ago on one visit; 张敏 (1001) finds her day
// lists, prints them, and prints the special lists with another class's ratios.
class DayListRoad : public Road {
protected:
    // The amounts must agree across the tables, because the tests compare printed sums with them:
    // the bills of 20 and 12.35 make the settlement's 32.35, and the only part the patient pays is
    // 12.35 x 0.2 = 2.47. The base class goes first, since the database is used right after it.
    void SetUp() override
    {
        Road::SetUp();
        recordPrinting();
        today = db().serverNow().date();
        // Both days come from the server's clock, the same source as `today`, so the dates keyed
        // into the windows match the stored ones.
        const QString d0 = today.addDays(-2).toString(S("yyyyMMdd")), d1 = today.toString(S("yyyyMMdd"));
        db::SaveScope save(db());
        save.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00) VALUES (963801, 'BL963801', '林小雨', '女', '19880808', 2)"));
        save.exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHRQ00) VALUES (963801, '963801000001', 963801, :d)"), {{S("d"), d0}});
        save.exec(S("INSERT INTO BM_FPXM00 (FPXMID, XMMC00, BH0000) VALUES (963801, '西药费', '96')"));
        save.exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, MZFPID) VALUES (963801, '头孢克肟', 963801), (963802, '雾化', 963801)"));
        save.exec(S("INSERT INTO SF_JZB000 (JZDH00, PJH000, BRID00, MZID00, JZRQ00, BRZJE0, HJJE00, FBBH00, CZYXM0) VALUES "
                    "(963801, 963801, 963801, 963801, :d, 32.35, 32.35, 2, '张敏')"),
                  {{S("d"), d1}});
        save.exec(S("INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00, PJZT00, PLBH00, DYRQ00, DYSJ00, XM0000) VALUES "
                    "(963801, 963801, '9638', '0', '1', :d, '09:00:00', '林小雨')"),
                  {{S("d"), d1}});
        // Two bills on two days share settlement 963801. This gives two day lists for a single
        // settlement, which is why one window shows two rows and the special ones show one.
        save.exec(S("INSERT INTO SF_BRFY00 (DJH000, JZDH00, MZID00, BRID00, MZH000, HJJE00, ZFJE00, CZYXM0, CZRQ00, CZSJ00) VALUES "
                    "(963801, 963801, 963801, 963801, 'MZ963801', 20, 0, '张敏', :d0, '08:00:00'), "
                    "(963802, 963801, 963801, 963801, 'MZ963801', 12.35, 2.47, '张敏', :d1, '09:00:00')"),
                  {{S("d0"), d0}, {S("d1"), d1}});
        save.exec(S("INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, HJJE00, ZFBL00) VALUES "
                    "(963801, 96380101, 963802, '雾化', NULL, '次', 20, 1, 20, 0), "
                    "(963802, 96380102, 963801, '头孢克肟', '0.1g', '盒', 12.35, 1, 12.35, 0.2)"));
        // This class exists for the special lists. Its ratio of 0.1 differs from the 0.2 stored
        // with the charge, so a page shows which of the two was used. Only 头孢克肟 gets a ratio here;
        // 雾化 has none.
        save.exec(S("INSERT INTO BM_YBBRLB (YBZXLB, YBBRLB, FBBH00, BRLBMC) VALUES ('96', '961', 2, '岚舟职工')"));
        save.exec(S("INSERT INTO BM_YBSFDY (SFXMID, FBBH00, YBZXLB, YBBRLB, SFYP00, ZFBL00) VALUES (963801, 2, '96', '961', '0', 0.1)"));
        save.commit();
    }
    // Presses a button by focus and Space. A failed ASSERT leaves only this helper, not the test
    // that called it, so callers check the outcome of the press themselves.
    static void pressButton(QWidget* window, const char* name)
    {
        auto* b = child<QPushButton>(window, name);
        ASSERT_TRUE(b && b->isEnabled()) << name;
        b->setFocus();
        press(Qt::Key_Space);
        settle();
    }
    QDate today;
};

TEST_F(DayListRoad, TheDayListsAreFoundAndPrinted)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        session::chargeParameters.slips.rqdzz0Setup0 = S("N");
        session::chargeParameters.operatorPrinting.printDailyListDirect = QString();
        click(S("Action_TJ_RQD"));
        QWidget* window = activeChild();
        ASSERT_TRUE(window && window->objectName() == S("frmMZSF_MZRiQingDanCir"));
        EXPECT_EQ(window->windowTitle(), S("门诊日清单查询"));
        // Before a search there is no list to print, so the button has to be disabled.
        EXPECT_FALSE(child<QPushButton>(window, "btnPrintZYRQD")->isEnabled());
        // From two days ago to today, by name.
        auto* from = child<QDateEdit>(window, "edFromCZRQ");
        // The older bill lies two days back; a later start would drop it and the two rows expected
        // below.
        from->setDate(today.addDays(-2));
        child<QLineEdit>(window, "edXM")->setFocus();
        // The first two characters of 林小雨 are enough to find her.
        typeText(S("林小"));
        press(Qt::Key_Return);
        settle();
        auto* grid = child<QTableWidget>(window, "DBGridEh1");
        ASSERT_EQ(grid->rowCount(), 2) << messages().join(u'\n').toStdString();
        // Rows run from the older day to the newer, so row 1 is today's bill of 12.35.
        EXPECT_EQ(grid->item(1, 5)->text(), S("12.35"));
        EXPECT_TRUE(child<QPushButton>(window, "btnHZPrint")->isEnabled());

        // The items of the list under the cursor.
        auto* detail = child<QCheckBox>(window, "CBShowDetail");
        detail->setFocus();
        press(Qt::Key_Space);
        settle();
        auto* items = child<QTableWidget>(window, "DBGrid1");
        EXPECT_EQ(items->rowCount(), 1);
        grid->setFocus();
        // The item table has to follow the cursor: moving down to today's list replaces 雾化 with
        // 头孢克肟, still a single item.
        press(Qt::Key_Down);
        settle();
        ASSERT_EQ(items->rowCount(), 1);
        EXPECT_EQ(items->item(0, 2)->text(), S("头孢克肟"));

        // The cursor is still on today's row, so this prints that list alone, with its 2.47.
        // `printed` keeps growing, so each later print is read at the next index.
        pressButton(window, "btnPrintZYRQD");
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_EQ(textNamed(printed[0].pages[0], S("qrlbzfje00"))->text, S("自付金额:2.47元"));
        // The summary covers both days: 20 + 12.35 = 32.35.
        pressButton(window, "btnHZPrint");
        ASSERT_EQ(printed.size(), 2u);
        EXPECT_EQ(textNamed(printed[1].pages[0], S("qrlbSumAmount"))->text, S("32.35 元"));
        // One document now carries both lists, and each item may appear in it just once.
        pressButton(window, "btnAll");
        ASSERT_EQ(printed.size(), 3u);
        EXPECT_EQ(findText(printed[2], S("头孢克肟")).size(), 1u);
        EXPECT_EQ(findText(printed[2], S("雾化")).size(), 1u);
    });
}

// A card swiped into the card-number edit comes through the stripe reader's routine: the lists of
// its holder are found without a press of "读卡(&R)".
TEST_F(DayListRoad, ASwipedCardFindsItsHoldersLists)
{
    // The card library has to be in the workstation folder before the program starts and the card
    // is read.
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(HIS_CARD_LIB), workstationDir.filePath(libs::libraryFileName(S("ICK_DLL.dll")))));
    {
        // The block ends the save scope before the program starts, with the card already committed
        // and tied to the patient.
        db::SaveScope save(db());
        save.exec(S("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, BRID00, ZT0000) VALUES ('C963801', 'C963801', 963801, '1')"));
        save.commit();
    }
    start(loginAs(S("1001"), S("1234")), [&] {
        click(S("Action_TJ_RQD"));
        QWidget* window = activeChild();
        ASSERT_TRUE(window && window->objectName() == S("frmMZSF_MZRiQingDanCir"));
        child<QDateEdit>(window, "edFromCZRQ")->setDate(today.addDays(-2));
        auto* card = child<QLineEdit>(window, "edICKH00");
        card->setFocus();
        // The text imitates a magnetic stripe, with its start and end marks around the number. The
        // edit must be left with the bare number.
        typeText(S(";C963801?"));
        press(Qt::Key_Return);
        settle();
        EXPECT_EQ(card->text(), S("C963801"));
        EXPECT_EQ(child<QTableWidget>(window, "DBGridEh1")->rowCount(), 2) << messages().join(u'\n').toStdString();
        window->close();
    });
}

TEST_F(DayListRoad, TheSpecialListsPrintAnotherClassesRatios)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        session::chargeParameters.slips.rqdzz0Setup0 = S("N");
        click(S("Action_CX_RQDTSDY"));
        QWidget* window = activeChild();
        ASSERT_TRUE(window && window->objectName() == S("frmMZSF_MZRiQingDanTSDY"));
        child<QDateEdit>(window, "edFromCZRQ")->setDate(today.addDays(-2));
        child<QLineEdit>(window, "edBRBLH0")->setFocus();
        typeText(S("BL963801"));
        press(Qt::Key_Return);
        settle();
        auto* grid = child<QTableWidget>(window, "DBGridEh1");
        // Unlike the day-list window, this one gathers both days into one row with the full 32.35.
        ASSERT_EQ(grid->rowCount(), 1);
        EXPECT_EQ(grid->item(0, 5)->text(), S("32.35"));
        auto* classes = child<QComboBox>(window, "EcboxYBLB");
        // findText gives -1 when the class is not offered, so the check comes before the index is
        // used.
        const int at = classes->findText(S("岚舟职工"));
        ASSERT_GE(at, 0);
        classes->setCurrentIndex(at);
        settle();
        auto* other = child<QCheckBox>(window, "CheckBox1");
        other->setFocus();
        press(Qt::Key_Space);
        // Declared outside the handler so that the copied document outlives the preview, which is
        // closed there.
        report::Document shown;
        nextModal([&](QDialog& d) {
            shown = static_cast<report::PreviewDialog&>(d).view().document();
            d.reject();
        });
        pressButton(window, "btnPrint");
        ASSERT_EQ(shown.pageCount(), 1);
        // The price is printed with the chosen class's ratio. The patient's part becomes 12.35 x
        // 0.1 = 1.235, shown as 1.24, where the stored ratio would give 2.47; 雾化 adds nothing.
        EXPECT_EQ(findText(shown, S("12.3500[0.10]")).size(), 1u);
        EXPECT_EQ(textNamed(shown.pages[0], S("qrlbzfje00"))->text, S("自付金额：1.24元"));

        window->close();
        settle();
        click(S("Action_CX_FPRQDTSDY"));
        window = activeChild();
        ASSERT_TRUE(window && window->objectName() == S("frmMZSF_MZFPQingDanTSDY"));
        // The cashier's name is filled in from the login, without any typing.
        EXPECT_EQ(child<QLineEdit>(window, "edCZYXM")->text(), S("张敏"));
        child<QLineEdit>(window, "edGHH000")->setFocus();
        typeText(S("963801000001"));
        press(Qt::Key_Return);
        settle();
        // The first window was closed, so its grid must not be used again; this one belongs to the
        // new window.
        grid = child<QTableWidget>(window, "DBGridEh1");
        ASSERT_EQ(grid->rowCount(), 1) << messages().join(u'\n').toStdString();
        nextModal([&](QDialog& d) {
            shown = static_cast<report::PreviewDialog&>(d).view().document();
            d.reject();
        });
        pressButton(window, "btnPrint");
        ASSERT_EQ(shown.pageCount(), 1);
        EXPECT_EQ(textNamed(shown.pages[0], S("qrlbSumAmount"))->text, S("32.35 元"));
        // No date was set in this window, yet the printed period reaches from the older bill's day
        // to today.
        EXPECT_EQ(textNamed(shown.pages[0], S("qrlbSJD"))->text,
                  today.addDays(-2).toString(S("yyyy-MM-dd")) + S(" 至 ") + today.toString(S("yyyy-MM-dd")));
    });
}

} // namespace
} // namespace his::test
