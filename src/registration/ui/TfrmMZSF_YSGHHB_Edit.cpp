/*
 * Builds and runs the dialog that adds, changes or deletes one dated number table. The caller
 * loads an existing row with LoadRow, then calls SetMode, which picks OpCode and locks fields
 * according to what was loaded. Department, doctor and specialty are each held as a visible name
 * plus a hidden number: eventFilter fills both from a picker, and a changed department number
 * makes reloadPlaces refill the places. btnOKClick gathers the controls into a NumberTableForm for
 * saveNumberTable, and accepts the dialog once that reports success.
 */
#include "TfrmMZSF_YSGHHB_Edit.h"
#include "platform/db/Connection.h"
#include "TfrmMZSF_ShowZKMC.h"
#include "platform/core/Text.h"

#include "RegistrationUi.h"

#include "platform/core/Clock.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

namespace his::registration {

namespace {
} // namespace

TfrmMZSF_YSGHHB_Edit::TfrmMZSF_YSGHHB_Edit(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("frmMZSF_YSGHHB_Edit"));
    setWindowTitle(S("门诊医师号表管理"));
    setToolTip(S("按下空格键，系统将显示输入法界面帮助输入"));
    resize(481, 290);
    auto* grid = new QGridLayout(this);
    const auto line = [this](const char* name) { return makeLine(this, name); };
    edDate = new QDateEdit(clock().now().date(), this);
    edDate->setObjectName(S("edDate"));
    edDate->setDisplayFormat(S("yyyy-MM-dd"));
    edFromTime = new QTimeEdit(QTime(8, 0), this);
    edFromTime->setObjectName(S("edFromTime"));
    edFromTime->setDisplayFormat(S("HH:mm:ss"));
    edToTime = new QTimeEdit(QTime(12, 0), this);
    edToTime->setObjectName(S("edToTime"));
    edToTime->setDisplayFormat(S("HH:mm:ss"));
    edGHKSMC = line("edGHKSMC");
    // Read-only for typing, so the name changes through the picker or LoadRow, which also set the
    // hidden number in edGHKSBH. Typing here would leave name and number pointing at different
    // departments.
    edGHKSMC->setReadOnly(true);
    edGHKSBH = line("edGHKSBH");
    edGHKSBH->hide();
    edJZDDMC = new QComboBox(this);
    edJZDDMC->setObjectName(S("edJZDDMC"));
    edJZDDMC->setEditable(true);
    edYSXM00 = line("edYSXM00");
    edGHYSBH = line("edGHYSBH");
    edGHYSBH->hide();
    edGHLB00 = new QComboBox(this);
    edGHLB00->setObjectName(S("edGHLB00"));
    edGHLB00->setEditable(true);
    edYSZKMC = line("edYSZKMC");
    edYSZKBH = line("edYSZKBH");
    edYSZKBH->hide();
    edYYXHMX = line("edYYXHMX");
    edGHS = line("edGHS");
    edGHYGHS = line("edGHYGHS");
    edYYHS = line("edYYHS");
    edGHYYHS = line("edGHYYHS");
    CheckBox1 = new QCheckBox(S("自助挂号标志"), this);
    CheckBox1->setObjectName(S("CheckBox1"));
    btnOK = new QPushButton(S("确定(&Q)"), this);
    btnOK->setObjectName(S("btnOK"));
    btnOK->setEnabled(false);
    btnCancel = new QPushButton(S("退出(&X)"), this);
    btnCancel->setObjectName(S("btnCancel"));
    // In a QDialog, push buttons are auto-default, so Enter in a field would click one of them.
    // Turning that off leaves Enter free for enterMovesOn.
    for (QPushButton* b : {btnOK, btnCancel})
        b->setAutoDefault(false);

