#pragma once

#include "ParameterKinds.h"

// The registration slip and the medical-record first page: the system parameters of XT_XTCS00 registration, the card desk and the slip printing share; loaded with the others after each login.
// X(parameter name, value, kind, default, quirks), as in ParameterKinds.h.
#define HIS_REGISTRATION_SLIP_PARAMETERS(X) \
    X("SF_BLHSFZDSC", autoRecordNo, Text, "N", 0) /* Y: a blank medical-record number gets a generated one */ \
    X("SF_GHD000_PRINT0", regSlipPrintMode, Trimmed, "0", 0) /* registration slip: 0 direct printing allowed; other: no slip, hint window, size locked */ \
    X("SF_GHDLX0", regSlipType, Trimmed, "", Reset|HospitalDefault) /* registration slip layout/site mode (default hospital id); 9: server checks, no disease ask */ \
    X("SF_MZBLH0", printMedicalRecordPage, Trimmed, "", 0) /* 1: print the medical-record first page for a new patient */ \
    X("SF_MZBLSYGS", medicalRecordPageFormat, Text, "0", 0) /* record first page format: 1 overprint, 2 fr3 template, other plain cover */

namespace his::session {

struct RegistrationSlipSettings {
    HIS_REGISTRATION_SLIP_PARAMETERS(HIS_DECLARE_PARAMETER)

    bool operator==(const RegistrationSlipSettings&) const = default;
};

} // namespace his::session
