/*
 * Maintains which charge item, and so which price, applies to each registration class. Selecting a
 * row copies it into the boxes through rowChanged(), and saving or deleting goes through one
 * stored procedure, after which the list is read again. EditMode tells that procedure what to do:
 * "1" adds, "2" changes and "3" deletes. FeeRowId holds the id of the row last copied into the
 * boxes, and the hidden edSFXMID holds the id of the chosen item.
 */
#include "TfrmMZSF_GHF000.h"
#include "platform/db/Connection.h"

#include "platform/ui/Dialogs.h"
#include "platform/core/Text.h"
#include "registration/engine/SaveRun.h"
#include "widgets/ui/TInputEditBDE.h"

#include <QComboBox>
#include <QGridLayout>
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

// Name, title, width and "是" when shown: the look-up's column lines.
QStringList feeLookupField(const char* name, const char* title, int width)
{
    // Each column takes exactly four strings, which the division by 4 for FieldNumber relies on.
    return {S(name), S(title), QString::number(width), S("是")};
}

// The chosen row's values in the look-up's column order: price fifth, id sixth.
constexpr int PriceValue = 4;
constexpr int IdValue = 5;
} // namespace

TfrmMZSF_GHF000::TfrmMZSF_GHF000(QWidget* parent)
    : DictionaryWindow(parent, "frmMZSF_GHF000", "门诊挂号费维护",
                       {{S("GHLBMC"), S("挂号类别")}, {S("XMMC00"), S("收费项目")}, {S("YDJM00"), S("优待减免")},
                        {S("SFYY00"), S("预约使用")}, {S("SFJE00"), S("单价")}})
{
    const auto combo = [this](const char* name, bool editable) {
        auto* c = new QComboBox(this);
        c->setObjectName(S(name));
        c->setEditable(editable);
        return c;
    };
    edLBMC00 = combo("edLBMC00", false);
    edXMMC00 = new widgets::TInputEditBDE(this);
    edXMMC00->setObjectName(S("edXMMC00"));
    edXMMC00->setDataBaseName(S("His_DB"));
    widgets::TQueryOption& q = edXMMC00->QueryOption;
    q.TableName = S("VW_SF_GHSFXM");
    // The order fixes the places in ResultValues: SFJE00 is fifth (index 4) and SFXMID sixth
    // (index 5). Moving or inserting a column means adjusting PriceValue and IdValue as well.
    q.FieldList = feeLookupField("XMMC00", "项目名称", 160) + feeLookupField("BH0000", "编码", 80) + feeLookupField("PYSM00", "拼音码", 80) +
                  feeLookupField("WBSM00", "五笔码", 80) + feeLookupField("SFJE00", "收费标准", 70) + feeLookupField("SFXMID", "ID", 50);
    // Six columns of four strings make 24, so this gives 6.
    q.FieldNumber = int(q.FieldList.size() / 4);
    q.InputFieldBM = S("BH0000");
    q.InputFieldMC = S("XMMC00");
    q.InputFieldPYM = S("PYSM00");
    q.InputFieldWBM = S("WBSM00");
    edXMMC00->InputFieldIndex = widgets::TSRMValue::svMC;
    edSFXMID = makeLine(this, "edSFXMID");
    edSFXMID->hide();
    edSFJE00 = makeLine(this, "edSFJE00");
    // The price is never typed; it comes from the selected row or the chosen item.
    edSFJE00->setReadOnly(true);
    // Typed by hand as well, so saving checks them.
    edYDJM00 = combo("edYDJM00", true);
    edSFYY00 = combo("edSFYY00", true);
    for (QComboBox* c : {edYDJM00, edSFYY00})
        c->addItems({S("N"), S("Y")});
    addField(0, 0, "挂号类别", edLBMC00);
    addField(0, 2, "收费项目", edXMMC00);
    addField(0, 4, "单价", edSFJE00);
    addField(1, 0, "优待减免", edYDJM00);
    addField(1, 2, "预约使用", edSFYY00);
    auto* status = new QStatusBar(this);
    status->showMessage(S("本模块的功能是对于每个挂号类别设定其对应的收费项目"));
    layout()->addWidget(status);

    connect(btnAdd, &QPushButton::clicked, this, &TfrmMZSF_GHF000::AddClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmMZSF_GHF000::SaveClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmMZSF_GHF000::DeleteClick);
    connect(btnRefresh, &QPushButton::clicked, this, [this] { OpenList(); });
    connect(edXMMC00, &QLineEdit::returnPressed, this, [this] {
        takeChosenItem();
        edYDJM00->setFocus();
    });
    // An editable combo box contains a line edit that can receive the key itself, so both objects
    // are watched.
    for (QWidget* w : std::initializer_list<QWidget*>{edLBMC00, edYDJM00, edYDJM00->lineEdit(), edSFYY00, edSFYY00->lineEdit(),
                                                      DBGrid1, edXMMC00})
        w->installEventFilter(this);
}

