/*
 * Drives four windows for cards entering, leaving or returning to stock. A card number arrives by
 * typing or swiping into the shared edit, or from a reader call behind a read button. The action
 * button then hands the trimmed number, or the card read last, to an engine function together with
 * the logged-in operator and a DialogAsk for questions and refusals. The action handlers run
 * inside ui::guard. The shared edit also records in gStockCardSwiped whether the accepted card was
 * swiped, and stocking a magnetic card reads that flag, so a card has to be accepted by Enter
 * before it is stocked.
 */
#include "CardStockWindows.h"

#include "CardNoEntry.h"
#include "interfaces/engine/CardReading.h"
#include "interfaces/engine/MagneticCardEntry.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace his::cards {

// Keys before they reach the edit: Enter takes the card when it has the wanted state; the edit
// then shows its number, else it is emptied (and the refusal told).
class StockCardNoEdit : public QLineEdit {
public:
    // The wanted state is fixed for the life of the edit and goes into each Enter check: the
    // cancel window passes "0", the stocking window "9" and the recovery window "3".
    StockCardNoEdit(const QString& state, QWidget* parent) : QLineEdit(parent), m_state(state) {}
    // Called last on Enter, when the flag and the shown number are already set, so a handler can
    // read text() directly. It runs inside the guard of keyPressEvent and needs none of its own.
    // It may stay unset.
    std::function<void()> accepted;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Qt reports the main key and the keypad key under different codes, so both are tested.
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (!enter) {
            // The entry is told before the key reaches the edit, so it sees the text without the
            // new character: with "12" in the edit and 3 pressed it gets "12". Swapping the two
            // calls would change what it sees.
            interfaces::MagneticCardKeyTyped(text());
            QLineEdit::keyPressEvent(event);
            return;
        }
        // Enter is not passed on to QLineEdit, here or below, so returnPressed is not emitted and
        // the dialog around the edit does not get the key.
        if (text().trimmed().isEmpty())
            return;
        ui::guard(this, [this] {
            const interfaces::MagneticCardOutcome out = interfaces::MagneticCardEntered(m_state, QStringLiteral("1"), text());
            // Emptying does not depend on the refusal: a refused card may leave its text standing,
            // and for an accepted one setText below fills the edit again.
            if (out.clearEdit)
                clear();
            if (!out.accepted) {
                // A refusal without a text ends quietly, with no message box.
                if (!out.refusal.isEmpty())
                    ui::DialogAsk(window()).message(out.refusalCaption, out.refusal, Icon::Warning, Buttons::Ok);
                return;
            }
            // Written for accepted cards alone, so a refused one leaves the flag of the card
            // before it. It must be set before the callback runs.
            gStockCardSwiped = out.swiped ? QStringLiteral("Y") : QStringLiteral("N");
            // setText emits textChanged but not textEdited. The cancel window relies on the first
            // to enable its button before the callback moves the focus there; the stocking window
            // listens to the second.
            setText(out.shown);
            if (accepted)
                accepted();
        });
    }

private:
    QString m_state;
};

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a field could then
    // press one of them.
    b->setAutoDefault(false);
    return b;
}

QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons)
{
    // The row has no parent yet; the caller must add it to a layout, which then owns it. The
    // leading stretch pushes the buttons to the right.
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    return row;
}

} // namespace

// ---- TfrmIC_YWKDJ

