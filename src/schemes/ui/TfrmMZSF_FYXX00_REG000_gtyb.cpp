/*
 * Takes a railway-insurance bill from opening to stored charge. An opener calls setUpRailway and
 * then LoadRailwayAccounts; the bill is then submitted by btnPYYBClick, and stored by btnOKClick
 * or reversed by btnCXTJClick. The flag m_submitted ties these steps together: a settled exchange
 * sets it, afterWithdrawal clears it, and it decides which buttons work. m_settlement talks to the
 * centre and keeps the bill number that the save step reuses.
 */
#include "TfrmMZSF_FYXX00_REG000_gtyb.h"

#include "TfrmMZSF_GTYBSFXX.h"
#include "charge/engine/ChargeSave.h"
#include "interfaces/engine/LedDisplay.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "schemes/engine/EmployeeSubmission.h"
#include "schemes/engine/RailwayCabinets.h"
#include "schemes/engine/SchemeWindowPolicies.h"
#include "schemes/ui/RailwayDialogs.h"
#include "widgets/ui/Messages.h"
#include "session/ChargeParameters.h"
#include "session/Operator.h"
#include "widgets/ui/TInputEditBDE.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace his::schemes {

namespace {

QLineEdit* hiddenRailEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    e->hide();
    return e;
}

} // namespace

TfrmMZSF_FYXX00_REG000_gtyb::TfrmMZSF_FYXX00_REG000_gtyb(QWidget* parent)
    : SchemeFeeWindow(parent), m_ask(std::make_unique<ui::DialogAsk>(this))
{
    // The settlement is given *m_ask, so m_ask must outlive it: the initialiser list creates it
    // first, and its earlier place in the class means it is destroyed later.
    m_settlement = std::make_unique<RailwaySettlement>(hisDb(), *m_ask, session::loggedInOperator());
    setObjectName(QStringLiteral("frmMZSF_FYXX00_REG000_gtyb"));
    setWindowTitle(schemeWindowPolicy(SchemeWindow::gtyb).windowCaption);
    edGRSFZH = hiddenRailEdit(this, "edGRSFZH");
    edGRBXH0 = hiddenRailEdit(this, "edGRBXH0");
    edCBDWMC = hiddenRailEdit(this, "edCBDWMC");
    edTSBZBM = hiddenRailEdit(this, "edTSBZBM");
    edTSBZMC = hiddenRailEdit(this, "edTSBZMC");
    // The diagnosis, in the railway catalogue's names.
    InpEdtJbzd = new widgets::TInputEditBDE(GroupBox1);
    InpEdtJbzd->setObjectName(QStringLiteral("InpEdtJbzd"));
    setupRailwayDiseaseLookup(InpEdtJbzd);
    if (auto* box = GroupBox1->layout())
        box->addWidget(InpEdtJbzd);
    // Leaving the diagnosis after a choice takes the chosen railway code.
    connect(InpEdtJbzd, &QLineEdit::returnPressed, this, [this] {
        // The second entry of the chosen row is the code. With fewer than two entries nothing was
        // chosen, and the previous DiagnosisCode stays.
        if (InpEdtJbzd->ResultValues.size() >= 2)
            DiagnosisCode = InpEdtJbzd->ResultValues.value(1).trimmed();
    });
    edTHBZ00->hide();
    addSubmitButtons(
        schemeWindowPolicy(SchemeWindow::gtyb).submitCaption, [this] { totalsChanged(); }, [this] { btnPYYBClick(); },
        [this] { btnCXTJClick(); });
}

TfrmMZSF_FYXX00_REG000_gtyb::~TfrmMZSF_FYXX00_REG000_gtyb() = default;

void TfrmMZSF_FYXX00_REG000_gtyb::totalsChanged()
{
    // One standing submission at a time: a second one would settle the bill twice at the centre.
    holdSubmittedItems(m_submitted);
    // While m_submitted is true, submit is off and save and withdraw are on. While it is false
    // those two are off, and submit also waits for text in both edHJJE00 and edFPXH00.
    btnPYYB->setEnabled(!m_submitted && !edHJJE00->text().isEmpty() && !edFPXH00->text().isEmpty());
    btnOK->setEnabled(m_submitted);
    btnCXTJ->setEnabled(m_submitted);
}

