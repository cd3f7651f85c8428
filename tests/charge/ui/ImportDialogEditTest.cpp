/*
 * Tests the dialogs that correct imported prescriptions and examination orders, together with the
 * stored procedure behind the order edits. The prescription dialog changes a quantity in place,
 * while the order dialog hands the current line to a separate editor, which calls the procedure to
 * add, change or delete and leaves the lists to be read again. Checks read the tables directly, so
 * they show what was stored and not merely what a grid displays. Modal dialogs are driven by
 * callbacks registered before the click that opens them, and the refusal tests compare the stored
 * lines before and after.
 */
#include "charge/rows/ChargeRows.h"
#include "charge/engine/ChargeGlobals.h"
#include "charge/ui/FeePickers.h"
#include "charge/ui/ImportDialogs.h"
#include "charge/ui/OrderLineEditor.h"
#include "charge/engine/ChargeGlobals.h"
#include "charge/ui/FeePickers.h"
#include "charge/ui/ImportDialogs.h"
#include "charge/ui/OrderLineEditor.h"
#include "session/ChargeParameters.h"
#include "session/ChargeParameters.h"
#include "platform/db/StoredProc.h"
#include "shell/engine/RequiredRows.h"
#include "widgets/ui/TfrmMessage.h"
#include "ChargeDbTest.h"
#include "support/Fixtures.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace his;
using namespace his::charge;

namespace {

// Leading part of the registration number; the tests append 0001 to reach the seeded visit, so it
// has to agree with the seeded rows.
const QString EditToday = QStringLiteral("20261214");
using test::m;
using test::rx;

// Adds direct table readers and a direct call of the edit procedure to the charge fixture, so a
// test can compare a dialog's effect with the stored rows.
class ImportDialogEdit : public test::ChargeDbTest {
protected:

    // Takes the smallest line id of a prescription. The tests rely on this being the line that is
    // current once the dialog has loaded.
    qint64 firstLineOf(const QString& prescription)
    {
        return db().queryValue(QStringLiteral("SELECT MIN(CFID00) FROM YF_MZCFMX WHERE CFLSH0 = :rx"),
                               {{QStringLiteral("rx"), prescription}})
            .toInt();
    }

    QString quantity(qint64 cfid)
    {
        // Going through double drops trailing zeros, so a stored 2.00 compares equal to the text
        // "2".
        return QString::number(db().queryValue(QStringLiteral("SELECT YPZSL0 FROM YF_MZCFMX WHERE CFID00 = :id"),
                                               {{QStringLiteral("id"), cfid}})
                                   .toDouble());
    }

    // Every column of the order lines, to see that a refusal wrote nothing.
    QString orderLines()
    {
        // Rows are ordered by id and values are separated by marks, so two snapshots are equal
        // when the stored lines are, without depending on the order in which the database returns
        // them.
        QString out;
        for (const db::Row& r : db().query(QStringLiteral("SELECT * FROM YJ_YWJJ00 ORDER BY ID0000"))) {
            for (int i = 0; i < r.columnCount(); ++i)
                out += r.at(i).toString() + u'|';
            out += u'\n';
        }
        return out;
    }

    // The procedure's two output texts: an empty message means success, and system carries the
    // accompanying technical text.
    struct Edit {
        QString message, system;
    };
    // Runs the edit procedure once within its own save. Operation "1" adds, "2" changes and "3"
    // deletes; the ratios are fractions, so 0.2 means 20 percent.
    Edit runEdit(qint64 lineId, qint64 order, qint64 item, const char* price, double count, const QString& op,
                 double selfPay = 0, double other = 0)
    {
        db::SaveScope save(db());
        db::StoredProc sp(db(), QStringLiteral("SP_SF_YJJJ00_EDIT00"));
        sp.set(QStringLiteral("AD_ID0000"), lineId);
        sp.set(QStringLiteral("AD_YJDJH0"), order);
        sp.set(QStringLiteral("AD_SFXMID"), item);
        // Passed as Money so that the decimal price does not go through a double.
        sp.set(QStringLiteral("AD_SFJE00"), m(price));
        sp.set(QStringLiteral("AD_SFSL00"), count);
        sp.set(QStringLiteral("AD_ZFBL00"), selfPay);
        sp.set(QStringLiteral("AD_GFBL00"), other);
        sp.set(QStringLiteral("AS_CZBZ00"), op);
        sp.execProc();
        Edit e{sp.str(QStringLiteral("AS_YHMSG0")), sp.str(QStringLiteral("AS_SYSMSG"))};
        // The procedure reports a refusal through its message and not through an exception, so
        // this test decides whether the work is committed.
        if (e.message.isEmpty())
            save.commit();
        return e;
    }