TfrmIC_YWKDJ::TfrmIC_YWKDJ(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmIC_YWKDJ"));
    setWindowTitle(QStringLiteral("院外卡登记"));
    auto* layout = new QGridLayout(this);
    auto* classLabel = new QLabel(QStringLiteral("卡类型(&0)"), this);
    layout->addWidget(classLabel, 0, 0);
    rbYBK = new QRadioButton(QStringLiteral("医保卡初始化"), this);
    rbYBK->setObjectName(QStringLiteral("rbYBK"));
    classLabel->setBuddy(rbYBK);
    rbQTYYK = new QRadioButton(QStringLiteral("其它医院卡初始化"), this);
    rbQTYYK->setObjectName(QStringLiteral("rbQTYYK"));
    layout->addWidget(rbYBK, 0, 1);
    layout->addWidget(rbQTYYK, 0, 2);
    auto* kindLabel = new QLabel(QStringLiteral("卡类型(&2):"), this);
    cbKLDH00 = new QComboBox(this);
    cbKLDH00->setObjectName(QStringLiteral("cbKLDH00"));
    kindLabel->setBuddy(cbKLDH00);
    layout->addWidget(kindLabel, 1, 0);
    layout->addWidget(cbKLDH00, 1, 1, 1, 2);
    auto* noLabel = new QLabel(QStringLiteral("卡号(&3):"), this);
    edICKH00 = new QLineEdit(this);
    edICKH00->setObjectName(QStringLiteral("edICKH00"));
    // The number is not typed here; it is filled in by a successful read.
    edICKH00->setEnabled(false);
    noLabel->setBuddy(edICKH00);
    layout->addWidget(noLabel, 2, 0);
    layout->addWidget(edICKH00, 2, 1, 1, 2);
    btnRead = button(this, "btnRead", QStringLiteral("读卡(&R)"));
    BitBtnDJ = button(this, "BitBtnDJ", QStringLiteral("登记(&D)"));
    btnExit = button(this, "btnExit", QStringLiteral("退出(&T)"));
    layout->addLayout(buttonRow({btnRead, BitBtnDJ, btnExit}), 3, 0, 1, 3);

    // Switching the class toggles both radio buttons, one off and one on. Reacting to "on" alone
    // loads the list once per switch.
    connect(rbYBK, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            ui::guard(this, [this] { RadGroupCSHLXClick(); });
    });
    connect(rbQTYYK, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            ui::guard(this, [this] { RadGroupCSHLXClick(); });
    });
    connect(btnRead, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnReadClick(); }); });
    connect(BitBtnDJ, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BitBtnDJClick(); }); });
    connect(btnExit, &QPushButton::clicked, this, [this] { close(); });
}

void TfrmIC_YWKDJ::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window gets a show event each time it is shown again, and without this the clerk's choices
    // would be reset.
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        BitBtnDJ->setEnabled(false);
        // setChecked loads the list through the toggled signal. A button that is already checked
        // would emit nothing, so the load is then called directly.
        if (rbYBK->isChecked())
            RadGroupCSHLXClick();
        else
            rbYBK->setChecked(true);
    });
}

OutsideCardClass TfrmIC_YWKDJ::chosenClass() const
{
    // With neither button checked this gives Insurance.
    return rbQTYYK->isChecked() ? OutsideCardClass::OtherHospital : OutsideCardClass::Insurance;
}

void TfrmIC_YWKDJ::LoadCardKinds(const QString& cardClass)
{
    cbKLDH00->clear();
    // The name is what the clerk sees; the code is kept as item data, and reading and registering
    // fetch it with currentData(). An empty list leaves no current item, so the kind is then an
    // empty string.
    for (const StockCardKind& kind : StockCardKinds(cardClass))
        cbKLDH00->addItem(kind.name, kind.code);
    if (cbKLDH00->currentIndex() < 0 && cbKLDH00->count() > 0)
        cbKLDH00->setCurrentIndex(0);
    if (cbKLDH00->isVisible() && cbKLDH00->isEnabled())
        cbKLDH00->setFocus();
    else
        edICKH00->setFocus();
}

void TfrmIC_YWKDJ::RadGroupCSHLXClick()
{
    LoadCardKinds(chosenClass() == OutsideCardClass::Insurance ? QStringLiteral("1") : QStringLiteral("0"));
}

void TfrmIC_YWKDJ::btnReadClick()
{
    ui::DialogAsk ask(this);
    // Switched off before the read, so a read that yields no card cannot leave registering
    // enabled. The number shown and m_card keep their earlier values in that case.
    BitBtnDJ->setEnabled(false);
    const std::optional<OutsideCard> card = ReadOutsideCard(ask, chosenClass(), cbKLDH00->currentData().toString());
    if (!card)
        return;
    // Registering uses this stored card, not the text of the edit, so both are set together. The
    // button is enabled before it gets the focus because a disabled widget cannot take it.
    m_card = *card;
    edICKH00->setText(card->cardNo);
    BitBtnDJ->setEnabled(true);
    BitBtnDJ->setFocus();
}

