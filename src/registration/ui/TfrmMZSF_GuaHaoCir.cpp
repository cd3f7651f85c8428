/*
 * Searches registrations by many criteria and shows the hits in a second window with printing and
 * slip functions. TfrmMZSF_GuaHaoCir gathers its boxes into a RegistrationQueryCriteria, opens
 * TfrmMZSF_GuaHaoDetail through the main window host and calls LoadResults() on it. The result
 * window can then query again by itself, using only its own date, time and account boxes. Its row
 * actions go through chosen(), which rejects the total row. Both windows delete themselves on
 * close, so no pointer to them may be kept beyond that.
 */
#include "TfrmMZSF_GuaHaoCir.h"

#include "TfrmMZSF_BRGH00_CANCEL.h"
#include "cards/engine/HospitalCardChecks.h"
#include "cards/ui/CardNoEntry.h"
#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridFilter.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "widgets/ui/WindowHost.h"
#include "widgets/ui/Messages.h"
#include "slips/ui/RegistrationSlipPrinting.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace his::registration {

namespace {

// The box is editable, so text outside the list can be used as a criterion as well.
QComboBox* queryCombo(QWidget* parent, const char* name, const QStringList& items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(S(name));
    c->setEditable(true);
    c->addItems(items);
    return c;
}

// Turns an eight-character date into a dashed one: "20240131" becomes "2024-01-31". Text of
// another length, including empty text, comes back only trimmed, so a date that already has dashes
// is not cut up.
QString queryDateText(const QString& ymd)
{
    const QString t = ymd.trimmed();
    return t.size() == 8 ? t.left(4) + S("-") + t.mid(4, 2) + S("-") + t.mid(6, 2) : t;
}

} // namespace

