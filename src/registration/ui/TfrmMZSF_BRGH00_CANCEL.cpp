/*
 * Serves the window in which a clerk changes or cancels a registration, or opens it with OK
 * hidden. The controls hold what is on screen and m_change holds the rules and the fees; readEntry
 * carries the controls into m_change->entry, and showFee and enableOk bring the results back.
 * Edits therefore follow one path: signal, readEntry, recompute, redisplay. The first showing runs
 * m_change->Show() once, so the mode has to be set before it. OK saves through m_change, prints a
 * slip except after a cancellation, and closes the window.
 */
#include "TfrmMZSF_BRGH00_CANCEL.h"

#include "RegistrationUi.h"
#include "common/ui/HostAndPrinter.h"
#include "common/ui/DbErrorDisplay.h"
#include "interfaces/ui/TfrmMZSF_Splash.h"
#include "session/ChargeParameters.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "common/engine/Lookups.h"
#include "platform/core/Clock.h"
#include "slips/ui/RegistrationSlipPrinting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace his::registration {

namespace {

// The box is editable so that setCurrentText can show a text missing from the list: edYXJB00_2
// starts with no items and still shows "普通". The object name matters too, because okClick finds
// the control to focus by it.
QComboBox* cancelCombo(QWidget* parent, const char* name, const QStringList& items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(S(name));
    c->setEditable(true);
    c->addItems(items);
    return c;
}

} // namespace

