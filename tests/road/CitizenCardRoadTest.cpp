/*
 * Drives the citizen-card windows with simulated keys and clicks, then checks the database, the
 * messages and the widgets. The fixture lays down settings, two card libraries and the ini files
 * those libraries answer from, and only then does a test log in and start the program. Some tests
 * rewrite an ini file to put another card on the reader or to change the holder's data. Answers to
 * message boxes are given before the key or click that raises the box, so the order of these lines
 * matters. Windows are found as the active child after F3 or a command, their widgets by object
 * name.
 */
#include "Road.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/libs/Library.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace his::test {
namespace {

// Where residents carry a citizen card: F3's citizen-card window issues a blank stock card and a
// temporary card written through the one-card service, hands a known patient to the card window;
// the upload window sends the waiting citizen data again; the card reports count the demo month.
class CitizenCardRoad : public Road {
protected:
    // The base set-up comes first; settings, libraries and ini files are laid over what it
    // prepares. All of it has to stand before a test calls start().
    void SetUp() override
    {
        Road::SetUp();
        recordPrinting();
        // Both names are deleted before the insert, so each setting ends with a single row
        // whatever the database held, and both are committed together.
        db::SaveScope save(db());
        save.exec(S("DELETE FROM XT_XTCS00 WHERE NAME00 IN ('SF_SFXSSMKJK', 'SF_SFXMYBJK')"));
        save.exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_SFXSSMKJK', 'Y', '999'), ('SF_SFXMYBJK', 'Y', '999')"));
        save.commit();
        // QFile::copy does not overwrite, so an earlier copy has to go first. The result of remove
        // is ignored because the file may not be there yet. A failed copy is fatal, and the test
        // body is then not run.
        for (auto [windows, built] : {std::pair{"ICK_DLL.dll", HIS_CARD_LIB}, std::pair{"SMK_DLL.dll", HIS_SMK_LIB}}) {
            QFile::remove(libs::libraryPath(S(windows)));
            ASSERT_TRUE(QFile::copy(S(built), libs::libraryPath(S(windows))));
        }
        reader("95409001");
        // Two tests lean on these answers: T0000001 is the number the temporary card gets, and the
        // error for 95400401 is the refusal that stops the changes page.
        write("SMK_DLL.ini", "[ANSWERS]\r\nBuildTSID=T0000001\r\nChange:95400401=error:holder unknown\r\n");
        write("Login.INI", "[MAIN]\r\nSERVERNAME=TESTDB\r\nUSERNAME=HIS_MZSF_01\r\n[ICK]\r\nBRKL=SLE4442,YB-MMRK\r\nYBKL=YB-MMRK\r\n"
                           "[OTHER]\r\nYYJGDM=3502001234\r\n");
    }
    // Replaces the whole ini, so the card named here takes the place of the one before. Call it
    // before the step that reads or writes the card.
    void reader(const char* card)
    {
        write("ICK_DLL.ini", QByteArray("[PORT1]\r\nCard=1\r\nKind=\r\nCardNo=") + card + "\r\n");
    }
    // Truncates, so nothing of an earlier text survives; the file is closed when f goes out of
    // scope and is complete on return. A failed open ends this helper only, and the caller carries
    // on with the test marked as failed.
    void write(const char* name, const QByteArray& text)
    {
        QFile f(workstationDir.filePath(S(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // The upload mark of a card, trimmed so that column padding does not spoil the comparison. In
    // these tests a waiting new card has 0 and a sent one 1; on the changes page an unsent card
    // has 3 and a sent one 4.
    QString mark(const char* card)
    {
        return db().queryValue(S("SELECT SCBZ00 FROM IC_YHXX00 WHERE ICKH00 = :k"), {{S("k"), S(card)}}).toString().trimmed();
    }
    // The main window is activated first so that F3 reaches it, also when a card window was used
    // before. ASSERT cannot be used in a function that returns a value, so a wrong window gives a
    // recorded failure and null, and the caller has to assert on the result.
    QWidget* openSmk()
    {
        mainWindow()->activateWindow();
        press(Qt::Key_F3);
        settle();
        QWidget* w = activeChild();
        if (!w || w->objectName() != S("frmMZSF_BuyCardInfo_SMK")) {
            ADD_FAILURE() << "F3 did not open the citizen-card window " << messages().join(u'\n').toStdString();
            return nullptr;
        }
        return w;
    }
    // Clicks the centre of the widget and lets the resulting events run, so the field that loses
    // the focus has finished its own handling before the test types on.
    static void clickInto(QWidget* w)
    {
        QTest::mouseClick(w, Qt::LeftButton);
        settle();
    }
    // The same contract as openSmk, for windows reached by a named action: null after a recorded
    // failure, to be asserted by the caller.
    QWidget* openByCommand(const char* action, const char* name)
    {
        mainWindow()->activateWindow();
        click(S(action));
        settle();
        QWidget* w = activeChild();
        if (!w || w->objectName() != S(name)) {
            ADD_FAILURE() << action << " did not open " << name << messages().join(u'\n').toStdString();
            return nullptr;
        }
        return w;
    }
    // Takes the column's index in the model, not its place on screen. Texts come in row order, so
    // comparing with a list checks the order and the number of rows too.
    static QStringList column(QTableView* grid, int logical)
    {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->index(r, logical).data().toString().trimmed();
        return out;
    }
    // Hidden columns are passed over, so a match also proves that the user can see the column.
    // When none matches, the failure is recorded and 0 returned, and later checks then look at the
    // first column.
    static int columnOf(QTableView* grid, const char* title)
    {
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (!grid->isColumnHidden(c) && grid->model()->headerData(c, Qt::Horizontal).toString() == S(title))
                return c;
        ADD_FAILURE() << "no column " << title;
        return 0;
    }
};

TEST_F(CitizenCardRoad, FormalAndTemporaryCards)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        QWidget* w = openSmk();
        ASSERT_TRUE(w);
        // The state the window opens in: formal card chosen, temporary card on offer, fee type 自费
        // and the cursor in the name. The name is typed without a click, hence the fatal check on
        // the focus.
        EXPECT_TRUE(child<QRadioButton>(w, "ckFYBCZ")->isChecked());
        EXPECT_TRUE(child<QRadioButton>(w, "ckYBCZBR")->isVisible());
        EXPECT_EQ(child<QLineEdit>(w, "edBRFBMC")->text(), S("自费"));
        ASSERT_EQ(focused(), child<QLineEdit>(w, "edBRXM00"));
        typeText(S("黄志明"));
        clickInto(child<QLineEdit>(w, "edBRCSRQ"));
        // 30 February 1985 does not exist, so Enter must bring the message and leave the cursor in
        // the field.
        typeText(S("19850230"));
        answer(ui::Answer::Ok);
        press(Qt::Key_Return);
        EXPECT_EQ(messages().last(), S("提示|出生日期非法,请重新输入！"));
        EXPECT_EQ(focused(), child<QLineEdit>(w, "edBRCSRQ"));
        // Selected so that the new digits replace the refused ones instead of following them.
        child<QLineEdit>(w, "edBRCSRQ")->selectAll();
        typeText(S("19850615"));
        press(Qt::Key_Return);
        EXPECT_EQ(child<QDateEdit>(w, "edBRCSRQ_ord")->date(), QDate(1985, 6, 15));
        clickInto(child<QLineEdit>(w, "edBRBLH0"));
        // A star and Enter stand in for a record number; only the leading star is checked,
        // whatever the window puts after it.
        typeText(S("*"));
        press(Qt::Key_Return);
        EXPECT_TRUE(child<QLineEdit>(w, "edBRBLH0")->text().startsWith(u'*'));
        clickInto(child<QLineEdit>(w, "edYJJE00"));
        typeText(S("30"));
        press(Qt::Key_Return);
        ASSERT_EQ(focused(), child<QPushButton>(w, "BtnConfirm")) << "Enter in the deposit goes to 确定(&Q)";
        // Space presses the focused button, so the whole save is done from the keyboard.
        press(Qt::Key_Space);
        settle();

        const db::ResultSet p = db().query(S("SELECT BRID00 FROM BM_BRXXB0 WHERE BRXM00 = '黄志明'"));
        // Exactly one patient of this name proves that the save went through and happened once;
        // the id is then used to tie the card and the account to him.
        ASSERT_EQ(p.size(), 1u) << messages().join(u'\n').toStdString();
        const qint64 patient = p.first().integer(u"BRID00");
        EXPECT_EQ(db().queryValue(S("SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00 = '95409001' AND ZT0000 = '1'")).toInt(), patient);
        EXPECT_EQ(mark("95409001"), S("1")) << "the holder was registered with the citizen-card service";
        // The 30 typed as deposit must be the balance of his account, read as 30.00.
        EXPECT_EQ(db().queryValue(S("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = :b AND JFLBID = 1"), {{S("b"), patient}}).toMoney().toString(2),
                  S("30.00"));
        EXPECT_EQ(printed.size(), 1u) << "the opening deposit's receipt";

        // A temporary card: the citizen-card service's number, written to the card at the save.
        QWidget* t = openSmk();
        ASSERT_TRUE(t);
        auto* temporary = child<QRadioButton>(t, "ckYBCZBR");
        // Clicked near the left edge, on the round indicator: a radio button reacts only over its
        // indicator and label, and the centre of a wide one can be blank.
        QTest::mouseClick(temporary, Qt::LeftButton, Qt::NoModifier, QPoint(6, temporary->height() / 2));
        settle();
        ASSERT_TRUE(temporary->isChecked());
        EXPECT_EQ(child<QLineEdit>(t, "edJKKH00")->text(), S("T0000001")) << messages().join(u'\n').toStdString();
        // The reader still holds 95409001, the card just issued, so it is given the temporary
        // number before the save.
        reader("T0000001");
        clickInto(child<QLineEdit>(t, "edBRXM00"));
        typeText(S("何丽娟"));
        clickInto(child<QLineEdit>(t, "edBRCSRQ"));
        typeText(S("19900101"));
        press(Qt::Key_Return);
        clickInto(child<QLineEdit>(t, "edBRBLH0"));
        typeText(S("*"));
        press(Qt::Key_Return);
        clickInto(child<QPushButton>(t, "BtnConfirm"));
        settle();
        const db::Row card = db().query(S("SELECT ZT0000, KLDH00, KMH000 FROM IC_YHXX00 WHERE ICKH00 = 'T0000001'")).first();
        EXPECT_EQ(card.str(u"ZT0000"), S("1")) << messages().join(u'\n').toStdString();
        EXPECT_EQ(card.str(u"KLDH00"), S("YB-MMRK"));
        // Neither of the two registrations may leave a row here.
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM IC_YKTFK0")).toInt(), 0);
    });
}

// The patient's own citizen card: read, its holder fetched from the citizen-card service into the
// fields by position, stocked with "8" and kind "YB-MMRK" by the save itself.
TEST_F(CitizenCardRoad, AnOutsideCitizenCard)
{
    {
        // The inner block ends the save scope, and the setting is committed before the program
        // starts.
        db::SaveScope save(db());
        save.exec(S("DELETE FROM XT_XTCS00 WHERE NAME00 = 'JK_JMJKKHQZ'"));
        save.exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('JK_JMJKKHQZ', 'SMK;3', '999')"));
        save.commit();
    }
    reader("SMK0042");
    // This replaces the ini from SetUp as a whole, so the temporary number and the refused change
    // are not available in this test. Positions F3 and F6 are left out.
    write("SMK_DLL.ini", "[HOLDER]\r\nF1=陈思远\r\nF2=男\r\nF4=1992-03-18\r\nF5=回族\r\nF7=350203199203180031\r\nF8=中国\r\n"
                         "F9=厦禾路88号\r\nF10=361000\r\nF11=05925550188\r\nF12=工人\r\n");
    start(loginAs(S("1001"), S("1234")), [&] {
        QWidget* w = openSmk();
        ASSERT_TRUE(w);
        auto* outside = child<QRadioButton>(w, "ckFZBR");
        answer(ui::Answer::Yes);   // "确定要进行外院卡建卡登记吗？"
        QTest::mouseClick(outside, Qt::LeftButton, Qt::NoModifier, QPoint(6, outside->height() / 2));
        settle();
        EXPECT_EQ(child<QLineEdit>(w, "edBRXM00")->text(), S("陈思远")) << messages().join(u'\n').toStdString();
        // F4 is given as 1992-03-18 and must arrive without hyphens, in the form a cashier types.
        EXPECT_EQ(child<QLineEdit>(w, "edBRCSRQ")->text(), S("19920318"));
        EXPECT_EQ(child<QComboBox>(w, "edBRMZ00")->currentText(), S("回族"));
        EXPECT_EQ(child<QLineEdit>(w, "edBRZJBH")->text(), S("350203199203180031"));
        EXPECT_EQ(child<QLineEdit>(w, "edBRLXDZ")->text(), S("厦禾路88号"));
        EXPECT_EQ(child<QLineEdit>(w, "edBRYB00")->text(), S("361000"));
        EXPECT_EQ(child<QLineEdit>(w, "edBRDH00")->text(), S("05925550188"));
        EXPECT_EQ(child<QComboBox>(w, "edBRZY00")->currentText(), S("工人"));
        EXPECT_EQ(child<QLineEdit>(w, "edJKKH00")->text(), S("SMK0042"));
        // Only the record number is still entered by hand; name and birth date stay as the card
        // filled them.
        clickInto(child<QLineEdit>(w, "edBRBLH0"));
        typeText(S("*"));
        press(Qt::Key_Return);
        clickInto(child<QPushButton>(w, "BtnConfirm"));
        settle();
        // The join gives a row only if the card is tied to an existing patient, so the size check
        // covers both tables.
        const db::ResultSet card = db().query(S("SELECT C.ZT0000, C.KLDH00, C.KMH000, C.ICKLB0, P.BRXM00 FROM IC_YHXX00 C "
                                                "JOIN BM_BRXXB0 P ON P.BRID00 = C.BRID00 WHERE C.ICKH00 = 'SMK0042'"));
        ASSERT_EQ(card.size(), 1u) << messages().join(u'\n').toStdString();
        EXPECT_EQ(card.first().str(u"BRXM00"), S("陈思远"));
        EXPECT_EQ(card.first().str(u"KLDH00"), S("YB-MMRK"));
        EXPECT_EQ(card.first().str(u"KMH000"), S("SMK0042"));
        EXPECT_EQ(card.first().str(u"ICKLB0"), S("2"));
        EXPECT_EQ(card.first().str(u"ZT0000"), S("1"));
    });
}

// A patient who already holds a valid card goes to the card window in "市民卡换卡", searched.
TEST_F(CitizenCardRoad, AKnownPatientGoesToTheCardWindow)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        QWidget* w = openSmk();
        ASSERT_TRUE(w);
        typeText(S("许文静"));
        press(Qt::Key_Return);
        ASSERT_EQ(focused(), child<QComboBox>(w, "edBRXB00"));
        // One step down must reach 女, which depends on the order of the list and on the entry it
        // starts from.
        press(Qt::Key_Down);
        ASSERT_EQ(child<QComboBox>(w, "edBRXB00")->currentText(), S("女"));
        clickInto(child<QLineEdit>(w, "edBRBLH0"));
        // A record number not otherwise used here: the count at the end shows that no second
        // patient was saved under it.
        typeText(S("SMKROAD1"));
        answer(ui::Answer::Yes);
        clickInto(child<QPushButton>(w, "BtnConfirm"));
        settle();
        // The card window must now be the active child, in place of the one confirmed.
        QWidget* cards = activeChild();
        ASSERT_TRUE(cards && cards->objectName() == S("frmMZSF_LostCardInfo")) << messages().join(u'\n').toStdString();
        EXPECT_EQ(cards->windowTitle(), S("市民卡换卡登记"));
        auto* grid = child<QTableView>(cards, "DBGrid1");
        EXPECT_EQ(column(grid, columnOf(grid, "姓名")), QStringList{S("许文静")});
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_BRXXB0 WHERE BRBLH0 = 'SMKROAD1'")).toInt(), 0);
    });
}

