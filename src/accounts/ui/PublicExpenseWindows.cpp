/*
 * Settles the fees that contracted units owe for their publicly funded outpatients, prints the
 * resulting receipt, and lists public medical cost rows so that part of a row's drug fees can be
 * split off. In the settlement window a query fixes the unit and period in m_range and the sums in
 * Totals; confirming settles that stored range, then reads the settlement back by its number and
 * lays it out on invoice pages. In the split window a query must run first, because splitting and
 * printing both work on the rows it loaded. SQL for settling, reading back and splitting sits
 * behind the engine calls; the windows gather input, show rows and report outcomes.
 */
#include "PublicExpenseWindows.h"

#include "UnitLookup.h"
#include "common/engine/MoneyConversions.h"
#include "platform/core/TypedAmount.h"
#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "printing/ui/GridFilter.h"
#include "printing/ui/GridLayouts.h"
#include "printing/ui/GridTools.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "printing/ui/Widgets.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "widgets/ui/TInputEditBDE.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace his::accounts {

// ---- The receipt on the invoice paper

TfrmMZSF_MZGFBRHZJS_Print::TfrmMZSF_MZGFBRHZJS_Print()
{
    // Positions are in millimetres, and the label names are the keys by which fill() finds them
    // again, so renaming one here means renaming it there. Labels created with an empty QString
    // are placeholders for fill().
    report::BandReport& r = report();
    r.documentName = S("门诊公费病人汇总结算-打印");
    r.paper = {200.29, 97.1};
    r.margins = {10, 10, 10, 10};
    report::Band& band = r.band(report::BandKind::Title);
    // 77 fits the default paper: 97.1 minus two margins of 10 leaves 77.1. The lowest labels start
    // at 70 and are 5 high, so they end at 75, inside the band.
    band.heightMm = 77;
    report::TextFont heading;
    heading.family = S("楷体_GB2312");
    heading.bold = true;
    heading.pointSize = 14;
    const auto left = Qt::AlignLeft | Qt::AlignTop;
    const auto right = Qt::AlignRight | Qt::AlignTop;
    band.addLabel(S("QRLabel1"), QRectF(0, 0, 180, 7), S("福建省医疗机构门诊收费票据"), heading, Qt::AlignHCenter | Qt::AlignTop);
    band.addLabel(S("QRLabel2"), QRectF(0, 7, 180, 5), S("注册号码 闽财(99)票字第01号"), {}, Qt::AlignHCenter | Qt::AlignTop);
    band.addLabel(S("QRLabel3"), QRectF(0, 13, 15, 5), S("单  位:"), {}, left);
    band.addLabel(S("qrlbName"), QRectF(15, 13, 80, 5), QString(), {}, left);
    band.addLabel(S("qrlbMZH"), QRectF(100, 13, 40, 5), S("门诊号:"), {}, left);
    band.addLabel(S("qrlbGHH"), QRectF(140, 13, 40, 5), QString(), {}, left);
    band.addLabel(S("QRLabel4"), QRectF(0, 19, 15, 5), S("流水号:"), {}, left);
    band.addLabel(S("qrlbFPH"), QRectF(15, 19, 30, 5), QString(), {}, left);
    band.addLabel(S("qrlbBD"), QRectF(45, 19, 70, 5), QString(), {}, left);
    band.addLabel(S("qrlbYear"), QRectF(120, 19, 12, 5), QString(), {}, right);
    band.addLabel(S("QRLabel5"), QRectF(132, 19, 5, 5), S("年"), {}, left);
    band.addLabel(S("qrlbY"), QRectF(137, 19, 7, 5), QString(), {}, right);
    band.addLabel(S("QRLabel6"), QRectF(144, 19, 5, 5), S("月"), {}, left);
    band.addLabel(S("qrlbR"), QRectF(149, 19, 7, 5), QString(), {}, right);
    band.addLabel(S("QRLabel7"), QRectF(156, 19, 5, 5), S("日"), {}, left);
    // The framed table: two item columns of six slots, the remarks, the total row.
    band.addBox(QRectF(0, 25, 180, 44));
    // The frame runs from 25 to 69. The line at 31 closes the heading row and the line at 63 opens
    // the total row, so the item slots must stay between the two.
    band.addLine({0, 31}, {180, 31});
    band.addLine({0, 63}, {180, 63});
    for (double x : {35.0, 60.0, 95.0, 120.0})
        band.addLine({x, 25}, {x, 63});
    const char* const headings[] = {"项     目", "金  额", "项     目", "金  额", "备     注"};
    // These edges repeat the x positions of the vertical lines drawn above; moving a column means
    // changing both, and the slot positions below as well.
    const double starts[] = {0, 35, 60, 95, 120};
    const double ends[] = {35, 60, 95, 120, 180};
    for (int i = 0; i < 5; ++i)
        band.addLabel(S("qrlbHead%1").arg(i), QRectF(starts[i], 26, ends[i] - starts[i], 5), S(headings[i]), {}, Qt::AlignHCenter | Qt::AlignTop);
    // Slots fill the left column downwards, then the right one. With twelve slots, k = 6 lands at
    // x 0, y 32 + 5 * 5 = 57, and k = 7 wraps to x 60, y 32. The sixth row ends at 62, just above
    // the line at 63. Slots has to be even: with an odd number the last slot would wrap again and
    // land on the right column's first row.
    for (int k = 1; k <= Slots; ++k) {
        const bool second = k > Slots / 2;
        const double x = second ? 60 : 0;
        const double y = 32 + ((k - 1) % (Slots / 2)) * 5;
        band.addLabel(S("qrlbFeeItem_%1").arg(k), QRectF(x + 1, y, 33, 5), QString(), {}, left);
        band.addLabel(S("qrlbFeeMoney_%1").arg(k), QRectF(x + 35, y, 24, 5), QString(), {}, right);
    }
    band.addLabel(S("QRLabel8"), QRectF(121, 32, 30, 5), S("自  付  金  额:"), {}, left);
    band.addLabel(S("qrlbzfje00"), QRectF(151, 32, 28, 5), QString(), {}, right);
    band.addLabel(S("QRLabel9"), QRectF(121, 37, 30, 5), S("记  帐  金  额:"), {}, left);
    band.addLabel(S("qrlbjzje00"), QRectF(151, 37, 28, 5), QString(), {}, right);
    band.addLabel(S("QRLabel10"), QRectF(121, 42, 30, 5), S("减  免  金  额:"), {}, left);
    band.addLabel(S("qrlbgfje00"), QRectF(151, 42, 28, 5), QString(), {}, right);
    band.addLine({120, 48}, {180, 48});
    band.addLabel(S("qrlbFKFS"), QRectF(121, 49, 30, 5), S("付款方式:"), {}, left);
    band.addLabel(S("qrlbXJ"), QRectF(121, 54, 15, 5), S("现金:"), {}, left);
    band.addLabel(S("qrlbXJJE"), QRectF(136, 54, 20, 5), QString(), {}, right);
    band.addLabel(S("qrlbZZ"), QRectF(121, 58, 15, 5), S("转帐:"), {}, left);
    band.addLabel(S("qrlbZZJE"), QRectF(136, 58, 20, 5), QString(), {}, right);
    band.addLabel(S("qrlbBXH"), QRectF(156, 49, 24, 5), S("记帐日期:"), {}, left);
    band.addLabel(S("qrlbYBZHYE"), QRectF(156, 54, 24, 5), QString(), {}, left);
    band.addLabel(S("qrlbFPXH00"), QRectF(156, 58, 24, 5), QString(), {}, left);
    band.addLabel(S("QRLabel11"), QRectF(1, 64, 35, 5), S("合计人民币(大写):"), {}, left);
    band.addLabel(S("qrlbHJDXJE"), QRectF(36, 64, 90, 5), QString(), {}, left);
    band.addLabel(S("QRLabel12"), QRectF(130, 64, 5, 5), S("￥"), {}, left);
    band.addLabel(S("qrlbHJJE"), QRectF(135, 64, 40, 5), QString(), {}, right);
    band.addLabel(S("QRLabel13"), QRectF(0, 70, 40, 5), S("医疗单位收费章:"), {}, left);
    band.addLabel(S("QRLabel14"), QRectF(70, 70, 15, 5), S("操作员:"), {}, left);
    band.addLabel(S("qrlbSFY"), QRectF(85, 70, 30, 5), QString(), {}, left);
    band.addLabel(S("QRLabel15"), QRectF(125, 70, 55, 5), S("(未经收费单位盖章无效)"), {}, left);
}

