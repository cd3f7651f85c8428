/*
 * Maintains contract units and the account patients attached to them, through a management window
 * and three modal dialogs. The window queries the units into one grid and reloads the patient grid
 * when the current unit row changes; its buttons open the unit or the patient dialog for that row.
 * SetMode has to run before a dialog is filled, because it turns the mode text into the Flag sent
 * with the save and resets fields that fillFromRow then sets. A dialog accepts after the engine
 * reports a successful save, and the opener reloads its list on Accepted. Failed or refused saves
 * leave the dialog open.
 */
#include "ContractUnitWindows.h"
#include "printing/ui/Widgets.h"

#include "accounts/engine/ContractUnits.h"
#include "cards/engine/HospitalCardChecks.h"
#include "cards/ui/CardNoEntry.h"
#include "charge/ui/FeePickers.h"
#include "platform/core/TypedAmount.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "printing/ui/GridFilter.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace his::accounts {

namespace {

// The parent owns the edit, so nobody deletes it by hand. The object name makes it reachable
// through findChild.
QLineEdit* unitLine(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

QComboBox* unitCombo(QWidget* parent, const char* name, const QStringList& items, bool editable = false)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(S(name));
    c->addItems(items);
    c->setEditable(editable);
    return c;
}

// Whole-row, single selection without editing lets the callers treat currentIndex().row() as the
// chosen record and use it as an index into the model's rows.
QTableView* unitGrid(QWidget* parent, const char* name)
{
    auto* g = new QTableView(parent);
    g->setObjectName(S(name));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return g;
}

// Reads a stored date: "20240305" gives 5 March 2024, while text that is no real date, such as
// "20241301", falls back to today just as a blank does. Callers therefore get a valid date to put
// in a date edit, but cannot tell from it whether the record had one.
QDate ymdDate(const QString& ymd)
{
    const QDate d = QDate::fromString(ymd.trimmed(), S("yyyyMMdd"));
    // A blank date converts to the current date.
    return d.isValid() ? d : hisDb().serverNow().date();
}

} // namespace

// Rows no longer valid drawn in red; the shown columns titled.
class UnitRowsModel : public printing::ResultSetModel {
public:
    using ResultSetModel::ResultSetModel;
    // Colours a row when the result set has an SFYX00 column whose trimmed value is not "Y", so a
    // blank value is drawn red too. Result sets without that column keep their normal colour, and
    // the other roles go to the base model.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::ForegroundRole && index.isValid() && rows().columns().contains(S("SFYX00"))
            && rows()[index.row()].str(u"SFYX00").trimmed() != u"Y")
            return QColor(Qt::red);
        return ResultSetModel::data(index, role);
    }
};

// Shows `fields` of the rows titled, hiding every other column.
static void showUnitColumns(QTableView* grid, printing::ResultSetModel* model, const db::ResultSet& rows,
                            const QStringList& fields, const QStringList& titles)
{
    // setRows takes titles in the order of the result set's columns, so they are rearranged first.
    // With columns A, B, C, fields {C, A} and titles {T1, T2}, the aligned list is T2, empty, T1.
    // The order on screen thus follows the query and not `fields`. Both argument lists must have
    // the same length, since the index found in one is used in the other.
    QStringList aligned;
    for (const QString& column : rows.columns()) {
        const int at = int(fields.indexOf(column));
        aligned << (at < 0 ? QString() : titles[at]);
    }
    model->setRows(rows, aligned);
    // The flag is set both ways for each column, so a column hidden by an earlier result set
    // reappears when the new one wants it shown.
    for (int c = 0; c < rows.columns().size(); ++c)
        grid->setColumnHidden(c, !fields.contains(rows.columns()[c]));
}

// ---- the patient picker ----

TfrmZYSF_ShowBRXX00::TfrmZYSF_ShowBRXX00(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("frmZYSF_ShowBRXX00"));
    setWindowTitle(S("查询病人信息"));
    edSRM = unitLine(this, S("edSRM"));
    CKPYM = new QRadioButton(S("按病历号(&P)"), this);
    CKPYM->setObjectName(S("CKPYM"));
    CKPYM->setChecked(true);
    CKBM = new QRadioButton(S("按姓名(&B)"), this);
    CKBM->setObjectName(S("CKBM"));
    CKWBM = new QRadioButton(S("按病案号(&N)"), this);
    CKWBM->setObjectName(S("CKWBM"));
    DBGrid1 = unitGrid(this, "DBGrid1");
    m_model = new printing::ResultSetModel(this);
    DBGrid1->setModel(m_model);
    BitBtn2 = printing::namedButton(this, "BitBtn2", "取消(&C)");
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(S("输入码"), this));
    top->addWidget(edSRM);
    for (QRadioButton* r : {CKPYM, CKBM, CKWBM})
        top->addWidget(r);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid1);
    layout->addWidget(BitBtn2, 0, Qt::AlignRight);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // Each change of the text runs the query again. The radio buttons use clicked and not toggled,
    // because toggled would fire twice per choice, once for the button going off and once for the
    // one going on.
    connect(edSRM, &QLineEdit::textChanged, this, [this] { ui::guard(this, [this] { RefreshList(); }); });
    for (QRadioButton* r : {CKPYM, CKBM, CKWBM})
        connect(r, &QRadioButton::clicked, this, [this] {
            ui::guard(this, [this] { RefreshList(); });
            edSRM->setFocus();
        });
    connect(DBGrid1, &QTableView::doubleClicked, this, &QDialog::accept);
    // Both widgets are watched so that Enter and Space choose the patient whether the focus is in
    // the input or in the list.
    edSRM->installEventFilter(this);
    DBGrid1->installEventFilter(this);
}

// Extra spaces and letter case do not matter: " and  TYDWID is  null  " simplifies to "and TYDWID
// is null" and switches the narrowing on. Any other text switches it off. Call it before the
// dialog is shown, because showEvent runs the first query.
void TfrmZYSF_ShowBRXX00::SetFilter(const QString& condition)
{
    // Only the narrowing its opener uses is taken; the condition never becomes SQL text.
    m_noUnit = condition.simplified().compare(S("and TYDWID is null"), Qt::CaseInsensitive) == 0;
}

// The first query waits for the show, so that SetFilter and InsuredOnly, set by the opener after
// construction, already take part in it.
void TfrmZYSF_ShowBRXX00::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ui::guard(this, [this] { RefreshList(); });
    edSRM->setFocus();
}

