/*
 * Runs the outpatient registration window, with one page for patients who hold a card and one for
 * others. choice(card) and patient(card) turn a page flag into that page's widgets, so the same
 * methods serve both. Keys and change handlers start patient look-ups and pickers, which fill the
 * widgets and m_state, and recomputeFee then prices the choice. BitBtn2Click takes a snapshot of
 * the page and passes it to ConfirmRegistration, which works back on the window through
 * RegistrationWindowDesk. FormShow must load m_settings before this can work. m_filling,
 * KeepDoctor and signal blockers keep fills made by code from acting as operator input.
 */
#include "TfrmMZSF_BRGH00.h"
#include "platform/db/Connection.h"

#include "cards/engine/CardFeeItem.h"
#include "platform/core/Text.h"

#include "TfrmMZSF_GHXS00_LIST00.h"
#include "TfrmMZSF_IKYYGHHB.h"
#include "TfrmMZSF_ShowGHHB.h"
#include "TfrmMZSF_ShowTYDWMC.h"
#include "cards/engine/HospitalCardChecks.h"
#include "cards/ui/CardNoEntry.h"
#include "charge/engine/ChargeGlobals.h"
#include "common/ui/DbErrorDisplay.h"
#include "common/engine/Lookups.h"
#include "common/ui/Session.h"
#include "common/engine/SharedRoutines.h"
#include "interfaces/engine/InsuranceReply.h"
#include "interfaces/engine/DiseaseQueries.h"
#include "interfaces/engine/InsuranceSendMark.h"
#include "interfaces/ui/DiseaseChoiceDialogs.h"
#include "interfaces/ui/TfrmMZSF_Splash.h"
#include "invoice/ui/InvoicePrinting.h"
#include "common/ui/HostAndPrinter.h"
#include "widgets/ui/WindowHost.h"
#include "interfaces/ui/CardEntryControls.h"
#include "platform/core/Clock.h"
#include "platform/core/Workstation.h"
#include "platform/db/DbError.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "session/DefaultPrinter.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "settle/ui/TfrmMZSF_CASH00.h"
#include "settle/ui/TfrmMZSF_CASHZF.h"
#include "slips/ui/FirstPagePrinting.h"
#include "slips/ui/RegistrationSlipPrinting.h"
#include "widgets/ui/Messages.h"
#include "widgets/ui/TInputEditBDE.h"
#include "widgets/ui/TfrmdisplayinputBDE.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace his::registration {

// Becomes true in applyMode, that is once the window has been shown and a mode has been given.
// resetRegistrationWindowValues puts it back to false.
bool gRegistrationFormOpen = false;

void resetRegistrationWindowValues()
{
    gRegistrationFormOpen = false;
}

namespace {

bool isEnter(const QKeyEvent& k) { return k.key() == Qt::Key_Return || k.key() == Qt::Key_Enter; }

// One look-up column is four strings in a row: field name, title, width and whether it is shown.
// Lists are joined from these groups, and a group that is not exactly four long would shift all
// the columns after it.
QStringList lookupField(const char* name, const char* title, int width, bool shown = true)
{
    return {S(name), S(title), QString::number(width), shown ? S("是") : S("否")};
}

// Gives a look-up its table, columns, code field and filter. The position of a column in `fields`
// matters beyond display, because handlers later read the chosen row from ResultValues by index.
void setLookup(widgets::TInputEditBDE* e, const char* table, QStringList fields, const char* code, const QString& filter = {})
{
    e->setDataBaseName(S("His_DB"));
    e->QueryOption.TableName = S(table);
    e->QueryOption.FieldList = fields;
    // Four strings make one column, so the doctor list of 20 strings counts as 5 fields.
    e->QueryOption.FieldNumber = int(fields.size() / 4);
    e->QueryOption.RecordNumber = 30;
    e->QueryOption.FilterStr = filter;
    e->QueryOption.InputFieldBM = S(code);
    e->PPFX = widgets::TPPFXValue::pvXHPP;
}

void selectItem(QComboBox* c, const QString& text)
{
    // findText gives -1 when nothing matches. Passing that on would deselect the list, so an
    // unknown text leaves the current item as it is.
    const int i = c->findText(text);
    if (i >= 0)
        c->setCurrentIndex(i);
}

// An empty list clears the text; otherwise the first item equal to the text is taken, none changes nothing.
void SelectComboItem(QComboBox* c, const QString& text)
{
    if (c->count() == 0) {
        c->setEditText(QString());
        return;
    }
    for (int i = 0; i < c->count(); ++i)
        if (c->itemText(i) == text) {
            c->setCurrentIndex(i);
            return;
        }
}

// A look-up's chosen row: the values taken for the text it shows.
bool chosen(const widgets::TInputEditBDE* e)
{
    // The comparison with column 0 guards against text typed over an earlier pick: the old row is
    // still in ResultValues then, but it no longer belongs to what the edit shows.
    return !e->ResultValues.isEmpty() && e->ResultValues.value(0) == e->text().trimmed();
}

// Edits are read-only unless the caller passes false. The object name is functional: stepFrom,
// focusStop and ListEmptyRequiredFields find or report widgets by it, so renaming one breaks the
// focus walk without a compile error.
QLineEdit* line(QWidget* page, const char* name, bool readOnly = true)
{
    auto* e = new QLineEdit(page);
    e->setObjectName(S(name));
    e->setReadOnly(readOnly);
    return e;
}

// The list is editable, so a patient's value can be shown with setEditText even when it is not
// among the items. The current index does not follow such a text.
QComboBox* combo(QWidget* page, const char* name, const QStringList& items = {})
{
    auto* c = new QComboBox(page);
    c->setObjectName(S(name));
    c->setEditable(true);
    c->addItems(items);
    return c;
}

widgets::TInputEditBDE* lookup(QWidget* page, const char* name)
{
    auto* e = new widgets::TInputEditBDE(page);
    e->setObjectName(S(name));
    return e;
}

// Puts a caption and its field into a pair of grid columns: pair 0 takes columns 0 and 1, pair 1
// takes columns 2 and 3.
void place(QGridLayout* grid, int row, int col, const char* caption, QWidget* w)
{
    // The label takes the field's parent, so the field must already have been created on its page.
    auto* label = new QLabel(S(caption), w->parentWidget());
    // A caption with a mnemonic selects all in its edit and focuses it.
    if (label->text().contains(u'&'))
        label->setBuddy(w);
    grid->addWidget(label, row, col * 2);
    grid->addWidget(w, row, col * 2 + 1);
}

struct Captioned {
    const char* caption;
    QWidget* field;
};

// A page's own fields, two to a row from `row` on, in the order of its focus chain.
void placeInPairs(QGridLayout* grid, int row, std::initializer_list<Captioned> fields)
{
    // Two fields share a row: from row 1, the eighth field (i = 7) lands in row 1 + 7 / 2 = 4,
    // pair 7 % 2 = 1, which is grid column 3.
    int i = 0;
    for (const Captioned& f : fields) {
        place(grid, row + i / 2, i % 2, f.caption, f.field);
        ++i;
    }
}

// The two pages' choice controls by the names the site's focus rules and the roads know them by.
struct ChoiceNames {
    const char *preferential, *priority, *timed, *time, *doctor, *doctorNo, *dept, *deptNo, *klass, *fee, *note, *freeDoctor,
        *freeActiveDoctor, *noteCaption, *insuranceCaption, *visitKindCaption;
};
// The strings are matched to the members of ChoiceNames by position alone. As they all have the
// same type, swapping two compiles and gives the controls each other's names.
const ChoiceNames kCardChoice{"edLNYD00", "edYXJB00", "CheckBox1", "JZSJ01", "edYSXM00", "edYSXKH0", "edGHKSMC",
                              "edGHKSBH", "edGHLBMC", "edGHF000", "edGHFJF0", "edYSXM00_2_1", "edYSXM00_2_4", "备    注",
                              "投保类别", "初 复 诊"};
const ChoiceNames kOtherChoice{"edLNYD00_2", "edYXJB00_2", "CheckBox2", "JZSJ02", "edYSXM00_2", "edYSXKH0_2", "edGHKSMC_2",
                               "edGHKSBH_2", "edGHLBMC_2", "edGHF000_2", "edGHFJF0_2", "edYSXM00_2_2", "edYSXM00_2_3",
                               "备     注", "投保类别*", "初复诊*(&4)"};

// A plain edit shows the text, a list takes it as its current one.
void showText(QWidget* w, const QString& text)
{
    // Whatever is not a combo box is cast to QLineEdit without a check, so these are the only two
    // kinds of widget that may be passed. In an editable combo the text is shown even when no item
    // equals it.
    if (auto* c = qobject_cast<QComboBox*>(w))
        c->setCurrentText(text);
    else
        static_cast<QLineEdit*>(w)->setText(text);
}

// Reads back what showText writes, under the same limit to combo boxes and line edits.
QString textOf(const QWidget* w)
{
    if (const auto* c = qobject_cast<const QComboBox*>(w))
        return c->currentText();
    return static_cast<const QLineEdit*>(w)->text();
}
} // namespace

// Binds one page's widget pointers and its fee by reference. That is why buildChoice can create
// the widgets through a local Choice and recomputeFee can store a fee through a const one. The
// values are matched by position, so their order must follow the members of Choice.
TfrmMZSF_BRGH00::Choice TfrmMZSF_BRGH00::choice(bool card)
{
    if (card)
        return {edLNYD00, edYXJB00, CheckBox1, JZSJ01, edYSXM00, edYSXKH0, edGHKSMC, edGHKSBH, edGHLBMC, edGHF000, edGHFJF0,
                edYSXM00_2_1, edYSXM00_2_4, edBRJTDZ, EditZCMC, m_state.cardFee};
    return {edLNYD00_2, edYXJB00_2, CheckBox2, JZSJ02, edYSXM00_2, edYSXKH0_2, edGHKSMC_2, edGHKSBH_2, edGHLBMC_2, edGHF000_2,
            edGHFJF0_2, edYSXM00_2_2, edYSXM00_2_3, edBRJTDZ_2, Edit_DZMC, m_state.otherFee};
}

// Gathers the patient fields both pages have in common; they must have been created before the
// call. Fee class, age and card number differ between the pages and are handled apart.
TfrmMZSF_BRGH00::PatientControls TfrmMZSF_BRGH00::patient(bool card) const
{
    if (card)
        return {edBRBLH0, edBRXM00, edBRXB00, edBRCSRQ, edYBZXMC, edBRZJBH, edBRZJLX, edGFZH00, edBRMZ00, edBRZY00,
                edTYDWMC, edBRJTDZ, edBRDH00, edBRHYZK, edSFCZ00};
    return {edBRBLH0_2, edBRXM00_2, edBRXB00_2, edBRCSRQ_2, edYBZXMC_2, edBRZJBH_2, edBRZJLX_2, edGFZH00_2, edBRMZ00_2,
            edBRZY00_2, edTYDWMC_2, edBRJTDZ_2, edBRDH00_2, edBRHYZK_2, edSFCZ00_2};
}

// Built in the order of the page's focus chain; `beforeNote` adds the page's own controls ahead of the note.
void TfrmMZSF_BRGH00::buildChoice(bool card, QWidget* sheet, const std::function<void()>& beforeNote)
{
    const ChoiceNames& n = card ? kCardChoice : kOtherChoice;
    Choice c = choice(card);
    // Each assignment here reaches the window's own member through the references in `c`. The item
    // order also counts: showCardLookup and LoadOtherPatient select the preferential item by
    // index, 0 for "否" and 1 for "是".
    c.preferential = combo(sheet, n.preferential, {S("否"), S("是")});
    c.priority = combo(sheet, n.priority, {S("普通"), S("优先")});
    c.timed = new QCheckBox(S("就诊时间"), sheet);
    c.timed->setObjectName(S(n.timed));
    c.time = new QTimeEdit(sheet);
    c.time->setObjectName(S(n.time));
    c.time->setDisplayFormat(S("HH:mm:ss"));
    // Stays disabled until the box is ticked; visitTimeToggled and showVisitTime switch it.
    c.time->setEnabled(false);
    c.doctor = line(sheet, n.doctor, false);
    c.doctor->setToolTip(S("按*号后进入'自由挂号'"));
    c.doctorNo = line(sheet, n.doctorNo);
    // The number travels unseen beside the doctor's name. Handlers that fill a doctor write both,
    // and entryOf reads both.
    c.doctorNo->hide();
    c.dept = lookup(sheet, n.dept);
    c.deptNo = line(sheet, n.deptNo);
    c.deptNo->hide();
    c.klass = lookup(sheet, n.klass);
    c.fee = line(sheet, n.fee);
    beforeNote();
    c.note = line(sheet, n.note);
    // The card page shows its sums in red.
    if (card)
        for (QLineEdit* e : {c.fee, c.note})
            e->setStyleSheet(S("color: red"));
    c.freeDoctor = lookup(sheet, n.freeDoctor);
    c.freeActiveDoctor = lookup(sheet, n.freeActiveDoctor);
}

// From the nation down both pages lay out alike, the choice controls below.
void TfrmMZSF_BRGH00::placePatientTail(bool card, QGridLayout* grid, int row)
{
    const ChoiceNames& n = card ? kCardChoice : kOtherChoice;
    const PatientControls p = patient(card);
    place(grid, row, 0, "民    族", p.nation);
    place(grid, row, 1, n.insuranceCaption, p.insuranceClass);
    place(grid, row + 1, 0, "家庭地址", p.address);
    // The look-up shares the cell of the address edit and stays hidden until pickAddress opens it.
    // It has to be created before this call, as the constructor does just ahead of it.
    grid->addWidget(choice(card).addressLookup, row + 1, 1);
    place(grid, row + 1, 1, "家庭电话", p.phone);
    place(grid, row + 2, 0, "公费证号", p.publicAccount);
    place(grid, row + 2, 1, "单位名称", p.unit);
    place(grid, row + 3, 0, "婚姻状况", p.marital);
    place(grid, row + 3, 1, n.visitKindCaption, p.visitKind);
    placeChoice(card, grid, row + 4);
}

