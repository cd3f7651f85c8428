/*
 * One grid is switched between three list models, and the checked radio button alone decides which
 * of them is filled, acted on, printed or exported. Switching runs chooseView, which empties the
 * newly chosen model; Query then fills it from the filter fields and selects the first row.
 * Stopping, restoring, deleting and confirming write to the database first and then call Query, so
 * the grid shows stored data and not a locally patched row. updateButtons has to follow a change
 * of rows or of the current row, because stopClick acts on the caption that it sets.
 */
#include "TfrmMZSF_YSTZQR.h"
#include "platform/db/Connection.h"

#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/ui/Dialogs.h"
#include "printing/ui/GridReport.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "registration/engine/Attendance.h"
#include "session/LoginValues.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace his::registration {

namespace {

// A row counts as stopped unless TZBZ00 reads exactly "0", so an empty text is coloured red as
// well. An empty result asks for no colour. The attendance list uses this rule directly; the
// number-table list falls back on it after its own two cases.
std::optional<QColor> stoppedRed(const db::Row& r)
{
    if (r.str(u"TZBZ00") != u"0")
        return QColor(Qt::red);
    return std::nullopt;
}
} // namespace

TfrmMZSF_YSTZQR::TfrmMZSF_YSTZQR(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_YSTZQR"));
    setWindowTitle(S("门诊医师停诊确认"));
    const auto button = [this](const char* name, const char* caption) { return makeButton(this, name, caption); };
    auto* kinds = new QGroupBox(S("选择类别"), this);
    auto* kindLayout = new QHBoxLayout(kinds);
    // The radio buttons share the group box as parent, which is what makes Qt keep them mutually
    // exclusive.
    const auto radio = [&](const char* name, const char* caption) {
        auto* r = new QRadioButton(S(caption), kinds);
        r->setObjectName(S(name));
        kindLayout->addWidget(r);
        return r;
    };
    rbTables = radio("rbTables", "号表信息确认");
    rbAttendance = radio("rbAttendance", "出诊信息查询");
    rbStatistics = radio("rbStatistics", "出诊信息统计");
    // Checked before the toggled signals are connected, so chooseView does not run while the grid
    // and models are still unset. The first call comes from showEvent.
    rbTables->setChecked(true);
    edFromDate = makeDateEdit(this, "edFromDate");
    edToDate = makeDateEdit(this, "edToDate");
    edMZKSMC = makeLine(this, "edMZKSMC");
    edYSXM00 = makeLine(this, "edYSXM00");
    lblList = new QLabel(this);
    btnQuery = button("btnQuery", "查询(&U)");
    btnExit = button("btnExit", "退出(&X)");
    btnDelete = button("btnDelete", "删除(&D)");
    btnStop = button("btnStop", "停诊(&T)");
    btnPrint = button("btnPrint", "打印(&P)");
    btnConfirm = button("btnConfirm", "确认(&Q)");
    btnExport = button("btnExport", "导出(&D)");

    tables = new ListModel({{S("GHMZSJ"), S("日期")}, {S("GHQSSJ"), S("起始时间")}, {S("GHJSSJ"), S("截止时间")},
                            {S("YSXKH0"), S("胸卡号")}, {S("YSXM00"), S("医生")}, {S("GHKSMC"), S("门诊科室")},
                            {S("GHZKMC"), S("专科名称")}, {S("GHLBMC"), S("挂号类别")}, {S("GHXHS0"), S("限号")},
                            {S("GHYGHS"), S("已用限号")}, {S("YYXHS0"), S("预约限号")}, {S("GHYYHS"), S("已用预约")},
                            {S("YYXHMX"), S("预约明细")}, {S("CKMC00"), S("窗口名称")}, {S("ZZGHMC"), S("自助挂号标志")}},
                           this);
    // Two flags give four outcomes: both set is green, SFZJGH alone blue, TZBZ00 alone red,
    // neither no colour. The combined case must be tested first, or the blue test would catch it
    // and hide that the table is stopped.
    tables->setColour([](const db::Row& r) -> std::optional<QColor> {
        const bool stopped = r.str(u"TZBZ00") != u"0";
        const bool extra = r.str(u"SFZJGH") != u"0";
        if (stopped && extra)
            return QColor(0, 180, 0);
        if (extra)
            return QColor(Qt::blue);
        return stoppedRed(r);
    });
    attendance = new ListModel({{S("GHMZSJ"), S("日期")}, {S("GHQSSJ"), S("起始时间")}, {S("GHJSSJ"), S("截止时间")},
                                {S("GHYSMC"), S("医生")}, {S("GHKSMC"), S("门诊科室")}, {S("GHZKMC"), S("专科名称")},
                                {S("GHLBMC"), S("挂号类别")}},
                               this);
    attendance->setColour(stoppedRed);
    // These keys must match the column names of the result set that Query builds by hand. That set
    // also carries GHKSBH and GHYSBH, which get no grid column.
    statistics = new ListModel({{S("GHKSMC"), S("科室名称")}, {S("GHYSMC"), S("医生名称")}, {S("YCZ000"), S("应出诊")},
                                {S("CZL000"), S("出诊率")}, {S("TZL000"), S("停诊率")}},
                               this);
    DBGrid1 = makeGrid(this, "DBGrid1", tables);
    DBGrid1->setToolTip(S("红色表示该号表记录已停诊"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(kinds);
    addLabelledRow(this, layout, {{"日期", edFromDate}, {"至", edToDate}, {"门诊科室", edMZKSMC}, {"医生", edYSXM00},
                                  {"", btnQuery}, {"", btnExit}});
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblList);
    for (QPushButton* b : {btnDelete, btnStop, btnPrint, btnConfirm, btnExport})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    layout->addWidget(DBGrid1);

    // One change of choice toggles two buttons, one off and one on. Reacting only to the one
    // turned on runs chooseView once, when view() already gives the new choice.
    for (QRadioButton* r : {rbTables, rbAttendance, rbStatistics})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                chooseView();
        });
    connect(btnQuery, &QPushButton::clicked, this, &TfrmMZSF_YSTZQR::Query);
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    connect(btnConfirm, &QPushButton::clicked, this, &TfrmMZSF_YSTZQR::ConfirmClick);
    connect(btnStop, &QPushButton::clicked, this, &TfrmMZSF_YSTZQR::stopClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmMZSF_YSTZQR::deleteClick);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmMZSF_YSTZQR::printClick);
    connect(btnExport, &QPushButton::clicked, this, &TfrmMZSF_YSTZQR::exportClick);
    for (QLineEdit* e : {edMZKSMC, edYSXM00})
        e->installEventFilter(this);
    DBGrid1->installEventFilter(this);
    enterMovesOn(this);
}

