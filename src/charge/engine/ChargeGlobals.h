#pragma once

#include "platform/core/Money.h"

#include <QDateTime>
#include <QString>

// Process-wide values of outpatient charge entry.
namespace his::charge {

extern QString gProxyFeeEntry;         // "Y" while the special-patient entry runs
extern his::Money gPreSettleAmount;    // amount of the last pre-settlement
extern QString gCurrentBookIssued;     // FSJKBZ of the operator's current invoice book
extern QString gPrintInvoiceAfterBill; // "Y" until a save decides otherwise
extern QString gInsCategory;           // YBLB00 of the loaded patient
extern QString gInsuranceCentreName;   // YBMC00 of the loaded insurance class
extern QDateTime gCardNoFirstKeyTime;   // when the card-number edit got its first character
extern QString gCardNoSwiped;          // "Y" when the last card number came from a swipe
// The visit's special disease as the fee window loaded it.
extern QString gCheckupDiseaseCode;     // number of the chosen disease
extern QString gSpecialDiseaseText;
extern bool gSpecialDiseaseChosen;      // the cashier chose a special disease for the visit
extern QString gSpecialDiseaseSettleType; // SF_TSBZJSLX of the visit
extern int gSpecialDiseaseSettleMode;
extern QString gChosenSpecialDisease;   // the disease the cashier entered at F1 (SF_FYDJTSBZZD "M")
extern bool gMaternityInsApplies;       // maternity insurance applies to the loaded patient
extern QString gExecDeptFilter;         // department name the doctor picker lists; kept between rows

void resetChargeEntryValues();

} // namespace his::charge
