#include "SchemeFeeWindow.h"

#include "cards/ui/CardNoEntry.h"
#include "charge/engine/ChargeSave.h"
#include "schemes/engine/EmployeeSubmission.h"
#include "session/ChargeParameters.h"

#include <QComboBox>
#include <QLineEdit>

namespace his::schemes {

bool SchemeFeeWindow::CheckChargeEntries(Ask& ask)
{
    // With the re-read on, the card in the reader must be this patient's; the check said why not.
    if (!cards::CheckCardMatchesPatient(edBRICKH->text()))
        return true;
    if (const auto refusal =
            charge::patientFieldsRefusal(edBRXM00->text(), edXB0000->currentText(), edYJJZH0->currentText().trimmed())) {
        ask.tell(refusal->caption, refusal->text);
        if (refusal->focus == charge::ChargeFocus::Name)
            edBRXM00->setFocus();
        else if (refusal->focus == charge::ChargeFocus::Sex)
            edXB0000->setFocus();
        return true;
    }
    RecalcGridTotals();
    if (const auto refusal = checkSubmissionLines(bill(), session::gFeeEntryDoctorOptional)) {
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

} // namespace his::schemes
