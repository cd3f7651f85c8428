/*
 * Finds registrations by card, record number, name, sex, number and date range, and hands the
 * chosen row on for a change, a cancellation or new validity days. Search() fills the model and
 * the buttons follow its row count; okClick() then asks listChoiceRefusal() and branches on Mode,
 * while editClick() opens the patient's own record. The card number in edICKH00 is shared by all
 * three: it narrows the search and is compared with the patient's valid card before the data may
 * be used. SetMode() has to run before okClick(), because Mode starts empty.
 */
#include "TfrmMZSF_BRGH00_Edit00.h"

#include "TfrmMZSF_BRGH00_CANCEL.h"
#include "cards/engine/HospitalCardChecks.h"
#include "cards/ui/CardNoEntry.h"
#include "cards/ui/TfrmMZSF_SearchPerson.h"
#include "common/engine/DateConversions.h"
#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "registration/engine/RegistrationChange.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "widgets/ui/Messages.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>

namespace his::registration {

namespace {

// "YYYY-MM-DD" of a stored "YYYYMMDD", as the date boxes show it.
QString listDateText(const QString& ymd)
{
    const QString t = ymd.trimmed();
    // Cuts at 4 and 6: "20240305" becomes "2024-03-05". Text of another length, an empty one
    // included, comes back trimmed but otherwise unchanged.
    return t.size() == 8 ? t.left(4) + S("-") + t.mid(4, 2) + S("-") + t.mid(6, 2) : t;
}

} // namespace

// Only collects the number. The caller presets Edit3, reads it back after Accepted and does the
// saving itself, so closing with BitBtn2 changes nothing.
TfrmMZSF_XGGHYXTS::TfrmMZSF_XGGHYXTS(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("frmMZSF_XGGHYXTS"));
    setWindowTitle(S("修改挂号有效天数"));
    Edit3 = makeLine(this, "Edit3");
    Edit3->setMaxLength(2);
    // Digits, "." and backspace as typed; the save takes digits only.
    Edit3->setValidator(new QRegularExpressionValidator(QRegularExpression(S("[0-9.]{0,2}")), Edit3));
    BitBtn1 = makeButton(this, "BitBtn1", "确定(&Q)");
    BitBtn2 = makeButton(this, "BitBtn2", "退出(&X)");
    auto* layout = new QVBoxLayout(this);
    addLabelledRow(this, layout, {{"有效天数:", Edit3}});
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
    connect(Edit3, &QLineEdit::returnPressed, BitBtn1, [this] { BitBtn1->setFocus(); });
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmMZSF_BRGH00_Edit00::TfrmMZSF_BRGH00_Edit00(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_BRGH00_Edit00"));
    setWindowTitle(S("门诊病人挂号信息"));
    // close() also deletes the window, so it must be created with new, and a handler should do
    // nothing more with the window once it has called close().
    setAttribute(Qt::WA_DeleteOnClose);
    resize(820, 480);
    edICKH00 = makeLine(this, "edICKH00");
    // Read-only keeps plain typing out. Key presses go to cards::CardEditKey() through
    // eventFilter(), and the read button sets the text itself.
    edICKH00->setReadOnly(true);
    edGHRQ00 = makeDateEdit(this, "edGHRQ00");
    edEndGHRQ00 = makeDateEdit(this, "edEndGHRQ00");
    edBRBLH0 = makeLine(this, "edBRBLH0");
    edBRXM00 = makeLine(this, "edBRXM00");
    edBRXB00 = new QComboBox(this);
    edBRXB00->setObjectName(S("edBRXB00"));
    edBRXB00->setEditable(true);
    // The empty first entry lets the sex box start without a value, which eventFilter() takes as
    // nothing to search by.
    edBRXB00->addItems({QString(), S("男"), S("女")});
    edMZH000 = makeLine(this, "edMZH000");
    btnOK = makeButton(this, "btnOK", "确定(&Q)");
    BtnEdit = makeButton(this, "BtnEdit", "修改病人基本信息(&E)");
    btnReadCard = makeButton(this, "btnReadCard", "读卡(&R)");
    btnQuery = makeButton(this, "btnQuery", "查询(&U)");
    btnExit = makeButton(this, "btnExit", "退出(&X)");
    model = new ListModel({{S("BRBLH0"), S("病历号")},   {S("GHH000"), S("挂号号")},   {S("XM0000"), S("姓名")},
                           {S("CSRQ00"), S("出生日期")}, {S("XB0000"), S("性别")},     {S("FBMC00"), S("费别")},
                           {S("GHKSMC"), S("挂号科室")}, {S("JZYSXM"), S("挂号医生")}, {S("GHLBMC"), S("挂号类别")},
                           {S("GHRQ00"), S("挂号日期")}, {S("GHSJ00"), S("挂号时间")}, {S("GHYXM0"), S("挂号员")},
                           {S("JFLBMC"), S("交费类别")}, {S("THRQ00"), S("退号日期")}, {S("THYXM0"), S("退号员")}},
                          this);
    DBGrid1 = makeGrid(this, "DBGrid1", model);

    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(S("查询病人的挂号信息"), this);
    auto* search = new QVBoxLayout(group);
    addLabelledRow(group, search, {{"就诊卡号", edICKH00}, {"", btnReadCard}, {"挂号日期", edGHRQ00}, {"至", edEndGHRQ00}});
    addLabelledRow(group, search, {{"病历号", edBRBLH0}, {"姓  名", edBRXM00}, {"性别", edBRXB00}, {"挂号号", edMZH000}, {"", btnQuery}});
    layout->addWidget(group);
    layout->addWidget(new QLabel(S("门诊病人挂号信息列表："), this));
    layout->addWidget(DBGrid1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnOK, BtnEdit, btnExit})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    connect(btnQuery, &QPushButton::clicked, this, [this] { ui::guard(this, [&] { Search(); }); });
    connect(btnReadCard, &QPushButton::clicked, this, [this] {
        ui::guard(this, [&] {
            // Emptied before the reader is called, so that a failed read cannot leave the previous
            // patient's number behind to be compared with the next row.
            edICKH00->clear();
            edICKH00->setText(cards::ReadAndCheckIcCard(S("1")).cardNo);
            if (!edICKH00->text().trimmed().isEmpty())
                Search();
        });
    });
    connect(btnOK, &QPushButton::clicked, this, [this] { ui::guard(this, [&] { okClick(); }); });
    connect(BtnEdit, &QPushButton::clicked, this, [this] { ui::guard(this, [&] { editClick(); }); });
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    // A double click calls okClick() directly and not through the button, so it has to respect the
    // button's disabled state itself.
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] {
        if (btnOK->isEnabled())
            ui::guard(this, [&] { okClick(); });
    });
    // Key presses in these widgets pass through eventFilter(), which turns Enter into a search or
    // a move of the focus.
    for (QObject* o : std::initializer_list<QObject*>{edICKH00, edBRBLH0, edBRXM00, edMZH000, edBRXB00, DBGrid1})
        o->installEventFilter(this);
    // The model has no rows yet, so both row buttons start disabled.
    enableButtons();
}

