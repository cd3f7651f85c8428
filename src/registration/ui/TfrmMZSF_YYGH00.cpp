/*
 * Takes an appointment for one patient and prints a notice for it. The patient's data arrives
 * through applySetup, while the first show fills the choice lists; the two touch different fields,
 * so their order does not matter. Class, department and doctor are then chosen, mostly through
 * pickers opened by a key press, and a picked number table is remembered in NumberTableId until a
 * change of class or department drops it. OK gathers the form into one entry, saves it, and builds
 * the notice from that same entry. m_filling keeps change handlers quiet while code writes the
 * fields.
 */
#include "TfrmMZSF_YYGH00.h"
#include "platform/db/Connection.h"

#include "RegistrationUi.h"
#include "platform/core/Text.h"
#include "TfrmMZSF_ShowGHHB.h"

#include "common/ui/DbErrorDisplay.h"
#include "platform/core/Clock.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "session/Operator.h"
#include "widgets/ui/Messages.h"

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


// Page margin in the unit of the paper size. The height of 97.6 less two margins leaves 77.6, and
// the title band of 72.8 fits within it.
constexpr double Margin = 10;

// One label of the notice. Entries with an empty text are slots that fill() looks up by name; the
// others are fixed wording.
struct Place {
    const char* name;
    double left, top;
    const char* text;
    double points;
    bool centred;
};
// Labels with the same top form one printed line, with the slots set between the fixed words.
// Longer wording or a larger font can run into the next label, since the left positions do not
// adapt.
const Place NoticePlaces[] = {
    {"QRLabel1", 53.4, 2.9, "门诊预约挂号通知单", 12, false},
    {"qrlb_XM0000", 4.2, 12.7, "", 10, false},
    {"QRLabel3", 24.9, 12.7, "同志:", 10, false},
    {"QRLabel2", 14.0, 21.2, "您已预约于", 10, false},
    {"qrlb_JZRQ00", 35.7, 21.2, "", 10, false},
    {"QRLabel11", 64.0, 21.2, "在本院的", 10, false},
    {"qrlb_GHKS00", 82.5, 21.2, "", 10, false},
    {"QRLabel13", 116.9, 21.2, "就诊", 10, false},
    {"QRLabel6", 4.5, 31.2, "请您按时来本院就诊,同时,为了更好的维护您的利益,请您务必在有", 10, false},
    {"QRLabel7", 4.2, 41.5, "效期内来本院就诊! 您预约挂号的有效期截止到", 10, false},
    {"qrlb_JZJZRQ", 91.8, 41.5, "", 10, false},
    {"QRLabel8", 14.0, 50.5, "谢谢您的合作!", 10, false},
    {"qrlb_YYMC00", 85.5, 59.3, "", 10, true},
    {"qrlb_GHRQ00", 82.8, 65.9, "", 10, true},
};

} // namespace

// Builds the layout once from the table, all in the title band, and leaves the slots empty until
// fill() is called.
TfrmMZSF_PrintYYGHSheet::TfrmMZSF_PrintYYGHSheet()
{
    report::BandReport& r = report();
    r.documentName = S("打印");
    r.paper = {152.9, 97.6};
    r.margins = {Margin, Margin, Margin, Margin};
    report::Band& band = r.band(report::BandKind::Title);
    band.heightMm = 72.8;
    for (const Place& p : NoticePlaces) {
        report::TextFont font;
        font.pointSize = p.points;
        // The names are plain ASCII, so fromLatin1 is enough for them, while the Chinese captions
        // go through S. Only a position is given; width and height are passed as 0.
        band.addLabel(QString::fromLatin1(p.name), QRectF(p.left, p.top, 0, 0), S(p.text), font,
                      p.centred ? Qt::AlignHCenter | Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop);
    }
}

// Writes the six variable texts. Each name here must exist in NoticePlaces, so renaming a slot
// means changing both places.
void TfrmMZSF_PrintYYGHSheet::fill(const AppointmentNotice& n)
{
    label(S("qrlb_XM0000")).setText(n.name);
    label(S("qrlb_JZRQ00")).setText(n.visitDate);
    label(S("qrlb_GHKS00")).setText(n.department);
    label(S("qrlb_YYMC00")).setText(n.hospital);
    label(S("qrlb_GHRQ00")).setText(n.issued);
    label(S("qrlb_JZJZRQ")).setText(n.validUntil);
}

