#pragma once

#include "ParameterKinds.h"

// The system parameters of XT_XTCS00 only invoice content and printing read; loaded with the others after each login.
// X(parameter name, value, kind, default, quirks), as in ParameterKinds.h.
#define HIS_INVOICE_PARAMETERS(X) \
    X("MZ_FPGS00", mzFpgs00A, PagePairFirst, 12, 0) /* invoice top margin (first number of MZ_FPGS00 "top,left"; 12 if unreadable) */ \
    X("MZ_FPGS00", mzFpgs00B, PagePairSecond, 10, 0) /* invoice left margin (second number of MZ_FPGS00 "top,left"; 10 if unreadable) */ \
    X("SF_FPDYGHRQ", fpdyghrq, CharTrimmed, "N", 0) /* first char Y: old invoice layouts print the visit-time line (就诊时间) */ \
    X("SF_KP_LJDLKPXTFS", kpLjdlkpxtfs, Integer, 0, Reset) /* 0: log on to invoicing system with operator's own account; other: plain connect */ \
    X("SF_KP_SFQDZRXDTS", kpSfqdzrxdts, Integer, 200, 0) /* largest number of charge-list groups sent to the invoicing system (200) */ \
    X("SF_MZFPSFDYYBGRZHYE", invoicePrintsInsAccountBalance, Flag, true, Reset) /* on: invoices print the insurance personal-account balance */ \
    X("SF_PRINTTJDWPJZDY", printtjdwpjzdy, Integer, 0, 0) /* print template id of the split invoice of a check-up unit */ \
    X("SF_SFQYCZPJKPJK", useFiscalBillInterface, Text, "N", Reset) /* Y together with SF_QYKPXT: invoices go to the outside fiscal invoicing system */ \
    X("SF_CSBSYBFPSFFKCL", csbsybfpsffkcl, Text, "N", 0) /* Y: invoicing data prefixes item codes of fee class 3 patients with 0 */ \
    X("SF_FZFPSFDYFYQZRQ", fzfpsfdyfyqzrq, Text, "N", 0) /* Y or YN: invoice prints the fee-date (from-to) line */ \
    X("SF_MZFPSFXSFYBF", mzfpsfxsfybf, Text, "N", 0) /* Y: invoice prints the non-insured amount line (非医保费) */ \
    X("SF_MZFPSFXSTSBZ", mzfpsfxstsbz, Text, "N", 0) /* Y: invoice prints the special-disease line */ \
    X("SF_XMFPQDSFXSZLXM", xmfpqdsfxszlxm, Text, "N", 0) /* not N: Xiamen invoice item list includes treatment items (VW_SF_RQDMX4) */ \
    X("SF_XMFPSFXSYJJZE", xmfpsfxsyjjze, Text, "N", 0) /* Y: with format 1 the invoice data carries the deposit total (预交金总额) */ \
    X("SF_DYQBFP", dyqbfp, Trimmed, "N", Reset) /* not N: invoices of fee classes other than 1 and 3 print the self-pay part as total */ \
    X("SF_FPDYXS", fpdyxs, Trimmed, "N", TrimName) /* Y, YM or M: invoice prints settle-kind and insurance-category lines */ \
    X("SF_FPSFXSDYRQ", fpsfxsdyrq, Trimmed, "N", 0) /* Y: invoice prints the print date and time */ \
    X("SF_KP_ICKFSFDDLC", kpIckfsfddlc, Trimmed, "N", 0) /* Y: invoicing data computes the card fee and takes it off the non-insured amount */ \
    X("SF_TJPJDYSFTSXS", tjpjdysftsxs, Trimmed, "N", 0) /* Y: check-up settlements print and send as one summary item line */ \
    X("SF_XNHBRBXSYBZHJE", xnhbrbxsybzhje, Trimmed, "N", 0) /* Y: print insurance balance only when patient's card no differs from ins. id */ \
    X("SST_ZZJSFY", sstZzjsfy, Trimmed, "N", 0) /* comma list of self-service terminal operators; N, 0 or empty: no unprinted check */ \
    X("SF_KP_CXZRSFZFYFP", kpCxzrsfzfyfp, Text, "Y", 0) /* N: voids are not sent to the outside invoicing system */ \
    X("SF_MZFPSFDYYJJYE", mzfpsfdyyjjye, Text, "Y", 0) /* Y: invoice prints the deposit-account balance line */ \
    X("SF_FYJSFPDYLX", fyjsfpdylx, Trimmed, "Y", 0) /* after settlement: M charge certificate, N print nothing, other invoices */ \
    X("SF_FPGS00", fpgs00, Text, "0", 0) /* invoice form: 0 standard, 1 alternative, FR3 template; other nothing printed */ \
    X("SF_FZFPDYPJXHLX", fzfpdypjxhlx, Text, "0", 0) /* 1: invoice serial label shows the invoice number instead of the serial */ \
    X("SF_XJJSSFDYZHYE", xjjssfdyzhye, Flag, false, Reset) /* Y: cash settlements of fee class 3 still print the deposit balance */ \
    X("SF_FYDJTSZZJFP", fydjtszzjfp, Trimmed, "N", Cache) /* Y: fee search dialog checks for unprinted self-service invoices */ \
    X("SF_MZFPXZYYIDWH", mzfpxzyyidwh, Trimmed, "970641", Cache) /* site ids choosing the invoice template by button; others 省财政厅门诊发票.fr3 */

namespace his::session {

struct InvoiceSettings {
    HIS_INVOICE_PARAMETERS(HIS_DECLARE_PARAMETER)

    bool operator==(const InvoiceSettings&) const = default;
};

} // namespace his::session