// Fills one page. The argument first is the zero-based index of the item that goes into slot 1, so
// the header and totals are the same on each page while the item slots move on. Blanking comes
// before filling because qrlbBD and the three partial amounts are in the blanked list and get
// their values afterwards.
void TfrmMZSF_MZGFBRHZJS_Print::fill(const SummaryReceipt& receipt, int first, const QDate& today, const QString& operatorName)
{
    // Only the frames of these print: the invoice paper carries its own captions.
    for (const char* name : {"qrlbYBZHYE", "qrlbFPXH00", "qrlbBD", "qrlbGHH", "qrlbMZH", "qrlbBXH", "qrlbFKFS", "qrlbXJ", "qrlbZZ",
                             "qrlbXJJE", "qrlbZZJE", "qrlbzfje00", "qrlbjzje00", "qrlbgfje00"})
        label(S(name)).setText(QString());
    // The slots are emptied up front because the item loop at the end skips zero amounts and stops
    // at the last item, so it does not write to every slot.
    for (int k = 1; k <= Slots; ++k) {
        label(S("qrlbFeeItem_%1").arg(k)).setText(QString());
        label(S("qrlbFeeMoney_%1").arg(k)).setText(QString());
    }
    label(S("qrlbName")).setText(receipt.unitName);
    label(S("qrlbFPH")).setText(QString::number(receipt.number));
    label(S("qrlbzfje00")).setText(receipt.self.toString(2));
    label(S("qrlbjzje00")).setText(receipt.account.toString(2));
    label(S("qrlbgfje00")).setText(receipt.reduction.toString(2));
    label(S("qrlbBD")).setText(S("费用日期：") + receipt.from + S("~") + receipt.to);
    // The date is printed in three separate labels because the year, month and day captions are
    // fixed labels standing between them.
    label(S("qrlbYear")).setText(today.toString(S("yyyy")));
    label(S("qrlbY")).setText(today.toString(S("MM")));
    label(S("qrlbR")).setText(today.toString(S("dd")));
    // The amount in words is made from the absolute value, and a refund is marked by a suffix
    // instead of a sign. The suffix needs a total strictly below Money::fromUnits(-1), so a total
    // of exactly that value is written without it. The figure in qrlbHJJE keeps its sign. If the
    // conversion gives no result, the words label is left untouched.
    const Money magnitude = receipt.total < Money() ? -receipt.total : receipt.total;
    if (const auto capital = common::MoneyToChinese(magnitude))
        label(S("qrlbHJDXJE")).setText(*capital + (receipt.total < Money::fromUnits(-1) ? S("(退款)") : QString()));
    label(S("qrlbHJJE")).setText(receipt.total.toString(2));
    label(S("qrlbSFY")).setText(operatorName);
    // On a page with first = 12, slot 1 shows items[12], the thirteenth item. The bound on the
    // item count ends the loop early on a last page that is only partly filled.
    for (int k = 1; k <= Slots && first + k - 1 < int(receipt.items.size()); ++k) {
        const SummaryReceipt::Item& item = receipt.items[size_t(first + k - 1)];
        // The slot is used up even though it stays blank: later items do not move up, which keeps
        // the slot numbering in step with the page stepping in SummarySettlementPages.
        if (item.amount.isZero())
            continue;   // a zero line leaves its slot empty
        label(S("qrlbFeeItem_%1").arg(k)).setText(item.name);
        label(S("qrlbFeeMoney_%1").arg(k)).setText(item.amount.toString(2));
    }
}