void TfrmZYSF_ShowBRXX00::RefreshList()
{
    // The search kind handed to PickerPatients is 0 for the record number, 1 for the name and 2
    // for the case number; record number is also the fallback.
    const int kind = CKBM->isChecked() ? 1 : CKWBM->isChecked() ? 2 : 0;
    showUnitColumns(DBGrid1, m_model, PickerPatients(hisDb(), m_noUnit, InsuredOnly == u"1", kind, edSRM->text()),
                {S("BRBLH0"), S("MRN000"), S("BRXM00"), S("BRXB00"), S("BRCSRQ"), S("BRZJBH"), S("TYDWMC"), S("BRGFZH")},
                {S("病历号"), S("病案号"), S("姓名"), S("性别"), S("出生日期"), S("证件编号"), S("单位名称"), S("公费证号")});
    // With the first row selected, Enter can accept the best-placed hit without a move into the
    // list.
    if (m_model->rowCount() > 0)
        DBGrid1->selectRow(0);
}

// Returns a copy of the chosen row, or the first row when none is current. With an empty list the
// result has no columns, which is what FindPatient tests, since the dialog can be accepted with
// nothing in it.
db::Row TfrmZYSF_ShowBRXX00::currentRow() const
{
    const int r = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : 0;
    if (m_model->rows().empty())
        return db::Row();
    return m_model->rows()[r];
}

bool TfrmZYSF_ShowBRXX00::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Space accepts from the input as well as from the list, so it never reaches the search text
    // as a character.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        accept();
        return true;
    }
    // The arrow and page keys move the list selection while the focus stays in the input, so
    // typing can go on at once.
    if (watched == edSRM && (key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_PageDown || key == Qt::Key_PageUp)) {
        const int step = key == Qt::Key_Down ? 1 : key == Qt::Key_Up ? -1 : key == Qt::Key_PageDown ? 20 : -20;
        // The target row is kept within the list: from row 5 of 12, Page Down asks for 25 and gets
        // 11, Page Up asks for -15 and gets 0. With no current row, row() is -1 and Down leads to
        // 0. The inner max keeps the upper bound at 0 for an empty list, because std::clamp needs
        // its lower bound not to exceed the upper one.
        const int row = std::clamp(DBGrid1->currentIndex().row() + step, 0, std::max(0, m_model->rowCount() - 1));
        DBGrid1->selectRow(row);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- the account-patient dialog ----

TfrmMZSF_JZBRXX_EDIT00::TfrmMZSF_JZBRXX_EDIT00(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("frmMZSF_JZBRXX_EDIT00"));
    setWindowTitle(S("记账病人信息设置"));
    edICKH00 = unitLine(this, S("edICKH00"));
    // Typing does not reach this edit directly. The read-card button sets its text, and the event
    // filter hands its key presses to cards::CardEditKey.
    edICKH00->setReadOnly(true);
    btnReadCard = printing::namedButton(this, "btnReadCard", "读卡(&R)");
    btnFind = printing::namedButton(this, "btnFind", "查找(&C)");
    edBRGFZH = unitLine(this, S("edBRGFZH"));
    edKSRQ00 = new QDateEdit(this);
    edKSRQ00->setObjectName(S("edKSRQ00"));
    edJSRQ00 = new QDateEdit(this);
    edJSRQ00->setObjectName(S("edJSRQ00"));
    edBRCSRQ = new QDateEdit(this);
    edBRCSRQ->setObjectName(S("edBRCSRQ"));
    for (QDateEdit* d : {edKSRQ00, edJSRQ00, edBRCSRQ})
        d->setDisplayFormat(S("yyyy-MM-dd"));
    edJZSX00 = unitLine(this, S("edJZSX00"));
    edBRXM00 = unitLine(this, S("edBRXM00"));
    edBRXB00 = unitCombo(this, "edBRXB00", {QString(), S("男"), S("女")});
    edBRHYZK = unitCombo(this, "edBRHYZK", {QString(), S("已婚"), S("未婚")}, true);
    edBRZTQK = unitCombo(this, "edBRZTQK", {QString(), S("在职"), S("退休"), S("离休")});
    edFBMC00 = unitCombo(this, "edFBMC00", {});
    edYBMC00 = unitCombo(this, "edYBMC00", {}, true);
    edBRLBMC = unitCombo(this, "edBRLBMC", {}, true);
    edBRBLH0 = unitLine(this, S("edBRBLH0"));
    edBRZY00 = unitLine(this, S("edBRZY00"));
    edBRMZ00 = unitLine(this, S("edBRMZ00"));
    edBRZJBH = unitLine(this, S("edBRZJBH"));
    edBRDH00 = unitLine(this, S("edBRDH00"));
    edBRJTDZ = unitLine(this, S("edBRJTDZ"));
    edBRYB00 = unitLine(this, S("edBRYB00"));
    edBRLXDH = unitLine(this, S("edBRLXDH"));
    edBEIZHU = unitLine(this, S("edBEIZHU"));
    edTYDWMC = unitLine(this, S("edTYDWMC"));
    edTYDWMC->setReadOnly(true);
    // Taken only from the staff picker (Space), so number and name always belong together.
    edDBRXM0 = unitLine(this, S("edDBRXM0"));
    edDBRXM0->setReadOnly(true);
    BtnOK = printing::namedButton(this, "BtnOK", "确定(&Q)");
    BtnCancel = printing::namedButton(this, "BtnCancel", "取消(&C)");
    auto* card = new QHBoxLayout;
    card->addWidget(new QLabel(S("就诊卡号*"), this));
    card->addWidget(edICKH00);
    card->addWidget(btnReadCard);
    card->addWidget(btnFind);
    auto* grid = new QGridLayout;
    int cell = 0;
    // Lays the fields out two to a line, each as a label and an editor. Cell 0 takes row 0,
    // columns 0 and 1; cell 1 takes row 0, columns 2 and 3; cell 5 takes row 2, columns 2 and 3.
    // The order of the put calls is therefore the order on screen.
    const auto put = [&](const char* label, QWidget* w) {
        grid->addWidget(new QLabel(S(label), this), cell / 2, (cell % 2) * 2);
        grid->addWidget(w, cell / 2, (cell % 2) * 2 + 1);
        ++cell;
    };
    put("记 账 号*", edBRGFZH), put("记账上限*", edJZSX00), put("记账日期", edKSRQ00), put("至", edJSRQ00);
    put("姓    名*", edBRXM00), put("性    别*", edBRXB00), put("出生日期", edBRCSRQ), put("费别*", edFBMC00);
    put("病 历 号", edBRBLH0), put("婚姻状况", edBRHYZK), put("职业/职务", edBRZY00), put("民    族", edBRMZ00);
    put("身份证号", edBRZJBH), put("职退", edBRZTQK), put("投保类别", edYBMC00), put("病人类别", edBRLBMC);
    put("家庭电话", edBRDH00), put("家庭地址", edBRJTDZ), put("邮    编", edBRYB00), put("联系电话", edBRLXDH);
    put("籍贯", edBEIZHU), put("特约单位", edTYDWMC), put("担保人", edDBRXM0);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(S("友情提示:请输入病人的就诊卡号查询已登记的记账病人的信息!"), this));
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(card);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // OK starts disabled and is released by updateOk once the required entries are there.
    BtnOK->setEnabled(false);
    connect(BtnOK, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnOKClick(); }); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnFind, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { FindPatient(); }); });
    connect(btnReadCard, &QPushButton::clicked, this, [this] {
        ui::guard(this, [this] {
            edICKH00->setText(cards::ReadAndCheckIcCard(S("1")).cardNo);
            if (!edICKH00->text().isEmpty())
                LoadPatientByCard();
        });
    });
    // The check runs when a text field changes (the sex list alone does not run it).
    for (QLineEdit* e : {edBRGFZH, edJZSX00, edBRXM00})
        connect(e, &QLineEdit::textChanged, this, [this] { updateOk(); });
    // This fires for changes made by code as well as by the user, so SetMode and fillPatient also
    // set off the chain of dependent lists when they change the fee class.
    connect(edFBMC00, &QComboBox::currentTextChanged, this, [this] {
        ui::guard(this, [this] { feeClassChanged(); });
        updateOk();
    });
    connect(edYBMC00, &QComboBox::currentTextChanged, this, [this] { ui::guard(this, [this] { insuranceClassChanged(); }); });
    edICKH00->installEventFilter(this);
    // This has to come after all the editors exist. The search is recursive, so it also finds the
    // line edits inside editable combo boxes and date edits, which hold the focus there and
    // receive the Enter key. The card number edit is left out because it was given the filter just
    // above.
    for (QWidget* w : findChildren<QWidget*>())
        if (w != edICKH00 && (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QDateEdit*>(w)))
            w->installEventFilter(this);
}

