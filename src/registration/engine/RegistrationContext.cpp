/*
 * Copies the session globals and charge parameters into the one context object that a
 * registration's checks and save read, turning parameter text into booleans on the way. Two fields
 * differ: the server check comes from a database query that depends on the slip type, and the
 * overprint flag needs two parameters at once. Fields not assigned here keep whatever the caller
 * put in them.
 */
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
    c.publicAccountCheck = session::chargeParameters.insurance.paramGyzhpdbz.trimmed();
    c.insuredCashRefused = session::chargeParameters.insurance.paramXtYbfsjk == QLatin1String("Y");
    c.doctorMayBeBlank = session::chargeParameters.registration.ghsysxmsfyxwk;
    // This switch and the card switch below are off only for "N", so a blank parameter leaves them
    // on. The ones tested against "Y" or "1" work the other way round: blank leaves them off.
    c.manualCardNo = session::chargeParameters.patients.allowManualCardNo.trimmed() != QLatin1String("N");
    c.icCards = session::chargeParameters.patients.useIcCard.trimmed() != QLatin1String("N");
    c.autoRecordNo = session::chargeParameters.regSlip.autoRecordNo.trimmed() == QLatin1String("Y");
    c.useWallet = session::chargeParameters.payments.useEWallet.trimmed() == QLatin1String("1");
    c.insAllowArrears = session::chargeParameters.insurance.allowArrears;
    c.sendDoctorCodes = session::chargeParameters.insurance.sendRegDeptCode == QLatin1String("Y");
    c.payAtRegistration = session::chargeParameters.registration.ghcksftszfck;
    c.autoReceiptNo = session::chargeParameters.numberBooks.autoReceiptNo.trimmed() == QLatin1String("1");
    c.slipPrintMode = session::chargeParameters.regSlip.regSlipPrintMode;
    c.slipsToPort = session::chargeParameters.operatorPrinting.printRegSlipDirect == QLatin1String("Y");
    // Both parameters must be "1"; the first is compared untrimmed, so "1 " there leaves
    // overprinting off, while the second may carry spaces.
    c.firstPageOverprint =
        session::chargeParameters.regSlip.printMedicalRecordPage == QLatin1String("1") && session::chargeParameters.regSlip.medicalRecordPageFormat.trimmed() == QLatin1String("1");
    c.operatorBadgeNo = session::gOperatorBadgeNo;
}

} // namespace his::registration