    qint64 anyItem()
    {
        // The smallest id, so repeated calls name the same item as long as the catalogue is
        // unchanged.
        return db().queryValue(QStringLiteral("SELECT MIN(SFXMID) FROM BM_YYSFXM")).toInt();
    }

    db::Row line(qint64 id)
    {
        const db::ResultSet rows =
            db().query(QStringLiteral("SELECT * FROM YJ_YWJJ00 WHERE ID0000 = :id"), {{QStringLiteral("id"), id}});
        // A missing line comes back as an empty row, and the tests use columnCount() == 0 to see
        // that a line was deleted.
        return rows.empty() ? db::Row() : rows.first();
    }

    // The order dialog on the infusion order, its first line current.
    void onInfusion(TfrmZYSF_YJDJXX_ADD000& d, int lines = 2)
    {
        // Reloading also makes the helper usable after an edit has changed the lists. The
        // assertions below return from this helper only, not from the calling test.
        d.LoadSlips(900001);
        // The row is looked up by order number, since its position depends on the list's order.
        // NoUpdate moves the current cell without touching the selection.
        for (int i = 0; i < d.DBGridEh1->rowCount(); ++i)
            if (d.DBGridEh1->item(i, 0)->text() == QString::number(OrderInfusion))
                d.DBGridEh1->setCurrentCell(i, 0, QItemSelectionModel::NoUpdate);
        // Without a match the loop leaves the current row as it was, so this stops the helper
        // before a wrong order is used.
        ASSERT_EQ(d.DBGridEh1->item(d.DBGridEh1->currentRow(), 0)->text(), QString::number(OrderInfusion));
        // The number of lines differs once a test has deleted one, which is why the caller can
        // pass it.
        ASSERT_EQ(d.DBGrid2->rowCount(), lines);
    }
};

// The other share of 4.00 for a count of 2 is 2.00 per unit, and the expected amounts after a
// change of count follow from that.
constexpr qint64 InfusionLine = 650003; // 10.00 x 2, other 4.00
constexpr qint64 InfusionSet = 650004;  // 3.50 x 2

} // namespace

