/*
 * Two report windows for department income share one print path: printDeptItems() counts the
 * titles of splitSource() and either asks the window to lay out a split sheet or prints the grid
 * as one sheet. The window passes its layout in as a callback, which runs only when the split is
 * chosen. Before a statistic, filterChanged() keeps the dependent item picker in step with the
 * level in edJBMC00. After it, afterStatistic() adjusts the grid that the prints then read. The
 * split limits come from session::chargeParameters at the moment of printing.
 */
#include "DeptItemIncomeWindows.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "printing/ui/GridLayouts.h"
#include "printing/ui/GridTools.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace his::closing {

namespace {

// The split print or the sheet print of a department income window.
void printDeptItems(reports::ReportWindow& w, bool reduced, const std::function<bool(printing::GridSheet&)>& layOut)
{
    const QDate today = hisDb().serverNow().date();
    const int shown = int(w.splitSource().titles.size());
    // Only the text "N" turns splitting off; any other setting, an empty one included, leaves it
    // to the column count. The limit itself already splits: with subReportSplitColumns at 8, eight
    // titles split and seven go to the plain sheet.
    if (session::chargeParameters.lists.subReportSplit.trimmed() != u"N" && shown >= session::chargeParameters.lists.subReportSplitColumns) {
        printing::GridSheet sheet;
        // A failed layout ends the print here; it does not fall through to the plain sheet.
        if (!layOut(sheet)) {
            ui::message(&w, S("提示"), S("拆分打印失败!"), ui::Icon::Question);
            return;
        }
        printing::TfrmPrintGrid window(&w);
        window.setPreparedSheet(std::move(sheet), w.printTitle());
        ui::runModal(window);
        return;
    }
    Q_UNUSED(reduced)
    printing::PrintGridSheet(printing::sourceOf(*w.DBGridEh1, printing::GridKind::Extended), w.printTitle(),
                             reports::periodLine(w.statisticInputs()), deptItemPrintFooter(today), {}, {}, {}, &w);
}

reports::SplitTexts splitTexts(const reports::ReportWindow& w, bool reduced)
{
    reports::SplitTexts t;
    t.title = reduced ? session::gHospitalShortName + S("门诊科室收入报表") : w.printTitle();
    t.period = reports::periodLine(w.statisticInputs());
    t.footer = deptItemSplitFooter(hisDb().serverNow().date());
    return t;
}

} // namespace

// ---- the full window

TFrmZYSF_KSHSXMSR::TFrmZYSF_KSHSXMSR(const reports::ReportDescription& d, QWidget* parent) : ReportWindow(d, parent)
{
    P_ts = new QLabel(this);
    P_ts->setObjectName(S("P_ts"));
    // The cast relies on the base window having installed a QVBoxLayout; with another layout type
    // it would be undefined behaviour. addWidget() appends, so the line lands below what the base
    // has placed.
    static_cast<QVBoxLayout*>(layout())->addWidget(P_ts);
}

void TFrmZYSF_KSHSXMSR::afterShow()
{
    // Applied by hand once, so the item picker matches the preset level before the user changes
    // anything.
    filterChanged(S("edJBMC00"));
    BtnQuery->setFocus();
}

// Level "0" disables the item picker and hides its label, while the picker itself stays in place.
// A change of edYYJC00 closes the result instead.
void TFrmZYSF_KSHSXMSR::filterChanged(const QString& name)
{
    if (name == u"edJBMC00") {
        const bool byAccounting = combo(S("edJBMC00"))->currentData().toString() != u"0";
        combo(S("ExpandComboBox2"))->setEnabled(byAccounting);
        if (QLabel* l = labelOf(S("ExpandComboBox2")))
            l->setVisible(byAccounting);
    } else if (name == u"edYYJC00") {
        closeResult();
    }
}

void TFrmZYSF_KSHSXMSR::afterStatistic()
{
    printing::AutoFitGridColumns(*DBGridEh1);
    P_ts->setText(deptIncomeLine(hisDb(), statisticInputs(), statisticInputs().value(S("ECB_brlb"))).text());
}

// The same test as in printDeptItems(); the two must change together, or this answer stops
// matching what the print does.
bool TFrmZYSF_KSHSXMSR::splits() const
{
    return session::chargeParameters.lists.subReportSplit.trimmed() != u"N" && int(splitSource().titles.size()) >= session::chargeParameters.lists.subReportSplitColumns;
}