// Accepts the single setup call "SetMode" and passes its argument on as the mode; for another name
// it returns false and changes nothing.
bool TfrmMZSF_BRGH00_Edit00::applySetup(const widgets::SetupCall& call)
{
    if (call.name != QLatin1String("SetMode"))
        return false;
    SetMode(call.argument);
    return true;
}

void TfrmMZSF_BRGH00_Edit00::SetMode(const QString& mode)
{
    Mode = mode;
    setWindowTitle(S("门诊病人") + mode);
    // A mode that is neither ChangeMode nor CancelMode gets the validity-days caption, whereas
    // okClick() compares with DaysMode explicitly.
    btnOK->setText(mode == ChangeMode ? S("改号(&Q)") : mode == CancelMode ? S("退号(&Q)") : S("改天数(&Q)"));
    BtnEdit->setVisible(mode == ChangeMode);
}

void TfrmMZSF_BRGH00_Edit00::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The set-up below runs on the first show only. Without the flag, hiding and showing the
    // window would reset the dates the user has picked to today.
    if (m_shown)
        return;
    m_shown = true;
    cards::SetupCardNoEdit(btnReadCard, edICKH00);
    const QDate today = clock().now().date();
    edGHRQ00->setDate(today);
    edEndGHRQ00->setDate(today);
}

void TfrmMZSF_BRGH00_Edit00::enableButtons()
{
    const bool rows = model->rowCount() > 0;
    btnOK->setEnabled(rows);
    BtnEdit->setEnabled(rows);
}

