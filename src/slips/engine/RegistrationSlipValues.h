#pragma once

#include <QString>

namespace his::slips {

// The registration slip record: the registration and cancellation windows fill it right before they
// print, the slip printer reads it.
struct RegistrationSlipValues {
    QString gRegSlipSerialNo;
    QString gRegSlipRecordNo;
    QString gRegSlipRegNo;
    QString gRegSlipPatientName;
    QString gRegSlipSex;
    QString gRegSlipBirthDate;
    QString gRegSlipRegTypeName;
    QString gRegSlipDeptName;
    QString gRegSlipDoctorName;
    QString gRegSlipDoctorBadgeNo;
    QString gRegSlipDate;
    QString gRegSlipTime;
    QString gRegSlipQueueText;
    QString gRegSlipOperator;
    QString gRegSlipInsuranceNo;
    QString gRegSlipFeeText;
    QString gRegSlipFeeText2;
    QString gRegSlipRemark;
    QString gRegSlipAge;
    QString gRegSlipFeeAmount;
    QString gRegSlipOtherAmount;
    QString gRegSlipSelfPayTotal;
    QString gRegSlipAddress;
    QString gRegSlipPhone;
    int gRegSlipPrintCount = 1; // handed to the receipt library with slip kind 9, raised after each library slip
    QString gPrinterPortFile;   // the file standing for the printer port, shared with the registration window

    bool operator==(const RegistrationSlipValues&) const = default;
};

extern RegistrationSlipValues registrationSlip;

void resetRegistrationSlipValues();

} // namespace his::slips
