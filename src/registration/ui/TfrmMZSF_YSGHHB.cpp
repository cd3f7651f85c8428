/*
 * Manages the doctors' number tables over a range of dates: it lists them and opens the dialogs
 * for adding, editing, deleting and regenerating. RefreshList is the common path, run by the query
 * button and again after each accepted change. Four buttons switch a flag of the current row, and
 * their captions carry state: updateButtons sets each caption to the action that is possible now,
 * and the click handler compares it to decide between on and off. Rows are found again by GHHBID
 * after a reload, as the reload replaces them.
 */
#include "TfrmMZSF_YSGHHB.h"

#include "printing/ui/GridFilter.h"
#include "platform/db/Connection.h"

#include "TfrmMZSF_CREATEYSGHHB.h"
#include "platform/core/Text.h"
#include "TfrmMZSF_YSGHHB_Edit.h"

#include "platform/core/Clock.h"
#include "platform/ui/Dialogs.h"
#include "registration/engine/NumberTables.h"
#include "session/LoginDepartment.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace his::registration {

namespace {
} // namespace

TfrmMZSF_YSGHHB::TfrmMZSF_YSGHHB(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_YSGHHB"));
    setWindowTitle(S("门诊医师号表管理"));
    resize(800, 419);
    const auto button = [this](const char* name, const char* caption) { return makeButton(this, name, caption); };
    edFromDate = makeDateEdit(this, "edFromDate");
    edToDate = makeDateEdit(this, "edToDate");
    edMZKSMC = makeLine(this, "edMZKSMC");
    edYSXM00 = makeLine(this, "edYSXM00");
    btnQuery = button("btnQuery", "查询(&U)");
    btnExit = button("btnExit", "退出(&X)");
    btnAdd = button("btnAdd", "添加(&A)");
    btnEdit = button("btnEdit", "修改(&E)");
    btnDelete = button("btnDelete", "删除(&D)");
    btnRegenerate = button("btnRegenerate", "重新生成号表(&R)");
    btnStop = button("btnStop", "停诊(&T)");
    btnPrint = button("btnPrint", "打印(&P)");
    btnExtra = button("btnExtra", "加号(&F)");
    btnSelfService = button("btnSelfService", "可自助挂号(&Z)");
    btnNumbers = button("btnNumbers", "停号(&H)");
    // Hidden until showEvent decides which of this button and the self-service button applies.
    btnNumbers->hide();

    model = new ListModel({{S("GHMZSJ"), S("日期")}, {S("GHQSSJ"), S("起始时间")}, {S("GHJSSJ"), S("截止时间")},
                           {S("YSXKH0"), S("胸卡号")}, {S("YSXM00"), S("医生")}, {S("GHKSMC"), S("门诊科室")},
                           {S("GHZKMC"), S("专科名称")}, {S("GHLBMC"), S("挂号类别")}, {S("GHXHS0"), S("限号")},
                           {S("GHYGHS"), S("已用限号")}, {S("YYXHS0"), S("预约限号")}, {S("GHYYHS"), S("已用预约")},
                           {S("YYXHMX"), S("预约明细")}, {S("CKMC00"), S("窗口名称")}, {S("ZZGHMC"), S("自助挂号标志")}},
                          this);
    // The last matching rule gives the colour.
    model->setColour([](const db::Row& r) -> std::optional<QColor> {
        std::optional<QColor> colour;
        // Any text other than "0" counts as set, a blank included.
        const bool stopped = r.str(u"TZBZ00") != u"0";
        const bool extra = r.str(u"SFZJGH") != u"0";
        if (stopped)
            colour = QColor(Qt::red);
        if (extra)
            colour = QColor(Qt::blue);
        // The order matters. TZBZ00 "1" with SFZJGH "1" passes through red and blue and ends
        // green; TZBZ00 "2" ends magenta whatever SFZJGH holds. With both at "0" no colour is
        // returned.
        if (stopped && extra)
            colour = QColor(0, 180, 0);
        if (r.str(u"TZBZ00") == u"2")
            colour = QColor(Qt::magenta);
        return colour;
    });
    DBGrid1 = makeGrid(this, "DBGrid1", model);
    new printing::TDbGridEhFilter(*DBGrid1);   // column filters by double-click
    DBGrid1->setToolTip(S("红色表示该号表记录已停诊"));

    auto* layout = new QVBoxLayout(this);
    addLabelledRow(this, layout, {{"日期", edFromDate}, {"至", edToDate}, {"门诊科室", edMZKSMC}, {"医生", edYSXM00},
                                  {"", btnQuery}, {"", btnExit}});
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(S("挂号号表信息列表:"), this));
    for (QPushButton* b : {btnAdd, btnEdit, btnDelete, btnRegenerate, btnStop, btnPrint, btnExtra, btnSelfService, btnNumbers})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    layout->addWidget(DBGrid1);

    connect(btnQuery, &QPushButton::clicked, this, &TfrmMZSF_YSGHHB::RefreshList);
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmMZSF_YSGHHB::addClick);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmMZSF_YSGHHB::editClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmMZSF_YSGHHB::deleteClick);
    connect(btnRegenerate, &QPushButton::clicked, this, &TfrmMZSF_YSGHHB::regenerateClick);
    connect(btnPrint, &QPushButton::clicked, this, [this] { printList(this, *DBGrid1, windowTitle()); });
    // The caption decides the direction: 停诊 switches the flag on, any other text switches it off.
    // The literals in these handlers must match those in updateButtons exactly, including the
    // shortcut letter, or the button would only ever switch off.
    connect(btnStop, &QPushButton::clicked, this,
            [this] { switchFlag(TableFlag::Stopped, btnStop->text() == S("停诊(&T)")); });
    connect(btnNumbers, &QPushButton::clicked, this,
            [this] { switchFlag(TableFlag::NumbersStopped, btnNumbers->text() == S("停号(&H)")); });
    connect(btnExtra, &QPushButton::clicked, this,
            [this] { switchFlag(TableFlag::ExtraNumbers, btnExtra->text() == S("加号(&F)")); });
    connect(btnSelfService, &QPushButton::clicked, this, [this] {
        // Ignored until RefreshList has run once.
        if (m_open)
            switchFlag(TableFlag::SelfService, btnSelfService->text() == S("可自助挂号(&Z)"));
    });
    // The selection model belongs to the model now set on the grid. Giving the grid another model
    // later would create a new selection model, and this connection would no longer serve it.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { updateButtons(); });
    for (QLineEdit* e : {edMZKSMC, edYSXM00})
        e->installEventFilter(this);
    DBGrid1->installEventFilter(this);
    enterMovesOn(this);
    // The list is still empty, so this disables the buttons that need a row.
    updateButtons();
}