// Reads the boxes into the criteria, runs the query built from them and shows the result. The rows
// are shown first and withdrawn again if the card check below fails.
void TfrmMZSF_BRGH00_Edit00::Search()
{
    RegistrationListCriteria c;
    c.from = edGHRQ00->date();
    c.to = edEndGHRQ00->date();
    c.cardNo = edICKH00->text();
    c.recordNo = edBRBLH0->text();
    c.regNo = edMZH000->text();
    c.name = edBRXM00->text();
    c.sex = edBRXB00->currentText();
    const auto [sql, params] = registrationListQuery(c);
    const db::ResultSet rows = hisDb().query(sql, params);
    model->show(rows);
    selectRow(*DBGrid1, 0);
    // Has to follow model->show(), because it decides by the model's current row count.
    enableButtons();
    if (rows.empty()) {
        edICKH00->setFocus();
        ui::message(this, S("系统提示"), S("系统查找不到满足条件的挂号信息!"), ui::Icon::Information);
        return;
    }
    // With LBBH00 equal to 1 the rows stay only if the card box holds the patient's valid card
    // number. Finding such a patient by name alone, with the card box empty, therefore clears the
    // list and asks for the card, unless the valid number is empty too. Both sides are trimmed, so
    // padding does not count as a difference.
    if (rows.first().integer(u"LBBH00") == 1 &&
        edICKH00->text().trimmed() != cards::GetValidCardNo(rows.first().integer(u"BRID00")).trimmed()) {
        model->show(db::ResultSet());
        btnOK->setEnabled(false);
        BtnEdit->setEnabled(false);
        ui::message(this, S("提示"), S("请输入就诊卡后,再进行本操作!"), ui::Icon::Information);
        return;
    }
    DBGrid1->setFocus();
}

void TfrmMZSF_BRGH00_Edit00::okClick()
{
    const db::Row* current = currentRow(*DBGrid1, *model);
    if (!current)
        return;
    // A copy, because the model may be emptied below and the modal dialogs run their own event
    // loop; the row's values must stay usable throughout.
    const db::Row row = *current;
    // The valid card is looked up only when LBBH00 is not 0; otherwise an empty text is passed.
    // The parameter SF_GHXGSFBRCZ falls back to "Y", so the last argument is true unless another
    // value has been set.
    const auto refusal = listChoiceRefusal(Mode, row.integer(u"LBBH00"), row.str(u"YBGHH0"), row.integer(u"GHY000"), edICKH00->text(),
                                           row.integer(u"LBBH00") != 0 ? cards::GetValidCardNo(row.integer(u"BRID00")) : QString(),
                                           session::gOperatorId, session::parameterValue(S("SF_GHXGSFBRCZ"), S("Y")) == u"Y");
    if (refusal) {
        // A refusal with closeList also takes the rows away, so the user must search again.
        // Without it the list stays and gets the focus back, ready for another row.
        if (refusal->closeList) {
            model->show(db::ResultSet());
            btnOK->setEnabled(false);
            BtnEdit->setEnabled(false);
        }
        ui::message(this, refusal->caption, refusal->text, ui::Icon::Information);
        if (!refusal->closeList)
            DBGrid1->setFocus();
        return;
    }
    // The validity days need only the small dialog, so this branch returns before the full
    // registration dialog is built.
    if (Mode == DaysMode) {
        TfrmMZSF_XGGHYXTS dialog(this);
        dialog.Edit3->setText(row.str(u"GHYXTS"));
        if (ui::runModal(dialog) != QDialog::Accepted)
            return;
        // The text is passed as typed and SaveValidityDays() judges it. Its message is shown
        // either way, but the window closes only on success; after a failure the list stays for
        // another try.
        const DaysOutcome out = SaveValidityDays(hisDb(), row.integer(u"GHID00"), dialog.Edit3->text());
        ui::message(this, QString(), out.message, out.ok ? ui::Icon::Information : ui::Icon::Warning);
        if (out.ok)
            close();
        return;
    }
    // Filled in this order: the registration number and the department run their handlers.
    TfrmMZSF_BRGH00_CANCEL w(this);
    w.SetMode(Mode);
    w.LoadPatient(row.integer(u"BRID00"));
    // PaymentClass, and InsuranceRegNo further down, have no box of their own. Both are set before
    // edGHH000_2, so they are already in place when the registration number's handler runs.
    w.state().PaymentClass = row.integer(u"LBBH00");
    w.edICKH01->setText(edICKH00->text());
    w.edBRBLH0_2->setText(row.str(u"BRBLH0"));
    w.edBRXM00_2->setText(row.str(u"XM0000"));
    w.edBRXB00_2->setCurrentText(row.str(u"XB0000"));
    w.edGFZH00_2->setText(row.str(u"GFZH00"));
    w.edBRCSRQ_2->setText(listDateText(row.str(u"CSRQ00")));
    w.edGHRQ00->setText(listDateText(row.str(u"GHRQ00")));
    w.state().InsuranceRegNo = row.str(u"YBGHH0");
    w.edGHH000_2->setText(row.str(u"GHH000"));
    w.edSFCZ00_2->setCurrentText(row.str(u"SFCZMC"));
    w.edBRFBMC_2->setText(row.str(u"FBMC00"));
    w.edLNYD00_2->setCurrentText(row.str(u"NLYDMC"));
    w.edYXJB00_2->setCurrentText(row.str(u"HZLBMC"));
    w.edGHLBMC_2->setCurrentText(row.str(u"GHLBMC"));
    w.edGHKSBH_2->setText(row.str(u"GHKS00"));
    w.edGHKSMC_2->setText(row.str(u"GHKSMC"));
    w.edYSXKH0_2->setText(row.str(u"JZYS00"));
    w.edYSXM00_2->setText(row.str(u"JZYSXM"));
    // After an accepted dialog the listed row may be out of date, so the window closes. After a
    // rejected one it stays open with its rows.
    if (ui::runModal(w) == QDialog::Accepted)
        close();
}

