#pragma once

#include "ParameterKinds.h"

// The invoice paper and its formats: the system parameters of XT_XTCS00 the invoices, the slips and deposit forms printed on invoice paper, and their windows share; loaded with the others after each login.
// X(parameter name, value, kind, default, quirks), as in ParameterKinds.h.
#define HIS_INVOICE_PAPER_PARAMETERS(X) \
    X("MZSF_SFTSDYZSFP", askPrintPaperInvoice, Text, "N", 0) /* Y: ask before printing the paper invoice */ \
    X("SF_FPHeigh", invoicePageHeight, Number, 97.1, 0) /* invoice paper height in mm */ \
    X("SF_FPLEFT", invoiceLeftMargin, Number, 10, Reset) /* invoice left offset in mm */ \
    X("SF_FPLXBZ0", invoiceTypeFlag, Text, "0", 0) /* invoice region format: 1 Xiamen, 2 Guangzhou (also regional card window), other standard */ \
    X("SF_FPTOP", invoiceTopMargin, Number, 10, Reset) /* invoice top offset in mm */ \
    X("SF_FPWidth", invoicePageWidth, Number, 179, 0) /* invoice paper width in mm */ \
    X("SF_JSJZTKFPSFXSQZQYJJYE", showDepositBalanceOnInvoice, Text, "N", 0) /* Y: settle-and-return invoices show the deposit balance before clearing; N prints 0 */ \
    X("SF_NEWFPHeigh", paramNewfpheigh, Number, 106.1, 0) /* paper height of the new invoice format in mm */ \
    X("SF_NEWFPWidth", paramNewfpwidth, Number, 194, 0) /* paper width of the new invoice format in mm */ \
    X("SF_PJDKDY", printReceiptToPort, Trimmed, "N", 0) /* Y: slips and receipts print as text to the printer port; N: layouts on the printer */ \
    X("SF_SFCFFP", splitInvoices, Trimmed, "N", Reset) /* Y: settlement invoices may be split; billed and self-pay parts from invoice items */ \
    X("SF_SFQYXFP_GZ", useNewRegionalInvoice, Trimmed, "N", 0) /* Y: with format 2, the new Guangzhou template invoice is printed */ \
    X("SF_MZFPSFXSQYXX", paramMzfpsfxsqyxx, Text, "N", 0) /* Y: invoice prints the pharmacy queue line and marks prescriptions queued */ \
    X("SF_JHFPSFTD", paramJhfpsftd, Text, "Y", 0) /* Y: invoices with a NO: serial preview as overprint (套打) */ \
    X("SF_NEWFPGS", paramNewfpgs, Flag, false, Reset) /* Y: new invoice format in use; decides how an empty NEWFPGS is read */

namespace his::session {

struct InvoicePaperSettings {
    HIS_INVOICE_PAPER_PARAMETERS(HIS_DECLARE_PARAMETER)

    bool operator==(const InvoicePaperSettings&) const = default;
};

} // namespace his::session
