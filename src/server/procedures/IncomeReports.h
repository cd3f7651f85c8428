#pragma once

#include "server/tables/IncomeLines.h"

namespace his::server {

// The department income summary's one aggregate over the lines tables::IncomeLines counts: their
// department (KS), column number (COL) and amount (JE), with the values it binds.
tables::Fragment deptIncomeSummaryQuery(const tables::IncomeLines::Filter& f, tables::IncomeLines::FeeKind kind, const QString& spread);

} // namespace his::server
