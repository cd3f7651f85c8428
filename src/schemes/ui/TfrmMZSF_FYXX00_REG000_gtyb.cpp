#include "TfrmMZSF_FYXX00_REG000_gtyb.h"

#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "schemes/ui/RailwayDialogs.h"
#include "shell/ui/Messages.h"
#include "shell/ui/TInputEditBDE.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace his::schemes {

namespace {

charge::FeeSchemePolicy railwayPolicy()
{
    charge::FeeSchemePolicy p;
    p.schemeName = QStringLiteral("广铁医保");
    p.whollyCashMark = QStringLiteral("广铁医保");
    p.mappingFeeClassName = QStringLiteral("广铁医保");
    p.windowCaption = QStringLiteral("门诊病人费用登记(广铁医保)");
    p.submitsBeforeSave = true;
    return p;
}

QLineEdit* hiddenRailEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    e->hide();
    return e;
}

} // namespace

TfrmMZSF_FYXX00_REG000_gtyb::TfrmMZSF_FYXX00_REG000_gtyb(QWidget* parent) : TfrmMZSF_FYXX00_REG000(parent)
{
    setObjectName(QStringLiteral("frmMZSF_FYXX00_REG000_gtyb"));
    setWindowTitle(railwayPolicy().windowCaption);
    edGRSFZH = hiddenRailEdit(this, "edGRSFZH");
    edGRBXH0 = hiddenRailEdit(this, "edGRBXH0");
    edCBDWMC = hiddenRailEdit(this, "edCBDWMC");
    edTSBZBM = hiddenRailEdit(this, "edTSBZBM");
    edTSBZMC = hiddenRailEdit(this, "edTSBZMC");
    // The diagnosis, in the railway catalogue's names.
    InpEdtJbzd = new shell::TInputEditBDE(GroupBox1);
    InpEdtJbzd->setObjectName(QStringLiteral("InpEdtJbzd"));
    setupRailwayDiseaseLookup(InpEdtJbzd);
    if (auto* box = GroupBox1->layout())
        box->addWidget(InpEdtJbzd);
    // Leaving the diagnosis after a choice takes the chosen railway code.
    connect(InpEdtJbzd, &QLineEdit::returnPressed, this, [this] {
        if (InpEdtJbzd->ResultValues.size() >= 2)
            DiagnosisCode = InpEdtJbzd->ResultValues.value(1).trimmed();
    });
    edTHBZ00->hide();
    btnPYYB = new QPushButton(QStringLiteral("提交广铁医保(&W)"), btnOK->parentWidget());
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
    // The submission to the centre and the save after it come with the railway settlement.
    connect(btnPYYB, &QPushButton::clicked, this,
            [this] { ui::guard(this, [] { shell::ShowNotBuilt(QStringLiteral("提交广铁医保")); }); });
}

void TfrmMZSF_FYXX00_REG000_gtyb::totalsChanged()
{
    btnPYYB->setEnabled(!edHJJE00->text().isEmpty() && !edFPXH00->text().isEmpty());
}

void TfrmMZSF_FYXX00_REG000_gtyb::setUpRailway(const charge::FeeWindowSetup& setup, const RailwayWindowCopy& copy,
                                               const QString& kind)
{
    m_copy = copy;
    entry().setSchemePolicy(railwayPolicy(), setup.insClassName);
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
    if (d.found) {
        DiagnosisCode = d.code;
        InpEdtJbzd->setText(d.code.isEmpty() ? QString() : d.name);
    }
}

} // namespace his::schemes
