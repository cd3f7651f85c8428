/*
 * Asks the cashier for the details of a card transaction and lists card transactions and deposits
 * for picking, viewing and printing. AskPosEntry runs the entry dialog, whose fields depend on the
 * transaction code: "00" payment, "01" cancellation, "02" refund, "04" reprint. From there the
 * picker can be opened to copy a listed transaction into the fields, and confirming passes them to
 * CheckPosEntry before the dialog closes. The journal dialog stands apart and queries by period,
 * operator and state. Both card lists read VW_SF_POSLSZ and share the state filter, the cell
 * formatting and the row colours.
 */
#include "PosDialogs.h"

#include "platform/db/Connection.h"
#include "platform/core/Text.h"
#include "printing/ui/GridData.h"
#include "settle/engine/PaymentSheet.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"

#include <QColor>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace his::settle {

namespace {



// Qt reports the main Return key and the keypad's Enter as different keys; both count here.
bool isEnterKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// These texts are also the keys that posStateFilter compares and that ShowForPatient presets, so a
// changed wording has to change in all three places.
const QStringList StateItems{S("全部"), S("已交款"), S("未交款"), S("已退款"), S("未退款"), S("已撤销")};

// Pairs a result field with its heading. The position in the vector is the grid column, for the
// titles as well as for the cells.
struct Column {
    const char* field;
    const char* title;
};

const std::vector<Column> PosColumns{
    {"CZRQ00", "操作日期"}, {"CZSJ00", "操作时间"},   {"BRXM00", "病人姓名"},   {"JYLXMC", "交易类型"},
    {"FKHMC0", "发卡行名称"}, {"PBHKH0", "屏蔽后的卡号"}, {"JYJE00", "交易金额"}, {"MISLSH", "MIS流水号"},
    {"ZDLSH0", "终端流水号"}, {"XTCKH0", "系统参考号"}, {"DJH000", "单据号"},     {"ZTMCOO", "状态名称"},
    {"CZYXM0", "操作员"},     {"JYMC00", "交易名称"},   {"KLX000", "卡类型"},     {"SQM000", "授权码"},
    {"ZDH000", "终端号"},     {"KHH000", "客户号"},     {"ZDPCH0", "终端批次号"}, {"ICKXLH", "IC卡序列号"}};

const std::vector<Column> DepositColumns{{"DJH000", "流水号"},   {"BRXM00", "姓名"},     {"BRBLH0", "病历号"},
                                         {"JFRQ00", "交款日期"}, {"JFSJ00", "交款时间"}, {"ZFFSMC", "支付方式"},
                                         {"JFJE00", "金额"},     {"CZYXM0", "操作员"}};

// Builds an empty read-only grid. Single selection of whole rows lets currentRow() stand for the
// one chosen record.
QTableWidget* grid(QWidget* parent, const char* name, const std::vector<Column>& columns)
{
    auto* g = new QTableWidget(0, int(columns.size()), parent);
    g->setObjectName(QString::fromLatin1(name));
    QStringList titles;
    for (const Column& c : columns)
        titles << S(c.title);
    g->setHorizontalHeaderLabels(titles);
    g->verticalHeader()->hide();
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    return g;
}

// A field missing from the result gives an empty cell instead of a failed lookup. The two amount
// fields are shown with two decimals unless they are null; other fields keep their text.
QString cellText(const db::Row& row, const char* field)
{
    const QString name = QString::fromLatin1(field);
    if (!row.has(name))
        return {};
    const db::Value v = row.value(name);
    if (QStringLiteral("JYJE00,JFJE00").contains(name) && !v.isNull())
        return v.toMoney().toString(2);
    return row.str(name);
}

} // namespace

