/*
 * Three windows that run a query for a period, show the result in grids and print it. Each presets
 * its dates on the first show; its query button passes the period as text to the engine, fills the
 * models and enables printing when rows came back. The period and caption of a printout are built
 * from the controls at the time of printing. The two statistics windows serve two reports apiece,
 * told apart by a flag given at construction, which also decides which controls exist. A failed
 * statistics run is reported and leaves the earlier result on screen.
 */
#include "PublicMedicalStatistics.h"

#include "accounts/engine/PublicMedicalSlips.h"
#include "common/ui/SharedWindowRoutines.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/report/Preview.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "printing/ui/GridFooterRow.h"
#include "printing/ui/GridReport.h"
#include "printing/ui/GridTools.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "printing/ui/Widgets.h"
#include "session/LoginValues.h"
#include "widgets/ui/InputControls.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace his::accounts {

namespace {

QDateEdit* statDate(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(S(name));
    d->setDisplayFormat(S("yyyy-MM-dd"));
    return d;
}
// `design` is the starting time and has to be written as HH:mm:ss, or it parses to an invalid
// time.
QTimeEdit* statTime(QWidget* parent, const char* name, const char* design)
{
    auto* t = new QTimeEdit(parent);
    t->setObjectName(S(name));
    t->setDisplayFormat(S("HH:mm:ss"));
    t->setTime(QTime::fromString(S(design), S("HH:mm:ss")));
    return t;
}
// The engine gets dates as eight digits without separators; the printed period is formatted
// separately, with dashes.
QString ymd(const QDateEdit* d) { return d->date().toString(S("yyyyMMdd")); }
QString hms(const QTimeEdit* t) { return t->time().toString(S("HH:mm:ss")); }
QString stampedPeriod(const QDateEdit* fd, const QTimeEdit* ft, const QDateEdit* td, const QTimeEdit* tt)
{
    return S("统计时间:") + fd->date().toString(S("yyyy-MM-dd")) + S(" ") + hms(ft) + S(" 至 ") + td->date().toString(S("yyyy-MM-dd"))
           + S(" ") + hms(tt);
}
// Taken from the database server's clock, so a wrong clock on the workstation does not reach the
// printout.
QString todayText() { return hisDb().serverNow().toString(S("yyyy-MM-dd")); }

constexpr const char* AmountPattern = "#,##0.00";

// The result of a statistics run on its grid: captions, hidden columns.
void showStatColumns(QTableView& grid, printing::ResultSetModel& model, const db::ResultSet& rows,
                     const std::vector<slips::StatColumn>& columns)
{
    // `columns` has to run parallel to the columns of `rows`: captions and hidden flags are
    // applied by position, display formats by field name.
    QStringList titles;
    for (size_t i = 0; i < columns.size(); ++i) {
        // Money is tested first, so a second column marked as money keeps the amount pattern, in
        // which 1234.5 reads 1,234.50. The remaining columns get an empty format.
        const slips::StatColumn& c = columns[i];
        titles << c.caption;
        // The second column counts invoices: a whole number.
        model.setDisplayFormat(c.field, c.money ? S(AmountPattern) : i == 1 ? S("0") : QString());
    }
    model.setRows(rows, titles);
    // Set for visible columns too, because an earlier run may have hidden the same position.
    for (size_t i = 0; i < columns.size(); ++i)
        grid.setColumnHidden(int(i), columns[i].hidden);
    printing::AutoFitGridColumns(grid);
}

} // namespace

// ---- 门诊记帐单查询

