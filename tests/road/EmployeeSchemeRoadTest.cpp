/*
 * Drives the employee-scheme fee window with keys and checks each outcome on three sides: what the
 * screen shows, what the hospital's tables hold and what the bridge's ledger heard. The fixture
 * adds nothing to EmployeeDesk, which opens the visit and plays the centre. A submission first
 * leaves a record in SF_PYYBDJ with state '0' and no settlement number; payment turns it to '1', a
 * refund adds a negated copy, and a withdrawal removes it. Handlers for dialogs and answers to
 * questions are set up before the key that raises them, in the order they will be needed.
 */
#include "EmployeeDesk.h"

#include "charge/ui/FeeGridModel.h"
#include "charge/ui/TfrmMZSF_FYXX00_REG000.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "support/PageAssert.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

namespace his::test {
namespace {

// The cashier keys an item, submits it with Alt+W, accepts the centre's settlement and takes the
// self-paid part.
class EmployeeSchemeRoad : public EmployeeDesk {};

// Follows one bill of 20.00 through its split into 12.00 borne by the scheme and 8.00 paid by the
// patient: settlement dialog, payment, stored settlement, invoice, and last the refund in the same
// program run.
TEST_F(EmployeeSchemeRoad, AChargeGoesThroughTheBridgeToThePaymentAndTheInvoice)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        QWidget* fee = openEmployeeVisitWithItsExamination();
        ASSERT_TRUE(fee);
        // Nothing has been submitted yet, so the whole 20.00 stands as the patient's own part and
        // 0.00 as the scheme's. The split 8.00 and 12.00 is known only after the centre's answer,
        // and is checked in SF_JZB000 further down.
        EXPECT_EQ(money(fee, "edZFJE00"), S("20.00")) << "wholly cash under the scheme";
        EXPECT_EQ(money(fee, "edJZJE00"), S("0.00"));

        nextModal([&](QDialog& settled) {
            EXPECT_EQ(settled.objectName(), S("frmMZSF_PYYBSFXX"));
            EXPECT_EQ(settled.windowTitle(), S("结算业务号:JS000001"));
            // This dialog shows amounts without trailing zeros, "20" and "12", while the payment
            // dialog after it shows two decimals: 20 - 12 = "8.00".
            EXPECT_EQ(child<QLineEdit>(&settled, "edtZFY")->text(), S("20"));
            EXPECT_EQ(child<QLineEdit>(&settled, "edtSBZFJE")->text(), S("12"));
            press(Qt::Key_Q, Qt::AltModifier);
        });
        nextModal([&](QDialog& pay) {
            EXPECT_EQ(pay.objectName(), S("frmMZSF_CASHZF"));
            EXPECT_EQ(child<QLineEdit>(&pay, "edYFJE00")->text(), S("8.00"));
            confirmPayment(pay);
        });
        answer(ui::Answer::Yes);
        answer(ui::Answer::Ok);
        answer(ui::Answer::No);
        // The sum runs over the whole payment table, so rows that were there before would spoil an
        // absolute figure. It is read before Alt+W and again afterwards, and only the difference,
        // 8.00, is checked.
        const QString paidSql = S("SELECT COALESCE(SUM(ZFJE00), 0) FROM SF_BRZFMX");
        const Money paidBefore = db().queryValue(paidSql).toMoney();
        press(Qt::Key_W, Qt::AltModifier);
        settle();
        EXPECT_TRUE(mdi()->subWindowList().isEmpty()) << messages().join(u'\n').toStdString();

