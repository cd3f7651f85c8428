/*
 * Collects the card number and optional password for a card purchase and leaves both in the edits
 * for whoever opened the dialog; no purchase is written here. The number arrives by the read
 * button, by a swipe caught in the event filter or by typing, and each way ends in the same edit.
 * That edit's text alone decides whether btnOK can be pressed.
 */
#include "TfrmZYSF_CardBuy.h"

#include "CardNoEntry.h"
#include "platform/core/Text.h"
#include "cards/engine/HospitalCardChecks.h"
#include "interfaces/ui/CardEntryControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "session/Parameter.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace his::cards {

namespace {
} // namespace

TfrmZYSF_CardBuy::TfrmZYSF_CardBuy(QWidget* parent) : QDialog(parent)
{
    setObjectName(S("frmZYSF_CardBuy"));
    setWindowTitle(S("病人购卡操作"));
    auto* grid = new QGridLayout(this);
    edICKH00_1 = new QLineEdit(this);
    edICKH00_1->setObjectName(S("edICKH00_1"));
    BitBtn1 = new QPushButton(S("读卡(&R)"), this);
    BitBtn1->setObjectName(S("BitBtn1"));
    lbKL0000_1 = new QLabel(S("卡密码"), this);
    edKL0000_1 = new QLineEdit(this);
    edKL0000_1->setObjectName(S("edKL0000_1"));
    edKL0000_1->setEchoMode(QLineEdit::Password);
    btnOK = new QPushButton(S("购卡(&Q)"), this);
    btnOK->setObjectName(S("btnOK"));
    btnOK->setEnabled(false);
    BitBtn3 = new QPushButton(S("取消(&C)"), this);
    BitBtn3->setObjectName(S("BitBtn3"));
    grid->addWidget(new QLabel(S("病人卡号"), this), 0, 0);
    grid->addWidget(edICKH00_1, 0, 1);
    grid->addWidget(BitBtn1, 0, 2);
    grid->addWidget(lbKL0000_1, 1, 0);
    grid->addWidget(edKL0000_1, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnOK);
    buttons->addWidget(BitBtn3);
    grid->addLayout(buttons, 2, 0, 1, 3);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BitBtn1Click(); }); });
    connect(btnOK, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnOKClick(); }); });
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    // textChanged also fires for setText and clear, so the button follows the number however it
    // was filled; blanks alone keep it disabled.
    connect(edICKH00_1, &QLineEdit::textChanged, this, [this] { btnOK->setEnabled(!edICKH00_1->text().trimmed().isEmpty()); });
    edICKH00_1->installEventFilter(this);
}

void TfrmZYSF_CardBuy::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_setUp)
        return;
    // Set before the setup calls, so a later show event does not repeat them or move the focus
    // again.
    m_setUp = true;
    SetupCardNoEdit(BitBtn1, edICKH00_1);
    // The password row disappears only for "N"; an absent parameter counts as "Y".
    if (session::parameterValue(S("SF_BRGKSFXSMMK"), S("Y")).trimmed() == u"N") {
        lbKL0000_1->hide();
        edKL0000_1->hide();
    }
    BitBtn1->setFocus();
}

void TfrmZYSF_CardBuy::BitBtn1Click()
{
    PromptInsertCard(1);
    // setText enables btnOK at once through textChanged, which the next line needs: a disabled
    // button takes no focus.
    edICKH00_1->setText(ReadRegisteredCard(S("1")).cardNo);
    btnOK->setFocus();
}

void TfrmZYSF_CardBuy::btnOKClick()
{
    if (edICKH00_1->text().trimmed().isEmpty()) {
        ui::message(this, QString(), S("卡号不能为空 请重新读卡！"), ui::Icon::Information);
        BitBtn1->setFocus();
        return;
    }
    btnOK->setEnabled(false);
    accept();
}

bool TfrmZYSF_CardBuy::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edICKH00_1 && event->type() == QEvent::KeyPress) {
        // The key is handed to the swipe routine before the edit itself sees it.
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Only a blank card of the stock is taken; a refused swipe leaves the edit empty.
        if (!ui::guard(this, [&] { interfaces::MagneticCardKeyPress(S("0"), S("1"), edICKH00_1, key); }))
            edICKH00_1->clear();
        if (edICKH00_1->text().trimmed().isEmpty())
            edICKH00_1->setFocus();
        // The swipe's Enter ends at the edit: the card is bought with "购卡(&Q)".
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (btnOK->isEnabled())
                btnOK->setFocus();
            // Swallowing Enter keeps it from QDialog, which would otherwise click its default
            // button.
            return true;
        }
        return false;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace his::cards
