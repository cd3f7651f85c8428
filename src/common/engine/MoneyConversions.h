#pragma once

#include "platform/core/Money.h"

#include <QString>
#include <optional>

// Money rounding and printing, Chinese capital numerals and conversions that never fail.
namespace his::common {

// Rounds to the unit of a money format ("0.0" jiao, anything else fen): half away from zero
// when halfUp, otherwise raised to the next unit (towards plus infinity) whenever the amount
// exceeds a whole unit by more than a thousandth of the unit.
his::Money RoundMoneyToUnit(his::Money amount, const QString& unitFormat, bool halfUp);
// The charging amounts' rule: unit chargeParameters.rounding.moneyRoundFormat, half up when chargeParameters.rounding.useRoundHalfUp is "Y".
his::Money RoundChargeMoney(his::Money amount);
// Insurance amounts: unit chargeParameters.insurance.moneyRoundFormat, the same choice of rule.
his::Money RoundInsuranceMoney(his::Money amount);
// RoundChargeMoney printed with two decimals ("12.30" in jiao).
QString FormatMoneyText(his::Money amount);
// To the fen (half away from zero) when chargeParameters.rounding.paramSswutscl is "Y", otherwise unchanged.
his::Money RoundMoneyIfSet(his::Money amount);
// Mode 0 half up (exact halves upwards), mode 1 up to the next step, at 0..4 decimal places
// (more places leave the amount as it is). Throws std::invalid_argument for any other mode.
his::Money RoundByMode(int mode, int places, his::Money value);
// The amount in Chinese capital numerals ("壹佰元零伍角整"); nothing above 9999999999999.99,
// where the caller tells the cashier MoneyOverflowText.
std::optional<QString> MoneyToChinese(his::Money amount);
inline constexpr const char* MoneyOverflowText = "金额溢出.";

// The trimmed text as a number ("." decimal point); blank or not a number gives 0.
double SafeStrToFloat(const QString& text);
double StrToFloatOrZero(const QString& text);
his::Money SafeStrToMoney(const QString& text);
int SafeStrToInt(const QString& text);
// An id an edit box holds: the whole number of the trimmed text ("12" or "12.0"); 0 for blank,
// for no number and for a number with a fraction.
qint64 SafeStrToId(const QString& text);

// Fill characters until the text is at least `length` GBK bytes long (a Chinese character counts two).
QString PadLeft(const QString& text, int length, QChar fill);
QString PadRight(const QString& text, int length, QChar fill);
// The text from its first digit on (empty without a digit).
QString TrimToFirstDigit(const QString& text);

} // namespace his::common
