#pragma once

#include <QString>

namespace his::slips {

// The registration slip record: the registration window fills one right before it prints and hands
// it to the slip printer, which adds what it derives (the library amounts, a missing time).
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

    bool operator==(const RegistrationSlipValues&) const = default;
};

// Slips handed to the receipt library this session, plus one: the library gets it with slip kind 9.
extern int gRegSlipPrintCount;

void resetRegistrationSlipValues();

} // namespace his::slips
