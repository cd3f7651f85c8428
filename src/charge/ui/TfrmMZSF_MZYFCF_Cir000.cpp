/*
 * Searches outpatient prescriptions by date range, registration, record number, name or card and
 * shows them in two grids: the list, and the drug lines of its current row. QueryPrescriptions
 * builds a filter from the edits, keeps the result in m_rows and fills DBGrid1. showLines then
 * uses a row number of DBGrid1 as an index into m_rows to fetch that prescription's lines, so grid
 * and result must stay in the same order; sorting the grid by itself would break this. The card
 * button fills the card edit and runs the same query.
 */
#include "TfrmMZSF_MZYFCF_Cir000.h"

#include "cards/engine/HospitalCardChecks.h"
#include "cards/ui/CardNoEntry.h"
#include "charge/engine/RxQuery.h"
#include "platform/db/Connection.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "session/LoginValues.h"
#include "session/ChargeParameters.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace his::charge {

namespace {

// Each pair is a result column and its title, in the order of the grid's columns. showEvent hides
// columns 7 and 10 by position, which are YSXM00 and ZWXM00 here, so inserting or moving a pair
// means changing those numbers too.
const char* const RxListColumns[][2] = {{"CFLSH0", "处方号"}, {"BRBLH0", "病历号"}, {"GHH000", "挂号号"},   {"BRXM00", "姓名"},
                                        {"XB0000", "性别"},   {"CSRQ00", "出生日期"}, {"CFZJE0", "处方金额"}, {"YSXM00", "处方医生"},
                                        {"SRRQ00", "操作日期"}, {"SRSJ00", "操作时间"}, {"ZWXM00", "操作员"}};
const char* const RxLineColumns[][2] = {{"CFLSH0", "处方号"}, {"YPMC00", "药品名称"}, {"YPGG00", "规格"}, {"LSDJ00", "单价"}, {"YPZSL0", "数量"}};

QLineEdit* queryEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

} // namespace

TfrmMZSF_MZYFCF_Cir000::TfrmMZSF_MZYFCF_Cir000(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmMZSF_MZYFCF_Cir000"));
    setWindowTitle(QStringLiteral("门诊药品处方查询"));
    // close() deletes the window, so it has to be created with new and not used after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* top = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    edGHH000 = queryEdit(this, "edGHH000");
    edICKH00 = queryEdit(this, "edICKH00");
    edBRBLH0 = queryEdit(this, "edBRBLH0");
    edBRXM00 = queryEdit(this, "edBRXM00");
    edCZRQ00 = new QDateEdit(this);
    edCZRQ00->setObjectName(QStringLiteral("edCZRQ00"));
    edEndDate = new QDateEdit(this);
    edEndDate->setObjectName(QStringLiteral("edEndDate"));
    for (QDateEdit* d : {edCZRQ00, edEndDate}) {
        d->setDisplayFormat(QStringLiteral("yyyy年MM月dd日"));
        d->setCalendarPopup(true);
    }
    g->addWidget(new QLabel(QStringLiteral("挂号号"), this), 0, 0);
    g->addWidget(edGHH000, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("操作日期"), this), 0, 2);
    g->addWidget(edCZRQ00, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("至"), this), 0, 4);
    g->addWidget(edEndDate, 0, 5);
    g->addWidget(new QLabel(QStringLiteral("就诊卡号"), this), 1, 0);
    g->addWidget(edICKH00, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("病历号"), this), 1, 2);
    g->addWidget(edBRBLH0, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("姓名"), this), 1, 4);
    g->addWidget(edBRXM00, 1, 5);
    BtnQuery = new QPushButton(QStringLiteral("查询(&U)"), this);
    BtnQuery->setObjectName(QStringLiteral("BtnQuery"));
    BitBtn1 = new QPushButton(QStringLiteral("读卡(&R)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BtnPrint = new QPushButton(QStringLiteral("打印(&P)"), this);
    BtnPrint->setObjectName(QStringLiteral("BtnPrint"));
    // There is nothing to print yet; showLines switches the button on once the list has rows.
    BtnPrint->setEnabled(false);
    BitBtn3 = new QPushButton(QStringLiteral("退出(&X)"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BtnQuery, BitBtn1, BtnPrint, BitBtn3})
        buttons->addWidget(b);
    top->addLayout(g);
    top->addLayout(buttons);
    top->addWidget(new QLabel(QStringLiteral("门诊病人处方信息列表(红色表示未记账):"), this));
    DBGrid1 = new QTableWidget(0, int(std::size(RxListColumns)), this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid2 = new QTableWidget(0, int(std::size(RxLineColumns)), this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    QStringList titles;
    for (const auto& c : RxListColumns)
        titles << QString::fromUtf8(c[1]);
    DBGrid1->setHorizontalHeaderLabels(titles);
    titles.clear();
    for (const auto& c : RxLineColumns)
        titles << QString::fromUtf8(c[1]);
    DBGrid2->setHorizontalHeaderLabels(titles);
    for (QTableWidget* t : {DBGrid1, DBGrid2}) {
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        t->setSelectionBehavior(QAbstractItemView::SelectRows);
    }
    top->addWidget(DBGrid1, 2);
    top->addWidget(DBGrid2, 1);
    connect(BtnQuery, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { QueryPrescriptions(); }); });
    connect(edGHH000, &QLineEdit::returnPressed, this, [this] { ui::guard(this, [this] { QueryPrescriptions(); }); });
    // Enter in a blank card edit does nothing, while Enter in the registration edit runs the query
    // even when that edit is blank.
    connect(edICKH00, &QLineEdit::returnPressed, this, [this] {
        if (!edICKH00->text().trimmed().isEmpty())
            ui::guard(this, [this] { QueryPrescriptions(); });
    });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BitBtn1Click(); }); });
    connect(BtnPrint, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnPrintClick(); }); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { close(); });
    connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this](int row) { ui::guard(this, [this, row] { showLines(row); }); });
}

