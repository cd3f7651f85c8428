// The settlement window's item query and diagnosis request.
#include "TFrmMZSF_LXYPCX.h"
#include "TfrmMZSF_FYJS00.h"

#include "interfaces/ui/TfrmMZSF_Splash.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "settle/engine/SettlementQueries.h"

namespace his::settle {

void TfrmMZSF_FYJS00::BtLXJKCXClick()
{
    ui::DialogAsk ask(this);
    const ItemQueryRequest request =
        WriteSettlementItemQuery(db::connection(QStringLiteral("His_DB")), ask, InsuranceVisitOf(*m_account));
    // An error message ends the click before the written flag is looked at, so a failed request is
    // reported and nothing is waited for.
    if (!request.message.isEmpty()) {
        ui::ShowMessageForm(QStringLiteral("医保病人门诊收费接口生成失败"), request.message, request.detail);
        return;
    }
    interfaces::InsuranceReply reply;
    // The order matters: when no request was written, the short circuit skips the wait for a reply
    // that would have no question behind it. Any result but 1 ends quietly.
    if (!request.written
        || interfaces::WaitForInsuranceReply(interfaces::SplashTimer::Timer_lxsfcx, reply, this) != 1)
        return;
    TFrmMZSF_LXYPCX result(this);
    result.ShowResult(m_account->patientId(), reply.chargeStatId);
    ui::runModal(result);
}

void TfrmMZSF_FYJS00::SendDiagnosisRequest()
{
    ui::DialogAsk ask(this);
    const SettleForm& f = m_account->form();
    // The settle:: qualifier is needed, because inside this method the plain name finds the member
    // itself and hides the free function.
    settle::SendDiagnosisRequest(ask, InsuranceVisitOf(*m_account),
                                 interfaces::LoadVisitDiagnoses(f.registrationNo.trimmed(), f.fromDate.toString(S("yyyyMMdd")),
                                                                f.toDate.toString(S("yyyyMMdd")), m_account->patientId()));
}

} // namespace his::settle
