#pragma once

#include "ParameterKinds.h"

// The system parameters of XT_XTCS00 only the deposit and account desks read; loaded with the others after each login.
// X(parameter name, value, kind, default, quirks), as in ParameterKinds.h.
#define HIS_ACCOUNTS_PARAMETERS(X) \
    X("SF_CGXESFYXQR", depositOverLimitConfirm, CharTrimmed, "N", 0) /* deposit above the limit: N refuses it, Y asks whether to accept it */ \
    X("SF_PRINTBLSYZDY", medicalRecordPageTemplate, Integer, 0, 0) /* 1 or more: record first page prints through that print template id */ \
    X("SF_YJJTKQKYSPZSZ", yjjtkqkyspzsz, Text, "$00FFB9DC", 0) /* window colour of the deposit refund mode (integer colour, e.g. $00FFB9DC) */ \
    X("SF_SFYJXGSJQY", sfyjxgsjqy, Text, "N", 0) /* Y: deposit balance reports use the stored daily balances of SF_YJJYE0 */ \
    X("SF_YJJCLCESFAZFJS", yjjclcesfazfjs, Trimmed, "N", 0) /* deposit shortfall: not N from self-paid Rx and tech sums, N from shown amounts */ \
    X("SF_YJJYEQKBSTFK", yjjyeqkbstfk, Trimmed, "N", 0) /* Y: per-cashier deposit balance report counts receipts and refunds apart */ \
    X("SF_YJJ_ZYJTDZWKSFTS", yjjZyjtdzwksfts, Trimmed, "N", 0) /* Y: deposit window warns when occupation or home address is empty */ \
    X("SF_ZZSRSFNYXJTC", zzsrsfnyxjtc, Trimmed, "N", 0) /* Y: a cash deposit refund may not exceed cash balance minus transfer balance and stop */ \
    X("SF_PARAMS_GHYXTS", paramsGhyxts, Text, "Y", 0) /* not N: registration searches use fixed GHYXTS days; N each registration's own days */ \
    X("SF_JYJJSFTSJFCG", jyjjsftsjfcg, Trimmed, "Y", 0) /* Y: deposit success message and change dialog; N confirm cash before booking */ \
    X("SF_ZY_SFZDXS", zySfzdxs, FlagAsStored, false, Reset) /* Y: deposit window shows the patient's pending (unbilled) charges automatically */ \
    X("SF_TYJJDYYE", tyjjdyye, FlagAnyCase, false, Reset) /* Y: deposit refund prefills the full balance (cash plus transfer) */ \
    X("SF_DZQBSFZYJJ", dzqbsfzyjj, Trimmed, "Y", CacheEarly) /* N: electronic wallet (kind 18) not offered for deposit payment */ \
    X("SF_WZXYJSFYJJTK", wzxyjsfyjjtk, Trimmed, "N", Cache) /* deposit refund with today's unexecuted tech orders: Y refuse, M ask */

namespace his::session {

struct AccountSettings {
    HIS_ACCOUNTS_PARAMETERS(HIS_DECLARE_PARAMETER)

    bool operator==(const AccountSettings&) const = default;
};

} // namespace his::session
