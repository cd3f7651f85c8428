/*
 * Shows fee summaries by number, with the declaration and detail rows of the selected one, and
 * lets the user create, cancel, refetch, export and print them. A PanyuSummaryBook does the data
 * work, and its policy supplies the captions, columns and money fields, so the derived windows
 * pass only a kind and set an object name. The first show loads the numbers into m_numbers; each
 * change of the current row then reloads both pages. Creating, cancelling and refetching end in
 * LoadSummaryNumbers, which brings list, buttons and pages back in step. The end of the code lays
 * out the printed declaration sheet.
 */
#include "PanyuSummaryWindows.h"

#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/report/Format.h"
#include "platform/report/Preview.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "schemes/ui/SchemeControls.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "templates/ui/TemplatePrinting.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace his::schemes {

namespace {

// Header column c always belongs to columns[c]. fillGrid writes its cells by the same index, so a
// grid must be filled with the column list it was built from.
QTableWidget* summaryGrid(QWidget* parent, const char* name, const std::vector<SummaryColumn>& columns)
{
    QStringList titles;
    for (const SummaryColumn& c : columns)
        titles << c.title;
    auto* g = schemeListGrid(parent, name, titles);
    // The export names each column by its field.
    for (int c = 0; c < int(columns.size()); ++c)
        if (!columns[size_t(c)].field.isEmpty())
            g->horizontalHeaderItem(c)->setData(Qt::UserRole, columns[size_t(c)].field);
    return g;
}

// The rows under the grid's columns; a column whose field the rows lack stays empty.
void fillGrid(QTableWidget* g, const std::vector<SummaryColumn>& columns, const db::ResultSet& rows, const QStringList& money)
{
    // Shrinking the row count drops surplus rows, so an empty result set clears the grid while the
    // headers stay.
    g->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < int(columns.size()); ++c) {
            const QString& field = columns[size_t(c)].field;
            QString text;
            if (!field.isEmpty() && rows[r].has(field)) {
                const db::Value v = rows[r].value(field);
                // Money fields are formatted with two decimals and thousands separators; other
                // values take the general display text.
                text = money.contains(field) ? report::formatValue(v, S("#,##0.00")) : printing::displayText(v);
            }
            auto* item = new QTableWidgetItem(text);
            // The alignment follows the column's field and not the row's content, so a money cell
            // left empty is right-aligned too.
            if (money.contains(field))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The grid takes ownership of the item and deletes the one it replaces, so repeated
            // filling does not leak.
            g->setItem(r, c, item);
        }
}

} // namespace

