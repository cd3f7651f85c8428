/*
 * Lists pending appointments and passes the selected one on to be accepted, cancelled or voided.
 * Search is the hub: the query button, the card reader, a card number typed by hand and each
 * successful cancel or void lead to it, and it sets the buttons by whether rows came back.
 * Accepting takes another path: it opens the registration window, hands over the appointment's id
 * and closes this page. Clicks that reach the database or the card reader run inside ui::guard.
 */
#include "TfrmMZSF_YYBRGL.h"
#include "platform/db/Connection.h"

#include "TfrmMZSF_BRGH00.h"
#include "platform/core/Text.h"

#include "cards/engine/HospitalCardChecks.h"
#include "cards/ui/CardNoEntry.h"
#include "common/ui/DbErrorDisplay.h"
#include "platform/core/Clock.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "registration/engine/Appointments.h"
#include "session/LoginValues.h"
#include "widgets/ui/Messages.h"
#include "widgets/ui/WindowHost.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace his::registration {

namespace {
} // namespace

TfrmMZSF_YYBRGL::TfrmMZSF_YYBRGL(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_YYBRGL"));
    setWindowTitle(S("门诊病人预约管理"));
    // Closing destroys the page, so the next opening starts with fresh fields and a cleared
    // m_shown.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(760, 480);
    edFromDate = makeDateEdit(this, "edFromDate");
    edToDate = makeDateEdit(this, "edToDate");
    edICKH00 = makeLine(this, "edICKH00");
    // The card number is masked on screen; text() still returns the real characters, which Search
    // and accept rely on.
    edICKH00->setEchoMode(QLineEdit::Password);
    edZYH000 = makeLine(this, "edZYH000");
    edMRN000 = makeLine(this, "edMRN000");
    btnAccept = makeButton(this, "btnAccept", "接收预约挂号病人(&A)");
    btnCancel = makeButton(this, "btnCancel", "取消预约挂号(&D)");
    btnVoid = makeButton(this, "btnVoid", "作废预约挂号(&F)");
    btnQuery = makeButton(this, "btnQuery", "查询(&U)");
    btnReadCard = makeButton(this, "btnReadCard", "读卡(&R)");
    btnExit = makeButton(this, "btnExit", "退出(&X)");
    model = new ListModel({{S("GHH000"), S("挂号号")},
                           {S("BRBLH0"), S("病历号")},
                           {S("XM0000"), S("姓名")},
                           {S("XB0000"), S("性别")},
                           {S("GHRQ00"), S("预约日期")},
                           {S("GHSJ00"), S("预约时间")},
                           {S("GHLBMC"), S("挂号类别")},
                           {S("GHKSMC"), S("挂号科室")}},
                          this);
    DBGrid1 = makeGrid(this, "DBGrid1", model);

    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(S("查询预约挂号病人"), this);
    auto* search = new QHBoxLayout(group);
    addLabelledRow(group, search,
                   {{"预约日期", edFromDate}, {"至", edToDate}, {"就诊卡号", edICKH00}, {"挂号号", edZYH000}, {"病历号", edMRN000}});
    search->addWidget(btnQuery);
    search->addWidget(btnReadCard);
    layout->addWidget(group);
    layout->addWidget(new QLabel(S("预约挂号病人信息列表:"), this));
    layout->addWidget(DBGrid1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnAccept, btnCancel, btnVoid, btnExit})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    // Wraps a handler so that it runs inside ui::guard. The handler is captured by value because
    // the connection outlives this constructor.
    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connect(btnQuery, &QPushButton::clicked, this, guarded([this] { Search(); }));
    connect(btnReadCard, &QPushButton::clicked, this, guarded([this] {
                edICKH00->setText(cards::ReadAndCheckIcCard(S("1")).cardNo);
                // Without a card number no search is started, as it would run without the card
                // filter and list other patients' appointments.
                if (!edICKH00->text().trimmed().isEmpty())
                    Search();
            }));
    connect(btnAccept, &QPushButton::clicked, this, guarded([this] { accept(); }));
    // Cancel and void share act and differ only in the code passed: "0" cancels, "2" voids. Each
    // asks for confirmation first.
    connect(btnCancel, &QPushButton::clicked, this, guarded([this] {
                if (ui::DialogAsk(this).yes(S("取消预约"), S("确定要取消该病人的预约挂号的信息吗?")))
                    act(S("0"));
            }));
    connect(btnVoid, &QPushButton::clicked, this, guarded([this] {
                if (ui::DialogAsk(this).yes(S("作废预约"), S("确定要作废该病人的预约挂号吗?")))
                    act(S("2"));
            }));
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    edICKH00->installEventFilter(this);
    enableButtons();
}