// There is no first-time flag here: every show event sets both dates back to today and empties the
// list through chooseView, so nothing is queried until the user asks for it.
void TfrmMZSF_YSTZQR::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    const QDate today = clock().now().date();
    edFromDate->setDate(today);
    edToDate->setDate(today);
    chooseView();
}

// Tables is the fallback when neither of the other two buttons is checked, so a view is always
// defined.
TfrmMZSF_YSTZQR::View TfrmMZSF_YSTZQR::view() const
{
    return rbAttendance->isChecked() ? View::Attendance : rbStatistics->isChecked() ? View::Statistics : View::Tables;
}

ListModel* TfrmMZSF_YSTZQR::shown() const
{
    switch (view()) {
    case View::Attendance: return attendance;
    case View::Statistics: return statistics;
    case View::Tables: break;
    }
    return tables;
}

// Prepares the window for the chosen view without querying. Rows from an earlier visit to the same
// view are dropped, since the filter fields may have changed in the meantime.
void TfrmMZSF_YSTZQR::chooseView()
{
    const View v = view();
    btnQuery->setText(v == View::Statistics ? S("统计") : S("查询(&U)"));
    lblList->setText(v == View::Tables ? S("挂号号表信息列表:") : v == View::Attendance ? S("出诊信息表:") : S("出诊统计表:"));
    // The number-table query takes a single day, so the end date is hidden in that view; the other
    // two views pass both dates.
    edToDate->setVisible(v != View::Tables);
    ListModel* model = shown();
    model->show(db::ResultSet());
    DBGrid1->setModel(model);
    // Each model brings its own selection model.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { updateButtons(); });
    updateButtons();
}