void TfrmMZSF_BRGH00::placeChoice(bool card, QGridLayout* grid, int row)
{
    const Choice c = choice(card);
    place(grid, row, 0, "优    待*", c.preferential);
    place(grid, row, 1, "优先级别*", c.priority);
    grid->addWidget(c.timed, row + 1, 0);
    grid->addWidget(c.time, row + 1, 1);
    place(grid, row + 1, 1, "医生姓名", c.doctor);
    // Both doctor look-ups sit in the doctor's own cell, grid column 3. startFreeDoctorEntry shows
    // one of them over the edit.
    grid->addWidget(c.freeDoctor, row + 1, 3);
    grid->addWidget(c.freeActiveDoctor, row + 1, 3);
    place(grid, row + 2, 0, "挂号科室*", c.dept);
    place(grid, row + 2, 1, "挂号类别*", c.klass);
    place(grid, row + 3, 0, "金额合计", c.fee);
    place(grid, row + 4, 0, (card ? kCardChoice : kOtherChoice).noteCaption, c.note);
    // place() has just put the note into one cell. Adding it again moves it to a span of three
    // columns, 1 to 3.
    grid->addWidget(c.note, row + 4, 1, 1, 3);
}

// Edits run their handlers also when the window sets their text; lists only on the operator's choice.
void TfrmMZSF_BRGH00::connectChoice(bool card)
{
    // Wires one page's choice controls. The handlers receive the page flag and look their widgets
    // up again, so both pages run the same code.
    const Choice c = choice(card);
    // Makes a slot that runs `f` inside ui::guard, the same wrapper runShowingErrors uses. `f` is
    // captured by value because the slot outlives this function.
    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connect(c.dept, &QLineEdit::textChanged, this, guarded([this, card] { departmentChanged(card); }));
    connect(c.klass, &QLineEdit::textChanged, this, guarded([this, card] { classChanged(card); }));
    QLineEdit* doctor = c.doctor;
    QLineEdit* doctorNo = c.doctorNo;
    // Emptying the name drops the number with it, so an unseen number cannot stay behind for a
    // doctor who is no longer shown. Code that fills both should write the name first.
    connect(doctor, &QLineEdit::textChanged, this, [doctor, doctorNo] {
        if (doctor->text().trimmed().isEmpty())
            doctorNo->clear();
    });
    // toggled also fires when code changes the box, so unticking it from resetChoice or
    // showVisitTime clears the choice just as the operator's click does.
    connect(c.timed, &QCheckBox::toggled, this, [this, card](bool on) { ui::guard(this, [&] { visitTimeToggled(card, on); }); });
    // A new time voids the choice made for the old one. Code that sets the time must block this
    // signal or set the time before it fills in a doctor.
    connect(c.time, &QTimeEdit::timeChanged, this, guarded([this, card] { clearChoice(card); }));
    QCheckBox* timed = c.timed;
    // The priority decides whether a visit time applies. Moving from a timed priority to a plain
    // one therefore unticks the box, which in turn empties class, department, doctor and fee.
    connect(c.priority, &QComboBox::currentTextChanged, this, [timed](const QString& text) { timed->setChecked(visitTimed(text)); });
    for (widgets::TInputEditBDE* e : {c.freeDoctor, c.freeActiveDoctor})
        connect(e, &QLineEdit::returnPressed, this, [this, e, card] { ui::guard(this, [&] { freeDoctorChosen(e, card); }); });
    widgets::TInputEditBDE* address = c.addressLookup;
    connect(address, &QLineEdit::returnPressed, this, [this, address, card] {
        ui::guard(this, [&] {
            // The address is taken over before the focus moves. The step is looked up under the
            // look-up's own object name, not under that of the address edit.
            addressChosen(card);
            stepFrom(address);
        });
    });
}

