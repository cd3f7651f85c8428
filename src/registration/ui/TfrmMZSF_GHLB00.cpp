/*
 * Maintains the registration classes: a grid lists the active ones, and the fields beside it edit
 * the selected one. rowChanged() copies the selected row into the fields and its key into ClassId,
 * and saveClass() later receives that key with the field values. EditFlag tells the save what to
 * do: "1" adds, "2" changes, "3" deletes. AddClick() sets "1" and rowChanged() puts it back to
 * "2", so an unfinished add ends when the row changes. After a save attempt the list is reloaded
 * from the database, whether it succeeded or not.
 */
#include "TfrmMZSF_GHLB00.h"
#include "platform/db/Connection.h"

#include "platform/ui/Dialogs.h"
#include "platform/core/Text.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace his::registration {

namespace {
} // namespace

TfrmMZSF_GHLB00::TfrmMZSF_GHLB00(QWidget* parent)
    : DictionaryWindow(parent, "frmMZSF_GHLB00", "挂号类别字典表",
                       {{S("LBMC00"), S("挂号类别")}, {S("PY0000"), S("拼音编码")}, {S("WB0000"), S("五笔编码")}})
{
    btnModify = makeButton(this, "btnModify", "修改(&U)", false);
    toolRow->addWidget(btnModify);
    const auto line = [this](const char* name) { return makeLine(this, name); };
    edLBMC00 = line("edLBMC00");
    edLBMC00->setMaxLength(30);
    edPY0000 = line("edPY0000");
    edPY0000->setMaxLength(10);
    edWB0000 = line("edWB0000");
    edWB0000->setMaxLength(10);
    edQXBZ00 = new QComboBox(this);
    edQXBZ00->setObjectName(S("edQXBZ00"));
    addField(0, 0, "挂号类别", edLBMC00);
    addField(0, 2, "拼音编码", edPY0000);
    addField(1, 0, "五笔编码", edWB0000);
    addField(1, 2, "号别权限：", edQXBZ00);

    connect(btnAdd, &QPushButton::clicked, this, &TfrmMZSF_GHLB00::AddClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmMZSF_GHLB00::SaveClick);
    connect(btnModify, &QPushButton::clicked, this, &TfrmMZSF_GHLB00::ModifyClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmMZSF_GHLB00::DeleteClick);
    // The lambda drops the bool of clicked(); connected directly, it would be passed on as the row
    // argument of OpenList().
    connect(btnRefresh, &QPushButton::clicked, this, [this] { OpenList(); });
    // The grid is watched too, so that Enter on a row leads back into the name field.
    for (QWidget* w : std::initializer_list<QWidget*>{edLBMC00, edPY0000, edWB0000, edQXBZ00, DBGrid1})
        w->installEventFilter(this);
}

void TfrmMZSF_GHLB00::showEvent(QShowEvent* event)
{
    DictionaryWindow::showEvent(event);
    // The permissions are loaded once, and before OpenList(), because rowChanged() looks up the
    // row's permission among these entries.
    if (edQXBZ00->count() == 0)
        for (const auto& [text, value] : classPermissions())
            edQXBZ00->addItem(text, value);
    EditFlag = S("2");
    OpenList();
}

// The permission is the number stored behind the combo entry, not its text.
ClassFields TfrmMZSF_GHLB00::fields() const
{
    return {edLBMC00->text(), edPY0000->text(), edWB0000->text(), edQXBZ00->currentData().toInt()};
}

// Only rows with SFYX00 = 'Y' are listed, ordered by LBBH00, which save() relies on to find a new
// class at the end.
void TfrmMZSF_GHLB00::OpenList(int row)
{
    reopen(S("SELECT A.*, '' AS QXMC00 FROM BM_GHLBB0 A WHERE SFYX00 = 'Y' ORDER BY A.LBBH00"), row);
}

void TfrmMZSF_GHLB00::rowChanged()
{
    enableByRows({btnModify});
    const db::Row* row = currentRow(*DBGrid1, *model);
    if (row) {
        edLBMC00->setText(row->str(u"LBMC00"));
        edPY0000->setText(row->str(u"PY0000"));
        edWB0000->setText(row->str(u"WB0000"));
        const int index = edQXBZ00->findData(int(row->integer(u"GHQXBZ")));
        if (index >= 0 && !row->isNull(u"GHQXBZ"))
            edQXBZ00->setCurrentIndex(index);
        ClassId = row->integer(u"LBBH00");
    }
    EditFlag = S("2");
}

// Flag and row are copied first, because reloading the list can run rowChanged(), which overwrites
// EditFlag.
void TfrmMZSF_GHLB00::save()
{
    const QString flag = EditFlag;
    const int row = DBGrid1->currentIndex().row();
    const SaveOutcome outcome = saveClass(hisDb(), ClassId, fields(), flag);
    if (!outcome.ok)
        ui::ShowMessageForm(S("操作失败"), outcome.message, outcome.systemMessage);
    // After an add the old row count is the index a new last row gets: with 5 rows before, row 5
    // is the sixth. The argument is computed before the reload; the selection below then uses the
    // new count.
    OpenList(flag == u"1" ? model->rowCount() : row);
    if (flag == u"1")
        selectRow(*DBGrid1, model->rowCount() - 1);
}

