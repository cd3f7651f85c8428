/*
 * Takes a cash charge through ChargeSave and PaymentSheet without any window. chargeVisit loads a
 * visit into a FeeEntry, places and totals its lines and confirms the save, with PayingDesk as the
 * desk; its pay copies the request onto a sheet and confirms that. pay and the save also read
 * process-wide session values, which chargeVisit does not set, so setUpCashDesk belongs before it.
 */
#include "PayingDesk.h"

#include "charge/engine/ChargeGlobals.h"
#include "platform/db/Connection.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "settle/engine/PaymentSheet.h"

namespace his::test {

Answer AgreeingAsk::message(const QString&, const QString& text, Icon, Buttons buttons, Answer)
{
    texts << text;
    // Buttons other than the two yes/no sets are answered with Ok. The text is kept first, so a
    // test can read what was asked.
    return buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel ? Answer::Yes : Answer::Ok;
}

bool PayingDesk::pay(const charge::PaymentRequest& request, db::SaveScope& scope)
{
    using namespace settle;
    // Recorded before anything can fail, so payments counts attempts; MonthCharge::paid therefore
    // also looks at the outcome.
    payments.push_back(request);
    PaymentSheet sheet(scope.db(), session::loggedInOperator());
    sheet.presetChange(QStringLiteral("人民币"), QStringLiteral("1.00"), QStringLiteral("0"));
    sheet.setPatient(request.patientId);
    sheet.setAmounts(request.total, request.due, request.account);
    for (const charge::PaymentRequest::Row& r : request.rows) {
        int row = sheet.rowCount();
        // Rows count from 1, so rowCount() is the last row. A row is appended only when that one
        // already has a mode, which lets the first requested payment fill a blank row instead of
        // leaving it empty above the others.
        if (!sheet.cell(row, ColMode).isEmpty()) {
            sheet.appendRow();
            ++row;
        }
        sheet.setCell(row, ColMode, r.mode);
        sheet.setCell(row, ColCategory, r.currency);
        sheet.setCell(row, ColAmount, r.amount.toString(r.decimals));
        sheet.setCell(row, ColRate, QStringLiteral("1.00"));
        // The rate is fixed at 1.00, so the yuan column repeats the amount.
        sheet.setCell(row, ColYuan, r.amount.toString(r.decimals));
    }
    sheet.setPaymentDocNo(request.paymentDocNo);
    sheet.setDepositAllowed(request.depositMayPay == u"Y");
    sheet.setOperator(cashier.operatorId, cashier.name);
    sheet.loadLists();
    // The hook runs once rows, operator and lists are in place, so its changes are what confirm
    // sees.
    if (beforeConfirm)
        beforeConfirm(sheet);
    const ConfirmOutcome out = sheet.confirm(ask, scope);
    if (out.kind == ConfirmOutcome::Kind::Failed)
        forms.push_back({out.caption, out.message, out.detail});
    // Whatever the outcome, a scope that confirm left open is rolled back, so pay does not return
    // with the save half done.
    if (!scope.finished())
        scope.rollback();
    return out.kind == ConfirmOutcome::Kind::Paid;
}

void setUpCashDesk(qint64 operatorId)
{
    charge::resetChargeEntryValues();
    session::gOperatorId = operatorId;
    session::gOperatorName = QStringLiteral("收费员甲");
    session::gDepartmentId = 30;
    session::gSiteHospitalId = QStringLiteral("100001");
    session::gCashierWindowNo = QStringLiteral("1");
    session::chargeParameters.charge.mzsfFybxjjzyxqc = QStringLiteral("Y");
}

void loadSelfPayingVisit(charge::FeeEntry& entry, qint64 patient, qint64 visit)
{
    charge::FeeVisit& v = entry.visit();
    v.PatientId = patient;
    v.RegistrationId = visit;
    v.RegistrationNo = registrationNo(visit);
    v.FeeClassNo = 1;
    v.current.feeClassNo = QStringLiteral("1");
    v.current.feeClassName = QStringLiteral("自费");
    // Saved and current start out equal, so the entry opens without a changed fee class.
    v.saved = v.current;
}

charge::ChargeForm chargeForm(qint64 patient, const QString& registrationNo, const Cashier& cashier)
{
    charge::ChargeForm form;
    form.patientName = patientName(patient);
    form.sex = QStringLiteral("男");
    form.recordNo = QStringLiteral("B%1").arg(patient);
    form.registrationNo = registrationNo;
    form.accountClassName = QStringLiteral("现金结算");
    form.invoiceNo = QStringLiteral("000001");
    form.operatorId = cashier.operatorId;
    form.operatorName = cashier.name;
    form.operatorDeptId = cashier.deptId;
    form.cashierWindowNo = cashier.windowNo;
    return form;
}

charge::FeeLine catalogueLine(qint64 item, int quantity, const QString& execDeptId, const QString& execDeptName)
{
    charge::FeeLine l;
    l.itemId = QString::number(item);
    l.name = QStringLiteral("项目") + l.itemId;
    l.unit = QStringLiteral("次");
    l.price = itemPrice(item);
    l.quantity = charge::Fixed4::whole(quantity);
    l.execDeptName = execDeptName;
    l.execDeptId = execDeptId;
    l.doctorName = QStringLiteral("李医生");
    l.doctorId = QStringLiteral("3");
    return l;
}

MonthCharge chargeVisit(db::Connection& c, const MonthSize& month, qint64 visit, int lines, const Cashier& cashier)
{
    const qint64 patient = patientOf(visit, month);
    charge::FeeEntry entry(c);
    loadSelfPayingVisit(entry, patient, visit);
    const charge::FeeVisit& v = entry.visit();
    charge::FeeBill& bill = entry.bill();
    int row = 0;
    // The item comes from a running number, visit * lines + j, multiplied and wrapped into 1 to
    // month.items. With visit 1, two lines and 50000 items, the numbers 2 and 3 give the items
    // 9459 and 14188. Quantities repeat 1, 2, 3.
    for (int j = 0; j < lines; ++j)
        bill.placeLine(row, catalogueLine((visit * lines + j) * 104729 % month.items + 1, j % 3 + 1, QStringLiteral("30"),
                                          QStringLiteral("收费处")));
    bill.recalcTotals();
    charge::ChargeForm form = chargeForm(patient, v.RegistrationNo, cashier);
    MonthCharge result;
    // Set before confirm, because pay takes the operator of the payment rows from the desk.
    result.desk.cashier = cashier;
    charge::ChargeSave save(entry, form, result.desk.ask, result.desk, session::chargeParameters);
    result.outcome = save.confirm();
    result.total = bill.totals().amount;
    return result;
}

} // namespace his::test
