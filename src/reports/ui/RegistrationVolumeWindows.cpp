/*
 * Adds row drill-down, print labels and footers to the registration volume reports, all built on
 * ReportWindow. A double click turns the current row's label into a filter, as a department or a
 * doctor depending on the window, and opens the registration list for the statistic's dates. Print
 * code chooses its layout from the inputs of the last statistic, not from the option boxes as they
 * stand now. The workload report passes its grid and texts to the department income print instead.
 */
#include "RegistrationVolumeWindows.h"

#include "DeptIncomePrint.h"

#include "cashier/engine/RegistrationReport.h"
#include "cashier/ui/RegistrationReportWindows.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Guard.h"
#include "printing/ui/TfrmMZSF_PreviewSFRBB.h"
#include "reports/engine/RegistrationVolumes.h"
#include "session/LoginValues.h"
#include "widgets/ui/WindowHost.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTimeEdit>

namespace his::reports {

namespace {

// The list print's labels both windows fill alike: no amount, counts in "个".
void countPrintLabels(printing::TfrmMZSF_PreviewSFRBB& form)
{
    // Called before a window sets labels of its own, since it overwrites QRLabel8.
    form.label(S("qrlbHJJE00_L")).setText(QString());
    form.label(S("qrlbHJJE00_V")).setText(QString());
    form.label(S("QRLabel8")).setText(S("单位：个"));
}

} // namespace

void openRegistrationList(const cashier::RegistrationFilter& filter)
{
    auto* list = new cashier::TfrmMZSF_GHQK00_BB;
    // The list receives its filter before it is put on screen.
    list->ShowRegistrations(filter);
    widgets::showChildWindow(list);
}

// fill is a plain function pointer, so only lambdas without captures can be passed. It decides
// which filter field the label goes into.
void openRowRegistrations(const ReportWindow& w, void (*fill)(cashier::RegistrationFilter& f, const QString& label))
{
    const QModelIndex at = w.DBGridEh1->currentIndex();
    // Nothing opens without a result or a current row, or when the row lies beyond the result.
    if (!w.resultOpen() || !at.isValid() || at.row() >= w.result().rows.size())
        return;
    const QString label = w.result().rows[at.row()].str(u"GHRQ00").trimmed();
    // A blank label would open a list not narrowed to the clicked row.
    if (label.isEmpty())
        return;
    // The times take no part: whole days.
    cashier::RegistrationFilter f;
    // The dates come from the statistic, so the list covers the period behind the clicked count
    // even if the date fields have changed since.
    f.period.fromDate = w.statisticInputs().fromDate;
    f.period.toDate = w.statisticInputs().toDate;
    fill(f, label);
    openRegistrationList(f);
}

// ---- 门诊挂号科室统计 ------------------------------------------------------------------------

void TfrmMZSF_GHKS00_TJ0000::fillListPrint(printing::TfrmMZSF_PreviewSFRBB& form)
{
    countPrintLabels(form);
    form.label(S("lblSFY")).setText(session::gOperatorName);
}

// ---- 门诊挂号类别统计 ------------------------------------------------------------------------

TfrmMZSF_GHLBTJ::TfrmMZSF_GHLBTJ(const ReportDescription& description, QWidget* parent) : ReportWindow(description, parent)
{
    // The monthly option sits beside the period.
    if (QCheckBox* monthly = check(S(MonthlyOption))) {
        // Taken out first, so that indexOf() counts the row without it and the box lands directly
        // after the end time.
        queryRow->removeWidget(monthly);
        queryRow->insertWidget(queryRow->indexOf(edToTime) + 1, monthly);
    }
    connect(DBGridEh1, &QTableView::doubleClicked, this, [this] { ui::guard(this, [this] { DBGridEh1DblClick(); }); });
}

void TfrmMZSF_GHLBTJ::filterChanged(const QString& name)
{
    if (name != S(MonthlyOption))
        return;
    const bool monthly = check(S(MonthlyOption))->isChecked();
    QCheckBox* clerk = check(S(ClerkOption));
    // The label between the dates has no member of its own and is found by its text. Layout items
    // without a widget give null and are skipped.
    for (int i = 0; i < queryRow->count(); ++i)
        if (auto* l = qobject_cast<QLabel*>(queryRow->itemAt(i)->widget()); l && l->text() == S("至"))
            l->setVisible(!monthly);
    edFromTime->setVisible(!monthly);
    edToDate->setVisible(!monthly);
    edToTime->setVisible(!monthly);
    if (monthly) {
        // The start moves to the first of its month: 17 March becomes 1 March. Switching the
        // option off does not bring the old day back.
        const QDate d = edFromDate->date();
        edFromDate->setDate(QDate(d.year(), d.month(), 1));
        edFromDate->setFixedWidth(91);
        // Cleared before it is hidden, so that an option out of sight cannot still shape the
        // statistic.
        clerk->setChecked(false);
    } else {
        edFromDate->setFixedWidth(118);
    }
    clerk->setVisible(!monthly);
}

void TfrmMZSF_GHLBTJ::DBGridEh1DblClick()
{
    openRowRegistrations(*this, [](cashier::RegistrationFilter& f, const QString& department) { f.department = department; });
}

void TfrmMZSF_GHLBTJ::fillListPrint(printing::TfrmMZSF_PreviewSFRBB& form)
{
    countPrintLabels(form);
    // Outside the monthly layout only the shared labels change.
    if (!monthlyLayout(statisticInputs()))
        return;
    form.label(S("QRLabel8")).setText(S(" "));
    for (const char* name : {"QRLabel9", "lblSFY", "QRLabel10", "lblFHY"})
        form.label(S(name)).setText(QString());
    // Only the line elements leave the summary band; its other elements stay.
    std::erase_if(form.SummaryBand1().elements, [](const report::Element& e) { return std::holds_alternative<report::LineItem>(e); });
    form.label(S("QRLabel2")).setText(S("病案室"));
    form.label(S("QRSysData1")).setText(hisDb().serverNow().date().toString(S("yyyy-MM-dd")));
}

SplitTexts TfrmMZSF_GHLBTJ::specialTexts() const
{
    SplitTexts t = ReportWindow::specialTexts();
    const QDate today = hisDb().serverNow().date();
    // The monthly layout takes precedence over the hospital's own footer. In all other cases the
    // base footer stands.
    if (monthlyLayout(statisticInputs()))
        t.footer = QString(49, u' ') + S("病案室: ") + today.toString(S("yyyy.MM.dd"));
    else if (session::gHospitalId.trimmed() == u"970712")
        t.footer = S("分管领导:       科主任:       审核人:       制表人: ") + session::gOperatorName + S("   制表时间:")
                   + today.toString(S("yyyy-MM-dd"));
    return t;
}

// ---- 医生有效挂号统计 ------------------------------------------------------------------------

TfrmMZSF_ysyxghtj::TfrmMZSF_ysyxghtj(const ReportDescription& description, QWidget* parent) : ReportWindow(description, parent)
{
    connect(DBGridEh1, &QTableView::doubleClicked, this, [this] { ui::guard(this, [this] { DBGridEh1DblClick(); }); });
}

void TfrmMZSF_ysyxghtj::DBGridEh1DblClick()
{
    // The row is a doctor: his registrations, not a department of his name.
    openRowRegistrations(*this, [](cashier::RegistrationFilter& f, const QString& doctor) { f.doctor = doctor; });
}

void TfrmMZSF_ysyxghtj::fillListPrint(printing::TfrmMZSF_PreviewSFRBB& form)
{
    countPrintLabels(form);
    // Must follow countPrintLabels(), which has just set the unit to "个".
    form.label(S("QRLabel8")).setText(S("单位：人次"));
    form.label(S("lblSFY")).setText(session::gOperatorName);
}

SplitTexts TfrmMZSF_ysyxghtj::specialTexts() const
{
    SplitTexts t = ReportWindow::specialTexts();
    // Appended, so the base footer is kept in front of the unit.
    t.footer += S("单位：人次");
    return t;
}

// ---- 门诊医生部分工作量统计 ------------------------------------------------------------------

SplitTexts TfrmMZSF_MZYSBFGZLTJ::specialTexts() const
{
    SplitTexts t = ReportWindow::specialTexts();
    t.footer = S("统计人: ") + session::gOperatorName + S("   打印日期:") + hisDb().serverNow().date().toString(S("yyyy-MM-dd"));
    return t;
}

// Builds the form from the same grid and texts as BtnPrintClick() and hands it to the caller, who
// owns it.
std::unique_ptr<printing::TfrmMZSF_MZKSSRFCBB_Print> TfrmMZSF_MZYSBFGZLTJ::workloadPrintForm() const
{
    const SplitTexts t = specialTexts();
    return deptIncomeReport(*DBGridEh1, t.title, t.period, t.footer);
}

void TfrmMZSF_MZYSBFGZLTJ::BtnPrintClick()
{
    // Fetched once for all three texts, because each call asks the server for the date.
    const SplitTexts t = specialTexts();
    PrintDeptIncomeReport(*DBGridEh1, t.title, t.period, t.footer, this);
}

} // namespace his::reports