TfrmMZSF_MZJZDCX::TfrmMZSF_MZJZDCX(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_MZJZDCX"));
    setWindowTitle(S("门诊记帐单查询"));
    setAttribute(Qt::WA_DeleteOnClose);
    edFromDate = statDate(this, "edFromDate");
    edFromTime = statTime(this, "edFromTime", "07:00:00");
    edToDate = statDate(this, "edToDate");
    edToTime = statTime(this, "edToTime", "17:59:59");
    BtnQuery = printing::namedButton(this, "BtnQuery", "查询(&U)");
    BtnPrint = printing::namedButton(this, "BtnPrint", "打  印");
    BtnExit = printing::namedButton(this, "BtnExit", "退出(&X)");
    BtnPrint->setEnabled(false);
    // The slips, and for the current slip its invoices and its item lines; slipChanged refills the
    // last two.
    m_slips = new printing::ResultSetModel(this);
    m_invoices = new printing::ResultSetModel(this);
    m_lines = new printing::ResultSetModel(this);
    DBGrid1 = printing::rowList(this, "DBGrid1", m_slips);
    DBGridEh2 = printing::rowList(this, "DBGridEh2", m_invoices);
    DBGridEh1 = printing::rowList(this, "DBGridEh1", m_lines);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(S("合并日期"), this));
    top->addWidget(edFromDate);
    top->addWidget(edFromTime);
    top->addWidget(new QLabel(S("至"), this));
    top->addWidget(edToDate);
    top->addWidget(edToTime);
    for (QPushButton* b : {BtnQuery, BtnPrint, BtnExit})
        top->addWidget(b);
    auto* invoices = new QGroupBox(S("发票明细"), this);
    // The footer row is built on its grid, so the grid has to exist first. Adding the grid to the
    // box's layout below makes it a child of the box, although it was created under the window.
    DBGridEh2Footer = new printing::GridFooterRow(*DBGridEh2, invoices);
    DBGridEh2Footer->setObjectName(S("DBGridEh2Footer"));
    auto* invoiceLayout = new QVBoxLayout(invoices);
    invoiceLayout->addWidget(DBGridEh2);
    invoiceLayout->addWidget(DBGridEh2Footer);
    auto* lines = new QGroupBox(S("记帐单明细"), this);
    DBGridEh1Footer = new printing::GridFooterRow(*DBGridEh1, lines);
    DBGridEh1Footer->setObjectName(S("DBGridEh1Footer"));
    auto* lineLayout = new QVBoxLayout(lines);
    lineLayout->addWidget(DBGridEh1);
    lineLayout->addWidget(DBGridEh1Footer);
    auto* details = new QHBoxLayout;
    details->addWidget(invoices);
    details->addWidget(lines);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(new QLabel(S("记帐单列表:"), this));
    layout->addWidget(DBGrid1);
    layout->addLayout(details);
    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connect(BtnQuery, &QPushButton::clicked, this, guarded([this] { BtnQueryClick(); }));
    connect(BtnPrint, &QPushButton::clicked, this, guarded([this] { BtnPrintClick(); }));
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, guarded([this] { slipChanged(); }));
}

void TfrmMZSF_MZJZDCX::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    // Set before the preset, so the period is preset only once and showing the window again keeps
    // the one the operator entered.
    m_shown = true;
    ui::guard(this, [this] { common::PresetHandInPeriod(edFromDate, edFromTime, edToDate, edToTime, S("1")); });
}

void TfrmMZSF_MZJZDCX::BtnQueryClick()
{
    const db::ResultSet rows = MergedSlips(hisDb(), ymd(edFromDate), hms(edFromTime), ymd(edToDate), hms(edToTime));
    // Without a hit all three grids and both footers are emptied, so that no invoices or item
    // lines of an earlier slip stay beside an empty list.
    if (rows.empty()) {
        ui::message(this, S("提示"), S("系统查找不到满足条件的门诊记帐单！"), ui::Icon::Question);
        m_slips->setRows({});
        m_invoices->setRows({});
        m_lines->setRows({});
        DBGridEh2Footer->clearFooters();
        DBGridEh1Footer->clearFooters();
        BtnPrint->setEnabled(false);
        return;
    }
    m_slips->setRows(rows, {S("记帐单名称"), S("记帐单号"), S("合并日期"), S("合并时间"), S("操作人"), S("发票年月"), S("组 号")});
    BtnPrint->setEnabled(true);
    DBGrid1->setCurrentIndex(m_slips->index(0, 0));
    // Called directly, so that the details of the first slip do not depend on the grid signalling
    // a row change.
    slipChanged();
}