// "全选" sends every waiting card of the page; the changes page stops at the card the service refuses.
TEST_F(CitizenCardRoad, CitizenDataSentAgain)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        QWidget* w = openByCommand("Action_SMKBTDJ", "FrmMZSF_SMKBTDJ");
        ASSERT_TRUE(w);
        clickInto(child<QPushButton>(w, "BitBtn3"));
        auto* first = child<QTableView>(w, "DBGrid1");
        // The whole list is compared, so one more waiting card in the test data would fail here.
        EXPECT_EQ(column(first, columnOf(first, "就诊卡号")), (QStringList{S("95400101"), S("95400201")}));
        ASSERT_TRUE(child<QPushButton>(w, "btnOK")->isEnabled());
        // Nothing selected, nothing ticked: nothing is sent.
        answer(ui::Answer::Yes);
        clickInto(child<QPushButton>(w, "btnOK"));
        EXPECT_EQ(mark("95400101"), S("0"));
        clickInto(child<QCheckBox>(w, "ChkAll"));
        // Two boxes follow one click, and their answers are given in the order they appear: the
        // question first, then the notice.
        answer(ui::Answer::Yes);
        answer(ui::Answer::Ok);   // "系统查找不到满足条件的记录！": the page is empty now
        clickInto(child<QPushButton>(w, "btnOK"));
        EXPECT_EQ(mark("95400101"), S("1"));
        EXPECT_EQ(mark("95400201"), S("1"));

        auto* pages = child<QTabWidget>(w, "PageControl1");
        QTest::mouseClick(pages->tabBar(), Qt::LeftButton, Qt::NoModifier, pages->tabBar()->tabRect(1).center());
        settle();
        ASSERT_EQ(pages->currentIndex(), 1);
        clickInto(child<QPushButton>(w, "BitBtn3"));
        auto* second = child<QTableView>(w, "DBGrid2");
        EXPECT_EQ(column(second, columnOf(second, "就诊卡号")), (QStringList{S("95400301"), S("95400401"), S("95400501")}))
            << messages().join(u'\n').toStdString();
        // Cards go one by one: 95400301 is accepted and becomes 4, 95400401 meets the error set in
        // SetUp and stays 3, and 95400501 after it is not reached and stays 3 as well.
        answer(ui::Answer::Yes);
        answer(ui::Answer::Ok);   // the service's refusal of the second card
        clickInto(child<QPushButton>(w, "btnOK"));
        EXPECT_EQ(mark("95400301"), S("4"));
        EXPECT_EQ(mark("95400401"), S("3"));
        EXPECT_EQ(mark("95400501"), S("3"));
        // The sent card has left the grid without a new query; the refused one and the one behind
        // it remain.
        EXPECT_EQ(column(second, columnOf(second, "就诊卡号")), (QStringList{S("95400401"), S("95400501")}));
    });
}

