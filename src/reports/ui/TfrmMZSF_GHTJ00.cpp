/*
 * Counts registrations by a grouping the user chooses and prints the result as a list or as a
 * special sheet. The group list shows the entries of m_items, and each row remembers its entry's
 * index, so order and selection can be read back from the widget; the grouping dialog edits a copy
 * in the same way. BtnQueryClick passes the grouping and the filter to registrationGroups and
 * shows the answer in the grid. The print buttons are enabled only while that answer has rows.
 */
#include "TfrmMZSF_GHTJ00.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExpandComboBox.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "printing/ui/GridReport.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "printing/ui/Widgets.h"
#include "reports/engine/ReportDescription.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "widgets/ui/TInputEditBDE.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDropEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace his::reports {

namespace {

// Holds the index of the row's entry in the vector the list was filled from. It travels with the
// row when the row is moved.
constexpr int GroupItemRole = Qt::UserRole + 1;

void fillGroupList(QListWidget& list, const std::vector<RegistrationGroupItem>& items)
{
    list.clear();
    for (size_t i = 0; i < items.size(); ++i) {
        // Passing the list as parent inserts the item at once; setSelected below has an effect
        // only on an item that is already in a list.
        auto* it = new QListWidgetItem(items[i].text, &list);
        it->setData(GroupItemRole, int(i));
        it->setSelected(items[i].selected);
    }
}

// Rebuilds the vector in the list's present order. With A and B in `from` and B dragged to the
// top, the rows carry 1 and 0, so the result is B, A. `from` must be the vector the list was
// filled from, or the indexes point at other entries or past the end.
std::vector<RegistrationGroupItem> readGroupList(const QListWidget& list, const std::vector<RegistrationGroupItem>& from)
{
    std::vector<RegistrationGroupItem> out;
    for (int r = 0; r < list.count(); ++r) {
        RegistrationGroupItem item = from[size_t(list.item(r)->data(GroupItemRole).toInt())];
        item.selected = list.item(r)->isSelected();
        out.push_back(item);
    }
    return out;
}

} // namespace

// ---- the grouping dialog -------------------------------------------------------------------