TfrmMZSF_YYGH00::TfrmMZSF_YYGH00(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_YYGH00"));
    setWindowTitle(S("门诊病人预约挂号"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(519, 328);
    const auto line = [this](const char* name, bool tabStop = true) {
        auto* e = new QLineEdit(this);
        e->setObjectName(S(name));
        // ClickFocus takes a field out of the Tab chain while a mouse click still reaches it.
        if (!tabStop)
            e->setFocusPolicy(Qt::ClickFocus);
        return e;
    };
    const auto combo = [this](const char* name) {
        auto* c = new QComboBox(this);
        c->setObjectName(S(name));
        // Editable combos accept text that is none of their items. That is why entry() sends the
        // item lists along with the chosen text.
        c->setEditable(true);
        return c;
    };
    // The patient's fields can be edited but Tab passes them by.
    edBRBLH0_2 = line("edBRBLH0_2", false);
    edBRXM00_2 = line("edBRXM00_2", false);
    edBRXB00_2 = line("edBRXB00_2", false);
    edBRCSRQ_2 = makeDateEdit(this, "edBRCSRQ_2");
    edBRCSRQ_2->setFocusPolicy(Qt::ClickFocus);
    edBRZJBH_2 = line("edBRZJBH_2", false);
    edBRZJLX_2 = line("edBRZJLX_2", false);
    edBRFBMC_2 = line("edBRFBMC_2", false);
    edBRMZ00_2 = line("edBRMZ00_2", false);
    edBRZY00_2 = line("edBRZY00_2", false);
    edTYDWMC_2 = line("edTYDWMC_2", false);
    edBRJTDZ_2 = line("edBRJTDZ_2", false);
    edSFCZ00_2 = line("edSFCZ00_2", false);
    edLNYD00_2 = combo("edLNYD00_2");
    edLNYD00_2->addItems({S("是"), S("否")});
    edLNYD00_2->setCurrentText(S("否"));
    edYXJB00_2 = combo("edYXJB00_2");
    edGHLBMC_2 = combo("edGHLBMC_2");
    edGHKSMC_2 = line("edGHKSMC_2");
    // Read-only stops free typing, but the field still gets key presses, and eventFilter uses
    // those to open the department picker. The hidden field next to it holds the number that
    // belongs to the shown name; the doctor fields work the same way.
    edGHKSMC_2->setReadOnly(true);
    edGHKSBH_2 = line("edGHKSBH_2");
    edGHKSBH_2->hide();
    edYSXM00_2 = line("edYSXM00_2");
    edYSXM00_2->setReadOnly(true);
    edYSXKH0_2 = line("edYSXKH0_2");
    edYSXKH0_2->hide();
    edGHF000_2 = line("edGHF000_2");
    edGHFJF0_2 = line("edGHFJF0_2");
    edGHFJF0_2->setReadOnly(true);
    edGHRQ00 = makeDateEdit(this, "edGHRQ00");
    CheckBox1 = new QCheckBox(S("预约时间"), this);
    CheckBox1->setObjectName(S("CheckBox1"));
    edFromTime = new QTimeEdit(this);
    edFromTime->setObjectName(S("edFromTime"));
    edFromTime->setDisplayFormat(S("HH:mm:ss"));
    edTotime = new QTimeEdit(QTime(23, 59, 59), this);
    edTotime->setObjectName(S("edTotime"));
    edTotime->setDisplayFormat(S("HH:mm:ss"));
    // The time range stays locked until CheckBox1 is ticked.
    edFromTime->setEnabled(false);
    edTotime->setEnabled(false);
    edBRDH00 = line("edBRDH00");
    btnOK = makeButton(this, "btnOK", "预约(&Q)");
    btnOK->setEnabled(false);
    btnExit = makeButton(this, "btnExit", "退出(&X)");

    auto* g = new QGridLayout(this);
    // Each caption and field pair takes two grid columns: column 2 puts its caption in grid column
    // 4 and the field in 5. The widgets of row 7 added without this helper use grid columns
    // directly, with the check box standing where a caption would be.
    const auto put = [&](int row, int col, const char* caption, QWidget* w) {
        g->addWidget(new QLabel(S(caption), this), row, col * 2);
        g->addWidget(w, row, col * 2 + 1);
    };
    put(0, 0, "病 历 号", edBRBLH0_2), put(0, 1, "姓    名", edBRXM00_2), put(0, 2, "性    别", edBRXB00_2);
    put(1, 0, "出生日期", edBRCSRQ_2), put(1, 1, "证件号码", edBRZJBH_2), put(1, 2, "证件类型", edBRZJLX_2);
    put(2, 0, "费    别", edBRFBMC_2), put(2, 1, "民    族", edBRMZ00_2), put(2, 2, "职    业", edBRZY00_2);
    put(3, 0, "单位名称", edTYDWMC_2), put(3, 1, "家庭地址", edBRJTDZ_2);
    put(4, 0, "初 复 诊", edSFCZ00_2), put(4, 1, "老年优待*", edLNYD00_2), put(4, 2, "优先级别", edYXJB00_2);
    put(5, 0, "预约类别*", edGHLBMC_2), put(5, 1, "预约科室*", edGHKSMC_2), put(5, 2, "预约医生", edYSXM00_2);
    put(6, 0, "挂 号 费", edGHF000_2), put(6, 1, "备    注", edGHFJF0_2);
    put(7, 0, "就诊日期", edGHRQ00);
    g->addWidget(CheckBox1, 7, 2);
    g->addWidget(edFromTime, 7, 3);
    g->addWidget(new QLabel(S("至"), this), 7, 4);
    g->addWidget(edTotime, 7, 5);
    put(8, 0, "家庭电话", edBRDH00);
    g->addWidget(btnOK, 8, 3);
    g->addWidget(btnExit, 8, 5);

    // Runs a handler inside ui::guard, since changing the class or department queries the fee. The
    // handler is copied into the slot, which outlives this constructor.
    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connect(edGHLBMC_2, &QComboBox::currentTextChanged, this, guarded([this] { classChanged(); }));
    // A change of the elderly option is treated like a change of class, so it drops the picked
    // number table too.
    connect(edLNYD00_2, &QComboBox::currentTextChanged, this, guarded([this] { classChanged(); }));
    connect(edGHKSMC_2, &QLineEdit::textChanged, this, guarded([this] { departmentChanged(); }));
    connect(edYSXM00_2, &QLineEdit::textChanged, this, [this] { enableOk(); });
    connect(edGHRQ00, &QDateEdit::dateChanged, this, [this] { enableOk(); });
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        edFromTime->setEnabled(on);
        edTotime->setEnabled(on);
    });
    connect(btnOK, &QPushButton::clicked, this, guarded([this] { btnOKClick(); }));
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    for (QWidget* w : std::initializer_list<QWidget*>{edGHKSMC_2, edYSXM00_2, edLNYD00_2, edYXJB00_2, edGHLBMC_2, edGHF000_2,
                                                    edGHRQ00, edFromTime, edTotime, edBRDH00, CheckBox1})
        w->installEventFilter(this);
    // Each call continues from the second widget of the one before, so the pairs form a single
    // chain and must stay in this order.
    setTabOrder(edLNYD00_2, edYXJB00_2);
    setTabOrder(edYXJB00_2, edGHLBMC_2);
    setTabOrder(edGHLBMC_2, edGHKSMC_2);
    setTabOrder(edGHKSMC_2, edYSXM00_2);
    setTabOrder(edYSXM00_2, edGHF000_2);
    setTabOrder(edGHF000_2, edGHRQ00);
    setTabOrder(edGHRQ00, CheckBox1);
    setTabOrder(CheckBox1, edFromTime);
    setTabOrder(edFromTime, edTotime);
    setTabOrder(edTotime, edBRDH00);
    setTabOrder(edBRDH00, btnOK);
    setTabOrder(btnOK, btnExit);
}

