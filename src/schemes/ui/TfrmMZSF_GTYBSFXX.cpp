#include "TfrmMZSF_GTYBSFXX.h"

#include "printing/ui/Widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace his::schemes {

TfrmMZSF_GTYBSFXX::TfrmMZSF_GTYBSFXX(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMZSF_GTYBSFXX"));
    setWindowTitle(QStringLiteral("结算信息"));
    auto* grid = new QGridLayout;
    edtJZJLH = printing::namedEdit(this, "edtJZJLH", true);
    edtZFY = printing::namedEdit(this, "edtZFY", true);
    edtSBZFJE = printing::namedEdit(this, "edtSBZFJE", true);
    edtgrzhzf = printing::namedEdit(this, "edtgrzhzf", true);
    edtZFJE00 = printing::namedEdit(this, "edtZFJE00", true);
    edtZFJE00->setStyleSheet(QStringLiteral("color: red"));
    const std::pair<const char*, QLineEdit*> rows[] = {{"业务序列号", edtJZJLH},
                                                       {"总金额", edtZFY},
                                                       {"基本统筹金额", edtSBZFJE},
                                                       {"个人帐户支付", edtgrzhzf},
                                                       {"自付金额", edtZFJE00}};
    int r = 0;
    for (const auto& [caption, edit] : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), this), r, 0);
        grid->addWidget(edit, r++, 1);
    }
    btnOK = printing::namedButton(this, "btnOK", "确认结算(&Q)");
    btnCancel = printing::namedButton(this, "btnCancel", "取消结算(&X)");
    btnOK->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("医保结算成功！医保返回信息:"), this));
    layout->addLayout(grid);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmMZSF_GTYBSFXX::showEvent(QShowEvent* event)
{
    setWindowTitle(QStringLiteral("业务序列号:") + BusinessSerialNo);
    edtJZJLH->setText(BusinessSerialNo);
    edtZFY->setText(TotalFee.plainText());
    edtSBZFJE->setText(InsurancePaid.plainText());
    edtgrzhzf->setText(AccountPaid.plainText());
    edtZFJE00->setText(SelfPaid.plainText());
    QDialog::showEvent(event);
}

} // namespace his::schemes
