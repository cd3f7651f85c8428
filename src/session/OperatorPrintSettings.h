#pragma once

#include "ParameterKinds.h"

// The operator's own print settings of XT_YHCS00 (keys compared with case): preview or print, paper and what follows a settlement or refund; loaded with the others after each login.
// X(parameter name, value, kind, default, quirks), as in ParameterKinds.h.
#define HIS_OPERATOR_PRINT_SETTINGS(X) \
    X("MZFP00", printInvoiceDirect, Trimmed, "", 0) /* invoices: N preview first, other values print directly */ \
    X("MZGHD0", printRegSlipDirect, Trimmed, "", 0) /* registration slips: N preview first; other print; Y batch to port */ \
    X("MZYJJD", printDepositSlipDirect, Trimmed, "", 0) /* deposit receipts: N preview first, other values print directly */ \
    X("MZRQD0", printDailyListDirect, Trimmed, "", 0) /* hand-in sheet and day list: N preview first, other values print directly */ \
    X("SF_MZBLDY", printMedicalRecordDirect, Trimmed, "N", 0) /* medical-record page: N preview first, other values print directly */ \
    X("NEWFPGS", useNewInvoiceFormat, Trimmed, "", Reset) /* Y: this workstation prints on the new invoice paper format */ \
    X("SF_QYKPXT", useInvoicingSystem, Trimmed, "N", Reset) /* Y with SF_SFQYCZPJKPJK: use the outside invoicing system */ \
    X("SF_USER_PageWidth", userPageWidth, Text, "", 0) /* operator's list paper width in mm (empty: default width) */ \
    X("SF_USER_PageHeigh", userPageHeight, Text, "", 0) /* operator's list paper height in mm (empty: default height) */ \
    X("SF_USER_PageDirect", userPageOrientation, Text, "", 0) /* operator's list paper orientation: 0 portrait, other landscape */ \
    X("SF_SFDYJSD", printSettlementMode, Trimmed, "N", 0) /* after a settlement: N print invoice, Y settlement statement, M neither */ \
    X("MZJSD0", printStatementDirect, Trimmed, "N", 0) /* settlement statement: N preview first, Y print directly */ \
    X("SF_SFDYYJJTK", printDepositRefundSlip, Trimmed, "Y", 0) /* Y: settlement prints refund slips for the deposit it pays back */ \
    X("SF_SFDYJSD_TK", refundPrintStatement, Trimmed, "N", 0) /* after a refund: N print the invoices, other values the settlement statement */

namespace his::session {

struct OperatorPrintSettings {
    HIS_OPERATOR_PRINT_SETTINGS(HIS_DECLARE_PARAMETER)

    bool operator==(const OperatorPrintSettings&) const = default;
};

} // namespace his::session
