/*
 * Two maintenance windows over the HIS database: one edits slip classes with their ticked patient
 * classes, the other adds and removes certificate heads. In both, choosing a grid row copies it
 * into the edits and into the members that hold its key, and the write methods take their values
 * from there, not from the grid. After a write the list is read again and a row is chosen afresh,
 * which brings edits and key back in step with the database. The first window also keeps a mode
 * that decides whether a write adds, changes or deletes.
 */
#include "PublicMedicalDictionaries.h"

#include "accounts/engine/PublicMedicalSlips.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "printing/ui/GridReport.h"
#include "printing/ui/Widgets.h"
#include "session/LoginValues.h"
#include "widgets/ui/TInputEditBDE.h"

#include <QGridLayout>

#include <algorithm>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace his::accounts {

namespace {

// The grid list printing of the two dictionaries: the operator's paper, `orientation` as the
// operator's setting or as designed (portrait), period and unit lines cleared.
void printDictionaryList(QTableView& grid, const QString& caption, bool orientation, QWidget* parent)
{
    printing::TPrintParam p = printing::OperatorListParam(caption);
    if (!orientation)
        p.Orientation = S("0");
    p.Grid = printing::sourceOf(grid);
    printing::PrintGridReport(p, parent);
}

} // namespace

TfrmMZSF_GYJZDWH::TfrmMZSF_GYJZDWH(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_GYJZDWH"));
    setWindowTitle(S("公医病人记帐单维护"));
    // Closing destroys the window, so it has to be created with new, and no pointer to it may be
    // used after it was closed.
    setAttribute(Qt::WA_DeleteOnClose);
    edFBMC00 = printing::namedEdit(this, "edFBMC00");
    edPY0000 = printing::namedEdit(this, "edPY0000");
    edWB0000 = printing::namedEdit(this, "edWB0000");
    CheckList_BRLB = new QListWidget(this);
    CheckList_BRLB->setObjectName(S("CheckList_BRLB"));
    btnAdd = printing::namedButton(this, "btnAdd", "增加(&A)");
    btnDel = printing::namedButton(this, "btnDel", "删除(&D)");
    btnSave = printing::namedButton(this, "btnSave", "保存(&S)");
    SpeedButton4 = printing::namedButton(this, "SpeedButton4", "刷新(&R)");
    SpeedButton5 = printing::namedButton(this, "SpeedButton5", "退出(&X)");
    btnPrint = printing::namedButton(this, "btnPrint", "打印(&P)");
    btnupdate = printing::namedButton(this, "btnupdate", "修改(&U)");
    m_model = new printing::ResultSetModel(this);
    DBGrid1 = printing::rowList(this, "DBGrid1", m_model);
    // No row is chosen yet; rowChanged enables these once the list holds rows.
    for (QPushButton* b : {btnDel, btnSave, btnPrint})
        b->setEnabled(false);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(S("记账单名称:"), this), 0, 0);
    fields->addWidget(edFBMC00, 0, 1);
    fields->addWidget(new QLabel(S("记账单拼音:"), this), 1, 0);
    fields->addWidget(edPY0000, 1, 1);
    fields->addWidget(new QLabel(S("记账单五笔:"), this), 2, 0);
    fields->addWidget(edWB0000, 2, 1);
    fields->addWidget(new QLabel(S("病人类别  ："), this), 3, 0);
    fields->addWidget(CheckList_BRLB, 3, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnAdd, btnupdate, btnDel, btnSave, SpeedButton4, btnPrint, SpeedButton5})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    // Each wrapped handler runs inside ui::guard with this window passed along. The handler is
    // copied into the slot because the connection outlives the constructor's locals.
    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connect(btnAdd, &QPushButton::clicked, this, guarded([this] { btnAddClick(); }));
    connect(btnSave, &QPushButton::clicked, this, guarded([this] { btnSaveClick(); }));
    connect(btnupdate, &QPushButton::clicked, this, guarded([this] { btnupdateClick(); }));
    connect(btnDel, &QPushButton::clicked, this, guarded([this] { btnDelClick(); }));
    connect(btnPrint, &QPushButton::clicked, this, guarded([this] { btnPrintClick(); }));
    connect(SpeedButton4, &QPushButton::clicked, this, guarded([this] { openList(0); }));
    connect(SpeedButton5, &QPushButton::clicked, this, &QWidget::close);
    // The selection model came with the model that rowList set on the grid. Giving the grid
    // another model later would replace it and leave this connection on the old one; refilling
    // m_model keeps it.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, guarded([this] { rowChanged(); }));
    // The check list is left out, so the arrow keys keep their usual meaning there.
    for (QWidget* w : std::initializer_list<QWidget*>{edFBMC00, edPY0000, edWB0000, DBGrid1})
        w->installEventFilter(this);
}

