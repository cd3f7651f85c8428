/*
 * Lists the registration surcharges that match three filters, prints them, and edits one
 * definition at a time in a modal dialog. The list window gets its SQL from surchargeListQuery()
 * and shows the rows in a ListModel; the selected row is copied field by field into
 * TfrmMZSF_GHFJF0_EDIT00. That dialog keeps the ids behind the visible names in hidden line edits
 * and hands the whole form to saveSurcharge() on OK. The mode texts 添加, 修改 and 删除 travel from the
 * buttons through EditClick() to SetMode(), which turns them into the Flag that the save receives.
 */
#include "TfrmMZSF_GHFJF0.h"

#include "printing/ui/GridFilter.h"
#include "platform/db/Connection.h"

#include "charge/ui/FeePickers.h"
#include "platform/core/Text.h"
#include "platform/ui/Dialogs.h"
#include "registration/engine/Surcharges.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace his::registration {

namespace {

QComboBox* makeCombo(QWidget* parent, const char* name, bool editable)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(S(name));
    c->setEditable(editable);
    return c;
}

// Clears the box first, so repeated calls do not pile up duplicates. Qt makes the first entry
// added to an empty box the current one, so callers set their own text or index after this call.
void fillClasses(QComboBox* box)
{
    box->clear();
    for (const db::Row& r : hisDb().query(S("SELECT * FROM VW_BM_GHLBB0")))
        box->addItem(r.str(u"LBMC00"));
}

// Decides whether a key press should open a look-up instead of reaching the edit. Space and any
// single letter do: "k" gives true, while "7", Backspace and Enter give false. Shift is not
// excluded, so capitals work too.
bool isPickKey(const QKeyEvent& key)
{
    // Alt and Ctrl keys are the window's shortcuts, not a search.
    if (key.modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))
        return false;
    const QString text = key.text();
    return key.key() == Qt::Key_Space || (text.size() == 1 && text.at(0).isLetter());
}
} // namespace

