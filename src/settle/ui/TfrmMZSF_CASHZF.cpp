/*
 * Takes the payment of one bill as rows of mode, category and amount, and books it through a save
 * that belongs to the caller. The sheet object m_sheet holds the cell texts and works out the
 * totals; the widgets mirror it. User actions go to the sheet first, then refreshGrid and
 * refreshTotals copy the result back, with m_syncing set so that the copying is not taken for
 * typing. Callers set patient, amounts and rows before showing, and the first show loads the
 * lists. The dialog can end only once m_canClose is set, by confirming, cancelling or a lost save.
 */
#include "TfrmMZSF_CASHZF.h"

#include "widgets/ui/Messages.h"

#include <QTimer>

#include "common/ui/HostAndPrinter.h"
#include "interfaces/engine/CardLibrary.h"
#include "interfaces/engine/LedDisplay.h"
#include "interfaces/engine/Wallet.h"
#include "interfaces/engine/WalletPayment.h"
#include "settle/ui/PosDialogs.h"
#include "interfaces/engine/VoiceShow.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <functional>

namespace his::settle {

namespace {

bool isEnter(int key)
{
    // Qt reports the main Enter key and the keypad one as different codes, and both must walk the
    // grid.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The typed cells' editor: the amount column lets through only what an amount may hold; Enter
// stores the text at once and then walks on, as Enter on the grid does.
class PaymentCellDelegate : public QStyledItemDelegate {
public:
    // onEnter runs after the typed text is stored; it may be empty, in which case Enter just
    // stores the text and closes the editor.
    PaymentCellDelegate(QObject* parent, std::function<void()> onEnter)
        : QStyledItemDelegate(parent), m_onEnter(std::move(onEnter))
    {
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // The event filter below gets the editor but no cell index, so the object name is how it
        // recognises an editor of the amount column.
        if (index.column() == ColAmount)
            editor->setObjectName(QStringLiteral("amountEditor"));
        return editor;
    }
    // The view installs its delegate as event filter on each editor it opens, so keys pass here
    // before the line edit sees them.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* line = qobject_cast<QLineEdit*>(watched);
        if (line && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (isEnter(key->key())) {
                // The order matters: commitData writes the text to the grid, whose cellChanged
                // carries it into the sheet, and only then may m_onEnter ask the sheet where to
                // go. NoHint keeps the view from moving the current cell on its own.
                Q_EMIT commitData(line);
                Q_EMIT closeEditor(line, QAbstractItemDelegate::NoHint);
                if (m_onEnter)
                    m_onEnter();
                return true;
            }
            const QString text = key->text();
            if (line->objectName() == QLatin1String("amountEditor") && !text.isEmpty() && text.at(0).isPrint()) {
                // A typed character replaces the selection, so the rule is asked about the text
                // that remains. With "12.50" and ".50" selected, current is "12", and a new point
                // is judged against that, not against the old text.
                const QString current = line->hasSelectedText() ? line->text().remove(line->selectionStart(),
                                                                                      line->selectedText().size())
                                                                : line->text();
                if (!PaymentSheet::amountKeyAllowed(current, text.at(0)))
                    return true;
            }
        }
        return QStyledItemDelegate::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onEnter;
};

} // namespace

// CustomizeWindowHint with just the title hint gives a title bar without a close button. The sheet
// and the POS part work on the connection of the caller's save, so that save must outlive the
// dialog.
TfrmMZSF_CASHZF::TfrmMZSF_CASHZF(db::SaveScope& save, const PaymentTerms& terms, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_save(save), m_sheet(save.db(), session::loggedInOperator()),
      m_pos(save.db(), session::loggedInOperator())
{
    m_sheet.setTerms(terms);
    setObjectName(QStringLiteral("frmMZSF_CASHZF"));
    setWindowTitle(QStringLiteral("病人支付方式"));

    // The fields are read-only unless asked otherwise, yet each still gets the event filter,
    // because Enter walks from field to field there.
    auto edit = [this](const char* name, bool readOnly = true) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(readOnly);
        e->installEventFilter(this);
        return e;
    };
    auto label = [this](const QString& text, const char* name = nullptr) {
        auto* l = new QLabel(text, this);
        if (name)
            l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto combo = [this](const char* name, QWidget* parent) {
        auto* c = new QComboBox(parent);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };

    edZJE000 = edit("edZJE000");
    edJZJE00 = edit("edJZJE00");
    edYFJE00 = edit("edYFJE00");
    Label3 = label(QStringLiteral("应付(元)"), "Label3");

    SGrid = new QTableWidget(1, PaymentColumns, this);
    SGrid->setObjectName(QStringLiteral("SGrid"));
    SGrid->setHorizontalHeaderLabels({QString(), QStringLiteral("支付方式"), QStringLiteral("类别"), QStringLiteral("支付金额"),
                                      QStringLiteral("汇率"), QStringLiteral("人民币"), QStringLiteral("银行卡号")});
    SGrid->verticalHeader()->hide();
    SGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    SGrid->setToolTip(QStringLiteral("按下空格键,系统将显示辅助输入法"));
    SGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // These triggers open an editor only on items that carry the editable flag, which refreshGrid
    // sets cell by cell.
    SGrid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                           QAbstractItemView::EditKeyPressed);
    // The grid does not take ownership of a delegate, so SGrid is passed as its parent to have it
    // deleted along with the grid.
    SGrid->setItemDelegate(new PaymentCellDelegate(SGrid, [this] { ui::guard(this, [this] { enterInGrid(); }); }));
    SGrid->installEventFilter(this);
    SGrid->setColumnWidth(ColNo, 30);

    edHJSSJE = edit("edHJSSJE");
    Label8 = label(QStringLiteral("合计实收(￥)"), "Label8");
    edHJXJJE = edit("edHJXJJE");
    edHJXJJE->hide();
    edHBLX00 = combo("edHBLX00", this);
    edHBLX00->setEditable(true);
    edHBLX00->installEventFilter(this);
    edHL0000 = edit("edHL0000");
    edZHJE00 = edit("edZHJE00");
    // Both lists are children of the viewport because openEditor places them with visualItemRect,
    // which answers in viewport coordinates.
    edZFFSMC = combo("edZFFSMC", SGrid->viewport());
    edZFLB00 = combo("edZFLB00", SGrid->viewport());
    for (QComboBox* c : {edZFFSMC, edZFLB00}) {
        c->hide();
        c->installEventFilter(this);
    }
    edYHKLB0 = combo("edYHKLB0", this);
    edYHKLB0->hide();
    edYJJZF0 = edit("edYJJZF0");
    edYJJZF0->hide();
    BtnConfirm = new QPushButton(QStringLiteral("确定(&Q)"), this);
    BtnConfirm->setObjectName(QStringLiteral("BtnConfirm"));
    BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->hide();
    Label6 = label(QStringLiteral("[提示: Ins 键定位网格,Del 键删除, 空格键显示输入法]"), "Label6");
    BtnDzqbzf = new QPushButton(QStringLiteral("钱包支付(&A)"), this);
    BtnDzqbzf->setObjectName(QStringLiteral("BtnDzqbzf"));
    BtnDzqbzf->hide();
    edDZQBYE = edit("edDZQBYE");
    edDZQBYE->hide();
    Panel_POS = new QFrame(this);
    Panel_POS->setObjectName(QStringLiteral("Panel_POS"));
    Panel_POS->hide();
    auto* posButtons = new QVBoxLayout(Panel_POS);
    auto posButton = [&](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, Panel_POS);
        b->setObjectName(QString::fromLatin1(name));
        // Without this, QDialog could press the button when Enter is hit in a field, while here
        // Enter is meant to move the focus on.
        b->setAutoDefault(false);
        posButtons->addWidget(b);
        return b;
    };
    bt_pos_qd = posButton(QStringLiteral("POS签到"), "bt_pos_qd");
    bt_pos_xf = posButton(QStringLiteral("刷卡消费"), "bt_pos_xf");
    bt_pos_cdy = posButton(QStringLiteral("单据重打"), "bt_pos_cdy");
    bt_pos_cx = posButton(QStringLiteral("刷卡撤销"), "bt_pos_cx");
    bt_pos_cye = posButton(QStringLiteral("银行余额"), "bt_pos_cye");
    bt_pos_js = posButton(QStringLiteral("POS结算"), "bt_pos_js");
    Bt_YHKBJ = posButton(QStringLiteral("POS补交"), "Bt_YHKBJ");
    bt_jycx = posButton(QStringLiteral("交易查询"), "bt_jycx");
    posButtons->addStretch(1);
    for (QPushButton* b : {BtnConfirm, BtnCancel, BtnDzqbzf})
        b->setAutoDefault(false);