    int row = 0;
    const auto pair = [&](const char* a, QWidget* wa, const char* b, QWidget* wb) {
        grid->addWidget(new QLabel(S(a), this), row, 0);
        grid->addWidget(wa, row, 1);
        grid->addWidget(new QLabel(S(b), this), row, 2);
        grid->addWidget(wb, row, 3);
        ++row;
    };
    grid->addWidget(new QLabel(S("日期"), this), row, 0);
    grid->addWidget(edDate, row, 1);
    // The row counter is stepped inside these calls: the date takes row 0, the times row 1, and
    // the post-increment on edToTime leaves 2 for the first pair. The five pairs then fill rows 2
    // to 6, the check box row 7, the buttons row 8.
    grid->addWidget(new QLabel(S("时间"), this), ++row, 0);
    grid->addWidget(edFromTime, row, 1);
    grid->addWidget(new QLabel(S("至"), this), row, 2);
    grid->addWidget(edToTime, row++, 3);
    pair("门诊科室", edGHKSMC, "地点(诊室)", edJZDDMC);
    pair("医生姓名", edYSXM00, "挂号类别", edGHLB00);
    pair("专科名称", edYSZKMC, "预约限号明细", edYYXHMX);
    pair("限号", edGHS, "已用限号", edGHYGHS);
    pair("预约限号", edYYHS, "已用预约号", edGHYYHS);
    grid->addWidget(CheckBox1, row++, 1);
    grid->addWidget(btnOK, row, 1);
    grid->addWidget(btnCancel, row, 3);

    for (QLineEdit* e : {edGHKSMC, edYSXM00, edYSZKMC})
        e->installEventFilter(this);
    connect(edGHKSBH, &QLineEdit::textChanged, this, [this] { reloadPlaces(); });
    // Emptying the specialty name drops its hidden number too; otherwise btnOKClick would still
    // send the number of a specialty the user has removed.
    connect(edYSZKMC, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.trimmed().isEmpty())
            edYSZKBH->clear();
    });
    for (QLineEdit* e : {edGHKSMC, edGHS, edYYHS})
        connect(e, &QLineEdit::textChanged, this, [this] { updateOk(); });
    connect(edGHLB00, &QComboBox::currentTextChanged, this, [this] { updateOk(); });
    connect(btnOK, &QPushButton::clicked, this, &TfrmMZSF_YSGHHB_Edit::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    enterMovesOn(this);
}

// Call this after the controls are loaded: the lock for tables in use reads the used counts from
// the edits, and the class list is rebuilt around the text already shown. OpCode, which btnOKClick
// hands to saveNumberTable, is 1 for adding, 2 for changing, 3 for deleting, and stays 0 for any
// other mode.
void TfrmMZSF_YSGHHB_Edit::SetMode(const QString& mode)
{
    m_mode = mode;
    OpCode = S("0");
    if (mode == u"添加") {
        NumberTableId = 0;
        OpCode = S("1");
        btnOK->setText(S("添加(&A)"));
        edDate->setDate(clock().now().date());
        // A non-editable combo ignores setCurrentText for a text that is not in its list. With no
        // class chosen beforehand, a new table therefore starts on the first class of the view.
        edGHLB00->setEditable(false);
    } else if (mode == u"修改") {
        // The counts are parsed with toInt, which gives 0 for empty or non-numeric text. One used
        // number or one used appointment is enough to lock the fields; 0 and 0 leaves them open.
        OpCode = S("2");
        btnOK->setText(S("修改(&E)"));
        // A table in use keeps its day, period, department, doctor and class.
        if (edGHYGHS->text().trimmed().toInt() >= 1 || edGHYYHS->text().trimmed().toInt() >= 1)
            for (QWidget* w : std::initializer_list<QWidget*>{edDate, edFromTime, edToTime, edGHKSMC, edYSXM00, edGHLB00,
                                                              edGHYGHS, edGHYYHS})
                w->setEnabled(false);
    }
    if (mode != u"删除") {
        // Clearing an editable combo also wipes its text, so the loaded class name is kept aside
        // and put back after the refill.
        const QString current = edGHLB00->currentText();
        edGHLB00->clear();
        for (const db::Row& r : hisDb().query(S("SELECT LBMC00 FROM VW_BM_GHLBB0 ORDER BY XSXH00")))
            edGHLB00->addItem(r.str(u"LBMC00"));
        edGHLB00->setCurrentText(current);
    } else {
        OpCode = S("3");
        btnOK->setText(S("删除(&D)"));
        for (QWidget* w : std::initializer_list<QWidget*>{edGHKSMC, edDate, edFromTime, edToTime, edGHLB00, edJZDDMC, edGHS,
                                                          edYYHS, edGHYGHS, edGHYYHS, edYSZKMC})
            w->setEnabled(false);
    }
    updateOk();
}