// Builds one form per group of Slots items and gathers their pages into a single document, so that
// a long receipt is previewed and printed as one job.
report::Document SummarySettlementPages(const SummaryReceipt& receipt, const QDate& today, const QString& operatorName)
{
    report::Document out;
    const int lines = int(receipt.items.size());
    // The test first == 0 makes the body run once even without items, so an empty receipt still
    // gives a page with its header and totals. With twelve slots, 12 items need one form and 13
    // need two, starting at 0 and 12.
    for (int first = 0; first == 0 || first < lines; first += TfrmMZSF_MZGFBRHZJS_Print::Slots) {
        TfrmMZSF_MZGFBRHZJS_Print form;
        report::BandReport& r = form.report();
        // The configured invoice paper replaces the size, top margin and left margin set in the
        // form's constructor; the right and bottom margins keep their 10 mm. This has to happen
        // before prepare(), which produces the pages.
        r.paper.widthMm = session::chargeParameters.invoicePaper.invoicePageWidth;
        r.paper.lengthMm = session::chargeParameters.invoicePaper.invoicePageHeight;
        r.margins.topMm = session::chargeParameters.invoicePaper.invoiceTopMargin;
        r.margins.leftMm = session::chargeParameters.invoicePaper.invoiceLeftMargin;
        form.fill(receipt, first, today, operatorName);
        report::Document part = form.prepare();
        out.title = part.title;
        // The pages can be moved out because part is discarded at the end of each round.
        for (report::Page& p : part.pages)
            out.pages.push_back(std::move(p));
    }
    return out;
}

// ---- 门诊公费病人汇总结算