// Derives the button states from the view and from whether it has rows. Confirming belongs to the
// number tables, deleting to the attendance records, and export to the two views other than the
// number tables.
void TfrmMZSF_YSTZQR::updateButtons()
{
    const View v = view();
    const bool any = shown()->rowCount() > 0;
    btnStop->setEnabled(any && v != View::Statistics);
    btnConfirm->setEnabled(any && v == View::Tables);
    btnPrint->setEnabled(any);
    btnExport->setEnabled(any && v != View::Tables);
    btnDelete->setEnabled(any && v == View::Attendance);
    const db::Row* row = currentRow(*DBGrid1, *shown());
    // The caption doubles as state: stopClick compares it to decide between stopping and
    // restoring. Without a current row it falls back to 停诊. Statistics are excluded before TZBZ00
    // is read, because their result set has no such column.
    btnStop->setText(row && v != View::Statistics && row->str(u"TZBZ00") != u"0" ? S("恢复(&T)") : S("停诊(&T)"));
}

// Reloads the shown view from the current filters. It is also the refresh step after a write, so
// the empty-result message appears as well when a confirmation or deletion leaves nothing that
// matches.
void TfrmMZSF_YSTZQR::Query()
{
    const View v = view();
    if (v == View::Tables) {
        tables->show(listUnconfirmedTables(hisDb(), edFromDate->date(), edMZKSMC->text(), edYSXM00->text(),
                                           hospitalRestriction(S("SF_MZHBGLSFZNCLBYYS"))));
    } else if (v == View::Attendance) {
        attendance->show(listAttendance(hisDb(), edFromDate->date(), edToDate->date(), edMZKSMC->text(), edYSXM00->text()));
    } else {
        // Statistics arrive as structs, so they are turned into a result set the list model can
        // show. Values are matched to columns by position: the seven appended below must keep the
        // order of these seven names.
        db::ResultSet rows({S("GHKSBH"), S("GHKSMC"), S("GHYSBH"), S("GHYSMC"), S("YCZ000"), S("CZL000"), S("TZL000")});
        for (const AttendanceLine& l :
             attendanceStatistics(hisDb(), edFromDate->date(), edToDate->date(), edMZKSMC->text(), edYSXM00->text()))
        {
            std::vector<db::Value> values;
            values.reserve(7);
            values.emplace_back(l.department);
            values.emplace_back(l.departmentName);
            values.emplace_back(l.doctor);
            values.emplace_back(l.doctorName);
            values.emplace_back(l.due);
            values.emplace_back(l.attendanceRate);
            values.emplace_back(l.stopRate);
            rows.append(std::move(values));
        }
        statistics->show(rows);
    }
    // The buttons are updated before the message, so none stays enabled for rows that are gone
    // while the user reads it.
    if (shown()->rowCount() == 0) {
        updateButtons();
        ui::message(this, S("系统提示"), S("系统查找不到满足条件的信息!"), ui::Icon::Question);
        edFromDate->setFocus();
        return;
    }
    DBGrid1->resizeColumnsToContents();
    selectRow(*DBGrid1, 0);
    // Called directly so that the buttons are right even if selecting the row raised no
    // currentRowChanged.
    updateButtons();
}

// Confirmation covers the whole day: only the date is passed on, so the department and doctor
// filters narrow the list but not what is confirmed.
void TfrmMZSF_YSTZQR::ConfirmClick()
{
    if (ui::message(this, S("提示"), S("该天的号表停诊记录是否已审核,确定停诊确认?"), ui::Icon::Question, ui::Buttons::YesNo) !=
        ui::Answer::Yes)
        return;
    confirmDay(hisDb(), edFromDate->date());
    Query();
}

