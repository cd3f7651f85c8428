/*
 * Runs the fee window of the two Panyu special-outpatient schemes, where a bill is settled at the
 * insurer before it is stored. SubmitToInsurance gathers the bill and patient into one input and
 * gives it to the submission object, which holds the settlement from then on. The cashier's answer
 * to the figures leads either to btnOKClick, which saves the charge and joins the settlement to
 * it, or to the reversal. totalsChanged runs after each of these steps, because the buttons follow
 * the submission's state.
 */
#include "PanyuDesignatedOutpatientWindows.h"

#include "EmployeeDialogs.h"
#include "charge/engine/ChargeSave.h"
#include "charge/engine/FeeBill.h"
#include "interfaces/engine/EmployeeBridge.h"
#include "interfaces/engine/LedDisplay.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "schemes/engine/EmployeeSubmission.h"
#include "session/ChargeParameters.h"
#include "session/Operator.h"
#include "templates/ui/TemplatePrinting.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace his::schemes {

namespace {

// Puts the new button directly before `beside` in the bottom row, taking over its index and
// pushing it one place on. Under another kind of layout the button is created but not placed.
QPushButton* bottomButton(QPushButton* beside, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, beside->parentWidget());
    b->setObjectName(QString::fromLatin1(name));
    if (auto* bottom = qobject_cast<QHBoxLayout*>(beside->parentWidget()->layout()))
        bottom->insertWidget(bottom->indexOf(beside), b);
    return b;
}

} // namespace

// m_insured is chosen by m_scheme, so m_scheme has to stay declared before it in the class. The
// insured person is taken from the session once, at construction, and kept for the window's
// lifetime.
PanyuDesignatedOutpatientWindow::PanyuDesignatedOutpatientWindow(SchemeWindow window, QWidget* parent)
    : SchemeFeeWindow(parent), m_window(window),
      m_scheme(window == SchemeWindow::pyjmmt ? PanyuDesignatedScheme::Residents : PanyuDesignatedScheme::Employees),
      m_insured(m_scheme == PanyuDesignatedScheme::Residents ? PanyuDesignatedInsured::residentsFromSession() : PanyuDesignatedInsured::employeesFromSession()),
      m_ask(std::make_unique<ui::DialogAsk>(this))
{
    const charge::FeeSchemePolicy policy = schemeWindowPolicy(window);
    setObjectName(window == SchemeWindow::pyjmmt ? QStringLiteral("frmMZSF_FYXX00_REG000_pyjmmt")
                                                 : QStringLiteral("frmMZSF_FYXX00_REG000_pymtnew"));
    setWindowTitle(policy.windowCaption);
    // The submission works with *m_ask; being declared after m_ask, it is also destroyed before
    // it.
    m_submission = std::make_unique<PanyuDesignatedSubmission>(hisDb(), *m_ask, m_scheme, m_insured, session::loggedInOperator());
    addSubmitButtons(policy.submitCaption, [this] { totalsChanged(); }, [this] { btnPYYBClick(); }, [this] { btnCXTJClick(); });
    // The pre-estimate sits between the submission and its reversal, always enabled.
    btnYJ = bottomButton(btnCXTJ, "btnYJ", QStringLiteral("预估算"));
    connect(btnYJ, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnYJClick(); }); });
}

PanyuDesignatedOutpatientWindow::~PanyuDesignatedOutpatientWindow() = default;

void PanyuDesignatedOutpatientWindow::setUpScheme(const charge::FeeWindowSetup& setup)
{
    const charge::FeeSchemePolicy policy = schemeWindowPolicy(m_window);
    // The policy goes in before setUp so that the set-up already runs under it. The licence and
    // contact reads come last, as the doctor's number is taken from an edit of the window; text
    // that is no number is looked up as 0.
    entry().setSchemePolicy(policy, setup.insClassName);
    setUp(setup);
    DoctorLicenceNo = doctorPermitNo(hisDb(), edJZYS00->text().trimmed().toLongLong());
    readPatientContact(PatientAddress, PatientPhone);
}