// Follows one correction from the locked state through refused input to a saved value, then
// repeats it with a blank quantity.
TEST_F(ImportDialogEdit, TheQuantityCorrectionSavesABoundNumberAndRefusesAnythingElse)
{
    TfrmZYSF_YFCFXX_ADD000 d(db());
    // The registration number is filled in before loading, so the list holds this visit's
    // prescriptions.
    d.edGHH000->setText(EditToday + QStringLiteral("0001"));
    d.LoadPrescriptions(900001);
    ASSERT_EQ(d.DBGridEh1->item(0, 0)->text(), rx(RxDrugs));
    const qint64 cfid = firstLineOf(rx(RxDrugs));
    EXPECT_FALSE(d.BtnEdit->isHidden());
    EXPECT_TRUE(d.BtnEdit->isEnabled());
    // Before editing starts, the quantity is read-only and saving is off; BtnEditClick switches
    // both.
    EXPECT_FALSE(d.btnSave->isEnabled());
    EXPECT_TRUE(d.edSL0000->isReadOnly());
    EXPECT_EQ(d.edYPMC00->text(), QStringLiteral("阿莫西林胶囊"));
    EXPECT_EQ(d.edSL0000->text().toDouble(), 2.0);

    d.BtnEditClick();
    EXPECT_FALSE(d.edSL0000->isReadOnly());
    EXPECT_TRUE(d.btnSave->isEnabled());

    // A text that is not a number (an injection attempt among them) is refused and writes nothing.
    for (const QString& bad : {QStringLiteral("abc"), QStringLiteral("1 where 1=1"), QStringLiteral("-3")}) {
        // One answer is queued for each round, because each refused text raises its own message.
        dialogs.answer(ui::Answer::Ok);
        // The value -3 is a number and is refused all the same, so the check covers the sign as
        // well as the format.
        d.edSL0000->setText(bad);
        d.btnSaveClick();
        EXPECT_EQ(dialogs.last().caption, QStringLiteral("提示"));
        EXPECT_EQ(dialogs.last().text, QStringLiteral("非法数值,请重新输入!"));
        EXPECT_TRUE(d.edSL0000->text().isEmpty());
        // Editing stays on after a refusal, so the next text can be saved without pressing the
        // edit button again.
        EXPECT_TRUE(d.btnSave->isEnabled()) << "the correction goes on";
        EXPECT_EQ(quantity(cfid), QStringLiteral("2"));
    }

    // Still the same correction: the loop ended in edit mode, and a valid number now finishes it
    // and locks the edit.
    d.edSL0000->setText(QStringLiteral("5"));
    d.btnSaveClick();
    EXPECT_EQ(quantity(cfid), QStringLiteral("5"));
    EXPECT_FALSE(d.btnSave->isEnabled());
    EXPECT_TRUE(d.edSL0000->isReadOnly());
    EXPECT_EQ(d.DBGrid2->item(0, 5)->text().toDouble(), 5.0) << "the list is read again";
    // Counting over the whole table shows that the update was limited to one line and did not
    // reach the others.
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM YF_MZCFMX WHERE YPZSL0 = 5")).toInt(), 1)
        << "only the current line changes";

    // A blank quantity counts as 0.
    d.BtnEditClick();
    // An empty edit is accepted, unlike the texts refused above, and is stored as 0.
    d.edSL0000->clear();
    d.btnSaveClick();
    EXPECT_EQ(quantity(cfid), QStringLiteral("0"));
}

// First checks that a correction made inside a caller's save stays part of it, then that a
// parameter can take the function away altogether.
TEST_F(ImportDialogEdit, TheQuantityCorrectionJoinsAnOpenSaveAndIsHiddenByTheParameter)
{
    const qint64 cfid = firstLineOf(rx(RxDrugs));
    {
        TfrmZYSF_YFCFXX_ADD000 d(db());
        d.edGHH000->setText(EditToday + QStringLiteral("0001"));
        d.LoadPrescriptions(900001);
        // Opened before the correction, so the save button finds a transaction already running and
        // must leave its end to this scope.
        db::SaveScope outer(db());
        d.BtnEditClick();
        d.edSL0000->setText(QStringLiteral("7"));
        d.btnSaveClick();
        EXPECT_FALSE(outer.finished()) << "the correction does not end a save it did not begin";
        outer.rollback();
        // The rollback of the outer save also undoes the 7, which proves that the correction had
        // not committed by itself.
        EXPECT_EQ(quantity(cfid), QStringLiteral("2"));
    }
    // The blanks around the N are deliberate: the value must still count as N. The row is inserted
    // before the next dialog is constructed, since the buttons are checked right after that.
    exec(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0) VALUES (:n, :v)"),
         {{QStringLiteral("n"), QStringLiteral("SF_SFYXWHXM")}, {QStringLiteral("v"), QStringLiteral(" N ")}});
    TfrmZYSF_YFCFXX_ADD000 d(db());
    EXPECT_TRUE(d.BtnEdit->isHidden());
    EXPECT_TRUE(d.btnSave->isHidden());
    d.edGHH000->setText(EditToday + QStringLiteral("0001"));
    d.LoadPrescriptions(900001);
    // The handler is called directly, past the hidden button, and still must not unlock the
    // quantity.
    d.BtnEditClick();
    EXPECT_TRUE(d.edSL0000->isReadOnly()) << "a hidden button does nothing";
}