// Creates the widgets, then sets up the look-ups, and connects the handlers last, so the starting
// texts written here trigger nothing. Settings, lists and fees come later, in FormShow.
TfrmMZSF_BRGH00::TfrmMZSF_BRGH00(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_BRGH00"));
    setWindowTitle(S("门诊病人挂号登记"));
    setToolTip(S("带*项是必须输入的项目"));
    resize(580, 429);
    auto* outer = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(S("PageControl1"));
    PageControl1->setToolTip(S("带*项是必须输入的项目"));
    outer->addWidget(PageControl1);

    const auto date = [](QWidget* page, const char* name) {
        auto* d = new QDateEdit(page);
        d->setObjectName(S(name));
        d->setDisplayFormat(S("yyyy-MM-dd"));
        return d;
    };
    // freeDoctorChosen reads this list by index: 0 is the name and 4, the column that is not
    // shown, is taken as the doctor's number. New columns belong at the end.
    const QStringList doctorFields = lookupField("ZWXM00", "姓名", 10) + lookupField("XKH000", "胸卡号", 5) +
                                     lookupField("PYSM00", "拼音", 5) + lookupField("WBSM00", "五笔", 5) +
                                     lookupField("YGBH00", "员工编号", 5, false);

    // The card page.
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(S("TabSheet1"));
    PageControl1->addTab(TabSheet1, S("持卡病人挂号(&I) "));
    auto* g1 = new QGridLayout(TabSheet1);
    edICKH00 = line(TabSheet1, "edICKH00");
    edICKH00->setToolTip(S("Alt+A  建卡"));
    BitBtn1 = new QPushButton(S("读卡(&R)"), TabSheet1);
    BitBtn1->setObjectName(S("BitBtn1"));
    SpeedButton8 = new QPushButton(S("建卡(&A)"), TabSheet1);
    SpeedButton8->setObjectName(S("SpeedButton8"));
    edICKMM0 = line(TabSheet1, "edICKMM0", false);
    edICKMM0->setEchoMode(QLineEdit::Password);
    edICKMM0->hide();
    auto* cardRow = new QHBoxLayout;
    cardRow->addWidget(edICKH00);
    cardRow->addWidget(BitBtn1);
    cardRow->addWidget(SpeedButton8);
    auto* cardLabel = new QLabel(S("就诊卡(&K)"), TabSheet1);
    cardLabel->setBuddy(edICKH00);
    g1->addWidget(cardLabel, 0, 0);
    g1->addLayout(cardRow, 0, 1, 1, 3);
    edSFYBGH = line(TabSheet1, "edSFYBGH");
    edBRBLH0 = line(TabSheet1, "edBRBLH0");
    edBRXM00 = line(TabSheet1, "edBRXM00");
    edBRXB00 = line(TabSheet1, "edBRXB00");
    edBRCSRQ = date(TabSheet1, "edBRCSRQ");
    edBRZJBH = line(TabSheet1, "edBRZJBH");
    edBRZJLX = line(TabSheet1, "edBRZJLX");
    edBRFBMC = lookup(TabSheet1, "edBRFBMC");
    edBRFBMC_0 = line(TabSheet1, "edBRFBMC_0");
    edBRZTQK = line(TabSheet1, "edBRZTQK");
    edBRZY00 = line(TabSheet1, "edBRZY00");
    edBRMZ00 = line(TabSheet1, "edBRMZ00");
    edYBZXMC = line(TabSheet1, "edYBZXMC");
    edBRJTDZ = line(TabSheet1, "edBRJTDZ");
    edBRDH00 = line(TabSheet1, "edBRDH00");
    edGFZH00 = line(TabSheet1, "edGFZH00");
    edTYDWMC = line(TabSheet1, "edTYDWMC");
    edBRHYZK = line(TabSheet1, "edBRHYZK");
    edSFCZ00 = line(TabSheet1, "edSFCZ00");
    buildChoice(true, TabSheet1, [this] {
        LBCARD = new QLabel(TabSheet1);
        LBCARD->setObjectName(S("LBCARD"));
        LBCARD->setStyleSheet(S("color: red"));
        LBCARD->hide();
    });
    placeInPairs(g1, 1,
                 {{"病人类别", edSFYBGH}, {"病 历 号", edBRBLH0}, {"姓    名", edBRXM00}, {"性    别", edBRXB00},
                  {"出生日期", edBRCSRQ}, {"证件号码", edBRZJBH}, {"证件类型", edBRZJLX}, {"费    别", edBRFBMC_0},
                  {"病人状态", edBRZTQK}, {"职    业", edBRZY00}});
    // Same cell as edBRFBMC_0, which is the eighth field of the list above and so falls in row 4,
    // column 3. FormShow shows one of the two.
    g1->addWidget(edBRFBMC, 4, 3);
    EditZCMC = lookup(TabSheet1, "EditZCMC");
    // The ten fields above fill rows 1 to 5, so the tail starts at 6. It takes rows 6 to 9 itself
    // and places the choice controls from row 10.
    placePatientTail(true, g1, 6);
    // Row 13 is the fee's row: the choice controls start at row 10 and the fee sits three rows
    // down. The label stays hidden until a card with a kind label is found.
    g1->addWidget(LBCARD, 13, 2);

    // The other patients' page.
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(S("TabSheet2"));
    PageControl1->addTab(TabSheet2, S("其它病人挂号(&G) "));
    auto* g2 = new QGridLayout(TabSheet2);
    rbFYBGH0 = new QRadioButton(S("非医保病人挂号登记(&Z)"), TabSheet2);
    rbFYBGH0->setObjectName(S("rbFYBGH0"));
    // The two radio buttons share a parent, so Qt keeps exactly one of them checked. The
    // not-insured kind is the starting state.
    rbFYBGH0->setChecked(true);
    rbYBBRGH = new QRadioButton(S("医保病人挂号登记(&Y)"), TabSheet2);
    rbYBBRGH->setObjectName(S("rbYBBRGH"));
    btnGHSK = new QPushButton(S("医保刷卡(&K)"), TabSheet2);
    btnGHSK->setObjectName(S("btnGHSK"));
    btnGHSK->hide();
    g2->addWidget(new QLabel(S("操作类别:"), TabSheet2), 0, 0);
    g2->addWidget(rbFYBGH0, 0, 1);
    g2->addWidget(rbYBBRGH, 0, 2, 1, 2);
    edBRBLH0_2 = line(TabSheet2, "edBRBLH0_2", false);
    edBRXM00_2 = line(TabSheet2, "edBRXM00_2", false);
    edBRXM00_2->setToolTip(S("请输入病人姓名"));
    edBRXB00_2 = combo(TabSheet2, "edBRXB00_2", {S("男"), S("女")});
    edBRCSRQ_2 = date(TabSheet2, "edBRCSRQ_2");
    edBRLL00_2 = line(TabSheet2, "edBRLL00_2", false);
    edBRLL00_2->setMaxLength(2);
    edBRZJBH_2 = line(TabSheet2, "edBRZJBH_2", false);
    edBRZJLX_2 = line(TabSheet2, "edBRZJLX_2");
    edBRZJLX_2->setText(S("身份证"));
    // Shrunk to no width instead of hidden, so it can still take the focus, and its text still
    // reaches the entry as the kind of certificate.
    edBRZJLX_2->setFixedWidth(0);
    edBRFBMC_2 = lookup(TabSheet2, "edBRFBMC_2");
    // A hidden list that carries the fee classes as data. LoadOtherPatient takes its first item as
    // the default for a new patient, and entryOf hands all its items on.
    edBRFBMC_21 = combo(TabSheet2, "edBRFBMC_21");
    edBRFBMC_21->hide();
    edBRZY00_2 = combo(TabSheet2, "edBRZY00_2");
    edBRMZ00_2 = combo(TabSheet2, "edBRMZ00_2");
    edYBZXMC_2 = combo(TabSheet2, "edYBZXMC_2");
    edBRJTDZ_2 = line(TabSheet2, "edBRJTDZ_2", false);
    edBRJTDZ_2->setToolTip(S("按下空格键，显示辅组输入界面"));
    edBRDH00_2 = line(TabSheet2, "edBRDH00_2", false);
    edGFZH00_2 = line(TabSheet2, "edGFZH00_2", false);
    edTYDWMC_2 = line(TabSheet2, "edTYDWMC_2", false);
    edTYDWMC_2->setToolTip(S("按下空格键，显示辅组输入界面"));
    edBRHYZK_2 = combo(TabSheet2, "edBRHYZK_2", {S("已婚"), S("未婚")});
    edSFCZ00_2 = combo(TabSheet2, "edSFCZ00_2", {S("初诊"), S("复诊")});
    buildChoice(false, TabSheet2, [this] {
        ckBRBGK0 = new QCheckBox(S("补卡(&B)"), TabSheet2);
        ckBRBGK0->setObjectName(S("ckBRBGK0"));
        edICKH00_2 = line(TabSheet2, "edICKH00_2", false);
    });
    // Eight fields fill rows 1 to 4, so the tail below starts at row 5 here, not at 6 as on the
    // card page.
    placeInPairs(g2, 1,
                 {{"病历号*(&1)", edBRBLH0_2}, {"姓 名*(&2)", edBRXM00_2}, {"性 别*(&3)", edBRXB00_2}, {"出生日期", edBRCSRQ_2},
                  {"年    龄", edBRLL00_2}, {"证件号码", edBRZJBH_2}, {"费    别*", edBRFBMC_2}, {"职    业", edBRZY00_2}});
    // The certificate number falls in row 3, column 3, and its zero-width kind stands in column 4
    // next to it.
    g2->addWidget(edBRZJLX_2, 3, 4);
    Edit_DZMC = lookup(TabSheet2, "Edit_DZMC");
    placePatientTail(false, g2, 5);
    g2->addWidget(ckBRBGK0, 12, 2);
    g2->addWidget(edICKH00_2, 12, 3);
    g2->addWidget(edBRFBMC_21, 14, 0);

    // The bottom strips.
    BtnIKYYGH = new QPushButton(S("网上预约(&W)"), this);
    BtnIKYYGH->setObjectName(S("BtnIKYYGH"));
    auto* panel6 = new QHBoxLayout;
    edGHDXH0 = line(this, "edGHDXH0", false);
    edGHDXH0->setText(S("0"));
    edFPXH00 = line(this, "edFPXH00", false);
    edFPXH00->setText(S("0"));
    SpeedButton5 = new QPushButton(S("挂号次数&5"), this);
    SpeedButton5->setObjectName(S("SpeedButton5"));
    edGHCS00 = line(this, "edGHCS00", false);
    edGHCS00->setText(S("1"));
    edGHCS00->setMaxLength(1);
    ckGetBLF000 = new QCheckBox(S("病历本费(&S)"), this);
    ckGetBLF000->setObjectName(S("ckGetBLF000"));
    panel6->addWidget(BtnIKYYGH);
    panel6->addWidget(new QLabel(S("挂号单号"), this));
    panel6->addWidget(edGHDXH0);
    panel6->addWidget(new QLabel(S("收费票据"), this));
    panel6->addWidget(edFPXH00);
    panel6->addWidget(SpeedButton5);
    panel6->addWidget(edGHCS00);
    panel6->addWidget(ckGetBLF000);
    outer->addLayout(panel6);
    auto* panel2 = new QHBoxLayout;
    sptZHLBMC = new QPushButton(S("账户名称(&6)"), this);
    sptZHLBMC->setObjectName(S("sptZHLBMC"));
    edYJJZH0 = new QComboBox(this);
    edYJJZH0->setObjectName(S("edYJJZH0"));
    // Enabled only by showCardLookup, when the account found for a card patient allows a choice.
    edYJJZH0->setEnabled(false);
    edZHYE00 = line(this, "edZHYE00");
    // Holds the id of the chosen account class without showing it. accountChanged and
    // showCardLookup write it, and entryOf passes it on.
    edJFLBID = line(this, "edJFLBID");
    edJFLBID->hide();
    edDZQB = line(this, "edDZQB");
    edDZQB->hide();
    BitBtn2 = new QPushButton(S("挂号(F4)"), this);
    BitBtn2->setObjectName(S("BitBtn2"));
    BitBtn2->setToolTip(S("挂号(F4)"));
    // With click focus the button is left out of the Tab chain. F4 reaches it from the fields
    // through keyPressEvent and eventFilter.
    BitBtn2->setFocusPolicy(Qt::ClickFocus);
    BitBtn3 = new QPushButton(S("退出(Esc)"), this);
    BitBtn3->setObjectName(S("BitBtn3"));
    BitBtn3->setFocusPolicy(Qt::ClickFocus);
    panel2->addWidget(sptZHLBMC);
    panel2->addWidget(edYJJZH0);
    panel2->addWidget(new QLabel(S("账户余额"), this));
    panel2->addWidget(edZHYE00);
    panel2->addWidget(BitBtn2);
    panel2->addWidget(BitBtn3);
    outer->addLayout(panel2);

    // Look-ups.
    const QStringList classFields = lookupField("LBMC00", "类别名称", 8) + lookupField("LBBH00", "类别编号", 3) +
                                    lookupField("PY0000", "拼音", 5) + lookupField("WB0000", "五笔", 5) +
                                    lookupField("XSXH00", "显示序号", 3, false);
    // departmentChanged reads field 1 as the department number and the unshown field 4 as a flag,
    // so these positions must stay.
    const QStringList deptFields = lookupField("BMMC00", "名称", 120) + lookupField("BMBH00", "编码", 80) +
                                   lookupField("PYSM00", "拼音编码", 100) + lookupField("WBSM00", "五笔编码", 100) +
                                   lookupField("KSGHDY", "KSGHDY", 10, false);
    for (widgets::TInputEditBDE* e : {edGHLBMC, edGHLBMC_2}) {
        setLookup(e, "VW_BM_GHLBB0", classFields, "XSXH00");
        e->OrderField = S("XSXH00");
    }
    for (widgets::TInputEditBDE* e : {edGHKSMC, edGHKSMC_2}) {
        setLookup(e, "vw_sf_mzghks", deptFields, "BMBH00");
        e->OrderField = S("BMBH00");
    }
    setLookup(edBRFBMC, "vw_sf_fybbrlb",
              lookupField("BRLBJC", "病人类别", 76) + lookupField("YBMC00", "医保类别", 76) + lookupField("FBMC00", "费别名称", 70) +
                  lookupField("FBBH00", "费别码", 20) + lookupField("PY0000", "拼音码", 20) + lookupField("WB0000", "五笔码", 20) +
                  lookupField("YBZXLB", "YBZXLB", 5, false) + lookupField("YBLB00", "YBLB00", 5, false) +
                  lookupField("YBBRLB", "YBBRLB", 5, false),
              "FBBH00");
    setLookup(edBRFBMC_2, "vw_bm_brfbb0",
              lookupField("FBMC00", "费别名称", 10) + lookupField("FBBH00", "费别编号", 5) + lookupField("PY0000", "拼音", 8) +
                  lookupField("WB0000", "五笔", 8),
              "FBBH00");
    // These two exclude doctors whose czbz00 is '2'; the pair below admits only '1'.
    // startFreeDoctorEntry picks between them by a session option.
    for (widgets::TInputEditBDE* e : {edYSXM00_2_1, edYSXM00_2_2})
        setLookup(e, "BM_YGBM00", doctorFields, "XKH000", S("instr(ygxz00,'1')>0 and czbz00<>'2'"));
    for (widgets::TInputEditBDE* e : {edYSXM00_2_3, edYSXM00_2_4})
        setLookup(e, "BM_YGBM00", doctorFields, "XKH000", S("instr(ygxz00,'1')>0 and  czbz00='1'"));
    for (widgets::TInputEditBDE* e : {EditZCMC, Edit_DZMC}) {
        setLookup(e, "BM_BRXXZD", lookupField("MC0000", "名称", 20) + lookupField("PY0000", "拼音", 8) + lookupField("WB0000", "五笔", 8),
                  "PY0000", S("SFYX00='Y'"));
        e->QueryOption.InputFieldMC = S("MC0000");
        e->QueryOption.InputFieldPYM = S("PY0000");
        e->QueryOption.InputFieldWBM = S("WB0000");
        // The address look-ups are fixed to the pinyin field. FormShow leaves them out when it
        // applies the configured input field to the other look-ups.
        e->InputFieldIndex = widgets::TSRMValue::svPYM;
    }
    for (widgets::TInputEditBDE* e : {edYSXM00_2_1, edYSXM00_2_2, edYSXM00_2_3, edYSXM00_2_4, EditZCMC, Edit_DZMC})
        e->hide();
    edBRFBMC->hide();

    // Handlers. Edits run theirs also when the window sets their text; combos only on the operator's choice.
    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connect(BitBtn1, &QPushButton::clicked, this, guarded([this] { BitBtn1Click(); }));
    connect(BitBtn3, &QPushButton::clicked, this, guarded([this] { BitBtn3Click(); }));
    connect(BitBtn2, &QPushButton::clicked, this, guarded([this] { BitBtn2Click(); }));
    // The button passes true for `force`; the search that follows a card look-up passes false.
    // bookingSearchFor weighs the flag when it decides whether to search.
    connect(BtnIKYYGH, &QPushButton::clicked, this,
            guarded([this] { PickWebAppointment(edICKH00->text().trimmed(), edBRXM00->text().trimmed(), true); }));
    connect(SpeedButton8, &QPushButton::clicked, this, guarded([this] {
                // The regional card window takes the new patient and brings his card back here.
                if (!RegistrationWindowOptions::fromSession().cardIssueOpens(PageControl1->currentIndex() == 0) || !widgets::mainWindowHost())
                    return;
                widgets::openWindow(S("TfrmMZSF_BuyCardInfo_GZ"), widgets::OpenHow::One, {S("SetOpener:1"), S("SetMode:门诊病人购卡")},
                                  *widgets::mainWindowHost(), S("门诊病人建卡登记"));
            }));
    // clicked is used, not toggled, so setting the buttons from code, as FormShow and
    // ClearForNextPatient do, starts no card reading and no clearing.
    connect(rbYBBRGH, &QRadioButton::clicked, this, guarded([this] { rbYBBRGHClick(); }));
    connect(rbFYBGH0, &QRadioButton::clicked, this, guarded([this] { rbYBBRGHClick(); }));
    // Reads an insured card again while the insured kind stays selected. It takes the same path as
    // choosing that kind.
    connect(btnGHSK, &QPushButton::clicked, this, guarded([this] { ApplyRegistrationKind(); }));
    for (const bool card : {true, false})
        connectChoice(card);
    // On the card page a fee that cannot be reckoned yet is passed over silently, while the other
    // page asks for the fee class.
    connect(edLNYD00, &QComboBox::activated, this, guarded([this] {
                if (feeReckonable(true, edSFCZ00->text(), {}))
                    recomputeFee(true);
            }));
    connect(edLNYD00_2, &QComboBox::activated, this, guarded([this] {
                if (feeReckonable(false, {}, edBRFBMC_2->text()))
                    recomputeFee(false);
                else
                    ui::message(this, S("提示"), S("请先输入病人费别的值1！"), ui::Icon::Question);
            }));
    connect(edSFCZ00_2, &QComboBox::activated, this, guarded([this] { visitKind2Changed(); }));
    connect(ckGetBLF000, &QCheckBox::toggled, this, [this](bool on) { ui::guard(this, [&] { recordBookToggled(on); }); });
    connect(ckBRBGK0, &QCheckBox::toggled, this, [this](bool on) { ui::guard(this, [&] { cardReissueToggled(on); }); });
    // This signal also fires when code changes the item. FormShow, showCardLookup, pageChanged and
    // ClearForNextPatient block it while they set the list, or accountChanged would look up an
    // account and overwrite the balance.
    connect(edYJJZH0, &QComboBox::currentTextChanged, this, guarded([this] { accountChanged(); }));
    // Age and birth date follow each other. Each handler blocks the other field's signal while
    // writing, otherwise a typed age of 30 would be worked out again from the date it had just
    // produced.
    connect(edBRLL00_2, &QLineEdit::textChanged, this, guarded([this] { ageChanged(); }));
    connect(edBRCSRQ_2, &QDateEdit::dateChanged, this, guarded([this] { birthDateChanged(); }));
    connect(PageControl1, &QTabWidget::currentChanged, this, guarded([this] { pageChanged(); }));
    connect(edBRFBMC_2, &QLineEdit::textChanged, this, guarded([this] { edBRFBMC_2Change(); }));
    connect(SpeedButton5, &QPushButton::clicked, this, [this] {
        if (edGHCS00->isEnabled())
            edGHCS00->setFocus();
    });
    // The look-up takes its own Enter first; a fee class taken moves on.
    connect(edBRFBMC_2, &QLineEdit::returnPressed, this, [this] { stepFrom(edBRFBMC_2); });
    // On the other page a class taken (its code looked up by the edit first) walks on.
    connect(edGHLBMC_2, &QLineEdit::returnPressed, this, [this] { stepFrom(edGHLBMC_2); });
    // Only the widgets in this list, and the combo boxes below, send their keys and focus changes
    // through eventFilter. A new field that needs a key rule has to be added here.
    for (QWidget* w : std::initializer_list<QWidget*>{edICKH00, edICKH00_2, edBRBLH0, edBRBLH0_2, edBRXM00_2, edGFZH00_2, edBRZJBH_2,
                                                     edYSXM00, edYSXM00_2, edTYDWMC_2, edBRLL00_2, edGHKSMC, edGHKSMC_2,
                                                     edGHLBMC, edGHLBMC_2,
                                                     edGHDXH0, edBRJTDZ, edBRJTDZ_2, EditZCMC, Edit_DZMC, CheckBox1,
                                                     CheckBox2, JZSJ01, JZSJ02, rbFYBGH0, edBRZJLX_2, edBRDH00_2})
        w->installEventFilter(this);
    // An open combo's own F4 would drop its list: F4 registers here.
    for (QComboBox* c : findChildren<QComboBox*>())
        c->installEventFilter(this);
}