void TfrmMZSF_YSGHHB::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    const QDate today = clock().now().date();
    // Each showing puts the range back to today; the rows are not loaded until the operator
    // queries.
    edFromDate->setDate(today);
    edToDate->setDate(today);
    // Sites whose hospital id is a letter stop numbers instead of switching self-service.
    const bool letters = session::gDeptHospitalId >= S("A");
    btnNumbers->setVisible(letters);
    btnSelfService->setVisible(!letters);
}

bool TfrmMZSF_YSGHHB::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Enter in the grid closes the round by returning to the first date field.
    if (watched == DBGrid1 && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        edFromDate->setFocus();
        return true;
    }
    // The name fields get the first chance at the key, and only a key that they do not use goes on
    // to the base class.
    return pickNameOnKey(this, watched, *key, edMZKSMC, edYSXM00) || QWidget::eventFilter(watched, event);
}

void TfrmMZSF_YSGHHB::RefreshList()
{
    NumberTableFilter filter;
    filter.from = edFromDate->date();
    filter.to = edToDate->date();
    filter.department = edMZKSMC->text();
    filter.doctor = edYSXM00->text();
    // The hospital restriction is worked out anew for each query.
    filter.hospitalOfDepartment = hospitalRestriction(S("SF_MZHBGLSFZNCLBYYS"));
    model->show(listNumberTableRange(hisDb(), filter));
    m_open = true;
    // An empty result disables the row buttons before the message appears and sends the operator
    // back to the dates. The message also comes up when a reload after a change finds nothing, for
    // instance once the last listed table has been deleted.
    if (model->rowCount() == 0) {
        updateButtons();
        ui::message(this, S("系统提示"), S("系统查找不到满足条件的信息!"), ui::Icon::Question);
        edFromDate->setFocus();
        return;
    }
    DBGrid1->resizeColumnsToContents();
    selectRow(*DBGrid1, 0);
    DBGrid1->setFocus();
    // Called directly, so the captions match the fresh data even if the current row number did not
    // change and no signal came.
    updateButtons();
}

