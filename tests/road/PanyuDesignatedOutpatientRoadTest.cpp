#include "Road.h"
#include "ResidentCard.h"

#include "charge/ui/FeeGridModel.h"
#include "charge/ui/TfrmMZSF_FYXX00_REG000.h"
#include "demo/schemes/ResidentDemoData.h"
#include "demo/schemes/SchemesDemoData.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "schemes/ui/PanyuDesignatedOutpatientWindows.h"
#include "support/EmployeeBridgeStandIn.h"
#include "support/PageAssert.h"
#include "support/ResidentBridgeStandIn.h"
#include "templates/ui/TFrm_Tpl_Preview.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

namespace his::test {
namespace {

// The demo's Panyu resident and employee at their special-outpatient windows, found in their
// scheme search from its menu entry: the bridge checks the person, the cashier ticks the disease,
// the window shows the visit. "预估算" shows the centre's figures and leaves nothing; the submission settles,
// the cashier confirms, pays the self-paid part and the invoice prints.
class PanyuDesignatedOutpatientRoad : public Road {
protected:
    // The settings are committed before any test calls start, so the program finds them in the
    // database when it comes up.
    void SetUp() override
    {
        Road::SetUp();
        db::SaveScope save(db());
        save.exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_SFQYPYJMYBJK', 'Y', '999'), "
                    "('SF_SFQYPYYBJK', 'Y', '999'), ('SF_HFLJCYBJSDZDY', '105', '999')"));
        save.commit();
        recordPrinting();
    }

    // The scheme's search from its menu entry (it stays open for the next patient).
    QDialog* openSearch(const char* action, const char* searchName)
    {
        click(S(action));
        settle();
        // The search is a top-level window, not a child of the main one, so it is looked up among
        // all of them. The visibility test passes over a hidden window of the same name.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QString::fromLatin1(searchName) && w->isVisible())
                m_search = qobject_cast<QDialog*>(w);
        return m_search;
    }
    // The one listed visit chosen by Enter: the scheme's question answered, the person checked at
    // the bridge, the disease ticked in the picker and the window opened on the visit.
    QWidget* chooseListedVisit(const char* pickerName, int disease)
    {
        auto* grid = child<QTableWidget>(m_search, "DBGrid1");
        // Exactly one row is required, since Enter takes the current row and a second visit could
        // be opened by mistake. Returning here also leaves no answers queued for dialogs that
        // won't come.
        if (!grid || grid->rowCount() != 1)
            return nullptr;
        answer(ui::Answer::Yes); // 确定要进行门特项目登记？
        // Queues the picker and its confirmation behind the question above; the Enter below then
        // runs through all three.
        tickDisease(pickerName, disease);
        grid->setFocus();
        press(Qt::Key_Return);
        settle();
        return activeChild();
    }
    // The visit found by the card in the reader.
    QWidget* openByCard(const char* action, const char* searchName, const char* pickerName, int disease)
    {
        if (!openSearch(action, searchName))
            return nullptr;
        QTest::mouseClick(child<QPushButton>(m_search, "BitBtn1"), Qt::LeftButton);
        settle();
        return chooseListedVisit(pickerName, disease);
    }
    // The visit found by its registration number in the window's scheme search.
    QWidget* openVisit(const char* className, qint64 visitId, int disease)
    {
        // The class name's ending picks the scheme: "..._pyjmmt" leads to the residents' menu
        // entry, search and picker, while "..._pymtnew" falls through to the employees' ones.
        const bool residents = QString::fromLatin1(className).endsWith(S("pyjmmt"));
        if (!openSearch(residents ? "Action_FY_PYJMMT" : "Action_FY_PYMT",
                        residents ? "frmMZSF_FYXX00_Search_pyjmmt" : "frmMZSF_FYXX00_Search_pymt") ||
            !clickSearchRegistrationField(*m_search))
            return nullptr;
        // The tests know the visit by its id, but the search takes the registration number, so it
        // is looked up first.
        typeText(db().queryValue(S("SELECT GHH000 FROM SF_BRXXB0 WHERE GHID00 = :id"), {{S("id"), visitId}}).toString());
        press(Qt::Key_Return);
        settle();
        return chooseListedVisit(residents ? "frmMZSF_pyjmyb_tsbz" : "frmMZSF_pyyb_tsbz", disease);
    }
    // The search stays open behind the fee window, so a test closes it before its walk ends.
    void closeSearch()
    {
        if (m_search)
            m_search->close();
        settle();
    }
    // Points at a window the program owns: the fixture closes it but never deletes it. Null until
    // a search has been found.
    QDialog* m_search = nullptr;