void TfrmMZSF_GYJZDWH::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt sends a show event again when a hidden window is shown once more; the flag keeps such a
    // window from losing its ticks and chosen row to a second load.
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        EditMode = S("2");
        CheckList_BRLB->clear();
        m_classes.clear();
        // The check list and m_classes are filled in the same pass, so item i and m_classes[i] are
        // the same patient class, and rowChanged and saveSlipClass index one by the other. Sorting
        // or removing items of the check list alone would break that.
        for (const PatientClass& c : PatientClasses(hisDb())) {
            auto* item = new QListWidgetItem(c.name, CheckList_BRLB);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            m_classes.emplace_back(c.code, c.feeClass);
        }
        // Opening the list sets the ticks of the chosen row, so the check list has to be filled
        // before this.
        openList(0);
        edFBMC00->setFocus();
    });
}

// Reads the list again and chooses `row`, drawn into the valid range: with 5 rows, 9 gives row 4
// and -1 gives row 0. Callers can therefore pass an index that is past the end or missing.
void TfrmMZSF_GYJZDWH::openList(int row)
{
    m_model->setRows(SlipClassList(hisDb()), {S("记帐单名称"), S("五笔编码"), S("拼音编码"), S("类别")});
    DBGrid1->setColumnHidden(0, true);
    // The current cell goes to column 1 because column 0 is hidden.
    if (m_model->rowCount() > 0)
        DBGrid1->setCurrentIndex(m_model->index(qBound(0, row, m_model->rowCount() - 1), 1));
    // Called directly for the sake of an empty list: no row change is signalled then, and the
    // buttons still have to be disabled.
    rowChanged();
}

