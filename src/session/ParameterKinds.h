#pragma once

#include "platform/core/Money.h"

#include <QString>
#include <type_traits>

// The kinds and quirks of the system parameters and operator settings, shared by the parameter
// tables of the subsystems' settings.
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
    Id,             // whole number of the trimmed value (an id); 0 for anything else
    Amount,         // money
    Char,           // first character of the value
    CharTrimmed,    // first character of the trimmed value
    List,           // ",value," for searching codes between commas
    MoneyFormat,    // "0.0" for "角", else "0.00"
    SlotPairFirst,  // "a,b": SafeStrToFloat(a)
    SlotPairSecond, //        SafeStrToFloat of at most two characters after the ","
    PagePairFirst,  // "a,b": trimmed a, the default when it is not a number
    PagePairSecond, //        trimmed b (the whole value without ","), the default when not a number
};

// A settings header lists its parameters as X(parameter name, value, kind, default, quirks), one
// row per value (a pair fills two values from one parameter); XT_YHCS00 keys are compared with case.
// Quirks: Reset (back to the default at the start of every load), TrimName (the row's name is
// compared trimmed), Quiet (a wrong kind falls back without a warning), HospitalDefault and
// TimeDefault (the reset value is the trimmed hospital id or the time of the load), Cache and
// CacheEarly (taken from the login-time parameter cache instead of the table), OnlyWhenBlank
// (stored only while the value is blank), RoundingMode (a rounding method: 0 half up or 1 up; any
// other value falls back to the default with a warning).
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

// Declares one table row as a member with its default.
#define HIS_DECLARE_PARAMETER(name, value, kind, def, quirks) \
    ::his::session::ParamType<::his::session::ParamKind::kind> value = \
        ::his::session::initialOf<::his::session::ParamType<::his::session::ParamKind::kind>>(def);

} // namespace his::session
