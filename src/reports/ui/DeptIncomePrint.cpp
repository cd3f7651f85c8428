/*
 * Lays a result grid out on a print form and previews it, with PrintDeptIncomeReport building on
 * deptIncomeReport and that on layOutDeptIncomePrint.
 */
#include "DeptIncomePrint.h"

#include "platform/core/Text.h"
#include "platform/ui/Dialogs.h"
#include "printing/ui/GridData.h"
#include "printing/ui/GridReport.h"

#include <QTableView>

namespace his::reports {

void layOutDeptIncomePrint(printing::TfrmMZSF_PreviewSFRBB& form, const QTableView& grid, const QString& title,
                           const QString& period, const QString& footer)
{
    // The paper is set before the grid is laid out on it, and the pages are counted last, once the
    // rows are on the form.
    form.applyUserPageSetup();
    form.label(S("lblYY")).setText(period);
    form.label(S("QrlFooter")).setText(footer);
    printing::PrintDBGridEh(printing::gridOf(grid, printing::GridKind::Extended), form, title, S("QrbTitle"));
    form.countPages();
}

std::unique_ptr<printing::TfrmMZSF_MZKSSRFCBB_Print> deptIncomeReport(const QTableView& grid, const QString& title,
                                                                      const QString& period, const QString& footer)
{
    auto form = std::make_unique<printing::TfrmMZSF_MZKSSRFCBB_Print>();
    form->label(S("QRLabel8")).setText(QString());
    layOutDeptIncomePrint(*form, grid, title, period, footer);
    return form;
}

void PrintDeptIncomeReport(const QTableView& grid, const QString& title, const QString& period, const QString& footer, QWidget* parent)
{
    try {
        // The temporary owner keeps the form alive until preview returns and then deletes it. A
        // standard exception from the layout ends in the message too, not only one from the
        // preview.
        deptIncomeReport(grid, title, period, footer)->preview(parent);
    } catch (const std::exception&) {
        ui::message(parent, S("警告"), S("系统出现故障!请稍后重试!"), ui::Icon::Critical);
    }
}

} // namespace his::reports