    auto* top = new QGridLayout;
    top->addWidget(label(QStringLiteral("合计(元)")), 0, 0);
    top->addWidget(edZJE000, 0, 1);
    top->addWidget(label(QStringLiteral("记账(元)")), 0, 2);
    top->addWidget(edJZJE00, 0, 3);
    top->addWidget(Label3, 0, 4);
    top->addWidget(edYFJE00, 0, 5);
    auto* bottom = new QGridLayout;
    bottom->addWidget(Label8, 0, 0);
    bottom->addWidget(edHJSSJE, 0, 1);
    bottom->addWidget(edHJXJJE, 0, 2);
    bottom->addWidget(label(QStringLiteral("找回货币类型")), 1, 0);
    bottom->addWidget(edHBLX00, 1, 1);
    bottom->addWidget(label(QStringLiteral("汇率")), 1, 2);
    bottom->addWidget(edHL0000, 1, 3);
    bottom->addWidget(label(QStringLiteral("找回金额")), 2, 0);
    bottom->addWidget(edZHJE00, 2, 1);
    bottom->addWidget(BtnDzqbzf, 2, 2);
    bottom->addWidget(edDZQBYE, 2, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Label6, 1);
    buttons->addWidget(BtnConfirm);
    buttons->addWidget(BtnCancel);
    auto* outer = new QHBoxLayout(this);
    auto* layout = new QVBoxLayout;
    outer->addLayout(layout, 1);
    outer->addWidget(Panel_POS);
    layout->addLayout(top);
    layout->addWidget(SGrid, 1);
    layout->addLayout(bottom);
    layout->addLayout(buttons);
    setFixedSize(680, 420);

