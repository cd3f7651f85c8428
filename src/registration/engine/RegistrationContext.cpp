#include "RegistrationCommit.h"
#include "RegistrationDesk.h"

#include "session/ChargeParameters.h"
#include "session/LoginValues.h"

namespace his::registration {

void LoadSessionContext(RegistrationContext& c, db::Connection& db, const RegistrationSettings& settings)
{
    c.operatorId = session::gOperatorId;
    c.operatorName = session::gOperatorName;
    c.departmentId = qint64(session::gDepartmentId);
    c.hospitalId = session::gHospitalId;
    c.insSendMark = session::chargeParameters.insurance.sendMarkEnabled;
    // The server's own check runs where public-fee accounts are kept.
    c.serverCheck = RegistrationServerCheck(db, settings);
    c.publicAccountCheck = session::gParamGyzhpdbz.trimmed();
    c.insuredCashRefused = session::gParamXtYbfsjk == QLatin1String("Y");
    c.doctorMayBeBlank = session::chargeParameters.registration.ghsysxmsfyxwk;
    c.manualCardNo = session::gAllowManualCardNo.trimmed() != QLatin1String("N");
    c.icCards = session::gUseIcCard.trimmed() != QLatin1String("N");
    c.autoRecordNo = session::gAutoRecordNo.trimmed() == QLatin1String("Y");
    c.useWallet = session::gUseEWallet.trimmed() == QLatin1String("1");
    c.insAllowArrears = session::chargeParameters.insurance.allowArrears;
    c.sendDoctorCodes = session::chargeParameters.insurance.sendRegDeptCode == QLatin1String("Y");
    c.payAtRegistration = session::chargeParameters.registration.ghcksftszfck;
    c.autoReceiptNo = session::gAutoReceiptNo.trimmed() == QLatin1String("1");
    c.slipPrintMode = session::gRegSlipPrintMode;
    c.slipsToPort = session::gPrintRegSlipDirect == QLatin1String("Y");
    c.firstPageOverprint =
        session::gPrintMedicalRecordPage == QLatin1String("1") && session::gMedicalRecordPageFormat.trimmed() == QLatin1String("1");
    c.operatorBadgeNo = session::gOperatorBadgeNo;
}

} // namespace his::registration