// Calls the procedure without a dialog, once for each operation, and checks how an amount is split
// into the other, self-paid and account shares.
TEST_F(ImportDialogEdit, TheProcedureAddsChangesAndDeletesLinesWithTheirAmounts)
{
    const qint64 item = anyItem();
    // An added line has no id yet, so 0 is passed for it.
    ASSERT_TRUE(runEdit(0, OrderInfusion, item, "12.50", 2, QStringLiteral("1"), 0.2, 0.1).message.isEmpty());
    // The item may also occur on a seeded line, so the two seeded ids are excluded to find the new
    // row.
    const db::Row added = db().query(QStringLiteral("SELECT * FROM YJ_YWJJ00 WHERE YJDJH0 = :no AND SFXMID = :item "
                                                    "AND ID0000 NOT IN (650003, 650004)"),
                                     {{QStringLiteral("no"), OrderInfusion}, {QStringLiteral("item"), item}})
                              .first();
    EXPECT_EQ(added.money(u"JJJE00"), m("12.50"));
    EXPECT_EQ(added.number(u"SFCS00"), 2.0);
    EXPECT_EQ(added.money(u"GFJE00"), m("2.50"));  // 25.00 x 0.1
    EXPECT_EQ(added.money(u"ZFJE00"), m("4.50"));  // (25.00 - 2.50) x 0.2
    // What remains after the other two shares: 25.00 - 2.50 - 4.50. The other share is taken off
    // first, and the self-paid ratio applies to the rest.
    EXPECT_EQ(added.money(u"JZJE00"), m("18.00"));
    EXPECT_EQ(added.str(u"YBBZ00"), QStringLiteral("Y"));
    EXPECT_EQ(added.str(u"CXBZ00"), QStringLiteral("0"));

    // A change keeps the line's ratios and scales its other share: 10.00 x 3 with 6.00 other.
    ASSERT_TRUE(runEdit(InfusionLine, OrderInfusion, 0, "10.00", 3, QStringLiteral("2")).message.isEmpty());
    // The ratios passed were 0, yet the stored split survives. The total is 30.00, the other share
    // 3 x 2.00 = 6.00, and the remaining 24.00 is self-paid, which leaves nothing on account.
    const db::Row changed = line(InfusionLine);
    EXPECT_EQ(changed.number(u"SFCS00"), 3.0);
    EXPECT_EQ(changed.money(u"GFJE00"), m("6.00"));
    EXPECT_EQ(changed.money(u"ZFJE00"), m("24.00"));
    EXPECT_EQ(changed.money(u"JZJE00"), Money());

    ASSERT_TRUE(runEdit(InfusionSet, OrderInfusion, 0, "3.50", 2, QStringLiteral("3")).message.isEmpty());
    // An empty row means that the line is gone.
    EXPECT_EQ(line(InfusionSet).columnCount(), 0);
}

TEST_F(ImportDialogEdit, TheProcedureRefusesBilledOrdersForeignLinesAndBadValuesWritingNothing)
{
    // One snapshot covers all the refusals below. The billing update further down touches the
    // order header table, so it does not disturb the comparison.
    const QString before = orderLines();
    // A line of another order.
    Edit e = runEdit(InfusionLine, OrderGroupA, 0, "10.00", 3, QStringLiteral("2"));
    EXPECT_FALSE(e.message.isEmpty());
    // Deleting needs the matching order number too, not just the line id.
    e = runEdit(InfusionLine, OrderGroupA, 0, "10.00", 1, QStringLiteral("3"));
    EXPECT_FALSE(e.message.isEmpty());
    // Counts and ratios out of range, an unknown item and an unknown operation.
    EXPECT_FALSE(runEdit(0, OrderInfusion, anyItem(), "1.00", 0, QStringLiteral("1")).message.isEmpty());
    // A ratio may not exceed 1.
    EXPECT_FALSE(runEdit(0, OrderInfusion, anyItem(), "1.00", 1, QStringLiteral("1"), 1.5).message.isEmpty());
    EXPECT_FALSE(runEdit(0, OrderInfusion, 99999999, "1.00", 1, QStringLiteral("1")).message.isEmpty());
    EXPECT_FALSE(runEdit(InfusionLine, OrderInfusion, 0, "1.00", 1, QStringLiteral("9")).message.isEmpty());
    // A negative count is refused for a change just as a count of 0 is for an addition.
    EXPECT_FALSE(runEdit(InfusionLine, OrderInfusion, 0, "10.00", -1, QStringLiteral("2")).message.isEmpty());
    // A billed order.
    exec(QStringLiteral("UPDATE YJ_YW0000 SET SFDJH0 = 1 WHERE YJDJH0 = :no"), {{QStringLiteral("no"), OrderInfusion}});
    // Line, order and values are valid here, so the billed state of the order is the sole reason
    // for the refusal.
    e = runEdit(InfusionLine, OrderInfusion, 0, "10.00", 1, QStringLiteral("3"));
    EXPECT_EQ(e.message, QStringLiteral("医技单已收费或已冲销,不能修改!"));
    EXPECT_FALSE(e.system.isEmpty());
    EXPECT_EQ(orderLines(), before);
}