// Setting the texts fires the same signals as user input, so the order below matters. Without
// withDetail the appointment detail and the self-service box keep what they had.
void TfrmMZSF_YSGHHB_Edit::LoadRow(const db::Row& row, bool withDetail)
{
    NumberTableId = row.integer(u"GHHBID");
    edGHKSMC->setText(row.str(u"GHKSMC"));
    // A changed number runs reloadPlaces at once, with its query and possibly its message. The
    // place is set further down, after that refill, so the row's own place is shown even if the
    // department has none listed.
    edGHKSBH->setText(row.str(u"GHKSBH"));
    edYSZKMC->setText(row.str(u"GHZKMC"));
    edYSZKBH->setText(row.str(u"GHZKBH"));
    // A string that does not match the format gives an invalid date or time, which the Qt editors
    // ignore; the value they already had then stays.
    edDate->setDate(QDate::fromString(row.str(u"GHMZSJ"), S("yyyyMMdd")));
    edFromTime->setTime(QTime::fromString(row.str(u"GHQSSJ"), S("HH:mm:ss")));
    edToTime->setTime(QTime::fromString(row.str(u"GHJSSJ"), S("HH:mm:ss")));
    edGHYSBH->setText(row.str(u"GHYSBH"));
    edYSXM00->setText(row.str(u"YSXM00"));
    edGHLB00->setCurrentText(row.str(u"GHLBMC"));
    edGHS->setText(row.str(u"GHXHS0"));
    edYYHS->setText(row.str(u"YYXHS0"));
    edGHYGHS->setText(row.str(u"GHYGHS"));
    edGHYYHS->setText(row.str(u"GHYYHS"));
    edJZDDMC->setCurrentText(row.str(u"CKMC00"));
    if (withDetail) {
        edYYXHMX->setText(row.str(u"YYXHMX"));
        CheckBox1->setChecked(row.str(u"ZZGHBZ") == u"1");
    }
}

// Runs whenever the hidden department number changes. The place text is carried across the refill,
// even if the new department does not list it, because the combo is editable. With no department,
// or one without places, the combo ends up empty.
void TfrmMZSF_YSGHHB_Edit::reloadPlaces()
{
    const QString place = edJZDDMC->currentText();
    edJZDDMC->clear();
    if (edGHKSBH->text().trimmed().isEmpty())
        return;
    const db::ResultSet rows = hisDb().query(S("SELECT CKMC00 FROM BM_CKBM00 WHERE FLAG00 = '4' AND BMBH00 = :dept ORDER BY CKBH00"),
                                             {{S("dept"), edGHKSBH->text().trimmed().toLongLong()}});
    if (rows.empty()) {
        ui::message(this, S("提示"),
                    S("你所输入的科室没有对应的就诊窗口,请更换科室或与系统管理员联系维护该科室对应的窗口名称!"),
                    ui::Icon::Information);
        return;
    }
    for (const db::Row& r : rows)
        edJZDDMC->addItem(r.str(u"CKMC00"));
    edJZDDMC->setCurrentText(place);
}

// Checks presence alone: department, class and both quotas must have text. Whether the quotas are
// valid numbers is left to saveNumberTable, whose answer btnOKClick turns into a message.
void TfrmMZSF_YSGHHB_Edit::updateOk()
{
    btnOK->setEnabled(!edGHKSMC->text().isEmpty() && !edGHLB00->currentText().isEmpty() && !edGHS->text().isEmpty() &&
                      !edYYHS->text().isEmpty());
}