// Translates a combo text into a transaction code and a state, each left empty when it should not
// restrict the query. "已退款" gives "02" and "1", while "已撤销" gives state "2" with no code, so
// cancelled records of any type are found. "全部" and unknown texts restrict nothing.
PosStateFilter posStateFilter(const QString& item)
{
    if (item == S("已交款"))
        return {S("00"), S("1")};
    if (item == S("未交款"))
        return {S("00"), S("0")};
    if (item == S("已退款"))
        return {S("02"), S("1")};
    if (item == S("未退款"))
        return {S("02"), S("0")};
    if (item == S("已撤销"))
        return {QString(), S("2")};
    return {};
}

TFrmMZSF_POS::TFrmMZSF_POS(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmMZSF_POS"));
    setWindowTitle(S("POS刷卡金额"));
    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        // The filter has to sit on each field, because the key events go to the focused edit and
        // not to the dialog.
        e->installEventFilter(this);
        return e;
    };
    Label01 = label("Label01");
    Label02 = label("Label02");
    Label03 = label("Label03");
    Label04 = label("Label04");
    Edit01 = edit("Edit01");
    Edit02 = edit("Edit02");
    Edit03 = edit("Edit03");
    Edit04 = edit("Edit04");
    Edit01->setText(S("0"));
    btok = new QPushButton(S("确认"), this);
    btok->setObjectName(QStringLiteral("btok"));
    btqx = new QPushButton(S("取消"), this);
    btqx->setObjectName(QStringLiteral("btqx"));
    btskxx = new QPushButton(S("交易信息"), this);
    btskxx->setObjectName(QStringLiteral("btskxx"));
    // QDialog makes its buttons auto-default; without this, Enter could press one of them instead
    // of moving through the fields.
    for (QPushButton* b : {btok, btqx, btskxx})
        b->setAutoDefault(false);
    auto* fields = new QGridLayout;
    const std::pair<QLabel*, QLineEdit*> rows[] = {{Label01, Edit01}, {Label02, Edit02}, {Label03, Edit03}, {Label04, Edit04}};
    int r = 0;
    for (const auto& [l, e] : rows) {
        fields->addWidget(l, r, 0);
        fields->addWidget(e, r, 1);
        ++r;
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btskxx);
    buttons->addStretch(1);
    buttons->addWidget(btok);
    buttons->addWidget(btqx);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    connect(btok, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btokClick(); }); });
    connect(btqx, &QPushButton::clicked, this, [this] { reject(); });
    connect(btskxx, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btskxxClick(); }); });
}

// Lays out the dialog for one transaction code and fills in the amount, so SetAmount has to come
// before it. The red captions and length limits are set but not taken back, so a dialog serves one
// code; AskPosEntry creates a new one for each question.
void TFrmMZSF_POS::SetTransactionType(const QString& code)
{
    m_code = code;
    const QString amount = m_amount.isEmpty() ? S("0") : m_amount;
    auto show = [](QLabel* l, QLineEdit* e, const QString& caption, int maxLength, bool red) {
        l->setText(caption);
        l->setVisible(true);
        e->setVisible(true);
        // A maxLength of 0 means no limit is set, as for the amounts.
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        if (red)
            l->setStyleSheet(QStringLiteral("color: red"));
    };
    // The first row stays, since each code uses it; the others are hidden and shown again by the
    // branch that needs them.
    for (auto [l, e] : {std::pair{Label02, Edit02}, {Label03, Edit03}, {Label04, Edit04}}) {
        l->hide();
        e->hide();
    }
    int height = 150;
    if (code == u"00") {
        setWindowTitle(S("请输入交款刷卡交易金额"));
        show(Label01, Edit01, S("交易金额"), 0, false);
        Edit01->setText(amount);
        // A new payment has no earlier transaction to copy, so the picker is disabled.
        btskxx->setEnabled(false);
    } else if (code == u"01") {
        setWindowTitle(S("请输入撤销交易金额"));
        show(Label01, Edit01, S("撤销金额"), 0, true);
        Edit01->setText(amount);
        show(Label02, Edit02, S("MIS流水号"), 6, true);
        show(Label03, Edit03, S("交易流水号"), 6, true);
        height = 240;
    } else if (code == u"02") {
        setWindowTitle(S("请输入退款交易金额"));
        show(Label01, Edit01, S("退款金额"), 0, true);
        Edit01->setText(amount);
        show(Label02, Edit02, S("MIS流水号"), 6, true);
        show(Label03, Edit03, S("原交易日期"), 4, true);
        show(Label04, Edit04, S("系统参考号"), 12, true);
        height = 280;
    } else if (code == u"04") {
        setWindowTitle(S("重打印pos交易单据"));
        show(Label01, Edit01, S("MIS流水号"), 6, true);
        // In a reprint the first field holds a MIS number, so an amount must not be left in it.
        Edit01->clear();
        show(Label02, Edit02, S("交易流水号"), 6, true);
        height = 200;
    }
    setFixedSize(320, height);
}

