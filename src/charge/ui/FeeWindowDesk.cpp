/*
 * Puts a charge's questions to the user on screen and hands its paperwork to the printing code.
 * Payment and cash change are dialogs built here, while the deposit, settlement, health record and
 * patient search windows are opened by name through the host from chargeWindowHost(), with setup
 * strings of the form "Name:value". That host is asked for on each call and may be null, so those
 * methods test it before anything else. The fee window is held by reference and must outlive this
 * object; announcedPatient has to be set before showCashChange runs.
 */
#include "FeeWindowDesk.h"

#include "interfaces/ui/DiseaseChoosers.h"
#include "platform/core/Text.h"

#include "ChargeDialogs.h"
#include "FeeDispatch.h"
#include "cards/ui/CardNoEntry.h"
#include "interfaces/ui/TFrmMZSF_SFXMXZ.h"
#include "interfaces/ui/TfrmMZSF_Splash.h"
#include "session/LoginValues.h"
#include "common/engine/MoneyConversions.h"
#include "interfaces/engine/VoiceShow.h"
#include "invoice/ui/InvoicePrinting.h"
#include "platform/ui/Dialogs.h"
#include "session/ChargeParameters.h"
#include "settle/ui/TfrmMZSF_CASH00.h"
#include "settle/ui/TfrmMZSF_CASHZF.h"
#include "slips/ui/PatientSlipPrinting.h"
#include "widgets/ui/WindowHost.h"
#include "widgets/ui/Messages.h"

#include <QLabel>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QWidget>
#include <exception>