bool TfrmMZSF_BRGH00::event(QEvent* event)
{
    // F4 and Esc belong to this window while it has the focus, not to the main window's commands.
    if (event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_F4 || key == Qt::Key_Escape) {
            // Accepting the override makes Qt deliver the key as an ordinary key press instead of
            // firing a shortcut, and that press then arrives in keyPressEvent.
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void TfrmMZSF_BRGH00::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier) {
        // click() does nothing on a disabled button, so F4 is without effect while
        // enableSave(false) is in force.
        BitBtn2->click();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        BitBtn3->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TfrmMZSF_BRGH00::cardPage() const { return PageControl1->currentWidget() == TabSheet1; }

void TfrmMZSF_BRGH00::notBuilt(const QString& what) { widgets::ShowNotBuilt(what); }

// Set-up arrives as a name with a text argument, and an unknown name is answered with false.
// SetRegFromAppointment has to come before the window is first shown, because FormShow loads its
// lists by that value.
bool TfrmMZSF_BRGH00::applySetup(const widgets::SetupCall& call)
{
    if (call.name == QLatin1String("SetMode")) {
        SetMode(call.argument);
        return true;
    }
    if (call.name == QLatin1String("SetRegFromAppointment")) {
        m_regFromAppointment = call.argument;
        return true;
    }
    if (call.name == QLatin1String("SetRegProvinceMode")) {
        m_regProvinceMode = call.argument;
        return true;
    }
    if (call.name == QLatin1String("AcceptAppointment")) {
        // An argument that is not a number converts to 0.
        AcceptAppointment(call.argument.toLongLong());
        return true;
    }
    return false;
}

void TfrmMZSF_BRGH00::SetMode(const QString& mode)
{
    m_state.Mode = mode;
    m_modeSet = true;
    setWindowTitle(RegistrationCaption(mode));
    // Before the first show the mode is only recorded and the caption set. showEvent applies the
    // rest after FormShow, whose set-up would otherwise override it.
    if (m_shown)
        applyMode();
}

// The mode's effects on the controls; the show's own set-up runs first.
void TfrmMZSF_BRGH00::applyMode()
{
    // Reset before the box is set below: a change of the box runs cardReissueToggled, which
    // fetches a card fee only when this value is 1.
    m_state.PatientHasCard = 0;
    const bool card = RegistrationWindowOptions::fromSession().cardReissueOffered();
    ckBRBGK0->setChecked(card);
    ckBRBGK0->setVisible(card);
    edICKH00_2->setVisible(card);
    if (isSpecialRegistration(m_state.Mode))
        ckGetBLF000->setChecked(false);
    gRegistrationFormOpen = true;
}

void TfrmMZSF_BRGH00::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    // Set before FormShow runs, so the set-up happens once. Showing the window again keeps what
    // the operator has entered.
    m_shown = true;
    ui::guard(this, [&] { FormShow(); });
    if (m_modeSet)
        applyMode();
}

// Fills the window from settings, session options and lists. m_filling stays raised while lists,
// page and look-ups are set and is lowered before the opening fee, visit time and receipt numbers.
// The presets of a special registration come after these, because they may change the page and the
// fee.
void TfrmMZSF_BRGH00::FormShow()
{
    db::Connection& db = hisDb();
    m_filling = true;
    m_settings = RegistrationSettings::load(db);
    const RegistrationWindowOptions options = RegistrationWindowOptions::fromSession();
    m_state.numberTable = NumberTableChoice();
    m_state.PublicMedicalRegsToday = 0;
    cards::SetupCardNoEdit(BitBtn1, edICKH00);

    // Departments offered: the listed numbers, else the departments of kind "1" (and "5" at one site).
    const QString filter =
        RegistrationDepartmentFilter(session::parameterValue(S("SF_MZGHKSXS"), S("0")), session::gHospitalId);
    edGHKSMC->QueryOption.FilterStr = filter;
    edGHKSMC_2->QueryOption.FilterStr = filter;
    // The configured index is clamped to the range 0 to 3 before the cast: 7 becomes 3 and -1
    // becomes 0.
    const auto field = widgets::TSRMValue(qBound(0, common::gLookupFieldIndex, 3));
    for (widgets::TInputEditBDE* e : {edGHKSMC, edGHKSMC_2, edBRFBMC, edBRFBMC_2, edGHLBMC, edGHLBMC_2, edYSXM00_2_1, edYSXM00_2_2,
                                    edYSXM00_2_3, edYSXM00_2_4})
        e->InputFieldIndex = field;

    const bool changeable = m_settings.feeClassChangeable;
    // Two controls share one cell. The read-only text shows when the fee class is fixed, the
    // look-up when it may be changed.
    edBRFBMC_0->setVisible(!changeable);
    edBRFBMC->setVisible(changeable);

    edZHYE00->setText(S("0"));
    for (QComboBox* c : {edYXJB00, edYXJB00_2, edBRZY00_2, edBRMZ00_2, edBRFBMC_21})
        c->clear();
    const RegistrationLists lists = LoadRegistrationLists(db, m_settings, m_regFromAppointment == QLatin1String("Y"));
    {
        const QSignalBlocker block(edYJJZH0);
        edYJJZH0->clear();
        edYJJZH0->addItems(lists.accountClasses);
        edYJJZH0->setCurrentIndex(edYJJZH0->count() > 0 ? 0 : -1);
    }
    edJFLBID->setText(S("0"));
    edBRFBMC_21->addItems(lists.feeClasses);
    edYXJB00->addItems(lists.priorities);
    edYXJB00_2->addItems(lists.priorities);
    if (!lists.firstPriority.isEmpty()) {
        edYXJB00->setEditText(lists.firstPriority);
        edYXJB00_2->setEditText(lists.firstPriority);
    }
    edBRZY00_2->addItems(lists.occupations);
    edBRMZ00_2->addItems(lists.nations);

    // This can fire pageChanged, which returns at once because m_filling is still set.
    PageControl1->setCurrentWidget(options.opensOnCardPage() ? TabSheet1 : TabSheet2);
    // Where insured patients are not offered, the other page has a single kind, so the choice and
    // the card button are taken away.
    if (!options.insuredOffered()) {
        rbFYBGH0->setChecked(true);
        rbFYBGH0->setText(S("其它病人挂号登记"));
        rbYBBRGH->hide();
        btnGHSK->hide();
        edSFYBGH->hide();
    }
    const QTime now = clock().now().time();
    // A changed time runs clearChoice, which empties the fee edits. The opening fees are therefore
    // written further down, after both times are set.
    JZSJ01->setTime(now);
    JZSJ02->setTime(now);
    for (QWidget* w : std::initializer_list<QWidget*>{SpeedButton5, edGHCS00, ckGetBLF000})
        w->setVisible(options.countShown());
    m_state.KeepDoctor = false;
    // The record number on the card page is open for typing only under this option. A look-up
    // result may open it later for one patient.
    const bool byRecordNo = options.cardPageRecordNoTyped();
    edBRBLH0->setReadOnly(!byRecordNo);
    edBRBLH0->setEnabled(byRecordNo);
    m_filling = false;
    {
        // The toggle is blocked because its handler would adjust the fee for the record book, and
        // openingFee below already takes the book into account.
        const QSignalBlocker block(ckGetBLF000);
        ckGetBLF000->setChecked(m_settings.recordBookOnFirstVisit);
    }
    const Money fee = m_settings.openingFee(ckGetBLF000->isChecked());
    edGHF000->setText(fee.plainText());
    edGHF000_2->setText(fee.plainText());
    BtnIKYYGH->setVisible(m_settings.webAppointments);
    if (rbFYBGH0->isChecked())
        edLNYD00_2->setCurrentIndex(0);
    if (cardPage())
        edICKH00->setFocus();
    else
        edBRBLH0_2->setFocus();
    showVisitTime(cardPage());
    // Has to come before the special registration: if that switches to the other page, pageChanged
    // loads the numbers anew under that page's rule.
    LoadReceiptNumbers(options.cardPageSlipFromBook());
    ApplySpecialRegistration();
    // A registration the program left unfinished after the insurer answered is undone first.
    ui::DialogAsk ask(this);
    // Uses the reply wait of a freshly made insured desk, so it waits for the insurer in the same
    // way as a registration does.
    ReconcileRegistrationMark(hisDb(), ask, session::gOperatorId, insuredDesk().wait);
}

// Bundles what a dialogue with the insurer needs from this window: waiting for a reply, the card
// prompt, the printer switch and the choice of a disease. The lambdas that capture `this` must not
// outlive the window.
InsuredDesk TfrmMZSF_BRGH00::insuredDesk()
{
    InsuredDesk desk;
        desk.wait = [this](interfaces::SplashTimer timer, interfaces::InsuranceReply& reply) {
        return interfaces::WaitForInsuranceReply(timer, reply, this);
    };
    // The codes are those held at this moment. insured() on the window desk builds a new desk for
    // each call, so codes stored through keepDoctorCodes are in the next one.
    desk.insDeptCode = m_insDeptCode;
    desk.insDoctorCertNo = m_insDoctorCertNo;
    desk.promptInsertCard = [] { cards::PromptInsertCard(2); };
    // True selects the insurance document printer, false returns to the session's default. Whoever
    // switches to the first has to call again to switch back.
    desk.switchPrinter = [](bool insurancePrinter) {
        common::SwitchDefaultPrinter(insurancePrinter ? session::chargeParameters.insurance.documentPrinter : session::gDefaultPrinterName);
    };
    desk.specialDiseases = [this](const QString& regNo, const QString& insClass) -> std::optional<QString> {
        interfaces::TfrmMZSF_InputBox box(hisDb(), this);
        box.SetRegistration(regNo);
        box.LoadDiseases(insClass);
        // A cancelled dialog returns no value at all, which the caller can tell apart from an
        // accepted dialog with an empty code.
        if (ui::runModal(box) != QDialog::Accepted)
            return std::nullopt;
        return box.chosenCode();
    };
    return desk;
}

void TfrmMZSF_BRGH00::rbYBBRGHClick()
{
    btnGHSK->setVisible(rbYBBRGH->isChecked());
    // For an insured patient the insurance class comes from the card's centre, so the list is
    // locked.
    edYBZXMC_2->setEnabled(rbFYBGH0->isChecked());
    ApplyRegistrationKind();
}

// The other page's patient fields emptied, the birth date today.
void TfrmMZSF_BRGH00::emptyOtherPatient()
{
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{edBRBLH0_2, edBRXM00_2, edBRZJBH_2, edBRZJLX_2, edTYDWMC_2, edBRJTDZ_2,
                                                          edBRDH00_2, edBRFBMC_2})
        e->clear();
    for (QComboBox* c : {edBRXB00_2, edYBZXMC_2, edBRMZ00_2, edBRZY00_2, edSFCZ00_2, edBRHYZK_2})
        c->setEditText(QString());
    // Blocked because the date's change handler would write an age for a patient whose fields have
    // just been emptied.
    const QSignalBlocker block(edBRCSRQ_2);
    edBRCSRQ_2->setDate(clock().now().date());
}

// Starts the other page over for the selected kind. Not insured, it empties and unlocks the
// fields. Insured, it reads the card and fills the page in stages: NotWritten leaves at once,
// NoReply falls back to the emptied page, CentreMissing stops after name and centre, and any other
// result fills the rest.
void TfrmMZSF_BRGH00::ApplyRegistrationKind()
{
    const QString mode = RegistrationCaption(m_state.Mode);
    setWindowTitle(mode);
    const auto notInsured = [&] {
        m_state.ForgetOtherPatient(true);
        m_state.InsuranceName.clear();
        emptyOtherPatient();
        edLNYD00_2->setCurrentIndex(edLNYD00_2->count() > 0 ? 0 : -1);
        ApplySpecialRegistration();
        edBRBLH0_2->setFocus();
    };
    edGHCS00->setReadOnly(false);
    m_state.ForgetOtherPatient(true);
    if (!rbYBBRGH->isChecked()) {
        edBRXM00_2->setReadOnly(false);
        edBRXB00_2->setEnabled(true);
        edBRCSRQ_2->setEnabled(true);
        edBRFBMC_2->setEnabled(true);
        edBRFBMC_2->setText(S("自费"));
        notInsured();
        return;
    }
    // Done before the card is read, so the lists show their first item whatever the reading
    // brings.
    for (QComboBox* c : {edBRXB00_2, edSFCZ00_2})
        c->setCurrentIndex(c->count() > 0 ? 0 : -1);
    ui::DialogAsk ask(this);
    const InsuredCard card = ReadInsuredCard(hisDb(), ask, edGHKSMC_2->text(), mode, clock().now().date(), insuredDesk().wait);
    if (card.result == InsuredCard::Result::NotWritten)
        return;
    if (card.result == InsuredCard::Result::NoReply) {
        edGHCS00->setText(S("1"));
        notInsured();
        return;
    }
    setWindowTitle(card.caption);
    edGHCS00->setText(S("1"));
    edGHCS00->setReadOnly(true); // an insured patient registers one visit at a time
    edBRXM00_2->setText(card.name);
    edBRXM00_2->setReadOnly(true);
    m_state.InsCardNo2 = card.cardNo;
    m_state.InsPersonId2 = card.personId;
    // Must be set before the fee class is written further down, because that change handler
    // rebuilds the insurance list from this name.
    m_state.InsuranceName = card.centreName;
    m_state.InsClassCode2 = card.classCode;
    m_state.RuralCoopFlag2 = card.ruralFlag;
    // The list is reduced to the card's centre and locked, so the operator cannot pick another
    // class for this card.
    edYBZXMC_2->clear();
    edYBZXMC_2->addItem(card.centreName);
    edYBZXMC_2->setEditText(card.centreName);
    edYBZXMC_2->setEnabled(false);
    if (card.result == InsuredCard::Result::CentreMissing)
        return;
    m_state.InsPatientClass2 = card.patientClass;
    edBRXB00_2->setCurrentText(card.sex);
    // The sex can be edited only when the card gave none.
    edBRXB00_2->setEnabled(edBRXB00_2->currentText().isEmpty());
    {
        // The card's birth date stands; the age only shows it.
        const QSignalBlocker block(edBRCSRQ_2), blockAge(edBRLL00_2);
        edBRCSRQ_2->setDate(card.birthDate);
        edBRLL00_2->setText(QString::number(card.age));
    }
    edBRBLH0_2->setText(card.recordNo);
    for (QLineEdit* e : {edBRZJBH_2, edBRZJLX_2, edBRJTDZ_2})
        e->clear();
    for (QComboBox* c : {edBRMZ00_2, edBRZY00_2})
        c->setEditText(QString());
    edTYDWMC_2->setText(card.employer);
    edBRFBMC_2->setText(S("医保")); // its change handler keeps the centre as the only class
    edSFCZ00_2->setCurrentText(S("初诊"));
    ckGetBLF000->setChecked(m_settings.recordBookOnFirstVisit);
    edBRBLH0_2->setFocus();
}

void TfrmMZSF_BRGH00::LoadReceiptNumbers(bool slipFromBook)
{
    // The registration:: prefix is needed: inside the class the plain name would find this method
    // instead of the free function.
    const ReceiptNumbers n = registration::LoadReceiptNumbers(hisDb(), session::chargeParameters.numberBooks.autoReceiptNo.trimmed() == QLatin1String("1"),
                                                              slipFromBook, session::gOperatorId);
    edGHDXH0->setText(n.slipNo);
    edFPXH00->setText(n.receiptNo);
    // The lock is only ever set here. Once the numbers have come back read-only, both edits stay
    // so for the life of the window.
    if (n.readOnly) {
        edGHDXH0->setReadOnly(true);
        edFPXH00->setReadOnly(true);
    }
}