TfrmMZSF_GHFJF0::TfrmMZSF_GHFJF0(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_GHFJF0"));
    setWindowTitle(S("门诊挂号附加费"));
    auto* layout = new QVBoxLayout(this);

    auto* filters = new QGroupBox(S("查询(&S)"), this);
    auto* filterRow = new QHBoxLayout(filters);
    edBRLBMC = makeCombo(filters, "edBRLBMC", true);
    edBRLBMC->addItems({QString(), S("初诊"), S("复诊")});
    edLBMC00 = makeCombo(filters, "edLBMC00", true);
    edBMMC00 = makeLine(filters, "edBMMC00");
    for (const auto& [caption, control] : {std::pair<const char*, QWidget*>{"初复诊", edBRLBMC}, {"挂号类别", edLBMC00}, {"挂号科室", edBMMC00}}) {
        filterRow->addWidget(new QLabel(S(caption), filters));
        filterRow->addWidget(control);
    }
    layout->addWidget(filters);

    btnQuery = makeButton(this, "btnQuery", "查询(&R)");
    btnExit = makeButton(this, "btnExit", "退出(&X)");
    btnAdd = makeButton(this, "btnAdd", "增加(&A)");
    btnEdit = makeButton(this, "btnEdit", "修改(&E)");
    btnDelete = makeButton(this, "btnDelete", "删除(&D)");
    btnPrint = makeButton(this, "btnPrint", "打印(&P)");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnQuery, btnExit, btnAdd, btnEdit, btnDelete, btnPrint})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    model = new ListModel({{S("BRLBMC"), S("初复诊")}, {S("LBMC00"), S("挂号类别")}, {S("BMMC00"), S("挂号科室")},
                           {S("XMMC00"), S("附加项目")}, {S("SFJE00"), S("附加费")}},
                          this);
    // The grid, its filter and printList() work on this one model, so the model has to be created
    // before them.
    DBGrid1 = makeGrid(this, "DBGrid1", model);
    new printing::TDbGridEhFilter(*DBGrid1);   // column filters by double-click
    layout->addWidget(DBGrid1);
    auto* status = new QStatusBar(this);
    status->showMessage(S("同一初复诊、挂号类别、挂号科室可以有多个附加项目"));
    layout->addWidget(status);

    connect(btnQuery, &QPushButton::clicked, this, &TfrmMZSF_GHFJF0::QueryClick);
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    // The mode text must match SetMode() exactly, because it is compared there as a string and
    // also shown in the dialog title.
    connect(btnAdd, &QPushButton::clicked, this, [this] { EditClick(S("添加")); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { EditClick(S("修改")); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { EditClick(S("删除")); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { printList(this, *DBGrid1, windowTitle()); });
    edBMMC00->installEventFilter(this);
    enterMovesOn(this);
    // The model is still empty here, so Edit, Delete and Print start disabled until a query brings
    // rows.
    enableByRows();
}

// Reloads the classes whenever the window is shown, so new ones appear without reopening the
// program. This also resets the class filter. The blank entry goes in after the fill, which had
// made the first class current, so index 0 has to be chosen explicitly to start without a class.
void TfrmMZSF_GHFJF0::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    fillClasses(edLBMC00);
    edLBMC00->insertItem(0, QString());
    edLBMC00->setCurrentIndex(0);
}

void TfrmMZSF_GHFJF0::enableByRows()
{
    const bool any = model->rowCount() > 0;
    for (QPushButton* b : {btnEdit, btnDelete, btnPrint})
        b->setEnabled(any);
}

// The filters are passed as the texts in the boxes, typed or picked. The buttons are updated last
// because enableByRows() counts the rows just loaded.
void TfrmMZSF_GHFJF0::QueryClick()
{
    const auto [sql, params] =
        surchargeListQuery({edBRLBMC->currentText(), edLBMC00->currentText(), edBMMC00->text()});
    model->show(hisDb().query(sql, params));
    selectRow(*DBGrid1, 0);
    enableByRows();
}

void TfrmMZSF_GHFJF0::EditClick(const QString& mode)
{
    TfrmMZSF_GHFJF0_EDIT00 dialog(this);
    // SetMode() has to come before the row is copied: for 修改 it refills the class box, which would
    // wipe a class name set earlier.
    dialog.SetMode(mode);
    if (mode != u"添加") {
        // Changing and deleting need a selected row; without one the dialog is dropped before it
        // is shown. Adding skips this block, so its id field stays empty.
        const db::Row* row = currentRow(*DBGrid1, *model);
        if (!row)
            return;
        dialog.edFJID00->setText(row->str(u"FJID00"));
        dialog.edBRLBMC->setCurrentText(row->str(u"BRLBMC"));
        dialog.edLBMC00->setCurrentText(row->str(u"LBMC00"));
        dialog.edBMMC00->setText(row->str(u"BMMC00"));
        dialog.edFJGHKS->setText(row->str(u"FJGHKS"));
        dialog.edXMMC00->setText(row->str(u"XMMC00"));
        dialog.edFJFFBH->setText(row->str(u"FJFFBH"));
    }
    if (ui::runModal(dialog) == QDialog::Accepted)
        QueryClick();
}

// In the department filter a letter opens the look-up with that letter as the search text, and
// Space opens it with none. The key is consumed even when the look-up is cancelled, so it is not
// typed into the edit.
bool TfrmMZSF_GHFJF0::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edBMMC00 && event->type() == QEvent::KeyPress) {
        const auto& key = *static_cast<QKeyEvent*>(event);
        if (isPickKey(key)) {
            if (const auto dept = pickDepartment(this, key.key() == Qt::Key_Space ? QString() : key.text()))
                edBMMC00->setText(dept->second);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

TfrmMZSF_GHFJF0_EDIT00::TfrmMZSF_GHFJF0_EDIT00(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("frmMZSF_GHFJF0_EDIT00"));
    edBRLBMC = makeCombo(this, "edBRLBMC", true);
    edBRLBMC->addItems({S("初诊"), S("复诊")});
    edLBMC00 = makeCombo(this, "edLBMC00", true);
    edBMMC00 = makeLine(this, "edBMMC00");
    edFJGHKS = makeLine(this, "edFJGHKS");
    edXMMC00 = makeLine(this, "edXMMC00");
    edXMMC00->setReadOnly(true);
    edFJFFBH = makeLine(this, "edFJFFBH");
    edYYID00 = makeCombo(this, "edYYID00", false);
    CheckBox1 = new QCheckBox(S("应用于所选医院的所有门诊科室(&A) "), this);
    CheckBox1->setObjectName(S("CheckBox1"));
    edFJID00 = makeLine(this, "edFJID00");
    // These three carry the department id, the item id and the surcharge id. The user sees only
    // the matching names, but btnOKClick() sends the ids.
    for (QLineEdit* hidden : {edFJGHKS, edFJFFBH, edFJID00})
        hidden->hide();
    btnOK = makeButton(this, "btnOK", "确定(&Q)");
    btnCancel = makeButton(this, "btnCancel", "取消(&C)");

    auto* grid = new QGridLayout(this);
    int row = 0;
    // Caption and control share one grid row; row goes up only after the control is placed. The
    // label is returned so that SetMode() can hide the hospital caption together with its box.
    const auto field = [&](const char* caption, QWidget* control) {
        auto* label = new QLabel(S(caption), this);
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row++, 1);
        return label;
    };
    field("病人类别*", edBRLBMC);
    field("挂号类别*", edLBMC00);
    field("挂号科室", edBMMC00);
    field("附加项目*", edXMMC00);
    lblYYID00 = field("使用医院*", edYYID00);
    grid->addWidget(CheckBox1, row++, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, row, 0, 1, 2);

    connect(CheckBox1, &QCheckBox::toggled, edYYID00, &QWidget::setEnabled);
    connect(btnOK, &QPushButton::clicked, this, &TfrmMZSF_GHFJF0_EDIT00::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    for (QLineEdit* e : {edBMMC00, edXMMC00})
        e->installEventFilter(this);
    enterMovesOn(this);
    // The hospital list is there before the dialog shows, so a caller's OK sends its first entry.
    for (const db::Row& r : hisDb().query(S("SELECT YYID00, YYMC00 FROM VW_XT_FYXX00 ORDER BY YYID00")))
        edYYID00->addItem(r.str(u"YYMC00"), r.str(u"YYID00"));
    // With no hospitals the index is -1, and the save then gets an empty hospital string.
    edYYID00->setCurrentIndex(edYYID00->count() > 0 ? 0 : -1);
    edYYID00->setEnabled(false);
}

// Sets the title, the Flag ("1" add, "2" change, "3" delete) and what can be edited. The hospital
// choice is shown for adding only. Deleting locks the fields and skips the class list, since an
// editable combo can show the row's class name without having it as an entry.
void TfrmMZSF_GHFJF0_EDIT00::SetMode(const QString& mode)
{
    setWindowTitle(S("门诊挂号附加费->") + mode);
    const bool adding = mode == u"添加";
    if (adding)
        Flag = S("1");
    else if (mode == u"修改")
        Flag = S("2");
    else if (mode == u"删除")
        Flag = S("3");
    for (QWidget* w : std::initializer_list<QWidget*>{lblYYID00, edYYID00, CheckBox1})
        w->setVisible(adding);
    if (mode == u"删除")
        for (QWidget* w : std::initializer_list<QWidget*>{edBRLBMC, edLBMC00, edBMMC00, edXMMC00})
            w->setEnabled(false);
    if (adding || mode == u"修改")
        fillClasses(edLBMC00);
}

// Brings the hospital box in line with the check box, since the toggled signal reports only later
// changes.
void TfrmMZSF_GHFJF0_EDIT00::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    edYYID00->setEnabled(CheckBox1->isChecked());
}

