/*
 * Adds to the common report window what the closing reports need of their own: criteria that
 * depend on each other, print buttons that go off when a criterion changes, default cut-off times
 * and special printouts. The base class calls the overridden hooks, and filterChanged receives the
 * name of the control that changed. Lists are refilled with their signals blocked, so one change
 * does not set off another. Prints take their figures from the result and their operator and
 * hospital names from the login values.
 */
#include "ClosingReportWindows.h"

#include "common/engine/MoneyConversions.h"
#include "common/ui/SharedWindowRoutines.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "printing/ui/GridFilter.h"
#include "printing/ui/GridReport.h"
#include "printing/ui/GridTools.h"
#include "printing/ui/TfrmMZSF_PreviewSFRBB.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "printing/ui/Widgets.h"
#include "session/LoginValues.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimeEdit>

namespace his::closing {

namespace {

// Refills a value list with `entries`, the first chosen, without telling the window.
void refill(QComboBox* c, const std::vector<reports::FilterEntry>& entries)
{
    // A description need not have the list, so a missing one is simply left alone.
    if (!c)
        return;
    // Clearing and adding move the current index, which would otherwise signal a change for each
    // intermediate state. The blocker lasts to the end of the function and so covers the final
    // choice as well.
    const QSignalBlocker quiet(c);
    c->clear();
    for (const reports::FilterEntry& e : entries)
        c->addItem(e.text, e.value);
    c->setCurrentIndex(0);
}

// The print buttons go off with the result, as a changed criterion leaves nothing to print.
void disablePrints(reports::ReportWindow& w)
{
    // Either button may be absent from a window.
    for (QPushButton* b : {w.BtnPrint, w.btnTSPrint})
        if (b)
            b->setEnabled(false);
}

// A change of the period's pickers turns the print buttons off.
void printsFollowPeriod(reports::ReportWindow& w)
{
    // The window is also the context object of the connections, so they end with it and the
    // captured reference is not used afterwards.
    const auto off = [&w] { disablePrints(w); };
    QObject::connect(w.edFromDate, &QDateEdit::dateChanged, &w, off);
    QObject::connect(w.edToDate, &QDateEdit::dateChanged, &w, off);
    QObject::connect(w.edFromTime, &QTimeEdit::timeChanged, &w, off);
    QObject::connect(w.edToTime, &QTimeEdit::timeChanged, &w, off);
}

} // namespace

// ---- the charge distribution

TfrmMZSF_SFYMX0_BB::TfrmMZSF_SFYMX0_BB(const reports::ReportDescription& d, QWidget* parent) : ReportWindow(d, parent)
{
    // Only an editable list has a line edit to connect to. Enter in the cashier's name then fills
    // in the department.
    if (QComboBox* cashier = combo(S("edCZY000")); cashier && cashier->lineEdit())
        connect(cashier->lineEdit(), &QLineEdit::returnPressed, this, [this] { ui::guard(this, [this] { takeCashiersDepartment(); }); });
    printsFollowPeriod(*this);
}

void TfrmMZSF_SFYMX0_BB::afterShow()
{
    // Passing this name runs the branches for the radio buttons once, so the class list, the
    // enabled state and the item list fit the initial choice.
    filterChanged(S("ckSFRQ00"));
}

void TfrmMZSF_SFYMX0_BB::filterChanged(const QString& name)
{
    if (name == u"edCZY000" || name == u"edZFLBMC" || name == u"edZXKSMC" || name == u"ckSFRQ00")
        disablePrints(*this);
    if (name == u"ckSFRQ00" || name == u"RadioButton2") {
        // The hand-in choice works with ckFPXM only: that button is checked first and ckHSXM is
        // then disabled, so the disabled one is not left as the choice.
        const bool byHandIn = radio(S("RadioButton2"))->isChecked();
        if (byHandIn)
            radio(S("ckFPXM"))->setChecked(true);
        radio(S("ckHSXM"))->setEnabled(!byHandIn);
        // Three texts are needed here; their places 0 to 2 become the values "0" to "2".
        const QStringList texts = spreadClassTexts(byHandIn);
        refill(combo(S("edZFLBMC")), {{texts[0], S("0")}, {texts[1], S("1")}, {texts[2], S("2")}});
        // The open result was made under the former choice and no longer fits the criteria.
        closeResult();
    }
    // Stands after the block above because that block may have moved the choice to ckFPXM; the
    // item list shows only while ckHSXM is checked.
    if (name == u"ckSFRQ00" || name == u"RadioButton2" || name == u"ckFPXM" || name == u"ckHSXM")
        combo(S("edHSXM00"))->setVisible(radio(S("ckHSXM"))->isChecked());
    if (name == u"edYYJC00") {
        // A branch limits the department list to its departments; "全 部" keeps the last limit.
        QComboBox* branch = combo(S("edYYJC00"));
        if (branch->currentIndex() <= 0)
            return;
        // The department's name serves as both text and value, and the entry for all departments
        // comes first.
        std::vector<reports::FilterEntry> depts{{S("所有科室"), S("所有科室")}};
        for (const db::Row& r : hisDb().query(S("SELECT BMMC00 FROM BM_BMBM00 WHERE YYID00 = :yy ORDER BY BMBH00"),
                                              {{S("yy"), branch->currentData().toString()}}))
            depts.push_back({r.str(u"BMMC00").trimmed(), r.str(u"BMMC00").trimmed()});
        refill(combo(S("edZXKSMC")), depts);
    }
}

void TfrmMZSF_SFYMX0_BB::takeCashiersDepartment()
{
    const QString who = combo(S("edCZY000"))->currentText().trimmed();
    if (who.isEmpty())
        return;
    // Of several rows for one name, the lowest XKH000 decides. Without a row the department stays
    // as it is.
    const db::ResultSet r = hisDb().query(S("SELECT BMMC00 FROM VW_SF_YGBM00 WHERE ZWXM00 = :xm ORDER BY XKH000"), {{S("xm"), who}});
    if (!r.empty())
        combo(S("edZXKSMC"))->setEditText(r.first().str(u"BMMC00").trimmed());
}

void TfrmMZSF_SFYMX0_BB::fillListPrint(printing::TfrmMZSF_PreviewSFRBB& form)
{
    form.label(S("lblSFY")).setText(session::gOperatorName);
}

// ---- the unsettled fees

UnsettledFeeWindow::UnsettledFeeWindow(const reports::ReportDescription& d, QWidget* parent) : ReportWindow(d, parent)
{
    if (d.gridFilter) {
        BtnFilter = printing::namedButton(resultRow->parentWidget(), "BtnFilter", "过滤(&F)");
        btnShowAll = printing::namedButton(resultRow->parentWidget(), "btnShow", "取消过滤(&O)");
        // Both go in before the row's last item, so the order becomes filter, show all, last item.
        resultRow->insertWidget(resultRow->count() - 1, BtnFilter);
        resultRow->insertWidget(resultRow->count() - 1, btnShowAll);
        connect(BtnFilter, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { DbGridEhFilter1->ShowFilterDialog(); }); });
        connect(btnShowAll, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { DbGridEhFilter1->ClearFilter(); }); });
    }
    // A new date may have another cut-off time, so the time is looked up again on each change.
    connect(edFromDate, &QDateEdit::dateChanged, this, [this] { ui::guard(this, [this] { takeCutOff(); }); });
    printsFollowPeriod(*this);
}