// Changes, deletes and adds a line in turn. Each step registers a driver, clicks the button and
// then checks the table, and the steps build on each other's data.
TEST_F(ImportDialogEdit, TheOrderDialogChangesAddsAndDeletesLinesThroughTheEditor)
{
    TfrmZYSF_YJDJXX_ADD000 d(db());
    // The fee and insurance classes are set on the order dialog by hand; the add step checks that
    // the editor receives them.
    d.InsuredCategory = QStringLiteral("0");
    d.edYJJJ00_FBBH00->setText(QStringLiteral("1"));
    d.edYJJJ00_YBZXLB->setText(QStringLiteral("0"));
    onInfusion(d);
    EXPECT_TRUE(d.BtnEdit->isEnabled());
    EXPECT_TRUE(d.BtnDelete->isEnabled());

    // Registered before the click, because the editor is modal and this callback is what operates
    // it. Its return value stands for the dialog's result.
    dialogs.drive([](QDialog& dlg) {
        // The cast is to a reference, so a different dialog opening here throws instead of passing
        // unnoticed.
        auto& e = dynamic_cast<TfrmZYSF_YJJJ00_EDIT00&>(dlg);
        EXPECT_EQ(e.windowTitle(), QStringLiteral("医技单维护"));
        EXPECT_EQ(e.OperationCode, QStringLiteral("2"));
        EXPECT_EQ(e.SlipLineId, InfusionLine);
        EXPECT_EQ(e.edYJDJH0->text(), QString::number(OrderInfusion));
        EXPECT_FALSE(e.edSFXM00->isEnabled());
        EXPECT_FALSE(e.edSFJE00->isEnabled()) << "a price that is not 0 stays locked";
        EXPECT_TRUE(e.edSFCS00->isEnabled());
        EXPECT_EQ(e.edSFCS00->text().toDouble(), 2.0);
        e.edSFCS00->setText(QStringLiteral("4"));
        e.BtnConfirmClick();
        return e.result();
    });
    d.BtnEditClick();
    EXPECT_EQ(line(InfusionLine).number(u"SFCS00"), 4.0);
    // Four units at 2.00 each.
    EXPECT_EQ(line(InfusionLine).money(u"GFJE00"), m("8.00"));

    // The lists are read again after an edit and the current row goes back to the top, so the
    // order has to be found anew.
    onInfusion(d);
    // The second line is the infusion set, which the driver confirms by its id.
    d.DBGrid2->setCurrentCell(1, 0);
    dialogs.drive([](QDialog& dlg) {
        auto& e = dynamic_cast<TfrmZYSF_YJJJ00_EDIT00&>(dlg);
        EXPECT_EQ(e.OperationCode, QStringLiteral("3"));
        EXPECT_EQ(e.SlipLineId, InfusionSet);
        // When deleting, the fields are shown but locked, so nothing but the confirmation is left
        // to do.
        EXPECT_FALSE(e.edSFXM00->isEnabled());
        EXPECT_FALSE(e.edSFJE00->isEnabled());
        EXPECT_FALSE(e.edSFCS00->isEnabled());
        e.BtnConfirmClick();
        return e.result();
    });
    d.BtnDeleteClick();
    EXPECT_EQ(line(InfusionSet).columnCount(), 0);
    EXPECT_EQ(d.DBGridEh1->currentRow(), 0) << "the dialog reads the list again";
    // One line is left after the deletion.
    onInfusion(d, 1);

    const qint64 item = anyItem();
    dialogs.drive([item](QDialog& dlg) {
        auto& e = dynamic_cast<TfrmZYSF_YJJJ00_EDIT00&>(dlg);
        EXPECT_EQ(e.OperationCode, QStringLiteral("1"));
        EXPECT_EQ(e.edFBBH00_YJEDIT->text(), QStringLiteral("1"));
        EXPECT_EQ(e.edYBZXLB_YJEDIT->text(), QStringLiteral("0"));
        EXPECT_FALSE(e.BtnConfirm->isEnabled()) << "no item yet";
        // Id, name and price are filled in directly, without the item picker; together they are
        // enough to enable the confirmation.
        e.edSFXMID->setText(QString::number(item));
        e.edSFXM00->setText(QStringLiteral("项目"));
        e.edSFJE00->setText(QStringLiteral("6.00"));
        EXPECT_TRUE(e.BtnConfirm->isEnabled());
        e.BtnConfirmClick();
        return e.result();
    });
    d.BtnAddClick();
    // The price is part of the condition because the item id might also occur on another line of
    // the order.
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM YJ_YWJJ00 WHERE YJDJH0 = :no AND SFXMID = :item AND "
                                             "ROUND(JJJE00, 2) = 6"),
                              {{QStringLiteral("no"), OrderInfusion}, {QStringLiteral("item"), item}})
                  .toInt(),
              1);
    // No driver is left waiting, so each of the three editors really opened.
    EXPECT_EQ(dialogs.pending(), 0);
}