void TfrmMZSF_GHF000::showEvent(QShowEvent* event)
{
    DictionaryWindow::showEvent(event);
    EditMode = S("2");
    // The classes are read again on each show; without the clear they would be appended a second
    // time.
    edLBMC00->clear();
    for (const db::Row& r : hisDb().query(S("SELECT LBMC00 FROM VW_BM_GHLBB0 ORDER BY XSXH00")))
        edLBMC00->addItem(r.str(u"LBMC00"));
    OpenList();
}

void TfrmMZSF_GHF000::OpenList(int row)
{
    reopen(S("SELECT * FROM VW_SF_GHF000 ORDER BY GHFID0"), row);
}

void TfrmMZSF_GHF000::rowChanged()
{
    enableByRows();
    if (const db::Row* row = currentRow(*DBGrid1, *model)) {
        FeeRowId = row->integer(u"GHFID0");
        edLBMC00->setCurrentText(row->str(u"GHLBMC"));
        // A choice left over from an earlier row would be copied by takeChosenItem() at the next
        // loss of focus, replacing this row's item id and price.
        edXMMC00->ResultValues.clear();
        edXMMC00->setText(row->str(u"XMMC00"));
        edSFXMID->setText(row->str(u"SFXMID"));
        edSFJE00->setText(row->str(u"SFJE00"));
        edSFYY00->setCurrentText(row->str(u"SFYY00"));
        edYDJM00->setCurrentText(row->str(u"YDJM00"));
    }
    // Selecting a row ends an unfinished add: from here on a save changes the row in FeeRowId.
    EditMode = S("2");
}

void TfrmMZSF_GHF000::takeChosenItem()
{
    const QStringList& chosen = edXMMC00->ResultValues;
    // Index 5 is read below, so at least six values are needed. A shorter list, such as the one
    // rowChanged() has emptied, means nothing was chosen, and the present id and price stay.
    if (chosen.size() <= IdValue)
        return;
    edSFXMID->setText(chosen.at(IdValue));
    edSFJE00->setText(chosen.at(PriceValue));
}

void TfrmMZSF_GHF000::AddClick()
{
    // Pressing add again while an entry is still in mode "1" with a class selected first offers to
    // save that entry.
    if (EditMode == u"1" && !edLBMC00->currentText().trimmed().isEmpty() &&
        ui::message(this, S("添加确认"), S("您刚才添加的内容未保存，是否要保存？"), ui::Icon::Question, ui::Buttons::YesNo) ==
            ui::Answer::Yes)
        SaveClick();
    edXMMC00->ResultValues.clear();
    edXMMC00->clear();
    edSFXMID->clear();
    edSFJE00->clear();
    edSFYY00->setCurrentText(S("N"));
    edYDJM00->setCurrentText(S("N"));
    // Set after the possible SaveClick(), which reloads the list; a rowChanged() on the way would
    // put the mode back to "2".
    EditMode = S("1");
    // Enabled whatever the row count, so that the first fee can be entered into an empty list.
    btnSave->setEnabled(true);
    edLBMC00->setFocus();
}