// Fills both detail grids and their totals for the slip under the cursor. Without a valid current
// row the details stay as they are.
void TfrmMZSF_MZJZDCX::slipChanged()
{
    const int row = DBGrid1->currentIndex().row();
    if (row < 0 || row >= m_slips->rowCount())
        return;
    const qint64 slip = m_slips->rows()[row].integer(u"GYJZD0");
    db::ResultSet invoices = SlipInvoiceLines(hisDb(), slip);
    // The totals have to be worked out before the rows are moved into the model in the next
    // statement; after the move `invoices` may no longer be read. The item lines below follow the
    // same order.
    DBGridEh2Footer->setFooters(printing::totalFooters(invoices, S("PJXH00"), S("合计"), S("XM0000"), {"HJJE00", "XJJE00", "ZZJE00"}));
    m_invoices->setRows(std::move(invoices),
                        {S("票据序号"), S("病人姓名"), S("性别"), S("合计金额"), S("自付金额"), S("记帐金额"), S("公费证号")});
    db::ResultSet lines = SlipItemLines(hisDb(), slip);
    DBGridEh1Footer->setFooters(printing::totalFooters(lines, S("XMMC00"), S("合计"), QString(), {"XMJE00", "XMZFJE", "XMJZJE"}));
    m_lines->setRows(std::move(lines), {S("项目名称"), S("项目金额"), S("自付金额"), S("记帐金额")});
}

QString TfrmMZSF_MZJZDCX::period() const { return stampedPeriod(edFromDate, edFromTime, edToDate, edToTime); }

void TfrmMZSF_MZJZDCX::BtnPrintClick()
{
    // Only the slip list is printed, without the invoices and item lines of the current slip.
    printing::PrintGridSheet(printing::sourceOf(*DBGrid1), session::gHospitalShortName + S("门诊记帐单报表"), period(),
                             S("打 印 人: ") + session::gOperatorName + S("   打印时间:") + todayText(), {}, {}, {}, this);
}

// ---- 公医记帐单统计

SlipStatisticsWindow::SlipStatisticsWindow(bool byGroup, QWidget* parent) : QWidget(parent), m_byGroup(byGroup)
{
    setObjectName(byGroup ? S("FrmMZSF_GYJZDTJZB") : S("FrmMZSF_GYJZDTJZT"));
    setWindowTitle(byGroup ? S("公医记帐单统计(按公医组别)") : S("公医记帐单统计(按公医证头)"));
    setAttribute(Qt::WA_DeleteOnClose);
    edFromDate = statDate(this, "edFromDate");
    edFromTime = statTime(this, "edFromTime", "00:00:01");
    edToDate = statDate(this, "edToDate");
    edToTime = statTime(this, "edToTime", "23:59:59");
    CheckList_BRLB = new QListWidget(this);
    CheckList_BRLB->setObjectName(S("CheckList_BRLB"));
    BtnQuery = printing::namedButton(this, "BtnQuery", "统计(&U)");
    BtnExit = printing::namedButton(this, "BtnExit", "退出(&X)");
    BtnPrint = printing::namedButton(this, "BtnPrint", "打印");
    BtnPrint->setEnabled(false);
    m_model = new printing::ResultSetModel(this);
    DBGridEh1 = printing::rowList(this, "DBGridEh1", m_model);
    auto* query = new QGroupBox(S("查询(&S)"), this);
    auto* q = new QHBoxLayout(query);
    q->addWidget(new QLabel(S("合并时间："), this));
    q->addWidget(edFromDate);
    q->addWidget(edFromTime);
    q->addWidget(new QLabel(S("至"), this));
    q->addWidget(edToDate);
    q->addWidget(edToTime);
    q->addWidget(new QLabel(byGroup ? S("组   别    号：") : S("证   头   号："), this));
    q->addWidget(CheckList_BRLB);
    for (QPushButton* b : {BtnQuery, BtnPrint, BtnExit})
        q->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(query);
    layout->addWidget(DBGridEh1);
    if (byGroup) {
        // In this form the grid is still filled but stays hidden, and the operator sees the table
        // of cards. F1Book1 is created only here, so code that uses it, such as fillSheet, may run
        // only in the by-group form.
        DBGridEh1->hide();
        F1Book1 = new QTableWidget(this);
        F1Book1->setObjectName(S("F1Book1"));
        F1Book1->setEditTriggers(QAbstractItemView::NoEditTriggers);
        layout->addWidget(F1Book1);
    }
    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connect(BtnQuery, &QPushButton::clicked, this, guarded([this] { BtnQueryClick(); }));
    connect(BtnPrint, &QPushButton::clicked, this, guarded([this] { BtnPrintClick(); }));
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
    // Enter moves to the next control, as Tab does.
    widgets::enterMovesOn(this);
}

void SlipStatisticsWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        const QDate today = hisDb().serverNow().date();
        edFromDate->setDate(today);
        edToDate->setDate(today);
        // Groups come as an id with a name, while a head is its own key and needs no id.
        const db::ResultSet items =
            m_byGroup ? hisDb().query(S("SELECT DISTINCT HZDLB0, HZDMC0 FROM BM_GYFPHZ WHERE SFYX00 = 'Y' ORDER BY HZDLB0"))
                      : hisDb().query(S("SELECT DISTINCT ZTBH00 FROM BM_GYZTWH ORDER BY ZTBH00"));
        for (const db::Row& r : items) {
            // The text shown for a head is also the value BtnQueryClick searches by, so it is
            // trimmed here.
            auto* item = new QListWidgetItem(m_byGroup ? r.str(u"HZDMC0") : r.str(u"ZTBH00").trimmed(), CheckList_BRLB);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            // Item i of the check list belongs to m_classIds[i], and BtnQueryClick relies on that;
            // in the by-head form the vector stays empty.
            if (m_byGroup)
                m_classIds.push_back(r.integer(u"HZDLB0"));
        }
    });
}

QString SlipStatisticsWindow::title() const { return session::gHospitalShortName + windowTitle(); }

QString SlipStatisticsWindow::period() const { return stampedPeriod(edFromDate, edFromTime, edToDate, edToTime); }

void SlipStatisticsWindow::BtnQueryClick()
{
    const StatPeriod p{ymd(edFromDate), hms(edFromTime), ymd(edToDate), hms(edToTime)};
    QStringList heads;
    std::vector<qint64> classes;
    // The by-group run takes the ids and the by-head run the texts of the ticked items. With
    // nothing ticked, the run gets an empty list.
    for (int i = 0; i < CheckList_BRLB->count(); ++i)
        if (CheckList_BRLB->item(i)->checkState() == Qt::Checked) {
            heads << CheckList_BRLB->item(i)->text();
            if (m_byGroup)
                classes.push_back(m_classIds[size_t(i)]);
        }
    const slips::BatchRun run = m_byGroup ? SlipGroupStatistics(hisDb(), p, classes) : SlipHeadStatistics(hisDb(), p, heads);
    // Returning here leaves the grid, the sheet and the print button as the last successful run
    // set them.
    if (!run.done) {
        ui::ShowMessageForm(S("公医记帐单统计失败!"), run.message, run.detail);
        return;
    }
    // Built from the columns this run returned, so it has to be worked out anew after each run;
    // the grid and the cards share it.
    const auto columns = slips::SlipStatColumns(hisDb(), run.rows.columns(), m_byGroup ? S("组  号") : S("证  头"),
                                                m_byGroup ? S("SFXM") : S("GHKS"), m_byGroup ? S("YPHJ00") : S("GHKS51"));
    showStatColumns(*DBGridEh1, *m_model, run.rows, columns);
    BtnPrint->setEnabled(!run.rows.empty());
    if (m_byGroup) {
        const SlipCards cards = GroupCards(run.rows, columns);
        // A fresh sheet drops the texts, merges and borders of the previous run, which may have
        // had more cards.
        m_sheet = printing::GridSheet();
        // Width and height are at least 1, so a result without cards still gives a sheet of one
        // empty cell.
        const int width = std::max(1, cards.columns);
        m_sheet.MaxCol = width;
        m_sheet.MaxRow = std::max(1, 5 * int(cards.cards.size()));
        for (int g = 0; g < int(cards.cards.size()); ++g) {
            const SlipCard& card = cards.cards[size_t(g)];
            // Each card takes five rows. For the third card g is 2 and h is 10: the heading is in
            // row 11, the items in rows 12 and 13, the totals in row 14, and row 15 stays empty as
            // a gap. Three cards make MaxRow 15.
            const int h = 5 * g;
            m_sheet.setText(h + 1, 1, card.heading);
            m_sheet.merge({h + 1, 1, h + 1, width});
            for (int i = 0; i < int(card.items.size()); ++i) {
                // The items run across from column 1, each pair with its first text above its
                // second; a card with fewer items than `width` leaves the cells on the right
                // empty.
                m_sheet.setText(h + 2, i + 1, card.items[size_t(i)].first);
                m_sheet.setText(h + 3, i + 1, card.items[size_t(i)].second);
            }
            m_sheet.setText(h + 4, 1, card.totals);
            m_sheet.merge({h + 4, 1, h + 4, width});
            // The heading and the totals, both merged over the full width, are set in bold; the
            // item rows between them keep the default font.
            for (int row : {h + 1, h + 4})
                m_sheet.formatRange({row, 1, row, width}, [](printing::SheetFormat& f) {
                    f.fontName = S("宋体");
                    f.bold = true;
                });
            // The frame ends at row h + 4, so the gap row below the card has no lines.
            m_sheet.setOutline({h + 1, 1, h + 4, width}, printing::BorderLine::Thin);
            m_sheet.setInside({h + 1, 1, h + 4, width}, printing::BorderLine::Thin);
        }
        fillSheet();
    }
}

