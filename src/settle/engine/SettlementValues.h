#pragma once

#include "invoice/engine/InvoiceValues.h"

#include <QString>

// Process-wide values the settlement window sets for the confirm and the settlement.
namespace his::settle {

extern bool gCheckUnbilledPrescriptions;  // the settlement checks prescriptions not yet charged
extern bool gInsSplitDiseaseKeys;         // UsesSingleDiseaseKeys of the loaded patient
extern bool gMaternityInsApplies;         // maternity insurance applies to the loaded patient
extern QString gInvoiceBookIssued;        // FSJKBZ of the operator's invoice book
extern QString gInvoicePrintAllowed;      // "Y": the paper or invoicing-system invoice may be issued
extern int gSpecialDiseaseSettleMode;     // selection mode 0-4 of the loaded settlement
extern QString gSpecialDiseaseSettleType; // SF_TSBZJSLX as read at loading
extern bool gSpecialDiseaseChosen;        // a special disease was chosen for the settlement
extern QString gPrintPaperInvoice;        // "Y": the settlement's invoice goes on numbered paper
extern double gDepositRefundAmount;       // what the last clearing or card return paid out

// The invoice prints read these two: the invoice engine keeps them.
using invoice::gSettleModeSuffix;
using invoice::gSettleReturnCard;

void resetSettlementValues();

} // namespace his::settle
