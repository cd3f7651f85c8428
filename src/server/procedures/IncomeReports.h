#pragma once

#include <QString>

namespace his::server {

// The department income summary's one aggregate over the period's fee lines: its department
// (KS), column number (COL) and amount in fen (FEN); binds :d1, :d2, :m1, :m2 and, when asked,
// :ksmc and :yyid. `amount` is one of the line's amount columns (m.HJJE00, m.ZFJE00, ...).
QString deptIncomeSummaryQuery(const QString& paymentClass, const QString& amount, const QString& timeBasis, const QString& spread,
                               bool byDepartment, bool byBranch);

} // namespace his::server
