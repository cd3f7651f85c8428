#pragma once

#include "ChargeParameterTable.h"
#include "platform/core/Money.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <type_traits>
#include <variant>
#include <vector>

namespace his::db {
class Connection;
}

// The charging parameters: process-wide values every business window reads, filled by
// LoadChargeParameters after each login.
namespace his::session {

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
    Id,             // whole number of the trimmed value (an id); 0 for anything else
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
template <> struct ParamTypeOf<ParamKind::Id> { using type = qint64; };
template <> struct ParamTypeOf<ParamKind::SlotPairFirst> { using type = double; };
template <> struct ParamTypeOf<ParamKind::SlotPairSecond> { using type = double; };
template <> struct ParamTypeOf<ParamKind::PagePairFirst> { using type = double; };
template <> struct ParamTypeOf<ParamKind::PagePairSecond> { using type = double; };
template <> struct ParamTypeOf<ParamKind::Amount> { using type = his::Money; };
template <ParamKind K> using ParamType = typename ParamTypeOf<K>::type;

// A default as the table writes it, in the value's type.
template <class T, class D>
T initialOf(D d)
{
    if constexpr (std::is_same_v<T, QString>)
        return QString::fromUtf8(d);
    else if constexpr (std::is_same_v<T, his::Money>)
        return his::Money::fromDouble(double(d));
    else
        return T(d);
}

struct ChargeParameters {
#define HIS_DECLARE_PARAMETER(name, value, kind, def, quirks) ParamType<ParamKind::kind> value = initialOf<ParamType<ParamKind::kind>>(def);
    HIS_SYSTEM_PARAMETERS(HIS_DECLARE_PARAMETER)
    HIS_OPERATOR_SETTINGS(HIS_DECLARE_PARAMETER)
#undef HIS_DECLARE_PARAMETER

    // Values derived during the load.
    QString gHealthCardPrefix = QStringLiteral("N");  // JK_JMJKKHQZ before its ";"
    int gHealthCardPrefixLen = 0;                      // leading characters to compare; 0 switches the check off
    std::array<QString, 30> gInsExtraAmountKeys;       // reply key names of amounts 1..30 (index 0 is amount 1)
    std::array<QString, 8> gInsExtraTextKeys;          // reply key names of texts 1..8
    bool gHasInsCategoryZ = false;
    his::Money gCardFeeAmount;                         // price of the card-fee item gCardFeeItemId
    QString gSiteHospitalId;                           // copy of the login's site identifier
    QString gParamXzxgtblbcsRemark;                    // BZ0000 of SF_XZXGTBLBCS
    QString gParamFyqdbzxxnrB;                         // BZ0000 of SF_FYQDBZXXNR
    // Login.INI [特殊挂号]: presets of the registration window for other patients.
    QString gSpecialRegFeeClass;
    QString gSpecialRegInsuranceClass;
    QString gSpecialRegMaritalStatus;
    QString gSpecialRegVisitKind;
    QString gSpecialRegPreferential;
    QString gSpecialRegPriority;
    QString gSpecialRegDoctorName;
    QString gSpecialRegDeptName;
    QString gSpecialRegType;

    bool operator==(const ChargeParameters&) const = default;
};

extern ChargeParameters chargeParameters;

#define HIS_PARAMETER_NAME(name, value, kind, def, quirks) \
    inline ParamType<ParamKind::kind>& value = chargeParameters.value;
HIS_SYSTEM_PARAMETERS(HIS_PARAMETER_NAME)
HIS_OPERATOR_SETTINGS(HIS_PARAMETER_NAME)
#undef HIS_PARAMETER_NAME
inline auto& gHealthCardPrefix = chargeParameters.gHealthCardPrefix;
inline auto& gHealthCardPrefixLen = chargeParameters.gHealthCardPrefixLen;
inline auto& gInsExtraAmountKeys = chargeParameters.gInsExtraAmountKeys;
inline auto& gInsExtraTextKeys = chargeParameters.gInsExtraTextKeys;
inline auto& gHasInsCategoryZ = chargeParameters.gHasInsCategoryZ;
inline auto& gCardFeeAmount = chargeParameters.gCardFeeAmount;
inline auto& gSiteHospitalId = chargeParameters.gSiteHospitalId;
inline auto& gParamXzxgtblbcsRemark = chargeParameters.gParamXzxgtblbcsRemark;
inline auto& gParamFyqdbzxxnrB = chargeParameters.gParamFyqdbzxxnrB;
inline auto& gSpecialRegFeeClass = chargeParameters.gSpecialRegFeeClass;
inline auto& gSpecialRegInsuranceClass = chargeParameters.gSpecialRegInsuranceClass;
inline auto& gSpecialRegMaritalStatus = chargeParameters.gSpecialRegMaritalStatus;
inline auto& gSpecialRegVisitKind = chargeParameters.gSpecialRegVisitKind;
inline auto& gSpecialRegPreferential = chargeParameters.gSpecialRegPreferential;
inline auto& gSpecialRegPriority = chargeParameters.gSpecialRegPriority;
inline auto& gSpecialRegDoctorName = chargeParameters.gSpecialRegDoctorName;
inline auto& gSpecialRegDeptName = chargeParameters.gSpecialRegDeptName;
inline auto& gSpecialRegType = chargeParameters.gSpecialRegType;

// One row of the definitions, with the value it fills.
struct ParamDef {
    using Target = std::variant<QString*, bool*, int*, qint64*, double*, his::Money*>;
    using Default = std::variant<QString, bool, int, qint64, double, his::Money>;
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
// a rounding method other than 0 or 1 (or a bad JK_JMJKKHQZ length) falls back to its default and
// gives the warning the operator must see ("配置<name>参数出错，请联系管理员！"), in the order met.
// A database error ends the load (values stored before it stay).
[[nodiscard]] QStringList LoadChargeParameters(his::db::Connection& db);

} // namespace his::session
