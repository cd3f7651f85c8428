#pragma once

#include "server/tables/IncomeLines.h"

#include <QStringList>

namespace his::server {

// The department income summary's one aggregate over the lines tables::IncomeLines counts: their
// department (KS), column number (COL) and amount (JE), with the values it binds. The `summed`
// days (tables::IncomeDays) are read from their sums when the filter allows, the rest from the lines.
tables::Fragment deptIncomeSummaryQuery(const tables::IncomeLines::Filter& f, tables::IncomeLines::FeeKind kind, const QString& spread,
                                        const QStringList& summed = {});

} // namespace his::server