    // The first item the picker offers for the key and the text typed after it.
    void keyItem(const QString& more, Qt::Key key)
    {
        // The picker opens on the key pressed below, so its handler has to be waiting by then. The
        // row check comes before Enter, so an empty list is reported as such.
        nextModal([more](QDialog& picker) {
            typeText(more);
            auto* rows = child<QTableWidget>(&picker, "DBGrid1");
            ASSERT_TRUE(rows);
            ASSERT_GT(rows->rowCount(), 0) << "the picker offers nothing for what was typed";
            press(Qt::Key_Return);
        });
        press(key);
    }

    // The row counts from 0, so 2 ticks the third disease. Nothing happens until the caller
    // presses Enter.
    void tickDisease(const char* pickerName, int row)
    {
        // Captured by value because the handler runs after this method has returned. The pointer
        // stays good because the callers pass string literals.
        nextModal([pickerName, row](QDialog& picker) {
            EXPECT_EQ(picker.objectName(), QString::fromLatin1(pickerName));
            auto* list = child<QListWidget>(&picker, "ckTSBZ00");
            ASSERT_TRUE(list);
            list->setFocus();
            list->setCurrentRow(row);
            // Making a row current doesn't tick it; Space does, and Alt+S then submits the choice.
            press(Qt::Key_Space);
            press(Qt::Key_S, Qt::AltModifier);
        });
        answer(ui::Answer::Yes); // 您确认所选择的特殊病种为...,确认吗?
    }

    // "预估算": the figures with only "退出(&X)".
    void preEstimate(QWidget* fee, const QString& total)
    {
        nextModal([total](QDialog& figures) {
            // The estimate and the real settlement use the same window, so the name alone doesn't
            // tell them apart. The heading in Label1 and the hidden OK button do.
            EXPECT_EQ(figures.objectName(), S("frmMZSF_PYYBSFXX"));
            EXPECT_EQ(child<QLabel>(&figures, "Label1")->text(), S("预估算:"));
            EXPECT_FALSE(child<QPushButton>(&figures, "btnOK")->isVisible());
            EXPECT_EQ(child<QPushButton>(&figures, "btnCancel")->text(), S("退出(&X)"));
            // Compared as text, so the caller passes the total as the window writes it: "21", not
            // "21.00".
            EXPECT_EQ(child<QLineEdit>(&figures, "edtZFY")->text(), total);
            press(Qt::Key_X, Qt::AltModifier);
        });
        auto* estimate = child<QPushButton>(fee, "btnYJ");
        ASSERT_TRUE(estimate && estimate->isEnabled());
        QTest::mouseClick(estimate, Qt::LeftButton);
        settle();
    }

