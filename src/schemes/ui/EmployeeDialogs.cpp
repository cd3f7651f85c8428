/*
 * Shows the cashier two dialogs of the employee scheme: one to pick the insured person's special
 * disease, one to accept or refuse the centre's settlement. In the first, the picker holds the
 * rules and the parsed data, while the dialog only displays its lines, passes on which are ticked
 * and closes when the picker agrees. PickEmployeeDisease runs it and stores the choice in the
 * session. The settlement dialog is filled from its public fields when shown, so confirm sets them
 * before running it.
 */
#include "EmployeeDialogs.h"

#include "interfaces/engine/LedDisplay.h"
#include "platform/ui/Dialogs.h"
#include "printing/ui/Widgets.h"
#include "session/EmployeeInsurance.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace his::schemes {

TfrmMZSF_pyyb_tsbz::TfrmMZSF_pyyb_tsbz(EmployeeDiseasePicker picker, QWidget* parent)
    : QDialog(parent), m_picker(std::move(picker))
{
    setObjectName(QStringLiteral("frmMZSF_pyyb_tsbz"));
    setWindowTitle(QStringLiteral("选择病种"));
    auto* grpbrxx = new QGroupBox(QStringLiteral(" 参保病人基本资料"), this);
    grpbrxx->setObjectName(QStringLiteral("grpbrxx"));
    auto* grid = new QGridLayout(grpbrxx);
    // Each field takes two grid columns, caption then edit: col 2 puts the caption in column 4 and
    // the edit in column 5. The name matters beyond the layout, since ShowInsuredInfo asks the
    // picker for the value under the edit's object name.
    const auto add = [&](QLineEdit*& edit, const char* name, const char* caption, int row, int col) {
        edit = printing::namedEdit(grpbrxx, name, true);
        grid->addWidget(new QLabel(QString::fromUtf8(caption), grpbrxx), row, col * 2);
        grid->addWidget(edit, row, col * 2 + 1);
    };
    add(edtbrxm, "edtbrxm", "姓    名", 0, 0);
    add(edtGMSFZH, "edtGMSFZH", "身份证号", 0, 1);
    add(edtGZDW, "edtGZDW", "工作单位", 0, 2);
    add(edtXB, "edtXB", "性    别", 1, 0);
    add(edtYBKH, "edtYBKH", "医疗保险卡号", 1, 1);
    add(edtCBRQ, "edtCBRQ", "参保日期", 1, 2);
    add(edtCSRQ, "edtCSRQ", "出生日期", 2, 0);
    add(edtSBZFJE, "edtSBZFJE", "基本医疗记帐金额", 2, 1);
    add(edtDBZFJE, "edtDBZFJE", "重大疾病补助可记帐金额", 2, 2);
    // Keeps the person's text as received, but stays hidden.
    redt1 = new QTextEdit(this);
    redt1->setObjectName(QStringLiteral("redt1"));
    redt1->hide();
    ckTSBZ00 = new QListWidget(this);
    ckTSBZ00->setObjectName(QStringLiteral("ckTSBZ00"));
    btnSelect = printing::namedButton(this, "btnSelect", "选定(&S)");
    BtnClock = printing::namedButton(this, "BtnClock", "取消(&X)");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSelect);
    buttons->addWidget(BtnClock);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grpbrxx);
    layout->addWidget(new QLabel(QStringLiteral("请选择病人病种"), this));
    layout->addWidget(ckTSBZ00, 1);
    layout->addWidget(redt1);
    layout->addLayout(buttons);
    connect(btnSelect, &QPushButton::clicked, this, [this] { btnSelectClick(); });
    connect(BtnClock, &QPushButton::clicked, this, [this] { BtnClockClick(); });
    resize(760, 420);
}

// The picker must take the text first: the edits and the list are both read back from it. A second
// call replaces the earlier list.
void TfrmMZSF_pyyb_tsbz::ShowInsuredInfo(const QString& text)
{
    m_picker.ShowInsuredInfo(text);
    redt1->setPlainText(text);
    for (QLineEdit* e : {edtGMSFZH, edtYBKH, edtbrxm, edtGZDW, edtXB, edtCSRQ, edtCBRQ, edtSBZFJE, edtDBZFJE})
        e->setText(m_picker.edit(e->objectName()));
    ckTSBZ00->clear();
    const QStringList& lines = m_picker.lines();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        auto* item = new QListWidgetItem(lines[i], ckTSBZ00);
        // The first line is no disease and gets no check box; the others start unticked.
        if (i > 0) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        } else {
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        }
    }
    // Puts the cursor on the first disease; with only the first line present there is nothing to
    // select.
    if (ckTSBZ00->count() > 1)
        ckTSBZ00->setCurrentRow(1);
}

