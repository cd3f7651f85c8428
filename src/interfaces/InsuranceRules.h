#pragma once

#include <QString>

// The small questions the windows ask before an insured registration, pre-settlement,
// settlement or refund goes to the insurance client: whether the patient may be pre-settled,
// which optional keys the request carries, which special disease is sent. Most read one system
// parameter and the patient's class row (BM_BRXXB0 joined with IC_YBBRLB on FBBH00 and YBLB00).
// Database errors propagate to the calling window.
namespace his::interfaces {

// The special-disease choice, filled by the choosers below (gSpecialDiseaseCode, the codes to
// send, is with the request values in InsuranceReply.h; gSpecialDiseaseList with the dialogs).
extern QString gSpecialDiseaseName;   // code (bh0000) of the pending disease found on the documents
extern int gSpecialDiseaseCount;      // callers store CountVisitSpecialDiseases / CountBillSpecialDiseases here
// The visit's kinds that requests send as mzlb00 and yszjdj, filled by LoadVisitKindCodes.
extern QString gRegChargeKindCode;
extern QString gRegChargeKindCode2;

// Fee class 3 only; SF_YBYJSQYLX lists the rural-coop flags (SFXNH0) not pre-settled, "-1" none.
bool CanPreSettleInsurance(double feeClassNo, double patientId);
// SF_YBSFFSYYTS: whether requests carry ksbm00 (callers store it in gInsSendsDeptCode).
bool SendsInsuranceDeptCode(double patientId);
// SF_YBSFAGHDJS: settle per registration.
bool SettlesPerRegistration(double patientId);
// SF_SFQYSYJK: whether maternity insurance applies to the patient.
bool MaternityInsuranceApplies(double patientId);
// SF_SFQYDBZJK: disease keys split by class (callers store it in gInsSplitDiseaseKeys).
bool UsesSingleDiseaseKeys(double patientId);
// SF_DYYBFP: whether the hospital prints this patient's insurance invoice itself.
bool InsuranceClientSkipsInvoice(double patientId);
// Whether a disease code is on the maternity disease list of BM_TYZD00.
bool IsMaternityDisease(const QString& code);
// TSBZFL of a special disease in a centre class: "-1" for a blank code, "0" when not listed.
QString GetSpecialDiseaseClass(const QString& code, const QString& centreClass);
// The charge count sent as bcsfcs: a positive number in its shortest form, else "1".
QString NormalizeChargeCount(const QString& text);
// The visit's kinds: "103" a green-channel visit (SFLG00 "Y"), "102" an emergency (SFJZLB "1"),
// else "101"; and the doctor grade of the registration class, "111" when none.
void LoadVisitKindCodes(const QString& registrationNo, double patientId);
// SFZRZY of the registration, "N" when there is none.
QString GetVisitReferralFlag(const QString& registrationNo, double patientId);

// Special diseases. All of them are off (false, 0, the choice values emptied) without a query
// while SF_YBJSSAZTSBZ is not "Y" or SF_GHDLX0 is "9". The insurance class is the patient's
// YBLB00 (a centre class, which is its own row of IC_YBBRLB, does as well).

// Document rows of the visit's unbilled items that carry a special disease.
int CountVisitSpecialDiseases(const QString& registrationNo, double patientId);
// The same over the patient's charged, unsettled bills of the dates ("YYYYMMDD").
int CountBillSpecialDiseases(const QString& outpatientNo, const QString& fromDate, const QString& toDate,
                             double patientId);
// Several pending diseases: the picker chooses (true on OK). One or none: gSpecialDiseaseName
// and gSpecialDiseaseCode take it, then the disease input box asks unless SF_FYDJTSBZZD is "M";
// true when exactly one was pending.
bool ChooseVisitSpecialDisease(const QString& registrationNo, const QString& insuranceClass, double patientId);
// The same over the unsettled bills; with one or none and a mode other than "N" no box opens
// and gSpecialDiseaseCode takes the default code.
bool ChooseBillSpecialDisease(const QString& outpatientNo, const QString& insuranceClass, const QString& fromDate,
                              const QString& toDate, const QString& mode, const QString& defaultCode,
                              double patientId);
// The disease input box with the preset code ticked: the chosen code, empty on cancel or while
// SF_YBJSSAZTSBZ is not "Y".
QString InputSpecialDiseaseName(const QString& registrationNo, const QString& insuranceClass, const QString& presetCode);

// The values above back to their start (tests).
void resetInsuranceRuleValues();

} // namespace his::interfaces
