#pragma once

#include "platform/core/Money.h"
#include "platform/db/ResultSet.h"

#include <QDate>
#include <QString>

namespace his::db {
class Connection;
}

// The read-only lists of the patient accounts: one patient's accounts, payments and fee documents
// (the account details window) and every outpatient account's balance (the balance query).
namespace his::accounts {

// The four pages of the account details, newest first.
db::ResultSet PatientAccountRows(db::Connection& db, qint64 patientId);
db::ResultSet PatientPaymentRows(db::Connection& db, qint64 patientId);
db::ResultSet PatientDocumentRows(db::Connection& db, qint64 patientId, bool settled);
db::ResultSet DocumentLineRows(db::Connection& db, qint64 documentNo);

// The sum of a money column of fetched rows.
Money ColumnSum(const db::ResultSet& rows, const QString& field);

// The balance query's filters; blank ones are left out.
struct BalanceFilter {
    QString recordNo, cardNo, name, feeClass;
    bool byOpenDate = false;
    QDate openedFrom, openedTo;
};
db::ResultSet AccountBalanceRows(db::Connection& db, const BalanceFilter& f);
// The earliest payment day, the balance query's first opening date; today when there is none.
QDate FirstPaymentDay(db::Connection& db);

// The fee query's search: blank values are left out; the range is always applied, each bound the
// date followed directly by the time.
struct FeeSearch {
    QString cardNo, recordNo, registrationNo, name;
    QString fromDate, toDate, fromTime, toTime;   // "YYYYMMDD", "HH:NN:SS"
};
// Its three lists: the registrations, the fee bills and the payments into the accounts.
struct FeeLists {
    db::ResultSet registrations, bills, payments;
};
FeeLists RunFeeQuery(db::Connection& db, const FeeSearch& s);
// The lines of one bill, each with its ordering doctor where there is one.
db::ResultSet FeeBillLines(db::Connection& db, qint64 documentNo);

} // namespace his::accounts
