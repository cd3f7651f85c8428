/*
 * Shows the weekly doctor schedule and runs the actions on it. The filter edits and the weekday
 * tab feed RefreshList, which reloads the model, selects the first row and updates the buttons.
 * Actions on one row take its YSPBID first, change the database, reload, then select that id
 * again. Adding, changing and deleting go through openEdit and its modal dialog, while bulk and
 * fetchBookings work on a whole weekday or filter after a confirmation. m_open records that a list
 * has been loaded, and m_sort holds the column last clicked.
 */
#include "TfrmMZSF_YSPBB0.h"

#include "printing/ui/GridFilter.h"
#include "platform/db/Connection.h"

#include "TfrmMZSF_CREATEYSGHHB.h"
#include "platform/core/Text.h"
#include "TfrmMZSF_YSPBB0_Edit00.h"

#include "common/ui/DbErrorDisplay.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"
#include "registration/engine/Schedules.h"
#include "session/Parameter.h"
#include "session/LoginDepartment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace his::registration {

namespace {
// Kept in one place because fetchBookings replaces the window title while it works and has to put
// this text back.
const char* const WindowCaption = "门诊医师排班管理";
} // namespace

TfrmMZSF_YSPBB0::TfrmMZSF_YSPBB0(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_YSPBB0"));
    setWindowTitle(S(WindowCaption));
    resize(791, 460);
    const auto button = [this](const char* name, const char* caption) { return makeButton(this, name, caption); };
    auto* group = new QGroupBox(S("查询门诊医师排班情况(&S)"), this);
    edKSMC = makeLine(group, "edKSMC");
    edYS = makeLine(group, "edYS");
    btnQuery = button("btnQuery", "查询(&U)");
    btnExit = button("btnExit", "退出(&X)");
    auto* g = new QHBoxLayout(group);
    g->addWidget(new QLabel(S("门诊科室"), group));
    g->addWidget(edKSMC);
    g->addWidget(new QLabel(S("门诊医生"), group));
    g->addWidget(edYS);
    g->addWidget(btnQuery);
    g->addWidget(btnExit);

    PageControl1 = new QTabBar(this);
    PageControl1->setObjectName(S("PageControl1"));
    // The tab order is what activeWeekday counts on, and openEdit uses the trimmed tab text as the
    // weekday of a new row. Moving or renaming a tab affects both.
    for (const char* tab : {"所有 ", "星期一 ", "星期二 ", "星期三 ", "星期四 ", "星期五 ", "星期六 ", "星期日 "})
        PageControl1->addTab(S(tab));
    // Monday is chosen before currentChanged is connected, so building the window runs no query.
    PageControl1->setCurrentIndex(1);
    btnGetBookings = button("btnGetBookings", "取预约数(&W)");

    model = new ListModel({{S("YSXKH0"), S("胸卡号")}, {S("YSXM00"), S("门诊医生")}, {S("YSKSMC"), S("门诊科室")},
                           {S("YSZC00"), S("地点(诊室)")}, {S("YSMZLB"), S("挂号类别")}, {S("YSZKMC"), S("专科名称")},
                           {S("PBXQMC"), S("星期")}, {S("YSPBSJ"), S("排班时间")}, {S("YSPBXH"), S("限号")},
                           {S("YSYYH0"), S("预约限号")}, {S("YYXHMX"), S("限号明细")}, {S("TZBZMC"), S("停诊标志")},
                           {S("ZZGHMC"), S("自助挂号标志")}},
                          this);
    // Rows whose stop flag reads 停诊 are red; for the others no colour is given.
    model->setColour([](const db::Row& r) -> std::optional<QColor> {
        if (r.str(u"TZBZMC") == u"停诊")
            return QColor(Qt::red);
        return std::nullopt;
    });
    DBGrid1 = makeGrid(this, "DBGrid1", model);
    new printing::TDbGridEhFilter(*DBGrid1);   // column filters by double-click
    btnAdd = button("btnAdd", "添加(&A)");
    btnEdit = button("btnEdit", "修改(&E)");
    btnDelete = button("btnDelete", "删除(&D)");
    btnStopAll = button("btnStopAll", "全停诊(&C)");
    btnOpenAll = button("btnOpenAll", "全开诊(&B)");
    btnStop = button("btnStop", "开诊(&K)");
    btnGenerate = button("btnGenerate", "生成挂号号表(&R)");
    btnPrint = button("btnPrint", "打印(&P)");
    btnSelfService = button("btnSelfService", "可自助挂号(&Z)");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    auto* tabs = new QHBoxLayout;
    tabs->addWidget(PageControl1);
    tabs->addStretch();
    tabs->addWidget(btnGetBookings);
    layout->addLayout(tabs);
    layout->addWidget(DBGrid1);
    auto* bottom = new QHBoxLayout;
    for (QPushButton* b : {btnAdd, btnEdit, btnDelete, btnStopAll, btnOpenAll, btnStop, btnGenerate, btnPrint, btnSelfService})
        bottom->addWidget(b);
    layout->addLayout(bottom);

    connect(btnQuery, &QPushButton::clicked, this, &TfrmMZSF_YSPBB0::RefreshList);
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    connect(PageControl1, &QTabBar::currentChanged, this, [this] { RefreshList(); });
    // The value stored under UserRole in the clicked header becomes the sort passed to
    // listSchedule. It stays in force for later reloads until another header is clicked or the
    // window is shown again.
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        m_sort = model->headerData(section, Qt::Horizontal, Qt::UserRole).toString();
        RefreshList();
    });
    connect(btnStopAll, &QPushButton::clicked, this, [this] { bulk(true); });
    connect(btnOpenAll, &QPushButton::clicked, this, [this] { bulk(false); });
    // Flips the stop flag: "0" is stopped, any other value is opened, matching the caption set by
    // updateButtons. The id is copied before RefreshList because the reload replaces the rows that
    // row points into, and selectId is needed because the reload selects the first row.
    connect(btnStop, &QPushButton::clicked, this, [this] {
        const db::Row* row = current();
        if (!m_open || !row)
            return;
        const qint64 id = row->integer(u"YSPBID");
        setScheduleStopped(hisDb(), id, row->str(u"TZBZ00") == u"0");
        RefreshList();
        selectId(*DBGrid1, *model, S("YSPBID"), id);
    });
    // Works like the stop button, on ZZGHBZ: "0" switches self-service on, any other value
    // switches it off.
    connect(btnSelfService, &QPushButton::clicked, this, [this] {
        const db::Row* row = current();
        if (!m_open || !row)
            return;
        const qint64 id = row->integer(u"YSPBID");
        setScheduleSelfService(hisDb(), id, row->str(u"ZZGHBZ") == u"0");
        RefreshList();
        selectId(*DBGrid1, *model, S("YSPBID"), id);
    });
    connect(btnGenerate, &QPushButton::clicked, this, [this] {
        TfrmMZSF_CREATEYSGHHB dialog(this);
        ui::runModal(dialog);
    });
    connect(btnPrint, &QPushButton::clicked, this, [this] { printList(this, *DBGrid1, windowTitle()); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { openEdit(S("添加")); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { openEdit(S("修改")); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { openEdit(S("删除")); });
    connect(btnGetBookings, &QPushButton::clicked, this, &TfrmMZSF_YSPBB0::fetchBookings);
    // The selection model belongs to the model set on the view, so this connection has to come
    // after makeGrid. Putting another model on the grid would create a new selection model without
    // it.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { updateButtons(); });
    for (QLineEdit* e : {edKSMC, edYS})
        e->installEventFilter(this);
    DBGrid1->installEventFilter(this);
    enterMovesOn(this);
    updateButtons();
}

// Turns the tab position into 1 for Sunday to 7 for Saturday. Monday is tab 1 and gives 2,
// Saturday is tab 6 and gives 7, and Sunday, last at tab 7, gives 1. The first tab, or no tab at
// all, gives 0.
int TfrmMZSF_YSPBB0::activeWeekday() const
{
    const int tab = PageControl1->currentIndex();
    if (tab <= 0)
        return 0;
    return tab == 7 ? 1 : tab + 1;
}

// Each showing starts without a column sort and reads the parameter again, so a changed setting
// takes effect when the window is next shown. The list itself is not loaded here.
void TfrmMZSF_YSPBB0::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_sort.clear();
    btnGetBookings->setVisible(session::parameterValue(S("SF_SFQYAKYYGH")).trimmed() == u"Y");
}

bool TfrmMZSF_YSPBB0::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Enter in the grid returns to the department filter, which closes the keyboard loop:
    // RefreshList moves the focus to the grid when it finds rows.
    if (watched == DBGrid1 && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        edKSMC->setFocus();
        return true;
    }
    // Space opens the picker instead of being typed, also when the pick is cancelled. The chosen
    // name is just filled in; the list waits for the next query.
    if (key->key() == Qt::Key_Space && watched == edKSMC) {
        if (const auto dept = pickDepartment(this, QString()))
            edKSMC->setText(dept->second);
        return true;
    }
    if (key->key() == Qt::Key_Space && watched == edYS) {
        if (const auto doctor = pickDoctor(this, QString()))
            edYS->setText(doctor->second);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Reads the filters afresh on each call, so edits made since the last query count even when a tab
// or header click triggers it. An empty result sends the focus to the department filter. The
// selection goes to the first row, so callers that want another one must select it afterwards.
void TfrmMZSF_YSPBB0::RefreshList()
{
    ScheduleFilter filter;
    filter.department = edKSMC->text();
    filter.doctor = edYS->text();
    filter.weekday = activeWeekday();
    filter.hospitalOfDepartment = hospitalRestriction(S("SF_MZPBGLSFZNCLBYYS"));
    model->show(listSchedule(hisDb(), filter, m_sort));
    m_open = true;
    if (model->rowCount() == 0) {
        edKSMC->setFocus();
    } else {
        DBGrid1->resizeColumnsToContents();
        selectRow(*DBGrid1, 0);
        DBGrid1->setFocus();
    }
    updateButtons();
}

// An empty list disables the actions that need rows; adding and generating stay available. The two
// switch captions name what the next click will do, so a row with TZBZ00 "0" shows 停诊. Without a
// current row the captions keep their last text.
void TfrmMZSF_YSPBB0::updateButtons()
{
    const bool any = model->rowCount() > 0;
    for (QPushButton* b : {btnEdit, btnDelete, btnStop, btnOpenAll, btnStopAll, btnSelfService, btnPrint})
        b->setEnabled(any);
    const db::Row* row = current();
    if (!m_open || !row)
        return;
    btnStop->setText(row->str(u"TZBZ00") != u"0" ? S("开诊") : S("停诊"));
    btnSelfService->setText(row->str(u"ZZGHBZ") != u"0" ? S("不可自助挂号") : S("可自助挂号"));
}

// Stops or opens the schedules matching the department, doctor and weekday now in the controls,
// which may have changed since the list was loaded. No is the default answer, so a stray Enter
// changes nothing. On the first tab the weekday is 0.
void TfrmMZSF_YSPBB0::bulk(bool stop)
{
    if (ui::message(this, S("提示"), stop ? S("是否把全部排班都停诊!") : S("是否把全部排班都开诊!"), ui::Icon::Question,
                    ui::Buttons::YesNo, ui::Answer::No) != ui::Answer::Yes)
        return;
    if (!m_open)
        return;
    const qint64 id = current() ? current()->integer(u"YSPBID") : 0;
    ScheduleFilter filter;
    filter.department = edKSMC->text();
    filter.doctor = edYS->text();
    filter.weekday = activeWeekday();
    if (session::parameterValue(S("SF_MZPBGLSFZNCLBYYS")).trimmed() == u"Y")
        filter.hospitalId = session::gDeptHospitalId;
    setAllStopped(hisDb(), filter, stop);
    RefreshList();
    selectId(*DBGrid1, *model, S("YSPBID"), id);
}

// Changing and deleting need a current row; adding works without one. The id is read up front
// because a reload replaces the rows.
void TfrmMZSF_YSPBB0::openEdit(const QString& mode)
{
    const db::Row* row = current();
    if (mode != u"添加" && !row)
        return;
    const qint64 id = row ? row->integer(u"YSPBID") : 0;
    TfrmMZSF_YSPBB0_Edit00 dialog(this);
    // Has to precede the field values, because SetMode empties the combos and would wipe a class
    // or time set earlier.
    dialog.SetMode(mode);
    if (mode == u"添加") {
        if (activeWeekday() != 0)
            dialog.edXQ0000->setCurrentText(PageControl1->tabText(PageControl1->currentIndex()).trimmed());
    } else {
        dialog.ScheduleId = id;
        dialog.edYGBH00->setText(row->str(u"YSYGBH"));
        dialog.edYS0000->setText(row->str(u"YSXM00"));
        // Set before the department number, whose change makes the dialog refill its places. That
        // refill carries the current text over, so the place survives.
        dialog.edJZDDMC->setCurrentText(row->str(u"YSZC00"));
        dialog.edKSMC00->setText(row->str(u"YSKSMC"));
        dialog.edKSMCID->setText(row->str(u"YSKSBH"));
        dialog.edYSZKMC->setText(row->str(u"YSZKMC"));
        dialog.edYSZKBH->setText(row->str(u"YSZKBH"));
        dialog.edMZLB00->setCurrentText(row->str(u"YSMZLB"));
        dialog.edXQ0000->setCurrentText(row->str(u"PBXQMC"));
        dialog.edMZSJ00->setCurrentText(row->str(u"YSPBSJ"));
        dialog.edXHS000->setText(row->str(u"YSPBXH"));
        dialog.edYYHS00->setText(row->str(u"YSYYH0"));
        if (mode == u"修改") {
            dialog.edYYXHMX->setText(row->str(u"YYXHMX"));
            dialog.ckZZGHBZ->setChecked(row->str(u"ZZGHBZ") == u"1");
        }
    }
    // The dialog's exit button also ends as accepted, so rows saved through its next button show
    // up here. A cancelled dialog leaves the list as it was, and the earlier row is selected again
    // in either case.
    if (ui::runModal(dialog) == QDialog::Accepted)
        RefreshList();
    if (id != 0)
        selectId(*DBGrid1, *model, S("YSPBID"), id);
}

// Overwrites the appointment quotas and details of the chosen tab, hence the question with No as
// default. The window title serves as the progress display and is restored on both paths; after a
// database error the list is not reloaded.
void TfrmMZSF_YSPBB0::fetchBookings()
{
    const QString tab = PageControl1->tabText(PageControl1->currentIndex());
    if (ui::message(this, S("询问"), S("本操作将清除") + tab + S("的预约限号数和限号明细数据，是否继续？"), ui::Icon::Question,
                    ui::Buttons::YesNo, ui::Answer::No) != ui::Answer::Yes)
        return;
    setWindowTitle(S("正在同步预约挂号信息，请稍侯..."));
    try {
        fetchAppointmentQuotas(hisDb(), activeWeekday());
    } catch (const db::DbError& e) {
        setWindowTitle(S(WindowCaption));
        common::ShowDbError(S("操作失败"), S("取预约数操作出现错误！"), S("执行存储过程sp_ik_getyys失败,") + e.text());
        return;
    }
    setWindowTitle(S(WindowCaption));
    RefreshList();
}

} // namespace his::registration
