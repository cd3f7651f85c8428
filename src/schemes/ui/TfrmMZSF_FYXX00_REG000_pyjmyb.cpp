#include "TfrmMZSF_FYXX00_REG000_pyjmyb.h"

#include "EmployeeDialogs.h"
#include "interfaces/engine/LedDisplay.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "schemes/engine/EmployeeSubmission.h"
#include "session/ChargeParameters.h"
#include "session/Operator.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace his::schemes {

TfrmMZSF_FYXX00_REG000_pyjmyb::TfrmMZSF_FYXX00_REG000_pyjmyb(QWidget* parent)
    : SchemeFeeWindow(parent), m_insured(ResidentVisitCopy::fromSession()), m_ask(std::make_unique<ui::DialogAsk>(this))
{
    const charge::FeeSchemePolicy policy = schemeWindowPolicy(SchemeWindow::pyjmyb);
    setObjectName(QStringLiteral("frmMZSF_FYXX00_REG000_pyjmyb"));
    setWindowTitle(policy.windowCaption);
    // The identity and disease the submission sends are this window's, as the dispatcher left them.
    m_submission = std::make_unique<ResidentSubmission>(hisDb(), *m_ask, m_insured, session::loggedInOperator());
    btnPYYB = new QPushButton(policy.submitCaption, btnOK->parentWidget());
    btnPYYB->setObjectName(QStringLiteral("btnPYYB"));
    btnPYYB->setEnabled(false);
    btnCXTJ = new QPushButton(QStringLiteral("撤消提交"), btnOK->parentWidget());
    btnCXTJ->setObjectName(QStringLiteral("btnCXTJ"));
    btnCXTJ->setEnabled(false);
    btnCXTJ->hide();
    if (auto* bottom = qobject_cast<QHBoxLayout*>(btnOK->parentWidget()->layout())) {
        bottom->insertWidget(bottom->indexOf(btnOK), btnPYYB);
        bottom->insertWidget(bottom->indexOf(btnOK), btnCXTJ);
    }
    btnOK->setText(QStringLiteral("费用登记"));
    btnOK->setEnabled(false);
    btnOK->hide();
    btnYJS000->hide();
    for (QLineEdit* e : {edHJJE00, edZFJE00, edJZJE00, edGFJE00, edFPXH00, edZHYE00, edYXQF00})
        connect(e, &QLineEdit::textChanged, this, [this] { totalsChanged(); });
    connect(btnPYYB, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnPYYBClick(); }); });
    connect(btnCXTJ, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnCXTJClick(); }); });
}

TfrmMZSF_FYXX00_REG000_pyjmyb::~TfrmMZSF_FYXX00_REG000_pyjmyb() = default;

void TfrmMZSF_FYXX00_REG000_pyjmyb::setUpScheme(const charge::FeeWindowSetup& setup)
{
    const charge::FeeSchemePolicy policy = schemeWindowPolicy(SchemeWindow::pyjmyb);
    entry().setSchemePolicy(policy, setup.insClassName);
    setUp(setup);
    if (policy.readsDoctorLicence)
        DoctorLicenceNo = doctorPermitNo(hisDb(), edJZYS00->text().trimmed().toLongLong());
}

void TfrmMZSF_FYXX00_REG000_pyjmyb::totalsChanged()
{
    // One standing settlement at a time: a second one would settle the bill twice at the centre.
    const bool submitted = m_submission && m_submission->submitted();
    btnPYYB->setEnabled(!submitted && !edHJJE00->text().isEmpty() && !edFPXH00->text().isEmpty());
    btnOK->setEnabled(submitted);
    btnCXTJ->setEnabled(m_submission && m_submission->standing());
}

