/*
 * Searches for patients whose cards are to be uploaded, lists them on one of two tabs and sends
 * the chosen card numbers. The current tab sets the mode of both steps: the first tab searches
 * with "0" and sends with 0, the second with "3" and 1. Each tab has its own model, and a search
 * replaces just the list of the current one. Sending takes its numbers from the rows of the last
 * search and then searches again to bring the list up to date.
 */
#include "CitizenUploadWindow.h"

#include "cards/engine/CitizenUpload.h"
#include "cards/engine/HospitalCardChecks.h"
#include "cards/ui/CardLifeWindows.h"
#include "cards/ui/CardNoEntry.h"
#include "common/ui/SharedWindowRoutines.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "printing/ui/Widgets.h"
#include "session/ChargeParameters.h"
#include "session/Parameter.h"
#include "widgets/ui/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace his::cards {

namespace {

// Heading and result field of each column, used for both lists. A field name must match the result
// set; sending reads ICKH00 from the same rows.
const std::vector<std::pair<const char*, const char*>> UploadColumns = {
    {"卡类别", "KLBMC0"}, {"就诊卡号", "ICKH00"}, {"姓名", "BRXM00"},       {"性别", "BRXB00"},     {"出生日期", "BRCSRQ"}, {"病历号", "BRBLH0"},
    {"费别", "FBMC00"},   {"医疗保险号", "YBID00"}, {"证件类型", "BRZJLX"}, {"证件编号", "BRZJBH"}, {"卡面号", "KMH000"}};

bool uploadEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

} // namespace

TFrmMZSF_SMKBTDJ::TFrmMZSF_SMKBTDJ(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("FrmMZSF_SMKBTDJ"));
    setWindowTitle(S("市民卡补提登记"));
    auto* search = new QGroupBox(S("查询病人信息(&S)"), this);
    edBRXM00 = printing::namedEdit(search, "edBRXM00");
    edBRXB00 = new QComboBox(search);
    edBRXB00->setObjectName(S("edBRXB00"));
    // Needed before lineEdit() is used further down: for a combo box that is not editable it
    // returns null, and installing the filter would fail.
    edBRXB00->setEditable(true);
    edBRXB00->addItems({QString(), S("男"), S("女")});
    edBRBLH0 = printing::namedEdit(search, "edBRBLH0");
    edSFZH00 = printing::namedEdit(search, "edSFZH00");
    edKMH000 = printing::namedEdit(search, "edKMH000");
    edICKH00 = printing::namedEdit(search, "edICKH00");
    edICKMM0 = printing::namedEdit(search, "edICKMM0");
    edICKMM0->setEchoMode(QLineEdit::Password);
    // Hidden, yet still in use: the number read from a card is kept here and goes into the search
    // filter.
    edICKH00->hide();
    edICKMM0->hide();
    BitBtn1 = printing::namedButton(search, "BitBtn1", "读卡(&R)");
    BitBtn3 = printing::namedButton(search, "BitBtn3", "查询(&U)");
    auto* row = new QHBoxLayout(search);
    for (auto [caption, w] : std::initializer_list<std::pair<const char*, QWidget*>>{
             {"姓名", edBRXM00}, {"性别", edBRXB00}, {"病历号", edBRBLH0}, {"证件编号", edSFZH00}, {"卡面号", edKMH000}}) {
        row->addWidget(new QLabel(S(caption), search));
        row->addWidget(w);
    }
    row->addWidget(edICKH00);
    row->addWidget(edICKMM0);
    row->addWidget(BitBtn1);
    row->addWidget(BitBtn3);
    m_unregistered = new printing::ResultSetModel(this);
    m_changed = new printing::ResultSetModel(this);
    DBGrid1 = printing::rowList(this, "DBGrid1", m_unregistered);
    DBGrid2 = printing::rowList(this, "DBGrid2", m_changed);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(S("PageControl1"));
    PageControl1->addTab(DBGrid1, S("未登记病人"));
    PageControl1->addTab(DBGrid2, S("病人信息变更"));
    for (QTableView* grid : {DBGrid1, DBGrid2}) {
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        // In this mode a click toggles a row without dropping the others, so several cards can be
        // picked without a modifier key.
        grid->setSelectionMode(QAbstractItemView::MultiSelection);
        grid->installEventFilter(this);
    }
    // The box does not change the selection in the lists; btnOKClick looks at it when sending.
    ChkAll = new QCheckBox(S("全选"), this);
    ChkAll->setObjectName(S("ChkAll"));
    btnOK = printing::namedButton(this, "btnOK", "确定(&Q)");
    BitBtn2 = printing::namedButton(this, "BitBtn2", "退出(&X)");
    btnOK->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ChkAll);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(search);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);

    // Wraps a handler so that it runs under ui::guard. The handler is copied into the returned
    // lambda because the connection outlives this constructor.
    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connect(BitBtn3, &QPushButton::clicked, this, guarded([this] { SearchCitizenCards(); }));
    connect(btnOK, &QPushButton::clicked, this, guarded([this] { btnOKClick(); }));
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
    connect(BitBtn1, &QPushButton::clicked, this, guarded([this] {
                edICKH00->setText(ReadAndCheckIcCard(S("1")).cardNo);
                (edICKMM0->isEnabled() && edICKMM0->isVisible() ? edICKMM0 : edICKH00)->setFocus();
                // A read that gives no number starts no search.
                if (!edICKH00->text().trimmed().isEmpty())
                    SearchCitizenCards();
            }));
    // Changing the record number drops the card read earlier; otherwise the next search would
    // filter by both and could look for two different patients.
    connect(edBRBLH0, &QLineEdit::textChanged, edICKH00, &QLineEdit::clear);
    for (QWidget* w : std::initializer_list<QWidget*>{edBRXM00, edBRXB00->lineEdit(), edBRBLH0, edSFZH00, edKMH000})
        w->installEventFilter(this);
}