bool TFrmZYSF_KSHSXMSR::layOutDeptSplit(printing::GridSheet& sheet) const
{
    // Taken once, so that the column groups are computed from the same titles that the sheet is
    // laid out with.
    const reports::SplitSource source = splitSource();
    return reports::SplitPrintSheet(sheet, source, splitTexts(*this, false), session::chargeParameters.lists.subReportSplitRows, session::chargeParameters.lists.subReportSplitColumns,
                                    deptSplitColumnGroups(int(source.titles.size()), session::chargeParameters.lists.subReportSplitColumns, false));
}

void TFrmZYSF_KSHSXMSR::BtnPrintClick()
{
    printDeptItems(*this, false, [this](printing::GridSheet& s) { return layOutDeptSplit(s); });
}

void TFrmZYSF_KSHSXMSR::btnTSPrintClick()
{
    const reports::ReportInputs& in = statisticInputs();
    const QDate today = hisDb().serverNow().date();
    // mid(5) cuts the first five characters of the period line so that "操作日期:", itself five
    // characters, can stand in their place. A lead-in of another length in periodLine() needs
    // another number here.
    printing::PrintGridSheet(printing::sourceOf(*DBGridEh1, printing::GridKind::Extended),
                             reports::branchTitlePart(in) + windowTitle() + u'(' + in.text(S("edJBMC00")) + u')',
                             S("操作日期:") + reports::periodLine(in).mid(5), reports::signatureFooter(session::gOperatorName, today), {},
                             {}, {}, this);
}

// ---- the reduced window

TFrmMZSF_KSHSXMSR_TD::TFrmMZSF_KSHSXMSR_TD(const reports::ReportDescription& d, QWidget* parent) : ReportWindow(d, parent) {}

void TFrmMZSF_KSHSXMSR_TD::filterChanged(const QString& name)
{
    if (name != u"edJBMC00")
        return;
    const QString level = combo(S("edJBMC00"))->currentData().toString();
    QComboBox* items = combo(S("edhsxm00"));
    QLabel* label = labelOf(S("edhsxm00"));
    // Level "0" hides the picker but leaves its entries as they are; the other levels refill it
    // from the database.
    if (level == u"0") {
        items->setVisible(false);
        if (label)
            label->setVisible(false);
        return;
    }
    // Holds back the picker's signals until the method returns, so clearing and refilling do not
    // count as a choice by the user.
    const QSignalBlocker quiet(items);
    items->clear();
    items->addItem(S("  "), S("00"));
    // Level "1" lists the rows whose BH0000 is the two-character start of some item: "0102" and
    // "0103" both lead to "01", and DISTINCT keeps it once. Any other level lists the items
    // themselves, provided their first four characters are a BH0000 of their own.
    const QString sql = level == u"1" ? S(" select  distinct b.BH0000,b.HSXMMC  from  BM_YYHSXM A,BM_YYHSXM B  where  SUBSTR(A.BH0000,1,2)=B.BH0000")
                                      : S(" select  a.BH0000, a.HSXMMC, a.XSXLH0  from  BM_YYHSXM A,BM_YYHSXM B  where  SUBSTR(A.BH0000,1,4)=B.BH0000");
    // The entry's data differs by level: BH0000 for level "1", XSXLH0 otherwise, which only the
    // second query selects.
    for (const db::Row& r : hisDb().query(sql))
        items->addItem(r.str(u"HSXMMC").trimmed(), level == u"1" ? r.str(u"BH0000").trimmed() : r.str(u"XSXLH0").trimmed());
    items->setCurrentIndex(0);
    items->setVisible(true);
    if (label)
        label->setVisible(true);
}

void TFrmMZSF_KSHSXMSR_TD::afterStatistic()
{
    // Flag i is applied to grid column i, so the result's fields and the grid's columns must keep
    // the same order.
    const std::vector<bool> empty = emptyResultFields(result().rows);
    for (size_t i = 0; i < empty.size(); ++i)
        if (empty[i])
            DBGridEh1->setColumnHidden(int(i), true);
}

bool TFrmMZSF_KSHSXMSR_TD::layOutDeptSplit(printing::GridSheet& sheet) const
{
    const reports::SplitSource source = splitSource();
    return reports::SplitPrintSheet(sheet, source, splitTexts(*this, true), session::chargeParameters.lists.subReportSplitRows, session::chargeParameters.lists.subReportSplitColumns,
                                    deptSplitColumnGroups(int(source.titles.size()), session::chargeParameters.lists.subReportSplitColumns, true));
}

void TFrmMZSF_KSHSXMSR_TD::BtnPrintClick()
{
    printDeptItems(*this, true, [this](printing::GridSheet& s) { return layOutDeptSplit(s); });
}

} // namespace his::closing
