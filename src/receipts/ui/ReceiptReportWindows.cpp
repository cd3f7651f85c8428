/*
 * Builds the receipt report windows and their prints. Each constructor creates the controls and
 * wires the buttons, and the first show event fills the choices or presets. A query turns the
 * controls into a filter, hands it to an engine function and puts the returned rows into the
 * grid's model under fixed titles. The prints then read that grid back, some with a footer of sums
 * worked out from the model. The daily report also keeps its whole result, because a double click
 * opens a detail window on the receipts read with it. The last window has no grid: its fields are
 * laid out as labels on a pre-printed sheet.
 */
#include "ReceiptReportWindows.h"

#include "ReceiptWidgets.h"
#include "printing/ui/Widgets.h"
#include "cashier/ui/ReportWidgets.h"
#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/report/Preview.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExpandComboBox.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridFilter.h"
#include "printing/ui/GridReport.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "session/Parameter.h"
#include "session/LoginValues.h"
#include "widgets/ui/WindowHost.h"
#include "widgets/ui/Messages.h"
#include "widgets/ui/TInputEditBDE.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace his::receipts {

namespace {

using cashier::reportui::reportButton;
using cashier::reportui::reportGrid;

// Enter in an edit moves the focus to the control named for it; the key is consumed.
class ReportEnterMoves : public QObject {
public:
    // The parent given to QObject owns the filter, so it goes away together with the window whose
    // edits it watches.
    ReportEnterMoves(QObject* parent, std::vector<std::pair<QWidget*, QWidget*>> moves) : QObject(parent), m_moves(std::move(moves)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter,
            // so both are tested.
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                for (const auto& [from, to] : m_moves)
                    if (from == watched) {
                        to->setFocus();
                        // Returning true ends the delivery: the edit itself never sees the Enter.
                        // Every other key, and an Enter on a widget without a pair, goes on to the
                        // base class.
                        return true;
                    }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Searched in order from the front, so the first pair for a widget wins if it is listed twice.
    std::vector<std::pair<QWidget*, QWidget*>> m_moves;
};

void installEnterMoves(QWidget* owner, std::vector<std::pair<QWidget*, QWidget*>> moves)
{
    // The filter gets a copy of the moves, since the loop below still walks the list.
    auto* filter = new ReportEnterMoves(owner, moves);
    // Only the source of each pair is watched. A target such as the query button keeps its own
    // Enter handling unless it is a source too.
    for (const auto& [from, to] : moves)
        from->installEventFilter(filter);
}

// Without a pattern the edit takes free text. The object name is set from the same string as the
// member it is assigned to.
QLineEdit* reportEdit(QWidget* parent, const char* name, const char* pattern = nullptr)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(S(name));
    // The validator has to match the whole text, so "[0-9]*" refuses a letter anywhere but accepts
    // an empty edit, which leaves the bound open to be blank. The edit owns the validator.
    if (pattern)
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(S(pattern)), e));
    return e;
}

// The shown columns of the rows under their titles, the field names kept for the prints.
void showReportColumns(printing::ResultSetModel& model, const db::ResultSet& rows,
                       const std::vector<std::pair<const char*, const char*>>& columns)
{
    cashier::reportui::showColumns(model, rows, columns);
}

// Footer texts and sums of an extended grid for its prints: a text under the first column, the
// sums of the named money or count columns.
printing::GridSource footedGrid(QTableView* grid, const QString& firstText, std::vector<QString> summed, const QString& countText = {},
                                const QString& countField = {})
{
    // The source is a function that reads the grid when the print calls it, not when footedGrid
    // runs. It holds the bare grid pointer, so the grid must outlive it; the texts and field names
    // are copied in.
    return [grid, firstText, summed, countText, countField] {
        printing::GridData data = printing::gridOf(*grid, printing::GridKind::Extended);
        data.sumListActive = true;
        // A grid on another kind of model gives null here, and the data then goes back without
        // footers, as it does for a grid with no columns.
        const auto* model = qobject_cast<const printing::ResultSetModel*>(grid->model());
        if (data.columns.empty() || !model)
            return data;
        // Set before the sums, so a summed field standing in the first column would replace this
        // text.
        data.columns[0].footer = {printing::GridFooter::Kind::Static, std::nullopt, firstText};
        for (const QString& field : summed) {
            const int c = data.columnIndex(field);
            // A field that is not among the grid's columns is passed over without an error, so a
            // misspelt name shows up only as a missing sum.
            if (c < 0)
                continue;
            // Counts are added up as Money as well, which lets one loop serve both kinds of
            // column. The sum runs over the model's rows.
            Money sum;
            for (const db::Row& r : model->rows())
                sum += r.money(field);
            data.columns[size_t(c)].footer = {printing::GridFooter::Kind::Sum, sum, {}};
        }
        // Done last, so the count text wins over a sum in the same column. It was fixed when the
        // source was made, whereas the sums are taken when it runs.
        if (!countField.isEmpty()) {
            const int c = data.columnIndex(countField);
            if (c >= 0)
                data.columns[size_t(c)].footer = {printing::GridFooter::Kind::Static, std::nullopt, countText};
        }
        return data;
    };
}

