/*
 * Supplies the checks, buttons and locking shared by fee windows that submit a bill to an
 * insurance scheme before saving it. readyToSubmit tidies the bill and runs CheckChargeEntries;
 * itemsMapped and readPatientContact are further helpers for a submission. While a settlement
 * stands, holdSubmittedItems keeps a record of the submitted items and blocks editing in the grid.
 * Two further guards then compare the bill with what was settled before it is stored. Checks
 * report through the Ask passed in, and their return senses differ: CheckChargeEntries returns
 * true to stop, the others true to go on.
 */
#include "SchemeFeeWindow.h"

#include "cards/ui/CardNoEntry.h"
#include "charge/engine/ChargeSave.h"
#include "schemes/engine/EmployeeSubmission.h"
#include "schemes/engine/SchemeSubmission.h"
#include "platform/db/Connection.h"
#include "platform/ui/Guard.h"
#include "session/ChargeParameters.h"

#include <QComboBox>
#include <QEvent>
#include <QTableView>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace his::schemes {

bool SchemeFeeWindow::CheckChargeEntries(Ask& ask)
{
    // With the re-read on, the card in the reader must be this patient's; the check said why not.
    if (!cards::CheckCardMatchesPatient(edBRICKH->text()))
        return true;
    if (const auto refusal =
            charge::patientFieldsRefusal(edBRXM00->text(), edXB0000->currentText(), edYJJZH0->currentText().trimmed())) {
        // Only a name or sex refusal moves the focus; for any other field the message is shown and
        // the focus stays where it was.
        ask.tell(refusal->caption, refusal->text);
        if (refusal->focus == charge::ChargeFocus::Name)
            edBRXM00->setFocus();
        else if (refusal->focus == charge::ChargeFocus::Sex)
            edXB0000->setFocus();
        return true;
    }
    // Recalculated here too, although readyToSubmit has just done it, because this method is
    // public and the total tested below must match the grid even when it is called alone.
    RecalcGridTotals();
    if (const auto refusal = checkSubmissionLines(bill(), session::chargeParameters.charge.feeEntryDoctorOptional)) {
        ask.tell(QStringLiteral("输入不完整"), refusal->text);
        SelectCell(refusal->row, refusal->column);
        return true;
    }
    const his::Money total = bill().totals().amount;
    if (total.isZero()) {
        ask.tell(QStringLiteral("非法操作"), QStringLiteral("病人登记的总费用为零,请重新输入收费项目!"));
        return true;
    }
    // A negative total would have the scheme settle a refund as a charge.
    if (total < his::Money()) {
        ask.tell(QStringLiteral("非法操作"), QStringLiteral("病人登记的总费用小于零,请重新输入收费项目!"));
        return true;
    }
    return false;
}

bool SchemeFeeWindow::readyToSubmit(Ask& ask)
{
    // Walks backwards so a removal doesn't shift rows still to be visited. The count test always
    // leaves one row: with an item row and two empty ones, rows 2 and 1 go; with three empty ones,
    // row 0 stays and is left to the entry checks.
    for (int i = bill().lineCount() - 1; i >= 0 && bill().lineCount() > 1; --i)
        if (!bill().line(i).hasItem())
            bill().removeLine(i);
    RecalcGridTotals();
    if (CheckChargeEntries(ask))
        return false;
    // The question is asked only if orders are waiting. Yes means the slips are added first, so
    // the result is false; No lets the submission continue.
    return !(pendingOrdersWaiting(hisDb(), visit().PatientId, edMZH000->text(), bill()) &&
             ask.yes(QStringLiteral("还有未记账的医技单"), QStringLiteral("该病人还有医技单未记账,是否先添加医技单后,再继续?")));
}

