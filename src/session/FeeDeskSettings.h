#pragma once

#include "ParameterKinds.h"

// The fee desk's shared rules: the system parameters of XT_XTCS00 fee entry, settlement and invoice content share; loaded with the others after each login.
// X(parameter name, value, kind, default, quirks), as in ParameterKinds.h.
#define HIS_FEE_DESK_PARAMETERS(X) \
    X("SF_JZBRDTFPXZZS", creditDailyInvoiceLimit, Number, 0, Reset) /* above 0: invoices per day allowed for an account (credit) patient */ \
    X("SF_SFDYQD", printItemList, Trimmed, "N", Reset) /* Y: print/offer the fee (prescription) list after the invoice */ \
    X("SF_SFSYSFXMZMYHJM", useItemDiscounts, Trimmed, "N", 0) /* Y: charge-item discounts/reductions in use (shown beside total); N turns total check on */ \
    X("SF_SFQYLXCXJK", useItemQueryInterface, Trimmed, "N", Cache) /* Y: fee window offers the item query interface */ \
    X("SF_FYDJTSBZZD", paramFydjtsbzzd, Trimmed, "N", Cache) /* M: no disease input box for a visit; Y: a click toggles an entry */ \
    X("SF_MZTSBZGXBM", paramMztsbzgxbm, Trimmed, "0", Cache) /* comma list of special-disease codes offered together; 0 off */

namespace his::session {

struct FeeDeskSettings {
    HIS_FEE_DESK_PARAMETERS(HIS_DECLARE_PARAMETER)

    bool operator==(const FeeDeskSettings&) const = default;
};

} // namespace his::session