// Sets the time picker to the cut-off found for the chosen date. A cut-off at 17:30 sets 17:30;
// the zero date or a time of midnight leaves the picker as it stands.
void UnsettledFeeWindow::takeCutOff()
{
    const QDateTime cutOff = common::GetAutoHandInTime(edFromDate);
    if (cutOff != common::ZeroDateTime() && cutOff.time() > QTime(0, 0))
        edFromTime->setTime(cutOff.time());
}

void UnsettledFeeWindow::afterShow()
{
    // Without the blocker, setting the date would call takeCutOff at once, before the default time
    // is set and the table is asked whether there are cut-offs.
    const QSignalBlocker quiet(edFromDate);
    edFromDate->setDate(hisDb().serverNow().date());
    // The end of the day is the default; a cut-off found below replaces it, so this has to come
    // first.
    edFromTime->setTime(QTime(23, 59, 59));
    if (hisDb().queryValue(S("select count(*) from XT_MRJKSJ where mzzybz = '1'")).toInt() > 0)
        takeCutOff();
    BtnQuery->setFocus();
}

void UnsettledFeeWindow::afterStatistic()
{
    printing::AutoFitGridColumns(*DBGridEh1);
}

void UnsettledFeeWindow::BtnPrintClick()
{
    // Prints the extended grid directly, with the signature line from unsettledFooter beneath it;
    // that line's date is the server's, not the workstation's.
    printing::PrintGridSheet(printing::sourceOf(*DBGridEh1, printing::GridKind::Extended), printTitle(), printPeriod(),
                             unsettledFooter(session::gOperatorName, hisDb().serverNow().date()), {}, {}, {}, this);
}