// Shows m_sheet in the on-screen table. Only the texts are copied; the merges, fonts and borders
// remain in m_sheet, from which the printout is made.
void SlipStatisticsWindow::fillSheet()
{
    F1Book1->clear();
    F1Book1->setRowCount(m_sheet.MaxRow);
    F1Book1->setColumnCount(m_sheet.MaxCol);
    // The sheet counts from 1 and the table from 0, so sheet cell (1, 1) becomes item (0, 0). The
    // table owns the items and deletes them on the next clear().
    for (int r = 1; r <= m_sheet.MaxRow; ++r)
        for (int c = 1; c <= m_sheet.MaxCol; ++c)
            F1Book1->setItem(r - 1, c - 1, new QTableWidgetItem(m_sheet.text(r, c)));
}

void SlipStatisticsWindow::BtnPrintClick()
{
    // By head, the grid is printed with period and signature line. By group, the sheet of the last
    // successful run is previewed under the title alone.
    if (!m_byGroup) {
        printing::PrintGridSheet(printing::sourceOf(*DBGridEh1), title(), period(),
                                 S("审核人:_________    制表人: ") + session::gOperatorName + S("   制表时间:") + todayText(), {}, {}, {},
                                 this);
        return;
    }
    // Printing errors of the sheet are ignored.
    try {
        report::showPreview(m_sheet.toDocument(title()), {}, this);
    } catch (const std::exception&) {
    }
}

// ---- 公医委托门诊医疗费报销表, 特约单位记账单汇总表