PanyuSummaryWindow::PanyuSummaryWindow(PanyuSummaryKind kind, QWidget* parent)
    : QWidget(parent), m_book(std::make_unique<PanyuSummaryBook>(hisDb(), kind, session::gOperatorId))
{
    // The book is created in the initializer list because the title, one button caption, the first
    // tab and both grids below are taken from its policy.
    const PanyuSummaryPolicy& p = m_book->policy();
    setWindowTitle(p.caption);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(850, 609);

    auto* numbersBox = new QGroupBox(S("交接业务信息"), this);
    numbersBox->setFixedHeight(157);
    dbgrd1 = schemeListGrid(numbersBox, "dbgrd1", {S("交接业务号"), S("交接起始日期"), S("交接截止日期")});
    // Column 1, the start date, stays hidden but is still filled, so the column positions match
    // the three fields passed in LoadSummaryNumbers.
    dbgrd1->setColumnHidden(1, true);
    btn2201 = schemeButton(numbersBox, "btn2201", S("生成新费用汇总统计"));
    btnCXJJYWH = schemeButton(numbersBox, "btnCXJJYWH", S("取消费用汇总统计"));
    btnSBBMXB = schemeButton(numbersBox, "btnSBBMXB", p.fetchAgainCaption);
    btnPrint = schemeButton(numbersBox, "btnPrint", S("打印汇总表或明细表"));
    btnTSDY = schemeButton(numbersBox, "btnTSDY", S("导出汇总表或明细表"));
    btnClose = schemeButton(numbersBox, "btnClose", S("退出"));
    auto* buttons = new QGridLayout;
    QPushButton* all[] = {btn2201, btnCXJJYWH, btnSBBMXB, btnPrint, btnTSDY, btnClose};
    // Two buttons go in a row: index 3, btnPrint, lands in row 1, column 1.
    for (int i = 0; i < 6; ++i)
        buttons->addWidget(all[i], i / 2, i % 2);
    auto* top = new QHBoxLayout(numbersBox);
    top->addWidget(dbgrd1, 1);
    top->addLayout(buttons);

    pgc1 = new QTabWidget(this);
    pgc1->setObjectName(S("pgc1"));
    dbgrdSBB = summaryGrid(pgc1, "dbgrdSBB", p.declarationGrid);
    dbgrdMXB = summaryGrid(pgc1, "dbgrdMXB", p.detailGrid);
    // The tab order matters: btnTSDYClick and btnPrintClick tell the pages apart by index, 0 for
    // the declaration and 1 for the details.
    pgc1->addTab(dbgrdSBB, p.firstPage);
    pgc1->addTab(dbgrdMXB, S("医疗费用明细表"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(numbersBox);
    layout->addWidget(pgc1, 1);
    layout->addWidget(new QStatusBar(this));

    // Turns a member function into a slot that runs under the guard. The handler is captured by
    // value because the slot outlives this constructor.
    const auto run = [this](void (PanyuSummaryWindow::*handler)()) {
        return [this, handler] { ui::guard(this, [this, handler] { (this->*handler)(); }); };
    };
    connect(btn2201, &QPushButton::clicked, this, run(&PanyuSummaryWindow::btn2201Click));
    connect(btnCXJJYWH, &QPushButton::clicked, this, run(&PanyuSummaryWindow::btnCXJJYWHClick));
    connect(btnSBBMXB, &QPushButton::clicked, this, run(&PanyuSummaryWindow::btnSBBMXBClick));
    connect(btnTSDY, &QPushButton::clicked, this, run(&PanyuSummaryWindow::btnTSDYClick));
    connect(btnPrint, &QPushButton::clicked, this, run(&PanyuSummaryWindow::btnPrintClick));
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    // The signal also fires when the current cell moves sideways. Comparing the rows avoids
    // querying both pages again for the same summary.
    connect(dbgrd1, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous) {
        if (row != previous)
            ui::guard(this, [this] { dsJJYWHDataChange(); });
    });
}

void PanyuSummaryWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget gets a show event each time it is shown again. Only the first one loads, so the
    // user's page and selection survive hiding and showing.
    if (m_shown)
        return;
    m_shown = true;
    pgc1->setCurrentIndex(0);
    ui::guard(this, [this] { LoadSummaryNumbers(); });
}

// The grid row indexes m_numbers directly, so both must keep the same order. An empty string means
// that no summary is selected, and the handlers test for it before they act on a number.
QString PanyuSummaryWindow::currentNumber() const
{
    const int r = dbgrd1->currentRow();
    return r >= 0 && r < m_numbers.size() ? m_numbers[r].str(u"JJYWH") : QString();
}

QString PanyuSummaryWindow::currentCutOff() const
{
    const int r = dbgrd1->currentRow();
    return r >= 0 && r < m_numbers.size() ? m_numbers[r].str(u"JJJZRQ") : QString();
}

void PanyuSummaryWindow::LoadSummaryNumbers()
{
    // m_numbers is replaced before the grid is filled, because currentNumber and currentCutOff
    // look the grid's row up in it.
    m_numbers = m_book->numbers();
    {
        // Filling may move the current cell, which would start page queries in the middle of the
        // refill. Signals are blocked for this scope only, and the explicit call after it
        // refreshes the pages once.
        const QSignalBlocker quiet(dbgrd1);
        fillListGrid(dbgrd1, m_numbers, {S("JJYWH"), S("JJQSRQ"), S("JJJZRQ")});
    }
    dsJJYWHDataChange();
}