// Set-up runs on the first show only, so a page shown again keeps the date range and card number
// the clerk has entered.
void TfrmMZSF_YYBRGL::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    cards::SetupCardNoEdit(btnReadCard, edICKH00);
    const QDate today = clock().now().date();
    edFromDate->setDate(today);
    edToDate->setDate(today);
}

// The three actions need a row to work on. The constructor calls this too, so they start disabled
// before any search.
void TfrmMZSF_YYBRGL::enableButtons()
{
    const bool rows = model->rowCount() > 0;
    for (QPushButton* b : {btnAccept, btnCancel, btnVoid})
        b->setEnabled(rows);
}

// Gathers the filter fields as typed and replaces the list. The first row is selected at once, so
// an action applies to it unless the clerk picks another.
void TfrmMZSF_YYBRGL::Search()
{
    PendingFilter f;
    f.from = edFromDate->date();
    f.to = edToDate->date();
    f.cardNo = edICKH00->text();
    f.registrationNo = edZYH000->text();
    f.recordNo = edMRN000->text();
    const db::ResultSet rows = pendingAppointments(hisDb(), f);
    model->show(rows);
    selectRow(*DBGrid1, 0);
    enableButtons();
    // An empty result sends the focus to the record number for another try. After a cancel or void
    // of the last listed appointment the same message appears, because act ends in a search.
    if (rows.empty()) {
        ui::message(this, S("信息框"), S("系统没有查找到预约挂号的病人!"), ui::Icon::Information);
        edMRN000->setFocus();
        return;
    }
    DBGrid1->setFocus();
}

// Moves the selected appointment into the registration window. Each check returns before anything
// is opened, so a refusal leaves this page as it was.
void TfrmMZSF_YYBRGL::accept()
{
    const db::Row* row = currentRow(*DBGrid1, *model);
    if (!row)
        return;
    // The card field must equal the patient's valid card number, both trimmed. Finding a card
    // holder by record number is therefore not enough: the card has to be entered as well. If the
    // lookup gives an empty number, the field must be empty too.
    if (cards::GetValidCardNo(row->integer(u"BRID00")).trimmed() != edICKH00->text().trimmed()) {
        ui::message(this, S("提示"), S("该病人是持卡病人,请先输入就诊卡后,再进行本操作!"), ui::Icon::Information);
        return;
    }
    if (!ui::DialogAsk(this).yes(S("接收预约"), S("确定要接收该病人的预约挂号的信息吗?")))
        return;
    // The id is taken out of the row before the other window opens, so it no longer depends on the
    // list.
    const qint64 regId = row->integer(u"GHID00");
    if (!widgets::mainWindowHost())
        return;
    // The appointment loads once the window has shown with its own set-up, so that set-up does not
    // overwrite what the loader fills.
    QWidget* w = widgets::openWindow(S("TfrmMZSF_BRGH00"), widgets::OpenHow::Child, {S("SetRegFromAppointment:Y")}, *widgets::mainWindowHost(), S("门诊病人挂号登记"));
    if (auto* reg = qobject_cast<TfrmMZSF_BRGH00*>(w))
        reg->AcceptAppointment(regId);
    close();
}

// Applies the action code to the selected appointment. There are three outcomes: a refusal shows
// its own text, a database error shows the error form, and both leave the list and selection
// alone; only success searches again.
void TfrmMZSF_YYBRGL::act(const QString& action)
{
    const db::Row* row = currentRow(*DBGrid1, *model);
    if (!row)
        return;
    try {
        const auto refused = manageAppointment(hisDb(), row->integer(u"GHID00"), action, session::gOperatorId, session::gOperatorName);
        if (refused) {
            widgets::ShowMessageForm(refused->caption, refused->text, refused->detail);
            return;
        }
    } catch (const db::DbError& e) {
        common::ShowDbError(S("操作失败"), S("系统操作失败!"), e.text());
        return;
    }
    Search();
}

// Handles keys of the card field only. CardEditKey decides whether a key is consumed, and the text
// is read after that call.
bool TfrmMZSF_YYBRGL::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != edICKH00 || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    bool handled = false;
    ui::guard(this, [&] {
        if (cards::CardEditKey(edICKH00, key)) {
            // Set before the search, so the key already counts as consumed if Search raises an
            // error.
            handled = true;
            if (!edICKH00->text().trimmed().isEmpty())
                Search();
        }
    });
    return handled || QWidget::eventFilter(watched, event);
}

} // namespace his::registration