// Gives positions counted from the first disease, not list rows: ticks in rows 1 and 3 return 0
// and 2.
std::vector<int> TfrmMZSF_pyyb_tsbz::ticked() const
{
    std::vector<int> out;
    for (int i = 1; i < ckTSBZ00->count(); ++i)
        if (ckTSBZ00->item(i)->checkState() == Qt::Checked)
            out.push_back(i - 1);
    return out;
}

// The picker judges the ticks and may put questions or messages; when it refuses, the dialog stays
// open with the ticks kept.
void TfrmMZSF_pyyb_tsbz::btnSelectClick()
{
    ui::DialogAsk ask(this);
    if (m_picker.select(ticked(), ask))
        accept();
}

// The picker is told whether anything is ticked and may refuse the cancelling, which keeps the
// dialog open.
void TfrmMZSF_pyyb_tsbz::BtnClockClick()
{
    ui::DialogAsk ask(this);
    // The base class is named on purpose: the plain reject() is overridden to call this method and
    // would recurse without end.
    if (m_picker.cancel(!ticked().empty(), ask))
        QDialog::reject();
}

// Escape and the title bar's close button arrive here, so they face the same question as the
// cancel button.
void TfrmMZSF_pyyb_tsbz::reject()
{
    BtnClockClick();
}

TfrmMZSF_PYYBSFXX::TfrmMZSF_PYYBSFXX(QWidget* parent)
    : SchemeSettlementDialog("frmMZSF_PYYBSFXX",
                             {{"就医登记号", "edtJZJLH"}, {"总金额", "edtZFY"}, {"基本统筹金额", "edtSBZFJE"}, {"自付金额", "edtZFJE00"}},
                             parent)
{
    // The numbers follow the order of the caption list above; reordering one without the other
    // would show amounts under wrong captions.
    edtJZJLH = edit(0);
    edtZFY = edit(1);
    edtSBZFJE = edit(2);
    edtZFJE00 = edit(3);
}

bool TfrmMZSF_PYYBSFXX::confirm(QWidget* parent, Ask& ask, const QString& visitRecordNo, const QString& settleBusinessNo, his::Money total,
                                his::Money paid, his::Money selfPaid, bool estimate)
{
    // The patient's share goes to the customer display before the dialog opens, with two decimals,
    // for an estimate as well.
    interfaces::ShowLedDisplayIfUsed(ask, selfPaid.toString(2));
    TfrmMZSF_PYYBSFXX dialog(parent);
    dialog.VisitRecordNo = visitRecordNo;
    dialog.SettleBusinessNo = settleBusinessNo;
    dialog.TotalFee = total;
    dialog.InsurancePaid = paid;
    dialog.SelfPaid = selfPaid;
    if (estimate) {
        dialog.Label1->setText(QStringLiteral("预估算:"));
        dialog.btnOK->hide();
        dialog.btnCancel->setText(QStringLiteral("退出(&X)"));
    }
    // An estimate returns false however the dialog was closed, so it can never be taken for an
    // accepted settlement.
    return ui::runModal(dialog) == QDialog::Accepted && !estimate;
}

// The fields are copied just before the dialog appears, so values set after construction are still
// shown.
void TfrmMZSF_PYYBSFXX::showEvent(QShowEvent* event)
{
    setWindowTitle(QStringLiteral("结算业务号:") + SettleBusinessNo);
    edtJZJLH->setText(VisitRecordNo);
    edtZFY->setText(TotalFee.plainText());
    edtSBZFJE->setText(InsurancePaid.plainText());
    edtZFJE00->setText(SelfPaid.plainText());
    QDialog::showEvent(event);
}

void PickEmployeeDisease(const EmployeeDiseasePicker& picker, const QString& info, QWidget* parent)
{
    session::EmployeeInsurance& e = session::employeeInsurance();
    TfrmMZSF_pyyb_tsbz dialog(picker, parent);
    dialog.ShowInsuredInfo(info);
    if (ui::runModal(dialog) != QDialog::Accepted)
        return;
    e.gEmpInsDiseaseCode = dialog.DiseaseCode();
    e.gEmpInsDiseaseApprovalNo = dialog.DiseaseApprovalNo();
    // An empty flag leaves the session's flag as it was, while the code and approval number are
    // overwritten even when empty.
    if (!dialog.DiseaseFlag().isEmpty())
        e.gEmpInsDiseaseFlag = dialog.DiseaseFlag();
}

} // namespace his::schemes