// Toggles the current row between stopped and in force, in the number tables or the attendance
// records depending on the view. Both lists identify their row by GHHBID.
void TfrmMZSF_YSTZQR::stopClick()
{
    const db::Row* row = currentRow(*DBGrid1, *shown());
    if (!row || view() == View::Statistics)
        return;
    const qint64 id = row->integer(u"GHHBID");
    // The direction comes from the caption that updateButtons set for this row, so the two texts
    // must stay identical in both places.
    const bool stop = btnStop->text() == S("停诊(&T)");
    if (view() == View::Tables)
        setTableStopped(hisDb(), id, stop);
    else
        setAttendanceStopped(hisDb(), id, stop);
    Query();
    // Query has moved the selection to the first row; this puts it back on the record just
    // changed, wherever it now stands.
    selectId(*DBGrid1, *shown(), S("GHHBID"), id);
}

// Deletes one attendance record. A refusal reason for the row is looked up before the user is
// asked, so nobody confirms a deletion that is then turned down.
void TfrmMZSF_YSTZQR::deleteClick()
{
    const db::Row* row = currentRow(*DBGrid1, *shown());
    if (!row || view() != View::Attendance)
        return;
    if (const QString refusal = attendanceDeleteRefusal(*row); !refusal.isEmpty()) {
        ui::message(this, S("提示"), refusal, ui::Icon::Information);
        return;
    }
    if (ui::message(this, S("提示"), S("确认是要删除该出诊记录?"), ui::Icon::Question, ui::Buttons::YesNo) != ui::Answer::Yes)
        return;
    // The position is noted before Query resets the selection. Deleting index 4 of ten rows
    // selects index 4 again, which is the record that followed, as long as the order has not
    // changed.
    const int position = DBGrid1->currentIndex().row();
    deleteAttendance(hisDb(), row->integer(u"GHHBID"));
    Query();
    selectRow(*DBGrid1, position);
}

void TfrmMZSF_YSTZQR::printClick()
{
    // The number-table view has nothing to print.
    if (view() == View::Tables)
        return;
    printing::TPrintParam p = printing::OperatorListParam(view() == View::Attendance ? S("出诊信息查询") : S("出诊信息统计"));
    p.SubTitle = S("日期:") + edFromDate->date().toString(S("yyyy.MM.dd")) + S(" - ") + edToDate->date().toString(S("yyyy.MM.dd"));
    // The report takes its content from the grid, so it prints the view as it was last queried,
    // while the subtitle takes the dates now in the fields.
    p.Grid = printing::sourceOf(*DBGrid1);
    printing::PrintGridReport(p, this);
}

// Export repeats the conditions that updateButtons applies to the button. Title and date caption
// differ between records and statistics; the footer names the logged-in operator and today's date.
void TfrmMZSF_YSTZQR::exportClick()
{
    if (shown()->rowCount() == 0 || view() == View::Tables)
        return;
    const bool records = view() == View::Attendance;
    const QString range = edFromDate->date().toString(S("yyyy.MM.dd")) + S("至") + edToDate->date().toString(S("yyyy.MM.dd"));
    printing::PrintGridSheet(printing::sourceOf(*DBGrid1), records ? S("门诊医师出诊信息查询") : S("门诊医师出诊信息统计"),
                             (records ? S("查询日期:") : S("统计日期:")) + range,
                             S("审核人:_________    制表人: ") + session::gOperatorName + S("   制表时间:") +
                                 clock().now().date().toString(S("yyyy-MM-dd")),
                             {}, {}, {}, this);
}

// Sees key presses of the two name fields and the grid. Other events go straight to the base
// class, which also keeps the QKeyEvent cast below valid.
bool TfrmMZSF_YSTZQR::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // In the number-table view Enter on the grid returns to the date field, ready for the next
    // day's query. In the other views the key takes the normal path.
    if (watched == DBGrid1 && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && view() == View::Tables) {
        edFromDate->setFocus();
        return true;
    }
    return pickNameOnKey(this, watched, *key, edMZKSMC, edYSXM00) || QWidget::eventFilter(watched, event);
}

} // namespace his::registration
