/*
 * Carries a Panyu bill from submission through the cashier's confirmation to the stored charge.
 * The scheme's subclass supplies the submission object and the call to the centre; this class
 * decides when each may happen. After a settlement the cashier's answer leads straight to saving
 * or cancelling, and totalsChanged then sets the buttons from the submission's state.
 */
#include "PanyuFeeWindow.h"

#include "EmployeeDialogs.h"
#include "charge/engine/ChargeSave.h"
#include "interfaces/engine/LedDisplay.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "schemes/engine/EmployeeSubmission.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>

namespace his::schemes {

// No submission exists yet: the subclass hands it over through setSubmission. totalsChanged and
// closeEvent allow for its absence, but the click handlers do not, so it must be set before the
// window is used.
PanyuFeeWindow::PanyuFeeWindow(const charge::FeeSchemePolicy& policy, const char* objectName, QWidget* parent)
    : SchemeFeeWindow(parent), m_policy(policy), m_ask(std::make_unique<ui::DialogAsk>(this))
{
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(policy.windowCaption);
    addSubmitButtons(
        policy.submitCaption, [this] { totalsChanged(); }, [this] { btnPYYBClick(); }, [this] { btnCXTJClick(); });
}

PanyuFeeWindow::~PanyuFeeWindow() = default;

void PanyuFeeWindow::setUpScheme(const charge::FeeWindowSetup& setup)
{
    // The policy has to be in place before setUp runs, and the reads further down need the edits
    // that setUp fills.
    entry().setSchemePolicy(m_policy, setup.insClassName);
    setUp(setup);
    // A scheme without a caption of its own at loading keeps its design caption.
    if (m_policy.loadCaptionHead.isEmpty())
        setWindowTitle(m_policy.windowCaption);
    if (m_policy.readsDoctorLicence)
        DoctorLicenceNo = doctorPermitNo(hisDb(), edJZYS00->text().trimmed().toLongLong());
    if (m_policy.keepsAddress)
        readPatientContact(PatientAddress, PatientPhone);
}

void PanyuFeeWindow::totalsChanged()
{
    // One standing settlement at a time: a second one would settle the bill twice at the centre.
    const bool submitted = m_submission && m_submission->submitted();
    holdSubmittedItems(submitted);
    btnPYYB->setEnabled(!submitted && !edHJJE00->text().isEmpty() && !edFPXH00->text().isEmpty());
    btnOK->setEnabled(submitted);
    btnCXTJ->setEnabled(m_submission && m_submission->standing());
}

void PanyuFeeWindow::btnPYYBClick()
{
    if (m_submission->submitted() || !readyToSubmit(*m_ask))
        return;
    // Unmapped items stop the submission only when the scheme's parameter asks for the check.
    if (checksItemMapping() && !itemsMapped(*m_ask, m_policy.mappingFeeClassName))
        return;
    const bool settled = submitToCentre();
    // Comes before the early return so that the buttons are right after a refused submission too.
    totalsChanged();
    if (!settled)
        return;
    const PanyuSettledSums s = *m_submission->sums();
    if (TfrmMZSF_PYYBSFXX::confirm(this, *m_ask, s.visitRecordNo, s.settleBusinessNo, s.total, s.fundPaid, s.selfPaid()))
        btnOKClick();
    else
        btnCXTJClick();
}

void PanyuFeeWindow::btnCXTJClick()
{
    m_submission->cancel();
    totalsChanged();
}

void PanyuFeeWindow::btnOKClick()
{
    if (!m_submission->submitted())
        return;
    // The bill stored must be the bill the centre settled.
    const Money settled = m_submission->sums()->total;
    const Money total = bill().totals().amount;
    // A mismatch saves nothing and keeps the settlement, so it can be cancelled and the bill
    // submitted again.
    if (!m_submission->settles(total)) {
        m_ask->tell(QStringLiteral("错误"), QStringLiteral("医保返回的总费用：") + settled.plainText() + QStringLiteral(" 与本次收费金额：") +
                                             total.plainText() + QStringLiteral(" 不一致，请撤消提交后重新提交!"),
                    Icon::Critical);
        return;
    }
    // Equal totals do not prove equal items: lines of 10.00 and 20.00 add up to the same 30.00 as
    // one line of 30.00.
    if (!BillHoldsTheSubmittedItems(*m_ask))
        return;
    PanyuSubmission* submission = m_submission.get();
    const charge::ChargeOutcome outcome =
        runChargeSave([submission](charge::ChargeSave& save) { save.setSchemeStep(panyuSaveStep(*submission)); });
    // Without a stored charge the settlement is not marked as charged, and closing the window
    // still cancels it if it stands.
    if (outcome.saved)
        m_submission->charged();
    totalsChanged();
}

void PanyuFeeWindow::closeEvent(QCloseEvent* event)
{
    // A settlement the charge did not store is reversed before the window goes.
    if (m_submission && m_submission->standing())
        m_submission->cancel();
    SchemeFeeWindow::closeEvent(event);
}

} // namespace his::schemes