// The reports over the demo month.
TEST_F(CitizenCardRoad, CardReports)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        QWidget* lost = openByCommand("Action_CX_JZKGS", "frmMZSF_BRJZKGS_CX");
        ASSERT_TRUE(lost);
        // Printing is off until a query has brought rows, and is checked again after it.
        EXPECT_FALSE(child<QPushButton>(lost, "BtnPrint")->isEnabled());
        // Fixed dates, because the rows looked for belong to December 2026 and not to the day of
        // the run.
        child<QDateEdit>(lost, "edFromDate")->setDate(QDate(2026, 12, 1));
        child<QDateEdit>(lost, "edToDate")->setDate(QDate(2026, 12, 31));
        clickInto(child<QPushButton>(lost, "BtnQuery"));
        auto* grid = child<QTableView>(lost, "DBGrid1");
        const QStringList names = column(grid, columnOf(grid, "姓名"));
        EXPECT_TRUE(names.contains(S("龚志远"))) << names.join(u',').toStdString();
        EXPECT_FALSE(names.contains(S("邱秀英"))) << "restored";
        EXPECT_TRUE(child<QPushButton>(lost, "BtnPrint")->isEnabled());
        EXPECT_TRUE(child<QPushButton>(lost, "BtnColumns")->isEnabled());

        QWidget* business = openByCommand("Action_TJ_MZJZKQKTJ", "frmMZSF_ICKH00_QKTJ00");
        ASSERT_TRUE(business);
        child<QDateEdit>(business, "edFromDate")->setDate(QDate(2026, 12, 1));
        child<QDateEdit>(business, "edToDate")->setDate(QDate(2026, 12, 31));
        clickInto(child<QPushButton>(business, "BtnQuery"));
        auto* counts = child<QTableView>(business, "DBGrid1");
        const QStringList cashiers = column(counts, columnOf(counts, "收费员"));
        // Fatal, because last() on an empty list is not allowed. The total line closes the grid,
        // here with two spaces inside its caption, unlike the sales report below.
        ASSERT_FALSE(cashiers.isEmpty());
        EXPECT_EQ(cashiers.last(), S("合  计"));
        EXPECT_TRUE(cashiers.contains(S("苏志华")));

        QWidget* sales = openByCommand("Action_CX_ICKXSQK", "frmMZSF_ICKXSQK");
        ASSERT_TRUE(sales);
        auto* list = child<QComboBox>(sales, "edCZY000");
        EXPECT_EQ(list->itemText(list->count() - 1), S("全部"));
        // The list needs the focus for End to reach it; End then picks the last entry, 全部.
        list->setFocus();
        press(Qt::Key_End);
        EXPECT_EQ(list->currentText(), S("全部"));
        child<QDateEdit>(sales, "edFromDate")->setDate(QDate(2026, 12, 1));
        child<QDateEdit>(sales, "edToDate")->setDate(QDate(2026, 12, 31));
        clickInto(child<QPushButton>(sales, "BtnQuery"));
        auto* rows = child<QTableView>(sales, "DBGrid1");
        const QStringList who = column(rows, columnOf(rows, "收费员"));
        ASSERT_FALSE(who.isEmpty()) << messages().join(u'\n').toStdString();
        EXPECT_EQ(who.last(), S("合计"));
        EXPECT_TRUE(who.contains(S("苏志华")));
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_ICSYQK")).toInt(), 0);
    });
}

} // namespace
} // namespace his::test
