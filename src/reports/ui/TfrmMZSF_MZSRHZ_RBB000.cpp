/*
 * Adds a button to the shared report window and replaces its print with a separate income form,
 * filled from the open result and then previewed.
 */
#include "TfrmMZSF_MZSRHZ_RBB000.h"

#include "platform/core/Text.h"
#include "platform/ui/Dialogs.h"
#include "printing/ui/TfrmMZSF_MZSRHZ_previewRBB.h"
#include "session/LoginValues.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace his::reports {

TfrmMZSF_MZSRHZ_RBB000::TfrmMZSF_MZSRHZ_RBB000(const ReportDescription& d, QWidget* parent) : ReportWindow(d, parent)
{
    btnCWJK = new QPushButton(S("生成财务软件接口"), this);
    btnCWJK->setObjectName(S("btnCWJK"));
    btnCWJK->setEnabled(false);
    resultRow->addWidget(btnCWJK);
}

std::unique_ptr<printing::TfrmMZSF_MZSRHZ_previewRBB> TfrmMZSF_MZSRHZ_RBB000::incomePrintForm()
{
    auto form = std::make_unique<printing::TfrmMZSF_MZSRHZ_previewRBB>();
    // The page setup comes before countPages, since the number of pages depends on it.
    form->applyUserPageSetup();
    form->label(S("qrlbHJJE00_L")).setText(QString());
    form->label(S("qrlbHJJE00_V")).setText(QString());
    form->label(S("QRLabel1")).setText(printTitle());
    form->label(S("lblSFY")).setText(session::gOperatorName);
    form->label(S("lblYY")).setText(periodLine(statisticInputs()));
    // The rows must be in the form before its pages are counted.
    form->setQuery1(result().rows);
    form->countPages();
    return form;
}

void TfrmMZSF_MZSRHZ_RBB000::BtnPrintClick()
{
    // Without an open result there are no rows to print, so the click does nothing.
    if (!resultOpen())
        return;
    try {
        // The temporary form lives only until this statement ends.
        incomePrintForm()->preview(this);
    } catch (const std::exception&) {
        ui::message(this, S("警告"), S("系统出现故障!请稍后重试!"), ui::Icon::Critical);
    }
}

} // namespace his::reports