void TfrmMZSF_JZBRXX_EDIT00::SetMode(const QString& mode)
{
    // The mode text becomes the flag the save sends: "2" for a change, "3" for a deletion and "1"
    // for anything else, which means adding.
    Flag = mode == u"修改" ? S("2") : mode == u"删除" ? S("3") : S("1");
    const bool add = Flag == u"1";
    // Looking a patient up by card or picker makes sense only while adding; in the other modes the
    // patient is fixed by the row passed to fillFromRow.
    btnFind->setVisible(add);
    btnReadCard->setVisible(add);
    if (add) {
        const QDate today = hisDb().serverNow().date();
        edKSRQ00->setDate(today);
        edJSRQ00->setDate(today);
        m_hidden[S("BRLX00")] = S("初诊");
    }
    // The account number can be typed while adding, but it is locked when an existing account is
    // changed.
    edBRGFZH->setReadOnly(Flag == u"2");
    if (Flag != u"3") {
        edFBMC00->clear();
        for (const db::Row& r : hisDb().query(S("SELECT * FROM vw_bm_brfbb0")))
            edFBMC00->addItem(r.str(u"FBMC00").trimmed());
        // Adding items to an empty combo box makes the first one current, so the selection is
        // taken back here. Otherwise a fee class nobody chose would satisfy the check in updateOk.
        edFBMC00->setCurrentIndex(-1);
    } else {
        // A deletion shows the record without letting it be altered, and the buttons stay usable
        // so that OK can confirm it. The fee class list is not loaded in this mode; fillPatient
        // adds the one class the record needs.
        for (QWidget* w : findChildren<QWidget*>())
            if (auto* e = qobject_cast<QLineEdit*>(w))
                e->setReadOnly(true);
            else if (qobject_cast<QComboBox*>(w) || qobject_cast<QDateEdit*>(w))
                w->setEnabled(false);
    }
}

// A fee class brings its insurance classes and, through the first, the patient classes.
void TfrmMZSF_JZBRXX_EDIT00::feeClassChanged()
{
    const QString fee = edFBMC00->currentText().trimmed();
    if (fee.isEmpty() || m_chaining)
        return;
    // Clearing and refilling the insurance list emits currentTextChanged, which would call
    // insuranceClassChanged for the intermediate states. The flag makes that method return at
    // once, so the patient classes are queried a single time, after the first insurance class has
    // been selected.
    m_chaining = true;
    const QStringList insurance = InsuranceClassesOfFeeClass(hisDb(), fee);
    edYBMC00->clear();
    edYBMC00->addItems(insurance);
    edYBMC00->setCurrentIndex(insurance.isEmpty() ? -1 : 0);
    const QStringList classes = AccountPatientClasses(hisDb(), fee, edYBMC00->currentText().trimmed(), true);
    edBRLBMC->clear();
    edBRLBMC->addItems(classes);
    edBRLBMC->setCurrentIndex(classes.isEmpty() ? -1 : 0);
    m_chaining = false;
}

// Handles an insurance class changed by the user or by fillPatient, leaving the insurance list
// itself alone. That combo box is editable, so typing in it also calls this for each change of the
// text. A blank fee or insurance class keeps the patient classes as they are.
void TfrmMZSF_JZBRXX_EDIT00::insuranceClassChanged()
{
    const QString fee = edFBMC00->currentText().trimmed();
    const QString insurance = edYBMC00->currentText().trimmed();
    if (fee.isEmpty() || insurance.isEmpty() || m_chaining)
        return;
    const QStringList classes = AccountPatientClasses(hisDb(), fee, insurance, false);
    edBRLBMC->clear();
    edBRLBMC->addItems(classes);
    edBRLBMC->setCurrentIndex(classes.isEmpty() ? -1 : 0);
}

// The guarantor's number and name are stored together in m_hidden, and the edit merely displays
// the name. Cancelling, or accepting without a row, keeps the earlier guarantor. The number is
// kept as text and turned back into an integer in BtnOKClick.
void TfrmMZSF_JZBRXX_EDIT00::pickGuarantor()
{
    charge::TfrmMZSF_ShowInput picker(this);
    picker.RefreshDoctors();
    if (ui::runModal(picker) != QDialog::Accepted)
        return;
    const db::Row* row = picker.currentRow();
    if (!row)
        return;
    m_hidden[S("DBRBH0")] = QString::number(row->integer(u"YGBH00"));
    m_hidden[S("DBRXM0")] = row->str(u"ZWXM00").trimmed();
    edDBRXM0->setText(m_hidden[S("DBRXM0")]);
}

// Call this before the dialog is run: BtnOKClick refuses to save while UnitId is 0.
void TfrmMZSF_JZBRXX_EDIT00::setUnit(qint64 unitId, const QString& unitName)
{
    UnitId = unitId;
    edTYDWMC->setText(unitName);
}