    // The change currency, its rate and amount are preset before refreshTotals, which copies them
    // from the sheet into the fields.
    m_sheet.presetChange(QStringLiteral("人民币"), QStringLiteral("1.00"), QStringLiteral("0"));
    refreshGrid();
    refreshTotals();

    connect(BtnConfirm, &QPushButton::clicked, this, [this] { BtnConfirmClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
    connect(BtnDzqbzf, &QPushButton::clicked, this, [this] { BtnDzqbzfClick(); });
    const std::pair<QPushButton*, const char*> posCodes[] = {{bt_pos_qd, "05"}, {bt_pos_xf, "00"}, {bt_pos_cdy, "04"},
                                                             {bt_pos_cx, "01"}, {bt_pos_cye, "03"}, {bt_pos_js, "06"}};
    // Each button differs just by the code it passes on; bt_pos_cx, for example, calls
    // PosButtonClick with "01".
    for (const auto& [button, code] : posCodes)
        connect(button, &QPushButton::clicked, this, [this, c = QString::fromLatin1(code)] { PosButtonClick(c); });
    connect(Bt_YHKBJ, &QPushButton::clicked, this, [this] { Bt_YHKBJClick(); });
    connect(bt_jycx, &QPushButton::clicked, this, [this] { bt_jycxClick(); });
    // The signal also fires when refreshGrid sets texts or flags; without the m_syncing check each
    // refresh would be stored as an edit and start another refresh.
    connect(SGrid, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (!m_syncing)
            ui::guard(this, [&] { cellEdited(row, column); });
    });
    // Moving to another cell recomputes the totals. Before FormShow has set m_shown, moves are
    // ignored, so filling the rows beforehand raises no message.
    connect(SGrid, &QTableWidget::currentCellChanged, this, [this](int, int, int, int) {
        if (!m_syncing && m_shown)
            ui::guard(this, [this] { showNotice(m_sheet.recomputeTotals()); });
    });
    // activated comes from a choice by the user and not from setCurrentIndex, so openEditor can
    // preselect an entry without closing the list again.
    connect(edZFFSMC, &QComboBox::activated, this, [this](int) { ui::guard(this, [this] { leaveEditor(edZFFSMC, true); }); });
    connect(edZFLB00, &QComboBox::activated, this, [this](int) { ui::guard(this, [this] { leaveEditor(edZFLB00, true); }); });
    connect(edHBLX00, &QComboBox::textActivated, this,
            [this](const QString& text) { ui::guard(this, [&] { changeCurrencyChosen(text); }); });
}

void TfrmMZSF_CASHZF::SetPatient(qint64 patientId)
{
    // The sheet must come first: the name handed to m_pos is read from the sheet after it has been
    // given the patient.
    m_sheet.setPatient(patientId);
    m_pos.setPatient(patientId, m_sheet.patientName());
}

void TfrmMZSF_CASHZF::SetAmounts(Money total, Money due, Money onAccount)
{
    m_sheet.setAmounts(total, due, onAccount);
    edZJE000->setText(total.toString(2));
    edYFJE00->setText(due.toString(2));
    edJZJE00->setText(onAccount.toString(2));
}

void TfrmMZSF_CASHZF::AddPaymentRow(const QString& mode, const QString& category, Money amount, const QString& cardNo,
                                    int decimals)
{
    // The last row is used while its mode is empty, otherwise a new one is appended. With one
    // blank row, the first call fills row 1 and the second appends and fills row 2.
    int row = m_sheet.rowCount();
    if (!m_sheet.cell(row, ColMode).isEmpty()) {
        m_sheet.appendRow();
        ++row;
    }
    m_sheet.setCell(row, ColMode, mode);
    m_sheet.setCell(row, ColCategory, category);
    m_sheet.setCell(row, ColAmount, amount.toString(decimals));
    // The rate is 1.00, so the yuan column takes the same text as the amount. The total fields are
    // not touched here; SetPaymentDocNo and FormShow copy them later.
    m_sheet.setCell(row, ColRate, QStringLiteral("1.00"));
    m_sheet.setCell(row, ColYuan, amount.toString(decimals));
    m_sheet.setCell(row, ColCardNo, cardNo);
    refreshGrid();
}

void TfrmMZSF_CASHZF::SetPaymentDocNo(qint64 documentNo)
{
    // The two labels are read back after the call because the sheet supplies their text. The
    // notice it returns is shown once the fields are up to date.
    const auto notice = m_sheet.setPaymentDocNo(documentNo);
    Label3->setText(m_sheet.dueLabel());
    Label8->setText(m_sheet.receivedLabel());
    refreshGrid();
    refreshTotals();
    showNotice(notice);
    ui::DialogAsk ask(this);
    // The display gets the text of edHJSSJE, so refreshTotals has to run before this line.
    interfaces::ShowLedDisplayIfUsed(ask, edHJSSJE->text().trimmed());
}

void TfrmMZSF_CASHZF::AllowDeposit(bool allowed)
{
    // The hidden field keeps "Y" or nothing, while the sheet gets the flag itself.
    edYJJZF0->setText(allowed ? QStringLiteral("Y") : QString());
    m_sheet.setDepositAllowed(allowed);
}

void TfrmMZSF_CASHZF::ShowCancel(int width)
{
    // A width of zero or less leaves the size to the layout. The button stays hidden unless a
    // caller asks for it here.
    if (width > 0)
        BtnCancel->setFixedWidth(width);
    BtnCancel->show();
}

void TfrmMZSF_CASHZF::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Show events can come again, for instance after minimising. FormShow sets m_shown on its way,
    // so the setup is not repeated.
    if (!m_shown)
        ui::guard(this, [this] { FormShow(); });
}

void TfrmMZSF_CASHZF::openPendingModeList()
{
    // Both FormShow and the queued timer may get here. The flag is cleared before the list opens,
    // so the second caller finds nothing to do.
    if (!m_modeListPending || !isVisible())
        return;
    m_modeListPending = false;
    openEditor(edZFFSMC, ColMode);
}

void TfrmMZSF_CASHZF::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The zero timer lets the activation finish first; the list then opens from the event loop and
    // not from inside the event.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_modeListPending)
        QTimer::singleShot(0, this, [this] { openPendingModeList(); });
}