TfrmMZSF_GuaHaoDetail::TfrmMZSF_GuaHaoDetail(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_GuaHaoDetail"));
    setWindowTitle(S("挂号查询结果"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 520);
    edGHRQ00 = makeDateEdit(this, "edGHRQ00");
    edGHRQ00_End = makeDateEdit(this, "edGHRQ00_End");
    // The default times span the whole day, so a query by date alone leaves out no hour of the
    // last day.
    edFromTime = new QTimeEdit(QTime(0, 0, 0), this);
    edFromTime->setObjectName(S("edFromTime"));
    edFromTime->setDisplayFormat(S("HH:mm:ss"));
    edToTime = new QTimeEdit(QTime(23, 59, 59), this);
    edToTime->setObjectName(S("edToTime"));
    edToTime->setDisplayFormat(S("HH:mm:ss"));
    edZHLB = queryCombo(this, "edZHLB", {QString(), S("门诊预交金"), S("现金结算")});
    btnQuery = makeButton(this, "btnQuery", "查询");
    btnDetail = makeButton(this, "btnDetail", "详细信息");
    btnSlipInfo = makeButton(this, "btnSlipInfo", "挂号单信息");
    btnSpecialPrint = makeButton(this, "btnSpecialPrint", "特殊打印");
    btnReprint = makeButton(this, "btnReprint", "补打挂号单");
    btnExit = makeButton(this, "btnExit", "退出(&X)");
    model = new ListModel({{S("GHH000"), S("挂号号")},   {S("GHRQ00"), S("挂号日期")}, {S("GHSJ00"), S("挂号时间")},
                           {S("GHKSMC"), S("挂号科室")}, {S("GHLBMC"), S("挂号类别")}, {S("BRBLH0"), S("病历号")},
                           {S("XM0000"), S("姓名")},     {S("BRDH00"), S("家庭电话")}, {S("BRLXDH"), S("联系电话")},
                           {S("XB0000"), S("性别")},     {S("CSRQ00"), S("出生日期")}, {S("FBMC00"), S("费别名称")},
                           {S("GFZH00"), S("凭证号")},   {S("GHYXM0"), S("挂号员")},   {S("JFLBMC"), S("账户类别")},
                           {S("SFCZMC"), S("是否初诊")}, {S("THYXM0"), S("退号员")},   {S("THRQ00"), S("退号日期")},
                           {S("YBGHH0"), S("医保流水号")}, {S("JZYSXM"), S("挂号医生")}, {S("BRJTDZ"), S("家庭地址")}},
                          this);
    // Cancelled registrations in red.
    model->setColour([](const db::Row& r) -> std::optional<QColor> {
        // A cancel date made up of blanks counts as none, hence the trim before the test.
        if (!r.str(u"THRQ00").trimmed().isEmpty())
            return QColor(Qt::red);
        return std::nullopt;
    });
    DBGrid1 = makeGrid(this, "DBGrid1", model);
    DBGrid1Filter = new printing::TDbGridEhFilter(*DBGrid1);   // column filters by double-click
    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName(S("StatusBar1"));
    auto* layout = new QVBoxLayout(this);
    addLabelledRow(this, layout, {{"挂号日期", edGHRQ00}, {"", edFromTime}, {"至", edGHRQ00_End}, {"", edToTime}, {"帐户类别", edZHLB},
                                  {"", btnQuery}});
    layout->addWidget(DBGrid1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnDetail, btnSlipInfo, btnSpecialPrint, btnReprint, btnExit})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar1);
    const QDate today = clock().now().date();
    edGHRQ00->setDate(today);
    edGHRQ00_End->setDate(today);

    connect(btnQuery, &QPushButton::clicked, this, [this] {
        ui::guard(this, [&] {
            // A new list from this window's own boxes only.
            RegistrationQueryCriteria c;
            // The criteria start fresh instead of from m_criteria, so a name or department given
            // by the query window no longer narrows the list after this button is used.
            c.from = edGHRQ00->date();
            c.to = edGHRQ00_End->date();
            c.accountClass = edZHLB->currentText().trimmed();
            c.fromTime = edFromTime->time().toString(S("HH:mm:ss"));
            c.toTime = edToTime->time().toString(S("HH:mm:ss"));
            LoadResults(c);
        });
    });
    connect(btnDetail, &QPushButton::clicked, this, [this] {
        ui::guard(this, [&] {
            const db::Row* row = chosen();
            if (!row)
                return;
            // The patient's account details, with the header as this list shows him.
            QWidget* details = widgets::createWindow(S("TfrmMZSF_BRXX00_ZHXX00"), widgets::mainWindowWidget());
            // The boxes are found by object name, and one that the window lacks is skipped. Names
            // and types must match those in that window.
            for (const auto& [edit, field] : {std::pair{"edBRXM00", u"XM0000"}, {"edBRXB00", u"XB0000"}, {"edBRCSRQ", u"CSRQ00"},
                                              {"edBRBLH0", u"BRBLH0"}})
                if (auto* e = details->findChild<QLineEdit*>(S(edit)))
                    e->setText(row->str(field));
            // The call goes by method name, so this file needs no header of that window.
            // LoadPatient must stay invokable with a qint64; a rename there still compiles here
            // and fails only at run time. Within one thread the call runs at once, so it is
            // finished before the window is shown.
            QMetaObject::invokeMethod(details, "LoadPatient", Q_ARG(qint64, row->integer(u"BRID00")));
            widgets::showChildWindow(details);
        });
    });
    connect(btnSlipInfo, &QPushButton::clicked, this, [this] { ui::guard(this, [&] { slipInfo(); }); });
    connect(btnReprint, &QPushButton::clicked, this, [this] { ui::guard(this, [&] { reprint(); }); });
    connect(btnSpecialPrint, &QPushButton::clicked, this, [this] {
        ui::guard(this, [&] {
            const QString now = clock().now().toString(S("yyyy-MM-dd HH:mm:ss"));
            // The heading joins the date and time boxes, for example "统计时间:2024-01-31 00:00:00 至
            // 2024-01-31 23:59:59". The footer starts with the text of the status label, followed
            // by the operator and the print time.
            printing::PrintGridSheet(printing::sourceOf(*DBGrid1), session::gHospitalShortName + S("门诊挂号信息查询列表"),
                                     S("统计时间:") + edGHRQ00->date().toString(S("yyyy-MM-dd")) + S(" ") +
                                         edFromTime->time().toString(S("HH:mm:ss")) + S(" 至 ") +
                                         edGHRQ00_End->date().toString(S("yyyy-MM-dd")) + S(" ") +
                                         edToTime->time().toString(S("HH:mm:ss")),
                                     StatusBar1->text() + S("  审核人:_________    制表人: ") + session::gOperatorName + S("   制表时间:") + now,
                                     {}, {}, {}, this);
        });
    });
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    enableButtons();
}

