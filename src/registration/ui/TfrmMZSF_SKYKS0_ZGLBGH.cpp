/*
 * Maintains which departments may take the staff classes: each row of the grid pairs one
 * department with one registration class. Moving to a row copies it into the edit fields and sets
 * EditMode to "2"; AddClick empties the fields and sets "1", and SaveClick hands that mode to the
 * engine along with the pairing. Pairings are switched on and off through SwitchClick, whose
 * direction comes from the caption that rowChanged put on the button. After a write the list is
 * reopened and the affected row is found again by its KSGHID.
 */
#include "TfrmMZSF_SKYKS0_ZGLBGH.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "registration/engine/StaffClassDepartments.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace his::registration {

TfrmMZSF_SKYKS0_ZGLBGH::TfrmMZSF_SKYKS0_ZGLBGH(QWidget* parent)
    : DictionaryWindow(parent, "frmMZSF_SKYKS0_ZGLBGH", "挂[职工]类别科室维护",
                       {{S("BMBH00"), S("科室编号")},
                        {S("BMMC00"), S("科室名称")},
                        {S("LBBH00"), S("挂号类别编号")},
                        {S("LBMC00"), S("挂号类别名称")},
                        {S("YQBZZW"), S("有效标志")}})
{
    btnSwitch = makeButton(this, "btnSwitch", "停用", false);
    toolRow->addWidget(btnSwitch);
    edKSMC00 = makeLine(this, "edKSMC00");
    edKSMC00->setReadOnly(true);
    edLBMC00 = new QComboBox(this);
    edLBMC00->setObjectName(S("edLBMC00"));
    addField(0, 0, "科室名称", edKSMC00);
    addField(0, 2, "挂号类别", edLBMC00);
    connect(btnAdd, &QPushButton::clicked, this, [this] { ui::guard(this, [&] { AddClick(); }); });
    connect(btnSave, &QPushButton::clicked, this, [this] { ui::guard(this, [&] { SaveClick(); }); });
    // Delete runs the same toggle as the switch button, so a pairing is switched over and its row
    // is not removed from here.
    connect(btnDelete, &QPushButton::clicked, this, [this] { ui::guard(this, [&] { SwitchClick(); }); });
    connect(btnSwitch, &QPushButton::clicked, this, [this] { ui::guard(this, [&] { SwitchClick(); }); });
    connect(btnRefresh, &QPushButton::clicked, this, [this] {
        ui::guard(this, [&] {
            // Reopening starts at the first row, so the pairing last toggled in this window is
            // looked up again; 0 means nothing has been toggled yet.
            OpenList();
            if (LastToggledId > 0)
                selectId(*DBGrid1, *model, S("KSGHID"), LastToggledId);
        });
    });
    for (QWidget* w : std::initializer_list<QWidget*>{edKSMC00, edLBMC00, DBGrid1})
        w->installEventFilter(this);
}

void TfrmMZSF_SKYKS0_ZGLBGH::showEvent(QShowEvent* event)
{
    DictionaryWindow::showEvent(event);
    ui::guard(this, [&] {
        // The classes are read once, on the first show that finds the combo empty. They must be in
        // place before OpenList, because rowChanged looks up the class of a row in this combo.
        if (edLBMC00->count() == 0)
            for (const auto& [name, no] : staffClasses(hisDb()))
                edLBMC00->addItem(name, no);
        edLBMC00->setCurrentIndex(edLBMC00->count() > 0 ? 0 : -1);
        EditMode = S("2");
        OpenList();
    });
}

void TfrmMZSF_SKYKS0_ZGLBGH::OpenList(int row) { reopen(staffPairingListSql(), row); }