void TfrmMZSF_CASHZF::FormShow()
{
    edHJXJJE->setText(QStringLiteral("0.00"));
    m_canClose = false;
    m_sheet.loadLists();
    // Filling the combo boxes changes their current text, which must not count as a choice. The
    // refreshTotals call below puts the sheet's change currency back into edHBLX00.
    m_syncing = true;
    edHBLX00->clear();
    edHBLX00->addItems(m_sheet.currencies());
    edYHKLB0->clear();
    edYHKLB0->addItems(m_sheet.cardClasses());
    edZFFSMC->clear();
    edZFFSMC->addItems(m_sheet.modes());
    m_syncing = false;
    refreshGrid();
    refreshTotals();
    // From here on a change of the current cell recomputes the totals, so the setCurrentCell below
    // can already do so.
    m_shown = true;

    // Sheet rows count from 1 and grid rows from 0. With three filled rows the cursor goes to
    // sheet row 3, grid row 2; with none, max gives row 1, grid row 0.
    const int row = std::max(1, m_sheet.filledRows());
    const int column = session::chargeParameters.settle.sfckjddw;
    // The setting names the grid column to start in. Column 0 holds the row number, so a value
    // outside 1 to 6 means starting on the confirm button.
    if (column >= 1 && column <= 6) {
        SGrid->setFocus();
        SGrid->setCurrentCell(row - 1, column);
        // The mode list opens once the dialog is active: a list opened before that takes the
        // activation with it and hands the keyboard back to the window below when it closes.
        if (column == ColMode && session::chargeParameters.regSlip.regSlipType != u"9") {
            m_modeListPending = true;
            if (isActiveWindow())
                openPendingModeList();
        }
    } else {
        BtnConfirm->setFocus();
    }
    // The wallet button appears only if the parameter is "1" and the received total is above zero;
    // a text that yields no number counts as zero.
    const bool wallet = session::chargeParameters.payments.useEWallet == u"1" && sheetNumber(m_sheet.receivedText()).value_or(Money()) > Money();
    edDZQBYE->clear();
    edDZQBYE->setVisible(wallet);
    BtnDzqbzf->setVisible(wallet);
    SetupPosPanel();
    RecoverWalletDebits();
}

void TfrmMZSF_CASHZF::RecoverWalletDebits()
{
    // Whatever this payment is made with: money a card may have given is never left unseen.
    interfaces::WalletRecovery recovery;
    // With nothing recorded, the cashier is not asked anything.
    if (recovery.records().isEmpty())
        return;
    ui::DialogAsk ask(this);
    // The result is not used, as the dialog stays open either way; BtnDzqbzfClick, in contrast,
    // stops when recovery does not succeed.
    recovery.recover(ask, m_save.db(), session::gOperatorId, session::gOperatorName);
}