// Builds the controls, gives them their starting values and only then connects the signals, so
// filling in the defaults runs no handler. The closing enableOk sets the button's first state from
// those defaults.
TfrmMZSF_BRGH00_CANCEL::TfrmMZSF_BRGH00_CANCEL(QWidget* parent)
    : QDialog(parent)
    , m_change(std::make_unique<RegistrationChange>(hisDb(), operatorAsk(), RegistrationSettings::load(hisDb())))
{
    setObjectName(S("frmMZSF_BRGH00_CANCEL"));
    setWindowTitle(S("挂号修改、挂号退号"));
    // Closing hides the window without deleting it, so its lifetime stays with the opener. m_shown
    // survives as well, so showing the same object again does not run the loading in showEvent a
    // second time.
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_change->HospitalId = session::gSiteHospitalId;
    m_change->CashDesk = common::GetLocalIp();
    // Lets the engine wait for an insurance reply without knowing about windows; this dialog
    // becomes the parent of the wait. Capturing this is sound because m_change belongs to the
    // window and cannot outlive it.
    m_change->wait = [this](interfaces::SplashTimer timer, interfaces::InsuranceReply& reply) {
        return interfaces::WaitForInsuranceReply(timer, reply, this);
    };
    edBRBLH0_2 = makeLine(this, "edBRBLH0_2");
    edGHH000_2 = makeLine(this, "edGHH000_2");
    edGHH000_2->setReadOnly(true);
    edGHRQ00 = makeLine(this, "edGHRQ00");
    edGHRQ00->setEnabled(false);
    edBRXM00_2 = makeLine(this, "edBRXM00_2");
    edBRXB00_2 = cancelCombo(this, "edBRXB00_2", {S("男"), S("女")});
    edBRCSRQ_2 = makeLine(this, "edBRCSRQ_2");
    edBRFBMC_2 = makeLine(this, "edBRFBMC_2");
    edBRFBMC_2->setReadOnly(true);
    edSFCZ00_2 = cancelCombo(this, "edSFCZ00_2", {S("初诊"), S("复诊")});
    edGHLBMC_2 = cancelCombo(this, "edGHLBMC_2", {});
    edGHKSMC_2 = makeLine(this, "edGHKSMC_2");
    edGHKSMC_2->setReadOnly(true);
    edGHKSBH_2 = makeLine(this, "edGHKSBH_2");
    edGHKSBH_2->hide();
    edYSXM00_2 = makeLine(this, "edYSXM00_2");
    edYSXM00_2->setToolTip(S("按*键可选择任何医生"));
    edYSXKH0_2 = makeLine(this, "edYSXKH0_2");
    edYSXKH0_2->hide();
    edLNYD00_2 = cancelCombo(this, "edLNYD00_2", {S("是"), S("否")});
    // Set before the signal is connected; later the same change would recompute the fees.
    edLNYD00_2->setCurrentText(S("否"));
    edYXJB00_2 = cancelCombo(this, "edYXJB00_2", {});
    edYXJB00_2->setCurrentText(S("普通"));
    edGHF000_2 = makeLine(this, "edGHF000_2");
    edGHF000_2->setReadOnly(true);
    edGHFJF0_2 = makeLine(this, "edGHFJF0_2");
    edGHFJF0_2->setReadOnly(true);
    edGHF000_3 = makeLine(this, "edGHF000_3");
    edGHF000_3->setReadOnly(true);
    edGHDXH0 = makeLine(this, "edGHDXH0");
    edGHDXH0->setText(S("0"));
    edGFZH00_2 = makeLine(this, "edGFZH00_2");
    edGFZH00_2->setReadOnly(true);
    edZFJE00 = makeLine(this, "edZFJE00");
    edZFJE00->hide();
    edICKH01 = makeLine(this, "edICKH01");
    edICKH01->hide();
    edICKH00_2 = makeLine(this, "edICKH00_2");
    ckGetBLF000 = new QCheckBox(S("补收病历本费(&S)"), this);
    ckGetBLF000->setObjectName(S("ckGetBLF000"));
    ckBRBGK0 = new QCheckBox(S("补卡(&B)"), this);
    ckBRBGK0->setObjectName(S("ckBRBGK0"));
    CBYBCX = new QCheckBox(S("发送冲销医保挂号号"), this);
    CBYBCX->setObjectName(S("CBYBCX"));
    CBYBCX->hide();
    btnOK = makeButton(this, "btnOK", "确定(&Q)");
    BitBtn2 = makeButton(this, "BitBtn2", "退出(&X)");
    BtnPrint = makeButton(this, "BtnPrint", "打印(&P)");
    BtnPrint->hide();

    auto* grid = new QGridLayout;
    const QList<std::pair<const char*, QWidget*>> fields{
        {"病 历 号*", edBRBLH0_2}, {"挂 号 号", edGHH000_2}, {"挂号日期", edGHRQ00},   {"姓    名*", edBRXM00_2},
        {"性    别*", edBRXB00_2}, {"出生日期", edBRCSRQ_2}, {"费    别*", edBRFBMC_2}, {"是否初诊*", edSFCZ00_2},
        {"挂号类别*", edGHLBMC_2}, {"挂号科室*", edGHKSMC_2}, {"医生姓名", edYSXM00_2},  {"老年优待*", edLNYD00_2},
        {"优先级别", edYXJB00_2},  {"挂号合计", edGHF000_2}, {"附 加 费", edGHFJF0_2},  {"挂号单号", edGHDXH0},
        {"公费证号", edGFZH00_2}};
    // Two fields share a row, each taking a caption column and a control column. The sixth field,
    // with i = 5, lands in row 5 / 2 = 2 with its caption in column 2 and its control in column 3.
    int i = 0;
    for (const auto& [caption, control] : fields) {
        grid->addWidget(new QLabel(S(caption), this), i / 2, (i % 2) * 2);
        grid->addWidget(control, i / 2, (i % 2) * 2 + 1);
        ++i;
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    auto* ticks = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(ckGetBLF000), static_cast<QWidget*>(ckBRBGK0), static_cast<QWidget*>(edICKH00_2),
                       static_cast<QWidget*>(CBYBCX), static_cast<QWidget*>(edGHF000_3)})
        ticks->addWidget(w);
    layout->addLayout(ticks);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnOK, BtnPrint, BitBtn2})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    // Stays hidden until ckBRBGK0 is ticked; the toggle handler below shows it and gives it the
    // focus.
    edICKH00_2->hide();

    // Every field's change keeps OK's state; the fee fields recompute.
    for (QLineEdit* e : {edBRBLH0_2, edBRXM00_2, edBRCSRQ_2, edBRFBMC_2, edYSXM00_2, edGHDXH0, edGHRQ00, edGHF000_2, edGHFJF0_2})
        connect(e, &QLineEdit::textChanged, this, [this] { enableOk(); });
    for (QComboBox* c : {edBRXB00_2, edSFCZ00_2})
        connect(c, &QComboBox::currentTextChanged, this, [this] { enableOk(); });
    // Once the engine has handled the new number, its SettledCash is kept in the hidden edZFJE00
    // with two decimals.
    connect(edGHH000_2, &QLineEdit::textChanged, this, [this] {
        ui::guard(this, [&] {
            readEntry();
            m_change->RegistrationNumberChanged();
            edZFJE00->setText(m_change->SettledCash.toString(2));
        });
    });
    connect(edGHKSMC_2, &QLineEdit::textChanged, this, [this] { ui::guard(this, [&] { departmentChanged(); }); });
    connect(edGHLBMC_2, &QComboBox::currentTextChanged, this, [this] {
        ui::guard(this, [&] {
            enableOk();
            // While departmentChanged refills the list, clearing and adding items fire this signal
            // with passing values. Stopping here keeps those from recomputing the fee;
            // departmentChanged does that itself once the list has settled.
            if (m_filling)
                return;
            readEntry();
            // A class picked by hand no longer belongs to the number table chosen earlier, so its
            // id is dropped before the fees are reckoned.
            m_change->NumberTableId = 0;
            m_change->RecomputeFees();
            showFee();
        });
    });
    connect(edLNYD00_2, &QComboBox::currentTextChanged, this, [this] {
        ui::guard(this, [&] {
            enableOk();
            readEntry();
            m_change->RecomputeFees();
            showFee();
        });
    });
    connect(ckGetBLF000, &QCheckBox::toggled, this, [this] {
        ui::guard(this, [&] {
            readEntry();
            m_change->RecomputeFees();
            showFee();
        });
    });
    // Starts the timing used to tell a card reader from typing. Deleting back to a single
    // character restarts it too.
    connect(edICKH00_2, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.size() == 1)
            m_cardFirstKey = clock().now();
    });
    edICKH00_2->installEventFilter(this);
    connect(ckBRBGK0, &QCheckBox::toggled, this, [this](bool on) {
        edICKH00_2->setVisible(on);
        if (on)
            edICKH00_2->setFocus();
        // The new tick has to be in the entry before the card fee is loaded, and the card fee has
        // to be loaded before the total is reckoned and shown.
        ui::guard(this, [&] {
            readEntry();
            m_change->LoadCardFee();
            m_change->RecomputeFees();
            showFee();
        });
    });
    connect(btnOK, &QPushButton::clicked, this, [this] { ui::guard(this, [&] { okClick(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    edGHKSMC_2->installEventFilter(this);
    edYSXM00_2->installEventFilter(this);
    edGHFJF0_2->installEventFilter(this);
    enterMovesOn(this);
    enableOk();
}

TfrmMZSF_BRGH00_CANCEL::~TfrmMZSF_BRGH00_CANCEL() = default;

// Call it before the first showing. Fields locked here and an OK button hidden here are not
// restored by a later call, so one window serves one mode.
void TfrmMZSF_BRGH00_CANCEL::SetMode(const QString& mode)
{
    m_change->SetMode(mode);
    setWindowTitle(S("门诊病人") + mode);
    CBYBCX->setChecked(false);
    CBYBCX->hide();
    const bool change = mode == ChangeMode;
    // The replacement card tick is offered only in change mode, and only where the settings have
    // cards handled together with registration.
    ckBRBGK0->setVisible(change && RegistrationSettings::load(hisDb()).cardWithRegistration);
    if (change) {
        btnOK->setText(S("改号(&Q)"));
        m_filling = true;
        edYXJB00_2->clear();
        edYXJB00_2->addItems(priorityNames(hisDb()));
        m_filling = false;
        return;
    }
    // From here on the mode is not a change: patient, class, department and doctor are locked.
    // Disabling the department and doctor boxes also turns off their pickers, since eventFilter
    // checks isEnabled.
    edBRBLH0_2->setReadOnly(true);
    for (QWidget* w : std::initializer_list<QWidget*>{edBRXM00_2, edBRXB00_2, edBRCSRQ_2, edBRFBMC_2, edSFCZ00_2, edGHLBMC_2,
                                                     edGHKSMC_2, edYSXM00_2, edLNYD00_2, edYXJB00_2})
        w->setEnabled(false);
    if (mode == CancelMode) {
        btnOK->setText(S("退号(&Q)"));
        ckGetBLF000->setEnabled(false);
        CBYBCX->setChecked(true);
        CBYBCX->show();
    } else {
        btnOK->hide();
        ckGetBLF000->setEnabled(false);
    }
}

void TfrmMZSF_BRGH00_CANCEL::LoadPatient(qint64 id) { m_change->LoadPatient(id); }

// Must run before m_change is asked for anything that depends on the controls, as the engine sees
// only the entry. cardSwiped is left out on purpose of this copy: eventFilter sets it directly,
// and it survives every call here.
void TfrmMZSF_BRGH00_CANCEL::readEntry()
{
    ChangeEntry& e = m_change->entry;
    e.recordNo = edBRBLH0_2->text();
    e.regNo = edGHH000_2->text();
    e.name = edBRXM00_2->text();
    e.sex = edBRXB00_2->currentText();
    // The engine gets the date without dashes: "1980-05-17" becomes "19800517".
    e.birthDate = QString(edBRCSRQ_2->text()).remove(QLatin1Char('-'));
    e.feeClass = edBRFBMC_2->text();
    e.visitKind = edSFCZ00_2->currentText();
    e.className = edGHLBMC_2->currentText();
    e.deptNo = edGHKSBH_2->text();
    e.deptName = edGHKSMC_2->text();
    e.doctorNo = edYSXKH0_2->text();
    e.doctorName = edYSXM00_2->text();
    e.preferential = edLNYD00_2->currentText();
    e.priority = edYXJB00_2->currentText();
    e.slipNo = edGHDXH0->text();
    e.recordBook = ckGetBLF000->isChecked();
    e.replacementCard = ckBRBGK0->isChecked();
    e.replacementCardNo = edICKH00_2->text();
    e.sendReversal = CBYBCX->isChecked();
}

void TfrmMZSF_BRGH00_CANCEL::showFee()
{
    edGHF000_2->setText(m_change->total().toString(2));
    edGHFJF0_2->setText(m_change->fee.text());
}

// Reads the controls first, so the engine judges the text as it stands now rather than as of the
// last recomputation.
void TfrmMZSF_BRGH00_CANCEL::enableOk()
{
    readEntry();
    btnOK->setEnabled(m_change->okEnabled());
}

// Runs when the department name changes and relies on edGHKSBH_2 already holding the matching
// number, because the class list is looked up by that number.
void TfrmMZSF_BRGH00_CANCEL::departmentChanged()
{
    enableOk();
    readEntry();
    m_change->NumberTableId = 0;
    // The class list of the department; a class it may not use drops out.
    const QString cls = edGHLBMC_2->currentText();
    const QStringList names = changeClassNames(hisDb(), edGHKSBH_2->text());
    m_filling = true;
    edGHLBMC_2->clear();
    edGHLBMC_2->addItems(names);
    // Adding items to an empty combo box selects the first one. This line overrides that: with
    // class A shown and a new list of B and C, the box ends up empty instead of silently showing
    // B.
    edGHLBMC_2->setCurrentText(names.contains(cls) ? cls : QString());
    m_filling = false;
    // Read again because the class may just have been emptied, and the fee and OK's state depend
    // on it.
    readEntry();
    m_change->RecomputeFees();
    showFee();
    enableOk();
}

void TfrmMZSF_BRGH00_CANCEL::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [&] {
        readEntry();
        m_change->Show();
        // Without the block, setting the tick would run the toggled handler and recompute the fees
        // in the middle of loading.
        ckGetBLF000->blockSignals(true);
        ckGetBLF000->setChecked(m_change->entry.recordBook);
        ckGetBLF000->blockSignals(false);
        showFee();
        // Written only here, so it keeps the total as first loaded while showFee goes on updating
        // edGHF000_2.
        edGHF000_3->setText(m_change->total().toString(2));
        enableOk();
    });
}

// A database error or a refusal leaves the window open with the entries intact. After a successful
// save the window closes, even when printing throws.
void TfrmMZSF_BRGH00_CANCEL::okClick()
{
    readEntry();
    bool saved = false;
    try {
        saved = m_change->Save(session::gOperatorId, session::gOperatorName, session::gDepartmentId);
    } catch (const db::DbError& e) {
        common::ShowDbError(S("操作失败"), S("系统操作失败!"), e.text());
        return;
    }
    if (!saved) {
        const auto& r = m_change->lastRefusal;
        // Only a refusal with this caption opens the message form here; for the others the window
        // just moves the focus.
        if (r && r->caption == u"操作失败")
            ui::ShowMessageForm(r->caption, r->text, r->detail);
        // The refusal names its control by object name. A disabled control, as in the locked
        // modes, is passed over.
        if (r && !r->focus.isEmpty())
            if (auto* w = findChild<QWidget*>(r->focus); w && w->isEnabled())
                w->setFocus();
        return;
    }
    if (!m_change->cashPrompt.isEmpty())
        ui::message(this, m_change->cashPromptCaption, m_change->cashPrompt, ui::Icon::Information);
    if (m_change->Mode != CancelMode) {
        // The change is committed whatever the printer does.
        try {
            slips::RegistrationSlipValues slip = m_change->ChangeSlipValues(session::gOperatorName, clock().now().date());
            // The queue is looked up by the slip's registration number and must be copied into the
            // slip before printing.
            const common::RegistrationQueue queue = common::GetRegistrationQueue(slip.gRegSlipRegNo);
            slip.gRegSlipTime = queue.slot;
            slip.gRegSlipQueueText = queue.queue;
            // Prints when the parameter is "0", which is also the default; any other value
            // suppresses the slip.
            if (session::parameterValue(S("SF_GHD000_PRINT0"), S("0")) == u"0")
                slips::PrintRegistrationSlip(slip, slip.gRegSlipRegNo);
        } catch (const std::exception&) {
            ui::message(this, S("提示"), S("打印挂号单失败，请补打挂号单!"), ui::Icon::Information);
        }
    }
    accept();
}

bool TfrmMZSF_BRGH00_CANCEL::eventFilter(QObject* watched, QEvent* event)
{
    // The breakdown is longer than its box: a double click shows it whole.
    if (watched == edGHFJF0_2 && event->type() == QEvent::MouseButtonDblClick) {
        ui::message(this, S("挂号费提示"), edGHFJF0_2->text(), ui::Icon::Information);
        return true;
    }
    if (watched == edICKH00_2 && event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        if (k != Qt::Key_Return && k != Qt::Key_Enter) {
            // Any key other than Enter withdraws the mark, so a swiped number edited afterwards
            // counts as typed until the next Enter. First character at 0 ms and Enter at 150 ms
            // gives swiped; Enter at 900 ms gives typed.
            m_change->entry.cardSwiped = false;
            return QDialog::eventFilter(watched, event);
        }
        // A number completed with Enter within 200 ms of its first character came from the reader.
        m_change->entry.cardSwiped = m_cardFirstKey.isValid() && m_cardFirstKey.msecsTo(clock().now()) <= 200;
        // Enter on an empty box is consumed, so the focus stays here.
        if (edICKH00_2->text().trimmed().isEmpty())
            return true;
        ui::guard(this, [&] {
            if (!BlankCardInStock(hisDb(), edICKH00_2->text().trimmed())) {
                ui::message(this, S("非法卡"), S("非法卡,请重新输入卡号!"), ui::Icon::Warning);
                edICKH00_2->clear();
                edICKH00_2->setFocus();
                return;
            }
            // The filter consumes Enter, so the move to the next field has to be made here; an
            // unknown card returns above and keeps the focus.
            focusNextChild();
        });
        return true;
    }
    if (event->type() != QEvent::KeyPress || (watched != edGHKSMC_2 && watched != edYSXM00_2) ||
        !static_cast<QWidget*>(watched)->isEnabled())
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // A letter opens the picker with that letter as its search text, while a space or "*" opens it
    // with none. A digit or Backspace does nothing, which keeps the name shown in step with the
    // hidden number.
    const bool pickKey = key->key() == Qt::Key_Space || (text.size() == 1 && (text.at(0).isLetter() || text == u"*"));
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Tab)
        return QDialog::eventFilter(watched, event);
    if (!pickKey)
        return true; // any other key is swallowed
    ui::guard(this, [&] {
        const QString typed = key->key() == Qt::Key_Space || text == u"*" ? QString() : text;
        if (watched == edGHKSMC_2) {
            if (const auto dept = pickDepartment(this, typed)) {
                // The number goes in before the name: setting the name fires departmentChanged at
                // once, which would otherwise load the classes of the previous department.
                edGHKSBH_2->setText(QString::number(dept->first));
                edGHKSMC_2->setText(dept->second);
            }
        } else if (const auto doctor = pickDoctor(this, typed, text == u"*" ? QString() : edGHKSMC_2->text())) {
            // "*" passed an empty department to the picker, so the doctor may come from any
            // department; other keys pass the department shown. The hidden number is set along
            // with the name, and both are read before the fee is reckoned.
            edYSXKH0_2->setText(QString::number(doctor->first));
            edYSXM00_2->setText(doctor->second);
            readEntry();
            m_change->RecomputeFees();
            showFee();
        }
    });
    return true;
}

} // namespace his::registration