// The caller passes the time as text, so a report can show when its figures were counted instead
// of when it is printed.
QString reportFooter(const QString& when)
{
    return S("审核人:_________    制表人: ") + session::gOperatorName + S("   制表时间:") + when;
}

// The chosen branch's short name, or the hospital's short name and "(全部)".
QString branchPrefix(const ui::TExpandComboBox& box)
{
    // Index 0 is the entry for all branches and -1 means nothing is selected; both give the
    // hospital's name. With the short name "X" the prefix becomes "X(全部)", while a chosen branch
    // gives just its own trimmed text.
    return box.currentIndex() <= 0 ? session::gHospitalShortName + S("(全部)") : box.currentText().trimmed();
}

// The codes are pasted into the SQL as they stand, quotes and commas included, so callers must
// pass a fixed literal such as "'0', '1'" and not text from a control.
void fillReceiptTypes(QComboBox& list, const char* codes)
{
    list.clear();
    // The blank first entry stands for no type chosen: the query handlers pass the current text
    // on, which is then empty.
    list.addItem(QString());
    for (const db::Row& r : hisDb().query(S("SELECT PLMC00 FROM VW_BM_PJLXB0 WHERE PLBH00 IN (") + S(codes) + S(") ORDER BY PLMC00")))
        list.addItem(r.str(u"PLMC00").trimmed());
    list.setCurrentIndex(0);
}

void openChildWindow(QWidget* w)
{
    // The full path is needed: inside his::receipts a plain widgets:~ would look in
    // his::receipts::widgets first.
    his::widgets::showChildWindow(w);
}

QString periodLine(const his::widgets::PeriodPickers& p) { return S("统计时间:") + p.text(); }

// Prints a grid as it stands, without footer sums; footedGrid is the way to a print with totals.
void printPlainGrid(QTableView* grid, const QString& title, const QString& subtitle, QWidget* parent)
{
    printing::TPrintParam p = printing::OperatorListParam(title);
    p.Title = title;
    p.SubTitle = subtitle;
    // Both total texts are emptied so that nothing set by OperatorListParam is printed as a total.
    p.TotalCaption.clear();
    p.TotalText.clear();
    p.Grid = printing::sourceOf(*grid);
    printing::PrintGridReport(p, parent);
}

} // namespace

// ---- Invoice usage per cashier.

TfrmMZSF_MZPJQK_TJ0000::TfrmMZSF_MZPJQK_TJ0000(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_MZPJQK_TJ0000"));
    setWindowTitle(S("门诊发票使用情况统计"));
    // Closing the window deletes it, so it has to be created with new, and a pointer kept
    // elsewhere dangles after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowState(Qt::WindowMaximized);
    resize(1000, 600);
    // Both bounds take digits only, while the prefix below is free text.
    edQSPJH = reportEdit(this, "edQSPJH", "[0-9]*");
    edZZPJH = reportEdit(this, "edZZPJH", "[0-9]*");
    edPJQZMC = reportEdit(this, "edPJQZMC");
    edYYJC00 = new ui::TExpandComboBox(this);
    edYYJC00->setObjectName(S("edYYJC00"));
    BtnQuery = reportButton(this, "BtnQuery", "统计(&U)");
    BtnPrint = reportButton(this, "BtnPrint", "特殊打印(&V)");
    BtnExit = reportButton(this, "BtnExit", "退出(&X)");
    // The model comes first because reportGrid takes it as the grid's source.
    m_model = new printing::ResultSetModel(this);
    DBGridEh1 = reportGrid(this, "DBGridEh1", m_model);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(S("票据起始号"), this));
    top->addWidget(edQSPJH);
    top->addWidget(new QLabel(S("票据终止号"), this));
    top->addWidget(edZZPJH);
    top->addWidget(new QLabel(S("票据前缀"), this));
    top->addWidget(edPJQZMC);
    top->addWidget(new QLabel(S("分院简称"), this));
    top->addWidget(edYYJC00);
    for (QPushButton* b : {BtnQuery, BtnPrint, BtnExit})
        top->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGridEh1, 1);
    // Enter walks from the first number to the last, then to the prefix and on to the query
    // button. The branch box is not part of the chain.
    installEnterMoves(this, {{edQSPJH, edZZPJH}, {edZZPJH, edPJQZMC}, {edPJQZMC, BtnQuery}});
    connect(BtnQuery, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnQueryClick(); }); });
    connect(BtnPrint, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnPrintClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
}

void TfrmMZSF_MZPJQK_TJ0000::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A later show, for instance after the window was hidden, must not wipe the numbers already
    // typed or refill the branches.
    if (m_shown)
        return;
    // Set before the filling starts, so a failure in there is not repeated at the next show.
    m_shown = true;
    ui::guard(this, [this] {
        cashier::reportui::fillBranches(*edYYJC00, "全 部");
        edQSPJH->clear();
        edZZPJH->clear();
        edQSPJH->setFocus();
    });
}