bool TfrmMZSF_YSGHHB_Edit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Space opens a picker with no search text, while a single letter opens it with that letter as
    // the start of the search. Digits, Tab and the arrow keys have no such text and go on to the
    // field.
    const bool trigger = key->key() == Qt::Key_Space || (text.size() == 1 && text.at(0).isLetter());
    if (!trigger)
        return QDialog::eventFilter(watched, event);
    const QString typed = key->key() == Qt::Key_Space ? QString() : text;
    if (watched == edGHKSMC && edGHKSMC->isEnabled()) {
        if (const auto dept = pickDepartment(this, typed)) {
            edGHKSMC->setText(dept->second);
            edGHKSBH->setText(QString::number(dept->first));
        }
        // The key is swallowed even when the picker is cancelled, so neither a space nor the
        // letter lands in the field.
        return true;
    }
    if (watched == edYSXM00 && !edYSXM00->isReadOnly() && edYSXM00->isEnabled()) {
        if (const auto doctor = pickDoctor(this, typed, edGHKSMC->text().trimmed())) {
            edYSXM00->setText(doctor->second);
            edGHYSBH->setText(QString::number(doctor->first));
        }
        return true;
    }
    // Letters do not open the specialty picker; they fall through and are typed normally.
    if (watched == edYSZKMC && key->key() == Qt::Key_Space) {
        if (const auto specialty = pickSpecialty(this)) {
            edYSZKMC->setText(specialty->second);
            edYSZKBH->setText(specialty->first);
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// An empty or non-numeric hidden number becomes 0 in the form through toLongLong. The quotas and
// used counts travel as text, so the save routine can refuse them and name the field at fault.
void TfrmMZSF_YSGHHB_Edit::btnOKClick()
{
    NumberTableForm form;
    form.id = NumberTableId;
    form.department = edGHKSBH->text().trimmed().toLongLong();
    form.specialty = edYSZKBH->text().trimmed().toLongLong();
    form.doctor = edGHYSBH->text().trimmed().toLongLong();
    form.place = edJZDDMC->currentText().trimmed();
    form.className = edGHLB00->currentText().trimmed();
    form.date = edDate->date();
    form.start = edFromTime->time().toString(S("HH:mm:ss"));
    form.end = edToTime->time().toString(S("HH:mm:ss"));
    form.quota = edGHS->text();
    form.appointmentQuota = edYYHS->text();
    form.used = edGHYGHS->text();
    form.appointmentsUsed = edGHYYHS->text();
    form.detail = edYYXHMX->text();
    form.selfService = CheckBox1->isChecked();
    if (edGHYGHS->text().trimmed().isEmpty())
        edGHYGHS->setText(S("0"));
    if (edGHYYHS->text().trimmed().isEmpty())
        edGHYYHS->setText(S("0"));
    const FormOutcome outcome = saveNumberTable(hisDb(), form, OpCode);
    // Two kinds of failure are told apart. When ran is false the form was refused, and
    // outcome.field says where the focus goes, with None leaving it alone. When the save ran but
    // failed, its message is shown. Both keep the dialog open with the input intact.
    if (!outcome.ran) {
        ui::message(this, outcome.caption, outcome.message, ui::Icon::Question);
        QWidget* focus = nullptr;
        switch (outcome.field) {
        case FormField::Quota: focus = edGHS; break;
        case FormField::AppointmentQuota: focus = edYYHS; break;
        case FormField::Used: focus = edGHYGHS; break;
        case FormField::AppointmentsUsed: focus = edGHYYHS; break;
        case FormField::Detail: focus = edYYXHMX; break;
        case FormField::Doctor: focus = edYSXM00; break;
        case FormField::None: break;
        }
        if (focus)
            focus->setFocus();
        return;
    }
    if (!outcome.save.ok) {
        ui::ShowMessageForm(S("操作失败"), outcome.save.message, outcome.save.systemMessage);
        return;
    }
    accept();
}

} // namespace his::registration