TfrmMZSF_MZGFBRHZJS::TfrmMZSF_MZGFBRHZJS(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_MZGFBRHZJS"));
    setWindowTitle(S("门诊公费病人汇总结算"));
    // Qt deletes the window once it closes, so it must be created with new, and no pointer to it
    // may be used after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    const auto date = [this](const char* name) {
        auto* d = new QDateEdit(this);
        d->setObjectName(S(name));
        d->setDisplayFormat(S("yyyy-MM-dd"));
        return d;
    };
    edFromDate = date("edFromDate");
    edToDate = date("edToDate");
    ExcTYDW = new QComboBox(this);
    ExcTYDW->setObjectName(S("ExcTYDW"));
    ExcTYDW->setEditable(true);
    // Typed text helps to find a unit but must not become a list entry, since such an entry would
    // carry no unit id for the query to read.
    ExcTYDW->setInsertPolicy(QComboBox::NoInsert);
    btnQuery = printing::namedButton(this, "btnQuery", "查询(&U)");
    BtnConfirm = printing::namedButton(this, "BtnConfirm", "结算(&J)");
    BtnExit = printing::namedButton(this, "BtnExit", "退出(&X)");
    // Settling is possible only after a query has found a total other than zero; btnQueryClick
    // switches the button on.
    BtnConfirm->setEnabled(false);
    lbJE = new QLabel(S("自费金额"), this);
    lbJE->setObjectName(S("lbJE"));
    m_items = new printing::ResultSetModel(this);
    m_lines = new printing::ResultSetModel(this);
    DBGrid1 = printing::rowList(this, "DBGrid1", m_items);
    DBGridEh1 = printing::rowList(this, "DBGridEh1", m_lines);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(S("记账日期"), this));
    top->addWidget(edFromDate);
    top->addWidget(new QLabel(S("至"), this));
    top->addWidget(edToDate);
    top->addWidget(new QLabel(S("特约单位"), this));
    top->addWidget(ExcTYDW, 1);
    for (QPushButton* b : {btnQuery, BtnConfirm, BtnExit})
        top->addWidget(b);
    auto* fees = new QGroupBox(S("特约单位本次结算的费用明细"), this);
    auto* f = new QHBoxLayout(fees);
    f->addWidget(DBGrid1, 1);
    f->addWidget(DBGridEh1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lbJE);
    layout->addWidget(fees);
    // Wraps a click handler so that it runs inside ui::guard with this window as parent. The
    // handler is captured by value because the guarded() call is long over when the click arrives.
    const auto guarded = [this](auto fn) { return [this, fn] { ui::guard(this, [&] { fn(); }); }; };
    connect(btnQuery, &QPushButton::clicked, this, guarded([this] { btnQueryClick(); }));
    connect(BtnConfirm, &QPushButton::clicked, this, guarded([this] { BtnConfirmClick(); }));
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
}

// Loads the units and default dates on the first show only. Qt sends a show event again whenever a
// hidden window reappears, and without m_shown that would wipe the clerk's choices. The flag is
// set before the query, so a failed load is not repeated by a later show.
void TfrmMZSF_MZGFBRHZJS::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        ExcTYDW->clear();
        // Only units flagged 'Y' are offered. The id travels as item data, which btnQueryClick
        // reads back to build m_range.
        for (const db::Row& r : hisDb().query(S("SELECT DWID00, DWMC00 FROM BM_TYDWB0 WHERE SFYX00 = 'Y' ORDER BY DWID00")))
            ExcTYDW->addItem(r.str(u"DWMC00"), r.integer(u"DWID00"));
        // Adding the first item to an empty combo box makes it current, so the selection is
        // cleared to force a deliberate choice of unit.
        ExcTYDW->setCurrentIndex(-1);
        ExcTYDW->setEditText(QString());
        const QDate today = his::clock().now().date();
        edFromDate->setDate(today);
        edToDate->setDate(today);
        lbJE->clear();
        ExcTYDW->setFocus();
    });
}

// Loads the unit's fee lines, sums them and shows them by item. It is also the step that decides
// what BtnConfirmClick will settle. When no unit is chosen it returns early, leaving the earlier
// range, lists and button state as they were.
void TfrmMZSF_MZGFBRHZJS::btnQueryClick()
{
    // A typed text that names no unit counts as none.
    const int unit = ExcTYDW->findText(ExcTYDW->currentText().trimmed());
    // Empty text is tested separately from the search, because a unit with an empty name would
    // otherwise match it.
    if (ExcTYDW->currentText().trimmed().isEmpty() || unit < 0) {
        ui::message(this, S("提示"), S("请先选择公费病人对应的一个特约单位！"), ui::Icon::Warning);
        ExcTYDW->setFocus();
        return;
    }
    // The range is kept in a member so that settlement uses exactly what was queried, even if the
    // clerk changes the unit or dates afterwards. Dates become plain digits: 5 March 2024 is
    // passed as "20240305".
    m_range = {ExcTYDW->itemData(unit).toLongLong(), edFromDate->date().toString(S("yyyyMMdd")), edToDate->date().toString(S("yyyyMMdd")),
               qint64(session::chargeParameters.patients.cardFeeItemId)};
    const db::ResultSet lines = UnitFeeLines(hisDb(), m_range);
    Totals = SumUnitFees(lines);
    // Titles are matched to columns by position, so this list and the column order of UnitFeeLines
    // must change together.
    m_lines->setRows(lines, {S("单据号"), S("XMBH00"), S("项目名称"), S("单位"), S("收费标准"), S("数量"), S("合计金额"), S("ZFJE00"),
                             S("JZJE00"), S("GFJE00"), S("操作日期"), S("操作时间"), S("操作员"), S("病历号"), S("病人姓名")});
    // Counting from zero, 1 and 7 to 9 are the columns titled with raw field names, and 15 and 16
    // lie beyond the fifteen titles. The three amounts hidden here appear as sums in lbJE instead.
    for (int c : {1, 7, 8, 9, 15, 16})
        DBGridEh1->setColumnHidden(c, true);
    // The test is for zero, not for a positive value, so a net refund can be settled too. Lines of
    // 50 and -50 cancel out and leave the button off, although both are listed.
    BtnConfirm->setEnabled(!Totals.total.isZero());
    lbJE->setText(S("自费金额:") + Totals.self.plainText() + S(" 记帐金额:") + Totals.account.plainText() + S(" 减免金额:")
                  + Totals.reduction.plainText());
    m_items->setRows(UnitItemSummary(hisDb(), m_range, Totals.total), {S("FPXMID"), S("项目"), S("金额")});
    DBGrid1->setColumnHidden(0, true);
}

