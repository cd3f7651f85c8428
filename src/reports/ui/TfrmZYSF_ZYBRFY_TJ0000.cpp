/*
 * Adds operator and patient-name criteria, a pop-up menu and a status hint to the shared report
 * window, and leads from a result row to the patient's fee lines or to settlement. Both of these
 * start from the grid's current row through currentRecordNo, which gives an empty string while no
 * result is open. Double clicks and the Enter key meet in cellChosen, where the column decides
 * between the fee lines and the grid filter. The fee lines take their period from
 * statisticInputs(), the patient's name and id from a query of their own.
 */
#include "TfrmZYSF_ZYBRFY_TJ0000.h"

#include "FeeAuditWindows.h"
#include "accounts/ui/SettlementDetailWindows.h"
#include "accounts/ui/UnitLookup.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridFilter.h"
#include "printing/ui/TfrmMZSF_PreviewSFRBB.h"
#include "reports/engine/PatientFees.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "widgets/ui/WindowHost.h"
#include "widgets/ui/TInputEditBDE.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace his::reports {

TfrmZYSF_ZYBRFY_TJ0000::TfrmZYSF_ZYBRFY_TJ0000(const ReportDescription& description, QWidget* parent)
    : ReportWindow(description, parent)
{
    // The index is taken from the edZFLBMC combo, so the lookup stays just right of it wherever
    // the description places that combo.
    edCZY000 = placeLookup(*this, queryRow, queryRow->indexOf(combo(S("edZFLBMC"))) + 1, "edCZY000", "操作员");
    edCZY000->QueryOption = widgets::StaffLookup(S("VW_SF_YGBM00"));
    edBRXM00 = new QLineEdit(GroupBox1);
    edBRXM00->setObjectName(S("edBRXM00"));
    edBRXM00->setToolTip(S("姓名模糊匹配信息"));
    // Both inserts use the same index: the edit goes in before the query button, then the label
    // takes that index and pushes the edit right. With the button at 6, the label ends at 6, the
    // edit at 7 and the button at 8.
    const int at = queryRow->indexOf(BtnQuery);
    queryRow->insertWidget(at, edBRXM00);
    queryRow->insertWidget(at, new QLabel(S("病人姓名"), GroupBox1));
    // Rows on screen would no longer match the typed name, so a change of the text closes the
    // result.
    connect(edBRXM00, &QLineEdit::textChanged, this, [this] { closeResult(); });

    pmrefresh = new QMenu(DBGridEh1);
    pmrefresh->setObjectName(S("pmrefresh"));
    pmrefresh->addAction(S("刷新"), this, [this] {
        if (DbGridEhFilter1)
            DbGridEhFilter1->ClearFilter();
    });
    pmrefresh->addAction(S("结算"), this, [this] { ui::guard(this, [this] { SettleCurrent(); }); });
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmrefresh->popup(DBGridEh1->viewport()->mapToGlobal(at)); });
    // The grid filter opens itself on a double-click on any other column.
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) { cellChosen(i, false); });
    // The grid's key presses reach eventFilter before the grid handles them itself.
    DBGridEh1->installEventFilter(this);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(S("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    for (const char* text : {"提示", " 双击鼠标显示病人该费用的明细信息"}) {
        auto* panel = new QLabel(S(text), StatusBar1);
        panel->setAlignment(Qt::AlignCenter);
        StatusBar1->addWidget(panel, 1);
    }
    // The cast is unchecked and relies on the base window's layout being a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->addWidget(StatusBar1);
}

void TfrmZYSF_ZYBRFY_TJ0000::afterShow() { accounts::applyOperatorLookupSettings(*edCZY000); }

// Both values are trimmed and inserted even when blank, so their keys are present with an empty
// string rather than missing.
void TfrmZYSF_ZYBRFY_TJ0000::addInputs(ReportInputs& in) const
{
    in.values.insert(S(PatientOperatorInput), edCZY000->text().trimmed());
    in.values.insert(S(PatientNameInput), edBRXM00->text().trimmed());
}

// Returning true consumes the key, so the grid does not act on it as well. Other events go on to
// the base window's filter.
bool TfrmZYSF_ZYBRFY_TJ0000::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGridEh1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cellChosen(DBGridEh1->currentIndex(), true);
            return true;
        }
        // The menu key opens the pop-up menu at the current cell.
        if (key == Qt::Key_Menu) {
            // visualRect answers in viewport coordinates, hence the mapping through the viewport
            // and not through the grid.
            pmrefresh->popup(DBGridEh1->viewport()->mapToGlobal(DBGridEh1->visualRect(DBGridEh1->currentIndex()).center()));
            return true;
        }
    }
    return ReportWindow::eventFilter(watched, event);
}