// Offers to save an earlier add that still has a name, then empties the fields. EditFlag becomes
// "1" only after that question, so that SaveClick() works on the earlier add.
void TfrmMZSF_GHLB00::AddClick()
{
    if (EditFlag == u"1" && !edLBMC00->text().isEmpty() &&
        ui::message(this, S("添加确认"), S("您刚才添加的内容未保存，是否要保存？"), ui::Icon::Question, ui::Buttons::YesNo) ==
            ui::Answer::Yes)
        SaveClick();
    edLBMC00->clear();
    edPY0000->clear();
    edWB0000->clear();
    edQXBZ00->setCurrentIndex(0);
    EditFlag = S("1");
    btnSave->setEnabled(true);
    edLBMC00->setFocus();
}

// The name is checked first, since the codes are derived from it. save() reads the fields again,
// so it picks up the codes just filled in.
void TfrmMZSF_GHLB00::SaveClick()
{
    if (const auto refusal = classNameRefusal(fields())) {
        ui::message(this, refusal->caption, refusal->text, ui::Icon::Information);
        edLBMC00->setFocus();
        return;
    }
    fillMissingCodes();
    save();
}

// One empty code is enough to replace both, so a code typed by hand stays only if the other is
// filled too.
void TfrmMZSF_GHLB00::fillMissingCodes()
{
    // The search codes come from the name whether the name was left by Enter or not.
    if (edLBMC00->text().trimmed().isEmpty() || (!edPY0000->text().isEmpty() && !edWB0000->text().isEmpty()))
        return;
    const auto [py, wb] = searchCodes(hisDb(), edLBMC00->text().trimmed());
    edPY0000->setText(py);
    edWB0000->setText(wb);
}

// Saves the fields to the class in ClassId as a change, whatever EditFlag held before. Unlike
// SaveClick(), it does not fill in empty codes.
void TfrmMZSF_GHLB00::ModifyClick()
{
    if (const auto refusal = classNameRefusal(fields())) {
        ui::message(this, refusal->caption, refusal->text, ui::Icon::Information);
        edLBMC00->setFocus();
        return;
    }
    EditFlag = S("2");
    const SaveOutcome outcome = saveClass(hisDb(), ClassId, fields(), EditFlag);
    if (!outcome.ok)
        ui::ShowMessageForm(S("操作失败"), outcome.message, outcome.systemMessage);
    OpenList(0);
}

void TfrmMZSF_GHLB00::DeleteClick()
{
    // No is the default answer, so a stray Enter does not delete.
    if (ui::message(this, S("提示"), S("是否确定删除<") + edLBMC00->text() + S(">!"), ui::Icon::Question, ui::Buttons::YesNo,
                    ui::Answer::No) != ui::Answer::Yes)
        return;
    EditFlag = S("3");
    const SaveOutcome outcome = saveClass(hisDb(), ClassId, fields(), EditFlag);
    if (!outcome.ok)
        ui::ShowMessageForm(S("操作失败"), outcome.message, outcome.systemMessage);
    OpenList(0);
}

bool TfrmMZSF_GHLB00::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return DictionaryWindow::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Up and Down in a field move the grid selection instead of the cursor or the combo choice;
    // inside the grid they keep their normal effect. The key is consumed even if nothing moves,
    // which happens when Save is disabled or the name is empty.
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && watched != DBGrid1) {
        // The list moves under the edits; unsaved work is offered for saving first.
        if (btnSave->isEnabled() && !edLBMC00->text().isEmpty()) {
            const db::Row* row = currentRow(*DBGrid1, *model);
            const ClassFields shown = row ? ClassFields{row->str(u"LBMC00"), row->str(u"PY0000"), row->str(u"WB0000"), 0} : ClassFields{};
            if (const auto question = unsavedWorkQuestion(EditFlag, fields(), shown))
                if (ui::message(this, question->caption, question->text, ui::Icon::Question, ui::Buttons::YesNo) ==
                    ui::Answer::Yes)
                    SaveClick();
            // The current row is read only now, since a save just before may have selected another
            // one. From row 3, Down asks for row 4 and Up for row 2.
            selectRow(*DBGrid1, DBGrid1->currentIndex().row() + (key == Qt::Key_Down ? 1 : -1));
        }
        return true;
    }
    if (!enter)
        return DictionaryWindow::eventFilter(watched, event);
    // Enter runs from the name to the pinyin code, the wubi code and back to the name. A blank
    // name keeps the focus, because there is nothing to derive codes from.
    if (watched == edLBMC00) {
        if (edLBMC00->text().trimmed().isEmpty())
            return true;
        fillMissingCodes();
        edPY0000->setFocus();
        return true;
    }
    if (watched == edPY0000) {
        edWB0000->setFocus();
        return true;
    }
    if (watched == edWB0000 || watched == DBGrid1) {
        edLBMC00->setFocus();
        return true;
    }
    return DictionaryWindow::eventFilter(watched, event);
}

} // namespace his::registration