// Uses the editor on its own for two failures, one reported by the procedure and one caused by the
// input, and checks that both keep it open and store nothing.
TEST_F(ImportDialogEdit, ARefusalOrANonNumberKeepsTheEditorOpenWithTheErrorForm)
{
    // A receipt number on the order header marks the order as billed, which makes the procedure
    // refuse the deletion.
    exec(QStringLiteral("UPDATE YJ_YW0000 SET SFDJH0 = 1 WHERE YJDJH0 = :no"), {{QStringLiteral("no"), OrderInfusion}});
    TfrmZYSF_YJJJ00_EDIT00 e(db());
    e.SetOperation(QStringLiteral("删除"));
    // The order dialog normally supplies these values; without it they are set by hand.
    e.SlipLineId = InfusionLine;
    e.edYJDJH0->setText(QString::number(OrderInfusion));
    e.edSFXMID->setText(QStringLiteral("15"));
    e.edSFXM00->setText(QStringLiteral("静脉输液"));
    e.edSFJE00->setText(QStringLiteral("10"));
    const QString before = orderLines();

    dialogs.drive([](QDialog& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("操作失败"));
        EXPECT_TRUE(dynamic_cast<TfrmMessage&>(f).detailsText().contains(QStringLiteral("医技单已收费或已冲销,不能修改!")));
        // This accepts the error form, not the editor, whose own result must stay unaccepted.
        return int(QDialog::Accepted);
    });
    e.BtnConfirmClick();
    EXPECT_NE(e.result(), int(QDialog::Accepted));
    EXPECT_EQ(orderLines(), before);

    dialogs.drive([](QDialog& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("操作失败"));
        EXPECT_TRUE(dynamic_cast<TfrmMessage&>(f).detailsText().contains(QStringLiteral("系统操作失败!")));
        return int(QDialog::Accepted);
    });
    // The order is still billed, but the form now shows the general failure text, so the bad count
    // is reported instead of the billed state.
    e.edSFCS00->setText(QStringLiteral("x"));
    e.BtnConfirmClick();
    EXPECT_NE(e.result(), int(QDialog::Accepted));
    EXPECT_EQ(e.edZFBL00->text(), QStringLiteral("0")) << "blank ratios become 0";
    EXPECT_EQ(orderLines(), before);
}

