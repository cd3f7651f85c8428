/*
 * Runs the particular items report through the base window and can also show its result as pages
 * split by a column and a row count. afterShow() takes the split switch and the starting counts
 * from the parameters. BtnQueryClick() checks the counts, runs the base query and builds m_sheet;
 * showSplit() then shows either the grid or F1Book1, filled from that sheet. Special print and
 * export use split pages only when the switch is on and the result has enough columns, and
 * otherwise pass on the grid with the wording from texts().
 */
#include "TfrmZYSF_TDXMTJ_JSBB000.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/engine/PrintSettings.h"
#include "printing/ui/GridData.h"
#include "printing/ui/GridTools.h"
#include "printing/ui/GridReport.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "printing/ui/Widgets.h"
#include "reports/engine/ParticularItems.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace his::reports {

TfrmZYSF_TDXMTJ_JSBB000::TfrmZYSF_TDXMTJ_JSBB000(const ReportDescription& d, QWidget* parent) : ReportWindow(d, parent)
{
    QWidget* panel = resultRow->parentWidget();
    CBCFHSJ = new QCheckBox(S("显示拆分后数据"), panel);
    CBCFHSJ->setObjectName(S("CBCFHSJ"));
    auto* label = new QLabel(S("拆分列数         拆分行数"), panel);
    label->setObjectName(S("lblCF"));
    edcfls = new QLineEdit(panel);
    edcfls->setObjectName(S("edcfls"));
    edcfhs = new QLineEdit(panel);
    edcfhs->setObjectName(S("edcfhs"));
    // Limits typing to digits, spaces and dots. That still admits text such as "1.5", so
    // BtnQueryClick() checks the counts again through splitCountRefusal().
    for (QLineEdit* e : {edcfls, edcfhs})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(S("[0-9 .]*")), e));
    // Starts behind the first entry of the row; the four widgets take positions 1 to 4 in this
    // order.
    int at = 1;
    for (QWidget* w : std::initializer_list<QWidget*>{CBCFHSJ, label, edcfls, edcfhs})
        resultRow->insertWidget(at++, w);
    Btexecl = printing::namedButton(GroupBox1, "Btexecl", "导出Execl");
    Btexecl->setEnabled(false);
    queryRow->insertWidget(queryRow->indexOf(BtnQuery) + 1, Btexecl);
    F1Book1 = new QTableWidget(this);
    F1Book1->setObjectName(S("F1Book1"));
    F1Book1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    F1Book1->hide();
    // The cast relies on the base window having a vertical box layout. The table shares the space
    // with DBGridEh1, and showSplit() keeps one of the two visible.
    static_cast<QVBoxLayout*>(layout())->addWidget(F1Book1, 1);
    connect(Btexecl, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtextClick(); }); });
    connect(CBCFHSJ, &QCheckBox::clicked, this, [this](bool on) { showSplit(on && m_splitOn && wideEnough()); });
}

void TfrmZYSF_TDXMTJ_JSBB000::afterShow()
{
    // The split view belongs to this window's own parameters.
    m_splitOn = session::parameterValue(S("ZY_JSSRTDXXTJBBSFCF"), S("N")).trimmed() != u"N";
    // Text that is not a number gives 0, and wideEnough() refuses a column count of 0.
    m_columns = session::parameterValue(S("ZY_JSSRTDXXTJBBCFLS"), S("8")).trimmed().toInt();
    m_rows = session::parameterValue(S("ZY_JSSRTDXXTJBBCFHS"), S("25")).trimmed().toInt();
    edcfls->setText(QString::number(m_columns));
    edcfhs->setText(QString::number(m_rows));
    // The label has no member, so it is found by the object name given in the constructor; the two
    // names must stay equal.
    for (QWidget* w : std::initializer_list<QWidget*>{CBCFHSJ, edcfls, edcfhs, resultRow->parentWidget()->findChild<QLabel*>(S("lblCF"))})
        w->setVisible(m_splitOn);
}

void TfrmZYSF_TDXMTJ_JSBB000::filterChanged(const QString& name)
{
    if (name == u"ExpandComboBox1")
        ExpandComboBox1Change();
    for (QPushButton* b : {BtnPrint, btnTSPrint})
        b->setEnabled(false);
}

void TfrmZYSF_TDXMTJ_JSBB000::ExpandComboBox1Change()
{
    QComboBox* items = combo(S("ExpandComboBox2"));
    // Clearing and filling would otherwise signal index changes of the second box while its list
    // is half built.
    const QSignalBlocker quiet(items);
    items->clear();
    // Added before the query runs, so the box still offers this entry when the level has no items
    // or the query throws.
    items->addItem(S("所有项目"), S("00"));
    for (const db::Row& r : hisDb().query(particularItemListSql(combo(S("ExpandComboBox1"))->currentData().toString())))
        items->addItem(r.str(u"XMMC00").trimmed(), r.str(u"BH0000").trimmed());
    items->setCurrentIndex(0);
}

void TfrmZYSF_TDXMTJ_JSBB000::BtnQueryClick()
{
    if (m_splitOn) {
        // Checked before anything is read: a refusal leaves the former result and counts as they
        // were and puts the focus in the edit at fault.
        if (const auto refused = splitCountRefusal(edcfls->text(), edcfhs->text())) {
            ui::message(this, QString(), refused->text, ui::Icon::Information);
            (refused->edit == 0 ? edcfls : edcfhs)->setFocus();
            return;
        }
        m_columns = edcfls->text().trimmed().toInt();
        m_rows = edcfhs->text().trimmed().toInt();
    }
    // Must come before the steps below, which use the grid it fills and the button state and
    // result it leaves.
    ReportWindow::BtnQueryClick();
    printing::AutoFitGridColumns(*DBGridEh1);
    Btexecl->setEnabled(BtnPrint->isEnabled());
    // The tests run from left to right, so m_sheet is rebuilt only for an open result that is wide
    // enough. A failed build falls back to the grid.
    const bool split = m_splitOn && resultOpen() && wideEnough() && buildSplit(m_sheet);
    // setChecked() does not emit clicked, so the handler of the box does not run and showSplit()
    // is called here directly.
    CBCFHSJ->setChecked(split);
    showSplit(split);
}

