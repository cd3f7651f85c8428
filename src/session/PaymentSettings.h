#pragma once

#include "ParameterKinds.h"

// Deposits, accounts and the other ways to pay: the system parameters of XT_XTCS00 the deposit, card and settlement desks share; loaded with the others after each login.
// X(parameter name, value, kind, default, quirks), as in ParameterKinds.h.
#define HIS_PAYMENT_PARAMETERS(X) \
    X("SF_MZYJJXZ", depositLimitAmount, Amount, 0, Reset) /* above 0: largest outpatient deposit that may be paid in at once */ \
    X("SF_SFQYDZQB", useEWallet, Trimmed, "0", 0) /* 1: electronic wallet in use (wallet button and balance) */ \
    X("SF_SFQYPOSJK", usePos, Trimmed, "N", 0) /* Y: bank POS interface in use */ \
    X("SF_SFYXTZZJE", allowTotalAdjust, FlagAsStored, true, Reset) /* on: clearing/card return and transfer refunds allowed with a transfer balance */ \
    X("SF_YJJFXJZFZDXE", depositNonCashLimit, Amount, 100, Reset) /* smallest bank-card or transfer deposit and smallest POS sale amount */ \
    X("SF_ZHBJJE", paramZhbjje, Amount, 0, 0) /* default warning limit of a patient account (报警金额) */ \
    X("SF_ZHTYJE", paramZhtyje, Amount, 0, 0) /* default stop limit of a patient account (停用金额) */

namespace his::session {

struct PaymentSettings {
    HIS_PAYMENT_PARAMETERS(HIS_DECLARE_PARAMETER)

    bool operator==(const PaymentSettings&) const = default;
};

} // namespace his::session