// Both the query window and this window's own button load the list here. The rows are kept in a
// local because the grid and the fee status are both made from the same result. The buttons come
// last, since they depend on the new row count.
void TfrmMZSF_GuaHaoDetail::LoadResults(const RegistrationQueryCriteria& criteria)
{
    m_criteria = criteria;
    const db::ResultSet rows = loadRegistrationResults(hisDb(), registrationQueryCondition(criteria));
    model->show(rows);
    selectRow(*DBGrid1, 0);
    StatusBar1->setText(registrationFeeStatus(rows));
    enableButtons();
}

// Goes by the row count alone; a selected total row leaves the buttons enabled, and chosen() then
// stops the action.
void TfrmMZSF_GuaHaoDetail::enableButtons()
{
    const bool rows = model->rowCount() > 0;
    for (QPushButton* b : {btnDetail, btnSlipInfo, btnSpecialPrint, btnReprint})
        b->setEnabled(rows);
}

// Returns the selected registration, or null when nothing is selected or the row has no patient id
// or carries 合计数 as its number. Callers must test for null. The pointer refers to a row of the
// model, so it should not be held across a reload.
const db::Row* TfrmMZSF_GuaHaoDetail::chosen() const
{
    const db::Row* row = currentRow(*DBGrid1, *model);
    // The total row stands for no registration.
    if (!row || row->integer(u"BRID00") == 0 || row->str(u"GHH000") == u"合计数")
        return nullptr;
    return row;
}

void TfrmMZSF_GuaHaoDetail::slipInfo()
{
    const db::Row* current = chosen();
    if (!current)
        return;
    // The row is copied because the modal dialog runs its own event loop; the copy stays valid
    // whatever happens to the model meanwhile.
    const db::Row row = *current;
    TfrmMZSF_BRGH00_CANCEL w(this);
    // View mode and patient are set first and the list's values afterwards, so the registration's
    // own data replaces whatever those calls put into the same boxes.
    w.SetMode(ViewMode);
    w.LoadPatient(row.integer(u"BRID00"));
    w.state().PaymentClass = row.integer(u"LBBH00");
    w.edBRBLH0_2->setText(row.str(u"BRBLH0"));
    w.edGHLBMC_2->setCurrentText(row.str(u"GHLBMC"));
    w.edGHKSBH_2->setText(row.str(u"GHKS00"));
    w.edGHKSMC_2->setText(row.str(u"GHKSMC"));
    w.edYSXKH0_2->setText(row.str(u"JZYS00"));
    w.edYSXM00_2->setText(row.str(u"JZYSXM"));
    w.edBRXM00_2->setText(row.str(u"XM0000"));
    w.edBRXB00_2->setCurrentText(row.str(u"XB0000"));
    w.edGFZH00_2->setText(row.str(u"GFZH00"));
    // The dialog takes dates as plain text, so the eight-digit values from the list get their
    // dashes here.
    w.edBRCSRQ_2->setText(queryDateText(row.str(u"CSRQ00")));
    w.edGHRQ00->setText(queryDateText(row.str(u"GHRQ00")));
    w.edBRFBMC_2->setText(row.str(u"FBMC00"));
    w.edSFCZ00_2->setCurrentText(row.str(u"SFCZMC"));
    w.state().InsuranceRegNo = row.str(u"YBGHH0");
    w.edGHH000_2->setText(row.str(u"GHH000"));
    ui::runModal(w);
}

// Has the slip rebuilt from the registration number, with the slip type from the charge parameters
// and the current operator. The preview opens only when that succeeded.
void TfrmMZSF_GuaHaoDetail::reprint()
{
    const db::Row* row = chosen();
    if (!row)
        return;
    SlipReprint r = ReprintRegistrationSlip(hisDb(), row->str(u"GHH000"), session::chargeParameters.regSlip.regSlipType, session::gOperatorId,
                                            session::gOperatorName);
    if (!r.ok) {
        // The caption tells the two kinds of failure apart: 操作失败 goes to the form that also shows
        // the system detail, and other captions are shown as plain information.
        if (r.caption == u"操作失败")
            ui::ShowMessageForm(r.caption, r.message, r.detail);
        else
            ui::message(this, r.caption, r.message, ui::Icon::Information);
        return;
    }
    slips::PreviewRegistrationSlip(r.slip);
}