void TfrmMZSF_MZPJQK_TJ0000::BtnQueryClick()
{
    // Kept in a member because the print's footer shows when the figures were counted, which may
    // be well before the print. It is taken before the query runs.
    m_countTime = clock().now().toString(S("yyyy-MM-dd HH:mm:ss"));
    // The filter is filled by position: first number, last number, prefix, branch. Swapping two of
    // the texts would still compile.
    const db::ResultSet rows = invoiceUsage(hisDb(), {edQSPJH->text(), edZZPJH->text(), edPJQZMC->text(), edYYJC00->currentValue()});
    // The left name of each pair is the field read from the rows, and BtnPrintClick names four of
    // them again for its sums. A field renamed here has to be renamed there too.
    showReportColumns(*m_model, rows,
                      {{"CZYXM0", "收费员"}, {"QYPJXH", "票据起始号"}, {"QYSJ00", "启用时间"}, {"ZZPJXH", "票据终止号"}, {"ZZSJ00", "结束时间"},
                       {"YXPJS0", "有效发票总张数"}, {"YXPJJE", "发票总金额"}, {"ZFPJS0", "作废发票张数"}, {"ZFPJJE", "作废发票金额"},
                       {"ZFPJXH", "作废发票票据号"}});
    DBGridEh1->resizeColumnsToContents();
}

void TfrmMZSF_MZPJQK_TJ0000::BtnPrintClick()
{
    // The print button of this window stays enabled all the time, so the check for an empty list
    // is made here.
    if (m_model->rows().empty())
        return;
    printing::PrintGridSheet(footedGrid(DBGridEh1, S("合计"), {S("YXPJS0"), S("YXPJJE"), S("ZFPJS0"), S("ZFPJJE")}),
                             branchPrefix(*edYYJC00) + S("门诊发票使用情况统计表"),
                             S("统计起止票据号:") + edQSPJH->text().trimmed() + S(" 至 ") + edZZPJH->text().trimmed(),
                             reportFooter(m_countTime), {}, {}, {}, this);
}

// ---- The daily usage report's detail.

TfrmZYSF_ZYPJQK_RBB0MX::TfrmZYSF_ZYPJQK_RBB0MX(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmZYSF_ZYPJQK_RBB0MX"));
    setWindowTitle(S("门诊票据使用情况日报表明细"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(760, 520);
    cbPJZT00 = new QComboBox(this);
    cbPJZT00->setObjectName(S("cbPJZT00"));
    // The order matters: LoadDetail passes the index, not the text, as the state wanted. Blank is
    // 0, 正常 is 1 and 作废 is 2.
    cbPJZT00->addItems({QString(), S("正常"), S("作废")});
    BtnQuery = reportButton(this, "BtnQuery", "统计(&U)");
    BtnPrint = reportButton(this, "BtnPrint", "打印(&P)");
    BtnTSPrint = reportButton(this, "BtnTSPrint", "特殊打印(&T)");
    BtnExit = reportButton(this, "BtnExit", "退出(&X)");
    m_model = new printing::ResultSetModel(this);
    DBGridEh1 = reportGrid(this, "DBGridEh1", m_model);
    // Works on the grid, so it can be made only after reportGrid has returned one.
    m_filter = new printing::TDbGridEhFilter(*DBGridEh1);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(S("选择票据"), this));
    top->addWidget(cbPJZT00);
    for (QPushButton* b : {BtnQuery, BtnPrint, BtnTSPrint, BtnExit})
        top->addWidget(b);
    top->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGridEh1, 1);
    // The button runs LoadDetail again on the receipts already held; no new database query is made
    // from here, only the chosen state differs.
    connect(BtnQuery, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { LoadDetail(); }); });
    connect(BtnPrint, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnPrintClick(); }); });
    connect(BtnTSPrint, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnTSPrintClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
}

// Takes the result set into a member instead of pointing to the report's own, because the report
// window empties its result at the next query and may be closed while this window is open.
void TfrmZYSF_ZYPJQK_RBB0MX::SetBatchNo(qint64 batch, const db::ResultSet& receipts)
{
    m_batch = batch;
    m_receipts = receipts;
}

void TfrmZYSF_ZYPJQK_RBB0MX::SetReceiptType(const QString& typeName) { m_type = typeName; }

// Has to be the last of the three setters: it loads at once, and the load uses the receipts and
// the type set by the other two.
void TfrmZYSF_ZYPJQK_RBB0MX::SetCashier(qint64 cashier)
{
    m_cashier = cashier;
    LoadDetail();
}

void TfrmZYSF_ZYPJQK_RBB0MX::LoadDetail()
{
    // Cleared before the rows are replaced, so the new list does not start under conditions chosen
    // for the old one.
    m_filter->ClearFilter();
    const db::ResultSet rows = receiptUsageDetail(m_receipts, m_type, m_cashier, cbPJZT00->currentIndex());
    // The field names do not tell what they carry: GHRQ00 holds the receipt type here, BEIZH1 the
    // number and GHKS05 the amount. Go by the titles when changing a column.
    showReportColumns(*m_model, rows, {{"GHRQ00", "票据类型"}, {"ZWXM00", "收费员"}, {"BEIZH1", "票据号"}, {"GHKS05", "票据金额"}, {"BEIZH2", "票据状态"}});
    DBGridEh1->resizeColumnsToContents();
    // An empty detail switches both prints off, and a later load with rows switches them on again.
    const bool any = !rows.empty();
    BtnPrint->setEnabled(any);
    BtnTSPrint->setEnabled(any);
}

void TfrmZYSF_ZYPJQK_RBB0MX::BtnPrintClick() { printPlainGrid(DBGridEh1, session::gHospitalShortName + S("门诊票据使用情况报表"), {}, this); }

