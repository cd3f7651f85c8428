/*
 * Answers two questions from the operator list in SST_YGBHDY: whether an employee is on it, and
 * whether a patient has unprinted invoices booked by someone on it. The second runs one counting
 * query over two adjoining date ranges and folds both results into a single code.
 */
#include "SelfServiceOperators.h"

#include "platform/db/Connection.h"
#include "session/ChargeParameters.h"

namespace his::invoice {

bool IsSelfServiceOperator(db::Connection& db, qint64 employeeId)
{
    return db.queryValue(QStringLiteral("SELECT COUNT(*) FROM SST_YGBHDY WHERE YGBH00 = :id"), {{QStringLiteral("id"), employeeId}})
               .toInt() > 0;
}

int CheckSelfServiceUnprintedInvoices(db::Connection& db, qint64 patientId, const QDate& today)
{
    const QString list = session::chargeParameters.invoice.sstZzjsfy.trimmed();
    // Both parameters must allow the check; otherwise no query is run.
    if (list.isEmpty() || list == u"N" || list == u"0" || session::chargeParameters.invoice.fydjtszzjfp.trimmed() != u"Y")
        return 0;
    const QDate first(today.year(), today.month(), 1);
    // Dates are compared as yyyyMMdd text, and only the upper end can be left out of the range.
    const auto count = [&](const QDate& from, const QDate& to, bool toIncluded) {
        return db.queryValue(QStringLiteral("SELECT COUNT(*) FROM VW_SF_FP0000 f WHERE f.BRID00 = :br AND f.DYBZ00 = 'N' "
                                            "AND f.PJZT00 = '0' AND f.FPDYRQ >= :d1 AND f.FPDYRQ %1 :d2 "
                                            "AND f.CZYBH0 IN (SELECT YGBH00 FROM SST_YGBHDY)")
                                 .arg(toIncluded ? QStringLiteral("<=") : QStringLiteral("<")),
                             {{QStringLiteral("br"), patientId},
                              {QStringLiteral("d1"), from.toString(QStringLiteral("yyyyMMdd"))},
                              {QStringLiteral("d2"), to.toString(QStringLiteral("yyyyMMdd"))}})
                   .toInt();
    };
    const bool thisMonth = count(first, today, true) > 0;
    // The first of the month is excluded because the count above includes it. For 15 March 2024
    // the ranges are 20240301 to 20240315, and 20230301 up to but without 20240301.
    const bool before = count(first.addYears(-1), first, false) > 0;
    return thisMonth && before ? 3 : thisMonth ? 1 : before ? 2 : 0;
}

} // namespace his::invoice
