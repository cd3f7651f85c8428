/*
 * Asks for either prescription numbers or a slip number and opens the fee window with what the
 * lookup yields. The two radio buttons decide which of two label and edit pairs is shown, and the
 * same choice decides on confirming which edit is read and which lookup runs. A lookup ends either
 * in a refusal, shown while the dialog stays open, or in a pick handed to OpenFeeWindowWith.
 */
#include "TfrmZYSF_SelectDJH000.h"

#include "TfrmYF_MZCFGJ.h"
#include "charge/engine/RxDesk.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace his::charge {

TfrmZYSF_SelectDJH000::TfrmZYSF_SelectDJH000(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmZYSF_SelectDJH000"));
    setWindowTitle(QStringLiteral("选择新的单据号"));
    auto* g = new QGridLayout(this);
    RBCFDH00 = new QRadioButton(QStringLiteral("按处方单号(&F)"), this);
    RBCFDH00->setObjectName(QStringLiteral("RBCFDH00"));
    RBYJDH00 = new QRadioButton(QStringLiteral("按医技单号(&Y)"), this);
    RBYJDH00->setObjectName(QStringLiteral("RBYJDH00"));
    RBCFDH00->setChecked(true);
    Label1 = new QLabel(QStringLiteral("单据号"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("单据号"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    edCFDH00 = new QLineEdit(this);
    edCFDH00->setObjectName(QStringLiteral("edCFDH00"));
    edYJDH00 = new QLineEdit(this);
    edYJDH00->setObjectName(QStringLiteral("edYJDH00"));
    // The prescription button starts checked, so the slip pair starts hidden; from here on RBClick
    // keeps exactly one pair showing.
    Label2->hide();
    edYJDH00->hide();
    BtnConfirm = new QPushButton(QStringLiteral("确定(&Q)"), this);
    BtnConfirm->setObjectName(QStringLiteral("BtnConfirm"));
    BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    g->addWidget(RBCFDH00, 0, 0);
    g->addWidget(RBYJDH00, 0, 1);
    g->addWidget(Label1, 1, 0);
    g->addWidget(edCFDH00, 1, 1);
    g->addWidget(Label2, 2, 0);
    g->addWidget(edYJDH00, 2, 1);
    g->addWidget(BtnConfirm, 3, 0);
    g->addWidget(BtnCancel, 3, 1);
    // setChecked does not emit clicked, so code that changes the choice must call RBClick itself
    // to swap the visible pair.
    connect(RBCFDH00, &QRadioButton::clicked, this, [this] { RBClick(); });
    connect(RBYJDH00, &QRadioButton::clicked, this, [this] { RBClick(); });
    connect(BtnConfirm, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnConfirmClick(); }); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    for (QLineEdit* e : {edCFDH00, edYJDH00})
        connect(e, &QLineEdit::returnPressed, this, [this] { ui::guard(this, [this] { BtnConfirmClick(); }); });
}

void TfrmZYSF_SelectDJH000::RBClick()
{
    const bool rx = RBCFDH00->isChecked();
    Label1->setVisible(rx);
    edCFDH00->setVisible(rx);
    Label2->setVisible(!rx);
    edYJDH00->setVisible(!rx);
    (rx ? edCFDH00 : edYJDH00)->setFocus();
}

void TfrmZYSF_SelectDJH000::BtnConfirmClick()
{
    const bool rx = RBCFDH00->isChecked();
    QLineEdit* edit = rx ? edCFDH00 : edYJDH00;
    const BillNumberPick pick = rx ? pickPrescriptions(hisDb(), edit->text()) : pickSlip(hisDb(), edit->text());
    // A refusal brings its own caption and text. The typed number stays in the edit that gets the
    // focus back, ready to be corrected.
    if (pick.refusal) {
        ui::message(this, pick.caption, *pick.refusal, ui::Icon::Question, ui::Buttons::Ok);
        edit->setFocus();
        return;
    }
    // When the call returns false the dialog stays open with the number kept, so the user can
    // retry or cancel.
    if (OpenFeeWindowWith(pick.handOver, pick.docs, pick.kind, QString(), {}, false, nullptr))
        accept();
}

} // namespace his::charge