// Uses nothing from the call and returns false for each one.
bool TFrmMZSF_SMKBTDJ::applySetup(const widgets::SetupCall&)
{
    return false;
}

void TFrmMZSF_SMKBTDJ::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The preparation is done for the first show; later shows keep the tab and the focus as they
    // were.
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        SetupCardNoEdit(BitBtn1, edICKH00);
        // Hidden again after the setup call, so the edit stays out of sight whatever the setup did
        // to it.
        edICKH00->hide();
        common::GiveInputMethod({edBRXM00}, session::chargeParameters.operatorLookup.imeName);
        PageControl1->setCurrentIndex(0);
        edBRBLH0->setFocus();
    });
}

void TFrmMZSF_SMKBTDJ::updateOk()
{
    // Rows in either list enable the button, not just those of the current tab.
    btnOK->setEnabled(!m_unregistered->rows().empty() || !m_changed->rows().empty());
}

void TFrmMZSF_SMKBTDJ::SearchCitizenCards()
{
    // Index 1 is the second tab added in the constructor; changing the order of the tabs would
    // swap the modes here and in btnOKClick.
    const bool changes = PageControl1->currentIndex() == 1;
    // Filled by position, so the order must match the fields of CitizenUploadFilter.
    CitizenUploadFilter f{edBRXM00->text(), edBRXB00->currentText(), edBRBLH0->text(), edSFZH00->text(), edICKH00->text(), edKMH000->text()};
    // The namespace is spelled out because the member function of the same name would otherwise
    // hide the engine's function.
    db::ResultSet rows = cards::SearchCitizenCards(hisDb(), changes ? S("3") : S("0"), f);
    // Noted now because the rows are moved away in the next statement. An empty result is shown
    // too, so the rows of an earlier search disappear before the message comes up.
    const bool none = rows.empty();
    ShowCardGrid(changes ? DBGrid2 : DBGrid1, changes ? m_changed : m_unregistered, std::move(rows), UploadColumns);
    updateOk();
    if (none) {
        ui::message(this, S("系统提示"), S("系统查找不到满足条件的记录！"), ui::Icon::Question);
        edBRBLH0->setFocus();
        return;
    }
    if (changes)
        DBGrid2->setFocus();
}

void TFrmMZSF_SMKBTDJ::btnOKClick()
{
    if (m_unregistered->rows().empty() && m_changed->rows().empty())
        return;
    ui::DialogAsk ask(this);
    if (!ask.yes(S("确认"), S("确定对健康卡进行-补提操作吗?")))
        return;
    const bool changes = PageControl1->currentIndex() == 1;
    QTableView* grid = changes ? DBGrid2 : DBGrid1;
    // A reference into the model, not a copy. The numbers are collected before the new search at
    // the end replaces these rows.
    const db::ResultSet& rows = (changes ? m_changed : m_unregistered)->rows();
    QStringList cards;
    // With the box ticked, all rows of the current tab go out and the selection is ignored.
    if (ChkAll->isChecked()) {
        for (const db::Row& r : rows)
            cards << r.str(u"ICKH00").trimmed();
    } else {
        // The grid row serves directly as the index into the result, so the grid must show the
        // rows in result order. With rows 0 and 2 of five selected, the numbers of rows[0] and
        // rows[2] are sent; an index outside the result is skipped.
        for (const QModelIndex& index : grid->selectionModel()->selectedRows())
            if (index.row() >= 0 && index.row() < int(rows.size()))
                cards << rows[index.row()].str(u"ICKH00").trimmed();
    }
    // Caught here rather than left to the surrounding guard, so that the list is searched again
    // even after a failed upload.
    try {
        SendCitizenCards(ask, hisDb(), cards, changes ? 1 : 0);
    } catch (const std::exception& e) {
        ui::ShowMessageForm(S("提交数据出错！"), QString::fromUtf8(e.what()), QString());
    }
    SearchCitizenCards();
}

bool TFrmMZSF_SMKBTDJ::eventFilter(QObject* watched, QEvent* event)
{
    // Keys other than Enter, and all other events, go on to the widget as usual.
    if (event->type() != QEvent::KeyPress || !uploadEnter(static_cast<QKeyEvent*>(event)->key()))
        return QWidget::eventFilter(watched, event);
    // Enter in a list returns to the record number for the next search. Returning true keeps the
    // key from the grid.
    if (watched == DBGrid1 || watched == DBGrid2) {
        edBRBLH0->setFocus();
        return true;
    }
    QString text;
    if (auto* edit = qobject_cast<QLineEdit*>(watched))
        text = edit->text();
    // The field holding the cursor decides: Enter in a filled field searches with all the fields,
    // in a blank one it moves to the next widget. A name already typed does not start a search
    // when Enter is pressed in an empty record number.
    if (!text.trimmed().isEmpty())
        ui::guard(this, [this] { SearchCitizenCards(); });
    else
        focusNextChild();
    return true;
}

} // namespace his::cards