void TfrmMZSF_MZYFCF_Cir000::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    // The setup runs at the first show alone, so hiding and showing the window again keeps the
    // dates the user has picked.
    m_shown = true;
    ui::guard(this, [this] {
        cards::SetupCardNoEdit(BitBtn1, edICKH00);
        // Today comes from the database server and not from the workstation's clock.
        const QDate today = hisDb().serverNow().date();
        edCZRQ00->setDate(today);
        edEndDate->setDate(today);
        if (session::gSiteHospitalId.trimmed() == u"970114") {
            DBGrid1->setColumnHidden(7, true);
            DBGrid1->setColumnHidden(10, true);
        }
    });
}

void TfrmMZSF_MZYFCF_Cir000::QueryPrescriptions()
{
    RxQueryFilter f;
    f.from = edCZRQ00->date();
    f.to = edEndDate->date();
    f.recordNo = edBRBLH0->text();
    f.regNo = edGHH000->text();
    f.name = edBRXM00->text();
    f.cardNo = edICKH00->text();
    m_rows = queryPrescriptions(hisDb(), f);
    // Resizing the grid or moving its current cell could fire currentCellChanged and so showLines.
    // With the signals blocked, the lines are fetched once, by the explicit showLines call below.
    const QSignalBlocker block(DBGrid1);
    DBGrid1->setRowCount(int(m_rows.size()));
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const db::Row& row = m_rows[r];
        // One test per prescription colours its whole row, as the label above the grid promises.
        const bool red = rxNotBilled(row);
        for (int c = 0; c < int(std::size(RxListColumns)); ++c) {
            const QString column = QString::fromLatin1(RxListColumns[c][0]);
            auto* item = new QTableWidgetItem(column == u"CFZJE0" ? row.money(column).toString(2) : row.str(column).trimmed());
            if (red)
                item->setForeground(Qt::red);
            // The grid owns its items, and setting a new one deletes the item an earlier query
            // left in that cell.
            DBGrid1->setItem(r, c, item);
        }
    }
    // An empty result still goes through showLines: -1 clears the old drug lines and disables
    // printing, and the focus returns to the registration edit for another try.
    if (m_rows.empty()) {
        showLines(-1);
        edGHH000->setFocus();
    } else {
        DBGrid1->setCurrentCell(0, 0);
        showLines(0);
        DBGrid1->setFocus();
    }
}

// Shows the drug lines of one list row. The lines grid is emptied before the range check and the
// fetch, so an invalid row, or a fetch that throws, leaves no lines of another prescription on
// screen.
void TfrmMZSF_MZYFCF_Cir000::showLines(int row)
{
    BtnPrint->setEnabled(DBGrid1->rowCount() > 0);
    DBGrid2->setRowCount(0);
    if (row < 0 || row >= int(m_rows.size()))
        return;
    const db::ResultSet lines = prescriptionLines(hisDb(), m_rows[row].str(u"CFLSH0"));
    DBGrid2->setRowCount(int(lines.size()));
    for (int r = 0; r < int(lines.size()); ++r)
        for (int c = 0; c < int(std::size(RxLineColumns)); ++c) {
            const QString column = QString::fromLatin1(RxLineColumns[c][0]);
            // Unit prices show four decimals, quantities their plain text, and other columns
            // trimmed text.
            DBGrid2->setItem(r, c,
                             new QTableWidgetItem(column == u"LSDJ00" ? lines[r].money(column).toString(4)
                                                  : column == u"YPZSL0" ? lines[r].money(column).plainText()
                                                                         : lines[r].str(column).trimmed()));
        }
}

void TfrmMZSF_MZYFCF_Cir000::BitBtn1Click()
{
    const cards::ReadCard card = cards::ReadAndCheckIcCard(QStringLiteral("1"));
    edICKH00->setText(card.cardNo);
    // A read that yields no number still empties the card edit but starts no query, which would
    // otherwise list every card in the date range.
    if (!card.cardNo.trimmed().isEmpty())
        QueryPrescriptions();
}

void TfrmMZSF_MZYFCF_Cir000::BtnPrintClick()
{
    // Prints DBGrid1 as it stands, so edits changed since the last query do not affect the sheet.
    // The footer carries the operator and the server's date.
    printing::PrintGridSheet(printing::sourceOf(*DBGrid1), session::gHospitalShortName + QStringLiteral("门诊处方清单查询结果列表"), QString(),
                             QStringLiteral("审核人:_________    制表人: ") + session::gOperatorName + QStringLiteral("   制表时间:") +
                                 hisDb().serverNow().date().toString(QStringLiteral("yyyy-MM-dd")),
                             QString(), QString(), QString(), this);
}

} // namespace his::charge