// Reads the window afresh at each call, so the second exchange in btnOKClick sends the current
// fields and total, but with m_rows as the submission built them.
RailwayExchangeInput TfrmMZSF_FYXX00_REG000_gtyb::exchangeInput()
{
    RailwayExchangeInput in;
    in.patientId = visit().PatientId;
    in.patientName = edBRXM00->text().trimmed();
    in.cardNo = m_copy.person.indiId;
    in.idCardNo = edGRSFZH->text().trimmed();
    in.insuranceNo = edGRBXH0->text().trimmed();
    in.kind = RailwayKind;
    in.medicalType = MedicalTypeCode;
    in.diagnosisCode = DiagnosisCode;
    in.specialDisease = m_copy.diseaseCode;
    in.balanceText = m_copy.person.lastBalance;
    in.doctorBadgeNo = DoctorBadgeNo;
    in.doctorName = DoctorName;
    // Text that is not a whole number becomes 0 here, as toLongLong returns on failure.
    in.treatingDoctor = edJZYS00->text().trimmed().toLongLong();
    in.windowTotal = bill().totals().amount;
    in.now = hisDb().serverNow();
    in.rows = m_rows;
    return in;
}

void TfrmMZSF_FYXX00_REG000_gtyb::btnPYYBClick()
{
    if (m_submitted || !readyToSubmit(*m_ask))
        return;
    if (const auto refusal = railwaySubmissionRefusal(hisDb(), bill())) {
        m_ask->tell(QStringLiteral("非法操作"), *refusal);
        return;
    }
    if (DiagnosisCode.isEmpty() && RailwayKind != RailwayChronic) {
        m_ask->tell(QString(), QStringLiteral("疾病诊断不能为空，请选择疾病诊断！"));
        InpEdtJbzd->setFocus();
        return;
    }
    // The number is drawn from the sequence after the checks, so a refused attempt uses none up.
    // The rows below and the save step in btnOKClick both carry it.
    m_settlement->ChargeBillNo = hisDb().nextValue(QStringLiteral("SQ_SF_BRJFB0_DJH000"));
    m_rows = railwaySettlementRows(hisDb(), bill(), m_settlement->ChargeBillNo, hisDb().serverNow().date(),
                                   visit().current.centreClass);
    // Type 11 settles in this one exchange. For other types the flag is false, and btnOKClick
    // makes a second exchange with true before it saves.
    const bool ordinary = MedicalTypeCode == u"11";
    const RailwayOutcome outcome = m_settlement->exchange(exchangeInput(), ordinary);
    if (outcome != RailwayOutcome::Settled)
        return;
    // Has to be set before the dialog opens, because btnOKClick returns at once while m_submitted
    // is false.
    m_submitted = true;
    totalsChanged();
    const RailwaySettled s = *m_settlement->settled();
    interfaces::ShowLedDisplayIfUsed(*m_ask, s.funds.f999.toString(2));
    TfrmMZSF_GTYBSFXX dialog(this);
    dialog.BusinessSerialNo = s.serial;
    dialog.TotalFee = s.funds.total();
    dialog.InsurancePaid = s.funds.schemePaid();
    dialog.AccountPaid = s.funds.f003;
    dialog.SelfPaid = s.funds.f999;
    // Accepting stores the charge straight away; leaving the dialog any other way withdraws the
    // submission.
    if (ui::runModal(dialog) == QDialog::Accepted)
        btnOKClick();
    else
        btnCXTJClick();
}

// A failed withdrawal keeps m_submitted set, so the items stay held and the withdrawal can be
// tried again.
void TfrmMZSF_FYXX00_REG000_gtyb::afterWithdrawal(bool done)
{
    if (done)
        m_submitted = false;
    totalsChanged();
}

void TfrmMZSF_FYXX00_REG000_gtyb::btnCXTJClick()
{
    afterWithdrawal(m_settlement->withdraw());
}

void TfrmMZSF_FYXX00_REG000_gtyb::btnOKClick()
{
    if (!m_submitted || !BillHoldsTheSubmittedItems(*m_ask))
        return;
    const Money total = bill().totals().amount;
    // The chronic and special kinds settle now; a settlement a refused save left stands and is
    // not made again.
    if (MedicalTypeCode != u"11" && !m_settlement->recorded()) {
        const RailwayOutcome outcome = m_settlement->exchange(exchangeInput(), true);
        // Either of these outcomes ends the submission, so the bill has to be submitted again.
        // Another unsettled outcome leaves m_submitted set, and saving can be retried.
        if (outcome == RailwayOutcome::Withdrawn || outcome == RailwayOutcome::Refused)
            afterWithdrawal(true);
        if (outcome != RailwayOutcome::Settled)
            return;
    }
    // The bill stored must be the bill the centre settled.
    const Money settled = m_settlement->settled() ? m_settlement->settled()->funds.total() : Money();
    // Without a settled result a default Money is compared. On a mismatch nothing is stored and
    // m_submitted stays true, so the user must withdraw before submitting again.
    if (!railwaySameTotal(settled, total)) {
        m_ask->tell(QStringLiteral("错误"), QStringLiteral("广铁医保返回的总费用：") + settled.plainText() +
                                             QStringLiteral(" 与本次收费金额：") + total.plainText() +
                                             QStringLiteral(" 不一致，请撤消提交后重新提交!"),
                    Icon::Critical);
        return;
    }
    RailwaySettlement* railway = m_settlement.get();
    const charge::ChargeOutcome outcome = runChargeSave([railway](charge::ChargeSave& save) {
        charge::SchemeSaveStep step;
        step.billNo = railway->ChargeBillNo;
        step.settlesEveryClass = true;
        // The railway part is written through the connection the save passes in, not through
        // hisDb().
        step.recordWithAccount = [railway](db::Connection& db, qint64 settlementNo, qint64 fundDocNo, qint64 accountDocNo,
                                           qint64 paymentDocNo, QString& message, QString& detail) {
            return railway->joinSettlement(db, settlementNo, fundDocNo, accountDocNo, paymentDocNo, message, detail);
        };
        save.setSchemeStep(step);
    });
    // A failed save leaves the settlement unmarked, so a retry can reuse it and closeEvent can
    // still withdraw it.
    if (outcome.saved)
        m_settlement->charged();
    totalsChanged();
}