void TfrmMZSF_FYXX00_REG000_pyjmyb::btnPYYBClick()
{
    if (m_submission->submitted())
        return;
    for (int i = bill().lineCount() - 1; i >= 0 && bill().lineCount() > 1; --i)
        if (!bill().line(i).hasItem())
            bill().removeLine(i);
    RecalcGridTotals();
    if (CheckChargeEntries(*m_ask))
        return;
    if (residentSlipsWaiting(hisDb(), visit().PatientId, edMZH000->text(), bill()) &&
        m_ask->yes(QStringLiteral("还有未记账的医技单"), QStringLiteral("该病人还有医技单未记账,是否先添加医技单后,再继续?")))
        return;
    if (session::gParamPyjmybsfsfjyybdy == QLatin1String("Y")) {
        const QStringList missing = itemsWithoutInsuranceCode(hisDb(), bill(), schemeWindowPolicy(SchemeWindow::pyjmyb).mappingFeeClassName);
        if (!missing.isEmpty()) {
            QString text = QStringLiteral("以下这些没有对应项目编号，请先维护好才能提交！\n\r");
            for (const QString& name : missing)
                text += name + QStringLiteral("\n\r");
            m_ask->tell(QStringLiteral("错误"), text, Icon::Critical);
            return;
        }
    }
    ResidentSubmissionInput in;
    in.patientId = visit().PatientId;
    in.patientName = edBRXM00->text().trimmed();
    in.registrationNo = edMZH000->text().trimmed();
    in.doctorLicenceNo = DoctorLicenceNo;
    in.windowTotal = bill().totals().amount;
    in.windowTotalText = edHJJE00->text();
    in.today = hisDb().serverNow().toString(QStringLiteral("yyyyMMdd"));
    in.lines = residentLinesOf(hisDb(), bill());
    const ResidentOutcome outcome = m_submission->submit(in);
    totalsChanged();
    if (outcome != ResidentOutcome::Settled)
        return;
    const ResidentSettlement s = *m_submission->settlement();
    interfaces::ShowLedDisplayIfUsed(*m_ask, s.selfPaid().toString(2));
    TfrmMZSF_PYYBSFXX dialog(this);
    dialog.VisitRecordNo = s.visitRecordNo;
    dialog.SettleBusinessNo = s.settleBusinessNo;
    dialog.TotalFee = s.YLFYZE;
    dialog.InsurancePaid = s.SBZFJE;
    dialog.SelfPaid = s.selfPaid();
    if (ui::runModal(dialog) == QDialog::Accepted)
        btnOKClick();
    else
        btnCXTJClick();
}

void TfrmMZSF_FYXX00_REG000_pyjmyb::btnCXTJClick()
{
    m_submission->reverse();
    totalsChanged();
}

void TfrmMZSF_FYXX00_REG000_pyjmyb::btnOKClick()
{
    if (!m_submission->submitted())
        return;
    // The bill stored must be the bill the centre settled.
    const Money settled = m_submission->settlement()->YLFYZE;
    const Money total = bill().totals().amount;
    if (!m_submission->settles(total)) {
        m_ask->tell(QStringLiteral("错误"), QStringLiteral("医保返回的总费用：") + settled.plainText() + QStringLiteral(" 与本次收费金额：") +
                                             total.plainText() + QStringLiteral(" 不一致，请撤消提交后重新提交!"),
                    Icon::Critical);
        return;
    }
    ResidentSubmission* submission = m_submission.get();
    const charge::ChargeOutcome outcome = runChargeSave([submission](charge::ChargeSave& save) {
        charge::SchemeSaveStep step;
        step.billNo = submission->ChargeBillNo;
        step.record = [submission](db::Connection& db, qint64 settlementNo, qint64 fundDocNo, qint64 paymentDocNo,
                                   QString& message, QString& detail) {
            return submission->joinSettlement(db, settlementNo, fundDocNo, paymentDocNo, message, detail);
        };
        save.setSchemeStep(step);
    });
    if (outcome.saved)
        m_submission->charged();
    totalsChanged();
}

void TfrmMZSF_FYXX00_REG000_pyjmyb::closeEvent(QCloseEvent* event)
{
    // A settlement the charge did not store is reversed before the window goes.
    if (m_submission && m_submission->standing())
        m_submission->reverse();
    SchemeFeeWindow::closeEvent(event);
}

} // namespace his::schemes