void TfrmMZSF_CASHZF::SetupPosPanel()
{
    // The namespace is needed: inside this class the plain name would find this method and not the
    // free function.
    const PosPanelSetup s = settle::SetupPosPanel();
    Panel_POS->setVisible(s.shown);
    Panel_POS->setEnabled(s.shown);
    bt_pos_qd->setEnabled(s.signIn);
    bt_pos_xf->setEnabled(s.sale);
    bt_pos_cdy->setEnabled(s.reprint);
    bt_pos_cx->setEnabled(s.cancel);
    bt_pos_cye->setEnabled(s.balance);
    bt_pos_js->setEnabled(s.settle);
    Bt_YHKBJ->setEnabled(s.shown);
    // The width grows by what dialogWidth exceeds 480: a value of 600 gives 680 + 120 = 800. The
    // size is fixed, so it has to be set anew for the panel to fit.
    setFixedSize(s.shown ? 680 + (s.dialogWidth - 480) : 680, 420);
    if (!s.shown)
        return;
    // The cash desk is set before the replay below, which runs on the same m_pos.
    m_pos.setCashDesk(common::GetLocalIp());
    // Card calls an earlier run left come back first, each shown to the cashier.
    ui::DialogAsk ask(this);
    m_pos.ReplayPosRecords(ask, m_save, m_sheet);
}

// Copies the sheet into the grid, sheet row r to grid row r - 1. It leaves m_syncing false
// whatever it was before, so code that needs the flag must set it after this call.
void TfrmMZSF_CASHZF::refreshGrid()
{
    m_syncing = true;
    SGrid->setRowCount(m_sheet.rowCount());
    for (int r = 1; r <= m_sheet.rowCount(); ++r) {
        for (int c = 0; c < PaymentColumns; ++c) {
            QTableWidgetItem* item = SGrid->item(r - 1, c);
            if (!item) {
                item = new QTableWidgetItem;
                SGrid->setItem(r - 1, c, item);
            }
            // Every change of an item is a change of its cell: an editor open on it would be
            // reset to the stored text, and what the cashier types then lands behind it.
            if (item->text() != m_sheet.cell(r, c))
                item->setText(m_sheet.cell(r, c));
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            // Modes and categories are chosen in their editors, never typed into the cell.
            if (m_sheet.canType(r, c) && c != ColMode && c != ColCategory)
                flags |= Qt::ItemIsEditable;
            // Setting flags also reports the item as changed, so they are compared first just as
            // the text is.
            if (item->flags() != flags)
                item->setFlags(flags);
        }
    }
    m_syncing = false;
}

void TfrmMZSF_CASHZF::refreshTotals()
{
    edHJSSJE->setText(m_sheet.receivedText());
    // While the cash part is hidden, its field keeps the text it had.
    edHJXJJE->setVisible(m_sheet.cashPartShown());
    if (m_sheet.cashPartShown())
        edHJXJJE->setText(m_sheet.cashPartText());
    m_syncing = true;
    edHBLX00->setEditText(m_sheet.changeCurrency());
    m_syncing = false;
    edHL0000->setText(m_sheet.changeRateText());
    edZHJE00->setText(m_sheet.changeText());
}

void TfrmMZSF_CASHZF::tell(const QString& text)
{
    ui::message(this, QStringLiteral("提示"), text, ui::Icon::Question);
}

// The common end of most actions: it refreshes even without a notice. With one, the fields are
// brought up to date before the message appears, and the focus goes to the place in question
// afterwards.
void TfrmMZSF_CASHZF::showNotice(const std::optional<SheetNotice>& notice)
{
    refreshGrid();
    refreshTotals();
    if (!notice)
        return;
    tell(notice->text);
    focusNotice(*notice);
}

void TfrmMZSF_CASHZF::focusNotice(const SheetNotice& notice)
{
    switch (notice.focus) {
    case SheetNotice::Focus::Cell:
        SGrid->setFocus();
        // Without the flag, currentCellChanged would recompute the totals and could bring up the
        // same notice again.
        m_syncing = true;
        SGrid->setCurrentCell(notice.row - 1, notice.column);
        m_syncing = false;
        break;
    case SheetNotice::Focus::Grid:
        SGrid->setFocus();
        break;
    case SheetNotice::Focus::ChangeCurrency:
        edHBLX00->setFocus();
        break;
    }
}

int TfrmMZSF_CASHZF::gridRow() const
{
    // Without a current cell Qt answers -1, which becomes 0 here; callers therefore treat a row
    // below 1 as no row.
    return SGrid->currentRow() + 1;
}

int TfrmMZSF_CASHZF::gridColumn() const
{
    return SGrid->currentColumn();
}

void TfrmMZSF_CASHZF::cellEdited(int row, int column)
{
    const QTableWidgetItem* item = SGrid->item(row, column);
    // Grid row 0 is sheet row 1. An item that does not exist is stored as an empty text.
    m_sheet.setCell(row + 1, column, item ? item->text() : QString());
    // showNotice writes the sheet's cells back, so the grid ends up showing what the sheet made of
    // the typed text.
    showNotice(m_sheet.recomputeTotals());
}