// Copies the chosen row into the edits, the key and the ticks, and puts the window in change mode.
// With no rows or no current row it stops after setting the buttons, and the edits and
// CurrentClassId stay as they were.
void TfrmMZSF_GYJZDWH::rowChanged()
{
    const bool rows = m_model->rowCount() > 0;
    for (QPushButton* b : {btnDel, btnSave, btnPrint, btnupdate})
        b->setEnabled(rows);
    const int row = DBGrid1->currentIndex().row();
    if (!rows || row < 0)
        return;
    const db::Row& r = m_model->rows()[row];
    CurrentClassId = r.integer(u"HZDLB0");
    edFBMC00->setText(r.str(u"HZDMC0"));
    edPY0000->setText(r.str(u"HZDPY0"));
    edWB0000->setText(r.str(u"HZDWB0"));
    const auto members = SlipClassMembers(hisDb(), CurrentClassId);
    for (int i = 0; i < CheckList_BRLB->count(); ++i) {
        // A patient class is matched on code and fee class together, so two entries with the same
        // code and different fee classes are ticked separately.
        const bool ticked = std::find(members.begin(), members.end(), m_classes[size_t(i)]) != members.end();
        CheckList_BRLB->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    // Moving to a row ends an unfinished addition: from here a save changes the chosen class.
    EditMode = S("2");
}

void TfrmMZSF_GYJZDWH::btnAddClick()
{
    // An addition under way with a name typed is offered for saving before the edits are emptied;
    // one without a name is dropped without a question.
    if (EditMode == u"1" && !edFBMC00->text().trimmed().isEmpty()
        && ui::message(this, S("添加确认"), S("您刚才添加的内容未保存，是否要保存？"), ui::Icon::Question, ui::Buttons::YesNo)
               == ui::Answer::Yes)
        btnSaveClick();
    edFBMC00->clear();
    edPY0000->clear();
    edWB0000->clear();
    for (int i = 0; i < CheckList_BRLB->count(); ++i)
        CheckList_BRLB->item(i)->setCheckState(Qt::Unchecked);
    // Set after the possible save above, because the reload in btnSaveClick runs rowChanged, which
    // puts the mode back to "2".
    EditMode = S("1");
    // On an empty list rowChanged has disabled this button, and without this the first class could
    // not be saved.
    btnSave->setEnabled(true);
    edFBMC00->setFocus();
}

void TfrmMZSF_GYJZDWH::btnSaveClick()
{
    if (edFBMC00->text().trimmed().isEmpty()) {
        ui::message(this, S("系统提示"), S("请先输入记账单名称!"), ui::Icon::Information);
        edFBMC00->setFocus();
        return;
    }
    // Mode and row are noted before the write, since the reload afterwards changes both.
    const bool adding = EditMode == u"1";
    const int row = DBGrid1->currentIndex().row();
    // A class refused by the check keeps what was typed: nothing was written.
    if (!saveSlipClass())
        return;
    // For an addition the row asked for lies past the end, and openList draws it back to the last
    // one: with 5 rows before, 6 is asked for, and row 5 is chosen once the list holds 6. A change
    // returns to the row it was made on.
    openList(adding ? m_model->rowCount() + 1 : row);
    if (adding && m_model->rowCount() > 0) {
        DBGrid1->setCurrentIndex(m_model->index(m_model->rowCount() - 1, 1));
        rowChanged();
    }
}

// Writes the edits as a change of CurrentClassId, whatever mode was set before, and returns to the
// first row.
void TfrmMZSF_GYJZDWH::btnupdateClick()
{
    EditMode = S("2");
    saveSlipClass();
    openList(0);
}

// Uses the same save with mode "3", the deletion; the reload puts the mode back to "2" as long as
// rows remain.
void TfrmMZSF_GYJZDWH::btnDelClick()
{
    EditMode = S("3");
    saveSlipClass();
    openList(0);
}

// Serves adding, changing and deleting: EditMode travels in the entry and tells SaveSlipClass
// which one is meant. It returns false only when the check refuses the entry with a text in `box`.
// A failed write is reported to the operator and still returns true, so btnSaveClick then reads
// the list again.
bool TfrmMZSF_GYJZDWH::saveSlipClass()
{
    SlipClassEntry e{EditMode, CurrentClassId, edFBMC00->text(), edPY0000->text(), edWB0000->text(), {}};
    // Code and fee class come from m_classes by the item's index, the name from the item itself;
    // with nothing ticked the list stays empty.
    for (int i = 0; i < CheckList_BRLB->count(); ++i)
        if (CheckList_BRLB->item(i)->checkState() == Qt::Checked)
            e.ticked.push_back({m_classes[size_t(i)].first, m_classes[size_t(i)].second, CheckList_BRLB->item(i)->text()});
    const SlipClassSave s = SaveSlipClass(hisDb(), e);
    if (!s.box.isEmpty()) {
        ui::message(this, S("提示"), s.box, ui::Icon::Information);
        CheckList_BRLB->setFocus();
        return false;
    }
    if (!s.saved)
        ui::ShowMessageForm(S("操作失败"), s.message, s.detail);
    return true;
}

void TfrmMZSF_GYJZDWH::btnPrintClick()
{
    printDictionaryList(*DBGrid1, S("公医病人记帐单维护"), true, this);
}

// Runs when the name edit loses the focus. The lookup is skipped only if both codes are filled;
// otherwise both are replaced, so a typed Pinyin code beside an empty Wubi code is overwritten as
// well.
void TfrmMZSF_GYJZDWH::edFBMC00Exit()
{
    if (!edPY0000->text().trimmed().isEmpty() && !edWB0000->text().trimmed().isEmpty())
        return;
    const auto [py, wb] = SearchCodesOf(hisDb(), edFBMC00->text());
    edPY0000->setText(py);
    edWB0000->setText(wb);
}

// Tells whether the operator wants the pending entry saved before the row changes. In change mode
// the question comes only if the name or a code differs from the chosen row, so stepping through
// untouched rows asks nothing.
bool TfrmMZSF_GYJZDWH::offerSave()
{
    // An entry without a name would be turned away by btnSaveClick, so it is not offered for
    // saving.
    if (!btnSave->isEnabled() || edFBMC00->text().trimmed().isEmpty())
        return false;
    const int row = DBGrid1->currentIndex().row();
    const bool changed = row >= 0 && row < m_model->rowCount()
        && (edFBMC00->text() != m_model->rows()[row].str(u"HZDMC0") || edPY0000->text() != m_model->rows()[row].str(u"HZDPY0")
            || edWB0000->text() != m_model->rows()[row].str(u"HZDWB0"));
    if (EditMode == u"1")
        return ui::message(this, S("添加确认"), S("您刚才添加的内容未保存，是否要保存？"), ui::Icon::Question, ui::Buttons::YesNo)
               == ui::Answer::Yes;
    if (EditMode == u"2" && changed)
        return ui::message(this, S("修改确认"), S("您刚才所做的修改未保存，是否要保存？"), ui::Icon::Question, ui::Buttons::YesNo)
               == ui::Answer::Yes;
    return false;
}

// Enter walks from the name through both codes to the check list, and from the grid to the name.
// Returning true consumes the key; other events go on to the base class.
bool TfrmMZSF_GYJZDWH::eventFilter(QObject* watched, QEvent* event)
{
    // The event is handled here but not consumed, since the edit needs it for its own loss of
    // focus.
    if (event->type() == QEvent::FocusOut && watched == edFBMC00)
        ui::guard(this, [this] { edFBMC00Exit(); });
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // An empty name does not move on; the key then goes to the edit as usual.
    if (enter && watched == edFBMC00 && !edFBMC00->text().isEmpty()) {
        edPY0000->setFocus();
        return true;
    }
    if (enter && watched == edPY0000) {
        edWB0000->setFocus();
        return true;
    }
    if (enter && watched == edWB0000) {
        CheckList_BRLB->setFocus();
        return true;
    }
    if (enter && watched == DBGrid1) {
        edFBMC00->setFocus();
        return true;
    }
    // Up and Down in the three edits step through the grid. The grid itself is excepted because it
    // moves its own current row.
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && watched != DBGrid1) {
        ui::guard(this, [&] {
            if (offerSave())
                btnSaveClick();
            // Read after the possible save, since that reloads the list and may choose another
            // row. Up on row 0 gives -1 and is ignored; with no current row, Down gives -1 + 1 =
            // 0, the first row.
            const int row = DBGrid1->currentIndex().row() + (key == Qt::Key_Down ? 1 : -1);
            if (row >= 0 && row < m_model->rowCount())
                DBGrid1->setCurrentIndex(m_model->index(row, 1));
        });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

TfrmMZSF_GYBRZTWH::TfrmMZSF_GYBRZTWH(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_GYBRZTWH"));
    setWindowTitle(S("公医病人证头维护"));
    setAttribute(Qt::WA_DeleteOnClose);
    EditBRLB = new widgets::TInputEditBDE(this);
    EditBRLB->setObjectName(S("EditBRLB"));
    EditBRLB->setDataBaseName(S("His_DB"));
    widgets::TQueryOption& q = EditBRLB->QueryOption;
    q.TableName = S("IC_YBBRLB");
    // Four texts for each of three fields. The order of the fields matters: the returnPressed
    // handler reads ResultValues by index as name, code and fee class.
    q.FieldList << S("YBMC00") << S("病人类别名称") << S("160") << S("是") << S("YBLB00") << S("YBLB00") << S("0") << S("否")
                << S("FBBH00") << S("FBBH00") << S("0") << S("否");
    q.FieldNumber = 3;
    q.InputFieldBM = S("YBLB00");
    q.InputFieldMC = S("YBMC00");
    q.InputFieldPYM = S("YBLB00");
    q.InputFieldWBM = S("YBLB00");
    EditZT = printing::namedEdit(this, "EditZT");
    btnSave = printing::namedButton(this, "btnSave", "保存(&S)");
    SpeedButton4 = printing::namedButton(this, "SpeedButton4", "刷新(&R)");
    SpeedButton5 = printing::namedButton(this, "SpeedButton5", "退出(&X)");
    btnPrint = printing::namedButton(this, "btnPrint", "打印(&P)");
    btnDel = printing::namedButton(this, "btnDel", "删除(&D)");
    btnPrint->setEnabled(false);
    btnDel->setEnabled(false);
    m_model = new printing::ResultSetModel(this);
    DBGrid1 = printing::rowList(this, "DBGrid1", m_model);

    auto* fields = new QHBoxLayout;
    fields->addWidget(new QLabel(S("病人类别："), this));
    fields->addWidget(EditBRLB);
    fields->addWidget(new QLabel(S("证   头："), this));
    fields->addWidget(EditZT);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnSave, btnDel, SpeedButton4, btnPrint, SpeedButton5})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(DBGrid1);
    layout->addLayout(buttons);

    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connect(btnSave, &QPushButton::clicked, this, guarded([this] { btnSaveClick(); }));
    connect(btnDel, &QPushButton::clicked, this, guarded([this] { btnDelClick(); }));
    connect(btnPrint, &QPushButton::clicked, this, guarded([this] { btnPrintClick(); }));
    connect(SpeedButton4, &QPushButton::clicked, this, guarded([this] { LoadCertificateHeads(); }));
    connect(SpeedButton5, &QPushButton::clicked, this, &QWidget::close);
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, guarded([this] { rowChanged(); }));
    // The values picked are taken over only while the picked name still equals the trimmed text,
    // so a text typed over it does not bring along the class of that pick.
    connect(EditBRLB, &QLineEdit::returnPressed, this, [this] {
        // A row chosen from the list: its code and fee class; the edit shows its name.
        if (EditBRLB->ResultValues.size() >= 3 && EditBRLB->ResultValues.value(0) == EditBRLB->text().trimmed()) {
            ChosenClass = EditBRLB->ResultValues.value(1);
            ChosenFeeClass = EditBRLB->ResultValues.value(2).toInt();
        }
        EditZT->setFocus();
    });
    // Enter leads from the class to the head and from there to the save, which puts the focus back
    // on the class; heads can be entered in a row without the mouse.
    connect(EditZT, &QLineEdit::returnPressed, this, guarded([this] { btnSaveClick(); }));
}