// Shared by the card lookup, the picker and the loading of an existing account. These rows may
// have different columns, so a missing column is read as empty text. The fee class is set before
// the insurance class, because its change refills the insurance list and would replace a value set
// earlier.
void TfrmMZSF_JZBRXX_EDIT00::fillPatient(const db::Row& r)
{
    const auto text = [&r](const char* column) { return r.has(S(column)) ? r.str(S(column)).trimmed() : QString(); };
    edBRBLH0->setText(text("BRBLH0"));
    // The fee class list is not editable, and setCurrentText ignores text such a list does not
    // contain. A class that is absent from the list, or a list left empty in deletion mode,
    // therefore gets the record's value added first.
    if (edFBMC00->findText(text("FBMC00")) < 0 && !text("FBMC00").isEmpty())
        edFBMC00->addItem(text("FBMC00"));
    edFBMC00->setCurrentText(text("FBMC00"));
    // A patient record without a number must not wipe out one that has already been typed for the
    // new account.
    if (!text("BRGFZH").isEmpty())
        edBRGFZH->setText(text("BRGFZH"));
    edBRXM00->setText(text("BRXM00"));
    edBRXB00->setCurrentText(text("BRXB00"));
    edBRCSRQ->setDate(ymdDate(text("BRCSRQ")));
    edBRHYZK->setCurrentText(text("BRHYZK"));
    edBRZY00->setText(text("BRZY00"));
    edBRMZ00->setText(text("BRMZ00"));
    edBRZJBH->setText(text("BRZJBH"));
    edBRZTQK->setCurrentText(text("BRZTQK"));
    edBRDH00->setText(text("BRDH00"));
    edBRJTDZ->setText(text("BRJTDZ"));
    edBRYB00->setText(text("BRYB00"));
    edBRLXDH->setText(text("BRLXDH"));
    edYBMC00->setCurrentText(text("YBMC00"));
    // These values have no editor in the dialog. They are kept aside so that BtnOKClick can send
    // them back with the save instead of sending them blank.
    for (const char* hidden : {"MRN000", "BRLX00", "BRLXXM", "BRLXGX", "BRLXDZ"})
        m_hidden[S(hidden)] = text(hidden);
    // "初诊" and "复诊" stay as the record has them.
    if (m_hidden[S("BRLX00")].isEmpty())
        m_hidden[S("BRLX00")] = S("初诊");
    // The presence of the column decides and not its content: a row with an empty BEIZHU shows an
    // empty field and does not fall back to JG0000.
    edBEIZHU->setText(r.has(u"BEIZHU") ? text("BEIZHU") : text("JG0000"));
}

// Loads an existing account: the two ids first, then the personal data through fillPatient, then
// the values of the account itself. Unlike fillPatient, it sets the account number even when that
// is blank. The limit is shown with two decimals, so 1500 appears as 1500.00.
void TfrmMZSF_JZBRXX_EDIT00::fillFromRow(const db::Row& row)
{
    AccountPatientId = row.integer(u"JZBRID");
    PatientId = row.integer(u"BRID00");
    fillPatient(row);
    edBRGFZH->setText(row.str(u"BRGFZH").trimmed());
    edKSRQ00->setDate(ymdDate(row.str(u"KSRQ00")));
    edJSRQ00->setDate(ymdDate(row.str(u"JSRQ00")));
    edJZSX00->setText(row.money(u"JZSX00").toString(2));
    for (const char* hidden : {"DBRBH0", "DBRXM0", "GX0000", "BZ0000"})
        m_hidden[S(hidden)] = row.str(S(hidden)).trimmed();
    edDBRXM0->setText(m_hidden[S("DBRXM0")]);
    updateOk();
}

// Fills the dialog from the first row found for the card. An unknown card leaves the entries
// alone, so the patient can be typed in by hand. A patient who already has a unit is refused with
// that unit's name and nothing is filled in.
void TfrmMZSF_JZBRXX_EDIT00::LoadPatientByCard()
{
    const db::ResultSet rows = AccountPatientByCard(hisDb(), edICKH00->text().trimmed());
    if (rows.empty()) {
        ui::message(this, S("提示"), S("系统查找不到该持卡病人的信息,请重新输入卡号查询或直接输入该病人的基本信息进行登记!"),
                    ui::Icon::Information);
        edICKH00->setFocus();
        return;
    }
    if (!rows[0].isNull(u"TYDWID")) {
        ui::message(this, S("提示"), S("该持卡病人已拥有对应的特约单位!特约单位名称: ") + rows[0].str(u"TYDWMC").trimmed(),
                    ui::Icon::Information);
        return;
    }
    PatientId = rows[0].integer(u"BRID00");
    fillPatient(rows[0]);
    updateOk();
}

void TfrmMZSF_JZBRXX_EDIT00::FindPatient()
{
    TfrmZYSF_ShowBRXX00 picker(this);
    picker.SetFilter(S(" and  TYDWID is  null  "));
    if (ui::runModal(picker) != QDialog::Accepted)
        return;
    const db::Row chosen = picker.currentRow();
    // OK on an empty list chooses nobody.
    if (chosen.columnCount() == 0)
        return;
    PatientId = chosen.integer(u"BRID00");
    // The picker supplies just the id; the record is read again by that id and the dialog is
    // filled from the result.
    const db::ResultSet rows = AccountPatientById(hisDb(), PatientId);
    if (!rows.empty())
        fillPatient(rows[0]);
    // The account number is the next thing to enter, and with its text selected the first key
    // typed replaces the old number.
    edBRGFZH->setFocus();
    edBRGFZH->selectAll();
    updateOk();
}

// OK needs the account number, fee class, name, sex and limit. A card number is not demanded,
// since a patient may be registered without a lookup. Whether the limit is a number is tested
// later, in BtnOKClick.
void TfrmMZSF_JZBRXX_EDIT00::updateOk()
{
    BtnOK->setEnabled(!edBRGFZH->text().isEmpty() && !edFBMC00->currentText().isEmpty() && !edBRXM00->text().isEmpty()
                      && !edBRXB00->currentText().isEmpty() && !edJZSX00->text().isEmpty());
}