ReimbursementWindow::ReimbursementWindow(bool units, QWidget* parent) : QWidget(parent), m_units(units)
{
    setObjectName(units ? S("frmMZSF_GZSGYB_TJ0000") : S("frmMZSF_SGYSBB_TJ0000"));
    setWindowTitle(units ? S("特约单位记账单汇总表") : S("公医委托门诊医疗费报销表"));
    setAttribute(Qt::WA_DeleteOnClose);
    edFromDate = statDate(this, "edFromDate");
    edToDate = statDate(this, "edToDate");
    BtnQuery = printing::namedButton(this, "BtnQuery", "统计(&U)");
    BtnExit = printing::namedButton(this, "BtnExit", "退出(&X)");
    BtnPrint = printing::namedButton(this, "BtnPrint", "打印列表(&P)");
    BtnTSDY = printing::namedButton(this, "BtnTSDY", "特殊打印(&T)");
    BtnPrint->setEnabled(false);
    BtnTSDY->setEnabled(false);
    m_model = new printing::ResultSetModel(this);
    // The formats go by field name and can be set before there are rows. The unit summary sets
    // none here, since its columns are only known after a run.
    if (!units)
        for (const char* field : {"YPHJ00", "SFXM01", "SFXM02", "SFXM03", "SFXM79", "SFXM80", "XMHJ00"})
            m_model->setDisplayFormat(S(field), S(AmountPattern));
    DBGrid1 = printing::rowList(this, "DBGrid1", m_model);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(S("日期"), this));
    top->addWidget(edFromDate);
    top->addWidget(new QLabel(S("至"), this));
    top->addWidget(edToDate);
    // Each form creates its own controls only: the level list for the units, the two radio buttons
    // otherwise. Code that reads them has to test m_units first.
    if (units) {
        edJBMC00 = new QComboBox(this);
        edJBMC00->setObjectName(S("edJBMC00"));
        // The second text is the level that BtnQueryClick turns into a number, so the order of the
        // entries can change without touching the query.
        edJBMC00->addItem(S("票据项目"), S("0"));
        edJBMC00->addItem(S("一级核算"), S("1"));
        edJBMC00->addItem(S("二级核算"), S("2"));
        top->addWidget(new QLabel(S("核算级别"), this));
        top->addWidget(edJBMC00);
    } else {
        rbSGY = new QRadioButton(S("省公医病人(&S)"), this);
        rbSGY->setObjectName(S("rbSGY"));
        rbSGY->setChecked(true);
        RadioButton2 = new QRadioButton(S("市公医病人(&C)"), this);
        RadioButton2->setObjectName(S("RadioButton2"));
        top->addWidget(rbSGY);
        top->addWidget(RadioButton2);
        // A click on either button closes the result, so caption() can read the buttons at print
        // time and still match the rows.
        for (QRadioButton* b : {rbSGY, RadioButton2})
            connect(b, &QRadioButton::clicked, this, [this] { closeResult(); });
    }
    for (QPushButton* b : {BtnQuery, BtnPrint, BtnTSDY, BtnExit})
        top->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    if (!units)
        layout->addWidget(new QLabel(S("统计结果列表:"), this));
    layout->addWidget(DBGrid1);
    const auto guarded = [this](auto f) { return [this, f] { ui::guard(this, [&] { f(); }); }; };
    connect(BtnQuery, &QPushButton::clicked, this, guarded([this] { BtnQueryClick(); }));
    connect(BtnPrint, &QPushButton::clicked, this, guarded([this] { BtnPrintClick(); }));
    connect(BtnTSDY, &QPushButton::clicked, this, guarded([this] { BtnTSDYClick(); }));
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
    // A changed date empties the list for the same reason: period() reads the edits at print time,
    // and the dates printed are then those the rows were counted for.
    for (QDateEdit* d : {edFromDate, edToDate})
        connect(d, &QDateEdit::dateChanged, this, [this] { closeResult(); });
}

void ReimbursementWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        const QDate today = hisDb().serverNow().date();
        edFromDate->setDate(today);
        edToDate->setDate(today);
        // Called directly, so the empty starting state does not depend on the date edits
        // signalling a change.
        closeResult();
    });
}

// Empties the list and locks both print buttons, so a new query has to run before anything can be
// printed.
void ReimbursementWindow::closeResult()
{
    m_model->setRows({});
    BtnPrint->setEnabled(false);
    BtnTSDY->setEnabled(false);
}

