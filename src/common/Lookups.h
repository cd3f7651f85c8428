#pragma once

#include "platform/core/Money.h"

#include <QString>

namespace his::db {
class Connection;
}

// Small look-ups of the charging, deposit, card and registration windows on "His_DB".
// Database errors reach the caller.
namespace his::common {

extern his::Money gCardFormAmount;          // an amount the card windows keep aside
extern QString gPublicMedicalSerial;        // serial of the public-expense cost list
extern QString gPublicMedicalSerialIsNew;   // "1" when the serial was just made
void resetLookupValues();

// Deposit balance of the patient with that record number less gCardFormAmount; "0" when no
// patient has it, a single blank when the patient has no deposit account.
QString GetBalanceByRecordNo(const QString& recordNo);
// Deposit-account balance; "0" for a blank id or without an account.
QString GetAccountBalance(const QString& patientId);
// The balance the invoices print, from the database function SF_SF_GETJZSBRYE.
QString GetInvoiceAccountBalance(const QString& patientId);
// Deposit payments up to and including the moment ("YYYYMMDD" + time); only positive ones
// when gParamQsjdyjjzelb is not 0. "0" for a blank id.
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
// The operator's open cost list of the patient, or a new serial: today, the login name, three digits.
void PreparePublicMedicalSerial(qint64 patientId);

} // namespace his::common
