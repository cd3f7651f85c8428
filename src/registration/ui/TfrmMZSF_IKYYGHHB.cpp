/*
 * Lists web bookings for a range of clinic dates and lets the user pick one or check the patient
 * in. Changed conditions lead to RefreshList, which rebuilds the whole filter from the widgets,
 * reloads the grid, selects the first row and lets rowChanged set the check-in button. SetCardNo
 * and SetPatientSearchText belong before the window is shown, because showEvent reads what they
 * stored. Keys typed in the fields or the grid go through eventFilter, which leads to choose, to
 * checkIn or to a move of the grid cursor.
 */
#include "TfrmMZSF_IKYYGHHB.h"
#include "platform/db/Connection.h"

#include "cards/ui/CardNoEntry.h"
#include "platform/core/Text.h"
#include "common/ui/DbErrorDisplay.h"
#include "platform/core/Clock.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace his::registration {

namespace {
} // namespace

TfrmMZSF_IKYYGHHB::TfrmMZSF_IKYYGHHB(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("frmMZSF_IKYYGHHB"));
    setWindowTitle(S("爱康预约挂号号表"));
    resize(805, 499);
    const auto line = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(S(name));
        return e;
    };
    // Radio buttons with the same parent exclude each other, so giving each group its own panel
    // keeps the patient key and the doctor key independent. The panel needs its layout before the
    // first call, since the button is added through panel->layout().
    const auto radio = [](QFrame* panel, const char* name, const char* caption) {
        auto* r = new QRadioButton(S(caption), panel);
        r->setObjectName(S(name));
        panel->layout()->addWidget(r);
        return r;
    };
    EdtYYH = line("EdtYYH");
    // The upper bound of nine digits fits a 32-bit int. The validator still lets the field be
    // emptied, and emptying it reloads the list like any other edit.
    EdtYYH->setValidator(new QIntValidator(0, 999999999, EdtYYH));
    EdtDHHM = line("EdtDHHM");
    edBRSRM = line("edBRSRM");
    EdtZJHM = line("EdtZJHM");
    edtYSSRM = line("edtYSSRM");
    edICKH00 = line("edICKH00");
    edICKH00->setToolTip(S("Alt+A  建卡"));
    GHQSRQ = makeDateEdit(this, "GHQSRQ");
    GHJZRQ = makeDateEdit(this, "GHJZRQ");
    CheckBox1 = new QCheckBox(S("诊疗卡号"), this);
    CheckBox1->setObjectName(S("CheckBox1"));
    BitBtn1 = makeButton(this, "BitBtn1", "读卡", false);
    BitBtn3 = makeButton(this, "BitBtn3", "报到(&Q)");
    BitBtn3->setToolTip(S("报到(F3)"));
    BitBtn3->setEnabled(false);
    btnCancel = makeButton(this, "btnCancel", "", false);
    btnCancel->hide();
    Panel2 = new QFrame(this);
    Panel2->setObjectName(S("Panel2"));
    Panel2->setLayout(new QHBoxLayout);
    CKBM = radio(Panel2, "CKBM", "按病历号(&B)");
    CKPYM = radio(Panel2, "CKPYM", "按拼音码(&P)");
    CKWBM = radio(Panel2, "CKWBM", "按五笔码(&N)");
    CKXM = radio(Panel2, "CKXM", "按姓名(&X)");
    CKPYM->setChecked(true);
    Panel3 = new QFrame(this);
    Panel3->setObjectName(S("Panel3"));
    Panel3->setLayout(new QHBoxLayout);
    CKYSBM = radio(Panel3, "CKYSBM", "按胸卡号(&B)");
    CKYSPYM = radio(Panel3, "CKYSPYM", "按拼音码(&P)");
    CKYSWBM = radio(Panel3, "CKYSWBM", "按五笔码(&N)");
    CKYSPYM->setChecked(true);
    // Panel2 and Panel3 take turns in the same row; eventFilter shows the one that belongs to the
    // focused search field.
    Panel3->hide();
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(S("Memo1"));
    Memo1->setFrameStyle(QFrame::NoFrame);
    Memo1->setMaximumHeight(40);
    Memo1->setFocusPolicy(Qt::NoFocus);

    model = new ListModel({{S("BDQK00"), S("报到")},      {S("ghcj00"), S("厂家")},         {S("ID"), S("预约号")},
                           {S("Names"), S("病人姓名")},   {S("sex"), S("性别")},            {S("birthday"), S("出生日期")},
                           {S("contacttel"), S("联系电话")}, {S("Idcard"), S("证件号码")},   {S("GHRQ00"), S("挂号日期")},
                           {S("timespandesc"), S("挂号时段")}, {S("BMMC00"), S("挂号科室")}, {S("ZWXM00"), S("医生")},
                           {S("Address"), S("地址")},     {S("medid"), S("病历号")},        {S("Mid"), S("就诊卡号")}},
                          this);
    DBGrid1 = makeGrid(this, "DBGrid1", model);

    auto* layout = new QVBoxLayout(this);
    auto* first = new QHBoxLayout;
    addLabelledRow(this, first, {{"预约挂号", EdtYYH}, {"电话", EdtDHHM}, {"患者", edBRSRM}, {"开诊日期", GHQSRQ}, {"--", GHJZRQ}});
    layout->addLayout(first);
    auto* second = new QHBoxLayout;
    addLabelledRow(this, second, {{"证件号码", EdtZJHM}, {"医生", edtYSSRM}, {"", CheckBox1}, {"", edICKH00}, {"", BitBtn1}, {"", BitBtn3}});
    layout->addLayout(second);
    auto* third = new QHBoxLayout;
    third->addWidget(Panel2);
    third->addWidget(Panel3);
    third->addWidget(Memo1);
    layout->addLayout(third);
    layout->addWidget(DBGrid1);

    // Runs a query on each change of the connected fields, unless m_filling says the code itself
    // is filling them. The card field and the radio buttons are not connected: their state is read
    // at the next RefreshList.
    const auto refresh = [this] {
        if (!m_filling)
            ui::guard(this, [this] { RefreshList(); });
    };
    for (QLineEdit* e : {EdtYYH, EdtDHHM, edBRSRM, EdtZJHM, edtYSSRM})
        connect(e, &QLineEdit::textChanged, this, refresh);
    connect(CheckBox1, &QCheckBox::toggled, this, refresh);
    for (QDateEdit* d : {GHQSRQ, GHJZRQ}) {
        connect(d, &QDateEdit::editingFinished, this, [this] { ui::guard(this, [this] { datesLeft(); }); });
        connect(d, &QDateEdit::dateChanged, this, [this] {
            if (!m_filling && m_cardNo.isEmpty() && m_patientText.isEmpty())
                Memo1->clear();
        });
    }
    connect(BitBtn3, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { checkIn(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { ui::guard(this, [this] { choose(); }); });
    // The selection model belongs to the view's current model. Calling setModel later would
    // replace it and lose this connection.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { rowChanged(); });
    for (QWidget* w : std::initializer_list<QWidget*>{EdtYYH, EdtDHHM, edBRSRM, EdtZJHM, edtYSSRM, edICKH00, DBGrid1})
        w->installEventFilter(this);
}

void TfrmMZSF_IKYYGHHB::SetCardNo(const QString& cardNo)
{
    const QDate today = clock().now().date();
    // m_filling keeps the dateChanged handler from clearing Memo1 while the dates are set. Adding
    // 6 days makes a range of seven with both ends counted: the 1st gives the 1st to the 7th.
    m_filling = true;
    GHQSRQ->setDate(today);
    GHJZRQ->setDate(today.addDays(6));
    m_filling = false;
    m_cardNo = cardNo;
    // The card field has no textChanged handler, so this loads nothing by itself; Enter in the
    // field or leaving it does.
    edICKH00->setText(cardNo);
}

void TfrmMZSF_IKYYGHHB::SetPatientSearchText(const QString& text)
{
    const QDate today = clock().now().date();
    m_filling = true;
    GHQSRQ->setDate(today);
    GHJZRQ->setDate(today.addDays(6));
    m_filling = false;
    m_patientText = text;
    // Set last and outside m_filling: a changed text fires textChanged and so RefreshList, which
    // must already see the new dates.
    edBRSRM->setText(text);
}

void TfrmMZSF_IKYYGHHB::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Memo1->clear();
    cards::SetupCardNoEdit(BitBtn1, edICKH00);
    const QString method = session::chargeParameters.operatorLookup.lookupMethodName;
    // A handed-over patient text takes precedence over the operator's configured lookup method. A
    // method that matches none of the names leaves the checked button as it is, at first the
    // pinyin one.
    if (!m_patientText.isEmpty())
        CKXM->setChecked(true);
    else if (method == u"编码")
        CKBM->setChecked(true);
    else if (method == u"拼音码")
        CKPYM->setChecked(true);
    else if (method == u"五笔码")
        CKWBM->setChecked(true);
    const QDate today = clock().now().date();
    m_filling = true;
    GHQSRQ->setDate(today);
    GHJZRQ->setDate(today.addDays(6));
    m_filling = false;
    if (m_cardNo.isEmpty() && m_patientText.isEmpty())
        edICKH00->setFocus();
}