// Runs the statistics of the chosen form for whole days, as no times are passed. The reimbursement
// table has fixed captions, whereas those of the unit summary are derived from the columns that
// came back.
void ReimbursementWindow::BtnQueryClick()
{
    const QString from = ymd(edFromDate), to = ymd(edToDate);
    if (!m_units) {
        // The checked state of the first radio button goes along as the flag between the two kinds
        // of patients, so exactly one of them is counted per run.
        const slips::BatchRun run = ReimbursementTable(hisDb(), from, to, rbSGY->isChecked());
        if (!run.done) {
            ui::ShowMessageForm(S("公医委托门诊医疗费报销统计失败!"), run.message, run.detail);
            return;
        }
        m_model->setRows(run.rows, {S("类别"), S("公费证号"), S("门诊人数"), S("药费"), S("检查费"), S("治疗费"), S("诊察费"), S("小计"),
                                    S("自付金额"), S("实际记账")});
    } else {
        const int level = edJBMC00->currentData().toInt();
        const slips::BatchRun run = UnitSlipSummary(hisDb(), from, to, level);
        if (!run.done) {
            ui::ShowMessageForm(S("特约单位记账单费用汇总统计失败!"), run.message, run.detail);
            return;
        }
        QStringList titles;
        std::vector<bool> hidden;
        // One caption and one hidden flag are collected for each returned column, in order, since
        // both are applied by position.
        for (const QString& f : run.rows.columns()) {
            // Upper case makes the comparisons below independent of how the column names are
            // returned.
            const QString c = f.toUpper();
            QString t;
            // Hidden from the start; a field that meets none of the tests below and is not in this
            // list stays visible with an empty caption.
            bool hide = c == u"ID0000" || c == u"BMBH00" || c == u"YPHJ00" || c == u"XMMC00" || c == u"BMMC00" || c == u"SJYSXM";
            // The order of the tests matters: SFXM80, SFXM79 and SFXM78 have fixed captions and
            // must be met before the prefix test, which would send them to the lookup.
            if (c == u"BRXM00")
                t = S("姓名");
            else if (c == u"XMHJ00")
                t = S("合计金额");
            else if (c == u"BRZJBH")
                t = S("证件号码");
            else if (c == u"SFXM80")
                t = S("自付金额");
            else if (c == u"SFXM79")
                t = S("记账金额");
            else if (c == u"SFXM78")
                t = S("发票张数");
            else if (c.startsWith(u"SFXM")) {
                // The remaining SFXM fields, such as SFXM01, get the caption that belongs to the
                // chosen level, and a field without one is hidden.
                t = UnitSummaryCaption(hisDb(), c, level);
                hide = t.isEmpty();
            }
            titles << t;
            hidden.push_back(hide);
        }
        m_model->setRows(run.rows, titles);
        // Hiding follows setRows because the columns have to exist first. False is set as well,
        // since a position hidden by a run at one level may have a caption at another.
        for (size_t i = 0; i < hidden.size(); ++i)
            DBGrid1->setColumnHidden(int(i), hidden[i]);
    }
    // Counted from the model after either branch, so a run that succeeds without rows leaves both
    // print buttons disabled.
    const bool rows = m_model->rowCount() > 0;
    BtnPrint->setEnabled(rows);
    BtnTSDY->setEnabled(rows);
}

// The units form never creates rbSGY, and the conditional keeps it from being read there. The plus
// binds tighter than the outer conditional, so the common title is appended only to the patient
// kind.
QString ReimbursementWindow::caption() const
{
    return m_units ? S("特约单位记账单汇总表") : (rbSGY->isChecked() ? S("省公医") : S("市公医")) + S("公医委托门诊医疗费报销表");
}

QString ReimbursementWindow::period() const
{
    return S("统计时间:") + edFromDate->date().toString(S("yyyy-MM-dd")) + S(" 至 ") + edToDate->date().toString(S("yyyy-MM-dd"));
}

// Prints the grid as a list under the operator's own print settings, with the period as subtitle.
void ReimbursementWindow::BtnPrintClick()
{
    printing::TPrintParam p = printing::OperatorListParam(caption());
    p.SubTitle = period();
    p.Grid = printing::sourceOf(*DBGrid1);
    printing::PrintGridReport(p, this);
}

// Prints the same grid as a sheet instead, with the hospital's short name before the caption and a
// line for the checker's signature, the operator and the server's date.
void ReimbursementWindow::BtnTSDYClick()
{
    printing::PrintGridSheet(printing::sourceOf(*DBGrid1), session::gHospitalShortName + caption(), period(),
                             S("审核人:_________    制表人: ") + session::gOperatorName + S("   制表时间:") + todayText(), {}, {}, {}, this);
}

} // namespace his::accounts
