#pragma once

#include "platform/core/Money.h"

#include <QString>

namespace his::db {
class Connection;
}

// Small look-ups of the charging, deposit, card and registration windows on "His_DB".
// Database errors reach the caller.
namespace his::common {

// Deposit balance of the patient with that record number less the card fee the deposit just set
// aside; "0" when no patient has it, a single blank when the patient has no deposit account.
QString GetBalanceByRecordNo(const QString& recordNo, const his::Money& cardFeeAside = {});
// Deposit-account balance; "0" for a blank id or without an account.
QString GetAccountBalance(const QString& patientId);
// The balance the invoices print, from the database function SF_SF_GETJZSBRYE.
QString GetInvoiceAccountBalance(const QString& patientId);
// Deposit payments up to and including the moment ("YYYYMMDD" + time); only positive ones
// when chargeParameters.common.qsjdyjjzelb is not 0. "0" for a blank id.
QString GetDepositTotalUntil(const QString& patientId, const QString& moment);
// By scheme name, else by sub-centre name; empty when neither is known.
QString GetInsuranceClassCode(const QString& name);
QString GetRuralCoopFlag(const QString& name);
// The current number of the operator's receipt book in use of that type (PJLXBM: "0" registration
// slips, "1" invoices, "2" and "7" deposit slips), "0" without one.
QString GetCurrentReceiptNo(db::Connection& db, const QString& bookType, qint64 operatorId);
// Receipt serial of the settlement that the receipt's settlement reverses; empty when there is none.
QString GetReversedReceiptSerial(qint64 receiptNo);
// "上午" 07:00-11:59, "午间" to 14:29, "下午" to 17:29, "夜诊" to 20:59, otherwise empty.
QString GetTimePeriodName(const QString& hhmm);
// A registration's consultation slot and its queue text on the slip.
struct RegistrationQueue {
    QString slot;    // "08:30至09:00"; empty without a slot
    QString queue;   // "(上午优00012)"; empty without a queue number
};
RegistrationQueue GetRegistrationQueue(const QString& registrationNo);
// The same on the caller's connection (a station of its own, not "His_DB").
RegistrationQueue GetRegistrationQueue(db::Connection& db, const QString& registrationNo);
// The serial of a patient's public-expense cost list.
struct PublicMedicalSerial {
    QString serial;                       // empty at a site that keeps no list
    QString isNew = QStringLiteral("0");  // "1" when the serial was just made
};
// The operator's open cost list of the patient, or a new serial: today, the login name, three digits.
PublicMedicalSerial PreparePublicMedicalSerial(qint64 patientId);

} // namespace his::common