void TfrmZYSF_ZYPJQK_RBB0MX::BtnTSPrintClick()
{
    // Uses the grid's plain source, so this sheet carries no sums, unlike the special print of the
    // daily report.
    printing::PrintGridSheet(printing::sourceOf(*DBGridEh1), session::gHospitalShortName + S("门诊票据使用情况明细报表"), {},
                             reportFooter(cashier::reportui::today()), {}, {}, {}, this);
}

// ---- The daily usage report.

TfrmZYSF_ZYPJQK_RBB000::TfrmZYSF_ZYPJQK_RBB000(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmZYSF_ZYPJQK_RBB000"));
    setWindowTitle(S("门诊票据使用情况日报表"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1100, 620);
    period.create(this);
    edSFY000 = widgets::staffLookup(this, "edSFY000", S("VW_SF_YGBM00"));
    edPJLXMC = new QComboBox(this);
    edPJLXMC->setObjectName(S("edPJLXMC"));
    edYYJC00 = new ui::TExpandComboBox(this);
    edYYJC00->setObjectName(S("edYYJC00"));
    edQSPJH = reportEdit(this, "edQSPJH");
    edZZPJH = reportEdit(this, "edZZPJH");
    BtnQuery = reportButton(this, "BtnQuery", "统计(&U)");
    BtnPrint = reportButton(this, "BtnPrint", "打印(&P)");
    BtnTSPrint = reportButton(this, "BtnTSPrint", "特殊打印(&T)");
    BtnExit = reportButton(this, "BtnExit", "退出(&X)");
    m_model = new printing::ResultSetModel(this);
    DBGridEh1 = reportGrid(this, "DBGridEh1", m_model);
    DBGridEh1->setToolTip(S("双击数据查看票据明细"));
    // A second model and grid hold the same rows with one title changed. The grid stays hidden and
    // serves as the source of the ordinary print.
    m_plain = new printing::ResultSetModel(this);
    DBGrid1 = reportGrid(this, "DBGrid1", m_plain);
    DBGrid1->hide();
    auto* top = new QGridLayout;
    period.addTo(*top, 0, this, "操作日期");
    printing::placeRow(*top, 0, 6, this, {{"收费员", edSFY000}});
    printing::placeRow(*top, 1, 0, this,
                       {{"票据类型", edPJLXMC}, {"分院简称", edYYJC00}, {"开始票据", edQSPJH}, {"结束票据", edZZPJH}});
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BtnQuery, BtnPrint, BtnTSPrint, BtnExit})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(DBGrid1);
    connect(BtnQuery, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnQueryClick(); }); });
    connect(BtnPrint, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnPrintClick(); }); });
    connect(BtnTSPrint, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnTSPrintClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
    // The clicked row number is used directly as an index into m_report.rows, so the grid must
    // show the rows in the order of the report.
    connect(DBGridEh1, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { ui::guard(this, [&] { ShowDetail(i.row()); }); });
    // A changed period empties the report, since the prints read the period from the pickers when
    // they run; old rows would otherwise be printed under a new period.
    period.onChange(this, [this] { closeReport(); });
    // Comes last because it touches both models and the two print buttons, which must exist by
    // then.
    closeReport();
}

void TfrmZYSF_ZYPJQK_RBB000::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        period.preset();
        widgets::applyLookupSettings(*edSFY000);
        fillReceiptTypes(*edPJLXMC, "'0', '1', '2', '7', '11'");
        cashier::reportui::fillBranches(*edYYJC00, "全 部");
    });
}

// Empties the kept result together with both models, so that a grid never shows rows that
// ShowDetail can't find, and disables the prints with them.
void TfrmZYSF_ZYPJQK_RBB000::closeReport()
{
    m_report = {};
    m_model->setRows({});
    m_plain->setRows({});
    BtnPrint->setEnabled(false);
    BtnTSPrint->setEnabled(false);
}

QString TfrmZYSF_ZYPJQK_RBB000::titlePrefix() const { return branchPrefix(*edYYJC00); }