    // The submission confirmed, the payment taken and the invoice printed.
    void submitAndPay(QWidget* fee, const QString& selfPaid, bool employees)
    {
        // Everything down to the last answer is queued in the order the program asks; the click on
        // btnPYYB at the end starts it. A step added or moved here must match the dialogs' own
        // order, or an answer meets the wrong one.
        nextModal([](QDialog& settled) {
            EXPECT_EQ(settled.objectName(), S("frmMZSF_PYYBSFXX"));
            EXPECT_EQ(child<QLabel>(&settled, "Label1")->text(), S("医保结算成功！医保返回信息:"));
            press(Qt::Key_Q, Qt::AltModifier);
        });
        nextModal([selfPaid](QDialog& pay) {
            // A different dialog here usually means the charge was refused. Its texts go into the
            // failure message, and Escape closes it so that the modal loop ends.
            if (pay.objectName() != S("frmMZSF_CASHZF")) {
                QStringList shown;
                for (QWidget* w : pay.findChildren<QWidget*>())
                    if (auto* l = qobject_cast<QLabel*>(w))
                        shown << l->text();
                    else if (auto* e = qobject_cast<QPlainTextEdit*>(w))
                        shown << e->toPlainText();
                ADD_FAILURE() << pay.objectName().toStdString() << ": " << shown.join(u'|').toStdString();
                press(Qt::Key_Escape);
                return;
            }
            EXPECT_EQ(child<QLineEdit>(&pay, "edYFJE00")->text(), selfPaid);
            confirmPayment(pay);
        });
        answer(ui::Answer::Yes);
        answer(ui::Answer::Ok);
        // Only the employees' scheme offers a settlement slip, so these extra answers would be
        // left over in a residents' run.
        if (employees) {
            // 是否打印结算单?: the slip's template shows the settlement, printed with Ctrl+P.
            answer(ui::Answer::Yes);
            nextModal([](QDialog& window) {
                auto& preview = dynamic_cast<templates::TFrm_Tpl_Preview&>(window);
                ASSERT_EQ(preview.document().pageCount(), 1);
                EXPECT_EQ(findText(preview.document(), S("番禺医保门特结算单")).size(), 1u);
                EXPECT_EQ(findText(preview.document(), S("MS000002")).size(), 1u);
                // Ctrl+P brings up the page range, which the handler queued next accepts; Escape
                // then closes the preview.
                press(Qt::Key_P, Qt::ControlModifier);
                press(Qt::Key_Escape);
            });
            nextModal([](QDialog& range) {
                EXPECT_EQ(range.windowTitle(), S("指定打印页码范围"));
                press(Qt::Key_Return);
            });
        }
        answer(ui::Answer::No); // the next patient
        auto* submit = child<QPushButton>(fee, "btnPYYB");
        ASSERT_TRUE(submit && submit->isEnabled()) << messages().join(u'\n').toStdString();
        QTest::mouseClick(submit, Qt::LeftButton);
        settle();
    }
};

TEST_F(PanyuDesignatedOutpatientRoad, TheResidentsSpecialOutpatientWindowEstimatesThenCharges)
{
    ASSERT_TRUE(installResidentBridge(schemes::residentBridgeDemoScript()));
    ASSERT_TRUE(putResidentCardInReader(db(), workstationDir.path()));
    start(loginAs(S("1001"), S("1234")), [&] {
        // The only test that finds the visit by card, which is why the card is put in the reader
        // before the program starts.
        QWidget* fee = openByCard("Action_FY_PYJMMT", "frmMZSF_FYXX00_Search_pyjmmt", "frmMZSF_pyjmyb_tsbz", 2);
        ASSERT_TRUE(fee && fee->objectName() == S("frmMZSF_FYXX00_REG000_pyjmmt")) << messages().join(u'\n').toStdString();
        EXPECT_TRUE(fee->windowTitle().startsWith(S("门诊病人费用登记(番禺居民门特) -- ["))) << fee->windowTitle().toStdString();
        auto* own = qobject_cast<schemes::PanyuDesignatedOutpatientWindow*>(fee);
        ASSERT_TRUE(own);
        EXPECT_EQ(own->insuredCopy().diseaseCode, S("M02"));
        EXPECT_EQ(child<QPushButton>(fee, "btnPYYB")->text(), S("提交番禺居民"));
        // The visit opens with a registration line of 1.00. The item keyed below costs 20.00,
        // which makes the 21.0 checked afterwards.
        ASSERT_EQ(child<QLineEdit>(fee, "edHJJE00")->text().toDouble(), 1.0);
        // Enter on the registration line's doctor opens the next line for a keyed item.
        auto* g = child<QTableView>(fee, "SGridSFXM00");
        ASSERT_TRUE(g);
        // The click must land on the Doctor cell, because Enter there is what opens the new line.
        // visualRect gives the cell's place in viewport coordinates, so the viewport is clicked,
        // not the table.
        const QModelIndex doctor = g->model()->index(0, charge::FeeGridModel::Doctor);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(doctor).center());
        settle();
        press(Qt::Key_Return);
        keyItem(S("dt"), Qt::Key_X);
        ASSERT_EQ(child<QLineEdit>(fee, "edHJJE00")->text().toDouble(), 21.0) << messages().join(u'\n').toStdString();

        preEstimate(fee, S("21"));
        QStringList calls;
        // Keeps the first four characters of each ledger line, the call's number. Item rows and
        // the calls 4002 and 1001 are left out; the rest must match in full and in order, so an
        // extra or a moved call fails.
        for (const QString& line : residentBridgeLines("HNBridge.ledger"))
            if (!line.startsWith(S("ROW|")) && !line.startsWith(S("4002|")) && !line.startsWith(S("1001|")))
                calls << line.left(4);
        EXPECT_EQ(calls, (QStringList{S("2001"), S("3001"), S("2006"), S("2004"), S("2005"), S("2010"), S("2003")}));
        // The bridge was called, yet neither table may hold a row. This is checked before
        // submitting, as the submission stores one.
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_PYJMYB")).toInt(), 0);
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_YBMTBJ")).toInt(), 0);

        // The self-paid 6.30 is 30 percent of the 21.00 total.
        submitAndPay(fee, S("6.30"), false);
        // Answering No to the next patient closes the fee window, so no subwindow may be left.
        EXPECT_TRUE(mdi()->subWindowList().isEmpty()) << messages().join(u'\n').toStdString();
        const db::ResultSet row = db().query(S("SELECT * FROM SF_PYJMYB"));
        // One row in all, so the estimate and the submission together stored a single settlement.
        ASSERT_EQ(row.size(), 1u);
        EXPECT_EQ(row.first().str(u"CXZT00"), S("1"));
        EXPECT_EQ(row.first().str(u"JZLB00"), S("22"));
        EXPECT_EQ(row.first().str(u"PJZJLH"), S("JZ1002"));
        EXPECT_NE(row.first().integer(u"JZDH00"), 0);
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_YBMTBJ")).toInt(), 0);
        EXPECT_FALSE(printed.empty()) << "the invoice";
        closeSearch();
    });
}