TfrmMZSF_GuaHaoCir::TfrmMZSF_GuaHaoCir(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_GuaHaoCir"));
    setWindowTitle(S("门诊病人挂号查询"));
    setAttribute(Qt::WA_DeleteOnClose);
    edGHRQ00 = makeDateEdit(this, "edGHRQ00");
    edGHRQ00_End = makeDateEdit(this, "edGHRQ00_End");
    const auto line = [this](const char* name) { return makeLine(this, name); };
    edGHH000 = line("edGHH000");
    edGHKS00 = line("edGHKS00");
    edGHY000 = line("edGHY000");
    edGHYS00 = line("edGHYS00");
    edTHRQ00 = line("edTHRQ00");
    edTHRQ00->setToolTip(S("请输入8位日期格式,如:20010101"));
    edTHRQ00_End = line("edTHRQ00_End");
    edTHRQ00_End->setToolTip(S("请输入8位日期格式,如:20010101"));
    edTHY000 = line("edTHY000");
    edXM0000 = line("edXM0000");
    edCSRQ00 = line("edCSRQ00");
    edBRBLH0 = line("edBRBLH0");
    edJZZH00 = line("edJZZH00");
    edICKH00 = line("edICKH00");
    // Read-only, so the card number comes from the card functions: the Read button below, or the
    // keys that eventFilter() passes to CardEditKey().
    edICKH00->setReadOnly(true);
    edGHLBMC = queryCombo(this, "edGHLBMC", {});
    edSFCZ00 = queryCombo(this, "edSFCZ00", {QString(), S("初诊"), S("复诊")});
    edXB0000 = queryCombo(this, "edXB0000", {QString(), S("男"), S("女")});
    edBRFBMC = queryCombo(this, "edBRFBMC", {});
    edSFYY00 = queryCombo(this, "edSFYY00", {});
    // criteria() sends the code stored behind the chosen entry. In an editable box, typed text
    // could differ from that entry and the code would not follow it.
    edSFYY00->setEditable(false);
    btnQuery = makeButton(this, "btnQuery", "查询(&U)");
    btnReadCard = makeButton(this, "btnReadCard", "读卡(&R)");
    btnExit = makeButton(this, "btnExit", "退出(&X)");
    auto* grid = new QGridLayout;
    const QList<std::pair<const char*, QWidget*>> fields{
        {"挂号日期", edGHRQ00}, {"至", edGHRQ00_End},   {"挂 号 号", edGHH000}, {"挂号类别", edGHLBMC}, {"初复诊", edSFCZ00},
        {"挂号科室", edGHKS00}, {"挂 号 员", edGHY000},  {"挂号医生", edGHYS00}, {"退号日期", edTHRQ00}, {"至", edTHRQ00_End},
        {"退 号 员", edTHY000}, {"姓    名", edXM0000},  {"出生日期", edCSRQ00}, {"性    别", edXB0000}, {"病 历 号", edBRBLH0},
        {"费    别", edBRFBMC}, {"证号", edJZZH00},      {"预约", edSFYY00},     {"就诊卡号", edICKH00}};
    int i = 0;
    for (const auto& [caption, control] : fields) {
        // Three caption and control pairs fit in a row. Field 4, counted from 0, lands in row 1
        // with its caption in column 2 and its control in column 3. Inserting a field in the list
        // shifts those after it.
        grid->addWidget(new QLabel(S(caption), this), i / 3, (i % 3) * 2);
        grid->addWidget(control, i / 3, (i % 3) * 2 + 1);
        ++i;
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnReadCard, btnQuery, btnExit})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(btnQuery, &QPushButton::clicked, this, [this] { ui::guard(this, [&] { Query(true, true); }); });
    connect(btnReadCard, &QPushButton::clicked, this, [this] {
        ui::guard(this, [&] {
            // A blank number means there is no card to search for, so no query runs. After a card
            // query this window stays open, ready for the next card.
            edICKH00->setText(cards::ReadAndCheckIcCard(S("1")).cardNo);
            if (!edICKH00->text().trimmed().isEmpty())
                Query(true, false);
        });
    });
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    edICKH00->installEventFilter(this);
    enterMovesOn(this);
}