namespace his::charge {

namespace {


} // namespace

void FeeWindowDesk::showForm(const FailureForm& form)
{
    widgets::ShowMessageForm(form.caption, form.message, form.detail);
}

// Runs the deposit window modally for one patient. Only a modal result of 1 counts as a deposit
// taken; any other result, or a null host, returns false, so the caller can treat false as no
// money received.
bool FeeWindowDesk::takeDeposit(qint64 patientId)
{
    widgets::WindowHost* host = chargeWindowHost();
    if (!host) {
        notBuiltYet(S("门诊预交金收款处理"));
        return false;
    }
    const QStringList setup = {S("ChargeCardFee:0"), S("SetMode:收预交金"), S("LoadPatient:") + QString::number(patientId)};
    return widgets::runModalWindow(S("TfrmMZSF_MZYJJ0_Reg000"), setup, *host, S("门诊预交金收款处理")) == 1;
}

// The dialog is built on the caller's save scope, so it works with the same scope as the charge
// being saved. Patient, amounts and payment rows are filled in before the dialog runs, and true
// comes back only for mrOk.
bool FeeWindowDesk::pay(const PaymentRequest& request, db::SaveScope& scope)
{
    // A charge; no row is locked.
    settle::TfrmMZSF_CASHZF dialog(scope, settle::PaymentTerms{0, Money(), 1}, m_window.window());
    dialog.SetPatient(request.patientId);
    dialog.SetAmounts(request.total, request.due, request.account);
    for (const PaymentRequest::Row& row : request.rows)
        dialog.AddPaymentRow(row.mode, row.currency, row.amount, {}, row.decimals);
    dialog.SetPaymentDocNo(request.paymentDocNo);
    dialog.AllowDeposit(request.depositMayPay == u"Y");
    if (request.showCancel)
        dialog.ShowCancel(request.cancelWidth);
    // Centred on the fee window's width, at the designed height.
    const QPoint origin = m_window.mapToGlobal(QPoint(0, 0));
    // The size has to be settled before the move, because the centring uses the dialog's width.
    // With the fee window at x 100 and 1000 wide, a dialog 400 wide lands at 100 + 500 - 200 =
    // 400. The 220 is a screen position, not an offset from the fee window.
    dialog.adjustSize();
    dialog.move(origin.x() + m_window.width() / 2 - dialog.width() / 2, 220);
    if (request.pressWallet)
        dialog.BtnDzqbzfClick();
    return ui::runModal(dialog) == settle::mrOk;
}

void FeeWindowDesk::showCashChange(his::Money cash)
{
    // The voice display is told first, whatever the amount; only the dialog depends on isDue.
    interfaces::SendVoiceShow(S("1"), announcedPatient);
    if (!isDue(cash))
        return;
    settle::TfrmMZSF_CASH00 dialog(m_window.window());
    // One text serves as both the amount due and the cash given, so the dialog starts out with the
    // exact sum paid.
    const QString text = common::FormatMoneyText(cash);
    dialog.SetAmountDue(text);
    dialog.SetCashGiven(text, true);
    ui::runModal(dialog);
}

void FeeWindowDesk::printInvoices(qint64 settlementNo, const std::optional<his::Money>& insAccountBalance)
{
    // A cash settlement ("0"), under the serial its invoice was given.
    invoice::SettlementEnding ending;
    // The optional balance is passed on as it came, so a settlement without an insurance account
    // balance stays distinct from one whose balance is zero.
    ending.insAccountBalance = insAccountBalance;
    invoice::PrintSettlementInvoices(invoice::SettlementInvoiceSerial(settlementNo), S("0"), settlementNo, ending);
}

void FeeWindowDesk::printInvoiceRow(qint64 settlementNo)
{
    invoice::PrintOutpatientInvoice(invoice::SettlementInvoiceSerial(settlementNo), S("0"), settlementNo);
}

void FeeWindowDesk::printSettlementStatement(qint64 settlementNo)
{
    invoice::PrintSettlementStatement(0, settlementNo);
}

void FeeWindowDesk::printPrescriptionList(qint64 settlementNo, const QString& registrationNo)
{
    slips::PrintPrescriptionList(QString::number(settlementNo), registrationNo, &m_window);
}

void FeeWindowDesk::printFeeList(qint64 settlementNo)
{
    slips::PrintFeeList(settlementNo, &m_window);
}

void FeeWindowDesk::printTreatmentSlips(qint64 billNo, qint64 patientId)
{
    // The argument order changes here: this method takes the bill first, the slip printer the
    // patient first. Both are plain integers, so the compiler would not notice a swap.
    slips::PrintTreatmentSlips(patientId, billNo, &m_window);
}

void FeeWindowDesk::healthRecordOptions(qint64 patientId, qint64 registrationId, qint64 settlementNo)
{
    // With a null host the step is skipped silently, without the message that takeDeposit and
    // openSettlement show.
    widgets::WindowHost* host = chargeWindowHost();
    if (!host)
        return;
    // Errors here never stop the charge.
    try {
        widgets::runModalWindow(S("TFrmMZSF_JMJKDAOP"),
                              {S("PatientId:") + QString::number(patientId),
                               S("RegistrationId:") + QString::number(registrationId),
                               S("SettlementNo:") + QString::number(settlementNo)},
                              *host, S("居民健康档案选项"));
    } catch (const std::exception&) {
    }
}

void FeeWindowDesk::openSettlement(const SettlementHandOver& h)
{
    widgets::WindowHost* host = chargeWindowHost();
    if (!host) {
        notBuiltYet(S("门诊病人费用结算"));
        return;
    }
    QStringList setup = {S("SetAccountType:") + QString::number(h.accountClassId)};
    // The registration number goes over for either flag, the refund mark only when the charge is
    // settled together with its registration.
    if (h.withRegistration || h.registrationOnly)
        setup << S("SetText:edGHH000=") + h.registrationNo;
    if (h.withRegistration)
        setup << S("SetText:edTHBZ00=") + h.refundMark;
    setup << S("SetSpecialDiseaseCode:") + h.specialDiseaseCode << S("ChargedPrescriptionNos:") + h.rxList
          << S("ChargedSlipNos:") + h.orderList << S("SetMaternitySettlement:") + (h.maternity ? S("1") : S("0"))
          << S("LoadPatient:") + QString::number(h.patientId);
    // The two wallet entries are sent only for an amount above zero. They belong together: the
    // balance before the charge and the sum to draw from the wallet.
    if (h.walletAmount > his::Money())
        setup << S("BalanceBeforeCharge:") + h.balanceBeforeCharge.toString(2)
              << S("TopUpFromEWallet:") + h.walletAmount.toString(2);
    widgets::openWindow(S("TfrmMZSF_FYJS00"), widgets::OpenHow::Child, setup, *host, S("门诊病人费用结算"));
}

void FeeWindowDesk::nextPatient()
{
    widgets::WindowHost* host = chargeWindowHost();
    if (!host)
        return;
    // Inside an MDI area the frame around the fee window is what has to be minimised; a fee window
    // standing alone is minimised itself. The host was tested before this, so the window is not
    // put away when no search can open.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(m_window.parentWidget()))
        frame->showMinimized();
    else
        m_window.showMinimized();
    try {
        widgets::runModalWindow(S("TfrmMZSF_FYXX00_Search"), {S("SetMode:收费登记")}, *host);
    } catch (const std::exception&) {
    }
}

void FeeWindowDesk::notBuiltYet(const QString& what)
{
    widgets::ShowNotBuilt(what);
}

int FeeWindowDesk::waitInsurance(interfaces::SplashTimer timer, interfaces::InsuranceReply& reply)
{
    return interfaces::WaitForInsuranceReply(timer, reply, &m_window);
}

bool FeeWindowDesk::selectItems(const interfaces::ItemSelectionSetup& setup, qint64& newRunId)
{
    return interfaces::RunItemSelection(setup, newRunId, &m_window);
}

// ShowProcMessage: a database message shows the part between its first ":" and first "*".
void FeeWindowDesk::showProcMessage(const QString& caption, const QString& message, const QString& label)
{
    QString text = message;
    // A text without "*" is shown whole. For "E:abc*x" the colon is at 1 and the star at 5, so 5 -
    // 1 - 1 = 3 characters from position 2 give "abc". Without a colon indexOf returns -1, and the
    // part starts at position 0.
    if (text.contains(u'*')) {
        const qsizetype colon = text.indexOf(u':');
        text = text.mid(colon + 1, text.indexOf(u'*') - colon - 1);
    }
    TfrmmzsfMessage dialog(&m_window);
    dialog.setWindowTitle(caption.isEmpty() ? session::appTitle() : caption);
    dialog.MemoMsg->setPlainText(text);
    dialog.Label1->setText(label);
    ui::runModal(dialog);
}

void FeeWindowDesk::promptInsertCard() { cards::PromptInsertCard(2); }

QString FeeWindowDesk::inputSpecialDisease(const QString& registrationNo, const QString& insuranceClass,
                                           const QString& presetCode)
{
    return interfaces::InputSpecialDiseaseName(registrationNo, insuranceClass, presetCode);
}

} // namespace his::charge