// The resident's prescription of a cabinet package comes in as one line and goes up as its three
// parts, numbered over the upload, each with its own price, quantity and amount.
TEST_F(PanyuDesignatedOutpatientRoad, ACabinetPackageGoesUpAsItsParts)
{
    ASSERT_TRUE(installResidentBridge(schemes::residentBridgeDemoScript()));
    start(loginAs(S("1001"), S("1234")), [&] {
        QWidget* fee = openVisit("TfrmMZSF_FYXX00_REG000_pyjmmt", schemes::DemoPanyuResidentPackagePatient, 1);
        ASSERT_TRUE(fee && fee->objectName() == S("frmMZSF_FYXX00_REG000_pyjmmt")) << messages().join(u'\n').toStdString();
        auto* g = child<QTableView>(fee, "SGridSFXM00");
        ASSERT_TRUE(g);
        EXPECT_EQ(g->model()->index(0, charge::FeeGridModel::Name).data().toString(), S("感冒套餐"));
        // The three parts add up to the package: 0.525 x 24 = 12.60, 4.7167 x 6 = 28.30 and 0.84 x
        // 20 = 16.80, together 57.70. Text and literal are parsed to the same double, so the exact
        // comparison holds.
        ASSERT_EQ(child<QLineEdit>(fee, "edHJJE00")->text().toDouble(), 57.7);

        preEstimate(fee, S("57.7"));
        const QStringList rows = residentBridgeLines("HNBridge.ledger", S("ROW|"));
        ASSERT_EQ(rows.size(), 3) << rows.join(u'\n').toStdString();
        const char* parts[][2] = {{"阿莫西林胶囊", "|JG=0.525|MCYL=24|"}, {"头孢克肟片", "|JG=4.7167|MCYL=6|"}, {"布洛芬缓释胶囊", "|JG=0.84|MCYL=20|"}};
        for (int i = 0; i < 3; ++i) {
            // Numbering starts at 0 within the upload. The bars on both sides make the whole value
            // match, so 1 can't be found inside 10.
            EXPECT_TRUE(rows[i].contains(S("|XMXH=%1|").arg(i))) << rows[i].toStdString();
            EXPECT_TRUE(rows[i].contains(S("|XMMC=") + QString::fromUtf8(parts[i][0]) + u'|')) << rows[i].toStdString();
            EXPECT_TRUE(rows[i].contains(QString::fromLatin1(parts[i][1]))) << rows[i].toStdString();
        }
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_PYJMYB")).toInt(), 0);
        // Leaves without charging: Escape asks first, and the Yes has to be queued before the key.
        answer(ui::Answer::Yes);
        press(Qt::Key_Escape);
        settle();
        closeSearch();
    });
}