        // The query has no condition on purpose of the check: one row in all means that the
        // submission left a single record. The row is read before the refund, and its visit and
        // business numbers are used again after it.
        const db::ResultSet row = db().query(S("SELECT * FROM SF_PYYBDJ"));
        ASSERT_EQ(row.size(), 1u);
        EXPECT_EQ(row.first().str(u"CXZT00"), S("1"));
        EXPECT_EQ(row.first().str(u"PBZDM0"), S("B001"));
        // Payment has put the settlement's number into the scheme's record; a standing, unpaid
        // submission has 0 here. The number is the key to the settlement, the receipt and the
        // refund below.
        const qint64 settlement = row.first().integer(u"JZDH00");
        ASSERT_NE(settlement, 0);
        const db::ResultSet s = db().query(S("SELECT HJJE00, ZFJE00, JZJE00 FROM SF_JZB000 WHERE JZDH00 = :j"), {{S("j"), settlement}});
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(s.first().money(u"ZFJE00").toString(2), S("8.00"));
        EXPECT_EQ(s.first().money(u"JZJE00").toString(2), S("12.00"));
        EXPECT_EQ((db().queryValue(paidSql).toMoney() - paidBefore).toString(2), S("8.00")) << "the payment row takes the self-paid part";
        // The invoice: the settlement holds the cashier's next receipt.
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_PJSYQK p JOIN SF_JZB000 j ON j.PJH000 = p.PJH000 WHERE j.JZDH00 = :j"),
                                  {{S("j"), settlement}}).toInt(), 1);
        // Nothing has been cancelled at the centre so far, so the single 2005 entry expected after
        // the refund can come only from the refund.
        EXPECT_TRUE(employeeBridgeLedger(S("2005|")).isEmpty());
        // The invoice printed: the patient, the item's class, the total and the receipt number.
        const QString invoiceNo = db().queryValue(S("SELECT p.PJXH00 FROM SF_PJSYQK p JOIN SF_JZB000 j ON j.PJH000 = p.PJH000 "
                                                    "WHERE j.JZDH00 = :j"),
                                                  {{S("j"), settlement}}).toString();
        // The list must not be empty before its first element is read. ASSERT leaves only the
        // lambda it stands in, here the body given to start().
        ASSERT_FALSE(printed.empty()) << messages().join(u'\n').toStdString();
        ASSERT_TRUE(hasPageCount(printed[0], 1));
        const QStringList page = pageTexts(printed[0].pages[0]);
        // The page is a list of separate texts and contains() compares whole entries, so "20.00"
        // must stand as a text of its own and not merely inside a longer one.
        for (const QString& shown : {S("郭番禺"), S("检查费"), S("20.00"), invoiceNo})
            EXPECT_TRUE(page.contains(shown)) << shown.toStdString() << "\n" << page.join(u'|').toStdString();

        // The whole settlement refunded at F7: the centre cancels the visit and the settlement first.
        refundWholeVisit(employeeVisitNo());
        EXPECT_TRUE(messages().join(u'\n').contains(S("退款操作成功"))) << messages().join(u'\n').toStdString();
        const QString visitNo = row.first().str(u"PJZJLH").trimmed();
        EXPECT_EQ(employeeBridgeLedger(S("2010|")), QStringList{S("2010|JZJLH=") + visitNo + S("|rows=0")});
        EXPECT_EQ(employeeBridgeLedger(S("2005|")),
                  QStringList{S("2005|JZJLH=") + visitNo + S("|JSYWH=") + row.first().str(u"PJSYWH").trimmed() + S("|accepted")});
        QStringList states;
        // Sorting by amount puts the negated copy first: -20.00 with state '0', then the original
        // 20.00, now marked '-1'.
        for (const db::Row& r : db().query(S("SELECT CXZT00, PZJE00 FROM SF_PYYBDJ ORDER BY PZJE00")))
            states << r.str(u"CXZT00") + u'/' + r.money(u"PZJE00").toString(2);
        EXPECT_EQ(states, (QStringList{S("0/-20.00"), S("-1/20.00")}));
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_JZB000 WHERE CXJZDH = :j AND HJJE00 < 0"), {{S("j"), settlement}}).toInt(), 1);
    });
}

// The cashier accepts the centre's settlement but leaves the payment: the settlement stands, its
// items cannot be changed in the grid, and closing the window unsaved withdraws it at the centre.
TEST_F(EmployeeSchemeRoad, AStandingSettlementKeepsItsItemsAndIsWithdrawnWhenTheWindowClosesUnsaved)
{
    // Must come before the submission made by the helper below, which leaves the payment dialog
    // instead of paying.
    offerPaymentCancel();
    start(loginAs(S("1001"), S("1234")), [&] {
        QWidget* fee = openEmployeeVisitWithAStandingSettlement();
        ASSERT_TRUE(fee);
        // The centre has settled, but the hospital has stored no charge for the visit: the
        // settlement exists only in SF_PYYBDJ until the payment is made.
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_BRFY00 WHERE MZH000 = :v"), {{S("v"), employeeVisitNo()}}).toInt(), 0);

        // Tries the deletion that works on an unsubmitted bill; the unchanged total shows that the
        // line was kept.
        deleteFirstFeeLine(fee);
        EXPECT_EQ(money(fee, "edHJJE00"), S("20.00")) << "the settled items stay on the bill";

        answer(ui::Answer::Yes); // leave the window
        answer(ui::Answer::Ok);  // 撤消提交成功！
        press(Qt::Key_Escape);
        settle();
        EXPECT_TRUE(messages().contains(S("提示|撤消提交成功！"))) << messages().join(u'\n').toStdString();
        EXPECT_EQ(employeeBridgeLedger(S("2005|")), QStringList{S("2005|JZJLH=JZ000001|JSYWH=JS000001|accepted")});
        // A withdrawn submission leaves no row at all, unlike a refund, which keeps the original
        // and adds a negated copy.
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_PYYBDJ")).toInt(), 0);
    });
}