// The in-cell editors of the mode and the category: a drop-down list over the cell, a little wider.
void TfrmMZSF_CASHZF::openEditor(QComboBox* editor, int column)
{
    const int row = gridRow();
    if (row < 1 || m_sheet.isFixed(row))
        return;
    // leaveEditor needs this row, since the current cell may already be another one when the list
    // loses the focus.
    m_editorRow = row;
    // The categories depend on the row, so this list is rebuilt at each opening, while the modes
    // were filled once in FormShow.
    if (editor == edZFLB00) {
        edZFLB00->clear();
        edZFLB00->addItems(m_sheet.categoriesFor(row));
    }
    QRect rect = SGrid->visualItemRect(SGrid->item(row - 1, column));
    rect.setWidth(rect.width() + 3);
    editor->setGeometry(rect);
    const QString current = m_sheet.cell(row, column);
    // An empty or unknown text selects the first entry: findText gives -1 and max turns it into 0.
    // As leaveEditor stores the current entry, opening and leaving the list on an empty cell
    // chooses that first entry.
    editor->setCurrentIndex(current.isEmpty() ? 0 : std::max(0, int(editor->findText(current))));
    editor->show();
    editor->setFocus();
    // The category list always drops down at once; the mode list does so only when the parameter
    // is "N", and otherwise just takes the focus.
    if (editor == edZFLB00 || session::chargeParameters.settle.ghjfyclxjbrzyxyxjzffs.trimmed() == u"N")
        editor->showPopup();
}

void TfrmMZSF_CASHZF::leaveEditor(QComboBox* editor, bool moveRight)
{
    if (!editor->isVisible() || m_editorRow < 1)
        return;
    const int row = m_editorRow;
    // Cleared before hide, because hiding a focused list sends a FocusOut that leads back into
    // this method; the check at the top then ends the second call, and the choice is stored once.
    m_editorRow = 0;
    editor->hide();
    const bool mode = editor == edZFFSMC;
    const auto notice = mode ? m_sheet.chooseMode(row, editor->currentText())
                             : m_sheet.chooseCategory(row, editor->currentText());
    SGrid->setFocus();
    showNotice(notice);
    // A choice moves the cursor one step on, from mode to category or from category to amount.
    // After a notice it stays where focusNotice has put it.
    if (moveRight && !notice)
        SGrid->setCurrentCell(row - 1, mode ? ColCategory : ColAmount);
}

void TfrmMZSF_CASHZF::changeCurrencyChosen(const QString& text)
{
    if (m_syncing)
        return;
    const auto notice = m_sheet.chooseChangeCurrency(text);
    // The fields are refreshed even when the choice brings a notice, so they show the sheet's
    // currency, rate and change.
    refreshTotals();
    if (notice) {
        tell(*notice);
        edHBLX00->setFocus();
    }
}

// Decides on a key pressed on the grid itself. With handled left false the key goes on to the
// grid, which may move the cursor or open a cell editor.
void TfrmMZSF_CASHZF::gridKey(QKeyEvent* key, bool& handled)
{
    const int row = gridRow();
    const int column = gridColumn();
    if (row < 1)
        return;
    // A cell being typed takes its own keys (its editor's Enter stores and walks on).
    for (const QLineEdit* editor : SGrid->viewport()->findChildren<QLineEdit*>())
        if (editor->isVisible() && !qobject_cast<QComboBox*>(editor->parentWidget()))
            return;
    const bool fixed = m_sheet.isFixed(row);
    const QString text = key->text();
    if (key->key() == Qt::Key_Delete) {
        // Marked as handled even on a fixed row, so the key has no further effect there.
        handled = true;
        if (!fixed)
            showNotice(m_sheet.deletePaymentRow(row));
        return;
    }
    const bool enter = isEnter(key->key());
    if (fixed) {
        // A fixed row takes no character; Enter still moves on.
        if (!enter && !text.isEmpty() && text.at(0).isPrint()) {
            handled = true;
            return;
        }
    } else if (column == ColMode || column == ColCategory) {
        // Keys such as the arrows carry no text and give a null character; they match none of the
        // tests and stay with the grid.
        const QChar c = text.isEmpty() ? QChar() : text.at(0);
        if (enter || c == u' ' || c.isDigit() || c.isLetter()) {
            handled = true;
            openEditor(column == ColMode ? edZFFSMC : edZFLB00, column);
            return;
        }
    } else if (column == ColAmount && !text.isEmpty() && text.at(0).isPrint() && !enter) {
        // The key would start a new text in place of the old one, so it is checked against an
        // empty string.
        if (!PaymentSheet::amountKeyAllowed(QString(), text.at(0))) {
            handled = true;
            return;
        }
    }
    // Enter gets here on a fixed row and in columns other than mode and category; in those two it
    // has opened the list above.
    if (enter) {
        handled = true;
        enterInGrid();
    }
}

