/*
 * Prints and exports the income-share reports on top of ReportWindow. A print click goes through
 * sharePrintForm, which takes an empty band report from the derived class's makePrintForm and
 * fills it from the grid and the texts of specialTexts. The department window also takes its
 * description from a setup call and has an export button that follows the state of BtnPrint after
 * a query.
 */
#include "ShareWindows.h"

#include "DeptIncomePrint.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "printing/ui/GridData.h"
#include "printing/ui/GridReport.h"
#include "printing/ui/GridSheet.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "printing/ui/Widgets.h"
#include "reports/engine/ShareReports.h"
#include "session/LoginValues.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>

namespace his::reports {

TfrmMZSF_MZYSSRJJBB_Print::TfrmMZSF_MZYSSRJJBB_Print()
{
    report().documentName = S("门诊医生奖金收入分配报表");
}

ShareReportWindow::ShareReportWindow(const ReportDescription& d, QWidget* parent) : ReportWindow(d, parent)
{
    // Only the booking time is offered.
    if (QRadioButton* settled = radio(S("ckJSSJ")))
        settled->hide();
}

std::unique_ptr<printing::TfrmMZSF_PreviewSFRBB> ShareReportWindow::sharePrintForm()
{
    std::unique_ptr<printing::TfrmMZSF_PreviewSFRBB> form = makePrintForm();
    const SplitTexts t = specialTexts();
    layOutDeptIncomePrint(*form, *DBGridEh1, t.title, t.period, t.footer);
    return form;
}

void ShareReportWindow::BtnPrintClick()
{
    // An exception from filling or previewing ends here as a message box and does not travel on
    // into the event loop.
    try {
        sharePrintForm()->preview(this);
    } catch (const std::exception&) {
        ui::message(this, S("警告"), S("系统出现故障!请稍后重试!"), ui::Icon::Critical);
    }
}

TfrmMZSF_MZKSSRFCBB::TfrmMZSF_MZKSSRFCBB(const ReportDescription& d, QWidget* parent) : ShareReportWindow(d, parent)
{
    btnDCExcel = printing::namedButton(resultRow->parentWidget(), "btnDCExcel", "导出Excel(&L)");
    btnDCExcel->setToolTip(S("不受参数控制导出Excel"));
    btnDCExcel->setEnabled(false);
    // The index count() - 1 puts the button before the row's last item, which stays last.
    resultRow->insertWidget(resultRow->count() - 1, btnDCExcel);
    connect(btnDCExcel, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnDCExcelClick(); }); });
}

bool TfrmMZSF_MZKSSRFCBB::applySetup(const widgets::SetupCall& call)
{
    if (call.name != u"SetReportKind")
        return false;
    // The whole description is replaced, so the window title has to be set again from the new
    // caption.
    mutableDescription() = deptIncomeShare(call.argument);
    setWindowTitle(description().caption);
    return true;
}

void TfrmMZSF_MZKSSRFCBB::BtnQueryClick()
{
    ReportWindow::BtnQueryClick();
    // Must follow the base class's query, which runs before BtnPrint's state is copied.
    btnDCExcel->setEnabled(BtnPrint->isEnabled());
}

void TfrmMZSF_MZKSSRFCBB::btnDCExcelClick()
{
    const SplitTexts t = specialTexts();
    printing::PrintGridSheet(printing::sourceOf(*DBGridEh1, printing::GridKind::Extended), t.title, t.period, t.footer, {}, {}, {}, this);
}

std::unique_ptr<printing::TfrmMZSF_PreviewSFRBB> TfrmMZSF_MZKSSRFCBB::makePrintForm() const
{
    return std::make_unique<printing::TfrmMZSF_MZKSSRFCBB_Print>();
}

std::unique_ptr<printing::TfrmMZSF_PreviewSFRBB> TfrmMZSF_MZYSSRJJBB::makePrintForm() const
{
    return std::make_unique<TfrmMZSF_MZYSSRJJBB_Print>();
}

} // namespace his::reports