// A standing settlement's bill whose items changed behind the grid at the same total (no key can
// change them) is refused at F12 with the system's words; nothing is stored, and closing the window
// withdraws the settlement.
TEST_F(EmployeeSchemeRoad, F12RefusesABillWhoseItemsDifferFromThoseSubmitted)
{
    offerPaymentCancel();
    start(loginAs(S("1001"), S("1234")), [&] {
        QWidget* fee = openEmployeeVisitWithAStandingSettlement();
        ASSERT_TRUE(fee);

        // The helper returns a plain QWidget; the bill can be reached only through the window's
        // own class.
        auto* window = qobject_cast<charge::TfrmMZSF_FYXX00_REG000*>(fee);
        ASSERT_TRUE(window);
        // Only the item's identity changes. The amount stays 20.00, so a comparison of totals
        // would let the bill pass; the refusal must come from comparing the items themselves.
        window->bill().line(0).itemId = S("999999");
        answer(ui::Answer::Ok); // the refusal
        press(Qt::Key_F12);
        settle();
        EXPECT_TRUE(messages().contains(S("错误|本次收费项目与提交医保的项目不一致，请撤消提交后重新提交!")))
            << messages().join(u'\n').toStdString();
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_BRFY00 WHERE MZH000 = :v"), {{S("v"), employeeVisitNo()}}).toInt(), 0);
        // The refusal leaves the submission as it was, still '0' and without a settlement number,
        // so there is something left to withdraw when the window closes.
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_PYYBDJ WHERE CXZT00 = '0' AND JZDH00 = 0")).toInt(), 1);

        answer(ui::Answer::Yes); // leave the window
        answer(ui::Answer::Ok);  // 撤消提交成功！
        press(Qt::Key_Escape);
        settle();
        EXPECT_EQ(employeeBridgeLedger(S("2005|")), QStringList{S("2005|JZJLH=JZ000001|JSYWH=JS000001|accepted")});
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_PYYBDJ")).toInt(), 0);
    });
}