void TfrmMZSF_JZBRXX_EDIT00::BtnOKClick()
{
    if (UnitId == 0) {
        ui::message(this, S("提示"), S("非法操作,系统无法找到该特约单位的唯一号,请稍侯再试!"), ui::Icon::Information);
        return;
    }
    // typedAmount gives no value when the text is not an amount. The user is then sent back to the
    // field, and nothing has been written yet.
    const std::optional<Money> limit = typedAmount(edJZSX00->text().trimmed());
    if (!limit) {
        ui::message(this, S("提示"), S("您所输入的不是数值，请重新输入！"), ui::Icon::Information);
        edJZSX00->setFocus();
        return;
    }
    // A blank record or case number is sent as "0", and other text is sent trimmed: "  " becomes
    // "0" and " 123 " becomes "123".
    const auto orZero = [](const QString& t) { return t.trimmed().isEmpty() ? S("0") : t.trimmed(); };
    const QString type = m_hidden[S("BRLX00")].trimmed().isEmpty() ? S("普通病人") : m_hidden[S("BRLX00")];
    // Without a guarantor a default-constructed db::Value is sent and not the number 0; a stored
    // "1024" goes out as the integer 1024.
    const QString guarantor = m_hidden[S("DBRBH0")].trimmed();
    // One parameter set serves adding, changing and deleting, with Flag in AS_CZBZ00 telling them
    // apart. The keys must match what SaveAccountPatient expects, and they do not always resemble
    // the editor: AS_YBZXMC carries the text of edYBMC00. Dates go out as eight digits, the form
    // ymdDate reads back.
    std::map<QString, db::Value> v{
        {S("AD_JZBRID"), AccountPatientId},
        {S("AD_BRID00"), PatientId},
        {S("AS_BRBLH0"), orZero(edBRBLH0->text())},
        {S("AS_MRN000"), orZero(m_hidden[S("MRN000")])},
        {S("AS_BRGFZH"), edBRGFZH->text()},
        {S("AS_KSRQ00"), edKSRQ00->date().toString(S("yyyyMMdd"))},
        {S("AS_JSRQ00"), edJSRQ00->date().toString(S("yyyyMMdd"))},
        {S("AD_JZSX00"), *limit},
        {S("AD_DBRBH0"), guarantor.isEmpty() ? db::Value() : db::Value(guarantor.toLongLong())},
        {S("AS_DBRXM0"), m_hidden[S("DBRXM0")]},
        {S("AS_GX0000"), m_hidden[S("GX0000")]},
        {S("AS_BZ0000"), m_hidden[S("BZ0000")]},
        {S("AS_BRXM00"), edBRXM00->text()},
        {S("AS_BRXB00"), edBRXB00->currentText()},
        {S("AS_BRCSRQ"), edBRCSRQ->date().toString(S("yyyyMMdd"))},
        {S("AS_BRHYZK"), edBRHYZK->currentText()},
        {S("AS_BRZY00"), edBRZY00->text()},
        {S("AS_BRMZ00"), edBRMZ00->text()},
        {S("AS_BRZJBH"), edBRZJBH->text()},
        {S("AS_FBMC00"), edFBMC00->currentText()},
        {S("AS_BRDH00"), edBRDH00->text()},
        {S("AS_BRJTDZ"), edBRJTDZ->text()},
        {S("AS_BRYB00"), edBRYB00->text()},
        {S("AD_TYDWID"), UnitId},
        {S("AS_TYDWMC"), edTYDWMC->text()},
        {S("AS_BRLXGX"), m_hidden[S("BRLXGX")]},
        {S("AS_BRLXXM"), m_hidden[S("BRLXXM")]},
        {S("AS_BRLXDZ"), m_hidden[S("BRLXDZ")]},
        {S("AS_BRLXDH"), edBRLXDH->text()},
        {S("AS_BRZTQK"), edBRZTQK->currentText()},
        {S("AS_BRLX00"), type},
        {S("AS_YBZXMC"), edYBMC00->currentText()},
        {S("AS_BRLBMC"), edBRLBMC->currentText()},
        {S("AS_BEIZHU"), edBEIZHU->text()},
        {S("AD_CZY000"), session::gOperatorId},
        {S("AS_CZYXM0"), session::gOperatorName},
        {S("AS_CZBZ00"), Flag}};
    EditOutcome out;
    try {
        // A save can fail in two ways: by an exception, reported with its text as the detail, or
        // by an outcome that is not ok, which brings its own message. Neither reaches accept(), so
        // the opener does not reload.
        out = SaveAccountPatient(hisDb(), v);
    } catch (const std::exception& e) {
        ui::ShowMessageForm(S("非法操作"), S("记账病人信息设置出现未知的错误,请稍候再试!"), QString::fromUtf8(e.what()));
        return;
    }
    // A refused save leaves the dialog open with the entries.
    if (!out.ok()) {
        ui::ShowMessageForm(S("操作失败"), out.message, out.detail);
        return;
    }
    accept();
}

bool TfrmMZSF_JZBRXX_EDIT00::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    // The guarantor edit is read-only, so Space is free to open the staff picker. In deletion mode
    // the key does nothing special.
    if (watched == edDBRXM0 && key == Qt::Key_Space && Flag != u"3") {
        ui::guard(this, [this] { pickGuarantor(); });
        return true;
    }
    if (watched == edICKH00) {
        bool handled = false;
        ui::guard(this, [&] {
            if (cards::CardEditKey(edICKH00, key)) {
                // Set before the lookup, so the key counts as used even if LoadPatientByCard
                // throws inside the guard. Keys that CardEditKey declines are returned as
                // unhandled and go on to the edit.
                handled = true;
                if (!edICKH00->text().isEmpty())
                    LoadPatientByCard();
            }
        });
        return handled;
    }
    // Enter moves to the next field and is consumed here, so it does not press a default button of
    // the dialog halfway through the entry.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        focusNextChild();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- the unit dialog ----

namespace {
// The first text of each pair does four jobs: key in `edits`, ending of the editor's object name,
// column read by fillFromRow and field name passed to the save. A new pair therefore needs a
// column of that name in the unit query and in the save. The second text is the label.
const char* const UnitEditFields[][2] = {{"DWBH00", "单位编号*"}, {"DWMC00", "单位名称*"}, {"DWQC00", "单位全称*"}, {"PY0000", "拼音编码"},
                                         {"WB0000", "五笔编码"},  {"DWZH00", "银行账号"},  {"KHYH00", "开户银行"},  {"DWBXLX", "保险类型"},
                                         {"DWBXBH", "单位代码*"}, {"DWQX00", "区县代码"},  {"DWFR00", "单位法人"},  {"DWDH00", "电    话"},
                                         {"DWDZ00", "单位地址"},  {"DWYB00", "邮    编"},  {"DWBZ00", "备    注"}};
}

