#pragma once

#include "ParameterKinds.h"

// The system parameters of XT_XTCS00 only the cashier's hand-in reads; loaded with the others after each login.
// X(parameter name, value, kind, default, quirks), as in ParameterKinds.h.
#define HIS_CASHIER_PARAMETERS(X) \
    X("XT_JKTQSJ", xtJktqsj, Text, "5", 0) /* minutes a hand-in cut-off must lie before the server time */ \
    X("SF_JKDJSFZDJS", jkdjsfzdjs, Trimmed, "N", 0) /* Y: hand-in first runs the daily automatic settlement of non-insured patients */ \
    X("SF_JKRQSFGBCXGJKRQ", jkrqsfgbcxgjkrq, Trimmed, "N", 0) /* Y: opening the hand-in window after hand-over time presets tomorrow's date */ \
    X("SF_SFXMJKYL", sfxmjkyl, Trimmed, "Y", 0) /* N: hides the hand-in preview button */ \
    X("SF_SFYJS0_BZ0000", sfyjs0Bz0000, Trimmed, "0", 0) /* 1: hand-in window's cashier is fixed to the operator */ \
    X("SF_ZDJKYXSDJK", zdjkyxsdjk, Upper, "Y", Cache) /* N: manual hand-in refused past auto hand-in time while payments are open */

namespace his::session {

struct CashierSettings {
    HIS_CASHIER_PARAMETERS(HIS_DECLARE_PARAMETER)

    bool operator==(const CashierSettings&) const = default;
};

} // namespace his::session