// Presets the other page from the login's special registration and takes its number table. Without
// such a configuration it changes nothing. It is called again whenever the page has been emptied,
// because emptying removes the presets too.
void TfrmMZSF_BRGH00::ApplySpecialRegistration()
{
    const SpecialRegistration special = SpecialRegistration::fromLogin();
    if (!special.configured())
        return;
    PageControl1->setCurrentWidget(TabSheet2);
    // The fee class goes first: its change handler refills the insurance list, and the next line
    // picks from that list.
    edBRFBMC_2->setText(special.feeClass);
    SelectComboItem(edYBZXMC_2, special.insuranceClass);
    SelectComboItem(edBRHYZK_2, special.maritalStatus);
    SelectComboItem(edSFCZ00_2, special.visitKind);
    SelectComboItem(edLNYD00_2, special.preferential);
    SelectComboItem(edYXJB00_2, special.priority);
    // One clock for the whole program: the server-aligned one, never the workstation's own.
    const auto table = findSpecialNumberTable(hisDb(), m_settings, special, clock().now(), JZSJ02->time());
    // Without a matching number table the presets stay, and the operator chooses department and
    // doctor.
    if (!table)
        return;
    showNumberTable(false, *table, true);
}

// Fetches the insurer's codes for the doctor on the visible page and keeps them for insuredDesk().
// keepDoctorCodes stores the same pair during a confirmation.
void TfrmMZSF_BRGH00::LoadInsuranceDoctorCodes()
{
    const InsuranceDoctorCodes codes =
        registration::LoadInsuranceDoctorCodes(hisDb(), choice(cardPage()).doctorNo->text());
    m_insDeptCode = codes.deptCode;
    m_insDoctorCertNo = codes.certNo;
}

// Rebuilds the insurance classes that fit the fee class. Patients who are not insured get the
// classes found for it with the first one shown; insured patients keep just the centre read from
// the card.
void TfrmMZSF_BRGH00::edBRFBMC_2Change()
{
    // While the edit is being emptied the old list is left alone.
    const QString feeClass = edBRFBMC_2->text().trimmed();
    if (feeClass.isEmpty())
        return;
    const QSignalBlocker block(edYBZXMC_2);
    edYBZXMC_2->clear();
    if (rbFYBGH0->isChecked()) {
        const QStringList classes = insuranceClassesOfFeeClass(hisDb(), feeClass);
        edYBZXMC_2->addItems(classes);
        // value(0) gives an empty text when the fee class has no insurance classes.
        edYBZXMC_2->setEditText(classes.value(0));
    } else {
        edYBZXMC_2->addItem(m_state.InsuranceName.trimmed());
        edYBZXMC_2->setEditText(m_state.InsuranceName.trimmed());
    }
}

// A page shown: its visit-time box follows its priority, its time is now (two days on).
void TfrmMZSF_BRGH00::showVisitTime(bool card)
{
    const Choice c = choice(card);
    // Not blocked on purpose of the time edit below: a box that goes from ticked to unticked here
    // runs visitTimeToggled and so clears the page's choice.
    c.timed->setChecked(visitTimed(c.priority->currentText()));
    // Without the blocker, setting the time would run clearChoice and lose the choice on the page.
    const QSignalBlocker block(c.time);
    c.time->setTime(clock().now().addDays(2).time());
    c.time->setEnabled(c.timed->isChecked());
}

// Unticking drops the choice. Ticking keeps it, and it is lost only when the time is then changed.
void TfrmMZSF_BRGH00::visitTimeToggled(bool card, bool ticked)
{
    choice(card).time->setEnabled(ticked);
    if (!ticked)
        clearChoice(card);
}

// Another visit time: the class, department, doctor and fee chosen for the old one no longer hold.
void TfrmMZSF_BRGH00::clearChoice(bool card)
{
    // The old value is saved and put back, not simply set to false, because this can run in the
    // middle of a larger fill such as ClearForNextPatient, which must stay marked as one.
    const bool filling = m_filling;
    m_filling = true;
    const Choice c = choice(card);
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{c.klass, c.dept, c.deptNo, c.doctorNo, c.doctor, c.fee, c.note})
        e->clear();
    m_filling = filling;
    // 0 stands for no number table. A table left over here would still be attached to a choice
    // that is no longer on the page.
    m_state.numberTable.NumberTableId = 0;
}

// The next patient's page: nothing chosen, no preference, the plain priority, no visit time.
void TfrmMZSF_BRGH00::resetChoice(bool card)
{
    // Does not raise m_filling itself. Its caller ClearForNextPatient has it raised, which keeps
    // the class and department handlers quiet while the edits are cleared.
    const Choice c = choice(card);
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{c.klass, c.dept, c.deptNo, c.doctor, c.doctorNo, c.fee, c.note})
        e->clear();
    c.preferential->setEditText(S("否"));
    c.priority->setEditText(S("普通"));
    c.timed->setChecked(false);
}

// A look-up laid over a page's edit takes the keys in its place.
namespace {
void openOver(widgets::TInputEditBDE* lookup, const QLineEdit* edit)
{
    // Geometry is relative to the parent, so the look-up and the edit it covers must sit on the
    // same page.
    lookup->setGeometry(edit->geometry());
    lookup->show();
    // Brings it above its siblings, or the edit in the same place could be drawn over it.
    lookup->raise();
    lookup->setFocus();
}
} // namespace

void TfrmMZSF_BRGH00::pickAddress(bool card)
{
    const Choice c = choice(card);
    c.addressLookup->clear();
    // The old row has to go as well as the text: addressChosen prefers ResultValues whenever it is
    // not empty, and would bring back the previous address.
    c.addressLookup->ResultValues.clear();
    openOver(c.addressLookup, c.address);
}

void TfrmMZSF_BRGH00::addressChosen(bool card)
{
    const Choice c = choice(card);
    widgets::TInputEditBDE* lookup = c.addressLookup;
    // Both Enter and the loss of focus lead here. Once the look-up is hidden, a further call does
    // nothing.
    if (!lookup->isVisible())
        return;
    // A chosen row gives its name, free text is taken as typed, and an empty look-up leaves the
    // address as it was.
    if (!lookup->text().trimmed().isEmpty())
        c.address->setText(lookup->ResultValues.isEmpty() ? lookup->text() : lookup->ResultValues.value(0));
    lookup->clear();
    lookup->hide();
}

// Turns the window over to one booked patient. Everything that could change the booking is locked:
// the other page, the card button, class, department, doctor and count. Then card and booking are
// filled in and the patient is loaded. It relies on m_settings, which FormShow loads.
void TfrmMZSF_BRGH00::AcceptAppointment(qint64 regId)
{
    m_state.AppointmentRegId = regId;
    setWindowTitle(S("接收预约病人 -> 预约病人挂号登记"));
    PageControl1->setCurrentWidget(TabSheet1);
    rbFYBGH0->setEnabled(false);
    rbYBBRGH->setEnabled(false);
    btnGHSK->hide();
    TabSheet2->setEnabled(false);
    BitBtn1->hide();
    edICKH00->setFixedWidth(122);
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{edGHLBMC, edGHKSMC, edYSXM00, edGHCS00})
        e->setReadOnly(true);
    ckGetBLF000->setEnabled(false);
    const AppointmentToAccept booked = FindAppointmentToAccept(hisDb(), regId);
    // Without a card number the patient cannot be loaded on the card page, so the window says so
    // and closes.
    if (booked.cardNo.isEmpty()) {
        ui::message(this, S("提示"), S("系统没有找到该病人对应的就诊卡信息!"), ui::Icon::Question);
        close();
        return;
    }
    edICKH00->setText(booked.cardNo);
    if (booked.booked) {
        // Class and department are about to change by code. With the flag raised their handlers do
        // not treat this as a new choice that drops the doctor.
        m_state.KeepDoctor = true;
        edGHLBMC->setText(booked.className);
        edGHKSBH->setText(booked.deptNo);
        edGHKSMC->setText(booked.deptName);
        m_state.KeepDoctor = false;
        edYSXKH0->setText(booked.doctorNo);
        edYSXM00->setText(booked.doctorName);
    }
    if (!edICKH00->text().trimmed().isEmpty())
        LoadPatientByCard();
    // The fee depends on the patient as well as on the choice, so it is worked out again after the
    // patient has been loaded.
    recomputeFee(true);
}

void TfrmMZSF_BRGH00::BitBtn1Click()
{
    BitBtn1->setFocus();
    cards::PromptInsertCard(1);
    // An empty number means no card was read. The page is then cleared, so the previous patient
    // does not stay on it.
    edICKH00->setText(cards::ReadAndCheckIcCard(S("1")).cardNo);
    if (!edICKH00->text().trimmed().isEmpty())
        LoadPatientByCard();
    else
        ClearForNextPatient();
    // After a failed reading the clearing has emptied the fee, and on the card page
    // ClearForNextPatient does not write a fixed one back.
    if (m_settings.fixedFee())
        edGHF000->setText(m_settings.openingFee(ckGetBLF000->isChecked()).plainText());
    LoadReceiptNumbers(RegistrationWindowOptions::fromSession().cardPageSlipFromBook());
}

void TfrmMZSF_BRGH00::BitBtn3Click()
{
    if (ui::message(this, S("退出确认"), S("退出挂号登记并放弃所做的操作,确定吗?"), ui::Icon::Question, ui::Buttons::YesNo,
                    ui::Answer::No)
        == ui::Answer::Yes)
        close();
}

// Empties the card and patient fields with preferential and priority. Class, department, doctor
// and fee belong to resetChoice, and ClearForNextPatient calls both.
void TfrmMZSF_BRGH00::emptyCardPage()
{
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{edICKH00, edSFYBGH, edICKMM0, edBRBLH0, edBRXM00, edBRXB00, edBRZJBH,
                                                          edBRZJLX, edBRFBMC, edBRFBMC_0, edBRZTQK, edGFZH00, edBRMZ00, edYBZXMC,
                                                          edTYDWMC, edSFCZ00, edBRJTDZ, edBRZY00, edBRDH00, edBRHYZK})
        e->clear();
    edLNYD00->setEditText(QString());
    edYXJB00->setEditText(QString());
    // The next patient starts from today, not from the last one's birth date.
    const QSignalBlocker block(edBRCSRQ);
    edBRCSRQ->setDate(clock().now().date());
}

// Shows the outcome of a search by card or by record number. Nothing found empties the page, and a
// stopped search clears for the next patient. A known patient is shown in full, except that with
// no insurance class found the visit kind, the record book and the focus are left as they are.
void TfrmMZSF_BRGH00::showCardLookup(const CardLookup& found)
{
    const PatientFields& p = found.patient;
    m_state.PublicMedicalRegsToday = found.publicMedicalRegsToday;
    if (found.result == CardLookup::Result::NotFound) {
        const bool byRecord = found.focus == CardFocus::RecordNo;
        // Kept aside before the page is emptied, so that after a failed search by record number
        // the operator can correct what was typed.
        const QString record = edBRBLH0->text();
        emptyCardPage();
        if (byRecord) {
            edBRBLH0->setText(record);
            edBRBLH0->setFocus();
        } else {
            edICKH00->setFocus();
        }
        return;
    }
    if (found.result == CardLookup::Result::Stopped) {
        ClearForNextPatient();
        return;
    }
    m_state.TakeCardPatient(p);
    LBCARD->setText(p.cardKindLabel);
    LBCARD->setVisible(!p.cardKindLabel.isEmpty());
    // Both fee class controls get the text, whichever of them FormShow made visible.
    edBRFBMC->setText(p.feeClass);
    edBRFBMC_0->setText(p.feeClass);
    showPatient(true, p);
    edBRXB00->setReadOnly(!found.sexWritable);
    edBRBLH0->setText(p.recordNo);
    if (found.recordNoWritable) {
        edBRBLH0->setReadOnly(false);
        edBRBLH0->setEnabled(true);
    }
    edBRZTQK->setText(p.state);
    // These fields start out read-only and are opened once a patient is found, so that details can
    // be completed.
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{edBRZJBH, edBRZJLX, edBRMZ00, edBRZY00, edTYDWMC, edBRJTDZ, edGFZH00,
                                                          edBRDH00, edBRHYZK})
        e->setReadOnly(false);
    // Item 1 is "是" and item 0 is "否", in the order buildChoice gave them.
    edLNYD00->setCurrentIndex(p.preferential ? 1 : 0);
    if (p.specialPriority)
        selectItem(edYXJB00, S("优特"));
    else if (edYXJB00->count() > 0)
        edYXJB00->setCurrentIndex(0);
    edSFYBGH->setText(p.patientType);
    const AccountChoice& a = found.account;
    {
        // The look-up has already brought the balance and class id. Unblocked, accountChanged
        // would fetch an account again and overwrite them.
        const QSignalBlocker block(edYJJZH0);
        edYJJZH0->setEnabled(a.enabled);
        // The index is checked against the list first, since an index past the end would leave the
        // list with no item selected.
        if (a.item < edYJJZH0->count())
            edYJJZH0->setCurrentIndex(a.item);
        // The list is not editable, so a text that matches no item changes nothing.
        if (!a.text.isEmpty())
            edYJJZH0->setCurrentText(a.text);
    }
    edZHYE00->setText(cardPatientBalanceText(a.balance));
    edJFLBID->setText(QString::number(a.accountClass));
    if (found.result == CardLookup::Result::InsuranceClassMissing) {
        m_state.InsuranceName.clear();
        return;
    }
    m_state.InsuranceName = found.insuranceName;
    edSFCZ00->setText(p.visitKind);
    // No value means there is no rule for this patient, and the box stays as it is. A change of
    // the box also adjusts the fee shown.
    if (found.recordBook)
        ckGetBLF000->setChecked(*found.recordBook);
    switch (found.focus) {
    case CardFocus::RecordNo:
        edBRBLH0->setReadOnly(false);
        edBRBLH0->setEnabled(true);
        edBRBLH0->setFocus();
        break;
    case CardFocus::FeeClass:
        (edBRFBMC->isVisible() ? static_cast<QWidget*>(edBRFBMC) : edLNYD00)->setFocus();
        break;
    default:
        if (edLNYD00->isEnabled())
            edLNYD00->setFocus();
        break;
    }
    // Drops a row picked for an earlier patient, so it cannot be taken for this one's fee class.
    edBRFBMC->ResultValues.clear();
}

