/*
 * Drives the order maintenance window and its edit window against a real database and checks
 * listing, deleting, grouping, editing and handing slips back to the fee window. A test creates
 * committed orders, opens the window through openWindow, queues the replies to the coming dialogs,
 * triggers a button or key, then compares the window's list with the tables. Replies have to be
 * queued before the action, because the dialogs are modal and are answered while the action is
 * still running. Changes made by SQL behind an open window show that its checks use the current
 * rows and not the list it read earlier.
 */
#include "charge/rows/ChargeRows.h"
#include "charge/ui/TfrmMZSF_FYXX00_REG000.h"
#include "charge/ui/TfrmYJ_xmwh.h"
#include "charge/ui/TfrmMZSF_FYXX00_REG000.h"
#include "charge/ui/TfrmYJ_xmwh.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/Dialogs.h"
#include "session/LoginValues.h"
#include "widgets/ui/TInputEditBDE.h"
#include "widgets/ui/TfrmMessage.h"
#include "OrderDbTest.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace his;
using namespace his::charge;

namespace {

// The visit number below starts with this same day, so the two constants change together. New
// orders are expected in the week ending here, which ties the tests to a database clock within
// that range.
const QDate MaintenanceDay(2026, 12, 14);
const QString MaintenanceVisitNo = QStringLiteral("20261214") + QString::fromLatin1(YjVisitSuffix);
using test::m;

// Tests keep slip numbers and not row positions, since a refresh, deletion or grouping may move
// the rows; rowOf looks the position up at each use.
class OrderMaintenance : public test::OrderDbTest {
protected:
    // The visit follows the patient: YjPatient gets YjVisit and another patient gets
    // YjRefusedVisit, so YjRefusedPatient is the only other one that fits. With quantity 1 such an
    // order costs 18.00, the unit behind the totals expected below.
    qint64 addBlood(qint64 patient = YjPatient, double quantity = 1)
    {
        return addOrder(patient, patient == YjPatient ? YjVisit : YjRefusedVisit, YjBloodItem, quantity, {});
    }

    // The window as the fee window opens it: department, range, the visit's number and Enter.
    std::unique_ptr<TfrmYJ_xmwh> openWindow(const QString& number = MaintenanceVisitNo, const QString& excluded = QStringLiteral("0"))
    {
        // The excluded slips, the department and the range are set before Enter, because the key
        // handler loads the list from them. An empty number is allowed and lists orders across
        // outpatients.
        auto w = std::make_unique<TfrmYJ_xmwh>(db());
        w->ExcludedSlipList = excluded;
        w->OpenerDeptId = 201;
        w->SetDateRange(MaintenanceDay.addDays(-7), MaintenanceDay);
        w->UMEdtZYHGHH->setText(number);
        w->UMEdtZYHGHHKeyDown(Qt::Key_Return);
        return w;
    }