TfrmMZSF_TYDW00_Edit::TfrmMZSF_TYDW00_Edit(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("frmMZSF_TYDW00_Edit"));
    auto* grid = new QGridLayout;
    int i = 0;
    for (const auto& f : UnitEditFields) {
        QLineEdit* e = unitLine(this, S("ed") + S(f[0]));
        edits[S(f[0])] = e;
        grid->addWidget(new QLabel(S(f[1]), this), i / 2, (i % 2) * 2);
        grid->addWidget(e, i / 2, (i % 2) * 2 + 1);
        ++i;
        // updateOk uses BtnOK, the kind list and several entries of `edits`, none of which need
        // exist yet at this point. No text may be set in this constructor before they have all
        // been created.
        connect(e, &QLineEdit::textChanged, this, [this] { updateOk(); });
        e->installEventFilter(this);
    }
    edDWZL00 = unitCombo(this, "edDWZL00", {QString(), S("行政"), S("事业")});
    edDWQYRQ = new QDateEdit(this);
    edDWQYRQ->setObjectName(S("edDWQYRQ"));
    edDWQYRQ->setDisplayFormat(S("yyyy-MM-dd"));
    // Continues the numbering of the loop. Its 15 fields leave i at 15, so the kind goes to row 7,
    // columns 2 and 3, and the start date to row 8, columns 0 and 1.
    grid->addWidget(new QLabel(S("单位种类*"), this), i / 2, (i % 2) * 2);
    grid->addWidget(edDWZL00, i / 2, (i % 2) * 2 + 1);
    ++i;
    grid->addWidget(new QLabel(S("启用日期"), this), i / 2, (i % 2) * 2);
    grid->addWidget(edDWQYRQ, i / 2, (i % 2) * 2 + 1);
    BtnOK = printing::namedButton(this, "BtnOK", "确定(&Q)");
    BtnCancel = printing::namedButton(this, "BtnCancel", "取消(&C)");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    connect(edDWZL00, &QComboBox::currentTextChanged, this, [this] { updateOk(); });
    connect(BtnOK, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { SaveUnit(); }); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    edDWZL00->installEventFilter(this);
    // All the fields are empty here, so this call leaves OK disabled.
    updateOk();
}

void TfrmMZSF_TYDW00_Edit::SetMode(const QString& mode)
{
    const bool readOnly = mode == u"删除" || mode == u"查询";
    // Flag tells the save what to do: "1" adds, "2" changes and "3" deletes. Any other mode gives
    // "0", used for viewing. Deleting and viewing both lock the fields, but deleting keeps OK so
    // that it can be confirmed.
    Flag = mode == u"添加" ? S("1") : mode == u"修改" ? S("2") : mode == u"删除" ? S("3") : S("0");
    setWindowTitle(mode == u"添加"   ? S("添加新的特约单位")
                   : mode == u"修改" ? S("修改特约单位的属性")
                   : mode == u"删除" ? S("删除该特约单位")
                                     : S("显示该特约单位的详细信息"));
    for (auto& [name, e] : edits)
        e->setReadOnly(readOnly);
    edDWZL00->setEnabled(!readOnly);
    edDWQYRQ->setEnabled(!readOnly);
    // A new unit has the id 0 and starts today by the server's clock. In the other modes both
    // values come from fillFromRow.
    if (mode == u"添加") {
        UnitId = 0;
        edDWQYRQ->setDate(hisDb().serverNow().date());
    }
    if (mode == u"查询") {
        BtnOK->setVisible(false);
        BtnCancel->setText(S("退出(&X)"));
    }
}

// Setting the texts emits textChanged, so updateOk runs along the way and OK ends up matching the
// loaded record. A start date that is blank or not a valid yyyyMMdd date is shown as the server's
// current date.
void TfrmMZSF_TYDW00_Edit::fillFromRow(const db::Row& row)
{
    UnitId = row.integer(u"DWID00");
    for (auto& [name, e] : edits)
        e->setText(row.str(name).trimmed());
    edDWZL00->setCurrentText(row.str(u"DWZL00").trimmed());
    const QDate start = QDate::fromString(row.str(u"DWQYRQ").trimmed(), S("yyyyMMdd"));
    edDWQYRQ->setDate(start.isValid() ? start : hisDb().serverNow().date());
}

// Tests the five fields whose labels carry an asterisk. For the unit code and the kind, spaces
// alone do not count as an entry.
void TfrmMZSF_TYDW00_Edit::updateOk()
{
    BtnOK->setEnabled(!edits[S("DWBH00")]->text().isEmpty() && !edits[S("DWMC00")]->text().isEmpty()
                      && !edits[S("DWQC00")]->text().isEmpty() && !edits[S("DWBXBH")]->text().trimmed().isEmpty()
                      && !edDWZL00->currentText().trimmed().isEmpty());
}

void TfrmMZSF_TYDW00_Edit::SaveUnit()
{
    // The fields are collected by column name, the keys being those of `edits` plus the kind and
    // the start date, which have editors of their own.
    std::map<QString, QString> fields;
    for (auto& [name, e] : edits)
        fields[name] = e->text();
    fields[S("DWZL00")] = edDWZL00->currentText();
    fields[S("DWQYRQ")] = edDWQYRQ->date().toString(S("yyyyMMdd"));
    // A refused save keeps the dialog open with the entries, so nothing typed is lost.
    try {
        // The qualification is needed: inside this class the plain name SaveUnit finds the member
        // function and hides the free one in the namespace.
        const EditOutcome out = accounts::SaveUnit(hisDb(), Flag, UnitId, fields);
        if (!out.ok()) {
            ui::ShowMessageForm(S("操作失败"), out.message, out.detail);
            return;
        }
    } catch (const std::exception& e) {
        ui::ShowMessageForm(S("操作失败"), S("系统操作失败!"), QString::fromUtf8(e.what()));
        return;
    }
    accept();
}