void TfrmZYSF_ZYPJQK_RBB000::BtnQueryClick()
{
    // Clearing first means that each early return below leaves an empty report, not the result of
    // the previous query.
    closeReport();
    UsageReportFilter f;
    f.period = cashier::reportPeriod(period);
    f.typeName = edPJLXMC->currentText();
    // The cashier's number is the sixth value of the lookup. The text is tested as well, so an
    // emptied edit counts as no cashier even if values of an earlier pick remain. Blank text, five
    // values or fewer, or a value that is not a number all give 0.
    f.cashier = !edSFY000->text().trimmed().isEmpty() && edSFY000->ResultValues.size() > 5
                    ? edSFY000->ResultValues[5].trimmed().toLongLong()
                    : 0;
    f.branch = edYYJC00->currentValue();
    f.first = edQSPJH->text();
    f.last = edZZPJH->text();
    // An unset parameter falls back to "N". The comparison is exact after trimming, so " Y " turns
    // the option on but "y" does not.
    f.outsideReceipts = session::parameterValue(S("SF_SFTXXTWSYFP"), S("N")).trimmed() == u"Y";
    UsageReport report = receiptUsageReport(hisDb(), operatorAsk(), f);
    // A report that was not counted ends quietly with the window empty; only one that was counted
    // and failed gets the message below.
    if (!report.counted)
        return;
    if (!report.ok()) {
        his::widgets::ShowMessageForm(S("门诊票据使用情况统计失败!"), report.message, report.detail);
        return;
    }
    // Reached only by a successful report, so m_report is either empty or complete. The local is
    // moved from and must not be read after this.
    m_report = std::move(report);
    const std::vector<std::pair<const char*, const char*>> columns{
        {"GHRQ00", "票据类型"},   {"PJQZMC", "票据前缀"},   {"ZWXM00", "收费员"},       {"GHKS02", "票据起始号"}, {"GHKS11", "起始时间"},
        {"GHKS03", "票据终止号"}, {"GHKS12", "终止时间"},   {"GHKS04", "票据张数"},     {"GHKS05", "票据金额"},   {"GHKS08", "有效票据张数"},
        {"GHKS09", "有效票据金额"}, {"GHKS06", "作废张数"}, {"GHKS07", "作废金额"}};
    showReportColumns(*m_model, m_report.rows, columns);
    // The second grid differs in one title. Index 1 is the PJQZMC column, so a column inserted
    // before it would retitle the wrong one.
    std::vector<std::pair<const char*, const char*>> plain = columns;
    plain[1].second = "前缀名称";
    showReportColumns(*m_plain, m_report.rows, plain);
    DBGridEh1->resizeColumnsToContents();
    const bool any = !m_report.rows.empty();
    BtnPrint->setEnabled(any);
    BtnTSPrint->setEnabled(any);
}

void TfrmZYSF_ZYPJQK_RBB000::ShowDetail(int row)
{
    // Rejects the -1 of an invalid index as well as a row beyond the report, which may have been
    // emptied in the meantime.
    if (row < 0 || row >= m_report.rows.size())
        return;
    const db::Row& r = m_report.rows[row];
    // The main window becomes the parent, not this one, so the detail stays open when the report
    // window is closed and deleted.
    auto* detail = new TfrmZYSF_ZYPJQK_RBB0MX(his::widgets::mainWindowWidget());
    detail->SetBatchNo(m_report.batch, m_report.receipts);
    detail->SetReceiptType(r.str(u"GHRQ00"));
    // GHKS01 is not a shown column, which is why the row is taken from the kept report and not
    // from the grid. This call also starts the load, so it follows the other two setters.
    detail->SetCashier(r.integer(u"GHKS01"));
    openChildWindow(detail);
}

void TfrmZYSF_ZYPJQK_RBB000::BtnPrintClick()
{
    // Reads the hidden grid, the one with the changed prefix title.
    printPlainGrid(DBGrid1, titlePrefix() + S("门诊票据使用情况报表"), periodLine(period), this);
}

void TfrmZYSF_ZYPJQK_RBB000::BtnTSPrintClick()
{
    // The six names are the count and amount columns: all receipts, valid ones and voided ones.
    // Numbers and times get no footer.
    printing::PrintGridSheet(footedGrid(DBGridEh1, S("合  计"), {S("GHKS04"), S("GHKS05"), S("GHKS08"), S("GHKS09"), S("GHKS06"), S("GHKS07")}),
                             titlePrefix() + S("门诊票据使用情况报表"), periodLine(period), reportFooter(cashier::reportui::today()), {}, {},
                             {}, this);
}

// ---- Recovered receipts.

TfrmZYSF_ZYPJHS_RBB000::TfrmZYSF_ZYPJHS_RBB000(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmZYSF_ZYPJHS_RBB000"));
    setWindowTitle(S("门诊票据回收明细报表"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1000, 600);
    period.create(this);
    edCZY000 = widgets::staffLookup(this, "edCZY000", S("VW_SF_YGBM00"));
    edPJLXMC = new QComboBox(this);
    edPJLXMC->setObjectName(S("edPJLXMC"));
    edYYJC00 = new ui::TExpandComboBox(this);
    edYYJC00->setObjectName(S("edYYJC00"));
    BtnQuery = reportButton(this, "BtnQuery", "统计(&U)");
    BtnPrint = reportButton(this, "BtnPrint", "打印(&P)");
    BtnTSPrint = reportButton(this, "BtnTSPrint", "特殊打印(&T)");
    BtnExit = reportButton(this, "BtnExit", "退出(&X)");
    m_model = new printing::ResultSetModel(this);
    DBGridEh1 = reportGrid(this, "DBGridEh1", m_model);
    auto* top = new QGridLayout;
    period.addTo(*top, 0, this, "操作日期");
    printing::placeRow(*top, 1, 0, this, {{"操作员", edCZY000}, {"票据类型", edPJLXMC}, {"分院简称", edYYJC00}});
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BtnQuery, BtnPrint, BtnTSPrint, BtnExit})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->addWidget(DBGridEh1, 1);
    connect(BtnQuery, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnQueryClick(); }); });
    connect(BtnPrint, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnPrintClick(); }); });
    connect(BtnTSPrint, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnTSPrintClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
    // As in the daily report, rows must not outlive the period they were read for, because the
    // prints take the period from the pickers.
    period.onChange(this, [this] { closeList(); });
    closeList();
}