// The doctor's prescription comes with the visit; the cashier takes it off, adds it again with End
// and submits it; the settlement refused is withdrawn at the centre.
TEST_F(EmployeeSchemeRoad, APrescriptionAddedByEndIsSubmittedAndItsRefusedSettlementWithdrawn)
{
    // The prescription's number is the server's date in eight digits followed by 681. It is text,
    // and the same value later finds the prescription's row in the grid.
    const QString rx = db().serverNow().date().toString(S("yyyyMMdd")) + S("681");
    {
        db::SaveScope save(db());
        // The patient and visit keys are copied from the visit's own row, which ties the
        // prescription to the visit the cashier will open. It is saved before the program starts,
        // so it is there when the fee window loads.
        save.exec(S("INSERT INTO YF_MZCF00 (CFLSH0, SFXJJZ, CFZT00, BRID00, GHID00, GHH000, BRXM00, XB0000, ZYDJS0, ZYMRCS, "
                    "YPDLBH, YFBMBH, YSGZH0, YSXM00, SRRQ00, SRSJ00, ZYDJFY, THBZ00) SELECT :rx, '0', '0', BRID00, GHID00, "
                    "GHH000, '郭番禺', '男', 0, 0, '0', 210, 3001, '陈立', GHRQ00, '08:30:00', 0, '0' FROM SF_BRXXB0 "
                    "WHERE GHID00 = 800681"),
                  {{S("rx"), rx}});
        // Two boxes at 12.60 make the 25.20 expected on the bill.
        save.exec(S("INSERT INTO YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, CFDW00, LSDJ00, YPZSL0, ZFBL00, GFJE00, "
                    "QZFJE0, THBZ00) VALUES (600681, :rx, 102400, '阿莫西林胶囊', '0.25g*24粒', '盒', 12.60, 2, 1, 0, 0, '0')"),
                  {{S("rx"), rx}});
        save.commit();
    }
    start(loginAs(S("1001"), S("1234")), [&] {
        QWidget* fee = openEmployeeVisit();
        ASSERT_TRUE(fee);
        auto* g = child<QTableView>(fee, "SGridSFXM00");
        ASSERT_TRUE(g);
        // Looks the prescription up by its document number and gives its first row, or -1 when it
        // is not on the bill. It reads the model afresh at each call, so it serves before the
        // deletion, after it and after the return.
        const auto rxRow = [&]() {
            for (int row = 0; row < g->model()->rowCount(); ++row)
                if (g->model()->index(row, charge::FeeGridModel::DocNo).data().toString() == rx)
                    return row;
            return -1;
        };
        ASSERT_EQ(rxRow(), 0) << "the visit's prescription comes with the window";
        EXPECT_EQ(money(fee, "edHJJE00"), S("25.20"));
        EXPECT_EQ(money(fee, "edZFJE00"), S("25.20")) << "wholly cash under the scheme";

        const QModelIndex first = g->model()->index(0, charge::FeeGridModel::Name);
        // visualRect() is in viewport coordinates, so the click goes to the viewport and not to
        // the table itself. It makes the prescription's line the current one for Delete.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(first).center());
        settle();
        press(Qt::Key_Delete);
        EXPECT_EQ(rxRow(), -1);
        EXPECT_EQ(money(fee, "edHJJE00"), S("0.00"));
        // The prescription taken off is offered again as the one entry of the list that End opens;
        // the button takes all that is listed.
        nextModal([&](QDialog& dialog) {
            auto* list = child<QTableWidget>(&dialog, "DBGridEh1");
            ASSERT_TRUE(list);
            ASSERT_EQ(list->rowCount(), 1);
            auto* all = child<QPushButton>(&dialog, "btnAll");
            ASSERT_TRUE(all && all->isEnabled());
            QTest::mouseClick(all, Qt::LeftButton);
        });
        press(Qt::Key_End);
        EXPECT_EQ(rxRow(), 0);
        ASSERT_EQ(money(fee, "edHJJE00"), S("25.20"));

        // Alt+X refuses the settlement where Alt+Q would accept it. No payment dialog is expected
        // after that, so only the withdrawal's message gets an answer.
        nextModal([&](QDialog& settled) {
            EXPECT_EQ(settled.objectName(), S("frmMZSF_PYYBSFXX"));
            EXPECT_EQ(child<QLineEdit>(&settled, "edtZFY")->text(), S("25.2"));
            press(Qt::Key_X, Qt::AltModifier);
        });
        answer(ui::Answer::Ok); // 撤消提交成功！
        press(Qt::Key_W, Qt::AltModifier);
        settle();
        EXPECT_TRUE(messages().contains(S("提示|撤消提交成功！"))) << messages().join(u'\n').toStdString();
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_PYYBDJ")).toInt(), 0);
        const QStringList sent = employeeBridgeLedger(S("2018|"));
        // One entry, although the prescription was on the bill twice: taking it off and adding it
        // again sent nothing by itself.
        ASSERT_EQ(sent.size(), 1);
        EXPECT_TRUE(sent[0].contains(S("|CFLB=3|"))) << sent[0].toStdString();
        EXPECT_EQ(employeeBridgeLedger(S("CFXMLR|")).size(), 1);
        EXPECT_EQ(employeeBridgeLedger(S("2005|")), QStringList{S("2005|JZJLH=JZ000001|JSYWH=JS000001|accepted")});
        auto* submit = child<QPushButton>(fee, "btnPYYB");
        ASSERT_TRUE(submit);
        EXPECT_TRUE(submit->isEnabled()) << "a withdrawn submission may be sent again";
        // One answer is enough to leave here: the submission is already withdrawn, so no second
        // message about a withdrawal follows.
        answer(ui::Answer::Yes);
        press(Qt::Key_Escape);
        settle();
    });
}

} // namespace
} // namespace his::test