// ---- the income classification summary

TfrmMZSF_SRFLHZ_TJ0000::TfrmMZSF_SRFLHZ_TJ0000(const reports::ReportDescription& d, QWidget* parent) : ReportWindow(d, parent)
{
    printsFollowPeriod(*this);
}

void TfrmMZSF_SRFLHZ_TJ0000::filterChanged(const QString& name)
{
    if (name == u"edCZY000" || name == u"edTJLBMC")
        disablePrints(*this);
}

void TfrmMZSF_SRFLHZ_TJ0000::BtnQueryClick()
{
    QComboBox* category = combo(S("edTJLBMC"));
    // A category of blanks is refused here, and the focus goes back to its list; otherwise the
    // common query runs.
    if (category->currentText().trimmed().isEmpty()) {
        ui::message(this, S("系统提示"), S("请先输入统计类别的名称后再进行统计!"), ui::Icon::Question);
        category->setFocus();
        return;
    }
    ReportWindow::BtnQueryClick();
}

void TfrmMZSF_SRFLHZ_TJ0000::fillListPrint(printing::TfrmMZSF_PreviewSFRBB& form)
{
    form.label(S("lblSFY")).setText(session::gOperatorName);
}

// ---- the income by patient class

void TfrmMZSF_BRLBSRTJB::filterChanged(const QString& name)
{
    // The patient classes depend on the fee class, so a new fee class replaces the list and
    // chooses its first entry.
    if (name == u"exbBRFB")
        refill(combo(S("exbBRLB")), patientClassesOf(hisDb(), combo(S("exbBRFB"))->currentData().toString()));
}

void TfrmMZSF_BRLBSRTJB::BtnQueryClick()
{
    // The list can be without a choice, and then no statistic is started.
    if (combo(S("exbBRLB"))->currentText().trimmed().isEmpty()) {
        ui::message(this, S("提示"), S("没有对应的病人类别! "), ui::Icon::Information);
        return;
    }
    ReportWindow::BtnQueryClick();
}

// Fills the print form in steps: the page setup, the three labels, the grid and last the page
// count, which needs the grid in place. The caller owns the form.
std::unique_ptr<printing::TfrmMZSF_PreviewSFRBB> TfrmMZSF_BRLBSRTJB::patientClassPrintForm()
{
    auto form = std::make_unique<printing::TfrmMZSF_MZKSSRFCBB_Print>();
    form->applyUserPageSetup();
    // The labels are written from the statistic's inputs, not read from the controls again.
    const reports::ReportInputs& in = statisticInputs();
    const QDate today = hisDb().serverNow().date();
    form->label(S("lblYY")).setText(S("病人性质：") + in.text(S("exbBRLB")) + patientClassStateText(patientClassState(in)) + S("  ") +
                                    reports::periodLine(in));
    form->label(S("QRLabel1")).setText(S("制表人: ") + session::gOperatorName + S("      ") + session::gHospitalShortName +
                                       S("      打印日期:") + today.toString(S("yyyy-MM-dd")));
    // The total comes from row "99" of the result and is written in Chinese capitals; if the
    // conversion gives nothing, only the label's own words remain.
    form->label(S("QrlFooter")).setText(S("合计(大写)：") + common::MoneyToChinese(patientClassTotal(result())).value_or(QString()));
    printing::PrintDBGridEh(printing::gridOf(*DBGridEh1, printing::GridKind::Extended), *form,
                            windowTitle() + u'(' + in.text(S("exbBRFB")) + u')', S("QrbTitle"));
    form->countPages();
    return form;
}

void TfrmMZSF_BRLBSRTJB::BtnPrintClick()
{
    try {
        // The form lives until preview returns. A failure while it is built or shown ends in the
        // one message below.
        patientClassPrintForm()->preview(this);
    } catch (const std::exception&) {
        ui::message(this, S("警告"), S("系统出现故障!请稍后重试!"), ui::Icon::Critical);
    }
}

void TfrmMZSF_BRLBSRTJB::btnTSPrintClick()
{
    // Without an open result there is nothing to print, and the click does nothing.
    if (!resultOpen())
        return;
    ReportWindow::btnTSPrintClick();
}

} // namespace his::closing