void TfrmZYSF_ZYPJHS_RBB000::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        period.preset();
        widgets::applyLookupSettings(*edCZY000);
        // Offers four type codes, one fewer than the daily usage report, which also lists '11'.
        fillReceiptTypes(*edPJLXMC, "'0', '1', '2', '7'");
        cashier::reportui::fillBranches(*edYYJC00, "全 部");
    });
}

// The model holds the only copy of the rows in this window; the prints read the count and the
// total caption back from it, so emptying it is enough.
void TfrmZYSF_ZYPJHS_RBB000::closeList()
{
    m_model->setRows({});
    BtnPrint->setEnabled(false);
    BtnTSPrint->setEnabled(false);
}

QString TfrmZYSF_ZYPJHS_RBB000::titlePrefix() const { return branchPrefix(*edYYJC00); }

void TfrmZYSF_ZYPJHS_RBB000::BtnQueryClick()
{
    closeList();
    RecoveryFilter f;
    f.period = cashier::reportPeriod(period);
    f.typeName = edPJLXMC->currentText();
    // Filters by the operator's name as typed, unlike the daily report, which takes a number from
    // the lookup's values. An empty edit passes an empty name.
    f.operatorName = edCZY000->text();
    f.branch = edYYJC00->currentValue();
    const db::ResultSet rows = receiptRecoveries(hisDb(), f);
    // The prints find JJE000, XPJJE0, CE0000 and JCZY00 by these names, so the list and both print
    // handlers have to be changed together.
    showReportColumns(*m_model, rows,
                      {{"PLMC00", "票据类型"}, {"HSCZXM", "操作员"}, {"JPJRQ0", "旧票据日期"}, {"JCZY00", "原操作员"}, {"JPJXH0", "旧票据序号"},
                       {"JJE000", "原票据额"}, {"XPJXH0", "新票据序号"}, {"XPJJE0", "新票据额"}, {"CE0000", "差额"}, {"BZ0000", "标志"}});
    DBGridEh1->resizeColumnsToContents();
    BtnPrint->setEnabled(!rows.empty());
    BtnTSPrint->setEnabled(!rows.empty());
}

void TfrmZYSF_ZYPJHS_RBB000::BtnPrintClick()
{
    printing::TPrintParam p = printing::OperatorListParam(windowTitle());
    p.Title = titlePrefix() + S("门诊票据回收明细报表");
    p.SubTitle = periodLine(period);
    // Worked out from the rows at print time, so it belongs to the list on screen.
    p.TotalCaption = recoveryTotalCaption(m_model->rows());
    p.TotalText.clear();
    // The label goes under the first column and the row count under the former operator's column.
    // Twelve rows print "票据张数" and "12", with the sums under the old amount, the new amount and
    // the difference.
    p.Grid = footedGrid(DBGridEh1, S("票据张数"), {S("JJE000"), S("XPJJE0"), S("CE0000")}, QString::number(m_model->rows().size()),
                        S("JCZY00"));
    printing::PrintGridReport(p, this);
}

void TfrmZYSF_ZYPJHS_RBB000::BtnTSPrintClick()
{
    // The same footer as in BtnPrintClick, written out again; a change to the sums has to be made
    // in both places.
    printing::PrintGridSheet(footedGrid(DBGridEh1, S("票据张数"), {S("JJE000"), S("XPJJE0"), S("CE0000")},
                                        QString::number(m_model->rows().size()), S("JCZY00")),
                             titlePrefix() + S("门诊票据回收明细报表"), periodLine(period), reportFooter(cashier::reportui::today()), {}, {},
                             {}, this);
}

// ---- The use and cancellation sheet.

namespace {

report::TextFont sheetFont(const char* family, int pixels)
{
    report::TextFont f;
    f.family = S(family);
    // Converts pixels at 96 per inch to points at 72 per inch: 16 pixels give 12 points, 14 give
    // 10.5 and 13 give 9.75.
    f.pointSize = pixels * 72.0 / 96.0;
    return f;
}

} // namespace

TfrmMZSF_MZPJSYHXQK_print::TfrmMZSF_MZPJSYHXQK_print(const SheetGeometry& g)
{
    report::BandReport& r = report();
    r.documentName = S("门诊收费票据使用核销情况");
    // Paper size and the left and top margins come from the geometry passed in, while the right
    // and bottom margins are fixed at zero.
    r.paper = {g.widthMm, g.lengthMm};
    r.margins = {g.leftMm, g.topMm, 0, 0};
    report::Band& band = r.band(report::BandKind::Title);
    // Must enclose the lowest label: the list of voided numbers starts at 40.7 and is 24.1 high,
    // so it ends at 64.8 mm.
    band.heightMm = 77.5;
    // Places and widths are in millimetres, matched to the paper form, but the font size is in
    // pixels. The names are the keys that fillSheet uses later.
    const struct {
        const char* name;
        double left, top, width;
        int pixels;
    } fields[] = {{"qrlbTitle", 42.9, 0.8, 63.8, 16}, {"qrlbNY", 3.4, 10.8, 16.9, 14},   {"qrlbGC", 32.0, 10.8, 4.0, 14},
                  {"qrlbDC", 51.3, 10.8, 4.0, 14},    {"qrlbTZR", 84.4, 10.6, 11.4, 14}, {"qrlbQSH", 32.3, 20.6, 13.2, 14},
                  {"qrlbZZH", 65.9, 20.6, 13.2, 14},  {"qrlbSYS", 22.5, 30.2, 5.8, 14},  {"qrlbSYJE", 62.2, 30.2, 16.9, 14},
                  {"qrlbZFS", 22.2, 40.5, 5.8, 14}};
    // The height is one line of the font, turned from pixels to millimetres: 14 * 25.4 / 96 is
    // about 3.7 mm. The text starts empty and is set through setText.
    for (const auto& f : fields)
        band.addLabel(S(f.name), QRectF(f.left, f.top, f.width, f.pixels * 25.4 / 96.0), {}, sheetFont("宋体", f.pixels));
    // Takes the voided numbers, one per line, and therefore has its own height instead of that of
    // a single line.
    band.addLabel(S("qrrtZFS"), QRectF(62.2, 40.7, 26.5, 24.1), {}, sheetFont("Arial", 13));
}