void TfrmMZSF_CASHZF::enterInGrid()
{
    const int row = gridRow();
    if (row < 1)
        return;
    const GridMove move = m_sheet.enterInGrid(row, gridColumn());
    // The refresh comes before setCurrentCell so that a row the sheet may have added exists in the
    // grid. With a notice the cursor does not move.
    refreshGrid();
    if (move.notice) {
        tell(*move.notice);
        return;
    }
    SGrid->setFocus();
    SGrid->setCurrentCell(move.row - 1, move.column);
}

bool TfrmMZSF_CASHZF::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        bool handled = false;
        if (watched == SGrid) {
            ui::guard(this, [&] { gridKey(key, handled); });
            return handled;
        }
        if ((watched == edZFFSMC || watched == edZFLB00) && isEnter(key->key())) {
            ui::guard(this, [&] { leaveEditor(static_cast<QComboBox*>(watched), true); });
            return true;
        }
        if (isEnter(key->key())) {
            // Enter walks from the received total to the change currency, the rate, the change
            // amount and then the confirm button. A disabled currency box is passed over, and a
            // disabled confirm button ends the walk.
            QWidget* next = nullptr;
            if (watched == edHJSSJE)
                next = edHBLX00->isEnabled() ? static_cast<QWidget*>(edHBLX00) : edHL0000;
            else if (watched == edHBLX00)
                next = edHL0000;
            else if (watched == edHL0000)
                next = edZHJE00;
            else if ((watched == edZHJE00 || watched == edHJXJJE || watched == edYJJZF0) && BtnConfirm->isEnabled())
                next = BtnConfirm;
            // The filter consumes Enter, so the box cannot report a typed currency through its own
            // signal; it is taken over here.
            if (watched == edHBLX00)
                ui::guard(this, [this] { changeCurrencyChosen(edHBLX00->currentText()); });
            if (next) {
                next->setFocus();
                return true;
            }
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Dropping down a list takes the focus away for the popup; treating that as leaving would
        // close the editor just as it opens.
        const bool toPopup = static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason;
        // The focus going into the grid's own cell editor is no leaving of the grid.
        const bool intoCell = SGrid->isAncestorOf(QApplication::focusWidget());
        if (watched == SGrid && m_shown && !m_syncing && !intoCell)
            ui::guard(this, [this] { showNotice(m_sheet.recomputeTotals()); });
        else if (watched == edZFFSMC && !toPopup)
            ui::guard(this, [this] { leaveEditor(edZFFSMC, false); });
        else if (watched == edZFLB00 && !toPopup)
            ui::guard(this, [this] { leaveEditor(edZFLB00, false); });
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmMZSF_CASHZF::BtnConfirmClick()
{
    // An open list holds a choice the sheet does not know yet, so both are closed before the sheet
    // is confirmed.
    leaveEditor(edZFFSMC, false);
    leaveEditor(edZFLB00, false);
    ConfirmOutcome outcome;
    const bool ran = ui::guard(this, [&] {
        ui::DialogAsk ask(this);
        outcome = m_sheet.confirm(ask, m_save);
    });
    refreshGrid();
    refreshTotals();
    // If the failure left the save unfinished, the dialog stays open and the cashier can go on
    // with the same rows.
    if (!ran) {
        // A failure of the booking has rolled the caller's save back: nothing was saved.
        if (m_save.finished()) {
            m_canClose = true;
            done(mrCancel);
        }
        return;
    }
    switch (outcome.kind) {
    case ConfirmOutcome::Kind::Stay:
        focusNotice(outcome.focus);
        return;
    case ConfirmOutcome::Kind::Failed:
        // The save is rolled back; the dialog ends so that its caller knows nothing was saved.
        ui::ShowMessageForm(outcome.caption, outcome.message, outcome.detail);
        m_canClose = true;
        done(mrCancel);
        return;
    case ConfirmOutcome::Kind::Paid:
        // The payment is already made, so the announcement has its own guard: a failure in it must
        // not keep the dialog from ending with mrOk.
        ui::guard(this, [&] { interfaces::SendVoiceShow(QStringLiteral("5"), outcome.voiceText); });
        // done ignores calls until this flag is set, so it has to come first.
        m_canClose = true;
        done(mrOk);
        return;
    }
}

void TfrmMZSF_CASHZF::BtnCancelClick()
{
    // The dialog ends with mrCancel whether or not the guarded call got through.
    ui::guard(this, [this] { PaymentSheet::cancel(m_save); });
    m_canClose = true;
    done(mrCancel);
}

void TfrmMZSF_CASHZF::PosButtonClick(const QString& code)
{
    ui::guard(this, [&] {
        PosEntry entry;
        // Three codes need details from the cashier; the others, such as "05", go out with an
        // empty entry. For "00" and "01" the check also supplies the amount, while "04" skips it
        // and asks with an empty amount.
        if (code == u"00" || code == u"01" || code == u"04") {
            QString amount;
            if (code != u"04") {
                if (const auto refused = PosPanel::CheckSingleBankCardRow(m_sheet, amount)) {
                    ui::message(this, QString(), *refused, ui::Icon::Information);
                    SGrid->setFocus();
                    return;
                }
            }
            const std::optional<PosEntry> asked = AskPosEntry(this, QStringLiteral("收预交金"), m_pos.patientId(), amount, code);
            // Leaving the entry dialog without an answer ends here, before any transaction is
            // started.
            if (!asked)
                return;
            entry = *asked;
        }
        ui::DialogAsk ask(this);
        const PosOutcome outcome = m_pos.RunPosTransaction(ask, m_save, code, entry, m_sheet);
        // Rows filled by the transaction change the totals; otherwise an empty notice just
        // refreshes the display.
        showNotice(outcome.rowsFilled ? m_sheet.recomputeTotals() : std::nullopt);
        if (outcome.saveRolledBack) {
            // The caller's save is gone with the journal row: nothing of this payment is kept.
            ui::ShowMessageForm(outcome.formCaption, outcome.formText, outcome.formDetail);
            m_canClose = true;
            done(mrCancel);
        }
    });
}

void TfrmMZSF_CASHZF::Bt_YHKBJClick()
{
    ui::guard(this, [&] {
        QString amount;
        if (const auto refused = PosPanel::CheckSingleBankCardRow(m_sheet, amount)) {
            ui::message(this, QString(), *refused, ui::Icon::Information);
            SGrid->setFocus();
            return;
        }
        TfrmMZSF_SFYYJS_SHOW00 picker(this);
        picker.SetQueryKind(QStringLiteral("POS补交"));
        picker.ShowForPatient(m_pos.patientId());
        if (ui::runModal(picker) == QDialog::Accepted) {
            // The sign is dropped, so -50.00 fills the rows as 50.00; a text that yields no number
            // becomes zero.
            Money sale = sheetNumber(picker.chosen("JYJE00")).value_or(Money());
            if (sale < Money())
                sale = -sale;
            PosPanel::FillBankCardRows(m_sheet, sale, picker.chosen("XTCKH0").trimmed());
        }
        showNotice(m_sheet.recomputeTotals());
    });
}

void TfrmMZSF_CASHZF::bt_jycxClick()
{
    ui::guard(this, [this] {
        TFrmMZSF_POSJYCX query(this);
        ui::runModal(query);
    });
}

bool TfrmMZSF_CASHZF::ReadWalletInfo()
{
    // Cleared before reading, so a failed read leaves no old balance behind; BtnDzqbzfClick takes
    // an empty field as not read yet.
    edDZQBYE->clear();
    QString refusal;
    const std::optional<Money> balance = interfaces::ReadWalletBalance(session::gHospitalId, interfaces::CardInfoBalance, refusal);
    if (!balance) {
        ui::message(this, QStringLiteral("提示"), refusal, ui::Icon::Critical);
        return false;
    }
    edDZQBYE->setText(shortestText(*balance));
    return true;
}

void TfrmMZSF_CASHZF::BtnDzqbzfClick()
{
    ui::guard(this, [&] {
        // A wallet payment an earlier run could not book is credited before a new one is taken.
        ui::DialogAsk ask(this);
        interfaces::WalletRecovery recovery;
        if (!recovery.recover(ask, m_save.db(), session::gOperatorId, session::gOperatorName))
            return;
        // The card is read only while the field is empty, and a refused read ends the payment
        // without touching the rows.
        if (edDZQBYE->text().trimmed().isEmpty() && !ReadWalletInfo())
            return;
        const Money balance = sheetNumber(edDZQBYE->text().trimmed()).value_or(Money());
        if (balance > Money())
            showNotice(m_sheet.applyWalletBalance(balance));
        const int column = session::chargeParameters.settle.sfckjddw;
        if (column >= 1 && column <= 6) {
            SGrid->setFocus();
            // The cursor returns to the configured column as in FormShow, but the mode list is not
            // opened. max covers a grid without a current row.
            SGrid->setCurrentCell(std::max(0, SGrid->currentRow()), column);
        } else {
            BtnConfirm->setFocus();
        }
    });
}

void TfrmMZSF_CASHZF::done(int result)
{
    // Every end of the dialog passes through here, so a result given before m_canClose is set has
    // no effect.
    if (!m_canClose)
        return;
    QDialog::done(result);
}

// QDialog calls this for the Escape key, so with an empty body that key does nothing.
void TfrmMZSF_CASHZF::reject()
{
    // No way out but a confirmation or the cancel button.
}

void TfrmMZSF_CASHZF::closeEvent(QCloseEvent* event)
{
    // A close request from the window system, such as Alt+F4, is refused until one of the regular
    // ends has set the flag.
    if (!m_canClose)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

} // namespace his::settle