void TfrmMZSF_GHF000::SaveClick()
{
    // Catches an item that was chosen but not yet taken over by Enter or by leaving the box.
    if (edSFXMID->text().trimmed().isEmpty())
        takeChosenItem();
    // The price box can only be filled by code, so an empty one also shows that no item has been
    // taken over.
    if (edSFJE00->text().trimmed().isEmpty()) {
        ui::message(this, S("提示"), S("该收费项目没有金额,系统操作非法!"), ui::Icon::Information);
        edLBMC00->setFocus();
        return;
    }
    if (edLBMC00->currentText().trimmed().isEmpty() || edXMMC00->text().trimmed().isEmpty() ||
        edSFYY00->currentText().trimmed().isEmpty()) {
        ui::message(this, S("提示"), S("你所输入的数据不完整,请重新输入!"), ui::Icon::Information);
        edLBMC00->setFocus();
        return;
    }
    // The comparison is exact: "y" or "Y " is refused, and the focus goes to the box concerned.
    for (const auto& [box, text] : {std::pair<QComboBox*, const char*>{edSFYY00, "预约使用只能填写 Y 或 N !"},
                                    {edYDJM00, "优待减免只能填写 Y 或 N !"}}) {
        const QString flag = box->currentText();
        if (flag != u"Y" && flag != u"N") {
            ui::message(this, S("输入提示"), S(text), ui::Icon::Information);
            box->setFocus();
            return;
        }
    }
    // Mode and position are noted before OpenList(), since reloading moves the selection and
    // rowChanged() sets EditMode back to "2".
    const QString mode = EditMode;
    const int position = DBGrid1->currentIndex().row();
    db::StoredProc proc(hisDb(), S("SP_SF_GHF000_EDIT00"));
    proc.set(S("AD_GHFID0"), FeeRowId);
    proc.set(S("AS_LBMC00"), edLBMC00->currentText());
    proc.set(S("AD_SFXMID"), edSFXMID->text().trimmed().toLongLong());
    proc.set(S("AS_SFYY00"), edSFYY00->currentText());
    proc.set(S("AS_YDJM00"), edYDJM00->currentText());
    proc.set(S("AS_CZBZ00"), mode);
    const SaveOutcome outcome = runProcedure(hisDb(), proc);
    if (!outcome.ok)
        ui::ShowMessageForm(S("操作失败"), outcome.message, outcome.systemMessage);
    // Reloaded after a failure too, so the list shows what the database really holds.
    OpenList(position);
    // The list is ordered by GHFID0, so the row with the highest id, where a newly numbered fee
    // stands, is the last one.
    if (mode == u"1")
        selectRow(*DBGrid1, model->rowCount() - 1);
}

void TfrmMZSF_GHF000::DeleteClick()
{
    const db::Row* row = currentRow(*DBGrid1, *model);
    if (!row)
        return;
    if (ui::message(this, S("提示"), S("是否确定删除") + row->str(u"GHLBMC") + S("挂号费!"), ui::Icon::Question, ui::Buttons::YesNo,
                    ui::Answer::No) != ui::Answer::Yes)
        return;
    EditMode = S("3");
    db::StoredProc proc(hisDb(), S("SP_SF_GHF000_EDIT00"));
    // The question names the current row, but the deletion goes by FeeRowId; the two agree because
    // rowChanged() stores the id of the row selected. The procedure gets nothing but this id and
    // the mode.
    proc.set(S("AD_GHFID0"), FeeRowId);
    proc.set(S("AS_CZBZ00"), EditMode);
    const SaveOutcome outcome = runProcedure(hisDb(), proc);
    if (!outcome.ok)
        ui::ShowMessageForm(S("操作失败"), outcome.message, outcome.systemMessage);
    OpenList(0);
}

bool TfrmMZSF_GHF000::eventFilter(QObject* watched, QEvent* event)
{
    // Covers leaving the box by mouse or Tab, where returnPressed is not emitted. The event is
    // still passed on below, as the widget needs it too.
    if (watched == edXMMC00 && event->type() == QEvent::FocusOut)
        takeChosenItem();
    // The item box keeps its own key handling; its Enter arrives through returnPressed in the
    // constructor.
    if (event->type() != QEvent::KeyPress || watched == edXMMC00)
        return DictionaryWindow::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return DictionaryWindow::eventFilter(watched, event);
    // Enter leads from the class to the item, then to edYDJM00, edSFYY00, the list and back to the
    // class. An empty class holds the focus.
    if (watched == edLBMC00) {
        if (!edLBMC00->currentText().trimmed().isEmpty())
            edXMMC00->setFocus();
    } else if (watched == edYDJM00 || watched == edYDJM00->lineEdit()) {
        edSFYY00->setFocus();
    } else if (watched == edSFYY00 || watched == edSFYY00->lineEdit()) {
        DBGrid1->setFocus();
    } else if (watched == DBGrid1) {
        edLBMC00->setFocus();
    }
    return true;
}

} // namespace his::registration