// The found patient's fields; the birth date stands, whatever age it shows.
void TfrmMZSF_BRGH00::showPatient(bool card, const PatientFields& p)
{
    // Record number, fee class and visit kind are not filled here. The callers set them, because
    // their controls and rules differ between the pages.
    const PatientControls f = patient(card);
    f.name->setText(p.name);
    showText(f.sex, p.sex);
    {
        // On the other page a change of date would work out an age, and LoadOtherPatient shows the
        // age from the record instead.
        const QSignalBlocker block(f.birthDate);
        f.birthDate->setDate(p.birthDate);
    }
    showText(f.insuranceClass, p.insuranceClassName);
    f.certNo->setText(p.certNo);
    f.certKind->setText(p.certKind);
    f.publicAccount->setText(p.publicAccount);
    showText(f.nation, p.nation);
    showText(f.occupation, p.occupation);
    f.unit->setText(p.unit);
    f.address->setText(p.address);
    f.phone->setText(p.phone);
    showText(f.marital, p.marital);
}

// Loads the patient for the card number on the page. With web appointments switched on and a
// patient known, it goes on to look for a booking, using the name the look-up has just put on the
// page.
void TfrmMZSF_BRGH00::LoadPatientByCard()
{
    ui::DialogAsk ask(this);
    RegistrationLookups lookups(hisDb(), ask, m_settings, clock().now().date());
    showCardLookup(lookups.LoadPatientByCard(edICKH00->text()));
    if (m_settings.webAppointments && m_state.CardPatientId > 0) {
        PickWebAppointment(edICKH00->text().trimmed(), edBRXM00->text().trimmed(), false);
        if (!edICKH00->text().trimmed().isEmpty())
            edLNYD00->setFocus();
    }
}

void TfrmMZSF_BRGH00::PickWebAppointment(const QString& cardNo, const QString& name, bool force)
{
    // Forgotten before the search, so a cancelled list leaves no earlier booking whose id could go
    // into the registration context.
    m_webAppointment = WebAppointment{};
    const BookingSearch search = bookingSearchFor(hisDb(), cardNo, name, force);
    if (search == BookingSearch::None)
        return;
    TfrmMZSF_IKYYGHHB list(this);
    if (search == BookingSearch::ByName) {
        list.CKXM->setChecked(true);
        list.SetPatientSearchText(name);
    } else if (search == BookingSearch::ByCard) {
        list.SetCardNo(cardNo);
    }
    list.CheckBox1->setChecked(search == BookingSearch::ByCard);
    if (ui::runModal(list) != QDialog::Accepted || !list.current())
        return;
    // A reference into the dialog's data, valid only while `list` exists.
    const db::Row& row = *list.current();
    m_webAppointment = takeWebAppointment(row);
    // A booking of an appointment number needs "预约" among the priorities, or F4 refuses it.
    if (edYXJB00->findText(m_webAppointment.priority) < 0)
        edYXJB00->addItem(m_webAppointment.priority);
    // Before the time and the doctor, because a change of priority can untick the visit-time box
    // and clear the choice.
    edYXJB00->setCurrentText(m_webAppointment.priority);
    CheckBox1->setChecked(true);
    // A changed time empties the choice, so it has to be set before the doctor is written.
    if (m_webAppointment.visitTime.isValid())
        JZSJ01->setTime(m_webAppointment.visitTime);
    edYSXM00->setText(m_webAppointment.doctorName);
    edYSXKH0->setText(m_webAppointment.doctorBadge);
    // When the booking names a number table, showNumberTable also fills class and department,
    // takes over the table and reckons the fee.
    if (m_webAppointment.hasNumberTable) {
        const NumberTableChoice c = TakeNumberTable(row, m_settings);
        showNumberTable(true, c, c.departmentEnabled);
    }
}

void TfrmMZSF_BRGH00::LoadCardPatientByRecordNo()
{
    ui::DialogAsk ask(this);
    RegistrationLookups lookups(hisDb(), ask, m_settings, clock().now().date());
    showCardLookup(lookups.LoadCardPatientByRecordNo(edBRBLH0->text()));
}

// Finds a patient for the other page by the field `kind` names: 1 is the public account, 2 the
// certificate number, and anything else the record number.
void TfrmMZSF_BRGH00::LoadOtherPatient(int kind)
{
    ui::DialogAsk ask(this);
    RegistrationLookups lookups(hisDb(), ask, m_settings, clock().now().date());
    const QString key = kind == 1 ? edGFZH00_2->text() : kind == 2 ? edBRZJBH_2->text() : edBRBLH0_2->text();
    const OtherLookup found = lookups.LoadOtherPatient(kind, key);
    // The earlier patient is forgotten before the result is looked at, so a search that finds
    // nobody leaves OtherPatientId at 0. The key handler tests for that.
    m_state.ForgetOtherPatient(false);
    m_state.PublicMedicalRegsToday = found.publicMedicalRegsToday;
    const PatientFields& p = found.patient;
    switch (found.result) {
    // An unknown patient starts from each list's first item and the first fee class. The record
    // number typed stays on the page.
    case OtherLookup::Result::New:
        edGFZH00_2->clear();
        edBRZJBH_2->clear();
        edBRXM00_2->clear();
        for (QComboBox* c : {edBRXB00_2, edSFCZ00_2, edBRMZ00_2, edYBZXMC_2, edLNYD00_2, edYXJB00_2})
            if (c->count() > 0)
                c->setCurrentIndex(0);
        edBRFBMC_2->setText(edBRFBMC_21->itemText(0));
        edBRXM00_2->setFocus();
        ApplySpecialRegistration();
        return;
    case OtherLookup::Result::InsuredRefused:
        edBRBLH0_2->setFocus();
        return;
    case OtherLookup::Result::Stopped:
        ClearForNextPatient();
        return;
    case OtherLookup::Result::Known:
        break;
    }
    m_state.TakeOtherPatient(p);
    // The fee class first: its change handler fills the insurance classes the patient's is taken from.
    edBRFBMC_2->setText(p.feeClass);
    showPatient(false, p);
    {
        // The record's birth date stands; without the blocker ageChanged would replace it with one
        // worked out from the age.
        const QSignalBlocker block(edBRLL00_2);
        edBRLL00_2->setText(QString::number(p.age));
    }
    if (!p.recordNo.isEmpty())
        edBRBLH0_2->setText(p.recordNo);
    // Item 1 is "复诊": a patient already on record counts as a repeat visit. Setting it from code
    // does not run visitKind2Changed, so the FocusOut branch of eventFilter sets the record book
    // afterwards.
    edSFCZ00_2->setCurrentIndex(1);
    edLNYD00_2->setCurrentIndex(p.preferential ? 1 : 0);
    if (p.specialPriority)
        selectItem(edYXJB00_2, S("优特"));
    else if (edYXJB00_2->count() > 0)
        edYXJB00_2->setCurrentIndex(0);
    edGHKSMC_2->setFocus();
    if (found.patientHasCard) {
        // Unticked before the flag goes up. If the operator then ticks the box, cardReissueToggled
        // finds the flag at 1 and fetches the card fee.
        ckBRBGK0->setChecked(false);
        m_state.PatientHasCard = 1.0;
    }
}

FeeInput TfrmMZSF_BRGH00::feeInput(bool card) const { return RegistrationFeeInput(m_settings, m_state, entryOf(card)); }

// Works out the fee from settings, m_state and the page as it stands now, and hands in the
// previous fee as well. The result is always stored in the page's shownFee, but it is displayed
// only once a class is chosen.
void TfrmMZSF_BRGH00::recomputeFee(bool card)
{
    const Choice c = choice(card);
    const PageFee before = c.shownFee;
    c.shownFee = registration::RecomputeFee(hisDb(), m_settings, feeInput(card), before);
    if (!c.klass->text().trimmed().isEmpty()) {
        c.fee->setText(c.shownFee.totalText());
        c.note->setText(c.shownFee.text());
    }
}

void TfrmMZSF_BRGH00::departmentChanged(bool card)
{
    // Fills by code end here, so they neither reckon a fee nor drop the doctor.
    if (m_filling)
        return;
    const Choice c = choice(card);
    widgets::TInputEditBDE* dept = c.dept;
    // Reckoning needs the visit kind on the card page and the fee class on the other. Until then
    // the typed department changes nothing else.
    if (!feeReckonable(card, edSFCZ00->text(), edBRFBMC_2->text()))
        return;
    // Holds only for a row picked from the list, not for half-typed text, so the number cannot
    // come from an earlier pick.
    if (chosen(dept)) {
        // Departments with "1" in field 4 empty the class, which in turn runs classChanged.
        if (dept->ResultValues.value(4) == QLatin1String("1"))
            c.klass->clear();
        c.deptNo->setText(dept->ResultValues.value(1));
        recomputeFee(card);
    }
    // ChoiceChanged tells whether the doctor shown has to go. Code that brings its own doctor
    // raises KeepDoctor around the change.
    if (m_state.ChoiceChanged()) {
        c.doctor->clear();
        c.doctorNo->clear();
    }
}

void TfrmMZSF_BRGH00::classChanged(bool card)
{
    if (m_filling)
        return;
    // While something needed is not there yet this either waits silently or asks for the fee
    // class; in both cases fee and doctor stay as they are.
    switch (classChange(card, edSFCZ00->text(), edBRFBMC_2->text(), edBRXM00_2->text())) {
    case ClassChange::Wait:
        return;
    case ClassChange::AskFeeClass:
        ui::message(this, S("提示"), S("请先输入病人费别的值！"), ui::Icon::Question);
        return;
    case ClassChange::Reckon:
        break;
    }
    recomputeFee(card);
    if (m_state.ChoiceChanged()) {
        choice(card).doctor->clear();
        choice(card).doctorNo->clear();
    }
}

// Opens the list of number tables with the key the operator typed as its first search character,
// so no keystroke is lost. An accepted row fills the page's choice.
void TfrmMZSF_BRGH00::openNumberTablePicker(bool card, QChar typed)
{
    if (!card && !feeReckonable(false, {}, edBRFBMC_2->text())) {
        ui::message(this, S("提示"), S("请先输入病人费别的值！"), ui::Icon::Question);
        edBRFBMC_2->setFocus();
        return;
    }
    TfrmMZSF_ShowGHHB picker(this);
    if (card)
        gPickerDepartmentFirst = m_regProvinceMode;
    (pickerSearchesDepartment(card, m_regProvinceMode) ? picker.edKSM : picker.edSRM)->setText(QString(typed));
    const Choice page = choice(card);
    // Hands over the page's visit time as text, 08:30 becoming "08:30:00", even when the box is
    // not ticked.
    picker.MinEndTime = page.time->time().toString(S("HH:mm:ss"));
    const QString kind = NumberTablePickerMode(card, page.timed->isChecked(), page.priority->currentText());
    const qint64 patient = card ? m_state.CardPatientId : m_state.OtherPatientId;
    // An id of 0 means no known patient, and the picker then runs without one.
    if (patient != 0)
        picker.SetPatientId(QString::number(patient));
    picker.SetMode(kind);
    const bool ok = ui::runModal(picker) == QDialog::Accepted && picker.current();
    // Opening the picker ends a free entry, even when it is cancelled.
    m_state.FreeDoctorEntry = 0;
    if (!ok)
        return;
    const NumberTableChoice c = TakeNumberTable(*picker.current(), m_settings);
    showNumberTable(card, c, c.departmentEnabled);
}

void TfrmMZSF_BRGH00::showNumberTable(bool card, const NumberTableChoice& c, bool deptEnabled)
{
    const Choice page = choice(card);
    // The fill changes class and department, whose handlers must keep the doctor being filled.
    m_state.KeepDoctor = true;
    page.klass->setText(c.className);
    // Clearing the old row makes chosen() fail in the handler of the next line. Otherwise a
    // leftover row could replace the department number or empty the class that was just filled.
    page.dept->ResultValues.clear();
    page.dept->setText(c.departmentName);
    page.dept->setEnabled(deptEnabled);
    page.deptNo->setText(c.departmentNo);
    m_state.KeepDoctor = false;
    // Name before number: an empty name makes its change handler clear the number, which must not
    // hit the one written next.
    page.doctor->setText(c.doctorName);
    page.doctorNo->setText(c.doctorNo);
    // Taken into m_state before the fee is worked out, because feeInput reads the state.
    m_state.TakeTable(c);
    recomputeFee(card);
}

// Lets the operator enter a doctor without a number table. The look-up covers the doctor's edit;
// clearing that edit also drops the old number, and FreeDoctorEntry marks the entry as free.
void TfrmMZSF_BRGH00::startFreeDoctorEntry(bool card)
{
    const Choice c = choice(card);
    widgets::TInputEditBDE* lookup =
        RegistrationWindowOptions::fromSession().freeEntryOfActiveDoctors() ? c.freeActiveDoctor : c.freeDoctor;
    lookup->clear();
    c.doctor->clear();
    openOver(lookup, c.doctor);
    m_state.FreeDoctorEntry = 1;
}

void TfrmMZSF_BRGH00::freeDoctorChosen(widgets::TInputEditBDE* lookup, bool card)
{
    const Choice c = choice(card);
    // Both tests are needed: typed text with no row picked has no number to go with it, so the
    // doctor then stays empty.
    if (!lookup->text().trimmed().isEmpty() && !lookup->ResultValues.isEmpty()) {
        c.doctor->setText(lookup->ResultValues.value(0));
        c.doctorNo->setText(lookup->ResultValues.value(4));
    }
    lookup->hide();
    stepFrom(lookup);
}

void TfrmMZSF_BRGH00::recordBookToggled(bool ticked)
{
    QLineEdit* fee = cardPage() ? edGHF000 : edGHF000_2;
    if (m_filling)
        return;
    // Changes the fee text only when feeWithRecordBook returns one. No value leaves the text as it
    // is.
    if (const std::optional<QString> text = feeWithRecordBook(fee->text(), ticked, m_settings.recordBookFee))
        fee->setText(*text);
}