// The set-up runs at the first show only. The lists are filled by appending, so a second run would
// double their entries. The flag is set before the work starts, so a failed load is not repeated
// at the next show.
void TfrmMZSF_GuaHaoCir::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [&] {
        cards::SetupCardNoEdit(btnReadCard, edICKH00);
        const QDate today = clock().now().date();
        edGHRQ00->setDate(today);
        edGHRQ00_End->setDate(today);
        // The blank first entry becomes the current one, so a query starts without a class; the
        // fee class list below works the same way.
        edGHLBMC->addItem(QString());
        for (const db::Row& r : hisDb().query(S(" select distinct LBMC00  from  VW_BM_GHLBB0  ORDER BY LBMC00")))
            edGHLBMC->addItem(r.str(u"LBMC00"));
        edBRFBMC->addItem(QString());
        for (const db::Row& r : hisDb().query(S(" select FBMC00 from  VW_BM_BRFBB0  ORDER BY FBBH00")))
            edBRFBMC->addItem(r.str(u"FBMC00"));
        // The blank entry carries the code "0" rather than nothing, so criteria() sends "0" while
        // no kind is chosen.
        edSFYY00->addItem(QString(), S("0"));
        for (const db::Row& r : hisDb().query(S(" select  hzlb00, hzlbmc  from  BM_HZLB00 ORDER BY hzlb00")))
            edSFYY00->addItem(r.str(u"hzlbmc"), r.str(u"hzlb00"));
    });
}

// Copies the boxes as they stand, without trimming or checking; the condition is built from them
// later, in LoadResults(). The priority is the code of the entry, while the other combos give
// their text.
RegistrationQueryCriteria TfrmMZSF_GuaHaoCir::criteria() const
{
    RegistrationQueryCriteria c;
    c.from = edGHRQ00->date();
    c.to = edGHRQ00_End->date();
    c.regNo = edGHH000->text();
    c.className = edGHLBMC->currentText();
    c.visitKind = edSFCZ00->currentText();
    c.dept = edGHKS00->text();
    c.registrar = edGHY000->text();
    c.doctor = edGHYS00->text();
    c.cancelFrom = edTHRQ00->text();
    c.cancelTo = edTHRQ00_End->text();
    c.canceller = edTHY000->text();
    c.name = edXM0000->text();
    c.birthDate = edCSRQ00->text();
    c.sex = edXB0000->currentText();
    c.recordNo = edBRBLH0->text();
    c.feeClass = edBRFBMC->currentText();
    c.certNo = edJZZH00->text();
    c.priority = edSFYY00->currentData().toString();
    c.cardNo = edICKH00->text();
    return c;
}

// Opens the result window and fills it from this window's criteria. Without a main window host, or
// if the opened window is of another type, nothing is loaded and this window stays open.
void TfrmMZSF_GuaHaoCir::Query(bool copyDates, bool closeAfter)
{
    if (!widgets::mainWindowHost())
        return;
    QWidget* w = widgets::openWindow(S("TfrmMZSF_GuaHaoDetail"), widgets::OpenHow::Child, {}, *widgets::mainWindowHost(), S("挂号查询结果"));
    auto* result = qobject_cast<TfrmMZSF_GuaHaoDetail*>(w);
    if (!result)
        return;
    result->LoadResults(criteria());
    // LoadResults() takes the dates from the criteria and does not touch the boxes. Copying them
    // lets the next query in the result window start from the same days; its time boxes are left
    // alone.
    if (copyDates) {
        result->edGHRQ00->setDate(edGHRQ00->date());
        result->edGHRQ00_End->setDate(edGHRQ00_End->date());
    }
    // Closing comes last: the window deletes itself on close, so nothing after this may rely on
    // it.
    if (closeAfter)
        close();
}

// Key presses in the card number box go to CardEditKey() first. When it takes the key and a number
// is present, the query runs at once, with this window kept open and the dates in the result
// window left as they are.
bool TfrmMZSF_GuaHaoCir::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != edICKH00 || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    bool handled = false;
    ui::guard(this, [&] {
        if (cards::CardEditKey(edICKH00, key)) {
            // Set before the query, so the key counts as consumed even if the query does not
            // finish.
            handled = true;
            if (!edICKH00->text().trimmed().isEmpty())
                Query(false, false);
        }
    });
    // The base class sees the key only if the card entry did not take it.
    return handled || QWidget::eventFilter(watched, event);
}

} // namespace his::registration