// Checks the two special states of an order line: a price of 0 unlocks the price edit, and an
// order with no lines left offers nothing to edit.
TEST_F(ImportDialogEdit, AnOrderWithoutLinesCannotBeEditedAndAZeroPriceCanBeTyped)
{
    exec(QStringLiteral("UPDATE YJ_YWJJ00 SET JJJE00 = 0 WHERE ID0000 = :id"), {{QStringLiteral("id"), InfusionLine}});
    TfrmZYSF_YJDJXX_ADD000 d(db());
    onInfusion(d);
    dialogs.drive([](QDialog& dlg) {
        auto& e = dynamic_cast<TfrmZYSF_YJJJ00_EDIT00&>(dlg);
        EXPECT_TRUE(e.edSFJE00->isEnabled()) << "a price of 0 is typed by the cashier";
        EXPECT_FALSE(e.edSFXM00->isEnabled());
        // Rejecting closes the editor without saving, since only the enabled state matters here.
        return int(QDialog::Rejected);
    });
    d.BtnEditClick();

    exec(QStringLiteral("DELETE FROM YJ_YWJJ00 WHERE YJDJH0 = :no"), {{QStringLiteral("no"), OrderInfusion}});
    // The rows were deleted behind the dialog's back, so it has to reload before the order is
    // selected again.
    d.RefreshSlips();
    for (int i = 0; i < d.DBGridEh1->rowCount(); ++i)
        if (d.DBGridEh1->item(i, 0)->text() == QString::number(OrderInfusion))
            d.DBGridEh1->setCurrentCell(i, 0, QItemSelectionModel::NoUpdate);
    EXPECT_EQ(d.DBGrid2->rowCount(), 0);
    EXPECT_FALSE(d.btnSelect->isEnabled());
    EXPECT_FALSE(d.BtnEdit->isEnabled());
    EXPECT_FALSE(d.BtnDelete->isEnabled());
    // Both handlers are called directly, because clicking the disabled buttons would prove
    // nothing.
    d.BtnEditClick();
    d.BtnDeleteClick();
    // The one dialog counted is the editor opened for the zero price.
    EXPECT_EQ(dialogs.shown().size(), 1u) << "no editor opens";
}

TEST_F(ImportDialogEdit, KeysMoveInTheListsConfirmAndSelectTheEditsAndTheFootersSum)
{
    TfrmZYSF_YFCFXX_ADD000 d(db());
    d.edGHH000->setText(EditToday + QStringLiteral("0001"));
    d.LoadPrescriptions(900001);
    ASSERT_EQ(d.DBGridEh1->rowCount(), 2);
    // The expected footer is added up from the amounts shown in column 8, so the test follows the
    // seeded prices; the first amount is also checked on its own.
    const Money sum = m(d.DBGridEh1->item(0, 8)->text().toLatin1().constData()) +
                      m(d.DBGridEh1->item(1, 8)->text().toLatin1().constData());
    EXPECT_EQ(d.footer->text(), QStringLiteral("合计: ") + sum.toString(2));
    EXPECT_EQ(d.DBGridEh1->item(0, 8)->text().toDouble(), 42.0);

    // Alt+2 goes to the registration number and Alt+1 to the prescription number, selecting the
    // text so that typing replaces it.
    QTest::keyClick(d.edCFH000, Qt::Key_2, Qt::AltModifier);
    EXPECT_EQ(d.edGHH000->selectedText(), d.edGHH000->text());
    d.edCFH000->setText(QStringLiteral("2026"));
    QTest::keyClick(d.DBGrid2, Qt::Key_1, Qt::AltModifier);
    EXPECT_EQ(d.edCFH000->selectedText(), QStringLiteral("2026")) << "Alt+1 from the lines grid";
    d.edCFH000->clear();
    // The arrow key is sent to the edit, yet it moves the current row of the list, and the lines
    // grid follows to the herbal prescription.
    QTest::keyClick(d.edGHH000, Qt::Key_Down);
    EXPECT_EQ(d.DBGridEh1->currentRow(), 1);
    EXPECT_EQ(d.DBGrid2->item(0, 0)->text(), rx(RxHerbal));
    QTest::keyClick(d.edGHH000, Qt::Key_Up);
    EXPECT_EQ(d.DBGridEh1->currentRow(), 0);
    // The Up key had returned to the first row, so Down is needed again; Enter then accepts the
    // current row and not simply the first.
    QTest::keyClick(d.edGHH000, Qt::Key_Down);
    QTest::keyClick(d.edGHH000, Qt::Key_Return);
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_EQ(d.CurrentPrescriptionNo, rx(RxHerbal));

    TfrmZYSF_YJDJXX_ADD000 o(db());
    o.LoadSlips(900001);
    ASSERT_EQ(o.DBGridEh1->rowCount(), 3);
    EXPECT_TRUE(o.footer->text().startsWith(QStringLiteral("数量: 3")));
    // Two steps down from the first of three orders reach the infusion order, and Space accepts it
    // just as Enter does in the other dialog.
    QTest::keyClick(o.edCFH000, Qt::Key_Down);
    QTest::keyClick(o.edCFH000, Qt::Key_Down);
    EXPECT_EQ(o.DBGridEh1->currentRow(), 2);
    QTest::keyClick(o.edCFH000, Qt::Key_Space);
    EXPECT_EQ(o.result(), int(QDialog::Accepted));
    EXPECT_EQ(o.CurrentSlipNo, QString::number(OrderInfusion));
    // The order also hands over the number of the prescription it is linked to, so the caller gets
    // both.
    EXPECT_EQ(o.CurrentLinkedPrescriptionNo, rx(RxInjection));
}