TEST_F(PanyuDesignatedOutpatientRoad, TheEmployeesSpecialOutpatientWindowEstimatesThenCharges)
{
    ASSERT_TRUE(installEmployeeBridge(employeeBridgePersonScript(QString::fromLatin1(schemes::DemoPanyuEmployeeIdNo))));
    start(loginAs(S("1001"), S("1234")), [&] {
        QWidget* fee = openVisit("TfrmMZSF_FYXX00_REG000_pymtnew", schemes::DemoPanyuEmployeeVisit, 1);
        ASSERT_TRUE(fee && fee->objectName() == S("frmMZSF_FYXX00_REG000_pymtnew")) << messages().join(u'\n').toStdString();
        EXPECT_EQ(child<QPushButton>(fee, "btnPYYB")->text(), S("提交番禺医保"));
        keyItem(S("dt"), Qt::Key_X);
        ASSERT_EQ(child<QLineEdit>(fee, "edHJJE00")->text().toDouble(), 20.0) << messages().join(u'\n').toStdString();

        preEstimate(fee, S("20"));
        QStringList calls;
        // The order differs from the residents' scheme: there is no 3001, and 2010 comes before
        // 2005. The YBJS rows are data, not calls, and are checked on their own below.
        for (const QString& line : employeeBridgeLedger())
            if (!line.startsWith(S("YBJS|")))
                calls << line.left(4);
        EXPECT_EQ(calls, (QStringList{S("2001"), S("2006"), S("2004"), S("2010"), S("2005"), S("2003")}));
        // One summary row: the month, the totals and the one invoice item (03) with its self-paid part.
        EXPECT_EQ(employeeBridgeLedger(S("YBJS|")),
                  QStringList{S("YBJS|NY=") + db().serverNow().toString(S("yyyyMM")) + S("|FYZE=20.00|ZFZE=20.00|FLFY=03,20.00,20.00")});
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_PYYBDJ")).toInt(), 0);

        // 8.00 is paid in cash and the fund carries 12.00, together the 20.00 charged. Both parts
        // are looked for on the slip below.
        submitAndPay(fee, S("8.00"), true);
        EXPECT_TRUE(mdi()->subWindowList().isEmpty()) << messages().join(u'\n').toStdString();
        const db::ResultSet row = db().query(S("SELECT * FROM SF_PYYBDJ"));
        ASSERT_EQ(row.size(), 1u);
        EXPECT_EQ(row.first().str(u"CXZT00"), S("1"));
        EXPECT_EQ(row.first().str(u"JCXMLB"), S("9"));
        const qint64 settlement = row.first().integer(u"JZDH00");
        // The detail table is tied to the settlement by JZDH00, so the number is taken from the
        // stored row first.
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_PYMTMX WHERE JZDH00 = :j AND CZBZ00 = '1'"), {{S("j"), settlement}}).toInt(), 1);
        // The invoice, then the slip with the scheme's figures.
        ASSERT_GE(printed.size(), 2u) << messages().join(u'\n').toStdString();
        // The slip is printed after the invoice, so it is the last document recorded.
        const auto& slip = printed.back();
        EXPECT_EQ(findText(slip, S("郭番禺")).size(), 1u);
        EXPECT_EQ(findText(slip, S("MT000002")).size(), 1u);
        // The template prints the amounts as the backend gives them (12.00 or 12.0000).
        EXPECT_EQ(findTextContaining(slip, S("12.00")).size(), 1u) << "the fund's part: " << pageTexts(slip.pages[0]).join(u'|').toStdString();
        EXPECT_EQ(findTextContaining(slip, S("8.00")).size(), 1u) << "the self-paid part";
        closeSearch();
    });
}

} // namespace
} // namespace his::test
