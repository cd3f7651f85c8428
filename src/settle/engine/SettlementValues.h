#pragma once

#include <QString>

// Process-wide values the settlement window sets for the confirm and the settlement.
namespace his::settle {

extern bool gCheckUnbilledPrescriptions;  // the settlement checks prescriptions not yet charged
extern bool gInsSplitDiseaseKeys;         // UsesSingleDiseaseKeys of the loaded patient
extern bool gMaternityInsApplies;         // maternity insurance applies to the loaded patient
extern QString gSettleReturnCard;         // "Y" once a settlement took the card back
extern QString gInvoiceBookIssued;        // FSJKBZ of the operator's invoice book
extern QString gInvoicePrintAllowed;      // "Y": the paper or invoicing-system invoice may be issued
extern int gSpecialDiseaseSettleMode;     // selection mode 0-4 of the loaded settlement
extern QString gSpecialDiseaseSettleType; // SF_TSBZJSLX as read at loading
extern bool gSpecialDiseaseChosen;
extern QString gSettleModeSuffix;         // "(清账)" or "(退卡)" while such a settlement runs
extern QString gPrintPaperInvoice;        // "Y": the settlement's invoice goes on numbered paper
extern double gDepositRefundAmount;       // what the last clearing or card return paid out

void resetSettlementValues();

} // namespace his::settle
