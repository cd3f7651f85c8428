/*
 * Shows a settlement's serial number and four amounts in the edits of the base dialog. The caller
 * fills the public values before showing the window. showEvent copies them into the edits, so a
 * later change appears only at the next show.
 */
#include "TfrmMZSF_GTYBSFXX.h"

#include <QLineEdit>

namespace his::schemes {

TfrmMZSF_GTYBSFXX::TfrmMZSF_GTYBSFXX(QWidget* parent)
    : SchemeSettlementDialog("frmMZSF_GTYBSFXX",
                             {{"业务序列号", "edtJZJLH"},
                              {"总金额", "edtZFY"},
                              {"基本统筹金额", "edtSBZFJE"},
                              {"个人帐户支付", "edtgrzhzf"},
                              {"自付金额", "edtZFJE00"}},
                             parent)
{
    // The indexes follow the order of the caption and name list above, so a change of that order
    // has to be made here too.
    edtJZJLH = edit(0);
    edtZFY = edit(1);
    edtSBZFJE = edit(2);
    edtgrzhzf = edit(3);
    edtZFJE00 = edit(4);
    edtZFJE00->setStyleSheet(QStringLiteral("color: red"));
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