void TfrmMZSF_MZPJSYHXQK_print::setText(const QString& label, const QString& text)
{
    // A name that matches no label is ignored, so a typing error leaves a blank on the sheet and
    // raises no error.
    if (report::TextElement* e = report().band(report::BandKind::Title).find(label))
        e->setText(text);
}

TfrmMZSF_MZPJSYHXQK::TfrmMZSF_MZPJSYHXQK(QWidget* parent) : QWidget(parent)
{
    setObjectName(S("frmMZSF_MZPJSYHXQK"));
    setWindowTitle(S("门诊收费票据使用核销情况"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(720, 420);
    ECbBox = new ui::TExpandComboBox(this);
    ECbBox->setObjectName(S("ECbBox"));
    edPJQZMC = reportEdit(this, "edPJQZMC");
    // Letters are allowed in these numbers, unlike in the invoice usage window, where the bounds
    // take digits only.
    edQSPJH = reportEdit(this, "edQSPJH", "[0-9A-Za-z]*");
    edZZPJH = reportEdit(this, "edZZPJH", "[0-9A-Za-z]*");
    edYear = reportEdit(this, "edYear");
    edYue = reportEdit(this, "edYue");
    Edit3 = reportEdit(this, "Edit3");
    Edit4 = reportEdit(this, "Edit4");
    edTZR = reportEdit(this, "edTZR");
    edPJSYS = reportEdit(this, "edPJSYS");
    edPJSYJE = reportEdit(this, "edPJSYJE");
    edPJZFS = reportEdit(this, "edPJZFS");
    // These four are filled by the program: the operator's name at the first show, the three
    // figures by the query.
    for (QLineEdit* e : {edTZR, edPJSYS, edPJSYJE, edPJZFS})
        e->setReadOnly(true);
    mPJZFHM = new QPlainTextEdit(this);
    mPJZFHM->setObjectName(S("mPJZFHM"));
    mPJZFHM->setReadOnly(true);
    btnQuery = reportButton(this, "btnQuery", "查询(&Q)");
    btnPrint = reportButton(this, "btnPrint", "打印(&P)");
    btnExit = reportButton(this, "btnExit", "退出(&X)");
    auto* title = new QLabel(S("门诊收费票据使用核销情况"), this);
    title->setObjectName(S("Panel1"));
    auto* g = new QGridLayout;
    g->addWidget(new QLabel(S("票据类型"), this), 0, 0);
    g->addWidget(ECbBox, 0, 1);
    g->addWidget(new QLabel(S("票据前缀"), this), 0, 2);
    g->addWidget(edPJQZMC, 0, 3);
    g->addWidget(edYear, 1, 0);
    g->addWidget(new QLabel(S("年"), this), 1, 1);
    g->addWidget(edYue, 1, 2);
    g->addWidget(new QLabel(S("月"), this), 1, 3);
    g->addWidget(new QLabel(S("共"), this), 2, 0);
    g->addWidget(Edit3, 2, 1);
    g->addWidget(new QLabel(S("册     第"), this), 2, 2);
    g->addWidget(Edit4, 2, 3);
    g->addWidget(new QLabel(S("册  填制人"), this), 2, 4);
    g->addWidget(edTZR, 2, 5);
    g->addWidget(new QLabel(S("收费票据起讫号"), this), 3, 0);
    g->addWidget(edQSPJH, 3, 1);
    g->addWidget(new QLabel(S("号  至"), this), 3, 2);
    g->addWidget(edZZPJH, 3, 3);
    g->addWidget(new QLabel(S("使  用"), this), 4, 0);
    g->addWidget(edPJSYS, 4, 1);
    g->addWidget(new QLabel(S("份  金  额"), this), 4, 2);
    g->addWidget(edPJSYJE, 4, 3);
    g->addWidget(new QLabel(S("作  废"), this), 5, 0);
    g->addWidget(edPJZFS, 5, 1);
    g->addWidget(new QLabel(S("份  号  码"), this), 5, 2);
    g->addWidget(mPJZFHM, 5, 3, 2, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {btnQuery, btnPrint, btnExit})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(g);
    layout->addLayout(buttons);
    // Enter leads through the fields typed by hand and ends on the query button; the read-only
    // results are left out.
    installEnterMoves(this, {{edYear, edYue}, {edYue, Edit3}, {Edit3, Edit4}, {Edit4, edQSPJH}, {edQSPJH, edZZPJH}, {edZZPJH, btnQuery}});
    connect(btnQuery, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnQueryClick(); }); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnPrintClick(); }); });
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    // The counts belong to the numbers they were queried for, so an edit to either number blocks
    // the print until the next successful query.
    for (QLineEdit* e : {edQSPJH, edZZPJH})
        connect(e, &QLineEdit::textChanged, this, [this] { btnPrint->setEnabled(false); });
    connect(ECbBox, &QComboBox::currentIndexChanged, this, [this] {
        edQSPJH->clear();
        edZZPJH->clear();
        // Needed besides the two clear calls: edits that are already empty send no textChanged,
        // and the print would then stay enabled after a change of type.
        btnPrint->setEnabled(false);
    });
}