// Entry point for the window opener. It returns true only for the one name it knows. An argument
// that is not a number becomes 0.
bool TfrmMZSF_YYGH00::applySetup(const widgets::SetupCall& call)
{
    if (call.name == QLatin1String("SetPatientId")) {
        SetPatientId(call.argument.toLongLong());
        return true;
    }
    return false;
}

// Loads the patient into the form. When nothing is found the fields keep their present content.
void TfrmMZSF_YYGH00::SetPatientId(qint64 patientId)
{
    PatientId = patientId;
    const auto found = loadAppointmentPatient(hisDb(), patientId);
    if (!found)
        return;
    const AppointmentEntry& e = *found;
    edBRBLH0_2->setText(e.recordNo);
    edBRXM00_2->setText(e.name);
    edBRXB00_2->setText(e.sex);
    edBRCSRQ_2->setDate(e.birthDate);
    edBRFBMC_2->setText(e.feeClass);
    edBRZJBH_2->setText(e.certNo);
    edBRZJLX_2->setText(e.certKind);
    edBRMZ00_2->setText(e.nation);
    edBRZY00_2->setText(e.occupation);
    edTYDWMC_2->setText(e.unit);
    edSFCZ00_2->setText(e.visitKind);
    edBRDH00->setText(e.phone);
    edBRJTDZ_2->setText(e.address);
}