// Settles the queried range, then offers the receipt. The button is switched off first so that a
// second click cannot settle the same range twice; only a failure switches it back on, and after a
// success a new query is needed.
void TfrmMZSF_MZGFBRHZJS::BtnConfirmClick()
{
    BtnConfirm->setEnabled(false);
    UnitSettlement done;
    try {
        done = SettleUnitFees(hisDb(), m_range, session::gOperatorId);
    } catch (const std::exception&) {
        // An exception is turned into number 0, the same value that marks a settlement that did
        // not go through, so both end in one message.
        done.number = 0;
    }
    if (done.number == 0) {
        ui::message(this, S("失败"), S("公费病人汇总结算失败！"), ui::Icon::Critical);
        BtnConfirm->setEnabled(true);
        return;
    }
    ui::message(this, S("恭喜"), S("公费病人汇总结算成功！,请插入发票打印！"), ui::Icon::Information);
    // Printing has its own try block because the settlement is already stored by now. An error
    // here must not be reported as a failed settlement or switch the button back on.
    try {
        PrintSummarySettlement(done.number);
    } catch (const std::exception& e) {
        // The settlement stays written: it can be printed again from its number.
        ui::message(this, S("提示"), S("汇总结算已保存(流水号") + QString::number(done.number) + S("),发票打印失败:")
                                          + QString::fromUtf8(e.what()),
                    ui::Icon::Warning);
    }
}

// Works from the stored settlement, not from the lists on screen, so the number alone is enough to
// print it. The date passed on is the server's current day, so a receipt printed again later
// carries the day of that printing.
void TfrmMZSF_MZGFBRHZJS::PrintSummarySettlement(qint64 number)
{
    const SummaryReceipt receipt = ReadSummarySettlement(hisDb(), number);
    TfrmMZSF_MZGFBRHZJS_Print form;
    form.previewDocument(SummarySettlementPages(receipt, hisDb().serverNow().date(), session::gOperatorName), this);
}

// ---- 门诊公医费用拆分

