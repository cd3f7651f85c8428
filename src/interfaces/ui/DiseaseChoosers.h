#pragma once

#include <QString>

// The special-disease choice before an insured charge: the picker over several pending diseases,
// else the disease input box.
namespace his::interfaces {

// Several pending diseases: the picker chooses (true on OK). One or none: gSpecialDiseaseName
// and gSpecialDiseaseCode take it, then the disease input box asks unless SF_FYDJTSBZZD is "M";
// true when exactly one was pending.
bool ChooseVisitSpecialDisease(const QString& registrationNo, const QString& insuranceClass, qint64 patientId);
// The same over the unsettled bills; with one or none and a mode other than "N" no box opens
// and gSpecialDiseaseCode takes the default code.
bool ChooseBillSpecialDisease(const QString& outpatientNo, const QString& insuranceClass, const QString& fromDate,
                              const QString& toDate, const QString& mode, const QString& defaultCode,
                              qint64 patientId);
// The disease input box with the preset code ticked: the chosen code, empty on cancel or while
// SF_YBJSSAZTSBZ is not "Y".
QString InputSpecialDiseaseName(const QString& registrationNo, const QString& insuranceClass, const QString& presetCode);

} // namespace his::interfaces