void TfrmMZSF_SKYKS0_ZGLBGH::rowChanged()
{
    enableByRows({btnSwitch});
    const db::Row* row = currentRow(*DBGrid1, *model);
    if (row) {
        // The caption names the action, not the state: "1" in YQBZ00 offers 停用, and other values
        // offer 启用. SwitchClick passes this text on, so changing the wording changes what the
        // engine receives.
        btnSwitch->setText(row->str(u"YQBZ00").trimmed() == u"1" ? S("停用") : S("启用"));
        RowId = row->integer(u"KSGHID");
        DeptId = row->integer(u"BMBH00");
        edKSMC00->setText(row->str(u"BMMC00"));
        // findText gives -1 for a class name that the combo does not hold, which leaves the combo
        // without a selection.
        edLBMC00->setCurrentIndex(edLBMC00->findText(row->str(u"LBMC00")));
    }
    EditMode = S("2");
}

void TfrmMZSF_SKYKS0_ZGLBGH::AddClick()
{
    // A second click on Add while a new pairing is still open offers to save it first; the
    // question is skipped when no class is selected.
    if (EditMode == u"1" && edLBMC00->currentIndex() >= 0 &&
        ui::message(this, S("添加确认"), S("您刚才添加的内容未保存，是否要保存？"), ui::Icon::Question, ui::Buttons::YesNo) ==
            ui::Answer::Yes)
        SaveClick();
    edLBMC00->setCurrentIndex(edLBMC00->count() > 0 ? 0 : -1);
    edKSMC00->clear();
    // 0 stands for no department until the picker in eventFilter supplies one.
    DeptId = 0;
    EditMode = S("1");
    btnSave->setEnabled(true);
    edKSMC00->setFocus();
}

void TfrmMZSF_SKYKS0_ZGLBGH::SaveClick()
{
    // The department id comes from DeptId and not from the visible name, so the two must be set
    // together. Without a selected class currentData() is invalid and the class id becomes 0.
    const StaffPairing p{DeptId, edKSMC00->text(), edLBMC00->currentData().toLongLong(), edLBMC00->currentText()};
    if (const auto refusal = staffPairingRefusal(p)) {
        ui::message(this, refusal->caption, refusal->text, ui::Icon::Information);
        edLBMC00->setFocus();
        return;
    }
    const QString mode = EditMode;
    const int row = DBGrid1->currentIndex().row();
    const qint64 id = saveStaffPairing(hisDb(), mode, RowId, p);
    // For a new pairing the old row count is the index just past the former last row: with 5 rows,
    // 5 is passed. selectId then settles on the saved pairing wherever the sort order put it.
    OpenList(mode == u"1" ? model->rowCount() : row);
    selectId(*DBGrid1, *model, S("KSGHID"), id);
}

void TfrmMZSF_SKYKS0_ZGLBGH::SwitchClick()
{
    const db::Row* row = currentRow(*DBGrid1, *model);
    if (!row)
        return;
    // The id is taken from the row before the list is reopened, and it is kept so that a later
    // refresh can return to the same pairing.
    LastToggledId = row->integer(u"KSGHID");
    toggleStaffPairing(hisDb(), LastToggledId, btnSwitch->text());
    OpenList();
    selectId(*DBGrid1, *model, S("KSGHID"), LastToggledId);
}

bool TfrmMZSF_SKYKS0_ZGLBGH::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return DictionaryWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == edKSMC00 && !enter) {
        // The name field is read-only, so keys do not edit it: a letter opens the department
        // picker with that letter as the search, and Space opens it with an empty one. Tab, arrows
        // and control keys fall through to the field.
        const QString text = key->text();
        if (key->key() != Qt::Key_Space && !(text.size() == 1 && text.at(0).isLetter()))
            return false;
        ui::guard(this, [&] {
            if (const auto dept = pickDepartment(this, key->key() == Qt::Key_Space ? QString() : text)) {
                DeptId = dept->first;
                edKSMC00->setText(dept->second);
            }
        });
        // The key counts as handled even when the picker is cancelled, in which case DeptId and
        // the name both stay as they were.
        return true;
    }
    if (!enter)
        return DictionaryWindow::eventFilter(watched, event);
    // Enter moves grid -> department -> class -> grid.
    if (watched == DBGrid1)
        edKSMC00->setFocus();
    else if (watched == edKSMC00)
        edLBMC00->setFocus();
    else
        DBGrid1->setFocus();
    return true;
}

} // namespace his::registration