// FormShow runs once, so a window shown again keeps what has been entered.
void TfrmMZSF_YYGH00::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] { FormShow(); });
}

// Resets the visit date, start time and choice lists, leaving the patient's fields untouched.
void TfrmMZSF_YYGH00::FormShow()
{
    const QDateTime now = clock().now();
    // Clearing and refilling the class list fires currentTextChanged; with this flag set,
    // classChanged skips the fee query for those passing values.
    m_filling = true;
    edGHRQ00->setDate(now.date());
    edFromTime->setTime(now.time());
    CheckBox1->setChecked(false);
    edGHLBMC_2->clear();
    // The blank first item means no class is preselected, so the OK button stays disabled until
    // the user chooses one.
    edGHLBMC_2->addItem(QString());
    for (const db::Row& r : hisDb().query(S("SELECT LBMC00 FROM VW_BM_GHLBB0 ORDER BY XSXH00")))
        edGHLBMC_2->addItem(r.str(u"LBMC00"));
    edGHLBMC_2->setCurrentIndex(0);
    edYXJB00_2->clear();
    const db::ResultSet priorities = hisDb().query(S("SELECT HZLBMC FROM BM_HZLB00 ORDER BY HZLB00"));
    for (const db::Row& r : priorities)
        edYXJB00_2->addItem(r.str(u"HZLBMC"));
    // The first priority becomes the default; first() is reached only when the query returned a
    // row.
    if (!priorities.empty())
        edYXJB00_2->setCurrentText(priorities.first().str(u"HZLBMC"));
    m_siteId = session::gSiteHospitalId;
    m_filling = false;
    edLNYD00_2->setFocus();
}

// The fee and its remark depend on the class text alone, not on the doctor or department.
void TfrmMZSF_YYGH00::ComputeFee()
{
    const AppointmentFee fee = appointmentFee(hisDb(), edGHLBMC_2->currentText());
    edGHF000_2->setText(fee.fee.toString(2));
    edGHFJF0_2->setText(fee.remark);
}

// Class and department are the required choices. A missing doctor does not block the button.
void TfrmMZSF_YYGH00::enableOk()
{
    btnOK->setEnabled(!edGHLBMC_2->currentText().isEmpty() && !edGHKSMC_2->text().isEmpty());
}

// Another class makes the picked number table invalid for this appointment, so its id goes back to
// 0. The button is updated first because that must happen during filling and for an emptied class
// as well.
void TfrmMZSF_YYGH00::classChanged()
{
    enableOk();
    if (m_filling || edGHLBMC_2->currentText().trimmed().isEmpty())
        return;
    ComputeFee();
    NumberTableId = 0;
}

