#include "TfrmMZSF_GHF000.h"

#include "platform/ui/Dialogs.h"
#include "registration/engine/SaveRun.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace his::registration {

namespace {
QString S(const char* text) { return QString::fromUtf8(text); }
db::Connection& hisDb() { return db::connection(QStringLiteral("His_DB")); }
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
    edXMMC00 = combo("edXMMC00", true);
    edSFXMID = makeLine(this, "edSFXMID");
    edSFXMID->hide();
    edSFJE00 = makeLine(this, "edSFJE00");
    edSFJE00->setReadOnly(true);
    edYDJM00 = combo("edYDJM00", false);
    edSFYY00 = combo("edSFYY00", false);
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
    connect(edXMMC00, &QComboBox::activated, this, [this] { itemChosen(); });
    enterMovesOn(this);
}

void TfrmMZSF_GHF000::showEvent(QShowEvent* event)
{
    DictionaryWindow::showEvent(event);
    EditMode = S("2");
    edLBMC00->clear();
    for (const db::Row& r : hisDb().query(S("SELECT LBMC00 FROM VW_BM_GHLBB0 ORDER BY XSXH00")))
        edLBMC00->addItem(r.str(u"LBMC00"));
    m_items = hisDb().query(S("SELECT SFXMID, XMMC00, SFJE00 FROM VW_SF_GHSFXM ORDER BY XMMC00, SFXMID"));
    edXMMC00->clear();
    for (const db::Row& r : m_items)
        edXMMC00->addItem(r.str(u"XMMC00"), r.integer(u"SFXMID"));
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
        edXMMC00->setCurrentText(row->str(u"XMMC00"));
        edSFXMID->setText(row->str(u"SFXMID"));
        edSFJE00->setText(row->str(u"SFJE00"));
        edSFYY00->setCurrentText(row->str(u"SFYY00"));
        edYDJM00->setCurrentText(row->str(u"YDJM00"));
    }
    EditMode = S("2");
}

void TfrmMZSF_GHF000::itemChosen()
{
    const int i = edXMMC00->currentIndex();
    if (i < 0 || i >= m_items.size())
        return;
    edSFXMID->setText(m_items[i].str(u"SFXMID"));
    edSFJE00->setText(m_items[i].str(u"SFJE00"));
}

void TfrmMZSF_GHF000::AddClick()
{
    if (EditMode == u"1" && !edLBMC00->currentText().trimmed().isEmpty() &&
        ui::message(this, S("添加确认"), S("您刚才添加的内容未保存，是否要保存？"), ui::Icon::Question, ui::Buttons::YesNo) ==
            ui::Answer::Yes)
        SaveClick();
    edXMMC00->setCurrentIndex(-1);
    edXMMC00->setEditText(QString());
    edSFXMID->clear();
    edSFJE00->clear();
    edSFYY00->setCurrentText(S("N"));
    edYDJM00->setCurrentText(S("N"));
    EditMode = S("1");
    btnSave->setEnabled(true);
    edLBMC00->setFocus();
}

void TfrmMZSF_GHF000::SaveClick()
{
    if (edSFXMID->text().trimmed().isEmpty())
        itemChosen();
    if (edSFJE00->text().trimmed().isEmpty()) {
        ui::message(this, S("提示"), S("该收费项目没有金额,系统操作非法!"), ui::Icon::Information);
        edLBMC00->setFocus();
        return;
    }
    if (edLBMC00->currentText().trimmed().isEmpty() || edXMMC00->currentText().trimmed().isEmpty()) {
        ui::message(this, S("提示"), S("你所输入的数据不完整,请重新输入!"), ui::Icon::Information);
        edLBMC00->setFocus();
        return;
    }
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
    OpenList(position);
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
    proc.set(S("AD_GHFID0"), FeeRowId);
    proc.set(S("AS_CZBZ00"), EditMode);
    const SaveOutcome outcome = runProcedure(hisDb(), proc);
    if (!outcome.ok)
        ui::ShowMessageForm(S("操作失败"), outcome.message, outcome.systemMessage);
    OpenList(0);
}

} // namespace his::registration