void PanyuSummaryWindow::dsJJYWHDataChange()
{
    // The buttons depend on the list having rows, not on a row being selected, so the handlers
    // check currentNumber again. Creating and exporting stay enabled with an empty list.
    const bool any = !m_numbers.empty();
    for (QPushButton* b : {btnPrint, btnSBBMXB, btnCXJJYWH})
        b->setEnabled(any);
    const QString number = currentNumber();
    const PanyuSummaryPolicy& p = m_book->policy();
    // Without a selected number both pages get an empty result set, so rows of the previous
    // summary do not linger after a cancel or a reload.
    fillGrid(dbgrdSBB, p.declarationGrid, number.isEmpty() ? db::ResultSet() : m_book->declarationRows(number), p.declarationMoney);
    fillGrid(dbgrdMXB, p.detailGrid, number.isEmpty() ? db::ResultSet() : m_book->detailRows(number), p.detailMoney);
}

void PanyuSummaryWindow::btn2201Click()
{
    ui::DialogAsk ask(this);
    // A summary left without rows is listed too.
    m_book->newSummary(ask);
    LoadSummaryNumbers();
}

void PanyuSummaryWindow::btnCXJJYWHClick()
{
    const QString number = currentNumber();
    if (number.isEmpty())
        return;
    ui::DialogAsk ask(this);
    m_book->cancel(ask, number);
    LoadSummaryNumbers();
}

void PanyuSummaryWindow::btnSBBMXBClick()
{
    const QString number = currentNumber();
    if (number.isEmpty())
        return;
    // The row is remembered before the reload, which refills the list and may lose the selection.
    // It is restored by position, and only if the list is still long enough.
    const int row = dbgrd1->currentRow();
    ui::DialogAsk ask(this);
    m_book->fetchAgain(ask, number);
    LoadSummaryNumbers();
    if (row < dbgrd1->rowCount())
        dbgrd1->setCurrentCell(row, 0);
}

void PanyuSummaryWindow::btnTSDYClick()
{
    // The visible page decides both the texts and the grid that is exported, so the two must come
    // from the same flag.
    const bool declaration = pgc1->currentIndex() == 0;
    const PanyuSummaryBook::ExportTexts t =
        m_book->exportTexts(currentNumber(), declaration, session::gHospitalShortName, his::clock().now().date());
    printing::PrintGridSheet(printing::sourceOf(declaration ? *dbgrdSBB : *dbgrdMXB), t.title, t.subtitle, t.bottom, {}, {}, {},
                             this);
}

void PanyuSummaryWindow::btnPrintClick()
{
    // Only the chronic-disease summaries print; the other windows' button does nothing.
    if (m_book->policy().kind != PanyuSummaryKind::ResidentsChronic)
        return;
    const QString number = currentNumber();
    if (number.isEmpty())
        return;
    // The detail page prints through a template whose master and detail queries are bound to the
    // same summary number and filtered by the same category. The declaration page skips this
    // branch and prints the sheet built in code.
    if (pgc1->currentIndex() == 1) {
        templates::PrintTemplateMasterDetailCopy(
            S("SELECT * FROM SF_PYJMYJ WHERE JJYWH = :jjywh AND JZLB00 = '12'"), {{S("jjywh"), number}},
            S("SELECT * FROM VW_SF_MMFYMX WHERE JJYWH = :jjywh AND JZLB = '12' ORDER BY XH1"), {{S("jjywh"), number}}, S("0"),
            session::chargeParameters.lists.quotaItemReportTemplate, this);
        return;
    }
    // A full name that is empty or only blanks falls back to the short name, so the heading does
    // not depend on the full name being set.
    const QString hospital = session::gHospitalFullName.trimmed().isEmpty() ? session::gHospitalShortName : session::gHospitalFullName;
    const DeclarationSheet sheet =
        declarationSheet(hisDb(), number, currentCutOff(), his::clock().now().date(), hospital, session::gOperatorName);
    report::showPreview(TfrmMZSF_PYJMMMXMFYHZXX_print::document(sheet), {}, this);
}

// Only the object name is set here; the window title already comes from the policy's caption in
// the base constructor.
TfrmMZSF_PYJMMMXMFYHZXX::TfrmMZSF_PYJMMMXMFYHZXX(QWidget* parent) : PanyuSummaryWindow(PanyuSummaryKind::ResidentsChronic, parent)
{
    setObjectName(S("frmMZSF_PYJMMMXMFYHZXX"));
}

TfrmMZSF_PYJMMTXMFYHZXX::TfrmMZSF_PYJMMTXMFYHZXX(QWidget* parent) : PanyuSummaryWindow(PanyuSummaryKind::ResidentsSpecial, parent)
{
    setObjectName(S("frmMZSF_PYJMMTXMFYHZXX"));
}