void TfrmMZSF_MZPJSYHXQK::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    ui::guard(this, [this] {
        {
            // Filling the box changes its index, which would run the handler that clears the
            // numbers and disables the print. The inner braces end the block as soon as the box is
            // filled.
            const QSignalBlocker block(ECbBox);
            // Here the box carries the type's code as its value beside the name, because the query
            // filters by code and the sheet's title uses the name.
            widgets::fillCodes(*ECbBox, hisDb().query(S("SELECT PLBH00, PLMC00 FROM BM_PJLXB0 WHERE PLBH00 IN ('1', '7') ORDER BY PLBH00")),
                               "PLMC00", "PLBH00", {}, {});
        }
        edTZR->setText(session::gOperatorName);
        // Printing is open from the start, so a sheet can be made before a query; its count fields
        // are then blank.
        btnPrint->setEnabled(true);
        edYear->setFocus();
        // Reset first, so that a failed read leaves the default geometry and not a half-known one.
        m_geometry = {};
        // Caught here so that the user gets this message while the window stays usable; the name,
        // button and focus were already set above.
        try {
            m_geometry = sheetGeometry(hisDb());
        } catch (const std::exception&) {
            ui::message(this, S("错误"), S("参数设置错误，请与管理员联系!"), Icon::Critical);
        }
    });
}

void TfrmMZSF_MZPJSYHXQK::btnQueryClick()
{
    const QString first = edQSPJH->text().trimmed(), last = edZZPJH->text().trimmed();
    // Both ends of the run are required. The focus goes to the first one missing, so with both
    // empty it lands on the starting number.
    if (first.isEmpty() || last.isEmpty()) {
        ui::message(this, S("错误！"), S("请输入票据起讫号!"), Icon::Critical);
        (first.isEmpty() ? edQSPJH : edZZPJH)->setFocus();
        return;
    }
    // Filled by position: type code, prefix, first number, last number, with the three typed texts
    // trimmed.
    const SheetCounts c = sheetCounts(hisDb(), {ECbBox->currentValue(), edPJQZMC->text().trimmed(), first, last});
    edPJSYS->setText(c.usedCount);
    edPJSYJE->setText(c.usedAmount);
    // The count is the length of the list shown below it, so the number and the listed receipts
    // always agree. No voided receipts give "0" and an empty box.
    edPJZFS->setText(QString::number(c.voided.size()));
    mPJZFHM->setPlainText(c.voided.join(u'\n'));
    // Reached only after the counts were read; an error thrown before leaves the button as it was.
    btnPrint->setEnabled(true);
}

// Used by both SheetDocument and btnPrintClick, so the document and the preview carry the same
// texts. It reads the fields as they are now and does not query.
void TfrmMZSF_MZPJSYHXQK::fillSheet(TfrmMZSF_MZPJSYHXQK_print& form) const
{
    form.setText(S("qrlbTitle"), session::gHospitalFullName + ECbBox->currentText() + S("使用核销情况"));
    // Year "2024" and month "5" give "2024年5月". Empty fields are not refused and leave just the
    // two characters.
    form.setText(S("qrlbNY"), edYear->text().trimmed() + S("年") + edYue->text().trimmed() + S("月"));
    form.setText(S("qrlbGC"), Edit3->text().trimmed());
    form.setText(S("qrlbDC"), Edit4->text().trimmed());
    // Taken from the session, the same source that filled edTZR at the first show.
    form.setText(S("qrlbTZR"), session::gOperatorName);
    form.setText(S("qrlbQSH"), edQSPJH->text());
    form.setText(S("qrlbZZH"), edZZPJH->text());
    form.setText(S("qrlbSYS"), edPJSYS->text());
    form.setText(S("qrlbSYJE"), edPJSYJE->text());
    form.setText(S("qrlbZFS"), edPJZFS->text());
    form.setText(S("qrrtZFS"), mPJZFHM->toPlainText());
}

report::Document TfrmMZSF_MZPJSYHXQK::SheetDocument() const
{
    // Uses a form of its own, so no window state changes and the method can stay const.
    TfrmMZSF_MZPJSYHXQK_print form(m_geometry);
    fillSheet(form);
    return form.prepare();
}

void TfrmMZSF_MZPJSYHXQK::btnPrintClick()
{
    // Each print starts from a new form with the geometry read at the first show, so no text of an
    // earlier sheet can remain.
    TfrmMZSF_MZPJSYHXQK_print form(m_geometry);
    fillSheet(form);
    form.preview(this);
}

} // namespace his::receipts
