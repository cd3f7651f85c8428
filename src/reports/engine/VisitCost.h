#pragma once

#include "ReportDescription.h"

#include <optional>

namespace his::reports {

// The four cost-per-visit windows: by doctor or by department, year on year or period on period.
enum class VisitCostKind { DoctorYear, DoctorPrevious, DeptYear, DeptPrevious };
const ReportDescription& visitCostReport(VisitCostKind kind);
// The doctor year-on-year read, by doctor or by doctor group.
QString doctorVisitCostSql(bool byGroup);

// Whether the grid shows a row: in the department windows only rows of the chosen branch ("0"
// all; the total row belongs to none), and with a growth floor only rows whose cost-per-visit
// growth (RJZZBL) reaches it.
bool visitCostKeeps(VisitCostKind kind, const db::Row& row, const QString& branch, const std::optional<double>& minGrowth);
// The growth edit's text as a number; nothing for a text that is not one.
std::optional<double> growthFloor(const QString& text);

struct VisitCostTexts {
    QString title, subtitle, footer;
};
// What "打印(&T)" hands to the sheet: the title, the period and patient class (and, by
// department, the basis), the signatures.
VisitCostTexts visitCostTexts(VisitCostKind kind, const ReportInputs& in, const QString& operatorName, const QDate& today);

} // namespace his::reports