bool TfrmZYSF_TDXMTJ_JSBB000::wideEnough() const
{
    // With a count of 8, a result of 7 columns stays in the grid and one of 8 is split.
    return m_columns > 0 && int(splitSource().titles.size()) >= m_columns;
}

SplitTexts TfrmZYSF_TDXMTJ_JSBB000::texts() const
{
    const ReportInputs in = inputs();
    // Asks the server for its time on each call, so the footer carries the server's date.
    return {particularItemsTitle(in), particularItemsPeriod(in), particularItemsFooter(session::gOperatorName, hisDb().serverNow().date())};
}

// Fills the caller's sheet and leaves m_sheet alone unless that is the one passed in. False means
// that no split pages could be made.
bool TfrmZYSF_TDXMTJ_JSBB000::buildSplit(printing::GridSheet& sheet) const
{
    // Starts from an empty sheet, so no cells of an earlier, larger result remain.
    sheet = printing::GridSheet();
    return SplitPrintSheet(sheet, splitSource(), texts(), m_rows, m_columns);
}

void TfrmZYSF_TDXMTJ_JSBB000::showSplit(bool on)
{
    if (on) {
        // The sheet counts rows and columns from 1 and the table from 0, so sheet cell (1, 1)
        // becomes item (0, 0). Empty cells get no item.
        F1Book1->clear();
        F1Book1->setRowCount(m_sheet.MaxRow);
        F1Book1->setColumnCount(m_sheet.MaxCol);
        for (int r = 1; r <= m_sheet.MaxRow; ++r)
            for (int c = 1; c <= m_sheet.MaxCol; ++c)
                if (const QString t = m_sheet.text(r, c); !t.isEmpty())
                    F1Book1->setItem(r - 1, c - 1, new QTableWidgetItem(t));
    }
    F1Book1->setVisible(on);
    DBGridEh1->setVisible(!on);
}

void TfrmZYSF_TDXMTJ_JSBB000::BtnPrintClick()
{
    // Prints the grid even while the split view is showing; only the title and the period are used
    // from these texts.
    const SplitTexts t = texts();
    printing::TPrintParam p;
    const printing::PrintSettings& s = printing::printSettings();
    p.PageWidth = s.userPageWidth.trimmed().toDouble();
    p.PageLength = s.userPageHeight.trimmed().toDouble();
    p.Orientation = s.userPageOrientation;
    p.Title = t.title;
    p.SubTitle = t.period;
    // The signature line; the total, cashier, checker and the other signature labels stay empty.
    p.PreparerCaption = S("分管院长:       科主任:       制单：       出纳：      会计：      复核：       ");
    p.Grid = printing::sourceOf(*DBGridEh1, printing::GridKind::Extended);
    printing::PrintGridReport(p, this);
}

void TfrmZYSF_TDXMTJ_JSBB000::btnTSPrintClick()
{
    const SplitTexts t = texts();
    if (m_splitOn && wideEnough()) {
        m_columns = edcfls->text().trimmed().toInt();
        m_rows = edcfhs->text().trimmed().toInt();
        // A separate sheet, so the pages on screen stay those of the last query.
        printing::GridSheet sheet;
        if (!buildSplit(sheet)) {
            ui::message(this, S("提示"), S("拆分打印失败!"), ui::Icon::Question);
            return;
        }
        printing::TfrmPrintGrid window(this);
        // The window takes the sheet over; it must not be used here afterwards.
        window.setPreparedSheet(std::move(sheet), t.title);
        ui::runModal(window);
        return;
    }
    printing::PrintGridSheet(printing::sourceOf(*DBGridEh1, printing::GridKind::Extended), t.title, t.period, t.footer, {}, {}, {}, this);
}

void TfrmZYSF_TDXMTJ_JSBB000::BtextClick()
{
    // The box has to be ticked as well, so the file is written only from the split view.
    if (m_splitOn && wideEnough() && CBCFHSJ->isChecked()) {
        // The last page's footer row is left out of the file.
        printing::GridSheet sheet = m_sheet;
        // Works on the copy, so the view keeps its footer. With 50 rows, row 50 is blanked and
        // MaxRow becomes 49; the lower limit of 1 keeps a row in a one-row sheet.
        for (int c = 1; c <= sheet.MaxCol; ++c)
            sheet.setText(sheet.MaxRow, c, QString());
        sheet.MaxRow = std::max(1, sheet.MaxRow - 1);
        const QString path = QFileDialog::getSaveFileName(this, QString(), QString(), S("Excel (*.xlsx)"));
        // An empty path means that the dialog was cancelled.
        if (!path.isEmpty()) {
            try {
                sheet.writeXlsx(path);
            } catch (const std::exception&) {
                // The save dialog's errors are swallowed.
            }
        }
        return;
    }
    // Without the split view the grid takes the same path as in btnTSPrintClick(), and no file
    // name is asked for here.
    const SplitTexts t = texts();
    printing::PrintGridSheet(printing::sourceOf(*DBGridEh1, printing::GridKind::Extended), t.title, t.period, t.footer, {}, {}, {}, this);
}

} // namespace his::reports
