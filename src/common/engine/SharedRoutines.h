#pragma once

#include "platform/core/Money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// One-purpose routines of the charging module's routine library on "His_DB", used by the
// registration, card, invoice, cashier and charge windows. Database errors reach the caller
// unless a routine says otherwise.
namespace his::common {

// The text, or a single blank when it is blank: report labels print a blank instead of nothing.
QString SpaceIfBlank(const QString& text);

// The database's public-fee account check (SF_SF_CHECKGFZH); callers accept the account at 1.
int CheckPublicFeeAccount(const QString& feeClassName, const QString& accountNo);
// The insured person's birth date as the database works it out (SF_SF_YBCSRQ), at midnight.
QDateTime GetInsuranceBirthDate(const QString& personId, const QString& age);
// The certificate number the database keeps for the text (SF_SF_BRZJBH), given it trimmed.
QString GetPatientCertNo(const QString& text);
// The database's identity check (SF_SF_BRSFZJY) of a certificate number against the birth date
// ("YYYYMMDD") and sex; empty when it passes, and always empty unless chargeParameters.patients.phoneNumberCheck is
// "R", "W", "E" or "Q".
QString ValidatePatientIdentity(const QString& certNo, const QString& birthYmd, const QString& sex);
// The operator's current serial of the receipt type (SF_ZY_GETPJXH).
QString GetReceiptSerialNo(qint64 receiptTypeId, qint64 operatorId);

// The deposit figure of a settlement's patient followed by "元": kind "0" the sum of his deposit
// payments, kind "1" his deposit account's balance. No figure gives "0元"; any database error
// (an unknown kind included) gives "-1元".
QString GetSettlementDepositText(const QString& settlementNo, const QString& kind);

// The weekday as the hand-in times table stores it: "星期一" .. "星期日", the way a
// Chinese-language database server writes a date's day name.
QString WeekdayName(const QDate& date);
// The outpatient automatic hand-in time of the date's weekday, found by its number (1 Monday to
// 7), whatever language the day's name was written in; a null time without a row.
// Throws std::invalid_argument when the stored time is not "HH:MM:SS".
QTime HandInTimeOfDay(const QDate& date);


} // namespace his::common