void TfrmIC_YWKDJ::BitBtnDJClick()
{
    // Registered under the kind the clerk chose, never silently under the list's first.
    const QString kind = cbKLDH00->currentData().toString();
    ui::DialogAsk ask(this);
    // When this returns false the window stays as it is, with the card and the button still
    // available for another try.
    if (!RegisterOutsideCard(ask, chosenClass(), kind, m_card, session::loggedInOperator()))
        return;
    if (AskNextOutsideCard(ask, chosenClass())) {
        // m_card still holds the card just registered; the disabled button keeps it from being
        // sent again until the next successful read.
        BitBtnDJ->setEnabled(false);
        edICKH00->clear();
        btnRead->setFocus();
    } else {
        close();
    }
}

// ---- TfrmMZSF_YWKRK0_CANCEL

TfrmMZSF_YWKRK0_CANCEL::TfrmMZSF_YWKRK0_CANCEL(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMZSF_YWKRK0_CANCEL"));
    setWindowTitle(QStringLiteral("就诊卡取消登记入库"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("注意:"), this));
    layout->addWidget(new QLabel(QStringLiteral("只有该卡未分配给病人,该卡才能做取消入库登记的操作!"), this));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("就诊卡号"), this));
    edICKH00 = new StockCardNoEdit(QStringLiteral("0"), this);
    edICKH00->setObjectName(QStringLiteral("edICKH00"));
    row->addWidget(edICKH00);
    layout->addLayout(row);
    btnRead = button(this, "btnRead", QStringLiteral("读卡(&R)"));
    btnConfirm = button(this, "btnConfirm", QStringLiteral("取消入库(&C)"));
    btnExit = button(this, "btnExit", QStringLiteral("退出(&X)"));
    layout->addLayout(buttonRow({btnRead, btnConfirm, btnExit}));
    SetupCardNoEdit(btnRead, edICKH00);
    btnConfirm->setEnabled(false);
    edICKH00->accepted = [this] { CheckCardInStock(); };
    // The button follows the text from any source: typing, an accepted card, a read or a clear.
    // The code that empties the edit therefore need not touch the button.
    connect(edICKH00, &QLineEdit::textChanged, this,
            [this](const QString& t) { btnConfirm->setEnabled(!t.trimmed().isEmpty()); });
    connect(btnRead, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnReadClick(); }); });
    connect(btnConfirm, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnConfirmClick(); }); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

// Shared by the Enter path and the reader path. A card that may not be cancelled is wiped from the
// edit, which also disables the button through textChanged; otherwise the focus moves on to
// confirming.
void TfrmMZSF_YWKRK0_CANCEL::CheckCardInStock()
{
    ui::DialogAsk ask(this);
    if (!StockCardCancellable(ask, edICKH00->text().trimmed()))
        edICKH00->clear();
    else
        btnConfirm->setFocus();
}

void TfrmMZSF_YWKRK0_CANCEL::btnReadClick()
{
    QString kind;
    // The call answers with success or failure and leaves the number in the global gCardNo. A
    // failed read leaves the edit untouched.
    if (!interfaces::ReadIcCard(QStringLiteral("2"), kind))
        return;
    edICKH00->setText(interfaces::gCardNo.trimmed());
    // Filling the edit from code does not go through keyPressEvent, so the accepted callback stays
    // silent and the check is called by hand.
    if (!edICKH00->text().isEmpty())
        CheckCardInStock();
}

void TfrmMZSF_YWKRK0_CANCEL::btnConfirmClick()
{
    ui::DialogAsk ask(this);
    // The number is cleared after a success and kept after a failure; the focus returns to the
    // edit in both cases, ready for the next card.
    if (CancelStockCard(ask, edICKH00->text().trimmed(), session::loggedInOperator()))
        edICKH00->clear();
    edICKH00->setFocus();
}

// ---- TfrmMZSF_CKRKDJ