void TfrmMZSF_YYGH00::departmentChanged()
{
    enableOk();
    // With no department number there is nothing to work on yet. This is why code that sets a
    // department writes the hidden number before the name, whose textChanged leads here.
    if (m_filling || edGHLBMC_2->currentText().trimmed().isEmpty() || edGHKSBH_2->text().trimmed().isEmpty())
        return;
    ComputeFee();
    NumberTableId = 0;
}

// Fills in the doctor by one of two ways. At the site tested below, the doctor comes from a plain
// list for the department; elsewhere a number table is chosen, which settles doctor, class and
// department together.
void TfrmMZSF_YYGH00::pickDoctor(const QString& typed)
{
    if (m_siteId.trimmed() == u"970218") {
        // The qualified name is needed: inside this class pickDoctor alone would find the member
        // function and not the free one.
        const auto chosen = registration::pickDoctor(this, typed, edGHKSMC_2->text().trimmed());
        if (!chosen)
            return;
        edYSXKH0_2->setText(QString::number(chosen->first));
        edYSXM00_2->setText(chosen->second);
        ComputeFee();
        return;
    }
    TfrmMZSF_ShowGHHB picker(this);
    picker.edSRM->setText(typed);
    picker.edSFXMLB->addItem(edGHKSMC_2->text());
    picker.edSFXMLB->setCurrentText(edGHKSMC_2->text());
    picker.edGHLBMC->addItem(edGHLBMC_2->currentText());
    picker.edGHLBMC->setCurrentText(edGHLBMC_2->currentText());
    // The start time limits the tables offered only if the user has ticked the time range.
    if (CheckBox1->isChecked())
        picker.MinEndTime = edFromTime->time().toString(S("HH:mm:ss"));
    // The picker opens on the visit date, so the table chosen is one of that day.
    {
        // Signals are blocked so that setting the date does not start the picker's own handlers
        // before SetMode. The block ends with this scope, so later date changes in the picker work
        // normally.
        const QSignalBlocker block(picker.GHRQ00);
        picker.GHRQ00->setDate(edGHRQ00->date());
    }
    picker.SetMode(S("1"));
    if (ui::runModal(picker) != QDialog::Accepted || !picker.current())
        return;
    const db::Row& r = *picker.current();
    // The user may have moved to another day inside the picker. Both sides are compared as
    // yyyyMMdd text, and a mismatch leaves the form unchanged.
    if (r.str(u"GHMZSJ").trimmed() != edGHRQ00->date().toString(S("yyyyMMdd"))) {
        ui::message(this, S("提示"), S("所选挂号号表不是就诊日期的号表,请重新选择医生!"), ui::Icon::Question);
        return;
    }
    // Setting class and department fires their handlers, which would query the fee for half-filled
    // fields and reset NumberTableId. They are kept quiet here, and the id, button and fee are set
    // once afterwards.
    m_filling = true;
    edYSXKH0_2->setText(r.str(u"GHYSBH"));
    edYSXM00_2->setText(r.str(u"YSXM00"));
    edGHLBMC_2->setCurrentText(r.str(u"GHLBMC"));
    edGHKSBH_2->setText(r.str(u"GHKSBH"));
    edGHKSMC_2->setText(r.str(u"GHKSMC"));
    m_filling = false;
    NumberTableId = r.integer(u"GHHBID");
    enableOk();
    ComputeFee();
}

// Takes a snapshot of the whole form, so saving and printing work on one set of values and not on
// the widgets.
AppointmentEntry TfrmMZSF_YYGH00::entry() const
{
    AppointmentEntry e;
    e.patientId = PatientId;
    e.recordNo = edBRBLH0_2->text();
    e.name = edBRXM00_2->text();
    e.sex = edBRXB00_2->text();
    e.birthDate = edBRCSRQ_2->date();
    e.feeClass = edBRFBMC_2->text();
    e.certNo = edBRZJBH_2->text();
    e.certKind = edBRZJLX_2->text();
    e.nation = edBRMZ00_2->text();
    e.occupation = edBRZY00_2->text();
    e.unit = edTYDWMC_2->text();
    e.visitKind = edSFCZ00_2->text();
    e.phone = edBRDH00->text();
    e.address = edBRJTDZ_2->text();
    e.elderly = edLNYD00_2->currentText();
    // The options offered go along with the chosen text, because an editable combo can hold
    // something that is not in its list.
    for (int i = 0; i < edLNYD00_2->count(); ++i)
        e.elderlyItems << edLNYD00_2->itemText(i);
    e.priority = edYXJB00_2->currentText();
    for (int i = 0; i < edYXJB00_2->count(); ++i)
        e.priorityItems << edYXJB00_2->itemText(i);
    e.className = edGHLBMC_2->currentText();
    e.departmentNo = edGHKSBH_2->text();
    e.departmentName = edGHKSMC_2->text();
    e.doctorNo = edYSXKH0_2->text();
    e.doctorName = edYSXM00_2->text();
    e.numberTableId = NumberTableId;
    e.visitDate = edGHRQ00->date();
    e.fromTime = edFromTime->time();
    e.toTime = edTotime->time();
    return e;
}