TFrmMZSF_MZGYFYCF::TFrmMZSF_MZGYFYCF(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("FrmMZSF_MZGYFYCF"));
    setWindowTitle(S("门诊公医费用拆分"));
    setAttribute(Qt::WA_DeleteOnClose);
    edJKDH00 = printing::namedEdit(this, "edJKDH00");
    edSXH000 = printing::namedEdit(this, "edSXH000");
    edCZY000 = new widgets::TInputEditBDE(this);
    edCZY000->setObjectName(S("edCZY000"));
    edCZY000->setDataBaseName(S("His_DB"));
    widgets::TQueryOption& q = edCZY000->QueryOption;
    q.TableName = S("BM_YGBM00");
    // Each field takes four entries, beginning with column name and caption, and FieldNumber has
    // to equal the number of groups: 20 entries make 5. Order matters, because the editingFinished
    // handler below takes value 0 as the name and value 4 as the cashier's id, matching the places
    // of ZWXM00 and YGBH00.
    q.FieldList << S("ZWXM00") << S("收费员") << S("80") << S("是") << S("XKH000") << S("工号") << S("80") << S("是") << S("PYSM00")
                << S("拼音首码") << S("80") << S("是") << S("WBSM00") << S("五笔首码") << S("80") << S("是") << S("YGBH00") << S("YGBH00")
                << S("0") << S("否");
    q.FieldNumber = 5;
    q.RecordNumber = 30;
    q.InputFieldBM = S("XKH000");
    q.InputFieldMC = S("ZWXM00");
    q.InputFieldPYM = S("PYSM00");
    q.InputFieldWBM = S("WBSM00");
    const auto date = [this](const char* name) {
        auto* d = new QDateEdit(this);
        d->setObjectName(S(name));
        d->setDisplayFormat(S("yyyy-MM-dd"));
        return d;
    };
    const auto time = [this](const char* name, const char* design) {
        auto* t = new QTimeEdit(this);
        t->setObjectName(S(name));
        t->setDisplayFormat(S("HH:mm:ss"));
        t->setTime(QTime::fromString(S(design), S("HH:mm:ss")));
        return t;
    };
    edFromDate = date("edFromDate");
    edFromTime = time("edFromTime", "00:00:01");
    edToDate = date("edToDate");
    edToTime = time("edToTime", "23:59:59");
    const auto check = [this](const char* name, const char* caption) {
        auto* c = new QCheckBox(S(caption), this);
        c->setObjectName(S(name));
        return c;
    };
    CheckBox1 = check("CheckBox1", "缴款日期");
    CheckBox1->setChecked(true);
    CheckBox2 = check("CheckBox2", "显示0金额");
    CBNZT = check("CBNZT", "显示N字头");
    edYYJC00 = new QComboBox(this);
    edYYJC00->setObjectName(S("edYYJC00"));
    Edit1 = printing::namedEdit(this, "Edit1");
    Edit1->setToolTip(S("录入要显示的字头,中间用逗号分开"));
    Button1 = printing::namedButton(this, "Button1", "查询(&Q)");
    Button2 = printing::namedButton(this, "Button2", "拆分(&C)");
    Button4 = printing::namedButton(this, "Button4", "特殊打印(&T)");
    btnShow = printing::namedButton(this, "btnShow", "显示设置(&X)");
    Button3 = printing::namedButton(this, "Button3", "退出");
    m_model = new printing::ResultSetModel(this);
    DBGridEh1 = printing::rowList(this, "DBGridEh1", m_model);

    auto* g = new QGridLayout;
    const auto put = [&](int row, int col, const char* caption, QWidget* w) {
        g->addWidget(new QLabel(S(caption), this), row, col * 2);
        g->addWidget(w, row, col * 2 + 1);
    };
    put(0, 0, "缴款单号", edJKDH00);
    put(0, 1, "顺序号", edSXH000);
    put(0, 2, "收费员姓名", edCZY000);
    put(0, 3, "分院简称", edYYJC00);
    put(1, 0, "字头", Edit1);
    g->addWidget(CheckBox1, 1, 2);
    g->addWidget(edFromDate, 1, 3);
    g->addWidget(edFromTime, 1, 4);
    g->addWidget(new QLabel(S("至"), this), 1, 5);
    g->addWidget(edToDate, 1, 6);
    g->addWidget(edToTime, 1, 7);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox2);
    buttons->addWidget(CBNZT);
    for (QPushButton* b : {Button1, Button2, Button4, btnShow, Button3})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(g);
    layout->addLayout(buttons);
    layout->addWidget(DBGridEh1);

    const auto guarded = [this](auto fn) { return [this, fn] { ui::guard(this, [&] { fn(); }); }; };
    connect(Button1, &QPushButton::clicked, this, guarded([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, guarded([this] { Button2Click(); }));
    connect(Button4, &QPushButton::clicked, this, guarded([this] { Button4Click(); }));
    connect(Button3, &QPushButton::clicked, this, &QWidget::close);
    // The filter object is given the window as parent so that Qt deletes it together with the
    // window.
    DbGridEhFilter1 = new printing::TDbGridEhFilter(*DBGridEh1);
    DbGridEhFilter1->setParent(this);
    DBGridEh1->setToolTip(S("双击可选择过滤"));
    connect(DBGridEh1, &QTableView::doubleClicked, this, [this] { DbGridEhFilter1->ShowFilterDialog(); });
    auto* agent = new printing::TDBgridEhAgent(*DBGridEh1, this);
    connect(btnShow, &QPushButton::clicked, this, [agent] {
        agent->AgentCreate();
        agent->ShowColumnChooser();
    });
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { datesEnabled(); });
    connect(CheckBox2, &QCheckBox::toggled, this, [this] { datesEnabled(); });
    // Turns the text in the cashier field into the id used by the query. A lookup result counts
    // only while its name is still the text shown, and emptying the field removes the cashier.
    // Other text leaves ChosenCashier alone, which is how the signed-in operator preset in
    // showEvent survives when focus merely passes through the field.
    connect(edCZY000, &QLineEdit::editingFinished, this, [this] {
        if (edCZY000->ResultValues.size() >= 5 && edCZY000->ResultValues.value(0) == edCZY000->text().trimmed())
            ChosenCashier = edCZY000->ResultValues.value(4).trimmed();
        else if (edCZY000->text().trimmed().isEmpty())
            ChosenCashier.clear();
    });
}

