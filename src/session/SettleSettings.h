#pragma once

#include "ParameterKinds.h"

// The system parameters of XT_XTCS00 only settlement reads; loaded with the others after each login.
// X(parameter name, value, kind, default, quirks), as in ParameterKinds.h.
#define HIS_SETTLE_PARAMETERS(X) \
    X("SF_FYJSQZGNSFQY", enableSettleClear, Trimmed, "Y", 0) /* Y: settlement offers settle-and-clear (清账) */ \
    X("SF_SFCKJDDW", sfckjddw, Integer, 1, Reset|Quiet) /* payment dialog grid column 1-6 that gets the cursor; other values focus Confirm */ \
    X("SF_FYJSWSFTSWJSFY", fyjswsftswjsfy, Text, "N", 0) /* after settlement warn of unsettled or unbilled fees: N no, Y all, M special disease */ \
    X("SF_GHJFYCLXJBRZYXYXJZFFS", ghjfyclxjbrzyxyxjzffs, Text, "N", 0) /* registration payment: Y offers only 现金; N list drops down, 转账/银行卡 swapped */ \
    X("SF_MZJSSFKYCZTYDW", mzjssfkycztydw, Text, "N", 0) /* Y: settlement refuses special patient kinds (特约单位 check) */ \
    X("SF_SFSYFPXMZMYHJM", sfsyfpxmzmyhjm, Text, "N", 0) /* Y: invoice-item discounts in use; N with SF_SFSYSFXMZMYHJM N: total check on */ \
    X("SF_YHKLB", yhklb, Text, "N", 0) /* bank-card classes: N from BM_YHKDM0, other values 信用卡 and 医保卡 */ \
    X("SF_ICKSFCYJS", icksfcyjs, Trimmed, "N", 0) /* Y: card-fee item counts in settlement amounts; N it is left out */ \
    X("SF_SFKYQZTKCZ", sfkyqztkcz, Trimmed, "N", 0) /* pending orders at clearing/card return: N refuse, Y ask, M block uncorrected then ask */ \
    X("SF_ZGFBJLKKHXZ", zgfbjlkkhxz, Trimmed, "N", 0) /* Y: staff (职工) fee class requires a card number starting with 888 */ \
    X("SF_FYJSMR0", fyjsmr0, Trimmed, "0", 0) /* default settlement kind: 0 settle, 1 settle-and-clear, 2 card return */ \
    X("SF_PTBRSFAGHHJS", ptbrsfaghhjs, FlagAsStored, false, 0) /* Y: ordinary fee class 1 patients choose a registration to settle by */ \
    X("SF_SFPDYB_CF0000", sfpdybCf0000, Flag, false, Reset) /* Y: insured settlement refused while last invoice has undispensed prescriptions */ \
    X("SF_YBBRJSSFTSDTJSFY", ybbrjssftsdtjsfy, Flag, false, Reset) /* Y: insured settlement notes the patient's amount already settled today */ \
    X("SF_YBJSSFYXQZHTK", ybjssfyxqzhtk, FlagAsStored, false, Reset) /* Y: insured settlement enables settle-and-clear and card return */ \
    X("SF_SFTSWF", sftswf, FlagAnyCase, false, Reset) /* Y: clearing/settlement warns of pending prescriptions and orders */ \
    X("SF_ZFJSSFYXQZHTK", zfjssfyxqzhtk, FlagAnyCase, false, 0) /* Y: self-pay settlement enables card return (退卡) */ \
    X("SF_MZJSTSNY", mzjstsny, FlagAnyCase, true, Reset) /* Y: settlement asks whether to settle only today's fees */ \
    X("SF_SFFYGZTS", sffygzts, Trimmed, "N", Cache) /* M: settlement offers fees awaiting correction for correction */ \
    X("SF_SFYXJEWLJS", sfyxjewljs, Upper, "N", Cache) /* Y: a settlement with total 0 issues no invoice or e-bill */

namespace his::session {

struct SettleSettings {
    HIS_SETTLE_PARAMETERS(HIS_DECLARE_PARAMETER)

    bool operator==(const SettleSettings&) const = default;
};

} // namespace his::session
