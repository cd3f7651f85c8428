#pragma once

#include "printing/ui/TfrmMZSF_PreviewSFRBB.h"

#include <memory>

class QTableView;
class QWidget;

namespace his::reports {

// A result grid laid out on a department-income print form: the user's paper, the period line,
// the footer, the grid's visible columns and rows under the title, the pages counted.
void layOutDeptIncomePrint(printing::TfrmMZSF_PreviewSFRBB& form, const QTableView& grid, const QString& title,
                           const QString& period, const QString& footer);

// PrintDeptIncomeReport's form: a new TfrmMZSF_MZKSSRFCBB_Print laid out from the grid with the
// unit label blank.
std::unique_ptr<printing::TfrmMZSF_MZKSSRFCBB_Print> deptIncomeReport(const QTableView& grid, const QString& title,
                                                                      const QString& period, const QString& footer);
// Previews it; a failure shows "系统出现故障!请稍后重试!".
void PrintDeptIncomeReport(const QTableView& grid, const QString& title, const QString& period, const QString& footer,
                           QWidget* parent = nullptr);

} // namespace his::reports