// Sets the defaults once, guarded by m_shown in the same way as the settlement window, so showing
// the window again keeps the entered filter.
void TFrmMZSF_MZGYFYCF::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        edYYJC00->clear();
        // The entry for all branches must stay at index 0: the query and the print heading both
        // treat an index above 0 as a specific branch.
        edYYJC00->addItem(S("全部"), S("0"));
        for (const db::Row& r : hisDb().query(S("SELECT YYID00, YYJC00 FROM XT_YYXX00 ORDER BY YYID00")))
            edYYJC00->addItem(r.str(u"YYJC00").trimmed(), r.str(u"YYID00"));
        edYYJC00->setCurrentIndex(0);
        const QDate today = hisDb().serverNow().date();
        edFromDate->setDate(today);
        edToDate->setDate(today);
        // Setting the text from code does not emit editingFinished, so the matching id has to be
        // stored by hand on the next line.
        edCZY000->setText(session::gOperatorName);
        ChosenCashier = QString::number(session::gOperatorId);
        applyOperatorLookupSettings(*edCZY000);
        datesEnabled();
    });
}

// Disabled fields keep their values and are still copied into the filter; byHandInTime tells the
// query whether the period applies.
void TFrmMZSF_MZGYFYCF::datesEnabled()
{
    for (QWidget* w : std::initializer_list<QWidget*>{edFromDate, edFromTime, edToDate, edToTime})
        w->setEnabled(CheckBox1->isChecked());
}

// Collects the controls into a CostRowFilter and reloads the grid. A column filter chosen for the
// previous rows is cleared first so that it does not carry over to the new ones.
void TFrmMZSF_MZGYFYCF::Button1Click()
{
    DbGridEhFilter1->ClearFilter();
    CostRowFilter f;
    f.sheet = edJKDH00->text();
    f.serial = edSXH000->text();
    // The text is checked again here, so an empty field means no cashier whatever id ChosenCashier
    // still holds.
    f.cashier = edCZY000->text().trimmed().isEmpty() ? QString() : ChosenCashier;
    f.showZero = CheckBox2->isChecked();
    f.onlyN = CBNZT->isChecked();
    f.prefixes = Edit1->text();
    f.branch = edYYJC00->currentIndex() > 0 ? edYYJC00->currentData().toString() : QString();
    f.byHandInTime = CheckBox1->isChecked();
    f.fromDate = edFromDate->date().toString(S("yyyyMMdd"));
    f.fromTime = edFromTime->time().toString(S("HH:mm:ss"));
    f.toDate = edToDate->date().toString(S("yyyyMMdd"));
    f.toTime = edToTime->time().toString(S("HH:mm:ss"));
    m_model->setRows(CostRows(hisDb(), f),
                     {S("医院编号"), S("顺序号"), S("日期"), S("收费员姓名"), S("收费员工号"), S("姓名"), S("医疗证号"), S("就诊代码"), S("缴款单号"),
                      S("中药费"), S("西药费"), S("治疗费"), S("检查费"), S("床位费"), S("护理费"), S("手术费"), S("输血费"), S("高检费"),
                      S("化验费"), S("诊金"), S("诊断"), S("记账合计"), S("自负比例"), S("公费自负金额"), S("公费记账金额"), S("个人自费金额"),
                      S("合计金额"), S("原顺序号"), S("状态")});
    // The 29 titles cover indexes 0 to 28. Any further columns of the result are hidden from the
    // clerk but remain in the rows.
    for (int c = 29; c < m_model->columnCount(); ++c)
        DBGridEh1->setColumnHidden(c, true);
    // Selecting the first row gives Button2Click a row to work on without a click in the grid.
    if (m_model->rowCount() > 0)
        DBGridEh1->setCurrentIndex(m_model->index(0, 0));
    // Set last, so a query that throws does not count as done. A query that finds nothing does
    // count, and currentRow() then returns null.
    m_queried = true;
}

// Gives null when no row is current, since an invalid index reports row -1. The pointer refers to
// the model's own rows, so use it at once and do not keep it across a new query.
const db::Row* TFrmMZSF_MZGYFYCF::currentRow() const
{
    const int row = DBGridEh1->currentIndex().row();
    return row >= 0 && row < m_model->rowCount() ? &m_model->rows()[row] : nullptr;
}