void TfrmMZSF_GYBRZTWH::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] { LoadCertificateHeads(); });
}

// Reads the heads again and chooses the first row. That choice is signalled to rowChanged, which
// fills the edits and the chosen class, so a refresh discards what was typed when there are rows.
void TfrmMZSF_GYBRZTWH::LoadCertificateHeads()
{
    m_model->setRows(CertificateHeads(hisDb()), {S("病人类别名称"), S("BRLB00"), S("证   头    号")});
    // Columns 0 and 2 stay visible: of four columns, 1 and 3 would be hidden. The hidden ones are
    // still in the rows, where rowChanged reads them.
    for (int c = 1; c < m_model->columnCount(); ++c)
        DBGrid1->setColumnHidden(c, c != 2);
    const bool rows = m_model->rowCount() > 0;
    btnDel->setEnabled(rows);
    btnPrint->setEnabled(rows);
    if (rows)
        DBGrid1->setCurrentIndex(m_model->index(0, 0));
    EditBRLB->setFocus();
}

// Makes the grid's row the one that saving and deleting refer to; without a valid row everything
// stays as it was.
void TfrmMZSF_GYBRZTWH::rowChanged()
{
    const int row = DBGrid1->currentIndex().row();
    if (row < 0 || row >= m_model->rowCount())
        return;
    const db::Row& r = m_model->rows()[row];
    EditBRLB->setText(r.str(u"YBMC00"));
    EditZT->setText(r.str(u"ZTBH00"));
    ChosenClass = r.str(u"BRLB00").trimmed();
    ChosenFeeClass = int(r.integer(u"FBBH00"));
}

