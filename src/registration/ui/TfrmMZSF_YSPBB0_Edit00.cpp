/*
 * Edits one row of the weekly doctor schedule, or a series of new ones. The caller calls SetMode
 * first, which fills the combos and sets OpCode, and then puts a row's values into the public
 * controls. Names chosen through eventFilter also set hidden numbers, and a new department number
 * makes reloadPlaces refill the places. save checks the input step by step, stores it through
 * saveSchedule, and then either closes the dialog or clears it for the next doctor.
 */
#include "TfrmMZSF_YSPBB0_Edit00.h"
#include "platform/db/Connection.h"
#include "TfrmMZSF_ShowZKMC.h"
#include "platform/core/Text.h"

#include "RegistrationUi.h"

#include "platform/ui/Dialogs.h"
#include "registration/engine/Schedules.h"
#include "server/procedures/ScheduleRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStatusBar>

namespace his::registration {

namespace {
} // namespace

TfrmMZSF_YSPBB0_Edit00::TfrmMZSF_YSPBB0_Edit00(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("frmMZSF_YSPBB0_Edit00"));
    setWindowTitle(S("门诊医师排班管理"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(461, 275);
    const auto line = [this](const char* name) { return makeLine(this, name); };
    const auto combo = [&](const char* name, bool editable) {
        auto* c = new QComboBox(this);
        c->setObjectName(S(name));
        c->setEditable(editable);
        return c;
    };
    edKSMC00 = line("edKSMC00");
    edKSMCID = line("edKSMCID");
    edKSMCID->hide();
    edYS0000 = line("edYS0000");
    edYGBH00 = line("edYGBH00");
    edYGBH00->hide();
    edMZLB00 = combo("edMZLB00", true);
    edJZDDMC = combo("edJZDDMC", true);
    edYSZKMC = line("edYSZKMC");
    edYSZKBH = line("edYSZKBH");
    edYSZKBH->hide();
    edXQ0000 = combo("edXQ0000", true);
    edXQ0000->addItems({S("星期日"), S("星期一"), S("星期二"), S("星期三"), S("星期四"), S("星期五"), S("星期六")});
    // Adding items makes the first one current, which would preset Sunday. Resetting the index and
    // text leaves the weekday empty, so updateButtons keeps saving disabled until one is given.
    edXQ0000->setCurrentIndex(-1);
    edXQ0000->setEditText(QString());
    edMZSJ00 = combo("edMZSJ00", true);
    edXHS000 = line("edXHS000");
    edYYHS00 = line("edYYHS00");
    // Limits typing to digits but not their number, and setText from the caller bypasses it. That
    // is why save still tests the conversion.
    const auto* digits = new QRegularExpressionValidator(QRegularExpression(S("[0-9]*")), this);
    edXHS000->setValidator(digits);
    edYYHS00->setValidator(digits);
    edYYXHMX = line("edYYXHMX");
    edYYXHMX->setToolTip(S("不同时段的限号数用逗号隔开"));
    ckZZGHBZ = new QCheckBox(S("自助挂号标志"), this);
    ckZZGHBZ->setObjectName(S("ckZZGHBZ"));
    btnAdd = new QPushButton(S("添加(&A)"), this);
    btnAdd->setObjectName(S("btnAdd"));
    btnNext = new QPushButton(S("下一个(&N)"), this);
    btnNext->setObjectName(S("btnNext"));
    btnExit = new QPushButton(S("退出(&X)"), this);
    btnExit->setObjectName(S("btnExit"));
    // Keeps Enter in a field from clicking a button, which QDialog's auto-default would otherwise
    // do.
    for (QPushButton* b : {btnAdd, btnNext, btnExit})
        b->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    int row = 0;
    const auto pair = [&](const char* a, QWidget* wa, const char* b, QWidget* wb) {
        grid->addWidget(new QLabel(S(a), this), row, 0);
        grid->addWidget(wa, row, 1);
        grid->addWidget(new QLabel(S(b), this), row, 2);
        grid->addWidget(wb, row++, 3);
    };
    pair("科室名称", edKSMC00, "医生名称", edYS0000);
    pair("挂号类别", edMZLB00, "地点(诊室)", edJZDDMC);
    pair("专科名称", edYSZKMC, "星    期", edXQ0000);
    pair("门诊时间", edMZSJ00, "挂号限号数", edXHS000);
    pair("预约限号", edYYHS00, "预约限号明细", edYYXHMX);
    grid->addWidget(ckZZGHBZ, row++, 1);
    grid->addWidget(btnAdd, row, 1);
    grid->addWidget(btnNext, row, 2);
    grid->addWidget(btnExit, row++, 3);
    auto* status = new QStatusBar(this);
    status->showMessage(S("在要输入的地方按下“空格键”，系统将显示辅助录入界面"));
    grid->addWidget(status, row, 0, 1, 4);

    for (QLineEdit* e : {edKSMC00, edYS0000, edYSZKMC})
        e->installEventFilter(this);
    connect(edKSMCID, &QLineEdit::textChanged, this, [this] { reloadPlaces(); });
    // Without this the number of a removed specialty would remain in edYSZKBH and be saved with
    // the row.
    connect(edYSZKMC, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.trimmed().isEmpty())
            edYSZKBH->clear();
    });
    for (QLineEdit* e : {edKSMC00, edYS0000, edXHS000, edYYHS00})
        connect(e, &QLineEdit::textChanged, this, [this] { updateButtons(); });
    for (QComboBox* c : {edMZLB00, edJZDDMC, edXQ0000, edMZSJ00})
        connect(c, &QComboBox::currentTextChanged, this, [this] { updateButtons(); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { save(false); });
    connect(btnNext, &QPushButton::clicked, this, [this] { save(true); });
    // Leaves with accept, not reject, since rows may already have been stored through the next
    // button and the caller reloads its list on acceptance.
    connect(btnExit, &QPushButton::clicked, this, &QDialog::accept);
    enterMovesOn(this);
    updateButtons();
}

// Run this before filling in a row: the class and time combos are emptied here. Saving several
// rows in sequence makes sense for adding alone, so the next button is hidden in the other two
// modes.
void TfrmMZSF_YSPBB0_Edit00::SetMode(const QString& mode)
{
    if (mode == u"添加") {
        btnAdd->setText(S("添加(&A)"));
        OpCode = S("1");
    } else if (mode == u"修改") {
        btnAdd->setText(S("修改(&E)"));
        btnNext->hide();
        OpCode = S("2");
    } else if (mode == u"删除") {
        btnAdd->setText(S("删除(&D)"));
        btnNext->hide();
        OpCode = S("3");
        // Read-only has a second effect: eventFilter skips read-only edits, so the pickers cannot
        // change a row that is about to be deleted.
        for (QLineEdit* e : {edYS0000, edKSMC00, edYSZKMC, edXHS000, edYYHS00})
            e->setReadOnly(true);
        for (QComboBox* c : {edMZLB00, edXQ0000, edMZSJ00, edJZDDMC})
            c->setEnabled(false);
    }
    if (mode == u"添加" || mode == u"修改") {
        edMZLB00->clear();
        for (const db::Row& r : hisDb().query(S("SELECT LBMC00 FROM VW_BM_GHLBB0 ORDER BY XSXH00")))
            edMZLB00->addItem(r.str(u"LBMC00"));
        // The first item added becomes current, so the index is reset to make the user choose a
        // class. The times below are treated the same way.
        edMZLB00->setCurrentIndex(-1);
    }
    // Filled in delete mode too, because save looks the time up in this list whatever the mode.
    edMZSJ00->clear();
    for (const db::Row& r : hisDb().query(S("SELECT MZSJ00 FROM VW_BM_MZSJB0 ORDER BY MZSJID")))
        edMZSJ00->addItem(r.str(u"MZSJ00"));
    edMZSJ00->setCurrentIndex(-1);
    updateButtons();
}

// Triggered by each change of the hidden department number. An empty number returns before the
// query, which is the case when save clears the fields for the next doctor.
void TfrmMZSF_YSPBB0_Edit00::reloadPlaces()
{
    if (edKSMCID->text().trimmed().isEmpty())
        return;
    const QString place = edJZDDMC->currentText();
    edJZDDMC->clear();
    for (const db::Row& r : hisDb().query(S("SELECT CKMC00 FROM BM_CKBM00 WHERE FLAG00 = '4' AND BMBH00 = :dept ORDER BY CKBH00"),
                                          {{S("dept"), edKSMCID->text().trimmed().toLongLong()}}))
        edJZDDMC->addItem(r.str(u"CKMC00"));
    // Keeps the text across the refill. A place the new department does not list stays visible,
    // but save refuses it because findText no longer finds it.
    edJZDDMC->setCurrentText(place);
}

// Specialty, appointment detail and the self-service box are optional; the other visible fields
// must be filled. The place is trimmed before the test, so blanks do not count as one.
void TfrmMZSF_YSPBB0_Edit00::updateButtons()
{
    const bool filled = !edYS0000->text().isEmpty() && !edKSMC00->text().isEmpty() && !edMZLB00->currentText().isEmpty() &&
                        !edXQ0000->currentText().isEmpty() && !edMZSJ00->currentText().isEmpty() &&
                        !edXHS000->text().isEmpty() && !edYYHS00->text().isEmpty() &&
                        !edJZDDMC->currentText().trimmed().isEmpty();
    btnAdd->setEnabled(filled);
    btnNext->setEnabled(filled);
}

bool TfrmMZSF_YSPBB0_Edit00::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        // A read-only edit lets the space pass to the base class; an editable one opens its
        // picker. There the space is swallowed even if nothing is picked, so it never ends up in
        // the name.
        if (edit && !edit->isReadOnly()) {
            if (watched == edKSMC00) {
                if (const auto dept = pickDepartment(this, QString())) {
                    edKSMC00->setText(dept->second);
                    edKSMCID->setText(QString::number(dept->first));
                }
                return true;
            }
            if (watched == edYS0000) {
                if (const auto doctor = pickDoctor(this, QString())) {
                    edYS0000->setText(doctor->second);
                    edYGBH00->setText(QString::number(doctor->first));
                }
                return true;
            }
            if (watched == edYSZKMC) {
                if (const auto specialty = pickSpecialty(this)) {
                    edYSZKMC->setText(specialty->second);
                    edYSZKBH->setText(specialty->first);
                }
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Checks run in a fixed order and stop at the first failure, which shows one message and moves the
// focus to that field. Nothing reaches the database until they have passed. The next flag selects
// the wording for a bad quota and what happens after a successful save.
void TfrmMZSF_YSPBB0_Edit00::save(bool next)
{
    const auto refuse = [&](QWidget* field, const QString& caption, const QString& text) {
        ui::message(this, caption, text, ui::Icon::Question);
        field->setFocus();
    };
    if (edXHS000->text().trimmed().isEmpty())
        edXHS000->setText(S("0"));
    if (edYYHS00->text().trimmed().isEmpty())
        edYYHS00->setText(S("0"));
    // Digits alone are not enough: 99999999999999999999 passes the validator but exceeds the
    // 64-bit range, so toLongLong clears ok and the input is refused.
    bool ok = false;
    const qint64 quota = edXHS000->text().trimmed().toLongLong(&ok);
    if (!ok)
        return refuse(edXHS000, S("系统提示"),
                      next ? S("您所输入的普通号数不是有效的整数值,请重新输入!") : S("您所输入的挂号限号数不是有效的整数值,请重新输入!"));
    const qint64 booked = edYYHS00->text().trimmed().toLongLong(&ok);
    if (!ok)
        return refuse(edYYHS00, S("系统提示"), S("您所输入的预约号数不是有效的整数值,请重新输入!"));
    // weekdayNumber answers 0 for a text it does not accept as a weekday, which is possible
    // because the combo can be typed into.
    const int weekday = weekdayNumber(edXQ0000->currentText());
    if (weekday == 0)
        return refuse(edXQ0000, S("提示"), S("您所输入的星期不正确,请重新输入！"));
    // The combo is editable, so a typed time has to match a list entry exactly. The place is held
    // to the same rule, against the list reloadPlaces built for the department.
    if (edMZSJ00->findText(edMZSJ00->currentText()) < 0)
        return refuse(edMZSJ00, S("提示"), S("您所输入的门诊时间不正确,请重新输入！"));
    if (edJZDDMC->findText(edJZDDMC->currentText()) < 0)
        return refuse(edJZDDMC, S("提示"), S("您所输入的地点(诊室)不正确,请重新输入！"));
    // The detail splits the appointment quota over time slots and has to add up to it. With a
    // quota of 10, parts of 4 and 6 fit, while 4 and 5 are reported as WrongSum.
    switch (server::checkQuotaDetail(edYYXHMX->text(), booked)) {
    case server::QuotaDetailCheck::NotWholeNumbers:
        return refuse(edYYXHMX, S("提示"), S("您所输入的预约限号明细不对,请重新输入！"));
    case server::QuotaDetailCheck::WrongSum:
        return refuse(edYYXHMX, S("提示"), S("您所输入的预约限号明细累加不等于预约限号数,请重新输入！"));
    case server::QuotaDetailCheck::Ok:
        break;
    }
    ScheduleRow row;
    row.id = ScheduleId;
    // The hidden numbers identify department, specialty and doctor in the saved row; an empty one
    // is sent as 0, as for a doctor without a specialty.
    row.department = edKSMCID->text().trimmed().toLongLong();
    row.specialty = edYSZKBH->text().trimmed().toLongLong();
    row.doctor = edYGBH00->text().trimmed().toLongLong();
    row.place = edJZDDMC->currentText();
    row.className = edMZLB00->currentText();
    row.weekday = weekday;
    row.period = edMZSJ00->currentText();
    row.quota = quota;
    row.appointmentQuota = booked;
    row.detail = edYYXHMX->text();
    row.selfService = ckZZGHBZ->isChecked();
    const SaveOutcome outcome = saveSchedule(hisDb(), row, OpCode);
    // A failed save keeps the dialog open with its input, so the user can correct it and try
    // again.
    if (!outcome.ok) {
        ui::ShowMessageForm(S("门诊排班操作失败"), outcome.message, outcome.systemMessage);
        return;
    }
    Saved = true;
    if (!next) {
        accept();
        return;
    }
    // The next doctor of the same weekday.
    Saved = false;
    // Clearing these fires their signals: updateButtons disables both save buttons until the
    // required fields are filled again. edXQ0000 is left out, so the weekday carries over to the
    // next row.
    for (QLineEdit* e : {edKSMC00, edKSMCID, edYS0000, edYGBH00, edYSZKMC, edYSZKBH, edXHS000, edYYHS00})
        e->clear();
    for (QComboBox* c : {edMZLB00, edJZDDMC, edMZSJ00}) {
        // The index reset removes the chosen item, and the empty edit text also removes anything
        // typed by hand.
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    edKSMC00->setFocus();
}

} // namespace his::registration