bool TfrmMZSF_TYDW00_Edit::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the unit name fills in the two input codes when at least one is blank, and then
    // writes both. With both already present they are left alone. A read-only name, as in viewing
    // and deleting, triggers nothing. The event is still passed on, so the edit handles its own
    // loss of focus.
    if (event->type() == QEvent::FocusOut && watched == edits[S("DWMC00")]) {
        QLineEdit* name = edits[S("DWMC00")];
        if (!name->text().trimmed().isEmpty() && !name->isReadOnly()
            && (edits[S("PY0000")]->text().trimmed().isEmpty() || edits[S("WB0000")]->text().trimmed().isEmpty()))
            ui::guard(this, [&] {
                const auto [py, wb] = NameInitials(hisDb(), name->text().trimmed());
                edits[S("PY0000")]->setText(py);
                edits[S("WB0000")]->setText(wb);
            });
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- the management window ----

TfrmMZSF_TYDW00::TfrmMZSF_TYDW00(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_TYDW00"));
    setWindowTitle(S("特约单位管理"));
    // The window deletes itself when closed, so it has to be created with new and must not be used
    // after close().
    setAttribute(Qt::WA_DeleteOnClose);
    edDWBH00 = unitLine(this, S("edDWBH00"));
    edDWMC00 = unitLine(this, S("edDWMC00"));
    edYHZH00 = unitLine(this, S("edYHZH00"));
    BitBtn1 = printing::namedButton(this, "BitBtn1", "查询(&U)");
    BitBtn2 = printing::namedButton(this, "BitBtn2", "退出(&X)");
    CKZY = new QCheckBox(S("在用(&Z)"), this);
    CKZY->setObjectName(S("CKZY"));
    CKZY->setChecked(true);
    ckTY = new QCheckBox(S("显示停用(&T)"), this);
    ckTY->setObjectName(S("ckTY"));
    btnDetail = printing::namedButton(this, "btnDetail", "显示详细信息(&O)");
    btnAdd = printing::namedButton(this, "btnAdd", "添加(&A)");
    btnEdit = printing::namedButton(this, "btnEdit", "修改(&E)");
    btnDel = printing::namedButton(this, "btnDel", "停用(&D)");
    btnQY = printing::namedButton(this, "btnQY", "启用(&Q)");
    DBGrid1 = unitGrid(this, "DBGrid1");
    m_units = new UnitRowsModel(this);
    DBGrid1->setModel(m_units);
    // The patient controls are children of this panel, so showEvent can hide or show them all
    // together.
    patientPanel = new QWidget(this);
    patientPanel->setObjectName(S("Panel2"));
    btnAdd_1 = printing::namedButton(patientPanel, "btnAdd_1", "添加(&A)");
    btnEdit_1 = printing::namedButton(patientPanel, "btnEdit_1", "修改(&E)");
    btnDel_1 = printing::namedButton(patientPanel, "btnDel_1", "删除(&D)");
    ckShowInUse = new QCheckBox(S("显示有效的记账人员(&C)"), patientPanel);
    ckShowInUse->setObjectName(S("ckShowInUse"));
    ckShowInUse->setChecked(true);
    DBGrid2 = unitGrid(patientPanel, "DBGrid2");
    m_patients = new UnitRowsModel(this);
    DBGrid2->setModel(m_patients);
    // A double-click asks a condition for the patients' column under the cursor.
    DBGrid2Filter = new printing::TDbGridEhFilter(*DBGrid2);
    auto* search = new QHBoxLayout;
    for (auto [label, edit] : {std::pair{"单位编号", edDWBH00}, {"单位名称", edDWMC00}, {"银行账号", edYHZH00}}) {
        search->addWidget(new QLabel(S(label), this));
        search->addWidget(edit);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{BitBtn1, CKZY, ckTY, BitBtn2})
        search->addWidget(w);
    auto* unitButtons = new QHBoxLayout;
    for (QPushButton* b : {btnDetail, btnAdd, btnEdit, btnDel, btnQY})
        unitButtons->addWidget(b);
    auto* patientLayout = new QVBoxLayout(patientPanel);
    auto* patientBar = new QHBoxLayout;
    patientBar->addWidget(new QLabel(S("记账人员列表:"), patientPanel));
    patientBar->addStretch();
    for (QWidget* w : std::initializer_list<QWidget*>{ckShowInUse, btnAdd_1, btnEdit_1, btnDel_1})
        patientBar->addWidget(w);
    patientLayout->addLayout(patientBar);
    patientLayout->addWidget(DBGrid2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(search);
    layout->addWidget(DBGrid1);
    layout->addLayout(unitButtons);
    layout->addWidget(patientPanel);

    // Wraps an action in ui::guard for use as a slot. The resulting lambda takes no arguments, so
    // it can be connected to clicked, toggled, doubleClicked and currentRowChanged alike, and the
    // action is copied into it because it outlives this constructor.
    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connect(BitBtn1, &QPushButton::clicked, this, guarded([this] { QueryUnits(); }));
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
    connect(CKZY, &QCheckBox::toggled, this, guarded([this] { QueryUnits(); }));
    connect(ckTY, &QCheckBox::toggled, this, guarded([this] { QueryUnits(); }));
    connect(btnDetail, &QPushButton::clicked, this, guarded([this] { openUnitDialog(S("查询")); }));
    connect(DBGrid1, &QTableView::doubleClicked, this, guarded([this] { openUnitDialog(S("查询")); }));
    connect(btnAdd, &QPushButton::clicked, this, guarded([this] { openUnitDialog(S("添加")); }));
    connect(btnEdit, &QPushButton::clicked, this, guarded([this] { openUnitDialog(S("修改")); }));
    connect(btnDel, &QPushButton::clicked, this, guarded([this] { openUnitDialog(S("删除")); }));
    // The query is run again after reactivation so that the row's colour and the buttons follow
    // the new state. The id is read from the row first, since the query replaces the rows the
    // pointer refers to.
    connect(btnQY, &QPushButton::clicked, this, guarded([this] {
                if (const db::Row* u = currentUnit()) {
                    ReactivateUnit(hisDb(), u->integer(u"DWID00"));
                    QueryUnits();
                }
            }));
    connect(btnAdd_1, &QPushButton::clicked, this, guarded([this] { openPatientDialog(S("添加")); }));
    connect(btnEdit_1, &QPushButton::clicked, this, guarded([this] { openPatientDialog(S("修改")); }));
    connect(btnDel_1, &QPushButton::clicked, this, guarded([this] { openPatientDialog(S("删除")); }));
    connect(ckShowInUse, &QCheckBox::toggled, this, guarded([this] { LoadUnitPatients(); }));
    // This must follow setModel, which gives the view a new selection model; a connection made
    // earlier would be to the old one.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, guarded([this] {
                LoadUnitPatients();
                updateButtons();
            }));
    // The event filter takes any watched object other than DBGrid1 for a QLineEdit, so only line
    // edits may be added to this list.
    for (QLineEdit* e : {edDWBH00, edDWMC00, edYHZH00})
        e->installEventFilter(this);
    DBGrid1->installEventFilter(this);
    updateButtons();
}

void TfrmMZSF_TYDW00::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window can be shown repeatedly, for example after being minimised; the setup below is
    // meant for the first time.
    if (m_shown)
        return;
    m_shown = true;
    // The Guangzhou invoice sites keep no account patients.
    patientPanel->setVisible(session::chargeParameters.invoicePaper.invoiceTypeFlag != u"2");
    edDWBH00->setFocus();
}

void TfrmMZSF_TYDW00::closeEvent(QCloseEvent* event)
{
    DBGrid2Filter->ClearFilter();
    QWidget::closeEvent(event);
}

// Returns a pointer into the model's rows, or null when no row is current. It is valid until the
// next setRows, so callers read what they need from it before they query again.
const db::Row* TfrmMZSF_TYDW00::currentUnit() const
{
    const QModelIndex i = DBGrid1->currentIndex();
    if (!i.isValid() || i.row() >= m_units->rows().size())
        return nullptr;
    return &m_units->rows()[i.row()];
}