void TfrmMZSF_GYBRZTWH::btnSaveClick()
{
    // A refusal brings its text and the name of the edit to correct, which gets the focus; the
    // input is kept.
    const HeadSave s = AddCertificateHead(hisDb(), ChosenClass, ChosenFeeClass, EditZT->text(), session::gOperatorId);
    if (!s.refusal.isEmpty()) {
        ui::message(this, S("系统提示"), s.refusal, ui::Icon::Information);
        (s.focus == u"EditBRLB" ? static_cast<QWidget*>(EditBRLB) : EditZT)->setFocus();
        return;
    }
    // Neither refused nor written: the input and the list stay as they are.
    if (!s.written)
        return;
    // Cleared before the reload, because choosing the first row there fills both again; in the
    // other order that row's class would be wiped.
    ChosenClass.clear();
    ChosenFeeClass = -1;
    LoadCertificateHeads();
}

void TfrmMZSF_GYBRZTWH::btnDelClick()
{
    // The head to remove is named by the chosen class and the text of the edit, not by the grid
    // row.
    RemoveCertificateHead(hisDb(), ChosenClass, ChosenFeeClass, EditZT->text());
    LoadCertificateHeads();
}

void TfrmMZSF_GYBRZTWH::btnPrintClick()
{
    printDictionaryList(*DBGrid1, S("公医病人证头维护"), false, this);
}

} // namespace his::accounts
