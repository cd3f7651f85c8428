/*
 * Maintains the list of clinic time periods: browse, add, change and delete. EditFlag holds the
 * state and is passed to savePeriod: "1" while adding, "2" while changing the current row, "3" for
 * a delete. Saving and deleting both end in OpenList, which reloads the list, and rowChanged
 * copies the current row into the fields and sets the flag back to "2".
 */
#include "TfrmMZSF_PBSJ00.h"
#include "platform/db/Connection.h"

#include "platform/ui/Dialogs.h"
#include "platform/core/Text.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace his::registration {

namespace {
// Shared by the editors, by the text handed to savePeriod and by the parsing of list rows. Text in
// another form gives an invalid QTime in rowChanged.
const QString TimeFormat = QStringLiteral("HH:mm:ss");
} // namespace

TfrmMZSF_PBSJ00::TfrmMZSF_PBSJ00(QWidget* parent)
    : DictionaryWindow(parent, "frmMZSF_PBSJ00", "门诊排班时间表",
                       {{S("MZSJ00"), S("门诊时间")}, {S("KSSJ00"), S("开始时间")}, {S("JSSJ00"), S("结束时间")}})
{
    edMZSJ00 = makeLine(this, "edMZSJ00");
    const auto timeEdit = [&](const char* name) {
        auto* e = new QTimeEdit(this);
        e->setObjectName(S(name));
        e->setDisplayFormat(TimeFormat);
        return e;
    };
    edKSSJ00 = timeEdit("edKSSJ00");
    edJSSJ00 = timeEdit("edJSSJ00");
    addField(0, 0, "门诊时间", edMZSJ00);
    addField(0, 2, "开始时间", edKSSJ00);
    addField(0, 4, "结束时间", edJSSJ00);

    connect(btnAdd, &QPushButton::clicked, this, &TfrmMZSF_PBSJ00::AddClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmMZSF_PBSJ00::SaveClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmMZSF_PBSJ00::DeleteClick);
    // The lambda drops the bool that clicked carries; connected directly, it would be converted to
    // the row number.
    connect(btnRefresh, &QPushButton::clicked, this, [this] { OpenList(); });
    for (QWidget* w : std::initializer_list<QWidget*>{edMZSJ00, edKSSJ00, edJSSJ00, DBGrid1})
        w->installEventFilter(this);
}

void TfrmMZSF_PBSJ00::showEvent(QShowEvent* event)
{
    DictionaryWindow::showEvent(event);
    EditFlag = S("2");
    OpenList();
}

PeriodFields TfrmMZSF_PBSJ00::fields() const
{
    return {edMZSJ00->text(), edKSSJ00->time().toString(TimeFormat), edJSSJ00->time().toString(TimeFormat)};
}

void TfrmMZSF_PBSJ00::OpenList(int row)
{
    reopen(S("SELECT * FROM VW_BM_MZSJB0 ORDER BY MZSJID"), row);
}

void TfrmMZSF_PBSJ00::rowChanged()
{
    enableByRows();
    if (const db::Row* row = currentRow(*DBGrid1, *model)) {
        // PeriodId follows the current row. AddClick does not reset it, and without a row the id
        // and the fields keep their last values.
        PeriodId = row->integer(u"MZSJID");
        edMZSJ00->setText(row->str(u"MZSJ00"));
        edKSSJ00->setTime(QTime::fromString(row->str(u"KSSJ00"), TimeFormat));
        edJSSJ00->setTime(QTime::fromString(row->str(u"JSSJ00"), TimeFormat));
    }
    EditFlag = S("2");
}

void TfrmMZSF_PBSJ00::AddClick()
{
    if (EditFlag == u"1" &&
        ui::message(this, S("添加确认"), S("您刚才添加的内容未保存，是否要保存？"), ui::Icon::Question, ui::Buttons::YesNo) ==
            ui::Answer::Yes)
        SaveClick();
    edMZSJ00->clear();
    edKSSJ00->setTime(QTime(0, 0, 1));
    edJSSJ00->setTime(QTime(0, 0, 1));
    // Set after the possible SaveClick above, whose reload can put the flag back to "2".
    EditFlag = S("1");
    btnSave->setEnabled(true);
    edMZSJ00->setFocus();
}

void TfrmMZSF_PBSJ00::SaveClick()
{
    // Copied first, because the reload below can reset EditFlag through rowChanged before the last
    // test needs it.
    const QString flag = EditFlag;
    if (flag != u"1" && flag != u"2")
        return;
    const int row = DBGrid1->currentIndex().row();
    const SaveOutcome outcome = savePeriod(hisDb(), PeriodId, fields(), flag);
    if (!outcome.ok)
        ui::ShowMessageForm(S("操作失败"), outcome.message, outcome.systemMessage);
    OpenList(row);
    // The list is ordered by MZSJID, so the period with the highest id is the last row: with 5
    // rows, index 4.
    if (flag == u"1")
        selectRow(*DBGrid1, model->rowCount() - 1);
}

void TfrmMZSF_PBSJ00::DeleteClick()
{
    // At once, as the period list always did; the procedure keeps a period the schedule names.
    EditFlag = S("3");
    const SaveOutcome outcome = savePeriod(hisDb(), PeriodId, fields(), EditFlag);
    if (!outcome.ok)
        ui::ShowMessageForm(S("操作失败"), outcome.message, outcome.systemMessage);
    OpenList(0);
}

bool TfrmMZSF_PBSJ00::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return DictionaryWindow::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Up and Down move through the list from the edit fields. They are swallowed even when saving
    // is disabled, so a time editor does not step its value with them.
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && watched != DBGrid1) {
        if (btnSave->isEnabled()) {
            const db::Row* row = currentRow(*DBGrid1, *model);
            const PeriodFields shown = row ? PeriodFields{row->str(u"MZSJ00"), row->str(u"KSSJ00"), row->str(u"JSSJ00")} : PeriodFields{};
            if (const auto question = unsavedPeriodQuestion(EditFlag, fields(), shown))
                if (ui::message(this, question->caption, question->text, ui::Icon::Question, ui::Buttons::YesNo) ==
                    ui::Answer::Yes)
                    SaveClick();
            // The row is read again here because SaveClick may have reloaded the list and moved
            // the cursor.
            selectRow(*DBGrid1, DBGrid1->currentIndex().row() + (key == Qt::Key_Down ? 1 : -1));
        }
        return true;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return DictionaryWindow::eventFilter(watched, event);
    // Enter goes from name to start to end and back to the name; an empty name keeps the focus
    // where it is.
    if (watched == edMZSJ00 && !edMZSJ00->text().isEmpty())
        edKSSJ00->setFocus();
    else if (watched == edKSSJ00)
        edJSSJ00->setFocus();
    else if (watched == edJSSJ00 || watched == DBGrid1)
        edMZSJ00->setFocus();
    return true;
}

} // namespace his::registration
