#pragma once

#include "ParameterKinds.h"

#include <QString>
#include <array>

// The insurance rules of XT_XTCS00 that settlement, charging, registration and refunds share, with the reply keys the site configured; loaded with the others after each login.
// X(parameter name, value, kind, default, quirks), as in ParameterKinds.h.
#define HIS_INSURANCE_PARAMETERS(X) \
    X("SF_SFCLYBJKDFS", sendMarkEnabled, Trimmed, "N", 0) /* Y: keep a send marker around insurance charges; unfinished send must be cleared first */ \
    X("SF_YBFYDJSFLJJS", settleImmediately, Flag, false, Reset) /* on: insured fees are settled at fee entry (no pre-settle button) */ \
    X("SF_YBJSSAZTSBZ", settleBySpecialDisease, Text, "Y", 0) /* Y: insurance settlement asks for the special disease (not with slip type 9) */ \
    X("SF_YBSFFSGHKSBM", sendRegDeptCode, Trimmed, "N", 0) /* Y: send the registration/doctor department code and doctor id to insurance client */ \
    X("SF_YBSFYXQF", allowArrears, Flag, false, Reset) /* on: insured patients may owe; allowed arrears reset after settlement */ \
    X("XT_YBJEQZ", moneyRoundFormat, MoneyFormat, "0.00", 0) /* insurance money unit: 角 gives 0.0, otherwise 0.00 */ \
    X("SF_DYYBFP", printInsuranceInvoice, Trimmed, "1", 0) /* insured invoices: 1 HIS prints all, 2 only rural-coop patients, other none */ \
    X("SF_MZJSSFXSBFSYB", showPartialInsurance, Trimmed, "N", 0) /* Y: settlement shows 不发送医保 box; refund opens insured patients without ins. reg no */ \
    X("SF_GYZHPDBZ", paramGyzhpdbz, Text, "N", 0) /* refused public-medical cert/server check: Y warn and go on, N refuse, M ask */ \
    X("SF_SFHANHTSBZBR", paramSfhanhtsbzbr, Text, "N", 0) /* Y: cardless/rural-coop patients send the insurance invoice item code */ \
    X("SF_YBZGTJHSFYZMTJJK", paramYbzgtjhsfyzmtjjk, Text, "N", 0) /* Y: a registration of class 体检号 is sent to insurance as a check-up */ \
    X("SF_YBBRCYJSSFBCWJ", paramYbbrcyjssfbcwj, Trimmed, "N", 0) /* Y: keep a copy of each insurance request in the exchange log folder */ \
    X("SF_GRZFSFBHSB", paramGrzfsfbhsb, Text, "Y", 0) /* Y: personal-account pay includes social account; other: commercial parts subtracted */ \
    X("SF_SFXYBFSJMJE", paramSfxybfsjmje, Text, "Y", 0) /* Y: public-medical reduction shown apart; N deducted from line amounts and total */ \
    X("XT_YBFSJK", paramXtYbfsjk, Text, "Y", 0) /* Y: insured registration offered; cash registration of insured card patients refused */ \
    X("SF_YBBRXB", paramYbbrxb, Trimmed, "0", 0) /* insurance reply's sex code meaning male */ \
    X("SF_SFXMYBJK", paramSfxmybjk, Flag, false, 0) /* on: item-level insurance checks in use (limits, keys, surcharge left out) */ \
    X("SF_YBBNCZSSFZXJJZ", paramYbbnczssfzxjjz, FlagAsStored, false, Reset) /* Y: when insurance cannot swipe, ask to settle the insured bill as self-pay */ \
    X("SF_SFSYYGKJ", paramSfsyygkj, Flag, true, Reset) /* on: prompts to insert the card into the reader (unless SF_SFSYYBYKT) */ \
    X("SFYBZHYE", paramSfybzhye, FlagAnyCase, true, Reset) /* not Y: insured card swipe (门诊挂号_刷卡) is requested before loading */

namespace his::session {

struct InsuranceSettings {
    HIS_INSURANCE_PARAMETERS(HIS_DECLARE_PARAMETER)
    std::array<QString, 30> extraAmountKeys;  // reply key names of amounts 1..30 (index 0 is amount 1), from BM_YBBCLX
    std::array<QString, 8> extraTextKeys;     // reply key names of texts 1..8, from BM_YBBCLX
    QString documentPrinter;                  // the operator's SF_YBPrinterM: printer used for insurance documents

    bool operator==(const InsuranceSettings&) const = default;
};

} // namespace his::session