// Needs btnOK to exist already, with a parent that has a layout, since both buttons are created
// and placed relative to it.
void SchemeFeeWindow::addSubmitButtons(const QString& submitCaption, const std::function<void()>& totalsChanged,
                                       const std::function<void()>& submit, const std::function<void()>& reverse)
{
    btnPYYB = new QPushButton(submitCaption, btnOK->parentWidget());
    btnPYYB->setObjectName(QStringLiteral("btnPYYB"));
    btnPYYB->setEnabled(false);
    btnCXTJ = new QPushButton(QStringLiteral("撤消提交"), btnOK->parentWidget());
    btnCXTJ->setObjectName(QStringLiteral("btnCXTJ"));
    btnCXTJ->setEnabled(false);
    btnCXTJ->hide();
    // The index of btnOK is looked up again for the second insertion because the first moved it.
    // If btnOK was at 3, btnPYYB takes 3, btnCXTJ takes 4 and btnOK ends at 5.
    if (auto* bottom = qobject_cast<QHBoxLayout*>(btnOK->parentWidget()->layout())) {
        bottom->insertWidget(bottom->indexOf(btnOK), btnPYYB);
        bottom->insertWidget(bottom->indexOf(btnOK), btnCXTJ);
    }
    // The scheme windows name the keys of their two slip buttons.
    SpeedButton1->setText(QStringLiteral("添加处方单(End)"));
    SpeedButton2->setText(QStringLiteral("添加医技单(Home)"));
    btnOK->setText(QStringLiteral("费用登记"));
    btnOK->setEnabled(false);
    btnOK->hide();
    btnYJS000->hide();
    // textChanged also fires when code sets the text, so totalsChanged runs after recalculations
    // as well as typing, and must not keep changing these edits itself.
    for (QLineEdit* e : {edHJJE00, edZFJE00, edJZJE00, edGFJE00, edFPXH00, edZHYE00, edYXQF00})
        connect(e, &QLineEdit::textChanged, this, totalsChanged);
    // The handlers are captured by value, because the references passed in may be gone by the time
    // a button is clicked.
    connect(btnPYYB, &QPushButton::clicked, this, [this, submit] { ui::guard(this, submit); });
    connect(btnCXTJ, &QPushButton::clicked, this, [this, reverse] { ui::guard(this, reverse); });
}

bool SchemeFeeWindow::itemsMapped(Ask& ask, const QString& mappingFeeClassName)
{
    const QStringList missing = itemsWithoutInsuranceCode(hisDb(), bill(), mappingFeeClassName);
    if (missing.isEmpty())
        return true;
    ask.tell(QStringLiteral("错误"), QStringLiteral("以下这些没有对应项目编号，请先维护好才能提交！\n\r") + missing.join(QStringLiteral("\n\r")) +
                                       QStringLiteral("\n\r"),
             Icon::Critical);
    return false;
}

void SchemeFeeWindow::readPatientContact(QString& address, QString& phone)
{
    const db::ResultSet patient = hisDb().query(QStringLiteral("SELECT BRJTDZ, BRDH00 FROM BM_BRXXB0 WHERE BRID00 = :p"),
                                                {{QStringLiteral("p"), visit().PatientId}});
    address = patient.empty() ? QString() : patient.first().str(u"BRJTDZ").trimmed();
    phone = patient.empty() ? QString() : patient.first().str(u"BRDH00").trimmed();
}

// The caller decides whether the amounts agree and passes it as settles; the settled amount serves
// only the message. No comparison is made here.
bool SchemeFeeWindow::BillIsTheSettledOne(Ask& ask, his::Money settled, bool settles)
{
    if (settles)
        return true;
    ask.tell(QStringLiteral("错误"), QStringLiteral("医保返回的总费用：") + settled.plainText() + QStringLiteral(" 与本次收费金额：") +
                                       bill().totals().amount.plainText() + QStringLiteral(" 不一致，请撤消提交后重新提交!"),
             Icon::Critical);
    return false;
}

void SchemeFeeWindow::holdSubmittedItems(bool standing)
{
    // Makes repeated calls harmless. A second hold would otherwise save NoEditTriggers as the
    // grid's own setting, and the release would then leave the grid read-only; it would also
    // replace the held items with the bill's current ones.
    if (standing == m_submittedItems.held())
        return;
    if (standing) {
        m_submittedItems.hold(bill());
        m_gridTriggers = SGridSFXM00->editTriggers();
        SGridSFXM00->setEditTriggers(QAbstractItemView::NoEditTriggers);
    } else {
        m_submittedItems.release();
        SGridSFXM00->setEditTriggers(m_gridTriggers);
    }
}

bool SchemeFeeWindow::BillHoldsTheSubmittedItems(Ask& ask)
{
    // An empty refusal means the bill still matches; otherwise the text itself is the message
    // shown.
    const QString refusal = m_submittedItems.refusalFor(bill());
    if (refusal.isEmpty())
        return true;
    ask.tell(QStringLiteral("错误"), refusal, Icon::Critical);
    return false;
}

bool SchemeFeeWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The submitted items are what the centre settled: the grid takes no keys meanwhile.
    if (m_submittedItems.held() && watched == SGridSFXM00 && event->type() == QEvent::KeyPress)
        return true;
    return charge::TfrmMZSF_FYXX00_REG000::eventFilter(watched, event);
}

} // namespace his::schemes
