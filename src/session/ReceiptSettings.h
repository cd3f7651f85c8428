#pragma once

#include "ParameterKinds.h"

// The system parameters of XT_XTCS00 only the receipt books read; loaded with the others after each login.
// X(parameter name, value, kind, default, quirks), as in ParameterKinds.h.
#define HIS_RECEIPTS_PARAMETERS(X) \
    X("SF_FPJHJZYHKPTSFXS", fpjhjzyhkptsfxs, Text, "N", 0) /* N: receipt audit hides transfer and bank-card columns on invoice rows */ \
    X("ZY_PJLYXYLYQR", zyPjlyxylyqr, Trimmed, "N", 0) /* Y: issuing a receipt book needs the cashier's password confirmation */ \
    X("SF_MZFPPDSFXYBR", mzfppdsfxybr, Trimmed, "Y", 0) /* Y: only the operator who issued an invoice may reprint it */ \
    X("SF_PJGDZS", pjgdzs, Text, "0", 0) /* receipts per book when the receipt type gives none */

namespace his::session {

struct ReceiptSettings {
    HIS_RECEIPTS_PARAMETERS(HIS_DECLARE_PARAMETER)

    bool operator==(const ReceiptSettings&) const = default;
};

} // namespace his::session