void TfrmMZSF_IKYYGHHB::RefreshList()
{
    BookingFilter f;
    f.from = GHQSRQ->date();
    f.to = GHJZRQ->date();
    f.patientText = edBRSRM->text();
    using Key = BookingFilter::PatientKey;
    // Pinyin is the fallback of both chains, so it needs no test of its own.
    f.patientKey = CKBM->isChecked() ? Key::RecordNo : CKWBM->isChecked() ? Key::Wubi : CKXM->isChecked() ? Key::Name : Key::Pinyin;
    f.doctorText = edtYSSRM->text();
    f.doctorKey = CKYSBM->isChecked() ? SearchKey::Code : CKYSWBM->isChecked() ? SearchKey::Wubi : SearchKey::Pinyin;
    f.cardNo = edICKH00->text();
    f.appointmentNo = EdtYYH->text();
    f.phone = EdtDHHM->text();
    f.certNo = EdtZJHM->text();
    f.prefixMatch = session::chargeParameters.operatorLookup.lookupMatchMode == u"Y";
    model->show(listBookings(hisDb(), f));
    selectRow(*DBGrid1, 0);
    // currentRowChanged is not emitted when the current index stays the same, as with a list that
    // was and remains empty, so the button state is brought up to date here.
    rowChanged();
}

