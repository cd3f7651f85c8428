#pragma once

#include "interfaces/engine/InsuranceRules.h"

#include <QString>

// The special-disease choice before an insured charge: the picker over several pending diseases,
// else the disease input box.
namespace his::interfaces {

// Several pending diseases: the picker chooses (chosen on OK; nothing on cancel). One or none:
// the pending code is the code, then the disease input box asks unless SF_FYDJTSBZZD is "M";
// chosen when exactly one was pending (otherwise no pending code is kept).
SpecialDiseaseChoice ChooseVisitSpecialDisease(const QString& registrationNo, const QString& insuranceClass, qint64 patientId);
// The same over the unsettled bills; with one or none and a mode other than "N" no box opens
// and the code is the default code.
SpecialDiseaseChoice ChooseBillSpecialDisease(const QString& outpatientNo, const QString& insuranceClass, const QString& fromDate,
                              const QString& toDate, const QString& mode, const QString& defaultCode,
                              qint64 patientId);
// The disease input box with the preset code ticked: the chosen code, empty on cancel or while
// SF_YBJSSAZTSBZ is not "Y".
QString InputSpecialDiseaseName(const QString& registrationNo, const QString& insuranceClass, const QString& presetCode);

} // namespace his::interfaces