// Shows the card number edit and adjusts the other page's fee. The card's price and charge code
// are fetched afresh on ticking and on unticking, and the direction is passed on through `ticked`.
void TfrmMZSF_BRGH00::cardReissueToggled(bool ticked)
{
    edICKH00_2->setVisible(ticked);
    if (ticked && !cardPage())
        edICKH00_2->setFocus();
    m_state.CardFee = Money();
    m_state.CardChargeCode = 0;
    // Only a known patient who already has a card is charged. For all others fee and code stay at
    // zero.
    if (m_state.PatientHasCard == 1.0) {
        if (const cards::CardFeeItem item = cards::cardFeeItem(hisDb()); item.found) {
            m_state.CardFee = item.price;
            m_state.CardChargeCode = item.id;
        }
    }
    edGHF000_2->setText(feeWithReissuedCard(edGHF000_2->text(), ticked, m_state.CardFee));
}

void TfrmMZSF_BRGH00::accountChanged()
{
    const QString text = edYJJZH0->currentText();
    if (m_filling || text.isEmpty())
        return;
    const qint64 patient = cardPage() ? m_state.CardPatientId : m_state.OtherPatientId;
    const AccountOfClass account = FindAccountOfClass(hisDb(), text, patient);
    if (!account.known) {
        ui::message(this, S("系统提示"), S("您所输入的账户类别不存在,请重新输入!"), ui::Icon::Question);
        // Runs this handler once more with an empty text, which returns at the check above.
        edYJJZH0->setCurrentIndex(-1);
        edJFLBID->clear();
        edYJJZH0->setFocus();
        return;
    }
    edJFLBID->setText(QString::number(account.classId));
    edZHYE00->setText(classBalanceText(account.hasAccount, account.balance));
}

void TfrmMZSF_BRGH00::ageChanged()
{
    const AgeEntry age = typedAge(edBRLL00_2->text(), edBRCSRQ_2->date(), clock().now().date());
    // Text that is no number is selected whole, so the next key replaces it. The birth date stays.
    if (age.kind == AgeEntry::Kind::NotANumber) {
        edBRLL00_2->selectAll();
        edBRLL00_2->setFocus();
        return;
    }
    if (age.kind != AgeEntry::Kind::Age)
        return;
    const QSignalBlocker block(edBRCSRQ_2);
    edBRCSRQ_2->setDate(age.birthDate);
}

// Runs for a date set by the operator. Code that sets the date blocks this signal so that it
// leaves the age alone.
void TfrmMZSF_BRGH00::birthDateChanged()
{
    const QSignalBlocker block(edBRLL00_2);
    edBRLL00_2->setText(QString::number(ageFromBirthDate(edBRCSRQ_2->date(), clock().now().date())));
}

void TfrmMZSF_BRGH00::visitKind2Changed()
{
    const QString kind = edSFCZ00_2->currentText();
    if (!visitKindValid(kind)) {
        ui::message(this, S("提示"), S("是否初诊的值只能输入初诊或复诊！"), ui::Icon::Question);
        edSFCZ00_2->setEditText(QString());
        return;
    }
    // A kind without a rule unticks the box. The box is set first because its handler adjusts the
    // old fee text, which recomputeFee then replaces if a class is chosen.
    ckGetBLF000->setChecked(m_settings.recordBookFor(kind).value_or(false));
    recomputeFee(false);
}

void TfrmMZSF_BRGH00::pageChanged()
{
    // Page changes during construction and the opening fill are ignored; FormShow sets fees and
    // numbers itself.
    if (!m_shown || m_filling)
        return;
    const Money fee = m_settings.openingFee(ckGetBLF000->isChecked());
    showVisitTime(cardPage());
    if (cardPage()) {
        // Going to the card page drops the other page's record number and name. The choice made
        // there is kept.
        edBRBLH0_2->clear();
        edBRXM00_2->clear();
        edGHF000->setText(fee.plainText());
        LoadReceiptNumbers(RegistrationWindowOptions::fromSession().cardPageSlipFromBook());
        return;
    }
    {
        // The account belongs to a card patient, so on the other page the list goes back to its
        // first item, locked, with balance and class id at "0".
        const QSignalBlocker block(edYJJZH0);
        edYJJZH0->setEnabled(false);
        edYJJZH0->setCurrentIndex(edYJJZH0->count() > 0 ? 0 : -1);
    }
    edZHYE00->setText(S("0"));
    edJFLBID->setText(S("0"));
    edGHF000_2->setText(fee.plainText());
    LoadReceiptNumbers(true);
}

void TfrmMZSF_BRGH00::pickUnit()
{
    TfrmMZSF_ShowTYDWMC picker(this);
    if (ui::runModal(picker) == QDialog::Accepted && picker.current())
        edTYDWMC_2->setText(picker.current()->str(u"DWMC00"));
}

// Empties the visible page and the shared strip after a registration, a stopped look-up or an
// empty card reading. The order counts: first the widgets under m_filling, then box, count and
// fixed fee, then m_state, and at the end new receipt numbers.
void TfrmMZSF_BRGH00::ClearForNextPatient()
{
    m_filling = true;
    if (cardPage()) {
        emptyCardPage();
        resetChoice(true);
        edICKH00->setFocus();
    } else {
        rbFYBGH0->setChecked(true);
        btnGHSK->hide();
        edYBZXMC_2->setEnabled(true);
        edBRXM00_2->setReadOnly(false);
        edGHCS00->setReadOnly(false);
        for (QLineEdit* e : std::initializer_list<QLineEdit*>{edBRBLH0_2, edBRXM00_2, edBRLL00_2, edBRZJBH_2, edBRFBMC_2, edBRJTDZ_2,
                                                              edBRDH00_2, edGFZH00_2, edTYDWMC_2, edICKH00_2})
            e->clear();
        for (QComboBox* c : {edBRXB00_2, edBRZY00_2, edBRMZ00_2, edYBZXMC_2, edBRHYZK_2, edSFCZ00_2})
            c->setEditText(QString());
        resetChoice(false);
        {
            // A change of date would write an age into the edit that has just been emptied.
            const QSignalBlocker block(edBRCSRQ_2);
            edBRCSRQ_2->setDate(clock().now().date());
        }
        edBRBLH0_2->setFocus();
    }
    {
        const QSignalBlocker block(edYJJZH0);
        edYJJZH0->setEnabled(false);
        edYJJZH0->setCurrentIndex(edYJJZH0->count() > 0 ? 0 : -1);
    }
    edZHYE00->setText(S("0"));
    edJFLBID->setText(S("0"));
    m_filling = false;
    // Outside the fill, so its handler may still touch the fee text. A fixed fee is therefore
    // written after it.
    ckGetBLF000->setChecked(false);
    edGHCS00->setText(S("1"));
    if (!cardPage() && m_settings.fixedFee())
        edGHF000_2->setText(m_settings.fixedRegFee.plainText());
    LBCARD->hide();
    m_state.ClearForNextPatient();
    LoadReceiptNumbers(true);
}

// Gathers what the focus rules depend on at this moment. It is built anew for each step, as boxes
// and page may have changed since the last one.
EnterFacts TfrmMZSF_BRGH00::enterFacts() const
{
    EnterFacts f;
    f.cardPage = cardPage();
    f.insuranceClassEnabled = edYBZXMC_2->isEnabled();
    f.cardVisitTimed = CheckBox1->isChecked();
    f.otherVisitTimed = CheckBox2->isChecked();
    f.cardReissueTicked = ckBRBGK0->isChecked();
    f.ageGoesToDoctor = RegistrationWindowOptions::fromSession().ageGoesToDoctor();
    return f;
}

namespace {
QString fieldText(const QObject* w)
{
    if (const auto* c = qobject_cast<const QComboBox*>(w))
        return c->currentText();
    if (const auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    return {};
}
} // namespace

void TfrmMZSF_BRGH00::stepFrom(const QObject* from)
{
    const std::optional<EnterStep> step = enterStep(from->objectName(), enterFacts());
    // A step marked `stays` keeps the focus on an empty field; otherwise the walk goes on. Without
    // a rule for this field nothing moves.
    if (!step || (step->stays && fieldText(from).trimmed().isEmpty()))
        return;
    if (auto* to = findChild<QWidget*>(step->to))
        to->setFocus();
}

// Handles keys and focus for the fields registered in the constructor: first the leaving of a
// field, then F4 and the space key on an address, then the plain steps, and last the fields with
// checks of their own. Returning true keeps the key from the widget.
bool TfrmMZSF_BRGH00::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && watched == edBRBLH0_2) {
        ui::guard(this, [&] {
            // Searches only for a patient not insured and not yet loaded. After a successful
            // search the id is no longer 0, so leaving the field again does not load twice.
            if (!edBRBLH0_2->text().trimmed().isEmpty() && rbFYBGH0->isChecked() && m_state.OtherPatientId == 0) {
                edYBZXMC_2->setEditText(QString());
                LoadOtherPatient(0);
                if (const std::optional<bool> book = m_settings.recordBookFor(edSFCZ00_2->currentText()))
                    ckGetBLF000->setChecked(*book);
            }
        });
        // The widget itself must still see that it lost the focus.
        return false;
    }
    if (event->type() == QEvent::FocusOut && (watched == EditZCMC || watched == Edit_DZMC)) {
        auto* lookup = static_cast<widgets::TInputEditBDE*>(watched);
        // Focus that went to the look-up's own list is no leaving.
        if (!lookup->popup() || !lookup->popup()->isVisible())
            ui::guard(this, [&] { addressChosen(watched == EditZCMC); });
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Caught ahead of the widgets because a combo box would use F4 to open its list.
    if (key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier) {
        BitBtn2->click();
        return true;
    }
    const bool enter = isEnter(*key);
    if ((watched == edBRJTDZ || watched == edBRJTDZ_2) && key->key() == Qt::Key_Space &&
        !static_cast<QLineEdit*>(watched)->isReadOnly()) {
        ui::guard(this, [&] { pickAddress(watched == edBRJTDZ); });
        return true;
    }
    // Steps not marked `checked` need no test of the content and are walked here. Those marked go
    // on to the branches below.
    if (enter || key->key() == Qt::Key_Down)
        if (const std::optional<EnterStep> step = enterStep(watched->objectName(), enterFacts()); step && !step->checked) {
            auto* combo = qobject_cast<QComboBox*>(watched);
            if (!enter) {
                // Down is only taken over to open a closed list. Elsewhere, and inside an open
                // list, it keeps its usual meaning.
                if (!combo || combo->view()->isVisible())
                    return QWidget::eventFilter(watched, event);
                combo->showPopup();
                return true;
            }
            // With the list open, Enter belongs to it and chooses the item; only the next Enter
            // moves on.
            if (combo && combo->view()->isVisible())
                return QWidget::eventFilter(watched, event);
            stepFrom(watched);
            return true;
        }
    // The branches set this before doing their work, so the key still counts as used if the work
    // breaks off inside the guard.
    bool handled = false;
    ui::guard(this, [&] {
        if (watched == edICKH00) {
            // Sees each key of the field, Enter included, before Enter starts the look-up.
            interfaces::MagneticCardKeyPress(S("1"), S("1"), edICKH00, key->key());
            if (enter) {
                handled = true;
                if (!edICKH00->text().trimmed().isEmpty())
                    LoadPatientByCard();
            }
        } else if (watched == edICKH00_2) {
            interfaces::MagneticCardKeyPress(S("1"), S("1"), edICKH00_2, key->key());
            if (enter) {
                handled = true;
                // Leaves only the lambda. `handled` is already true, so the Enter is used up and
                // the focus stays.
                if (edICKH00_2->text().trimmed().isEmpty())
                    return;
                if (!stockCardDeposit(hisDb(), edICKH00_2->text())) {
                    ui::message(this, S("非法卡"), S("非法卡,该卡未在数据库中登记过。请重新输入卡号!"), ui::Icon::Question);
                    edICKH00_2->clear();
                    return;
                }
                // The card's deposit is cleared by the registration's save, so an abandoned one keeps it.
                edBRXM00_2->setFocus();
            }
        } else if (watched == edBRBLH0 && enter) {
            handled = true;
            if (!edBRBLH0->text().trimmed().isEmpty())
                LoadCardPatientByRecordNo();
            else
                ClearForNextPatient();
        } else if (watched == edBRBLH0_2 && enter) {
            handled = true;
            // Enter does not search by itself. It sets the id to 0 and moves on; leaving the field
            // then triggers the search in the FocusOut branch, which wants exactly that id.
            m_state.OtherPatientId = 0;
            if (RegistrationWindowOptions::fromSession().wantsNewRecordNo(edBRBLH0_2->text()))
                edBRBLH0_2->setText(NewRecordNo(hisDb()));
            stepFrom(edBRBLH0_2);
        } else if ((watched == edGFZH00_2 || watched == edBRZJBH_2) && enter) {
            handled = true;
            auto* edit = static_cast<QLineEdit*>(watched);
            // Searches only while no patient is loaded. With one already on the page, or with the
            // field empty, Enter just moves on.
            if (m_state.OtherPatientId == 0 && !edit->text().trimmed().isEmpty()) {
                LoadOtherPatient(watched == edGFZH00_2 ? 1 : 2);
                // The id is still 0 when the search took over no patient.
                if (m_state.OtherPatientId == 0)
                    ui::message(this, S("提示"), S("该病人不存在,请重新输入病人证件号！"), ui::Icon::Question);
            } else {
                stepFrom(watched);
            }
        } else if (watched == edYSXM00 || watched == edYSXM00_2) {
            const bool card = watched == edYSXM00;
            const QString typed = key->text();
            // Keys in the doctor field are treated as used unless doctorFieldKey passes them.
            // Ordinary characters open the picker instead of being typed.
            handled = true;
            switch (doctorFieldKey(key->key(), key->modifiers(), typed, static_cast<QLineEdit*>(watched)->text(),
                                   session::chargeParameters.registration.ghsysxmsfyxwk)) {
            case DoctorKey::DoctorMissing:
                ui::message(this, S("提示"), S("请先选择医生！"), ui::Icon::Question);
                break;
            case DoctorKey::GoOn:
                stepFrom(watched);
                break;
            case DoctorKey::FreeRegistration:
                startFreeDoctorEntry(card);
                break;
            case DoctorKey::NumberTablePicker:
                openNumberTablePicker(card, typed[0]);
                break;
            case DoctorKey::Swallowed:
                break;
            case DoctorKey::Passed:
                handled = false;
                break;
            }
        } else if (watched == edTYDWMC_2 && key->key() == Qt::Key_Space) {
            handled = true;
            pickUnit();
        } else if (watched == edBRLL00_2) {
            handled = !ageKeyPasses(key->key(), key->text());
        } else if ((watched == edGHKSMC || watched == edGHKSMC_2) && enter) {
            if (choiceMissing(static_cast<QLineEdit*>(watched)->text(), m_settings.fixedFee())) {
                handled = true;
                ui::message(this, S("警告"), S("请选择挂号科室！"), ui::Icon::Warning);
            } else {
                // `handled` stays false, so after the step the look-up still gets its Enter.
                stepFrom(watched);
            }
        } else if ((watched == edGHLBMC || watched == edGHLBMC_2) && enter
                   && choiceMissing(static_cast<QLineEdit*>(watched)->text(), m_settings.fixedFee())) {
            // The class is asked for before the walk goes on.
            handled = true;
            ui::message(this, S("警告"), S("请选择挂号类别！"), ui::Icon::Warning);
        }
    });
    return handled || QWidget::eventFilter(watched, event);
}

} // namespace his::registration