// Opens the patient's record for editing. The card comparison here applies whatever LBBH00 holds,
// which is stricter than in Search(): a row that was listed without a card can still be refused.
void TfrmMZSF_BRGH00_Edit00::editClick()
{
    const db::Row* row = currentRow(*DBGrid1, *model);
    if (!row)
        return;
    if (edICKH00->text().trimmed() != cards::GetValidCardNo(row->integer(u"BRID00")).trimmed()) {
        model->show(db::ResultSet());
        btnOK->setEnabled(false);
        BtnEdit->setEnabled(false);
        ui::message(this, S("提示"), S("请输入就诊卡后,再进行本操作!"), ui::Icon::Information);
        return;
    }
    // The list row holds registration data, so the patient's full record is read afresh by BRID00,
    // passed as a bound parameter.
    const db::ResultSet patient =
        hisDb().query(S(" select * from  VW_SF_BRXX00  where   BRID00 =:lvBRID00 "), {{S("lvBRID00"), row->integer(u"BRID00")}});
    if (patient.empty()) {
        ui::message(this, S("系统提示"), S("系统查找不到满足条件的病人信息!"), ui::Icon::Information);
        DBGrid1->setFocus();
        return;
    }
    cards::OpenPatientEditor(patient.first());
    close();
}

bool TfrmMZSF_BRGH00_Edit00::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // A return inside the lambda leaves only the lambda, so this flag carries the outcome to the
    // end of the filter.
    bool handled = false;
    ui::guard(this, [&] {
        if (watched == edICKH00) {
            // CardEditKey() decides whether a key belongs to the card entry. A key it takes is
            // consumed, and the search starts if the box then holds a number; other keys go on to
            // the box as usual.
            if (cards::CardEditKey(edICKH00, key)) {
                handled = true;
                if (!edICKH00->text().trimmed().isEmpty())
                    Search();
            }
            return;
        }
        if (!enter)
            return;
        // Set before the search, so Enter counts as used whatever Search() finds and is not
        // handled a second time by the widget.
        handled = true;
        if (watched == DBGrid1) {
            edMZH000->setFocus();
            return;
        }
        QString text;
        if (auto* line = qobject_cast<QLineEdit*>(watched))
            text = line->text();
        else if (auto* combo = qobject_cast<QComboBox*>(watched))
            text = combo->currentText();
        // Enter in a filled box searches at once; in an empty or blank one it moves on to the next
        // widget.
        if (!text.trimmed().isEmpty())
            Search();
        else
            focusNextChild();
    });
    return handled || QWidget::eventFilter(watched, event);
}

} // namespace his::registration