TfrmMZSF_FHXMFYHZXX::TfrmMZSF_FHXMFYHZXX(QWidget* parent) : PanyuSummaryWindow(PanyuSummaryKind::EmployeeChecks, parent)
{
    setObjectName(S("frmMZSF_FHXMFYHZXX"));
}

// ---- the declaration sheet ----

report::BandReport TfrmMZSF_PYJMMMXMFYHZXX_print::QuickRep1(const DeclarationSheet& sheet)
{
    using report::BandKind;
    // Positions and sizes are in millimetres, relative to the band they are added to. The detail
    // band is bound to field names, while the title and summary bands get their texts from the
    // sheet directly.
    report::BandReport r;
    r.documentName = S("番禺居民门慢费用申报表");
    r.paper = report::Paper{210.08, 296.86, QPageLayout::Portrait};
    r.margins = report::Margins{10.0, 5.08, 9.08, 5.0};
    const double w = r.bandWidthMm();
    report::TextFont title;
    title.pointSize = 14;
    title.bold = true;
    report::TextFont big;
    big.pointSize = 11;
    report::TextFont bigBold = big;
    bigBold.bold = true;
    const report::TextFont small;

    report::Band& head = r.band(BandKind::Title);
    head.heightMm = 26;
    head.addLabel(QString(), QRectF(0, 0, w, 8), S("广州市番禺区医疗保险定点医疗机构医疗费月结申报表（门特限额项目）"), title, Qt::AlignHCenter);
    head.addLabel(S("qrlbNY"), QRectF(w / 2 - 25, 10, 50, 6), sheet.yearMonth, bigBold, Qt::AlignHCenter);
    // The three labels of this line share the band width as 55, 30 and 15 percent, so widening one
    // means narrowing another.
    head.addLabel(S("qrlbHOSNAME"), QRectF(0, 19, w * 0.55, 6), sheet.hospital, big);
    head.addLabel(S("qrlbJJYWH"), QRectF(w * 0.55, 19, w * 0.3, 6), sheet.number, big);
    head.addLabel(QString(), QRectF(w * 0.85, 19, w * 0.15, 6), S("单位：元"), big, Qt::AlignRight);

    // Columns: 类别, four of 在职, four of 退休, 合计人次, 申请拨付金额, 备注.
    const double widths[] = {28, 11, 17, 15, 17, 11, 17, 15, 17, 11, 17, 14.84};
    // x holds the left edge of each column and, last, the right edge of the table, one entry more
    // than widths. It starts 0, 28, 39, and x[5] is 88, x[9] 148 and x.back() 190.84. Header and
    // detail both draw from it, which keeps their lines aligned.
    std::vector<double> x{0};
    for (double cw : widths)
        x.push_back(x.back() + cw);
    report::Band& columns = r.band(BandKind::ColumnHeader);
    columns.heightMm = 18;
    columns.addBox(QRectF(0, 0, x.back(), 18));
    columns.addLabel(QString(), QRectF(x[0], 6, widths[0], 6), S("类别"), small, Qt::AlignHCenter);
    columns.addLabel(QString(), QRectF(x[1], 0.5, x[9] - x[1], 5), S("申                   报                        数"), small,
                     Qt::AlignHCenter);
    columns.addLine(QPointF(x[1], 6), QPointF(x[9], 6));
    columns.addLabel(QString(), QRectF(x[1], 6.5, x[5] - x[1], 5), S("在       职"), small, Qt::AlignHCenter);
    columns.addLabel(QString(), QRectF(x[5], 6.5, x[9] - x[5], 5), S("退      休"), small, Qt::AlignHCenter);
    columns.addLine(QPointF(x[1], 12), QPointF(x[9], 12));
    const char* groupCaptions[] = {"人次", "发生医疗\n费用总额", "自费金额", "门诊限额\n记帐项目"};
    for (int g = 0; g < 2; ++g)
        for (int i = 0; i < 4; ++i) {
            // Column 0 is the category, so the two groups of four fill columns 1 to 8: g = 1 and i
            // = 2 gives column 7.
            const int c = 1 + g * 4 + i;
            columns.addLabel(QString(), QRectF(x[size_t(c)], 12.2, widths[c], 5.6), S(groupCaptions[i]), small, Qt::AlignHCenter);
        }
    columns.addLabel(QString(), QRectF(x[9], 3, widths[9], 12), S("合计\n人次"), small, Qt::AlignHCenter);
    columns.addLabel(QString(), QRectF(x[10], 3, widths[10], 12), S("申请拨付\n金额"), small, Qt::AlignHCenter);
    columns.addLabel(QString(), QRectF(x[11], 6, widths[11], 6), S("备注"), small, Qt::AlignHCenter);
    // Each separator starts below the captions that span it: edges 1 and 9 to 11 run from the top,
    // edge 5 starts at 6 under the common heading, and the others start at 12 under the group
    // headings. The outer edges are left to the box.
    for (size_t i = 1; i + 1 < x.size(); ++i)
        columns.addLine(QPointF(x[i], i == 1 || i >= 9 ? 0 : (i == 5 ? 6 : 12)), QPointF(x[i], 18));

    report::Band& detail = r.band(BandKind::Detail);
    detail.heightMm = 6;
    // The fields stand in the order of widths, one for each of the 12 columns; moving a column
    // means changing both arrays and the header captions.
    const char* fields[] = {"BZMC00", "ZZRC", "ZZYLFYZE", "ZZZFJE", "ZZTCJZJE", "TXRC", "TXYLFYZE", "TXZFJE", "TXTCJZJE", "ZRC", "SQJJBFJE", "BZ"};
    for (int c = 0; c < 12; ++c) {
        const bool amount = c > 0 && c < 11;
        // Columns 1, 5 and 9 hold visit counts and get no format; the other numeric columns print
        // with two decimals.
        const QString format = amount && c != 1 && c != 5 && c != 9 ? S("0.00") : QString();
        // The field is inset by half a millimetre on each side to keep its text off the lines:
        // column 1 starts at 28.5 and is 10 wide.
        detail.addField(QString::fromLatin1(fields[c]), QRectF(x[size_t(c)] + 0.5, 0.8, widths[c] - 1, 4.5), QString::fromLatin1(fields[c]),
                        format, small, c == 0 ? Qt::AlignLeft : (c == 11 ? Qt::AlignHCenter : Qt::AlignRight));
    }
    // A row draws its sides and its bottom but no top, which is the bottom of the row or header
    // above. The loop runs to the last edge, unlike the header's, because no box closes the row on
    // the right.
    detail.addLine(QPointF(0, 0), QPointF(0, 6));
    detail.addLine(QPointF(0, 6), QPointF(x.back(), 6));
    for (size_t i = 1; i < x.size(); ++i)
        detail.addLine(QPointF(x[i], 0), QPointF(x[i], 6));

    report::Band& summary = r.band(BandKind::Summary);
    summary.heightMm = 18;
    summary.addLabel(S("qrlbDXHJJE"), QRectF(0, 2, w, 6), sheet.capitalTotal, small);
    summary.addLine(QPointF(0, 9), QPointF(w, 9));
    summary.addLabel(S("qrlbZBRQ"), QRectF(0, 11, 50, 6), sheet.madeOn, small);
    summary.addLabel(S("qrlbZBR"), QRectF(55, 11, 40, 6), sheet.madeBy, small);
    summary.addLabel(QString(), QRectF(100, 11, 40, 6), S("复核人："), small);
    summary.addLabel(QString(), QRectF(145, 11, 45, 6), S("单位负责人："), small);

    report::Band& footer = r.band(BandKind::PageFooter);
    footer.heightMm = 12;
    footer.addLabel(QString(), QRectF(0, 1, w, 5), S("注：1、此表由医院电脑系统打印"), small);
    footer.addLabel(QString(), QRectF(0, 6, w, 5), S("    2、此表一式三份。医院财务科、医保中心监督检查科、计划财务科各一份。"), small);
    return r;
}

report::Document TfrmMZSF_PYJMMMXMFYHZXX_print::document(const DeclarationSheet& sheet)
{
    // The detail fields are looked up by name in sheet.rows, so the result set must carry the
    // names listed in QuickRep1.
    return QuickRep1(sheet).build(report::ResultSetRows(sheet.rows));
}

} // namespace his::schemes