namespace his::registration {

namespace {
QStringList comboItems(const QComboBox* c)
{
    QStringList items;
    for (int i = 0; i < c->count(); ++i)
        items << c->itemText(i);
    return items;
}
} // namespace

RegistrationEntry TfrmMZSF_BRGH00::entry() const { return entryOf(cardPage()); }

// Takes a snapshot of the shared strip and one page as plain values, so checks, fee and save need
// no widgets. feeInput uses it too, so it may be asked for at any stage of the entry and must not
// change anything.
RegistrationEntry TfrmMZSF_BRGH00::entryOf(bool card) const
{
    RegistrationEntry e;
    e.card = card;
    e.accountText = edYJJZH0->currentText();
    e.accountClass = edJFLBID->text();
    e.accountEnabled = edYJJZH0->isEnabled();
    e.count = edGHCS00->text();
    e.countVisible = edGHCS00->isVisible();
    e.slipNo = edGHDXH0->text();
    e.receiptNo = edFPXH00->text();
    e.recordBook = ckGetBLF000->isChecked();
    e.balance = edZHYE00->text();
    const PatientControls f = patient(card);
    e.recordNo = f.recordNo->text();
    e.name = f.name->text();
    e.sex = textOf(f.sex);
    e.birthDate = f.birthDate->date();
    e.publicAccount = f.publicAccount->text();
    e.phone = f.phone->text();
    e.marital = textOf(f.marital);
    e.occupation = textOf(f.occupation);
    e.nation = textOf(f.nation);
    e.certKind = f.certKind->text();
    e.certNo = f.certNo->text();
    e.unit = f.unit->text();
    e.address = f.address->text();
    e.visitKind = textOf(f.visitKind);
    const Choice c = choice(card);
    e.preferential = c.preferential->currentText();
    e.priority = c.priority->currentText();
    e.preferentialItems = comboItems(c.preferential);
    e.priorityItems = comboItems(c.priority);
    e.className = c.klass->text();
    e.deptName = c.dept->text();
    e.deptNo = c.deptNo->text();
    e.doctorName = c.doctor->text();
    e.doctorNo = c.doctorNo->text();
    e.total = c.fee->text();
    e.visitTimeTicked = c.timed->isChecked();
    e.visitTime = c.time->time();
    if (card) {
        e.cardNo = edICKH00->text();
        // The look-up's fee class has priority; if it is blank, the read-only text counts.
        e.feeClass = edBRFBMC->text().trimmed().isEmpty() ? edBRFBMC_0->text() : edBRFBMC->text();
        // The fields below exist only on the other page and keep their defaults for a card
        // patient.
        return e;
    }
    e.age = edBRLL00_2->text();
    e.feeClass = edBRFBMC_2->text();
    e.visitKindItems = comboItems(edSFCZ00_2);
    e.feeClassItems = comboItems(edBRFBMC_21);
    e.insuranceClassItems = comboItems(edYBZXMC_2);
    e.insuranceClassListEnabled = edYBZXMC_2->isEnabled() && edYBZXMC_2->count() > 0;
    e.insuranceClass = edYBZXMC_2->currentText();
    // Set only when the department shown is still the row that was picked, so it can differ from
    // deptNo, which number tables fill as well.
    if (chosen(edGHKSMC_2))
        e.chosenDeptNo = edGHKSMC_2->ResultValues.value(1);
    e.reissueShown = ckBRBGK0->isVisible();
    e.reissueTicked = ckBRBGK0->isChecked();
    e.reissueCardNo = edICKH00_2->text();
    e.cardSwiped = charge::gCardNoSwiped == QLatin1String("Y");
    e.insuredChosen = rbYBBRGH->isChecked();
    // The same test as in cardReissueToggled: the fee applies to a patient who already has a card.
    e.chargeCardFee = m_state.PatientHasCard == 1.0;
    e.cardFee = m_state.CardFee;
    e.cardChargeCode = m_state.CardChargeCode;
    e.addressName = Edit_DZMC->text();
    return e;
}

// Collects what confirmation needs besides the entry: session values, today's date by the
// program's clock, the last patient and department, and the web booking taken.
RegistrationContext TfrmMZSF_BRGH00::context() const
{
    RegistrationContext c;
    LoadSessionContext(c, hisDb(), m_settings);
    c.today = clock().now().date();
    c.lastPatientName = m_state.LastPatientName;
    c.lastDeptName = m_state.LastDeptName;
    c.regFromAppointment = m_regFromAppointment;
    c.webAppointmentId = m_webAppointment.appointmentId;
    return c;
}

// The entries the checks normalised, shown back.
void TfrmMZSF_BRGH00::showEntry(const RegistrationEntry& e)
{
    // Keeps the change handlers from reckoning or dropping the doctor while the checked values are
    // written back, then restores whatever state was there before.
    const bool filling = m_filling;
    m_filling = true;
    edGHCS00->setText(e.count);
    const Choice c = choice(e.card);
    if (!e.card)
        edBRBLH0_2->setText(e.recordNo);
    c.fee->setText(e.total);
    if (!e.card)
        c.deptNo->setText(e.deptNo);
    c.preferential->setEditText(e.preferential);
    c.priority->setEditText(e.priority);
    // A number without a name is dropped here too, since the name's own handler runs only when
    // that text changes.
    if (c.doctor->text().trimmed().isEmpty())
        c.doctorNo->clear();
    m_filling = filling;
}

// Sends the operator to the field a check stopped at, found by object name. An empty or unknown
// name does nothing, and clearing or selecting applies to line edits alone.
void TfrmMZSF_BRGH00::focusStop(const CheckStop& stop)
{
    if (stop.focus.isEmpty())
        return;
    auto* w = findChild<QWidget*>(stop.focus);
    if (!w)
        return;
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        if (stop.how == CheckStop::How::Clear)
            edit->clear();
        else if (stop.how == CheckStop::How::Select)
            edit->selectAll();
    }
    // A disabled or hidden field cannot take the focus, so it then stays where it was.
    if (w->isEnabled() && w->isVisible())
        w->setFocus();
}

QString TfrmMZSF_BRGH00::ListEmptyRequiredFields()
{
    std::vector<NamedField> fields;
    // Compared by meta-object and not by cast: a subclass with a meta-object of its own is not
    // collected.
    for (QWidget* w : findChildren<QWidget*>())
        if (w->metaObject() == &QLineEdit::staticMetaObject || w->metaObject() == &QComboBox::staticMetaObject)
            fields.push_back({w->objectName(), fieldText(w)});
    const EmptyRequired empty = emptyRequiredFields(ini::IniFile(workstation::filePath(S("mzjksetfocus.INI"))), fields);
    // The focus goes to the first empty required field. The captions go back to the caller, which
    // puts them into the entry.
    if (auto* first = empty.firstName.isEmpty() ? nullptr : findChild<QWidget*>(empty.firstName))
        first->setFocus();
    return empty.captions;
}

// The windows and prints of F4 at the registration window.
class RegistrationWindowDesk : public RegistrationDesk {
public:
    // Holds a plain reference, so a desk must not outlive its window. BitBtn2Click keeps it on the
    // stack for one confirmation.
    explicit RegistrationWindowDesk(TfrmMZSF_BRGH00& window) : m_w(window) {}

    bool cardMatchesPatient(const QString& cardNo) override { return cards::CheckCardMatchesPatient(cardNo); }
    int publicFeeAccount(const QString& feeClass, const QString& account) override
    {
        return common::CheckPublicFeeAccount(feeClass, account);
    }
    void showEntry(const RegistrationEntry& entry) override { m_w.showEntry(entry); }
    void focus(const CheckStop& stop) override { m_w.focusStop(stop); }
    // Updates only the texts on the page. The page's stored shownFee is not changed here.
    void showFee(bool card, const PageFee& fee) override
    {
        const TfrmMZSF_BRGH00::Choice c = m_w.choice(card);
        c.fee->setText(fee.totalText());
        c.note->setText(fee.text());
    }
    InsuredDesk insured() override { return m_w.insuredDesk(); }
    void keepDoctorCodes(const InsuranceDoctorCodes& codes) override
    {
        m_w.m_insDeptCode = codes.deptCode;
        m_w.m_insDoctorCertNo = codes.certNo;
    }
    void enableSave(bool enabled) override { m_w.BitBtn2->setEnabled(enabled); }
    void showForm(const QString& caption, const QString& message, const QString& detail) override
    {
        widgets::ShowMessageForm(caption, message, detail);
    }
    void showDbError(const QString& caption, const QString& message, const QString& detail) override
    {
        common::ShowDbError(caption, message, detail);
    }
    void showSlipNumber(const QString& slipNo) override { m_w.edGHDXH0->setText(slipNo); }
    void showCashChange(Money cash) override
    {
        settle::TfrmMZSF_CASH00 change(&m_w);
        // Amount due and cash given start out equal, so for 12.50 both read "12.50" until the
        // operator enters another sum.
        change.SetAmountDue(cash.toString(2));
        change.SetCashGiven(cash.toString(2), true);
        ui::runModal(change);
    }
    // The payment dialog works inside the save scope of the running registration, which the caller
    // passes in and which must outlive the dialog.
    void pay(const RegistrationPayment& payment, db::SaveScope& scope) override
    {
        // A charge; no row is locked.
        settle::TfrmMZSF_CASHZF dialog(scope, settle::PaymentTerms{0, Money(), 1}, &m_w);
        dialog.SetPatient(payment.patientId);
        dialog.SetAmounts(payment.total, payment.cash, payment.account);
        dialog.AddPaymentRow(S("现金"), S("人民币"), payment.cash);
        dialog.SetPaymentDocNo(payment.paymentDocNo);
        dialog.adjustSize();
        // Centres the dialog on x = 400: at a width of 300 its left edge is at 400 - 150 = 250.
        // adjustSize has to run first, or the width would not be final.
        dialog.move(400 - dialog.width() / 2, 250);
        ui::runModal(dialog);
    }
    void setCaption(const QString& caption) override { m_w.setWindowTitle(caption); }
    void showSavedHint(const QString& regNo, const QString& name, const QString& className, const QString& feeText) override
    {
        TfrmMZSF_GHXS00_LIST00 hint(&m_w);
        hint.lbGHH000->setText(regNo);
        hint.lbBRXM00->setText(name);
        hint.lbBRGHLB->setText(className);
        hint.lbGHF000->setText(feeText);
        ui::runModal(hint);
    }
    void printSlips(const std::vector<slips::RegistrationSlipValues>& slips, bool toPort) override
    {
        if (!toPort) {
            // Each slip is copied, so printing works on its own object and leaves the const list
            // untouched.
            for (slips::RegistrationSlipValues slip : slips)
                slips::PrintRegistrationSlip(slip, slip.gRegSlipRegNo.trimmed());
            return;
        }
        QStringList numbers;
        for (const slips::RegistrationSlipValues& slip : slips)
            numbers << slip.gRegSlipRegNo;
        // The callback ignores the number it is given and hands the slips out in order. It relies
        // on one call per number in the same order; a call too many makes at() throw.
        std::size_t next = 0;
        slips::PrintRegistrationSlipsToPort(numbers, [&](const QString&) { return slips.at(next++); });
    }
    void printFirstPageOverprint(const QStringList& f) override
    {
        // value() gives an empty text for positions the list does not have, so a short list is
        // allowed.
        slips::PrintFirstPageOverprint({f.value(0), f.value(1), f.value(2), f.value(3), f.value(4), f.value(5), f.value(6)});
    }
    void printInvoice(const QString& receiptNo, qint64 settlementNo) override
    {
        invoice::PrintOutpatientInvoice(receiptNo, QString(), settlementNo);
    }
    void clearForNextPatient() override { m_w.ClearForNextPatient(); }
    void runShowingErrors(const std::function<void()>& step) override { ui::guard(&m_w, step); }

private:
    TfrmMZSF_BRGH00& m_w;
};

// Registers what is on the page, for both the button and F4. The entry is a snapshot, so changes
// made by the checks come back through showEntry, while m_state is handed over directly.
void TfrmMZSF_BRGH00::BitBtn2Click()
{
    ui::DialogAsk ask(this);
    RegistrationEntry e = entry();
    // Required fields are checked on the other page only. The check also moves the focus to the
    // first empty one.
    if (!e.card)
        e.emptyRequired = ListEmptyRequiredFields();
    RegistrationWindowDesk desk(*this);
    const RegistrationConfirmation done = ConfirmRegistration(hisDb(), ask, desk, m_settings, m_state, context(), e);
    if (done.closeWindow) {
        close();
        return;
    }
    // The page was emptied for the next patient, so the login's presets have to be put back.
    if (done.applySpecial)
        ApplySpecialRegistration();
}

} // namespace his::registration
