#pragma once

#include "ParameterKinds.h"

// Receipt and invoice numbers: the system parameters of XT_XTCS00 on the operator's receipt books, the outside invoicing system and the electronic bill that the paying desks share; loaded with the others after each login.
// X(parameter name, value, kind, default, quirks), as in ParameterKinds.h.
#define HIS_NUMBER_BOOK_PARAMETERS(X) \
    X("SF_KP_FPZRDYMS", kpTransferPrintMode, Integer, 1, Reset) /* print mode sent with each invoice transferred to the outside invoicing system */ \
    X("SF_KP_MZFPDYPLBH", kpInvoiceTypeCode, Text, "", Reset) /* receipt type code of outpatient invoices in the outside invoicing system */ \
    X("SF_PJHSC0", autoReceiptNo, Trimmed, "", 0) /* 1: receipt and invoice numbers come from the operator's receipt books automatically */ \
    X("SF_PJJHPJSFYZSFPQF", paramPjjhpjsfyzsfpqf, Trimmed, "N", 0) /* Y: a reprinted deposit slip carries the audit mark 稽核 */ \
    X("SF_YJJPJ0", paramYjjpj0, Trimmed, "N", Reset) /* N: deposit debits use receipt book type 2; other values type 7 */ \
    X("SF_SFQYXPJJK", useNewBillInterface, Upper, "N", Cache) /* electronic-bill service switch (Y or M in use) */

namespace his::session {

struct NumberBookSettings {
    HIS_NUMBER_BOOK_PARAMETERS(HIS_DECLARE_PARAMETER)

    bool operator==(const NumberBookSettings&) const = default;
};

} // namespace his::session
