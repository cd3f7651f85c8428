#pragma once

#include "ChargeParameterTable.h"
#include "platform/core/Money.h"

#include <QString>
#include <array>
#include <cstdint>
#include <variant>
#include <vector>

namespace his::db {
class Connection;
}

// The charging parameters: process-wide values every business window reads, filled by
// LoadChargeParameters after each login.
namespace his::common {

// How a parameter's stored text becomes its value.
enum class ParamKind {
    Text,           // as stored
    Trimmed,
    Upper,          // trimmed, upper case
    Flag,           // trimmed value is "Y" (upper case only)
    FlagAsStored,   // value as stored is "Y"
    FlagAnyCase,    // trimmed, upper-cased value is "Y"
    Integer,        // 32-bit integer of the trimmed value
    SmallInteger,   // integer kept in one byte
    Number,         // floating-point number of the trimmed value
    NumberOrZero,   // SafeStrToFloat: never fails
    Amount,         // money
    Char,           // first character of the value
    CharTrimmed,    // first character of the trimmed value
    CharUpper,      // first character of the trimmed, upper-cased value
    List,           // ",value," for searching codes between commas
    MoneyFormat,    // "0.0" for "角", else "0.00"
    SlotPairFirst,  // "a,b": SafeStrToFloat(a)
    SlotPairSecond, //        SafeStrToFloat of at most two characters after the ","
    PagePairFirst,  // "a,b": trimmed a, the default when it is not a number
    PagePairSecond, //        trimmed b (the whole value without ","), the default when not a number
};

enum ParamQuirk : unsigned {
    Reset = 1u << 0,
    TrimName = 1u << 1,
    Quiet = 1u << 2,
    HospitalDefault = 1u << 3,
    TimeDefault = 1u << 4,
    Cache = 1u << 5,
    CacheEarly = 1u << 6,
    OnlyWhenBlank = 1u << 7,
    RoundingMode = 1u << 9,   // 1u << 8 marks the Login.INI printers
};

template <ParamKind K> struct ParamTypeOf { using type = QString; };
template <> struct ParamTypeOf<ParamKind::Flag> { using type = bool; };
template <> struct ParamTypeOf<ParamKind::FlagAsStored> { using type = bool; };
template <> struct ParamTypeOf<ParamKind::FlagAnyCase> { using type = bool; };
template <> struct ParamTypeOf<ParamKind::Integer> { using type = int; };
template <> struct ParamTypeOf<ParamKind::SmallInteger> { using type = int; };
template <> struct ParamTypeOf<ParamKind::Number> { using type = double; };
template <> struct ParamTypeOf<ParamKind::NumberOrZero> { using type = double; };
template <> struct ParamTypeOf<ParamKind::SlotPairFirst> { using type = double; };
template <> struct ParamTypeOf<ParamKind::SlotPairSecond> { using type = double; };
template <> struct ParamTypeOf<ParamKind::PagePairFirst> { using type = double; };
template <> struct ParamTypeOf<ParamKind::PagePairSecond> { using type = double; };
template <> struct ParamTypeOf<ParamKind::Amount> { using type = his::Money; };
template <ParamKind K> using ParamType = typename ParamTypeOf<K>::type;

#define HIS_DECLARE_PARAMETER(name, value, kind, def, quirks) extern ParamType<ParamKind::kind> value;
HIS_SYSTEM_PARAMETERS(HIS_DECLARE_PARAMETER)
HIS_OPERATOR_SETTINGS(HIS_DECLARE_PARAMETER)
#undef HIS_DECLARE_PARAMETER

// Values derived during the load.
extern QString gHealthCardPrefix;                    // JK_JMJKKHQZ before its ";"
extern int gHealthCardPrefixLen;                     // leading characters to compare; 0 switches the check off
extern std::array<QString, 30> gInsExtraAmountKeys;  // reply key names of amounts 1..30 (index 0 is amount 1)
extern std::array<QString, 8> gInsExtraTextKeys;     // reply key names of texts 1..8
extern bool gHasInsCategoryZ;
extern his::Money gCardFeeAmount;                    // price of the card-fee item gCardFeeItemId
extern QString gSiteHospitalId;                      // copy of the login's site identifier
extern QString gParamXzxgtblbcsRemark;               // BZ0000 of SF_XZXGTBLBCS
extern QString gParamFyqdbzxxnrB;                    // BZ0000 of SF_FYQDBZXXNR
// Login.INI [特殊挂号]: presets of the registration window for other patients.
extern QString gSpecialRegFeeClass;
extern QString gSpecialRegInsuranceClass;
extern QString gSpecialRegMaritalStatus;
extern QString gSpecialRegVisitKind;
extern QString gSpecialRegPreferential;
extern QString gSpecialRegPriority;
extern QString gSpecialRegDoctorName;
extern QString gSpecialRegDeptName;
extern QString gSpecialRegType;

// One row of the definitions, with the value it fills.
struct ParamDef {
    using Target = std::variant<QString*, bool*, int*, double*, his::Money*>;
    using Default = std::variant<QString, bool, int, double, his::Money>;
    QString name;
    Target target;
    ParamKind kind;
    Default defaultValue;
    unsigned quirks;
};
const std::vector<ParamDef>& systemParameterDefs();
const std::vector<ParamDef>& operatorSettingDefs();

// Converts a stored text by its kind. False (target untouched) when the text does not convert.
bool convertParameter(const ParamDef& def, const QString& stored);

// Fills every value above from the operator's settings, the system parameters, the parameter
// cache and Login.INI. A value of the wrong kind falls back to its default with a logged warning;
// a rounding method other than 0 or 1 falls back to its default with a warning the operator sees
// ("配置<name>参数出错，请联系管理员！"). A database error ends the load (values stored before it stay).
void LoadChargeParameters();
void LoadChargeParameters(his::db::Connection& db);

// Every value back to its value before any load (tests).
void resetChargeParameters();

} // namespace his::common
