#pragma once

#include "platform/db/ResultSet.h"
#include "platform/report/Page.h"
#include "platform/report/Template.h"
#include "slips/engine/ReportCentre.h"

namespace his::slips {

// The pages of an integrated report: its layout (a print template of the program's format with
// bands, docs/templates.md) over the report's rows and its parameter data. A layout that is not
// a template throws ReportError and nothing is shown; an empty one lists the columns.
report::Document buildReportDocument(const QString& layout, const QString& title, const db::ResultSet& rows,
                                     const ReportParamRow& params);
// The same over a template already read (and filled by name).
report::Document buildReportDocument(const report::Template& layout, const QString& title, const db::ResultSet& rows,
                                     const ReportParamRow& params);

} // namespace his::slips