void PanyuDesignatedOutpatientWindow::totalsChanged()
{
    // One standing settlement at a time: a second one would settle the bill twice at the centre.
    const bool submitted = m_submission && m_submission->submitted();
    // Submitting needs both a total and an invoice number on screen. Saving is the reverse case:
    // it opens only once a settlement is submitted.
    btnPYYB->setEnabled(!submitted && !edHJJE00->text().isEmpty() && !edFPXH00->text().isEmpty());
    btnOK->setEnabled(submitted);
    btnCXTJ->setEnabled(m_submission && m_submission->standing());
}

void PanyuDesignatedOutpatientWindow::SubmitToInsurance()
{
    if (m_submission->submitted())
        return;
    const bool residents = m_scheme == PanyuDesignatedScheme::Residents;
    // Each scheme has its own switch for the mapping check; any value other than "Y" leaves the
    // check out.
    const QString checkMapping = residents ? session::chargeParameters.schemes.pyjmybsfsfjyybdy : session::chargeParameters.schemes.pyybsfsfjyybdy;
    if (!readyToSubmit(*m_ask) || (checkMapping == QLatin1String("Y") && !itemsMapped(*m_ask, schemeWindowPolicy(m_window).mappingFeeClassName)))
        return;
    if (residents) {
        // Only residents are sent line by line, so only their bill is tested for packages that
        // cannot be split. The result is the name of the offending drug, empty when there is none.
        const QString refused = unsplittablePackage(hisDb(), bill());
        if (!refused.isEmpty()) {
            m_ask->tell(QStringLiteral("错误"), QStringLiteral("药品\"%1\"的柜组套餐数量或换算系数为0,不能提交医保!").arg(refused), Icon::Critical);
            return;
        }
    }
    PanyuDesignatedInput in;
    in.patientId = visit().PatientId;
    in.patientName = edBRXM00->text();
    in.registrationNo = edMZH000->text();
    in.doctorLicenceNo = DoctorLicenceNo;
    in.address = PatientAddress;
    in.phone = PatientPhone;
    in.windowTotal = bill().totals().amount;
    in.windowTotalText = edHJJE00->text();
    in.windowSelfPaid = selfPaidParts(bill());
    // Date, time and month come from one reading of the server clock; separate readings around
    // midnight could pair one day's date with the next day's time.
    const QDateTime now = hisDb().serverNow();
    in.today = now.toString(QStringLiteral("yyyyMMdd"));
    in.now = now.toString(QStringLiteral("hh:mm:ss"));
    in.month = now.toString(QStringLiteral("yyyyMM"));
    in.preEstimate = SubmitMode == QLatin1String("Y");
    // Residents send the single lines, employees a summary by fee class; the other member stays as
    // constructed.
    if (residents)
        in.lines = specialResidentLines(hisDb(), bill(), visit().current.centreClass, session::chargeParameters.rounding.rxAmountRounding);
    else
        in.summary = feeClassSummary(bill());
    const PanyuDesignatedOutcome outcome = m_submission->submit(in);
    // The buttons are refreshed whatever the outcome; only an estimate or a settlement has figures
    // to show.
    totalsChanged();
    if (outcome == PanyuDesignatedOutcome::Estimated || outcome == PanyuDesignatedOutcome::Settled)
        showFigures(outcome == PanyuDesignatedOutcome::Estimated);
}

void PanyuDesignatedOutpatientWindow::showFigures(bool estimate)
{
    // A copy, not a reference, so the figures do not depend on what a later reversal does to the
    // submission. The caller must have an outcome with a settlement, as the optional is not tested
    // here.
    const PanyuDesignatedSettlement s = *m_submission->settlement();
    const bool confirmed = TfrmMZSF_PYYBSFXX::confirm(this, *m_ask, s.visitRecordNo, s.settleBusinessNo, s.total, s.paid, s.selfPaid(), estimate);
    // An estimate is only displayed: the answer to the dialog neither saves nor reverses anything.
    if (estimate)
        return;
    if (confirmed)
        btnOKClick();
    else
        btnCXTJClick();
}

