#include "TfrmMZSF_FYXX00_REG000_pyjmyb.h"

#include "platform/db/Connection.h"
#include "platform/ui/Guard.h"
#include "schemes/engine/EmployeeSubmission.h"
#include "session/ResidentInsurance.h"
#include "shell/ui/Messages.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace his::schemes {

ResidentVisitCopy ResidentVisitCopy::fromSession()
{
    const session::ResidentInsurance& r = session::residentInsurance();
    return {r.gResInsIdCardNo,        r.gResInsRefNo,       r.gResInsPersonCategory,    r.gResInsMedicalCategory,
            r.gResInsDiseaseFlag,     r.gResInsDiseaseCode, r.gResInsDiseaseApprovalNo};
}

TfrmMZSF_FYXX00_REG000_pyjmyb::TfrmMZSF_FYXX00_REG000_pyjmyb(QWidget* parent)
    : TfrmMZSF_FYXX00_REG000(parent), m_insured(ResidentVisitCopy::fromSession())
{
    const charge::FeeSchemePolicy policy = schemeWindowPolicy(SchemeWindow::pyjmyb);
    setObjectName(QStringLiteral("frmMZSF_FYXX00_REG000_pyjmyb"));
    setWindowTitle(policy.windowCaption);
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
}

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
    btnPYYB->setEnabled(!edHJJE00->text().isEmpty() && !edFPXH00->text().isEmpty());
}

void TfrmMZSF_FYXX00_REG000_pyjmyb::btnPYYBClick()
{
    shell::ShowNotBuilt(QStringLiteral("提交番禺居民"));
}

void TfrmMZSF_FYXX00_REG000_pyjmyb::AutoImportVisitOrders(int type)
{
    // The residents' import maps the documents through the scheme; until it is here nothing of a
    // document is put on the bill.
    const charge::VisitImportPlan plan = entry().planVisitImport(type, false, QString());
    if (!plan.now.empty() || plan.rxWaiting || plan.ordersWaiting)
        shell::ShowNotBuilt(QStringLiteral("番禺居民医保的处方和医技单导入"));
}

void TfrmMZSF_FYXX00_REG000_pyjmyb::SpeedButton1Click()
{
    shell::ShowNotBuilt(QStringLiteral("番禺居民医保的添加处方单"));
}

void TfrmMZSF_FYXX00_REG000_pyjmyb::SpeedButton2Click()
{
    shell::ShowNotBuilt(QStringLiteral("番禺居民医保的添加医技单"));
}

} // namespace his::schemes