// Space in the department field opens the department look-up and stores id and name together, so
// the two stay in step. The item field is read-only and is filled from its look-up, which opens on
// Space or a letter. A field that SetMode() disabled for deleting opens nothing.
bool TfrmMZSF_GHFJF0_EDIT00::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto& key = *static_cast<QKeyEvent*>(event);
    if (watched == edBMMC00 && edBMMC00->isEnabled() && key.key() == Qt::Key_Space) {
        if (const auto dept = pickDepartment(this, QString())) {
            edFJGHKS->setText(QString::number(dept->first));
            edBMMC00->setText(dept->second);
        }
        return true;
    }
    if (watched == edXMMC00 && edXMMC00->isEnabled() && isPickKey(key)) {
        charge::TfrmMZSF_ShowAllSFXMMC picker(this);
        picker.LoadItems(S("0"));
        if (ui::runModal(picker) == QDialog::Accepted)
            if (const db::Row* row = picker.currentRow()) {
                edFJFFBH->setText(row->str(u"SFXMID"));
                edXMMC00->setText(row->str(u"XMMC00"));
            }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Collects the form, saves it, and closes the dialog only on success. A refusal or a failed save
// leaves it open with the input intact, and since accept() is not reached, EditClick() does not
// query the list again.
void TfrmMZSF_GHFJF0_EDIT00::btnOKClick()
{
    SurchargeForm form;
    form.id = edFJID00->text();
    form.visitKind = edBRLBMC->currentText();
    form.className = edLBMC00->currentText();
    form.department = edFJGHKS->text();
    form.item = edFJFFBH->text();
    form.itemName = edXMMC00->text();
    // isHidden() tells whether SetMode() hid the box, whatever the state of the dialog itself;
    // isVisible() would also be false while the dialog is not yet shown. Outside adding, the
    // result is false.
    form.everyDepartment = !CheckBox1->isHidden() && CheckBox1->isChecked();
    form.hospital = edYYID00->currentData().toString();
    if (form.id.trimmed().isEmpty())
        edFJID00->setText(S("0"));
    const SurchargeOutcome outcome = saveSurcharge(hisDb(), form, Flag);
    if (outcome.refusal) {
        ui::message(this, outcome.refusal->caption, outcome.refusal->text, ui::Icon::Information);
        edBRLBMC->setFocus();
        return;
    }
    if (!outcome.save.ok) {
        ui::ShowMessageForm(S("操作失败"), outcome.save.message, outcome.save.systemMessage);
        return;
    }
    accept();
}

} // namespace his::registration