void TfrmMZSF_FYXX00_REG000_gtyb::closeEvent(QCloseEvent* event)
{
    // A settlement the charge did not store is reversed before the window goes.
    if (m_settlement && m_settlement->standing())
        m_settlement->withdraw();
    TfrmMZSF_FYXX00_REG000::closeEvent(event);
}

void TfrmMZSF_FYXX00_REG000_gtyb::setUpRailway(const charge::FeeWindowSetup& setup, const RailwayWindowCopy& copy,
                                               const QString& kind)
{
    m_copy = copy;
    entry().setSchemePolicy(schemeWindowPolicy(SchemeWindow::gtyb), setup.insClassName);
    charge::FeeWindowSetup s = setup;
    s.insCardNo = copy.person.indiId;
    s.insAccountBalance = copy.person.lastBalance;
    s.returnFlag.clear();
    edGRSFZH->setText(copy.person.idCard);
    edGRBXH0->setText(copy.person.insrCode);
    edCBDWMC->setText(copy.person.corpName);
    if (kind == RailwayChronic) {
        edTSBZBM->setText(copy.diseaseCode);
        edTSBZMC->setText(copy.diseaseName);
        InpEdtJbzd->setText(copy.diseaseName);
    }
    setUp(s);
    SetRailwayKind(kind);
}

// Runs once from setUpRailway and again from LoadRailwayAccounts. An unknown kind is kept in
// RailwayKind, but MedicalTypeCode and the title stay as they were. The title is put together from
// the text of the edits, so these must be filled before the call.
void TfrmMZSF_FYXX00_REG000_gtyb::SetRailwayKind(const QString& kind)
{
    RailwayKind = kind;
    const std::optional<RailwayKindRule> rule = railwayKindRule(kind);
    if (!rule)
        return;
    MedicalTypeCode = rule->medicalType;
    const QString tail = QStringLiteral(" 、保险号:") + edGRBXH0->text().trimmed() + QStringLiteral("、身份证号码:") +
                         edGRSFZH->text().trimmed() + QStringLiteral("、单位:") + edCBDWMC->text().trimmed() +
                         QStringLiteral("]");
    const QString balance = edGRZHYE->text().trimmed();
    if (kind == RailwayChronic)
        setWindowTitle(kind + QStringLiteral(" -- [特殊病:") + edTSBZMC->text().trimmed() + QStringLiteral("、个人账户余额:") +
                       balance + tail);
    else
        setWindowTitle(kind + QStringLiteral(" -- [账户余额:") + balance + tail);
}

void TfrmMZSF_FYXX00_REG000_gtyb::LoadRailwayAccounts(qint64 accountClass)
{
    // A chronic window with no disease code loads nothing: no accounts, doctor or diagnosis.
    if (RailwayKind == RailwayChronic && m_copy.diseaseCode.isEmpty()) {
        ui::DialogAsk(this).tell(QStringLiteral("错误"),
                                 QStringLiteral("没有选择特殊病种，不能进行广铁医保\"门慢\"费用登记!"), Icon::Critical);
        return;
    }
    LoadPatientAccounts(accountClass);
    // The base load writes its own caption; the railway kind's stands.
    SetRailwayKind(RailwayKind);
    const auto [badge, name] = railwayDoctor(hisDb(), edJZYS00->text());
    DoctorBadgeNo = badge;
    DoctorName = name;
    const RailwayDiagnosis d = railwayDiagnosis(hisDb(), visit().RegistrationId);
    // A diagnosis found without a code empties both DiagnosisCode and the edit, so no name shows
    // without its code. If none is found, both keep their earlier values.
    if (d.found) {
        DiagnosisCode = d.code;
        InpEdtJbzd->setText(d.code.isEmpty() ? QString() : d.name);
    }
}

} // namespace his::schemes