// Unit actions need at least one unit, and so does adding a patient, who must belong to one.
// Adding a unit stays possible with an empty list. Reactivation is offered only for a current unit
// whose SFYX00 is not "Y", the rows drawn in red.
void TfrmMZSF_TYDW00::updateButtons()
{
    const bool any = m_units->rowCount() > 0;
    for (QPushButton* b : {btnDetail, btnEdit, btnDel, btnAdd_1})
        b->setEnabled(any);
    const db::Row* u = currentUnit();
    btnQY->setEnabled(u && u->str(u"SFYX00").trimmed() != u"Y");
    btnEdit_1->setEnabled(m_patients->rowCount() > 0);
    btnDel_1->setEnabled(m_patients->rowCount() > 0);
}

void TfrmMZSF_TYDW00::QueryUnits()
{
    // Qualified for the same reason as the save in the unit dialog: the member function of this
    // name hides the free one.
    const db::ResultSet rows = accounts::QueryUnits(hisDb(), {CKZY->isChecked(), ckTY->isChecked(), edDWBH00->text(), edDWMC00->text(),
                                                              edYHZH00->text()});
    showUnitColumns(DBGrid1, m_units, rows,
                {S("DWBH00"), S("DWBXBH"), S("DWMC00"), S("DWQC00"), S("DWZL00"), S("JZXE00"), S("JZKYJE"), S("KHYH00"), S("DWZH00"),
                 S("DWFR00"), S("DWDH00"), S("DWBXLX"), S("DWQX00"), S("DWDZ00"), S("DWYB00"), S("DWBZ00"), S("DWQYRQ"), S("DWTZRQ"),
                 S("CZYXM0"), S("CZRQ00")},
                {S("单位编号"), S("单位代码"), S("单位名称"), S("单位全称"), S("单位种类"), S("记账限额"), S("已用金额"), S("开户银行"),
                 S("银行账号"), S("单位法人"), S("电话"), S("保险类型"), S("区县码"), S("地址"), S("邮编"), S("单位备注"), S("启用日期"),
                 S("停止日期"), S("操作员"), S("操作日期")});
    if (rows.empty()) {
        // Without a unit there is nobody to list, so the patients of the previous result are
        // removed before the message appears.
        m_patients->setRows(db::ResultSet());
        updateButtons();
        ui::message(this, S("提示"), S("查找不到满足条件的特约单位的信息!"), ui::Icon::Question);
        edDWBH00->setFocus();
        return;
    }
    DBGrid1->selectRow(0);
    // Selecting row 0 emits currentRowChanged only when the current row really changes, so the
    // patients are loaded explicitly and match the new first unit in either case.
    LoadUnitPatients();
    updateButtons();
    DBGrid1->setFocus();
}

// Reloads the patients of the current unit, limited by the "valid only" box. It runs after a
// change of unit, a toggle of that box, a unit query and an accepted patient dialog.
void TfrmMZSF_TYDW00::LoadUnitPatients()
{
    // Another unit's patients start without the conditions set on this one's.
    DBGrid2Filter->ClearFilter();
    const db::Row* u = currentUnit();
    if (!u)
        return;
    showUnitColumns(DBGrid2, m_patients, UnitPatients(hisDb(), u->integer(u"DWID00"), ckShowInUse->isChecked()),
                {S("BRGFZH"), S("KSRQ00"), S("JSRQ00"), S("JZSX00"), S("BRXM00"), S("BRXB00"), S("BRCSRQ"), S("BRBLH0"), S("BRMZ00"),
                 S("BRZJLX"), S("BRZJBH"), S("BEIZHU"), S("BRZY00"), S("BRZTQK"), S("YBMC00"), S("FBMC00")},
                {S("记账号"), S("记账开始日期"), S("记账结束日期"), S("记账限额"), S("姓名"), S("性别"), S("出生日期"), S("病历号"),
                 S("民族"), S("证件类型"), S("证件号"), S("籍贯"), S("职业/职务"), S("职退情况"), S("投保类别"), S("费别")});
    if (m_patients->rowCount() > 0)
        DBGrid2->selectRow(0);
    updateButtons();
}

void TfrmMZSF_TYDW00::openUnitDialog(const QString& mode)
{
    TfrmMZSF_TYDW00_Edit dialog(this);
    // The mode comes first and the row second: SetMode sets up the dialog, and fillFromRow then
    // supplies the id and the values. Without a current unit the method returns before the dialog
    // appears.
    dialog.SetMode(mode);
    if (mode != u"添加") {
        const db::Row* u = currentUnit();
        if (!u)
            return;
        dialog.fillFromRow(*u);
    }
    // Accepted means that something was saved. Viewing has no visible OK and ends in reject, so it
    // does not cause a new query.
    if (ui::runModal(dialog) == QDialog::Accepted)
        QueryUnits();
}

void TfrmMZSF_TYDW00::openPatientDialog(const QString& mode)
{
    const db::Row* u = currentUnit();
    if (!u)
        return;
    TfrmMZSF_JZBRXX_EDIT00 dialog(this);
    // SetMode must come before fillFromRow, because it empties the fee class list and, when
    // adding, sets default dates. The unit is passed in every mode, since the save is refused
    // without its id.
    dialog.SetMode(mode);
    dialog.setUnit(u->integer(u"DWID00"), u->str(u"DWMC00").trimmed());
    if (mode == u"添加") {
        dialog.setWindowTitle(dialog.windowTitle() + S(" [") + u->str(u"DWMC00").trimmed() + S("]"));
    } else {
        // Changing and deleting work on the current patient row; without one the dialog is not
        // shown.
        const QModelIndex i = DBGrid2->currentIndex();
        if (!i.isValid())
            return;
        dialog.fillFromRow(m_patients->rows()[i.row()]);
    }
    // Only the patient list is read again, so the unit selection stays where it is.
    if (ui::runModal(dialog) == QDialog::Accepted)
        LoadUnitPatients();
}

bool TfrmMZSF_TYDW00::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return QWidget::eventFilter(watched, event);
    // Enter in the unit list leads back to the first search field, ready for another search.
    if (watched == DBGrid1) {
        edDWBH00->setFocus();
        return true;
    }
    auto* edit = static_cast<QLineEdit*>(watched);
    // Enter in a search field that has text runs the query, which uses all three fields. In a
    // blank field it moves on instead: unit number to name, name to bank account, bank account
    // back to number.
    if (!edit->text().trimmed().isEmpty()) {
        ui::guard(this, [this] { QueryUnits(); });
        return true;
    }
    (edit == edDWBH00 ? edDWMC00 : edit == edDWMC00 ? edYHZH00 : edDWBH00)->setFocus();
    return true;
}

} // namespace his::accounts