void PanyuDesignatedOutpatientWindow::btnCXTJClick()
{
    m_submission->reverse();
    totalsChanged();
}

void PanyuDesignatedOutpatientWindow::btnOKClick()
{
    if (!m_submission->submitted())
        return;
    SubmitMode = QStringLiteral("N");
    // The check gets the settled total and whether it matches the bill now on screen. When it
    // refuses, nothing is saved and the settlement remains for the cashier to reverse.
    if (!BillIsTheSettledOne(*m_ask, m_submission->settlement()->total, m_submission->settles(bill().totals().amount)))
        return;
    PanyuDesignatedSubmission* submission = m_submission.get();
    const bool employees = m_scheme == PanyuDesignatedScheme::Employees;
    // The employees' charge reports every charged line to the scheme's item table inside the save.
    std::vector<ChargedLine> lines;
    // Collected before the save starts; the step below carries its own copy of the lines.
    if (employees)
        lines = chargedLinesOf(bill());
    const QString registrationNo = edMZH000->text().trimmed();
    const QString today = hisDb().serverNow().toString(QStringLiteral("yyyyMMdd"));
    const QString idCardNo = m_insured.idCardNo;
    const charge::ChargeOutcome outcome = runChargeSave([=, this](charge::ChargeSave& save) {
        charge::SchemeSaveStep step;
        step.billNo = submission->ChargeBillNo;
        // Called by the save once the three document numbers exist. A false return hands message
        // and detail back to the save; the lines are reported only after the settlement was
        // joined, under the same settlement number.
        step.record = [=](db::Connection& db, qint64 settlementNo, qint64 fundDocNo, qint64 paymentDocNo, QString& message,
                          QString& detail) {
            if (!submission->joinSettlement(db, settlementNo, fundDocNo, paymentDocNo, message, detail))
                return false;
            if (!employees)
                return true;
            ChargedLineReport report{interfaces::HnHisBridgeHospitalNo(), idCardNo, registrationNo, today,
                                     submission->VisitRecordNo, settlementNo};
            return reportChargedLines(db, report, lines, message, detail);
        };
        if (employees)
            step.afterSlips = [this](qint64 settlementNo) { return printSettlementSlip(settlementNo); };
        save.setSchemeStep(step);
    });
    // Only a stored charge marks the submission as charged. After a failed save this is skipped,
    // so closeEvent can still reverse a settlement that is standing.
    if (outcome.saved)
        m_submission->charged();
    totalsChanged();
}

// Declining the slip counts as success; false means only that preparing its data failed.
bool PanyuDesignatedOutpatientWindow::printSettlementSlip(qint64 settlementNo)
{
    if (!m_ask->yes(QStringLiteral("提示"), QStringLiteral("是否打印结算单?")))
        return true;
    QString message, detail;
    if (!prepareSettlementSlip(hisDb(), settlementNo, m_submission->ChargeBillNo, message, detail)) {
        ui::ShowMessageForm(QStringLiteral("操作失败"), message, detail);
        return false;
    }
    // The template's records are those of this one settlement, bound by its number; the layout
    // comes from the charge parameters.
    templates::PrintTemplateRecords(QStringLiteral("SELECT * FROM VW_SF_PYYBDJ WHERE JZDH00 = :jzdh"), {{QStringLiteral("jzdh"), settlementNo}},
                         QStringLiteral("0"), session::chargeParameters.schemes.hfljcybjsdzdy, this);
    return true;
}

void PanyuDesignatedOutpatientWindow::closeEvent(QCloseEvent* event)
{
    // A settlement the charge did not store is reversed before the window goes.
    if (m_submission && m_submission->standing())
        m_submission->reverse();
    SchemeFeeWindow::closeEvent(event);
}

} // namespace his::schemes