void TFrmMZSF_MZGYFYCF::Button2Click()
{
    if (!m_queried) {
        ui::message(this, S("提示"), S("统计完在进行拆分操作"), ui::Icon::Information);
        return;
    }
    const db::Row* row = currentRow();
    if (!row)
        return;
    // The dialog takes the serial number and the two amounts from the row while it is being
    // constructed. The grid is not reloaded afterwards, so it shows the earlier figures until the
    // next query.
    TFrmMZSF_CFFY00 dialog(*row, this);
    ui::runModal(dialog);
}

// Prints the grid's contents without querying the cost rows again, and does nothing before the
// first query. The heading starts with the chosen branch, or with the hospital's short name when
// all branches are selected.
void TFrmMZSF_MZGYFYCF::Button4Click()
{
    if (!m_queried)
        return;
    const QString head = edYYJC00->currentIndex() > 0 ? edYYJC00->currentText() : session::gHospitalShortName + S("(全部)");
    printing::PrintGridSheet(printing::sourceOf(*DBGridEh1), head + S("门诊公医费用拆分日报表"),
                             S("统计缴款时间:") + edFromDate->date().toString(S("yyyy-MM-dd")) + S(" ")
                                 + edFromTime->time().toString(S("HH:mm:ss")) + S(" 至 ") + edToDate->date().toString(S("yyyy-MM-dd"))
                                 + S(" ") + edToTime->time().toString(S("HH:mm:ss")),
                             S("审核人:_________    制表人: ") + session::gOperatorName + S("   制表时间:")
                                 + hisDb().serverNow().toString(S("yyyy-MM-dd")),
                             {}, {}, {}, this);
}

// Only the serial number is kept from the row; the amounts are copied into the edits as text. The
// dialog therefore does not depend on the row after construction.
TFrmMZSF_CFFY00::TFrmMZSF_CFFY00(const db::Row& row, QWidget* parent) : QDialog(parent), m_serial(row.str(u"SXH000"))
{
    setObjectName(S("FrmMZSF_CFFY00"));
    setWindowTitle(S("拆分操作"));
    EdXYF00 = printing::namedEdit(this, "EdXYF00", true);
    EdZYF00 = printing::namedEdit(this, "EdZYF00", true);
    EdXYFCF = printing::namedEdit(this, "EdXYFCF");
    EdZYFCF = printing::namedEdit(this, "EdZYFCF");
    BtOk = printing::namedButton(this, "BtOk", "确定");
    EdXYF00->setText(row.money(u"XYF000").plainText());
    EdZYF00->setText(row.money(u"ZYF000").plainText());
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(S("西药费"), this), 0, 0);
    g->addWidget(EdXYF00, 0, 1);
    g->addWidget(new QLabel(S("拆分出"), this), 0, 2);
    g->addWidget(EdXYFCF, 0, 3);
    g->addWidget(new QLabel(S("中药费"), this), 1, 0);
    g->addWidget(EdZYF00, 1, 1);
    g->addWidget(new QLabel(S("拆分出"), this), 1, 2);
    g->addWidget(EdZYFCF, 1, 3);
    g->addWidget(BtOk, 2, 3);
    connect(BtOk, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtOkClick(); }); });
    // Enter leads from the western drug amount to the Chinese one and then to the button, so both
    // can be typed without the mouse.
    connect(EdXYFCF, &QLineEdit::returnPressed, this, [this] { EdZYFCF->setFocus(); });
    connect(EdZYFCF, &QLineEdit::returnPressed, this, [this] { BtOk->setFocus(); });
    EdXYFCF->setFocus();
}

// Checks both entries, then hands them to SplitCostRow. The dialog closes only after a success; a
// bad entry or a refusal leaves it open with the typed values for correction.
void TFrmMZSF_CFFY00::BtOkClick()
{
    // An entry that is not a number ends the click before anything is read or written.
    const auto amount = [this](QLineEdit* e) -> std::optional<Money> {
        // An empty field means nothing is split off that fee. With the Chinese field empty and
        // 12.50 in the western one, the call gets zero and 12.50.
        if (e->text().trimmed().isEmpty())
            return Money();
        return typedAmount(e->text().trimmed());
    };
    const auto chinese = amount(EdZYFCF), western = amount(EdXYFCF);
    if (!chinese || !western) {
        ui::message(this, S("提示"), S("请输入正确的金额!"), ui::Icon::Information);
        return;
    }
    // The Chinese amount goes first, although the western field comes first in the dialog. Both
    // are of type Money, so the compiler would not notice a swap.
    const FeeSplit split = SplitCostRow(hisDb(), m_serial, *chinese, *western);
    // An empty refusal text is the sign of success; otherwise it holds the reason shown to the
    // clerk.
    if (!split.refusal.isEmpty()) {
        ui::message(this, S("提示"), split.refusal, ui::Icon::Information);
        return;
    }
    ui::message(this, S("提示"), S("拆分费用成功!"), ui::Icon::Information);
    accept();
}

} // namespace his::accounts
