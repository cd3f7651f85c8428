/*
 * Adapts several report windows to their reports: the labels of a list print, the summed columns,
 * the printed footer, the keyboard path and the checks before a query. The overrides do their own
 * step and, for queries and print texts, rely on the ReportWindow method for the rest.
 */
#include "DoctorWorkloadWindows.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "printing/ui/TfrmMZSF_PreviewSFRBB.h"
#include "reports/engine/DoctorWorkloads.h"
#include "session/LoginValues.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

namespace his::reports {

void TfrmMZSF_ysdnsyqktj::fillListPrint(printing::TfrmMZSF_PreviewSFRBB& form)
{
    // The form's two total labels are blanked and its unit becomes pieces.
    form.label(S("qrlbHJJE00_L")).setText(QString());
    form.label(S("qrlbHJJE00_V")).setText(QString());
    form.label(S("QRLabel8")).setText(S("单位：个"));
}

TfrmMZSF_YSGZL0::TfrmMZSF_YSGZL0(const ReportDescription& description, QWidget* parent) : ReportWindow(description, parent)
{
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrmMZSF_YSGZL0::BtnQueryClick()
{
    // The new rule's prescription column holds a note, not a number.
    QStringList sums{S("CYCFS0"), S("LZJE00"), S("SDJE00")};
    if (!tcmNewRule(inputs()))
        sums.insert(1, S("XMHJ00"));
    // The sums must be set before the base query runs. Without the new rule they are CYCFS0,
    // XMHJ00, LZJE00, SDJE00; with it XMHJ00 is left out.
    mutableDescription().footerSums = sums;
    ReportWindow::BtnQueryClick();
}

SplitTexts TfrmMZSF_YSGZL0::specialTexts() const
{
    SplitTexts t = ReportWindow::specialTexts();
    // The date comes from the database server, so a wrong clock on this computer does not reach
    // the sheet.
    t.footer = S("制表人:") + session::gOperatorName + QString(14, u' ') + S("制表时间:") +
               hisDb().serverNow().date().toString(S("yyyy-MM-dd"));
    return t;
}

TFrmMZSF_YYQKB::TFrmMZSF_YYQKB(const ReportDescription& description, QWidget* parent) : ReportWindow(description, parent)
{
    setWindowState(windowState() | Qt::WindowMaximized);
    edFromDate->installEventFilter(this);
    edToDate->installEventFilter(this);
}

bool TFrmMZSF_YYQKB::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter walks from the first day to the last day and on to the query button. Returning
            // true consumes the key, so the date edit does not handle it as well.
            if (watched == edFromDate)
                edToDate->setFocus();
            else if (watched == edToDate)
                BtnQuery->setFocus();
            else
                return ReportWindow::eventFilter(watched, event);
            return true;
        }
    }
    return ReportWindow::eventFilter(watched, event);
}

void TFrmMZSF_YYQKB::afterShow()
{
    edFromDate->setFocus();
}

void TFrmMZSF_YYQKB::filterChanged(const QString&)
{
    // Printing is switched off on a filter change, so a sheet cannot pair the new choice with rows
    // of the earlier query.
    btnTSPrint->setEnabled(false);
}

void TFrmMZSF_YYQKB::BtnQueryClick()
{
    if (!radio(S(SystemOption))->isChecked()) {
        ui::message(this, S("提示"), S("住院系统查询尚未定义,待开发完毕后可去除此提示！"), ui::Icon::Information);
        radio(S(SystemOption))->setChecked(true);
        return;
    }
    // Equal days pass, so a single day can be queried; a reversed period returns before the base
    // query.
    if (edToDate->date() < edFromDate->date()) {
        ui::message(this, S("提示"), S("查询开始日期不能大于结束日期!"), ui::Icon::Information);
        edFromDate->setFocus();
        return;
    }
    ReportWindow::BtnQueryClick();
}

SplitTexts TFrmMZSF_YYQKB::specialTexts() const
{
    SplitTexts t = ReportWindow::specialTexts();
    t.footer = S("审核:             制表人: ") + session::gOperatorName + S("        打印日期:") +
               hisDb().serverNow().date().toString(S("yyyy-MM-dd"));
    return t;
}

} // namespace his::reports