// Finds the BRBLH0 column by its field name and reads it in the current row, so neither the
// selected cell nor the order of the columns matters. An empty result stands for no open result,
// no current row, no such column or a blank cell; both callers stop on it.
QString TfrmZYSF_ZYBRFY_TJ0000::currentRecordNo() const
{
    const QModelIndex i = DBGridEh1->currentIndex();
    if (!resultOpen() || !i.isValid())
        return {};
    const auto& columns = static_cast<const ReportResultModel*>(DBGridEh1->model())->columns();
    for (int c = 0; c < int(columns.size()); ++c)
        if (columns[size_t(c)].field == u"BRBLH0")
            return DBGridEh1->model()->index(i.row(), c).data(Qt::EditRole).toString().trimmed();
    return {};
}

// byEnter tells the keyboard from the mouse. Outside the GHKS99 column Enter has to open the
// filter dialog here, while a double click has it opened by the filter itself and would otherwise
// open it twice.
void TfrmZYSF_ZYBRFY_TJ0000::cellChosen(const QModelIndex& index, bool byEnter)
{
    if (!index.isValid())
        return;
    const QString field = DBGridEh1->model()->headerData(index.column(), Qt::Horizontal, Qt::UserRole).toString();
    if (field.compare(S("GHKS99"), Qt::CaseInsensitive) != 0) {
        if (DbGridEhFilter1 && byEnter)
            DbGridEhFilter1->ShowFilterDialog();
        return;
    }
    ui::guard(this, [this] { ShowFeeLines(); });
}

void TfrmZYSF_ZYBRFY_TJ0000::ShowFeeLines()
{
    const QString record = currentRecordNo();
    // Neither a blank record number nor the total row has lines of its own.
    if (record.isEmpty() || record == u"合计") {
        DBGridEh1->setFocus();
        return;
    }
    // Several patients may share a record number; the ordering makes the one with the lowest
    // BRID00 the one taken. Without a match the detail window still opens, with the record number
    // alone.
    const db::ResultSet patient = hisDb().query(S("SELECT BRID00, BRXM00, BRXB00 FROM BM_BRXXB0 WHERE BRBLH0 = :blh ORDER BY BRID00"),
                                                {{S("blh"), record}});
    const ReportInputs& in = statisticInputs();
    auto* w = new accounts::TfrmZYSF_ZYBRFY_TJMX00(widgets::mainWindowWidget());
    w->Label1->setText(S("门诊号"));
    w->edZYH000->setText(record);
    if (!patient.empty()) {
        w->edXM0000->setText(patient.first().str(u"BRXM00").trimmed());
        w->edCWH000->setText(patient.first().str(u"BRXB00").trimmed());
        w->PatientId = patient.first().integer(u"BRID00");
    }
    // The eight digits of the day and the eight characters of the time are joined without a
    // separator below, giving 16-character bounds whose text order is also their time order.
    const QString from = in.fromDate.toString(S("yyyyMMdd")), to = in.toDate.toString(S("yyyyMMdd"));
    w->ExtraCondition.fromDate = from;
    w->ExtraCondition.toDate = to;
    w->ExtraCondition.fromDateTime = from + in.fromTime.toString(S("HH:mm:ss"));
    w->ExtraCondition.toDateTime = to + in.toTime.toString(S("HH:mm:ss"));
    w->ShowDetail(S("99"));
    widgets::showChildWindow(w);
}

// Passes four gates in turn: a patient's row, the operator's right, a patient of kind Found and an
// existing main window. The first and the last end silently, the two between them tell the
// operator the reason.
void TfrmZYSF_ZYBRFY_TJ0000::SettleCurrent()
{
    const QString record = currentRecordNo();
    if (record.isEmpty() || record == u"合计")
        return;
    // Only an operator who may open the settlement window sends a patient there.
    if (!maySettle(hisDb(), session::gSystemCode, session::gOperatorId)) {
        ui::message(this, S("提示"), S("您没有门诊病人费用结算的权限!"), ui::Icon::Information);
        return;
    }
    const SettlementPatient p = settlementPatient(hisDb(), record, session::chargeParameters.patients.paramXtBrbykfb, session::chargeParameters.patients.paramCkbrablhjs);
    if (p.kind != SettlementPatient::Kind::Found) {
        ui::message(this, S("提示"), S("该病人对应的费别，系统不允许直接结算！"), ui::Icon::Information);
        return;
    }
    if (!widgets::mainWindowHost())
        return;
    // The target window is addressed by name and filled through text commands, so the patient id
    // travels as decimal text.
    widgets::openWindow(S("TfrmMZSF_FYJS00"), widgets::OpenHow::Child,
                      {S("SetAccountType:1"), S("SetText:edBRBLH0=") + p.recordNo, S("LoadPatient:") + QString::number(p.patientId)},
                      *widgets::mainWindowHost(), S("门诊病人费用结算"));
}

// The two labels are emptied rather than removed, so the list prints without their text.
void TfrmZYSF_ZYBRFY_TJ0000::fillListPrint(printing::TfrmMZSF_PreviewSFRBB& form)
{
    form.label(S("qrlbHJJE00_L")).setText(QString());
    form.label(S("qrlbHJJE00_V")).setText(QString());
}

} // namespace his::reports