// The first field starts selected, so typing replaces the suggested amount instead of adding to
// it.
void TFrmMZSF_POS::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Edit01->setFocus();
    Edit01->selectAll();
}

// Moves Enter from field to field and confirms at the last one the code uses: the first for "00",
// the second for "04", the third for "01" and the fourth for "02". For the codes with an amount it
// also limits what can be typed in the first field. Returning true swallows the key.
bool TFrmMZSF_POS::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (isEnterKey(key->key())) {
        if (watched == Edit01)
            m_code == u"00" ? btokClick() : Edit02->setFocus();
        else if (watched == Edit02)
            m_code == u"04" ? btokClick() : Edit03->setFocus();
        else if (watched == Edit03)
            m_code == u"01" ? btokClick() : Edit04->setFocus();
        else if (watched == Edit04)
            btokClick();
        // Enter stops here even after moving the focus, so the edit and the dialog do not act on
        // it as well.
        return true;
    }
    // Code "04" is left out because its first field is a serial number and not an amount.
    if (watched == Edit01 && (m_code == u"00" || m_code == u"01" || m_code == u"02")) {
        const QString t = key->text();
        // Keys without a printable character, such as the arrows and Delete, keep their normal
        // effect.
        if (t.isEmpty() || key->key() == Qt::Key_Backspace || !t.at(0).isPrint())
            return QDialog::eventFilter(watched, event);
        const QChar c = t.at(0);
        // The text as it will be once the key has replaced the selection. With "12.50" fully
        // selected, this is empty, so a new point or digit is accepted.
        const QString current = Edit01->hasSelectedText()
                                    ? Edit01->text().remove(Edit01->selectionStart(), Edit01->selectedText().size())
                                    : Edit01->text();
        // The first point passes and a second one is swallowed.
        if (c == u'.')
            return current.contains(u'.');
        if (!c.isDigit())
            return true;
        const qsizetype point = current.indexOf(u'.');
        const int caret = Edit01->hasSelectedText() ? Edit01->selectionStart() : Edit01->cursorPosition();
        // Two decimals are the limit, but digits before the point stay possible: in "12.34" a
        // digit typed at the end is refused, while one typed after the "1" is accepted. With the
        // "4" selected, one decimal remains and the digit may replace it.
        if (point >= 0 && caret > point && current.size() - point - 1 >= 2)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Closes the dialog only when the check passes. The entry is stored before the result is known, so
// it may be read only after the dialog was accepted, as AskPosEntry does.
void TFrmMZSF_POS::btokClick()
{
    const PosEntryCheck c = CheckPosEntry(hisDb(), m_code, m_patientId, Edit01->text(), Edit02->text(), Edit03->text(),
                                          Edit04->text());
    m_entry = c.entry;
    if (c.passed()) {
        accept();
        return;
    }
    // A warning leaves the focus where it is; the other failures point to the field that has to be
    // corrected.
    if (c.warning) {
        ui::message(this, c.caption, c.text, ui::Icon::Warning);
        return;
    }
    ui::message(this, c.caption, c.text, ui::Icon::Information);
    QLineEdit* edits[] = {Edit01, Edit02, Edit03, Edit04};
    // Fields are counted from 1. The clamp keeps the index inside the array, so a field of 0 leads
    // to the first edit.
    edits[std::clamp(c.field, 1, 4) - 1]->setFocus();
}

// Lets the cashier pick a listed transaction and copies its numbers into the fields of the current
// code. Cancelling the picker changes nothing.
void TFrmMZSF_POS::btskxxClick()
{
    TfrmMZSF_SFYYJS_SHOW00 picker(this);
    // The kind must be set before ShowForPatient, which chooses the tab, the preset and the query
    // from it.
    picker.SetQueryKind(m_code);
    picker.ShowForPatient(m_patientId);
    if (ui::runModal(picker) != QDialog::Accepted)
        return;
    if (m_code == u"01") {
        Edit01->setText(picker.chosen("JYJE00"));
        Edit02->setText(picker.chosen("MISLSH"));
        Edit03->setText(picker.chosen("ZDLSH0"));
    } else if (m_code == u"02") {
        const Money typed = sheetNumber(Edit01->text().trimmed()).value_or(Money());
        const Money sale = sheetNumber(picker.chosen("JYJE00")).value_or(Money());
        // A smaller refund typed beforehand is kept. Against a sale of 100, a typed 30 stays,
        // while 0, 150 or a text that is no number is replaced by 100.
        if (typed.isZero() || typed > sale)
            Edit01->setText(picker.chosen("JYJE00"));
        Edit02->setText(picker.chosen("MISLSH"));
        Edit03->setText(picker.chosen("JYRQ00"));
        Edit04->setText(picker.chosen("XTCKH0"));
    } else if (m_code == u"04") {
        Edit01->setText(picker.chosen("MISLSH"));
        Edit02->setText(picker.chosen("ZDLSH0"));
    }
}

// Builds both tabs without loading anything. The signals are connected after the combo and the
// tabs are filled, so setting them up starts no query; the first load comes from ShowForPatient.
TfrmMZSF_SFYYJS_SHOW00::TfrmMZSF_SFYYJS_SHOW00(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMZSF_SFYYJS_SHOW00"));
    setWindowTitle(S("交款信息明细查询"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TB_YN = new QWidget;
    TB_YN->setObjectName(QStringLiteral("TB_YN"));
    TB_POS = new QWidget;
    TB_POS->setObjectName(QStringLiteral("TB_POS"));
    DBGridEh1 = grid(TB_YN, "DBGridEh1", DepositColumns);
    (new QVBoxLayout(TB_YN))->addWidget(DBGridEh1);
    CB_JYLX00 = new QComboBox(TB_POS);
    CB_JYLX00->setObjectName(QStringLiteral("CB_JYLX00"));
    CB_JYLX00->addItems(StateItems);
    DBGridEh2 = grid(TB_POS, "DBGridEh2", PosColumns);
    auto* posLayout = new QVBoxLayout(TB_POS);
    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(S("交易类型"), TB_POS));
    filter->addWidget(CB_JYLX00);
    auto* legend = new QLabel(S("蓝色:未交款  黑色:已交款  红色:已撤销"), TB_POS);
    filter->addWidget(legend);
    filter->addStretch(1);
    posLayout->addLayout(filter);
    posLayout->addWidget(DBGridEh2);
    // The order matters: ShowForPatient shows and hides the tabs by index, 0 for the deposits and
    // 1 for the card list.
    PageControl1->addTab(TB_YN, S("院内预交金交款明细"));
    PageControl1->addTab(TB_POS, S("POS刷卡明细表"));
    btnOK = new QPushButton(S("确认(&Q)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    BtnQuery = new QPushButton(S("查询(&U)"), this);
    BtnQuery->setObjectName(QStringLiteral("BtnQuery"));
    BtnExit = new QPushButton(S("退出(&X)"), this);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    for (QPushButton* b : {btnOK, BtnQuery, BtnExit})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(BtnQuery);
    buttons->addWidget(BtnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);
    resize(760, 420);

    connect(btnOK, &QPushButton::clicked, this, [this] {
        if (DBGridEh2->currentRow() >= 0)
            accept();
    });
    connect(BtnExit, &QPushButton::clicked, this, [this] { reject(); });
    connect(BtnQuery, &QPushButton::clicked, this, [this] {
        ui::guard(this, [this] { PageControl1->currentWidget() == TB_POS ? loadPos() : loadPayments(); });
    });
    connect(CB_JYLX00, &QComboBox::currentIndexChanged, this, [this](int) { ui::guard(this, [this] { loadPos(); }); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) {
        ui::guard(this, [this] { PageControl1->currentWidget() == TB_POS ? loadPos() : loadPayments(); });
    });
    // A double click picks only while the confirm button is usable, so viewing deposits and card
    // records without a choice to make does not close the dialog.
    connect(DBGridEh2, &QTableWidget::cellDoubleClicked, this, [this](int, int) {
        if (btnOK->isVisible() && btnOK->isEnabled())
            accept();
    });
    DBGridEh2->installEventFilter(this);
}

// An empty kind and "交款信息" mean the deposit view; any other kind is a choice from the card list.
bool TfrmMZSF_SFYYJS_SHOW00::posKind() const
{
    return !m_kind.isEmpty() && m_kind != S("交款信息");
}

// Sets the dialog up for the kind given and loads the list once. With a card kind it shows just
// the card tab and allows picking; otherwise it opens on the deposits with the confirm button
// hidden, and the card tab is there for "交款信息" but not for an empty kind.
void TfrmMZSF_SFYYJS_SHOW00::ShowForPatient(qint64 patientId)
{
    m_patientId = patientId;
    // Changing the combo or the tab would start a load through the connected signals. Blocking
    // both leaves the one explicit load below.
    const QSignalBlocker block(CB_JYLX00);
    const QSignalBlocker tabs(PageControl1);
    if (posKind()) {
        QString preset = S("全部");
        // Refunds start from payments already made, so "02" has the same preset as "00".
        if (m_kind == u"00" || m_kind == u"02")
            preset = S("已交款");
        else if (m_kind == u"01" || m_kind == S("POS补交"))
            preset = S("未交款");
        else if (m_kind == S("POS补退"))
            preset = S("未退款");
        CB_JYLX00->setCurrentText(preset);
        // Only a reprint may change the state filter, starting from "全部"; the other card kinds
        // stay on their preset.
        CB_JYLX00->setEnabled(m_kind == u"04");
        PageControl1->setTabVisible(0, false);
        PageControl1->setTabVisible(1, true);
        PageControl1->setCurrentWidget(TB_POS);
        btnOK->show();
        loadPos();
        DBGridEh2->setFocus();
    } else {
        PageControl1->setTabVisible(0, true);
        PageControl1->setTabVisible(1, !m_kind.isEmpty());
        PageControl1->setCurrentWidget(TB_YN);
        btnOK->hide();
        loadPayments();
    }
}

// Queries the patient's card transactions, newest first, and fills the grid and m_posRows in the
// same order. That shared row index is how chosen() finds the values of the selected row.
void TfrmMZSF_SFYYJS_SHOW00::loadPos()
{
    const PosStateFilter f = posStateFilter(CB_JYLX00->currentText());
    QString sql = S("SELECT * FROM VW_SF_POSLSZ WHERE BRID00 = :brid");
    db::Params params{{S("brid"), m_patientId}};
    // A parameter is added only together with its condition, so text and list stay in step.
    if (!f.code.isEmpty()) {
        sql += S(" AND JYLX00 = :jylx");
        params.push_back({S("jylx"), f.code});
    }
    if (!f.state.isEmpty()) {
        sql += S(" AND ZT0000 = :zt");
        params.push_back({S("zt"), f.state});
    }
    sql += S(" ORDER BY CZRQ00 DESC, CZSJ00 DESC");
    const db::ResultSet rows = hisDb().query(sql, params);
    m_posRows.clear();
    DBGridEh2->setRowCount(rows.size());
    int r = 0;
    for (const db::Row& row : rows) {
        std::map<QString, QString> kept;
        // The fields copied by the caller are kept apart from the grid, because JYRQ00 and XTGZH0
        // are not among its columns. A further field for chosen() has to be added here.
        for (const char* c : {"JYJE00", "MISLSH", "ZDLSH0", "JYRQ00", "XTCKH0", "XTGZH0"})
            kept[QString::fromLatin1(c)] = cellText(row, c);
        m_posRows.push_back(kept);
        const QString state = row.str(u"ZT0000").trimmed();
        // State "2" is red, "0" blue and the rest black, as the legend above the grid says.
        const QColor colour = state == u"2" ? Qt::red : state == u"0" ? Qt::blue : Qt::black;
        for (int c = 0; c < int(PosColumns.size()); ++c) {
            auto* item = new QTableWidgetItem(cellText(row, PosColumns[size_t(c)].field));
            item->setForeground(colour);
            DBGridEh2->setItem(r, c, item);
        }
        ++r;
    }
    // The first row becomes current at once, so Enter or the confirm button can pick it without a
    // click.
    if (rows.size() > 0)
        DBGridEh2->setCurrentCell(0, 0);
    btnOK->setEnabled(rows.size() > 0);
}

// Lists the patient's deposits, newest first, with name and record number joined from BM_BRXXB0.
// An empty list is reported in a message, also when the tab is opened again.
void TfrmMZSF_SFYYJS_SHOW00::loadPayments()
{
    const db::ResultSet rows = hisDb().query(S("SELECT a.*, b.BRXM00, b.BRBLH0 FROM SF_BRJFB0 a JOIN BM_BRXXB0 b ON a.BRID00 = b.BRID00 "
                                               "WHERE a.BRID00 = :brid ORDER BY a.JFRQ00 DESC, a.JFSJ00 DESC"),
                                             {{S("brid"), m_patientId}});
    DBGridEh1->setRowCount(rows.size());
    int r = 0;
    for (const db::Row& row : rows) {
        for (int c = 0; c < int(DepositColumns.size()); ++c)
            DBGridEh1->setItem(r, c, new QTableWidgetItem(cellText(row, DepositColumns[size_t(c)].field)));
        ++r;
    }
    if (rows.empty())
        ui::message(this, S("提示"), S("系统未找到满足条件的病人交款信息！"), ui::Icon::Information);
}

bool TfrmMZSF_SFYYJS_SHOW00::eventFilter(QObject* watched, QEvent* event)
{
    // Enter on the card list picks the row, as a double click does.
    if (watched == DBGridEh2 && event->type() == QEvent::KeyPress && isEnterKey(static_cast<QKeyEvent*>(event)->key())) {
        if (btnOK->isVisible() && btnOK->isEnabled() && DBGridEh2->currentRow() >= 0)
            accept();
        // Enter is consumed even when nothing can be picked, so it does not reach the grid or the
        // dialog.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Gives the text of a kept field of the current row, with amounts already formatted by cellText.
// It returns an empty text when no row is current or the field was not kept. The lookup holds as
// long as the grid is not sorted, since m_posRows keeps the query's order.
QString TfrmMZSF_SFYYJS_SHOW00::chosen(const char* column) const
{
    const int row = DBGridEh2->currentRow();
    if (row < 0 || row >= int(m_posRows.size()))
        return {};
    const auto it = m_posRows[size_t(row)].find(QString::fromLatin1(column));
    return it == m_posRows[size_t(row)].end() ? QString() : it->second;
}

const std::vector<Column> JournalColumns{
    {"CZRQ00", "操作日期"}, {"CZSJ00", "操作时间"},   {"CZYXM0", "操作员"},     {"BRXM00", "病人姓名"},
    {"FKHMC0", "发卡行名称"}, {"PBHKH0", "银行卡号"}, {"JYJE00", "刷卡金额"},   {"JFJE00", "交款金额"},
    {"MISLSH", "MIS流水号"}, {"ZDLSH0", "终端流水号"}, {"XTCKH0", "系统参考号"}, {"DJH000", "收费单据号"},
    {"JYLXMC", "交易类型"},  {"ZTMCOO", "交款状态"},   {"JYMC00", "交易名称"},   {"JYRQ00", "交易日期"},
    {"JYSJ00", "交易时间"},  {"KLX000", "卡类型"},     {"SQM000", "授权码"},     {"ZDH000", "终端号"},
    {"KHH000", "客户号"},    {"ZDPCH0", "终端批次号"}, {"ICKXLH", "IC卡序列号"}};

// Presets today, the configured start and end times and the logged-in operator, then runs the
// query so the list is filled on opening. The combo is filled before its signal is connected,
// which leaves that last call as the only query during construction.
TFrmMZSF_POSJYCX::TFrmMZSF_POSJYCX(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmMZSF_POSJYCX"));
    setWindowTitle(S("POS刷卡流水账查询"));
    auto edit = [this](const char* name, const QString& text) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    edFromDate = edit("edFromDate", today);
    edFromTime = edit("edFromTime", session::chargeParameters.lists.statStartTime);
    edToDate = edit("edToDate", today);
    edToTime = edit("edToTime", session::chargeParameters.lists.statEndTime);
    edSFY000 = edit("edSFY000", session::gOperatorName);
    CB_JYLX00 = new QComboBox(this);
    CB_JYLX00->setObjectName(QStringLiteral("CB_JYLX00"));
    CB_JYLX00->addItems(StateItems);
    BtnQuery = new QPushButton(S("查询(&U)"), this);
    BtnQuery->setObjectName(QStringLiteral("BtnQuery"));
    btnTSPrint = new QPushButton(S("打印(&V)"), this);
    btnTSPrint->setObjectName(QStringLiteral("btnTSPrint"));
    btnTSPrint->setEnabled(false);
    BtnExit = new QPushButton(S("退出(&X)"), this);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    DBGridEh2 = grid(this, "DBGridEh2", JournalColumns);
    auto* top = new QGridLayout;
    top->addWidget(new QLabel(S("开始日期"), this), 0, 0);
    top->addWidget(edFromDate, 0, 1);
    top->addWidget(edFromTime, 0, 2);
    top->addWidget(new QLabel(S("结束日期"), this), 0, 3);
    top->addWidget(edToDate, 0, 4);
    top->addWidget(edToTime, 0, 5);
    top->addWidget(new QLabel(S("收 费 员"), this), 1, 0);
    top->addWidget(edSFY000, 1, 1);
    top->addWidget(new QLabel(S("交易类型"), this), 1, 3);
    top->addWidget(CB_JYLX00, 1, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {BtnQuery, btnTSPrint, BtnExit}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGridEh2, 1);
    layout->addLayout(buttons);
    resize(860, 480);
    connect(BtnQuery, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnQueryClick(); }); });
    connect(CB_JYLX00, &QComboBox::currentIndexChanged, this, [this](int) { ui::guard(this, [this] { BtnQueryClick(); }); });
    connect(btnTSPrint, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnTSPrintClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, [this] { reject(); });
    ui::guard(this, [this] { BtnQueryClick(); });
}

// Builds the journal query from the fields and refills the grid; unlike the picker's list it is
// not tied to a patient.
void TFrmMZSF_POSJYCX::BtnQueryClick()
{
    // The fields show dates with dashes while the view is compared without them: 2024-01-05
    // becomes 20240105. Text that is not such a date becomes empty.
    const QString from = QDate::fromString(edFromDate->text().trimmed(), QStringLiteral("yyyy-MM-dd")).toString(QStringLiteral("yyyyMMdd"));
    const QString to = QDate::fromString(edToDate->text().trimmed(), QStringLiteral("yyyy-MM-dd")).toString(QStringLiteral("yyyyMMdd"));
    QString sql = S("SELECT * FROM VW_SF_POSLSZ WHERE CZRQ00 >= :rq0 AND CZRQ00 <= :rq1 "
                    "AND CZRQ00 || CZSJ00 >= :sj0 AND CZRQ00 || CZSJ00 <= :sj1");
    // Date and time are compared as one joined text, so the times bound the start of the first day
    // and the end of the last, not each day in between. The typed time must be written the way
    // CZSJ00 is.
    db::Params params{{S("rq0"), from}, {S("rq1"), to}, {S("sj0"), from + edFromTime->text().trimmed()},
                      {S("sj1"), to + edToTime->text().trimmed()}};
    // A blank operator field lists all operators.
    if (!edSFY000->text().trimmed().isEmpty()) {
        sql += S(" AND CZYXM0 = :czyxm");
        params.push_back({S("czyxm"), edSFY000->text().trimmed()});
    }
    const PosStateFilter f = posStateFilter(CB_JYLX00->currentText());
    if (!f.code.isEmpty()) {
        sql += S(" AND JYLX00 = :jylx");
        params.push_back({S("jylx"), f.code});
    }
    if (!f.state.isEmpty()) {
        sql += S(" AND ZT0000 = :zt");
        params.push_back({S("zt"), f.state});
    }
    sql += S(" ORDER BY CZRQ00 DESC, CZSJ00 DESC");
    const db::ResultSet rows = hisDb().query(sql, params);
    DBGridEh2->setRowCount(rows.size());
    int r = 0;
    for (const db::Row& row : rows) {
        const QString state = row.str(u"ZT0000").trimmed();
        const QColor colour = state == u"2" ? Qt::red : state == u"0" ? Qt::blue : Qt::black;
        for (int c = 0; c < int(JournalColumns.size()); ++c) {
            auto* item = new QTableWidgetItem(cellText(row, JournalColumns[size_t(c)].field));
            item->setForeground(colour);
            DBGridEh2->setItem(r, c, item);
        }
        ++r;
    }
    // Printing takes its rows from the grid, so it is offered only when there are some.
    btnTSPrint->setEnabled(rows.size() > 0);
}

// Prints the rows the grid holds without querying again. The period and operator lines are put
// together from the entry fields, and the footer names the logged-in operator and today's date.
void TFrmMZSF_POSJYCX::btnTSPrintClick()
{
    printing::PrintGridSheet(printing::sourceOf(*DBGridEh2), session::gHospitalShortName + S("收费员预交金交款POS流水帐"),
                             S("交费时间:") + edFromDate->text() + u' ' + edFromTime->text() + S(" 至 ") + edToDate->text() +
                                 u' ' + edToTime->text() + S("收费员:") + edSFY000->text(),
                             S("审核人:                制表人: ") + session::gOperatorName + S("                       制表时间:") +
                                 QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
                             {}, {}, {}, this);
}

// Runs one entry dialog and returns what was confirmed, or nothing when the cashier cancels.
std::optional<PosEntry> AskPosEntry(QWidget* parent, const QString& business, qint64 patientId, const QString& amount,
                                    const QString& code)
{
    TFrmMZSF_POS dialog(parent);
    dialog.SetBusinessName(business);
    dialog.SetPatient(patientId);
    // A reprint has no amount. For the other codes it has to be set before SetTransactionType,
    // which copies it into the first field and shows "0" when it is empty.
    if (code != u"04")
        dialog.SetAmount(amount);
    dialog.SetTransactionType(code);
    if (ui::runModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.entry();
}

} // namespace his::settle
