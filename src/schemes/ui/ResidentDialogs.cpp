/*
 * Builds the modal dialog in which a resident's approved disease is ticked, and stores the choice
 * in the session. PickResidentDisease drives it: construct, fill through ShowInsuredInfo, run,
 * then read the two results. The dialog owns a ResidentDiseasePicker that supplies the field texts
 * and list lines and rules on the ticks; the widgets only show and collect. Both buttons, and any
 * other way of closing, pass the ticked row numbers to that picker, and the dialog closes only
 * when it agrees.
 */
#include "ResidentDialogs.h"

#include "platform/ui/Dialogs.h"
#include "session/ResidentInsurance.h"

#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace his::schemes {

TfrmMZSF_pyjmyb_tsbz::TfrmMZSF_pyjmyb_tsbz(ResidentDiseasePicker picker, QWidget* parent)
    : QDialog(parent), m_picker(std::move(picker))
{
    setObjectName(QStringLiteral("frmMZSF_pyjmyb_tsbz"));
    setWindowTitle(QStringLiteral("选择病种"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("宋体")));
    auto* group = new QGroupBox(QStringLiteral(" 参保病人基本资料"), this);
    group->setObjectName(QStringLiteral("grpbrxx"));
    auto* grid = new QGridLayout(group);
    QPalette blue;
    blue.setColor(QPalette::Text, Qt::blue);
    // The object name given here is also the key ShowInsuredInfo uses to ask the picker for the
    // field's text, so renaming an edit cuts it off from its value. Each logical column takes two
    // grid columns: col 2 puts the label in 4 and the edit in 5.
    const auto add = [&](QLineEdit*& edit, const char* name, const char* caption, int row, int col) {
        edit = new QLineEdit(group);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setPalette(blue);
        grid->addWidget(new QLabel(QString::fromUtf8(caption), group), row, col * 2);
        grid->addWidget(edit, row, col * 2 + 1);
    };
    add(edtbrxm, "edtbrxm", "姓    名", 0, 0);
    add(edtXB, "edtXB", "性    别", 0, 1);
    add(edtCSRQ, "edtCSRQ", "参保状态", 0, 2);
    add(edtGMSFZH, "edtGMSFZH", "身份证号", 1, 0);
    add(edtYBKH, "edtYBKH", "医疗保险卡号", 1, 1);
    add(edtGZDW, "edtGZDW", "人员类别", 1, 2);
    add(edtCBRQ, "edtCBRQ", "参保日期", 2, 0);
    add(edtSBZFJE, "edtSBZFJE", "医疗记帐金额", 2, 1);
    add(edtDBZFJE, "edtDBZFJE", "结算方式", 2, 2);
    // Never added to the grid and kept hidden: it holds the raw text passed to ShowInsuredInfo,
    // not a visible field.
    redt1 = new QTextEdit(group);
    redt1->setObjectName(QStringLiteral("redt1"));
    redt1->setReadOnly(true);
    redt1->hide();
    ckTSBZ00 = new QListWidget(this);
    ckTSBZ00->setObjectName(QStringLiteral("ckTSBZ00"));
    QFont listFont(QStringLiteral("宋体"));
    listFont.setPointSize(12);
    ckTSBZ00->setFont(listFont);
    btnSelect = new QPushButton(QStringLiteral("选定(&S)"), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnSelect->setDefault(true);
    BtnClock = new QPushButton(QStringLiteral("取消(&X)"), this);
    BtnClock->setObjectName(QStringLiteral("BtnClock"));
    // Without this the cancel button would become the default when focused, and Enter would press
    // it instead of btnSelect.
    BtnClock->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSelect);
    buttons->addWidget(BtnClock);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(new QLabel(QStringLiteral("请选择病人病种"), this));
    layout->addWidget(ckTSBZ00, 1);
    layout->addLayout(buttons);
    connect(btnSelect, &QPushButton::clicked, this, [this] { btnSelectClick(); });
    connect(BtnClock, &QPushButton::clicked, this, [this] { BtnClockClick(); });
    resize(720, 490);
}

void TfrmMZSF_pyjmyb_tsbz::ShowInsuredInfo(const QString& text)
{
    // The picker must take the text first, because the edits and lines read below come from it.
    m_picker.ShowInsuredInfo(text);
    redt1->setPlainText(text);
    for (QLineEdit* e : {edtbrxm, edtXB, edtCSRQ, edtGMSFZH, edtYBKH, edtGZDW, edtCBRQ, edtSBZFJE, edtDBZFJE})
        e->setText(m_picker.edit(e->objectName()));
    ckTSBZ00->clear();
    const QStringList& lines = m_picker.lines();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Constructing the item with the list as parent appends it, so row numbers equal indexes
        // into lines(). A checkbox is drawn only once a check state is set, hence the explicit
        // Unchecked.
        auto* item = new QListWidgetItem(lines[i], ckTSBZ00);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    if (ckTSBZ00->count() > 1)
        ckTSBZ00->setCurrentRow(1);
}

// Returns row numbers in ascending order, row 0 included if ticked: ticks on rows 1 and 3 give {1,
// 3}. How many are acceptable is left to the picker.
std::vector<int> TfrmMZSF_pyjmyb_tsbz::tickedLines() const
{
    std::vector<int> out;
    for (int i = 0; i < ckTSBZ00->count(); ++i)
        if (ckTSBZ00->item(i)->checkState() == Qt::Checked)
            out.push_back(i);
    return out;
}

void TfrmMZSF_pyjmyb_tsbz::btnSelectClick()
{
    ui::DialogAsk ask(this);
    // A false answer leaves the dialog open with its ticks intact, so the choice can be corrected.
    if (m_picker.select(tickedLines(), ask))
        accept();
}

void TfrmMZSF_pyjmyb_tsbz::BtnClockClick()
{
    ui::DialogAsk ask(this);
    // The qualified call is essential: a plain reject() would reach the override below, which
    // calls this method again without end.
    if (m_picker.cancel(tickedLines(), ask))
        QDialog::reject();
}

// Escape and the title bar's close button arrive here in QDialog, so they go through the same
// picker check as the cancel button.
void TfrmMZSF_pyjmyb_tsbz::reject()
{
    BtnClockClick();
}

void PickResidentDisease(const ResidentDiseasePicker& picker, const QString& summary, QWidget* parent)
{
    session::ResidentInsurance& r = session::residentInsurance();
    TfrmMZSF_pyjmyb_tsbz dialog(picker, parent);
    dialog.ShowInsuredInfo(summary);
    // Cleared before the dialog runs, so a cancelled pick cannot leave the previous patient's
    // disease in the session.
    r.gResInsDiseaseCode.clear();
    r.gResInsDiseaseApprovalNo.clear();
    if (ui::runModal(dialog) == QDialog::Accepted) {
        // Read from the dialog, since it works on its own copy of the picker; the caller's object
        // never receives the choice.
        r.gResInsDiseaseCode = dialog.DiseaseCode();
        r.gResInsDiseaseApprovalNo = dialog.DiseaseApprovalNo();
    }
}

} // namespace his::schemes