    // Slip numbers in the order of the window's rows. rowOf uses the index in this list as the
    // grid row, so the grid and orders() have to stay in step.
    static QList<qint64> listed(const TfrmYJ_xmwh& w)
    {
        QList<qint64> out;
        for (const db::Row& r : w.orders())
            out << r.integer(u"YJDJH0");
        return out;
    }
    // Gives -1 for a slip that is not listed, so callers that go on to use the row need a listed
    // slip.
    static int rowOf(const TfrmYJ_xmwh& w, qint64 slip) { return int(listed(w).indexOf(slip)); }
    // The order grid put on the order, as a click there does.
    static void focusOrder(TfrmYJ_xmwh& w, qint64 slip)
    {
        // Qt signals a change of the current cell only when it really moves. Going to column 1
        // first makes the step to column 0 a change even if the order's row was already current.
        w.DBGridEhYw->setCurrentCell(rowOf(w, slip), 1);
        w.DBGridEhYw->setCurrentCell(rowOf(w, slip), 0);
    }
    // Rows are added one by one to a cleared selection, so several orders stay selected together.
    // The current cell is not moved, which matters because grouping works on the selection while
    // deleting and editing work on the current row.
    static void select(TfrmYJ_xmwh& w, const QList<qint64>& slips)
    {
        w.DBGridEhYw->clearSelection();
        for (qint64 s : slips)
            w.DBGridEhYw->selectionModel()->select(w.DBGridEhYw->model()->index(rowOf(w, s), 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // The statement has to name the slip :no and yield a single number.
    qint64 value(const QString& sql, qint64 slip)
    {
        return db().queryValue(sql, {{QStringLiteral("no"), slip}}).toInt();
    }
    qint64 groupOf(qint64 slip) { return value(QStringLiteral("SELECT COALESCE(YJFZH0, 0) FROM YJ_YW0000 WHERE YJDJH0 = :no"), slip); }
    // Estimate lines of the slip that carry another group number than their order.
    qint64 strayLines(qint64 slip)
    {
        // Both sides go through COALESCE because a comparison with NULL is never true in SQL: a
        // line without a group under an order of group 5 would not be counted, while 0 <> 5 is. A
        // slip without estimate lines also gives 0.
        return value(QStringLiteral("SELECT COUNT(*) FROM YJ_YWJJ00 j JOIN YJ_YW0000 o ON o.YJDJH0 = j.YJDJH0 "
                                    "WHERE j.YJDJH0 = :no AND COALESCE(j.YJFZH0, 0) <> COALESCE(o.YJFZH0, 0)"),
                     slip);
    }
    qint64 details(qint64 slip) { return value(QStringLiteral("SELECT COUNT(*) FROM YJ_YWMX00 WHERE YJDJH0 = :no"), slip); }
    qint64 orders(qint64 slip) { return value(QStringLiteral("SELECT COUNT(*) FROM YJ_YW0000 WHERE YJDJH0 = :no"), slip); }

    // The text of the error form the next step shows, checked against the window's caption.
    void expectErrorForm(const QString& caption, QString* detail)
    {
        // Call this before the action that fails. The text is written through the pointer when the
        // form appears, so the caller's string has to live until then; a dialog of another type
        // makes the cast throw.
        dialogs.drive([caption, detail](QDialog& f) {
            EXPECT_EQ(f.windowTitle(), caption);
            *detail = dynamic_cast<TfrmMessage&>(f).detailsText();
            return int(QDialog::Accepted);
        });
    }
};

// Seven orders are set up, most of them differing from the plain one in a single respect: on the
// bill, another patient, an older date, another requesting department, a suspected refund, already
// charged. The cases then show which of these differences keep an order out of the list.
TEST_F(OrderMaintenance, ListsTheVisitsOrEveryOutpatientsOrdersOfTheRangeLeavingOutTheBillsSlips)
{
    // Read before the test adds its own orders, so that the blank-number case can expect exactly
    // these followed by the new ones.
    const QList<qint64> seeded = listed(*openWindow(QString())); // the seeded orders of other patients
    const qint64 own = addBlood();
    const qint64 onBill = addBlood();
    const qint64 other = addBlood(YjRefusedPatient);
    const qint64 older = addBlood();
    exec(QStringLiteral("UPDATE YJ_YW0000 SET KDRQ00 = '20261201' WHERE YJDJH0 = :no"), {{QStringLiteral("no"), older}});
    const qint64 elsewhere = addBlood();
    exec(QStringLiteral("UPDATE YJ_YW0000 SET KDKSBH = 209 WHERE YJDJH0 = :no"), {{QStringLiteral("no"), elsewhere}});
    const qint64 suspected = addBlood();
    exec(QStringLiteral("UPDATE YJ_YW0000 SET XMZT00 = '5' WHERE YJDJH0 = :no"), {{QStringLiteral("no"), suspected}});
    const qint64 charged = addBlood();
    exec(QStringLiteral("UPDATE YJ_YW0000 SET SFDJH0 = 700001 WHERE YJDJH0 = :no"), {{QStringLiteral("no"), charged}});

    struct Case {
        const char* what;
        QString number;
        QDate from, to;
        QList<qint64> expected;
        QString hint;
    };
    // The slips onBill, elsewhere and charged appear in no expected list. Two blood orders make 2
    // x 18.00 = 36.00, and the older one brings it to 54.00. It stands between the other two
    // despite its earlier date, so the list does not sort by date. Dates given the wrong way round
    // yield the same list as the right way.
    const Case cases[] = {
        {"the visit, last week", MaintenanceVisitNo, MaintenanceDay.addDays(-7), MaintenanceDay, {own, suspected}, QStringLiteral("费用合计:36.00元")},
        {"the visit, from the first", MaintenanceVisitNo, QDate(2026, 12, 1), MaintenanceDay, {own, older, suspected}, QStringLiteral("费用合计:54.00元")},
        {"swapped dates", MaintenanceVisitNo, MaintenanceDay, QDate(2026, 12, 1), {own, older, suspected}, QStringLiteral("费用合计:54.00元")},
        {"blank number: every outpatient", QString(), MaintenanceDay.addDays(-7), MaintenanceDay, seeded + QList<qint64>{own, other, suspected}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The window has already loaded the default week here; the case's own range takes effect
        // with the explicit refresh. The slips to leave out are passed as text, the number
        // following a leading 0.
        auto w = openWindow(k.number, QStringLiteral("0 , %1").arg(onBill));
        w->SetDateRange(k.from, k.to);
        w->RefreshOrderList();
        EXPECT_EQ(listed(*w), k.expected);
        // The blank-number case states no total, so its hint is not compared.
        if (!k.hint.isEmpty()) {
            EXPECT_EQ(w->DBGridEhYw->toolTip(), k.hint);
        }
        // Asserted before the cells are read, because row -1 has no item and reading its text
        // would crash the test. The columns are addressed by position, so moving one in the grid
        // means changing 18 and 7 here.
        const int at = rowOf(*w, suspected);
        ASSERT_GE(at, 0);
        EXPECT_EQ(w->DBGridEhYw->item(at, 18)->text(), QStringLiteral("是")) << "a suspected refund";
        EXPECT_EQ(w->DBGridEhYw->item(rowOf(*w, own), 18)->text(), QStringLiteral("否"));
        EXPECT_EQ(w->DBGridEhYw->item(rowOf(*w, own), 7)->text(), QStringLiteral("检验科"));
    }

    auto w = openWindow();
    EXPECT_EQ(w->Edtxm->text(), QStringLiteral("钱立新"));
    // The field shows the age here, not the birth date: born on 1970.05.05, the patient is 56 on
    // the maintenance day, the birthday having passed. The edit window shows the date itself in
    // its field of the same name.
    EXPECT_EQ(w->UMEdtCsrq->text(), QStringLiteral("56"));
    EXPECT_EQ(w->EdtKb->text(), QStringLiteral("内科门诊"));
    EXPECT_EQ(w->EdtZhye->text().left(3), QStringLiteral("门诊:"));
    EXPECT_FALSE(w->cardRead());

    // An unknown number: the error form under the window's caption, nothing listed.
    QString detail;
    // The same window is reused after a successful load, so the checks below also prove that the
    // failed lookup clears the former patient and list.
    expectErrorForm(QStringLiteral("医技项目维护"), &detail);
    w->UMEdtZYHGHH->setText(QStringLiteral("X9"));
    w->UMEdtZYHGHHKeyDown(Qt::Key_Return);
    EXPECT_TRUE(detail.contains(QStringLiteral("挂号号X9不存在")));
    EXPECT_FALSE(w->ordersOpen());
    EXPECT_EQ(w->patientId(), 0);
    EXPECT_TRUE(w->Edtxm->text().isEmpty());
}

// The grid that receives the Delete key decides what goes: the detail grid removes one item of the
// current order, the order grid the order itself. Each confirmed deletion shows two boxes, first
// the question and then the success notice.
TEST_F(OrderMaintenance, DeletesADetailItemOrTheOrderAfterAskingAndRecomputesTheEstimate)
{
    const qint64 slip = addOrder(YjPatient, YjVisit, YjLiverKidneyItem, 1, {YjLiverSubItem, YjKidneySubItem});
    const qint64 kept = addBlood();
    auto w = openWindow();
    ASSERT_EQ(listed(*w), (QList<qint64>{slip, kept}));
    // Liver 45.00 plus kidney 36.00. Once the liver item is gone the order has to cost 36.00,
    // which fails if the estimate is not computed again.
    EXPECT_EQ(w->orders()[0].money(u"ZJE000"), m("81.00"));
    ASSERT_EQ(w->details().size(), 2);

    // Declined: nothing goes.
    dialogs.answer(ui::Answer::No);
    // The release of the key triggers the deletion, so no key press is sent.
    QTest::keyRelease(w->DBGridEhYwmx, Qt::Key_Delete);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("您确定要删除明细项吗？"));
    EXPECT_EQ(details(slip), 2);

    // The first of two detail items: the order stays with the other one, priced again.
    dialogs.answer(ui::Answer::Yes).answer(ui::Answer::Ok);
    QTest::keyRelease(w->DBGridEhYwmx, Qt::Key_Delete);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("删除成功!"));
    EXPECT_EQ(details(slip), 1);
    ASSERT_EQ(listed(*w), (QList<qint64>{slip, kept}));
    EXPECT_EQ(w->DBGridEhYw->currentRow(), 0) << "back on the order it worked on";
    EXPECT_EQ(w->orders()[0].money(u"ZJE000"), m("36.00"));

    // The last one takes the whole order.
    dialogs.answer(ui::Answer::Yes).answer(ui::Answer::Ok);
    QTest::keyRelease(w->DBGridEhYwmx, Qt::Key_Delete);
    // The success notice is the last box by now, so the question is the one before it. Its wording
    // differs from the earlier one because this deletion also removes the order.
    EXPECT_EQ(dialogs.shown()[dialogs.shown().size() - 2].text, QStringLiteral("删除明细项将删除整个项目，真的要删除吗？"));
    EXPECT_EQ(orders(slip), 0);
    EXPECT_EQ(listed(*w), QList<qint64>{kept});
    EXPECT_EQ(w->DBGridEhYw->currentRow(), 0);

    // From the order grid.
    dialogs.answer(ui::Answer::Yes).answer(ui::Answer::Ok);
    QTest::keyRelease(w->DBGridEhYw, Qt::Key_Delete);
    EXPECT_EQ(dialogs.shown()[dialogs.shown().size() - 2].text, QStringLiteral("您确定要删除项目吗？"));
    EXPECT_EQ(dialogs.shown()[dialogs.shown().size() - 2].caption, QStringLiteral("医技项目维护"));
    EXPECT_EQ(orders(kept), 0);
    EXPECT_TRUE(w->orders().empty());
    for (qint64 s : {slip, kept})
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM YJ_YWJJ00 WHERE YJDJH0 = :no"), s), 0) << "no estimate left behind";
    EXPECT_FALSE(db().inSave());
}

// Each change is made after the window has read its list, so the grid still shows an order that
// may be deleted and the refusal has to come from the current row. The first three cases are
// refused after the user has confirmed; the order of another department is refused by a box
// without asking.
TEST_F(OrderMaintenance, RefusesToDeleteOrdersChargedReversedExecutedOrOfOtherDepartments)
{
    struct Case {
        const char* what;
        const char* change; // done after the list was read
        QString error;      // in the error form; empty: the information box below
    };
    const Case cases[] = {
        {"charged", "UPDATE YJ_YW0000 SET SFDJH0 = 700001 WHERE YJDJH0 = :no", QStringLiteral("已收费,不能修改或删除")},
        {"reversed", "UPDATE YJ_YW0000 SET CXDJH0 = 700002 WHERE YJDJH0 = :no", QStringLiteral("已冲销,不能修改或删除")},
        {"executed", "UPDATE YJ_YW0000 SET XMZT00 = '2' WHERE YJDJH0 = :no", QStringLiteral("已执行,不能修改或删除")},
        {"requested by another department", "UPDATE YJ_YW0000 SET YJLRBZ = 'N' WHERE YJDJH0 = :no", QString()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const qint64 slip = addOrder(YjPatient, YjVisit, YjLiverKidneyItem, 1, {YjLiverSubItem, YjKidneySubItem});
        auto w = openWindow();
        // The newest slip comes last in the list, which confirms that the window shows the order
        // of this case before it is changed.
        ASSERT_EQ(listed(*w).last(), slip);
        focusOrder(*w, slip);
        exec(QString::fromLatin1(k.change), {{QStringLiteral("no"), slip}});
        // Counted just before the attempt, so the later comparison shows that the refused deletion
        // left the estimate alone.
        const qint64 estimateLines = value(QStringLiteral("SELECT COUNT(*) FROM YJ_YWJJ00 WHERE YJDJH0 = :no"), slip);
        dialogs.clear();
        QString detail;
        if (k.error.isEmpty()) {
            dialogs.answer(ui::Answer::Ok);
        } else {
            dialogs.answer(ui::Answer::Yes);
            expectErrorForm(QStringLiteral("医技项目维护"), &detail);
        }
        w->TBtnDeleteClick();
        if (k.error.isEmpty())
            EXPECT_EQ(dialogs.last().text, QStringLiteral("该项目由其他科室申请,不能删除!"));
        else
            EXPECT_TRUE(detail.contains(QStringLiteral("医技单%1").arg(slip) + k.error)) << detail.toStdString();
        // Zero means that each queued reply was used, so the question was really asked in the
        // cases that expect one.
        EXPECT_EQ(dialogs.pending(), 0);
        EXPECT_EQ(orders(slip), 1);
        EXPECT_EQ(details(slip), 2);
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM YJ_YWJJ00 WHERE YJDJH0 = :no"), slip), estimateLines);
        EXPECT_FALSE(db().inSave());
        exec(QStringLiteral("DELETE FROM YJ_YW0000 WHERE YJDJH0 = :no"), {{QStringLiteral("no"), slip}});
    }
}

// Follows one group through its life. With slips 101, 102 and 103 as a, b and c, grouping gives
// 101 to the three of them; taking 101 out renumbers the rest to 102; taking 103 out leaves 102
// alone, so its group becomes 0.
TEST_F(OrderMaintenance, GroupsOneSpecimenAndUngroupsKeepingEstimateAndGroupNumbersSound)
{
    const qint64 a = addBlood(), b = addBlood(), c = addBlood();
    auto w = openWindow();
    // The selection begins with c, yet the group gets the number of a: the first slip in the list
    // leads, not the first one picked.
    select(*w, {c, a, b});
    w->TBtnTZClick();
    // Successful grouping is silent, so no reply is queued for it.
    EXPECT_EQ(dialogs.shown().size(), 0u);
    for (qint64 s : {a, b, c}) {
        EXPECT_EQ(groupOf(s), a) << s;
        EXPECT_EQ(strayLines(s), 0) << "the estimate lines follow their order's group";
    }
    EXPECT_EQ(w->orders()[0].integer(u"YJFZH0"), a) << "the list shows the new groups";

    // The leading order leaves: the others stay one group, numbered after one of them.
    select(*w, {a});
    w->TBtnQxtzClick();
    EXPECT_EQ(groupOf(a), 0);
    EXPECT_EQ(groupOf(b), b);
    EXPECT_EQ(groupOf(c), b);
    // A group of one is no group.
    select(*w, {c});
    w->TBtnQxtzClick();
    EXPECT_EQ(groupOf(b), 0);
    EXPECT_EQ(groupOf(c), 0);
    for (qint64 s : {a, b, c})
        EXPECT_EQ(strayLines(s), 0) << s;

    // Grouping again after that never merges with an old group by its number.
    select(*w, {a, c});
    w->TBtnTZClick();
    EXPECT_EQ(groupOf(a), a);
    EXPECT_EQ(groupOf(c), a);
    EXPECT_EQ(groupOf(b), 0);

    // Deleting a grouped order: the rest of its group is recomputed and tidied.
    focusOrder(*w, a);
    dialogs.answer(ui::Answer::Yes).answer(ui::Answer::Ok);
    w->TBtnDeleteClick();
    EXPECT_EQ(orders(a), 0);
    EXPECT_EQ(groupOf(c), 0);
    EXPECT_EQ(strayLines(c), 0);
    // One estimate line has to remain for c: recomputing must neither lose the line nor add a
    // second one.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM YJ_YWJJ00 WHERE YJDJH0 = :no"), c), 1);
    EXPECT_FALSE(db().inSave());
}

// Checks the same rules at two levels. The window compares the selected orders and answers with a
// box; the stored procedure, called directly further down, refuses by raising an error.
TEST_F(OrderMaintenance, GroupingRefusesOtherPatientsOtherQuantitiesAndChargedOrdersAndChangesNothing)
{
    const qint64 a = addBlood(), b = addBlood(), twice = addBlood(YjPatient, 2), other = addBlood(YjRefusedPatient);
    struct Case {
        const char* what;
        QList<qint64> selected;
        QString message;
    };
    const Case cases[] = {
        {"another patient", {a, b, other}, QStringLiteral("不同的病人不能同组")},
        {"another quantity", {a, b, twice}, QStringLiteral("数量不相等的项目不能同组！")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Opened without a number, since only the list across patients holds the orders of both
        // and lets them be selected together.
        auto w = openWindow(QString());
        dialogs.clear();
        dialogs.answer(ui::Answer::Ok);
        select(*w, k.selected);
        w->TBtnTZClick();
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.last().text, k.message);
        for (qint64 s : {a, b, twice, other})
            EXPECT_EQ(groupOf(s), 0) << "all or nothing";
    }

    // The procedure refuses on its own, and a charged order anywhere undoes the whole grouping.
    exec(QStringLiteral("UPDATE YJ_YW0000 SET SFDJH0 = 700001 WHERE YJDJH0 = :no"), {{QStringLiteral("no"), b}});
    // Returns an empty string on success and the procedure's message on refusal. On refusal
    // commit() is skipped and the save ends uncommitted with the lambda, so one attempt does not
    // carry over into the next.
    auto group = [this](qint64 lead, qint64 joining) {
        db::SaveScope save(db());
        db::StoredProc sp(db(), QStringLiteral("SP_YJ_YWTZ"));
        sp.set(QStringLiteral("POPFLAG"), 1);
        sp.set(QStringLiteral("PTZFDJH"), lead);
        sp.set(QStringLiteral("PDTZDJH"), joining);
        try {
            sp.execProc();
            save.commit();
            return QString();
        } catch (const db::DbError& e) {
            return e.message();
        }
    };
    // The procedure's texts end in !*, unlike those in the window's boxes above, which tells the
    // two checks apart.
    EXPECT_EQ(group(a, other), QStringLiteral("不同的病人不能同组!*"));
    EXPECT_EQ(group(a, twice), QStringLiteral("数量不相等的项目不能同组！!*"));
    // Here b is charged and joins a, and the message names b: the joining order is checked as well
    // as the leading one.
    EXPECT_EQ(group(a, b), QStringLiteral("医技单%1已收费,不能修改或删除!*").arg(b));
    EXPECT_EQ(groupOf(a), 0);
}

// Opens the edit window on a two-item order, compares the loaded fields, changes quantity, items,
// count and remark, saves, and then checks the tables and the refreshed list. The second order
// shows that the list returns to the edited row.
TEST_F(OrderMaintenance, EditsAnOrderThroughTheEditWindow)
{
    const qint64 slip = addOrder(YjPatient, YjVisit, YjLiverKidneyItem, 1, {YjLiverSubItem, YjKidneySubItem});
    exec(QStringLiteral("UPDATE YJ_YW0000 SET BZ0000 = 'old' WHERE YJDJH0 = :no"), {{QStringLiteral("no"), slip}});
    const qint64 other = addBlood();
    auto w = openWindow();
    w->DBGridEhYw->setCurrentCell(rowOf(*w, slip), 0);

    QStringList entries;
    // Runs while TBtnEditClick is waiting for the modal window. FormShow is called by hand because
    // it fills the fields that are compared and changed below.
    dialogs.drive([&](QDialog& d) {
        auto& e = dynamic_cast<TfrmYJ_XmEdit&>(d);
        EXPECT_EQ(e.windowTitle(), QStringLiteral("修改医技项目"));
        EXPECT_EQ(e.OpenerDeptId, 201);
        e.FormShow();
        EXPECT_EQ(e.Edtxm->text(), QStringLiteral("钱立新"));
        EXPECT_EQ(e.EdtZyhghh->text(), MaintenanceVisitNo);
        EXPECT_EQ(e.UMEdtCsrq->text(), QStringLiteral("1970.05.05"));
        EXPECT_EQ(e.EdtBrlb->text(), QStringLiteral("门诊"));
        EXPECT_EQ(e.InpEdtSqxm->text(), QStringLiteral("肝肾功能"));
        EXPECT_EQ(e.InpEdtYS->text(), QStringLiteral("陈立"));
        EXPECT_EQ(e.EdtBz->text(), QStringLiteral("old"));
        EXPECT_EQ(e.ECmbJcks->currentText(), QStringLiteral("检验科"));
        EXPECT_TRUE(e.UMEdtSL->isEnabled());
        // The ticks are recorded before anything is changed, so entries holds the state as loaded:
        // both items present and checked.
        for (int i = 0; i < e.LstVwMxxm->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* it = e.LstVwMxxm->topLevelItem(i);
            entries << it->text(0) + (it->checkState(0) == Qt::Checked ? QStringLiteral("+") : QStringLiteral("-"));
        }
        // Twice, the kidney test dropped, the liver test counted three times, a new remark.
        e.UMEdtSL->setText(QStringLiteral("2"));
        e.LstVwMxxm->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        // Edit1 holds the count of the current item in the tree, so the liver item has to be made
        // current before a number is typed.
        e.LstVwMxxm->setCurrentItem(e.LstVwMxxm->topLevelItem(0));
        EXPECT_TRUE(e.Edit1->isEnabled());
        e.Edit1->clear();
        // Typed as keys because setText on a line edit is not held back by a validator; the x has
        // to be dropped on input.
        QTest::keyClicks(e.Edit1, QStringLiteral("3x"));
        EXPECT_EQ(e.Edit1->text(), QStringLiteral("3")) << "digits only";
        // The typed count is taken over when the field is left, so the exit handler is called
        // before saving.
        e.Edit1Exit();
        e.EdtBz->setText(QStringLiteral("new"));
        e.BtnSave->click();
        return d.result();
    });
    dialogs.answer(ui::Answer::Ok);
    w->TBtnEditClick();
    EXPECT_EQ(entries, (QStringList{QStringLiteral("肝功能+"), QStringLiteral("肾功能+")}));
    EXPECT_EQ(dialogs.last().text, QStringLiteral("项目修改成功！"));
    EXPECT_EQ(dialogs.pending(), 0);
    const db::ResultSet order = db().query(QStringLiteral("SELECT * FROM YJ_YW0000 WHERE YJDJH0 = :no"), {{QStringLiteral("no"), slip}});
    EXPECT_EQ(order.first().number(u"SL0000"), 2.0);
    EXPECT_EQ(order.first().str(u"BZ0000"), QStringLiteral("new"));
    // The doctor set by addOrder has to survive a save that did not touch that field.
    EXPECT_EQ(order.first().integer(u"KDYS00"), 3001);
    EXPECT_EQ(details(slip), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT SL0000 FROM YJ_YWMX00 WHERE YJDJH0 = :no"), slip), 3);
    ASSERT_EQ(listed(*w), (QList<qint64>{slip, other}));
    EXPECT_EQ(w->orders()[0].money(u"ZJE000"), m("270.00")) << "liver 45.00 x 3 x 2";
    EXPECT_EQ(w->DBGridEhYw->currentRow(), 0);
    EXPECT_FALSE(db().inSave());
}

// Each case empties one required entry, saves, and expects a message with the order unchanged. The
// order is grouped with a partner first, so that the locked quantity field can be checked as well.
TEST_F(OrderMaintenance, TheEditWindowRefusesAndKeepsTheOrderAsItWas)
{
    const qint64 slip = addOrder(YjPatient, YjVisit, YjLiverKidneyItem, 1, {YjLiverSubItem, YjKidneySubItem});
    const qint64 partner = addOrder(YjPatient, YjVisit, YjLiverKidneyItem, 1, {YjLiverSubItem});
    auto w = openWindow();
    select(*w, {slip, partner});
    w->TBtnTZClick();

    struct Case {
        const char* what;
        // Runs after the fields are loaded and before the save, and spoils a single entry, so the
        // message can be traced to that entry. Setting the text by code also works on the locked
        // quantity field.
        std::function<void(TfrmYJ_XmEdit&)> prepare;
        QString message;
    };
    const Case cases[] = {
        {"no doctor", [](TfrmYJ_XmEdit& e) { e.InpEdtYS->clear(); }, QStringLiteral("开单医生必须填写")},
        {"no department", [](TfrmYJ_XmEdit& e) { e.InpEdtKdks->clear(); }, QStringLiteral("开单科室必须填写")},
        {"no item", [](TfrmYJ_XmEdit& e) { e.InpEdtSqxm->clear(); }, QStringLiteral("诊疗项目必须填写")},
        {"no quantity", [](TfrmYJ_XmEdit& e) { e.UMEdtSL->clear(); }, QStringLiteral("数量必须填写")},
        {"nothing ticked",
         [](TfrmYJ_XmEdit& e) {
             for (int i = 0; i < e.LstVwMxxm->topLevelItemCount(); ++i)
                 e.LstVwMxxm->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
         },
         QStringLiteral("明细项目至少要选择一个！")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        w->DBGridEhYw->setCurrentCell(rowOf(*w, slip), 0);
        dialogs.clear();
        bool locked = false;
        dialogs.drive([&](QDialog& d) {
            auto& e = dynamic_cast<TfrmYJ_XmEdit&>(d);
            e.FormShow();
            locked = !e.UMEdtSL->isEnabled();
            k.prepare(e);
            e.BtnSave->click();
            // A refused save leaves the window open, so it is closed with the cancel button before
            // its result is returned.
            e.BtnCancel->click();
            return d.result();
        });
        dialogs.answer(ui::Answer::Ok);
        w->TBtnEditClick();
        EXPECT_TRUE(locked) << "a grouped order keeps its group's quantity";
        // The edit window itself counts as one shown dialog and the message as the other.
        ASSERT_EQ(dialogs.shown().size(), 2u);
        EXPECT_EQ(dialogs.last().text, k.message);
        EXPECT_EQ(details(slip), 2);
    }

    // Charged while the window was open: the error form, the window stays, nothing changes.
    w->DBGridEhYw->setCurrentCell(rowOf(*w, slip), 0);
    dialogs.clear();
    QString detail;
    // Starts at a value that is no dialog result, so the later 0 proves that the handler ran. An
    // accepted save would have left 1.
    int stayed = -1;
    dialogs.drive([&](QDialog& d) {
        auto& e = dynamic_cast<TfrmYJ_XmEdit&>(d);
        e.FormShow();
        // Charged after FormShow has loaded the order, so the save has to look at the order's
        // state again and cannot rely on what it loaded.
        exec(QStringLiteral("UPDATE YJ_YW0000 SET SFDJH0 = 700001 WHERE YJDJH0 = :no"), {{QStringLiteral("no"), slip}});
        e.EdtBz->setText(QStringLiteral("late"));
        e.BtnSave->click();
        stayed = d.result();
        e.BtnCancel->click();
        return d.result();
    });
    expectErrorForm(QStringLiteral("修改医技项目"), &detail);
    w->TBtnEditClick();
    EXPECT_EQ(stayed, 0) << "not closed";
    EXPECT_TRUE(detail.contains(QStringLiteral("医技单%1已收费,不能修改或删除").arg(slip)));
    EXPECT_EQ(details(slip), 2);
    // The remark was empty before; counting one row with a null remark shows that "late" was not
    // written.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM YJ_YW0000 WHERE YJDJH0 = :no AND BZ0000 IS NULL"), slip), 1);
    EXPECT_FALSE(db().inSave());

    // Gone before the edit window opened.
    exec(QStringLiteral("DELETE FROM YJ_YW0000 WHERE YJDJH0 = :no"), {{QStringLiteral("no"), partner}});
    // Used without the list window, so SlipNo is set by hand; FormShow loads by it and finds no
    // row.
    TfrmYJ_XmEdit gone(db());
    gone.SlipNo = partner;
    dialogs.clear();
    dialogs.answer(ui::Answer::Ok);
    gone.FormShow();
    EXPECT_EQ(dialogs.last().text, QStringLiteral("该项目已经改变,请刷新后再操作！"));
    EXPECT_FALSE(gone.loaded());
}

// The exit button accepts the dialog and fills ReturnedSlipNumbers in list order; rejecting leaves
// them empty. The slip on the bill was excluded, so only a and b come back.
TEST_F(OrderMaintenance, ExitHandsTheListedSlipsBackAndCancelNothing)
{
    const qint64 onBill = addBlood();
    const qint64 a = addBlood(), b = addBlood();
    auto w = openWindow(MaintenanceVisitNo, QStringLiteral("0 , %1").arg(onBill));
    dialogs.drive([](QDialog& d) {
        dynamic_cast<TfrmYJ_xmwh&>(d).TBtnExit->click();
        return d.result();
    });
    // Asserted because the returned numbers below mean something only after an accepted exit.
    ASSERT_EQ(ui::runModal(*w), int(QDialog::Accepted));
    EXPECT_EQ(w->ReturnedSlipNumbers[0], QString::number(a));
    EXPECT_EQ(w->ReturnedSlipNumbers[1], QString::number(b));
    EXPECT_TRUE(w->ReturnedSlipNumbers[2].isEmpty());

    auto cancelled = openWindow();
    dialogs.drive([](QDialog& d) {
        d.reject();
        return d.result();
    });
    EXPECT_EQ(ui::runModal(*cancelled), int(QDialog::Rejected));
    EXPECT_TRUE(cancelled->ReturnedSlipNumbers[0].isEmpty());
}

} // namespace

// Covers the whole round trip from the fee window: its button opens the maintenance window, the
// exit button there hands the listed slips back, and the fee window puts them on its bill.
TEST_F(OrderMaintenance, TheFeeWindowsChangeButtonListsTheVisitsOrdersAndImportsThem)
{
    const qint64 onBill = addBlood();
    const qint64 waiting = addBlood();
    const auto feeWindow = feeWindowWithOrder(onBill);
    TfrmMZSF_FYXX00_REG000& fee = *feeWindow;

    QList<qint64> shown;
    QDate from;
    // The list and start date are copied out inside the handler, while the maintenance window is
    // certain to exist; the fee window owns it and the test has no other access.
    dialogs.drive([&](QDialog& d) {
        auto& w = dynamic_cast<TfrmYJ_xmwh&>(d);
        shown = listed(w);
        from = w.DTPFrom->date();
        w.TBtnExit->click();
        return d.result();
    });
    fee.btnYJXG->show();
    fee.btnYJXG->click();
    EXPECT_EQ(shown, QList<qint64>{waiting});  // the slip on the bill is left out
    // The test sets no range itself, so this is the fee window's own default: seven days back from
    // the server's date.
    EXPECT_EQ(from, db().serverNow().date().addDays(-7));
    EXPECT_TRUE(fee.bill().isOrderOnBill(QString::number(waiting)));
    EXPECT_EQ(dialogs.unexpected(), 0);
}