TfrmMZSF_GHGroupSetup::TfrmMZSF_GHGroupSetup(const std::vector<RegistrationGroupItem>& items, QWidget* parent)
    : QDialog(parent), m_items(items)
{
    setObjectName(S("frmMZSF_GHGroupSetup"));
    setWindowTitle(S("分组记数"));
    auto* box = new QGroupBox(S("分组项目列表"), this);
    lstGroup = new QListWidget(box);
    lstGroup->setObjectName(S("lstGroup"));
    // Each click toggles one row, so several attributes can be grouped at once without a modifier
    // key.
    lstGroup->setSelectionMode(QAbstractItemView::MultiSelection);
    lstGroup->setDragEnabled(true);
    lstGroup->setAcceptDrops(true);
    lstGroup->setDragDropMode(QAbstractItemView::DragDrop);
    lstGroup->setDefaultDropAction(Qt::MoveAction);
    // Qt delivers drops to the viewport of an item view and not to the view itself, so the filter
    // has to sit there.
    lstGroup->viewport()->installEventFilter(this);
    fillGroupList(*lstGroup, m_items);
    (new QVBoxLayout(box))->addWidget(lstGroup);
    btnOK = new QPushButton(S("确定(&S)"), this);
    btnOK->setObjectName(S("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(S("放弃(&Q)"), this);
    btnCancel->setObjectName(S("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* v = new QVBoxLayout(this);
    v->addWidget(box, 1);
    v->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::vector<RegistrationGroupItem> TfrmMZSF_GHGroupSetup::items() const
{
    // m_items keeps its first order for the dialog's whole life; moves show only in the list,
    // which is why the stored indexes stay valid.
    return readGroupList(*lstGroup, m_items);
}

void TfrmMZSF_GHGroupSetup::moveCurrentTo(int row)
{
    const int from = lstGroup->currentRow();
    // With no current item, a row outside the list or a drop onto itself, the order stays as it
    // is.
    if (from < 0 || row < 0 || row >= lstGroup->count() || row == from)
        return;
    // Taking an item out of the list loses its selection, so it is read here and restored after
    // the insertion.
    const bool selected = lstGroup->item(from)->isSelected();
    QListWidgetItem* item = lstGroup->takeItem(from);
    // The row is not corrected for the removed item, so the item ends at exactly the target's old
    // position. In A, B, C, D, moving A to row 2 gives B, C, A, D, and moving D to row 1 gives A,
    // D, B, C.
    lstGroup->insertItem(row, item);
    item->setSelected(selected);
    // NoUpdate moves only the cursor; the default would also change the selection just restored.
    lstGroup->setCurrentItem(item, QItemSelectionModel::NoUpdate);
}

bool TfrmMZSF_GHGroupSetup::eventFilter(QObject* watched, QEvent* event)
{
    // A drop moves the current item onto the item under the mouse; below the last item nothing.
    if (watched == lstGroup->viewport() && event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        // A drop from another widget changes nothing, but it is consumed below all the same.
        if (drop->source() == lstGroup)
            if (QListWidgetItem* target = lstGroup->itemAt(drop->position().toPoint()))
                moveCurrentTo(lstGroup->row(target));
        // The drag began as a move, and the view removes the dragged rows itself when a move is
        // reported back. Answering with IgnoreAction prevents this, since moveCurrentTo has
        // already placed the item.
        drop->setDropAction(Qt::IgnoreAction);
        drop->accept();
        // Keeps the list's own drop handling from inserting the item a second time.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- the print form ------------------------------------------------------------------------

TfrmMZSF_PrintGHDTJ::TfrmMZSF_PrintGHDTJ() : TfrmMZSF_PreviewSFRBB(210.0, S("QRLabel1"))
{
    report::BandReport& r = report();
    r.documentName = S("打印");
    // The side margins of 10 mm each leave 180 mm of the 200 mm width for the content.
    r.paper = {200.0, 210.0, QPageLayout::Portrait};
    r.margins.leftMm = 10;
    r.margins.rightMm = 10;
    r.margins.topMm = 10;
    r.margins.bottomMm = 4;
    label(S("QRLabel1")).setText(S("门诊挂号统计表"));
    report::Band& summary = SummaryBand1();
    summary.heightMm = 11.1;
    const report::TextFont f{S("宋体"), 9, false};
    summary.addLabel(S("QRLabel9"), QRectF(1.9, 5.8, 0, 0), S("制表人签名："), f, Qt::AlignLeft | Qt::AlignTop);
    // Created without text; listPrintForm writes the operator's name here.
    summary.addLabel(S("lblSFY"), QRectF(22.2, 5.8, 16.1, 0), {}, f, Qt::AlignHCenter | Qt::AlignTop);
    summary.addLabel(S("QRLabel10"), QRectF(43.7, 5.8, 0, 0), S("复核员签名："), f, Qt::AlignLeft | Qt::AlignTop);
    summary.addLabel(S("lblFHY"), QRectF(63.8, 5.8, 16.1, 0), {}, f, Qt::AlignLeft | Qt::AlignTop);
}

// ---- the window ----------------------------------------------------------------------------

TfrmMZSF_GHTJ00::TfrmMZSF_GHTJ00(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_GHTJ00"));
    setWindowTitle(S("门诊挂号情况统计"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* group = new QGroupBox(S("统计条件(&S)"), this);
    group->setObjectName(S("GroupBox1"));
    edFromDate = new QDateEdit(group);
    edFromDate->setObjectName(S("edFromDate"));
    edToDate = new QDateEdit(group);
    edToDate->setObjectName(S("edToDate"));
    edFromTime = new QTimeEdit(group);
    edFromTime->setObjectName(S("edFromTime"));
    edToTime = new QTimeEdit(group);
    edToTime->setObjectName(S("edToTime"));
    for (QDateEdit* d : {edFromDate, edToDate}) {
        d->setDisplayFormat(S("yyyy年M月d日"));
        d->setCalendarPopup(true);
    }
    for (QTimeEdit* t : {edFromTime, edToTime})
        t->setDisplayFormat(S("HH:mm:ss"));
    edCZY000 = new widgets::TInputEditBDE(group);
    edCZY000->setObjectName(S("edCZY000"));
    edCZY000->setDataBaseName(S("His_DB"));
    edCZY000->QueryOption = widgets::StaffLookup(S("VW_SF_YGBM00"));
    edGHLB00 = new QComboBox(group);
    edGHLB00->setObjectName(S("edGHLB00"));
    edGHLB00->setEditable(true);
    edCZLB00 = new QComboBox(group);
    edCZLB00->setObjectName(S("edCZLB00"));
    edCZLB00->setEditable(true);
    edCZLB00->addItems({S("正常"), S("已冲销")});
    // The first item added to an empty combo box becomes current. The reset leaves the box blank,
    // so filter() passes an empty cancel mark until something is chosen or typed.
    edCZLB00->setCurrentIndex(-1);
    edCZLB00->setEditText({});
    edYYJC00 = new ui::TExpandComboBox(group);
    edYYJC00->setObjectName(S("edYYJC00"));
    BtnQuery = printing::namedButton(group, "BtnQuery", "统计(&U)");
    BtnExit = printing::namedButton(group, "BtnExit", "退出(&X)");
    BitBtn1 = printing::namedButton(group, "BitBtn1", "设置(&F)");
    BtnPrint = printing::namedButton(group, "BtnPrint", "打印(&P)");
    btnTSPrint = printing::namedButton(group, "btnTSPrint", "特殊打印(&V)");
    // Nothing can be printed before a statistic has found rows.
    BtnPrint->setEnabled(false);
    btnTSPrint->setEnabled(false);

    auto* row1 = new QHBoxLayout;
    row1->addWidget(new QLabel(S("挂号日期"), group));
    row1->addWidget(edFromDate);
    row1->addWidget(edFromTime);
    row1->addWidget(new QLabel(S("至"), group));
    row1->addWidget(edToDate);
    row1->addWidget(edToTime);
    row1->addWidget(new QLabel(S("挂号员"), group));
    row1->addWidget(edCZY000);
    row1->addStretch();
    auto* row2 = new QHBoxLayout;
    row2->addWidget(new QLabel(S("挂号类别"), group));
    row2->addWidget(edGHLB00);
    row2->addWidget(new QLabel(S("类别"), group));
    row2->addWidget(edCZLB00);
    row2->addWidget(new QLabel(S("分院简称"), group));
    row2->addWidget(edYYJC00);
    for (QPushButton* b : {BtnQuery, BitBtn1, BtnPrint, btnTSPrint, BtnExit})
        row2->addWidget(b);
    row2->addStretch();
    auto* gv = new QVBoxLayout(group);
    gv->addLayout(row1);
    gv->addLayout(row2);

    lstGroupBy = new QListWidget(this);
    lstGroupBy->setObjectName(S("lstGroupBy"));
    lstGroupBy->setSelectionMode(QAbstractItemView::MultiSelection);
    lstGroupBy->setMaximumWidth(140);
    // Needs lstGroupBy to exist, because it fills the list and m_items together.
    setItems(registrationGroupItems());
    m_model = new printing::ResultSetModel(this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(S("DBGrid1"));
    DBGrid1->setModel(m_model);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto* body = new QHBoxLayout;
    body->addWidget(lstGroupBy);
    body->addWidget(DBGrid1, 1);
    auto* v = new QVBoxLayout(this);
    v->addWidget(group);
    v->addWidget(new QLabel(S("挂号情况统计结果列表:"), this));
    v->addLayout(body, 1);

    const auto on = [this](QPushButton* b, void (TfrmMZSF_GHTJ00::*handler)()) {
        // The slot runs long after this lambda has returned, so it holds its own copy of
        // `handler`.
        connect(b, &QPushButton::clicked, this, [this, handler] { ui::guard(this, [&] { (this->*handler)(); }); });
    };
    on(BtnQuery, &TfrmMZSF_GHTJ00::BtnQueryClick);
    on(BitBtn1, &TfrmMZSF_GHTJ00::BitBtn1Click);
    on(BtnPrint, &TfrmMZSF_GHTJ00::BtnPrintClick);
    on(btnTSPrint, &TfrmMZSF_GHTJ00::btnTSPrintClick);
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
    // branchLabel reads the box at print time, so a result counted for one branch must not stay
    // open under the name of another. The check on m_shown ignores the changes made while
    // showEvent fills the box.
    connect(edYYJC00, &QComboBox::currentIndexChanged, this, [this] {
        if (m_shown)
            closeResult();
    });
}

TfrmMZSF_GHTJ00::~TfrmMZSF_GHTJ00() = default;

void TfrmMZSF_GHTJ00::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    ui::guard(this, [this] {
        // The preset day comes from the database server, not from the workstation clock.
        const QDate today = hisDb().serverNow().date();
        edFromDate->setDate(today);
        edToDate->setDate(today);
        // A parameter text that does not fit the format yields an invalid time, which the edit
        // ignores and so keeps its present value.
        edFromTime->setTime(QTime::fromString(session::chargeParameters.lists.statStartTime.trimmed(), S("HH:mm:ss")));
        edToTime->setTime(QTime::fromString(session::chargeParameters.lists.statEndTime.trimmed(), S("HH:mm:ss")));
        for (const db::Row& r : hisDb().query(S("SELECT LBMC00 FROM VW_BM_GHLBB0 ORDER BY LBBH00")))
            edGHLB00->addItem(r.str(u"LBMC00"));
        // Filling the box has made the first class current; cleared again, it means no restriction
        // to a class.
        edGHLB00->setCurrentIndex(-1);
        edGHLB00->setEditText({});
        edYYJC00->addItem(S("全部"));
        // Values runs parallel to the items, so each addItem needs its value at the same position.
        edYYJC00->Values << S("0");
        for (const db::Row& r : hisDb().query(S("SELECT YYID00, YYJC00 FROM XT_YYXX00 ORDER BY YYID00"))) {
            edYYJC00->addItem(r.str(u"YYJC00").trimmed());
            edYYJC00->Values << r.str(u"YYID00");
        }
        edYYJC00->setCurrentIndex(0);
    });
    // Set only after the loading, so that filling edYYJC00 does not run closeResult.
    m_shown = true;
}

void TfrmMZSF_GHTJ00::keyPressEvent(QKeyEvent* event)
{
    // Enter moves to the next control.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter gets here when the focused control has not used the key itself.
        focusNextChild();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfrmMZSF_GHTJ00::setItems(const std::vector<RegistrationGroupItem>& items)
{
    // Refilling numbers the rows anew from 0 in the order of `items`, so m_items has to be
    // replaced along with it; groupItems would otherwise look up the wrong entries.
    fillGroupList(*lstGroupBy, items);
    m_items = items;
}

std::vector<RegistrationGroupItem> TfrmMZSF_GHTJ00::groupItems() const
{
    return readGroupList(*lstGroupBy, m_items);
}

RegistrationGroupFilter TfrmMZSF_GHTJ00::filter() const
{
    RegistrationGroupFilter f;
    // Month and day always have two digits, so the eight-character texts sort in date order.
    f.fromDate = edFromDate->date().toString(S("yyyyMMdd"));
    f.toDate = edToDate->date().toString(S("yyyyMMdd"));
    f.fromTime = edFromTime->time().toString(S("HH:mm:ss"));
    f.toTime = edToTime->time().toString(S("HH:mm:ss"));
    f.registrationClass = edGHLB00->currentText();
    f.cancelMark = edCZLB00->currentText();
    f.clerk = edCZY000->text();
    // Entry 0, all branches, gives an empty branch, so its placeholder value "0" does not reach
    // the filter.
    f.branch = edYYJC00->currentIndex() > 0 ? edYYJC00->currentValue() : QString();
    return f;
}

void TfrmMZSF_GHTJ00::closeResult()
{
    m_result = {};
    m_model->setRows({});
    BtnPrint->setEnabled(false);
    btnTSPrint->setEnabled(false);
}

void TfrmMZSF_GHTJ00::BtnQueryClick()
{
    // Done first, so that a failing query leaves no old rows and no enabled print button behind.
    closeResult();
    // Errors reach the general error display; the grid stays closed.
    m_result = registrationGroups(hisDb(), groupItems(), filter());
    m_model->setRows(m_result.rows, m_result.captions);
    const bool any = m_model->rowCount() > 0;
    BtnPrint->setEnabled(any);
    btnTSPrint->setEnabled(any);
    DBGrid1->setFocus();
}

void TfrmMZSF_GHTJ00::BitBtn1Click()
{
    // The dialog starts from the list's present order and selection and works on its own copy, so
    // cancelling it changes nothing here.
    TfrmMZSF_GHGroupSetup dialog(groupItems(), this);
    if (ui::runModal(dialog) == QDialog::Accepted)
        setItems(dialog.items());
}

QString TfrmMZSF_GHTJ00::branchLabel() const
{
    // A chosen branch gives its own name; entry 0 gives the hospital's short name followed by
    // "(全部)".
    return edYYJC00->currentIndex() > 0 ? edYYJC00->currentText().trimmed() : session::gHospitalShortName + S("(全部)");
}

std::unique_ptr<TfrmMZSF_PrintGHDTJ> TfrmMZSF_GHTJ00::listPrintForm()
{
    auto form = std::make_unique<TfrmMZSF_PrintGHDTJ>();
    form->label(S("lblSFY")).setText(session::gOperatorName);
    form->label(S("lblYY")).setText(S("统计时间:") + edFromDate->date().toString(S("yyyy-MM-dd")) + S(" 至 ") +
                                    edToDate->date().toString(S("yyyy-MM-dd")));
    // The sheet is built from the grid on screen, so it prints the result shown there without a
    // new query.
    printing::PrintDBGrid(printing::gridOf(*DBGrid1, printing::GridKind::Plain), *form, branchLabel() + S("门诊挂号统计表"));
    // Counted last, when the rows and texts that fill the pages are in place.
    form->countPages();
    return form;
}

void TfrmMZSF_GHTJ00::BtnPrintClick()
{
    try {
        // The form is a temporary that is destroyed at the end of this statement, so preview has
        // to be finished with it when it returns.
        listPrintForm()->preview(this);
    } catch (const std::exception&) {
        ui::message(this, S("警告"), S("系统出现故障!请稍后重试!"), ui::Icon::Critical);
    }
}

QStringList TfrmMZSF_GHTJ00::specialTexts() const
{
    const QDate today = hisDb().serverNow().date();
    // The order is fixed: btnTSPrintClick takes the title, subtitle and footer by position. The
    // subtitle gives the times of day as well as the dates, unlike the period line of the list
    // print.
    return {branchLabel() + S("门诊挂号情况统计"),
            S("统计时间:") + edFromDate->date().toString(S("yyyy-MM-dd")) + u' ' + edFromTime->time().toString(S("HH:mm:ss")) + S(" 至 ") +
                edToDate->date().toString(S("yyyy-MM-dd")) + u' ' + edToTime->time().toString(S("HH:mm:ss")),
            signatureFooter(session::gOperatorName, today)};
}

void TfrmMZSF_GHTJ00::btnTSPrintClick()
{
    const QStringList t = specialTexts();
    printing::PrintGridSheet(printing::sourceOf(*DBGrid1, printing::GridKind::Plain), t[0], t[1], t[2], {}, {}, {}, this);
}

} // namespace his::reports