void TfrmMZSF_IKYYGHHB::rowChanged()
{
    const db::Row* row = current();
    // Check-in is offered only for a row whose BDRQ00 is blank; without a row the button is
    // disabled.
    BitBtn3->setEnabled(row && row->str(u"BDRQ00").trimmed().isEmpty());
}

void TfrmMZSF_IKYYGHHB::datesLeft()
{
    const QDate today = clock().now().date();
    // A start date before today is put back to today after the message; today itself is accepted.
    // The list is reloaded in both cases.
    if (GHQSRQ->date() < today) {
        ui::message(this, QString(), S("挂号日期不能小于当天日期!"), ui::Icon::None);
        m_filling = true;
        GHQSRQ->setDate(today);
        m_filling = false;
    }
    RefreshList();
}

void TfrmMZSF_IKYYGHHB::choose()
{
    // Opened from the menu the window only checks: check-in is what it is for there.
    const db::Row* row = current();
    // Without a row or a Manid there is nothing to take over, so a modal window closes as
    // cancelled. Enter in a search field over an empty list therefore ends the dialog too.
    if (!row || row->str(u"Manid").trimmed().isEmpty()) {
        if (isModal())
            reject();
        return;
    }
    ui::DialogAsk ask(this);
    // isModal() comes last so that bookingSelectable, with any question it puts through ask, also
    // runs in the ordinary window, which then stays open.
    if (bookingSelectable(*row, m_cardNo, clock().now(), session::gSiteHospitalId, ask) && isModal())
        accept();
}

void TfrmMZSF_IKYYGHHB::checkIn()
{
    const db::Row* row = current();
    if (!row || row->str(u"Manid").trimmed().isEmpty())
        return;
    if (!ui::DialogAsk(this).yes(S("提示"), S("确认把患者“") + row->str(u"Names") + S("”改为“已报到”状态吗？")))
        return;
    // Only DbError is dealt with here. Any other exception goes on to the ui::guard around the
    // click handler and skips the reload below.
    try {
        checkInBooking(hisDb(), *row, session::gOperatorId);
        BitBtn3->setEnabled(false);
    } catch (const db::DbError& e) {
        common::ShowDbError(S("操作失败"), S("系统操作失败!"), e.text());
        BitBtn3->setEnabled(true);
    }
    // Runs after success and after a database error alike. It moves to the first row, and
    // rowChanged then sets the button for that row, overriding the state set above.
    RefreshList();
}

bool TfrmMZSF_IKYYGHHB::eventFilter(QObject* watched, QEvent* event)
{
    // Focus on any other widget leaves the panels as they are.
    if (event->type() == QEvent::FocusIn && (watched == edBRSRM || watched == edtYSSRM)) {
        Panel2->setVisible(watched == edBRSRM);
        Panel3->setVisible(watched == edtYSSRM);
    }
    // Leaving a filled card field counts as pressing Enter in it, so the number takes effect when
    // the user tabs or clicks away. The focus event itself still goes on to the base class.
    if (event->type() == QEvent::FocusOut && watched == edICKH00 && !edICKH00->text().trimmed().isEmpty()) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        eventFilter(edICKH00, &enter);
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    bool handled = false;
    // The returns inside leave only the lambda, so the F3 test below still runs; handled carries
    // the result out.
    ui::guard(this, [&] {
        if (watched == edICKH00) {
            if (cards::CardEditKey(edICKH00, key)) {
                handled = true;
                if (!edICKH00->text().trimmed().isEmpty())
                    RefreshList();
            }
            return;
        }
        // Space is taken here as well, so it chooses a booking and is not typed into the search
        // fields.
        if (enter || key == Qt::Key_Space) {
            handled = true;
            choose();
            return;
        }
        if (watched != DBGrid1) {
            // Moves the grid cursor while the focus stays in a search field. Page Down on row 3
            // asks for row 21, and Up on row 0 asks for -1, so selectRow receives numbers outside
            // the list. The grid handles its own arrow keys.
            const int step = key == Qt::Key_Down ? 1 : key == Qt::Key_Up ? -1 : key == Qt::Key_PageDown ? 18 : key == Qt::Key_PageUp ? -18 : 0;
            if (step != 0) {
                handled = true;
                selectRow(*DBGrid1, DBGrid1->currentIndex().row() + step);
                rowChanged();
            }
        }
    });
    if (!handled && key == Qt::Key_F3 && BitBtn3->isEnabled()) {
        BitBtn3->click();
        return true;
    }
    return handled || QDialog::eventFilter(watched, event);
}

} // namespace his::registration