// Typing a letter into the item edit must open the picker with that letter, and the chosen row
// must fill in name, id and price.
TEST_F(ImportDialogEdit, ALetterInTheItemEditOpensThePickerAndEnterMovesOn)
{
    TfrmZYSF_YJJJ00_EDIT00 e(db());
    e.SetOperation(QStringLiteral("添加"));
    e.edFBBH00_YJEDIT->setText(QStringLiteral("1"));
    e.edYJDJH0->setText(QString::number(OrderInfusion));
    QString picked, pickedId;
    dialogs.drive([&](QDialog& dlg) {
        auto& p = dynamic_cast<TfrmMZSF_ShowAllSFXMMC&>(dlg);
        EXPECT_EQ(p.FeeClassNo, QStringLiteral("1"));
        EXPECT_EQ(p.InsuredCategory, QStringLiteral("0")) << "a blank category counts as 0";
        EXPECT_EQ(p.edSRM->text(), QStringLiteral("x"));
        // Clearing the letter lists items whatever their search codes are, so the test does not
        // depend on one that matches x.
        p.edSRM->clear();
        p.RefreshItems();
        EXPECT_GT(p.rows().size(), 0);
        // EXPECT_GT does not stop the driver, so this return keeps rows()[0] from being read on an
        // empty list.
        if (p.rows().size() == 0)
            return int(QDialog::Rejected);
        // The current row and rows()[0] must be the same item, because the values noted here are
        // compared with the editor's fields.
        p.DBGrid1->setCurrentCell(0, 0);
        picked = p.rows()[0].str(u"XMMC00");
        pickedId = p.rows()[0].str(u"SFXMID");
        return int(QDialog::Accepted);
    });
    QTest::keyClick(e.edSFXM00, Qt::Key_X);
    EXPECT_EQ(e.edSFXM00->text(), picked) << "the key is not typed into the edit";
    EXPECT_EQ(e.edSFXMID->text(), pickedId);
    EXPECT_FALSE(e.edSFJE00->text().isEmpty());
    EXPECT_TRUE(e.BtnConfirm->isEnabled());

    QTest::keyClick(e.edSFJE00, Qt::Key_Return);
    // A result of 0 is the dialog's initial state, so Enter in the price edit has neither accepted
    // nor closed it.
    EXPECT_EQ(e.result(), 0) << "Enter does not confirm";
    EXPECT_EQ(dialogs.pending(), 0);
}
