#pragma once

#include "platform/db/Connection.h"

namespace his::test {

// How big a hospital's month is: the catalogue's items, the visits (a patient may come more
// than once) and the fee lines already charged, in bills of `linesPerBill` lines.
struct MonthSize {
    int items = 50000;
    int visits = 100000;
    int feeLines = 1000000;
    int linesPerBill = 20;
    int patients() const { return visits * 3 / 5 > 0 ? visits * 3 / 5 : 1; }
    int bills() const { return feeLines / linesPerBill; }
};

// The charge's fixed rows (account classes, fee class, invoice items, departments, payment
// modes, currency) and a month of charging over them (each visit with a charged prescription),
// every bill settled, paid in cash and invoiced from a used-up book of operator 1. Item i costs itemPrice(i); visit v is of patient
// patientOf(v) with registration number registrationNo(v). Deterministic; one save; the
// sequences continue after the month's ids. Seeds an empty database.
void generateMonth(db::Connection& c, const MonthSize& size);

Money itemPrice(qint64 item);
qint64 patientOf(qint64 visit, const MonthSize& size);
QString registrationNo(qint64 visit);
QString patientName(qint64 patient);

// An invoice book of the operator in use, numbered from `first` to `last` (six digits).
void addInvoiceBook(db::Connection& c, qint64 bookId, qint64 operatorId, int first, int last);

} // namespace his::test
