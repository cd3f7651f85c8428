/*
 * Lists a period's or one visit's settled registrations and prints the slip of the selected one. A
 * search replaces m_rows, refills the grid from it and then sets the print button by whether any
 * rows came back. Printing takes the grid's current row as an index into m_rows, has the engine
 * prepare that settlement and hands its number to a template. The two derived windows differ in
 * slip kind, object name and title.
 */
#include "PanyuSettlementSlipWindows.h"

#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "schemes/ui/SchemeControls.h"
#include "templates/ui/TemplatePrinting.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace his::schemes {

namespace {

// Each pair is a result field and its caption. The constructor reads the captions and btnCXClick
// the fields, both in this order, so a new column needs only a new pair here.
const char* const SlipColumns[][2] = {
    {"BRXM00", "姓名"},       {"GMSFZH", "身份证号"},     {"PJZJLH", "就医登记号"}, {"PJSYWH", "结算业务号"},
    {"PTZSPH", "特诊审批号"}, {"PBZDM0", "病种"},         {"PZJE00", "总金额"},     {"SBZFJE", "统筹记账金额"},
    {"ZFJE00", "自付金额"},   {"TJRQ00", "收费日期"},     {"TJSJ00", "收费时间"}};

} // namespace

PanyuSettlementSlipWindow::PanyuSettlementSlipWindow(PanyuSlipKind kind, QWidget* parent) : QWidget(parent), m_kind(kind)
{
    // Closing deletes the window, so it must be created on the heap and not used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(855, 580);
    auto* top = new QGroupBox(this);
    btnCX = schemeButton(top, "btnCX", S("查 询(Q)"));
    btnPrint = schemeButton(top, "btnPrint", S("打印(&P)"));
    btnPrint->setEnabled(false);
    btnExit = schemeButton(top, "btnExit", S("退出(&X)"));
    const SettlementConditions conditions = settlementConditionBar(top, {btnCX, btnPrint, btnExit});
    dtpFrom = conditions.from;
    dtpTO = conditions.to;
    edtJZJLH = conditions.visit;

    auto* listBox = new QGroupBox(S("放化疗检查结算记录"), this);
    QStringList headers;
    for (const auto& c : SlipColumns)
        headers << QString::fromUtf8(c[1]);
    dbrgrdPY = schemeListGrid(listBox, "dbrgrdPY", headers);
    dbrgrdPY->setToolTip(S("双击可以打印医保结算单"));
    (new QVBoxLayout(listBox))->addWidget(dbrgrdPY);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addWidget(listBox, 1);
    layout->addWidget(new QStatusBar(this));

    connect(btnCX, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnCXClick(); }); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnPrintClick(); }); });
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    // A double click bypasses the button, so the enabled state is checked here as well.
    connect(dbrgrdPY, &QTableWidget::cellDoubleClicked, this, [this] {
        if (btnPrint->isEnabled())
            ui::guard(this, [this] { btnPrintClick(); });
    });
}

void PanyuSettlementSlipWindow::btnCXClick()
{
    m_rows = listPanyuSettlements(hisDb(), m_kind, dtpFrom->date(), dtpTO->date(), edtJZJLH->text());
    QStringList fields;
    for (const auto& c : SlipColumns)
        fields << QString::fromLatin1(c[0]);
    fillListGrid(dbrgrdPY, m_rows, fields);
    dsPYYBDJDataChange();
}

void PanyuSettlementSlipWindow::dsPYYBDJDataChange() { btnPrint->setEnabled(!m_rows.empty()); }

void PanyuSettlementSlipWindow::btnPrintClick()
{
    // The row number is valid for m_rows only while the grid keeps the order in which it was
    // filled; sorting the grid alone would print another settlement. Without a current row it is
    // -1 and nothing happens.
    const int r = dbrgrdPY->currentRow();
    if (r < 0 || r >= m_rows.size())
        return;
    const db::Row& settlement = m_rows[r];
    // Preparation comes before printing, and a failure ends here with its message, so no slip is
    // printed from an unprepared settlement.
    const SlipPreparation prepared = prepareListedSlip(hisDb(), settlement);
    if (!prepared.ok) {
        ui::ShowMessageForm(S("操作失败"), prepared.message, prepared.detail);
        return;
    }
    templates::PrintTemplateRecords(S("SELECT * FROM VW_SF_PYYBDJ WHERE JZDH00 = :jzdh"), {{S("jzdh"), settlement.integer(u"JZDH00")}},
                                    S("0"), panyuSlipTemplate(m_kind, settlement), this);
}

TfrmMZSF_PYJMYBJSD::TfrmMZSF_PYJMYBJSD(QWidget* parent) : PanyuSettlementSlipWindow(PanyuSlipKind::Residents, parent)
{
    setObjectName(S("frmMZSF_PYJMYBJSD"));
    setWindowTitle(S("番禺(居民)医保结算单"));
}

TfrmMZSF_FHLJCYBJSD::TfrmMZSF_FHLJCYBJSD(QWidget* parent) : PanyuSettlementSlipWindow(PanyuSlipKind::Checks, parent)
{
    setObjectName(S("frmMZSF_FHLJCYBJSD"));
    setWindowTitle(S("放化疗检查医保结算单查询"));
}

} // namespace his::schemes