TfrmMZSF_CKRKDJ::TfrmMZSF_CKRKDJ(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMZSF_CKRKDJ"));
    setWindowTitle(QStringLiteral("院内卡(磁卡)入库登记"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("就诊卡号:"), this));
    // A card to be stocked is not registered yet: the entry looks for a new card of this hospital.
    edICKH00 = new StockCardNoEdit(QStringLiteral("9"), this);
    edICKH00->setObjectName(QStringLiteral("edICKH00"));
    row->addWidget(edICKH00);
    layout->addLayout(row);
    btnAdd = button(this, "btnAdd", QStringLiteral("入库(&Q)"));
    btnExit = button(this, "btnExit", QStringLiteral("退出(&X)"));
    layout->addLayout(buttonRow({btnAdd, btnExit}));
    btnAdd->setEnabled(false);
    // This is where stocking gets enabled: the card must have passed the Enter check and then be
    // reported as new.
    edICKH00->accepted = [this] {
        ui::DialogAsk ask(this);
        if (MagneticCardIsNew(ask, edICKH00->text().trimmed())) {
            btnAdd->setEnabled(true);
            btnAdd->setFocus();
        } else {
            edICKH00->clear();
        }
    };
    // textEdited fires for the user's edits, not for setText or clear. A number changed after its
    // check thus has to be checked again, while code that clears the edit disables the button
    // itself.
    connect(edICKH00, &QLineEdit::textEdited, this, [this] { btnAdd->setEnabled(false); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnAddClick(); }); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmMZSF_CKRKDJ::btnAddClick()
{
    ui::DialogAsk ask(this);
    // A refused card is wiped so that another can be entered; a failure keeps the number and the
    // button for a retry; success goes on to the question below. A typed number carries the flag
    // "N", so the swiped argument is then false.
    switch (StockMagneticCard(ask, edICKH00->text().trimmed(), gStockCardSwiped == u"Y", session::loggedInOperator())) {
    case MagneticStockResult::Refused:
        edICKH00->clear();
        btnAdd->setEnabled(false);
        edICKH00->setFocus();
        return;
    case MagneticStockResult::Failed:
        return;
    case MagneticStockResult::Stocked:
        break;
    }
    if (ask.yes(QStringLiteral("入库登记"), QStringLiteral("院内卡入库登记成功,是否对下一张卡登记"))) {
        edICKH00->clear();
        btnAdd->setEnabled(false);
        edICKH00->setFocus();
    } else {
        accept();
    }
}

// ---- TfrmMZSF_CARD00_ZFKHS0

TfrmMZSF_CARD00_ZFKHS0::TfrmMZSF_CARD00_ZFKHS0(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMZSF_CARD00_ZFKHS0"));
    setWindowTitle(QStringLiteral("院内失效卡回收"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("院内失效卡回收:是指将病人手中的失效卡进行回收登记,同时将该卡"), this));
    layout->addWidget(new QLabel(QStringLiteral("对应的卡的押金退还到病人的预交金账户中!"), this));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("就诊卡号"), this));
    edICKH00 = new StockCardNoEdit(QStringLiteral("3"), this);
    edICKH00->setObjectName(QStringLiteral("edICKH00"));
    row->addWidget(edICKH00);
    layout->addLayout(row);
    btnRead = button(this, "btnRead", QStringLiteral("读卡(&R)"));
    BtnAdd = button(this, "BtnAdd", QStringLiteral("回收(&A)"));
    btnExit = button(this, "btnExit", QStringLiteral("退出(&X)"));
    layout->addLayout(buttonRow({btnRead, BtnAdd, btnExit}));
    auto* status = new QLabel(QStringLiteral("提示    由于病人进行换新卡,而使旧卡失效,旧卡成为失效卡!"), this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    layout->addWidget(status);
    SetupCardNoEdit(btnRead, edICKH00);
    // The button is not tied to the text in this window, so the empty case is handled when it is
    // clicked.
    edICKH00->accepted = [this] { BtnAdd->setFocus(); };
    connect(btnRead, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnReadClick(); }); });
    connect(BtnAdd, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnAddClick(); }); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmMZSF_CARD00_ZFKHS0::btnReadClick()
{
    // Emptied first, so a failed read leaves no earlier number that could be recovered by mistake.
    edICKH00->clear();
    ui::DialogAsk ask(this);
    if (const std::optional<QString> card = ReadVoidCard(ask))
        edICKH00->setText(*card);
}

void TfrmMZSF_CARD00_ZFKHS0::BtnAddClick()
{
    ui::DialogAsk ask(this);
    // An empty edit still calls the engine, with a null string. The result is not used: the window
    // stays open and the focus goes back to the edit.
    if (edICKH00->text().trimmed().isEmpty()) {
        RecoverVoidCard(ask, QString(), session::loggedInOperator());
        edICKH00->setFocus();
        return;
    }
    // A recovered card closes the dialog, so each opening handles one card; on failure the number
    // stays for another try.
    if (RecoverVoidCard(ask, edICKH00->text().trimmed(), session::loggedInOperator()))
        accept();
}

} // namespace his::cards
