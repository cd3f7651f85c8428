/*
 * Builds a confirm-or-refuse dialog from a list of rows: a heading, one captioned edit per row,
 * and two buttons tied to accept and reject, so the opener learns the cashier's answer from the
 * dialog's result.
 */
#include "SchemeSettlementDialog.h"

#include "printing/ui/Widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace his::schemes {

SchemeSettlementDialog::SchemeSettlementDialog(const char* objectName, const std::vector<Row>& rows, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(QStringLiteral("结算信息"));
    auto* grid = new QGridLayout;
    int r = 0;
    for (const Row& row : rows) {
        QLineEdit* e = printing::namedEdit(this, row.editName, true);
        // The order of rows is the order of m_edits, so a derived class fills the third row
        // through edit(2). An index passed to edit() must stay below the number of rows given
        // here.
        m_edits.push_back(e);
        grid->addWidget(new QLabel(QString::fromUtf8(row.caption), this), r, 0);
        grid->addWidget(e, r++, 1);
    }
    btnOK = printing::namedButton(this, "btnOK", "确认结算(&Q)");
    btnCancel = printing::namedButton(this, "btnCancel", "取消结算(&X)");
    btnOK->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("医保结算成功！医保返回信息:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(Label1);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace his::schemes
