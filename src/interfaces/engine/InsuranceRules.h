#pragma once

#include "DiseaseQueries.h"

#include <QString>

// The small questions the windows ask before an insured registration, pre-settlement,
// settlement or refund goes to the insurance client: whether the patient may be pre-settled,
// which optional keys the request carries, which special disease is sent. Most read one system
// parameter and the patient's class row (BM_BRXXB0 joined with IC_YBBRLB on FBBH00 and YBLB00).
// Database errors propagate to the calling window.
namespace his::interfaces {

// The special disease chosen for a visit or for the open bills; the window that chose it keeps it.
struct SpecialDiseaseChoice {
    QString code;         // the chosen codes, which requests and settlements send
    QString pending;      // code (bh0000) of the pending disease found on the documents
    bool chosen = false;  // picked from several, or exactly one was pending
};

// Fee class 3 only; SF_YBYJSQYLX lists the rural-coop flags (SFXNH0) not pre-settled, "-1" none.
bool CanPreSettleInsurance(qint64 feeClassNo, qint64 patientId);
// SF_YBSFFSYYTS: whether requests carry ksbm00 (callers keep it in their request's sendsDeptCode).
bool SendsInsuranceDeptCode(qint64 patientId);
// SF_YBSFAGHDJS: settle per registration.
bool SettlesPerRegistration(qint64 patientId);
// SF_SFQYSYJK: whether maternity insurance applies to the patient.
bool MaternityInsuranceApplies(qint64 patientId);
// SF_SFQYDBZJK: disease keys split by class (the settlement account keeps it for the patient).
bool UsesSingleDiseaseKeys(qint64 patientId);
// SF_DYYBFP: whether the hospital prints this patient's insurance invoice itself.
bool InsuranceClientSkipsInvoice(qint64 patientId);
// Whether a disease code is on the maternity disease list of BM_TYZD00.
bool IsMaternityDisease(const QString& code);
// TSBZFL of a special disease in a centre class: "-1" for a blank code, "0" when not listed.
QString GetSpecialDiseaseClass(const QString& code, const QString& centreClass);
// The charge count sent as bcsfcs: a positive number in its shortest form, else "1".
QString NormalizeChargeCount(const QString& text);
// The visit's kinds: "103" a green-channel visit (SFLG00 "Y"), "102" an emergency (SFJZLB "1"),
// else "101"; and the doctor grade of the registration class, "111" when none. Requests send them
// as mzlb00 and yszjdj.
struct VisitKindCodes {
    QString kind, doctorGrade;
};
VisitKindCodes LoadVisitKindCodes(const QString& registrationNo, qint64 patientId);
// SFZRZY of the registration, "N" when there is none.
QString GetVisitReferralFlag(const QString& registrationNo, qint64 patientId);

// Special diseases. All of them are off (false, 0, the choice values emptied) without a query
// while SF_YBJSSAZTSBZ is not "Y" or SF_GHDLX0 is "9". The insurance class is the patient's
// YBLB00 (a centre class, which is its own row of IC_YBBRLB, does as well).

// Document rows of the visit's unbilled items that carry a special disease.
int CountVisitSpecialDiseases(const QString& registrationNo, qint64 patientId);
// The same over the patient's charged, unsettled bills of the dates ("YYYYMMDD").
int CountBillSpecialDiseases(const QString& outpatientNo, const QString& fromDate, const QString& toDate,
                             qint64 patientId);
// What the special-disease choosers build on.
bool SpecialDiseasesOff();
PendingDiseaseFilter VisitDiseaseFilter(const QString& registrationNo, qint64 patientId);
PendingDiseaseFilter BillDiseaseFilter(const QString& outpatientNo, const QString& fromDate, const QString& toDate,
                                       qint64 patientId);


} // namespace his::interfaces