void TfrmMZSF_YSGHHB::updateButtons()
{
    const bool any = model->rowCount() > 0;
    for (QPushButton* b : {btnEdit, btnDelete, btnStop, btnExtra, btnSelfService, btnNumbers, btnPrint})
        b->setEnabled(any);
    const db::Row* row = current();
    // With no current row the captions keep their last text; the buttons are already disabled when
    // the list is empty.
    if (!row)
        return;
    // Each caption offers the opposite of the present state. TZBZ00 feeds two of them: "1" gives
    // 恢复 and 停号, "2" gives 恢复 and 放号, and "0" gives 停诊 and 停号.
    btnStop->setText(row->str(u"TZBZ00") != u"0" ? S("恢复(&T)") : S("停诊(&T)"));
    btnExtra->setText(row->str(u"SFZJGH") != u"0" ? S("限号(&F)") : S("加号(&F)"));
    btnSelfService->setText(row->str(u"ZZGHBZ") != u"0" ? S("不可自助挂号(&Z)") : S("可自助挂号(&Z)"));
    btnNumbers->setText(row->str(u"TZBZ00") == u"2" ? S("放号(&H)") : S("停号(&H)"));
}

void TfrmMZSF_YSGHHB::switchFlag(TableFlag flag, bool on)
{
    const db::Row* row = current();
    if (!row)
        return;
    // The id is copied first, because RefreshList replaces the rows that the pointer refers to.
    // RefreshList also goes to row 0, so selectId afterwards brings back the switched table.
    const qint64 id = row->integer(u"GHHBID");
    setTableFlag(hisDb(), id, flag, on);
    RefreshList();
    selectId(*DBGrid1, *model, S("GHHBID"), id);
}

void TfrmMZSF_YSGHHB::addClick()
{
    TfrmMZSF_YSGHHB_Edit dialog(this);
    dialog.SetMode(S("添加"));
    if (ui::runModal(dialog) != QDialog::Accepted)
        return;
    // The range shrinks to the day of the new table and the department filter is emptied, so the
    // tables of that day show for every department; the last row is then made current.
    edFromDate->setDate(dialog.edDate->date());
    edToDate->setDate(dialog.edDate->date());
    edMZKSMC->clear();
    RefreshList();
    selectRow(*DBGrid1, model->rowCount() - 1);
}

void TfrmMZSF_YSGHHB::editClick()
{
    const db::Row* row = current();
    if (!row)
        return;
    // Taken before the dialog and the reload, since it is needed after both to return to the
    // edited table.
    const qint64 id = row->integer(u"GHHBID");
    TfrmMZSF_YSGHHB_Edit dialog(this);
    dialog.LoadRow(*row, true);
    dialog.SetMode(S("修改"));
    if (ui::runModal(dialog) == QDialog::Accepted) {
        edFromDate->setDate(dialog.edDate->date());
        edToDate->setDate(dialog.edDate->date());
        edMZKSMC->clear();
        RefreshList();
    }
    // Runs after a cancelled edit too, where it simply keeps the same table current.
    selectId(*DBGrid1, *model, S("GHHBID"), id);
}

void TfrmMZSF_YSGHHB::deleteClick()
{
    const db::Row* row = current();
    if (!row)
        return;
    // An empty text means that deletion is allowed; otherwise the text is the reason shown to the
    // operator, and the dialog never opens.
    if (const QString refusal = deleteRefusal(*row); !refusal.isEmpty()) {
        ui::message(this, S("提示"), refusal, ui::Icon::Information);
        return;
    }
    // The edit dialog in its 删除 mode stands between the click and the deletion. Nothing is deleted
    // in this method, which only reloads the list after the dialog is accepted.
    TfrmMZSF_YSGHHB_Edit dialog(this);
    dialog.LoadRow(*row, false);
    dialog.SetMode(S("删除"));
    if (ui::runModal(dialog) == QDialog::Accepted)
        RefreshList();
}

void TfrmMZSF_YSGHHB::regenerateClick()
{
    TfrmMZSF_CREATEYSGHHB dialog(this);
    if (ui::runModal(dialog) != QDialog::Accepted)
        return;
    // The list takes over the date range of the dialog, so the days just regenerated are the ones
    // shown; the department and doctor filters stay in force.
    edFromDate->setDate(dialog.edFromDate->date());
    edToDate->setDate(dialog.edToDate->date());
    RefreshList();
}

} // namespace his::registration