// Saves the appointment, then shows the notice and closes. A refusal or database error keeps the
// form open with its content, so the user can correct it and try again.
void TfrmMZSF_YYGH00::btnOKClick()
{
    AppointmentEntry e = entry();
    ui::DialogAsk ask(this);
    std::optional<AppointmentRefusal> refused;
    try {
        refused = saveAppointment(hisDb(), e, ask, session::loggedInOperator());
    } catch (const db::DbError& error) {
        common::ShowDbError(S("非法操作"), S("病人预约挂号出现未知的错误,请稍候再试!"), error.text());
        return;
    }
    // The entry is read again after the call, and the doctor number and certificate kind are
    // copied back, so a second attempt starts from the same values.
    if (e.doctorNo.isEmpty())
        edYSXKH0_2->clear();
    edBRZJLX_2->setText(e.certKind);
    if (refused) {
        if (refused->errorForm) {
            widgets::ShowMessageForm(refused->caption, refused->text, refused->detail);
            return;
        }
        // After a plain refusal the focus goes to the field at fault: the elderly option, the
        // priority, or the doctor in all other cases. The casts give the branches a common type,
        // as pointers to a combo box and a line edit do not convert to each other.
        ui::message(this, refused->caption, refused->text, ui::Icon::Question);
        using Field = AppointmentRefusal::Field;
        (refused->field == Field::Elderly ? static_cast<QWidget*>(edLNYD00_2)
         : refused->field == Field::Priority ? static_cast<QWidget*>(edYXJB00_2)
                                             : static_cast<QWidget*>(edYSXM00_2))
            ->setFocus();
        return;
    }
    TfrmMZSF_PrintYYGHSheet notice;
    // Built from the entry just saved, with today's date as the day of issue.
    notice.fill(appointmentNotice(e, session::gHospitalFullName, clock().now().date()));
    notice.preview(this);
    close();
}

bool TfrmMZSF_YYGH00::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString typed = key->text();
    // A picker opens on a space or an unmodified ASCII letter. Space is trimmed away and opens it
    // with an empty search text, while "k" is passed on as the first search letter. Tab and other
    // keys keep their usual effect.
    const bool opens = key->modifiers() == Qt::NoModifier && typed.size() == 1
                       && (typed == u" " || (typed.at(0).isLetter() && typed.at(0).unicode() < 128));
    bool handled = false;
    ui::guard(this, [&] {
        if (watched == edGHKSMC_2 && opens) {
            // Marked before the picker opens, so the key counts as used even if the user cancels.
            handled = true;
            if (const auto dept = pickDepartment(this, typed.trimmed())) {
                // The number goes first, since setting the name triggers departmentChanged, which
                // returns early while the number is empty.
                edGHKSBH_2->setText(QString::number(dept->first));
                edGHKSMC_2->setText(dept->second);
                // Picking the same name again fires no textChanged, so the fee is computed here
                // directly.
                ComputeFee();
            }
            return;
        }
        if (watched == edYSXM00_2 && opens) {
            handled = true;
            pickDoctor(typed.trimmed());
            return;
        }
        // Enter acts like Tab in the filtered fields and moves to the next one.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && watched != btnOK) {
            handled = true;
            focusNextChild();
        }
    });
    return handled || QWidget::eventFilter(watched, event);
}

} // namespace his::registration
