#pragma once

#include "platform/core/Ask.h"

#include <QString>
#include <array>

// The visit's diagnoses as the insurance client gets them before a settlement: the look-ups of
// the diagnosis codes and the diagnosis request ("[mzzdxx]").
namespace his::interfaces {

// Up to ten diagnoses of the visit and five symptoms (index 0 is number 1).
struct VisitDiagnoses {
    std::array<QString, 10> codes, names;
    std::array<QString, 5> symptomTexts, symptomNames;
};

// The given code, unless SF_NHBRFSZDBM is "Y", the code is blank and the patient is of the rural
// scheme: then the registration's main diagnosis (the given code when it has none).
QString GetRuralCoopDiagnosisCode(const QString& registrationNo, const QString& code, qint64 patientId);
// The same for the patient's latest registration between the dates ("YYYYMMDD").
QString GetRuralCoopDiagnosisCodeByDates(const QString& code, const QString& fromDate, const QString& toDate,
                                         qint64 patientId);
// The registration's diagnoses (at most ten, in row order); an empty or "0" number takes the
// latest registration between the dates. No symptoms.
VisitDiagnoses LoadVisitDiagnoses(const QString& registrationNo, const QString& fromDate, const QString& toDate,
                        qint64 patientId);

// The diagnosis request's lines: section, insurance visit number, card number, ten diagnoses,
// five symptoms.
QStringList DiagnosisRequestLines(const VisitDiagnoses& d, const QString& insuranceVisitNo, const QString& insCardNo);
// Writes them: a patient with an insurance card of his own who is not of the rural scheme into the
// insurance folder, every other into the rural-coop folder. False (told) when a folder cannot be made.
bool WriteDiagnosisRequest(Ask& ask, const VisitDiagnoses& d, const QString& insuranceVisitNo, const QString& insCardNo, bool ownCardNotRural);

} // namespace his::interfaces
