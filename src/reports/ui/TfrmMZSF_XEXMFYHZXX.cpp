/*
 * Shows the handovers of quota-item charges, with a summary tab and a detail tab for the selected
 * one, and prints or exports them. Queries and changes go through m_engine; the window keeps rows
 * only for display. loadHandovers fills the list, selects a row and calls dsJJYWHDataChange, which
 * reloads both tabs and sets the buttons; building, refetching and cancelling each end in
 * loadHandovers. The selected row's JJYWH is the key for the engine calls, printing and export.
 * The print class lays out its bands in its constructor and needs its rows and label texts before
 * the preview.
 */
#include "TfrmMZSF_XEXMFYHZXX.h"

#include "common/engine/MoneyConversions.h"
#include "platform/db/Connection.h"
#include "platform/report/Format.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/ChosenColumns.h"
#include "printing/ui/GridData.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "printing/ui/Widgets.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "session/LoginDepartment.h"
#include "widgets/ui/Messages.h"
#include "templates/ui/TemplatePrinting.h"

#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace his::reports {

namespace {

const QString Amount = QStringLiteral("#,##0.00");

// One grid column: field picks the result column, title heads it, and the position in the list is
// the position on screen.
struct ShownColumn {
    const char* field;
    const char* title;
    int width;   // 0: as it fits
    bool amount = false;
    bool hidden = false;
};

// A list of chosen result columns in the given order; amounts shown "#,##0.00".
class ShownRowsModel : public printing::ResultSetModel {
public:
    using printing::ResultSetModel::ResultSetModel;
    // One flag per shown column, by position, set by showRows. A column past its end gets the base
    // display, so the empty vector of a new model is valid.
    std::vector<bool> amounts;
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Only the display text of flagged columns is replaced; other roles go to the base model.
        // A null amount shows as blank, not as 0.00.
        if (role == Qt::DisplayRole && index.isValid() && size_t(index.column()) < amounts.size() && amounts[size_t(index.column())]) {
            const db::Value v = rows()[index.row()].at(index.column());
            return v.isNull() ? QString() : report::formatValue(v, Amount);
        }
        return printing::ResultSetModel::data(index, role);
    }
};

void showRows(QTableView* grid, const db::ResultSet& rows, const std::vector<ShownColumn>& columns)
{
    QStringList fields, titles;
    std::vector<bool> amounts;
    for (const ShownColumn& c : columns) {
        fields << QString::fromUtf8(c.field);
        titles << QString::fromUtf8(c.title);
        amounts.push_back(c.amount);
    }
    // The cast is unchecked: a grid passed in here must come from listGrid, which gives it a
    // ShownRowsModel.
    auto* model = static_cast<ShownRowsModel*>(grid->model());
    // The flags go in before the rows, so a view that reads the model while setRows runs already
    // finds them.
    model->amounts = amounts;
    model->setRows(printing::chosenColumns(rows, fields), titles);
    for (int i = 0; i < int(columns.size()); ++i) {
        grid->setColumnHidden(i, columns[size_t(i)].hidden);
        // Fitting to the contents measures the rows just set, so the widths have to follow
        // setRows.
        if (columns[size_t(i)].width > 0)
            grid->setColumnWidth(i, columns[size_t(i)].width);
        else
            grid->resizeColumnToContents(i);
    }
}

// currentNumber and currentCutOff read JJYWH and JJJZRQ back from this list's rows, so both must
// stay among its columns even if one is hidden.
const std::vector<ShownColumn> ListColumns{
    {"JJYWH", "交接业务号", 85}, {"JJQSRQ", "交接起始日期", 0, false, true}, {"JJJZRQ", "交接截止日期", 105}};
// The declaration form prints the same engine summary through FormColumns, so a renamed result
// field has to be changed in both lists.
const std::vector<ShownColumn> SummaryColumns{
    {"BZMC00", "类别", 97},         {"ZZRC", "在职人次", 39},          {"ZZYLFYZE", "在职发生医疗费总额", 75, true},
    {"ZZZFJE", "在职自费金额", 63, true}, {"ZZTCJZJE", "在职门特限额记账金额", 72, true}, {"TXRC", "退休人次", 41},
    {"TXYLFYZE", "退休发生医疗费总额", 71, true}, {"TXZFJE", "退休自费金额", 55, true}, {"TXTCJZJE", "退休门特限额记账金额", 73, true},
    {"ZRC", "总人次", 52},          {"SQJJBFJE", "申报拨付金额", 72, true}, {"JJYWH", "交接业务号", 42}};
// "自付金额" and "基本统筹金额" each over its own amount.
const std::vector<ShownColumn> DetailColumns{
    {"XH", "序号", 37},        {"ZGXM", "姓名", 55},          {"SFZHM", "身份证号码", 90}, {"ZGLBMC", "人员类别", 0},
    {"BZDM", "病种", 107},     {"SDYWH", "结算序号", 61},     {"JZRQ", "结算日期", 0},     {"JZJLH", "就医登记号", 70},
    {"YLFZE", "医疗费总额", 87, true}, {"ZFJE", "自付金额", 79, true}, {"TCJZJE", "基本统筹金额", 105, true},
    {"JJYWH", "交接业务号", 53}};

// The model belongs to the parent widget. All three grids are made here, which is what lets
// showRows cast their models.
QTableView* listGrid(QWidget* parent, const char* name)
{
    auto* model = new ShownRowsModel(parent);
    return printing::rowList(parent, name, model);
}

// The declaration form's columns across the band (millimetres): 类别, the employed and the
// retired groups of four, 合计人次, 申请拨付金额, 备注.
struct FormColumn {
    const char* field;
    double width;
    bool amount;
};
// The widths add up to 190 mm, the full width of the bands. Their running sums 22, 81, 140, 152
// and 170 are also the header's vertical lines, so a changed width has to be carried into the
// header's coordinates.
const FormColumn FormColumns[] = {{"BZMC00", 22, false},  {"ZZRC", 10, false},   {"ZZYLFYZE", 17, true}, {"ZZZFJE", 15, true},
                                  {"ZZTCJZJE", 17, true}, {"TXRC", 10, false},   {"TXYLFYZE", 17, true}, {"TXZFJE", 15, true},
                                  {"TXTCJZJE", 17, true}, {"ZRC", 12, false},    {"SQJJBFJE", 18, true}, {"BZ", 20, false}};

} // namespace

// Builds the fixed layout only. Labels created with an empty text are found again by name in fill,
// so the names must agree in both places.
TfrmMZSF_XEXMFYHZXX_print::TfrmMZSF_XEXMFYHZXX_print()
{
    report::BandReport& r = report();
    r.documentName = QuotaDeclarationTitle;
    r.paper = report::Paper{210.08, 296.86, QPageLayout::Portrait};
    r.margins = report::Margins{10, 5, 9, 5};
    const Qt::Alignment centre = Qt::AlignCenter;
    report::TextFont titleFont;
    titleFont.pointSize = 14;
    titleFont.bold = true;

    report::Band& title = r.band(report::BandKind::Title);
    title.heightMm = 24;
    title.addLabel(QStringLiteral("qrlbTitle"), QRectF(0, 0, 190, 8), QuotaDeclarationTitle, titleFont, centre);
    title.addLabel(QStringLiteral("qrlbNY"), QRectF(0, 9, 190, 5), {}, {}, centre);
    title.addLabel(QStringLiteral("qrlbHOSNAME"), QRectF(0, 17, 100, 5), {});
    title.addLabel(QStringLiteral("qrlbJJYWH"), QRectF(100, 17, 60, 5), {});
    title.addLabel(QStringLiteral("qrlbDW"), QRectF(160, 17, 30, 5), QStringLiteral("单位：元"), {}, Qt::AlignRight | Qt::AlignTop);

    // Two levels: 申报数 over 在职 and 退休, each over its four columns.
    report::Band& head = r.band(report::BandKind::ColumnHeader);
    head.heightMm = 24;
    head.addBox(QRectF(0, 0, 190, 24));
    double x = 0;
    // Captions a column that spans the full 24 mm of the header. One line sits at 9 to 15 mm; two
    // lines take 6 to 12 and 12 to 18 mm, so either way the text is centred in height. The second
    // label gets the suffix "2" to keep its name distinct.
    const auto whole = [&head](const char* name, double left, double width, const QString& line1, const QString& line2) {
        head.addLabel(QString::fromUtf8(name), QRectF(left, line2.isEmpty() ? 9 : 6, width, 6), line1, {}, Qt::AlignCenter);
        if (!line2.isEmpty())
            head.addLabel(QString::fromUtf8(name) + QStringLiteral("2"), QRectF(left, 12, width, 6), line2, {}, Qt::AlignCenter);
    };
    whole("qrlbLB", 0, 22, QStringLiteral("类别"), {});
    head.addLine(QPointF(22, 0), QPointF(22, 24));
    head.addLabel(QStringLiteral("qrlbSBS"), QRectF(22, 0, 118, 6), QStringLiteral("申                   报                        数"), {},
                  centre);
    head.addLine(QPointF(22, 6), QPointF(140, 6));
    head.addLabel(QStringLiteral("qrlbZZ"), QRectF(22, 6, 59, 6), QStringLiteral("在       职"), {}, centre);
    head.addLabel(QStringLiteral("qrlbTX"), QRectF(81, 6, 59, 6), QStringLiteral("退      休"), {}, centre);
    head.addLine(QPointF(81, 6), QPointF(81, 24));
    head.addLine(QPointF(22, 12), QPointF(140, 12));
    // x runs on through both groups: 22, 32, 49, 64, 81 for the first, then 91, 108, 123, 140 for
    // the second. These are the edges of the detail columns below.
    x = 22;
    for (const char* group : {"ZZ", "TX"}) {
        const std::pair<QString, QString> captions[] = {{QStringLiteral("人次"), {}},
                                                        {QStringLiteral("发生医疗"), QStringLiteral("费用总额")},
                                                        {QStringLiteral("自费金额"), {}},
                                                        {QStringLiteral("门诊限额"), QStringLiteral("记帐项目")}};
        // Must equal the widths of the matching entries in FormColumns; they add up to 59, the
        // width of each group's heading.
        const double widths[] = {10, 17, 15, 17};
        for (int i = 0; i < 4; ++i) {
            const QString name = QStringLiteral("qrlb%1%2").arg(QLatin1String(group)).arg(i + 1);
            head.addLabel(name, QRectF(x, 12, widths[i], 6), captions[i].first, {}, centre);
            if (!captions[i].second.isEmpty())
                head.addLabel(name + QStringLiteral("B"), QRectF(x, 18, widths[i], 6), captions[i].second, {}, centre);
            x += widths[i];
            // No line after the fourth column: the group edges at 81 and 140 are drawn separately,
            // because they start higher up than these inner lines.
            if (i < 3)
                head.addLine(QPointF(x, 12), QPointF(x, 24));
        }
    }
    head.addLine(QPointF(140, 0), QPointF(140, 24));
    whole("qrlbHJRC", 140, 12, QStringLiteral("合计"), QStringLiteral("人次"));
    head.addLine(QPointF(152, 0), QPointF(152, 24));
    whole("qrlbSQBF", 152, 18, QStringLiteral("申请拨付"), QStringLiteral("金额"));
    head.addLine(QPointF(170, 0), QPointF(170, 24));
    whole("qrlbBZ", 170, 20, QStringLiteral("备注"), {});

    report::Band& detail = r.band(report::BandKind::Detail);
    detail.heightMm = 6;
    x = 0;
    for (const FormColumn& c : FormColumns) {
        const QString field = QString::fromUtf8(c.field);
        // The text is inset by half a millimetre on each side to stay clear of the rules. Amounts
        // are right-aligned so the decimals line up; counts and texts are centred and get no
        // number format.
        detail.addField(field, QRectF(x + 0.5, 0.5, c.width - 1, 5), field, c.amount ? Amount : QString(), {},
                        (c.amount ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignVCenter);
        // Each cell draws its left rule only; the right edge at 190 and the bottom rule follow
        // after the loop. The top rule comes from the row above or from the header box.
        detail.addLine(QPointF(x, 0), QPointF(x, 6));
        x += c.width;
    }
    detail.addLine(QPointF(190, 0), QPointF(190, 6));
    detail.addLine(QPointF(0, 6), QPointF(190, 6));

    report::Band& summary = r.band(report::BandKind::Summary);
    summary.heightMm = 34;
    // This label, the date and the preparer are set by fill; the two signature captions beside
    // them stay as they are for signing by hand.
    summary.addLabel(QStringLiteral("qrlbDXHJJE"), QRectF(0, 2, 190, 5), {});
    summary.addLabel(QStringLiteral("qrlbZBRQ"), QRectF(0, 10, 50, 5), {});
    summary.addLabel(QStringLiteral("qrlbZBR"), QRectF(50, 10, 45, 5), {});
    summary.addLabel(QStringLiteral("qrlbFHR"), QRectF(95, 10, 45, 5), QStringLiteral("复核人："));
    summary.addLabel(QStringLiteral("qrlbDWFZR"), QRectF(140, 10, 50, 5), QStringLiteral("单位负责人："));
    // The notes close the last page.
    summary.addLabel(QStringLiteral("qrlbZ1"), QRectF(0, 22, 190, 5), QStringLiteral("注：1、此表由医院电脑系统打印"));
    summary.addLabel(QStringLiteral("qrlbZ2"), QRectF(0, 27, 190, 5),
                     QStringLiteral("    2、此表一式三份。医院财务科、医保中心监督检查科、计划财务科各一份。"));
}

// Writes the labels that depend on the handover; the rows are given separately through setRows, in
// either order.
void TfrmMZSF_XEXMFYHZXX_print::fill(const QString& cutOff, const QString& hospital, const QString& number, Money applied,
                                     const QDate& today, const QString& operatorName)
{
    label(QStringLiteral("qrlbHOSNAME")).setText(QStringLiteral("定点医疗机构名称:（盖章） ") + hospital);
    // Shows the cut-off as year and month; toInt drops the leading zero, so "20240305" becomes
    // 2024年3月. The day is not printed.
    label(QStringLiteral("qrlbNY")).setText(cutOff.left(4) + QStringLiteral("年") + QString::number(cutOff.mid(4, 2).toInt()) +
                                            QStringLiteral("月"));
    label(QStringLiteral("qrlbJJYWH")).setText(QStringLiteral("交接业务号：") + number);
    // The amount is converted without its sign and the sign is written in front: -12.50 gives 负
    // followed by the capitals for 12.50. If the conversion yields nothing, the capitals stay
    // blank.
    const Money shown = applied < Money() ? -applied : applied;
    label(QStringLiteral("qrlbDXHJJE"))
        .setText(QStringLiteral("申请拨付金额合计（大写）：") + (applied < Money() ? QStringLiteral("负") : QString()) +
                 common::MoneyToChinese(shown).value_or(QString()));
    label(QStringLiteral("qrlbZBRQ")).setText(QStringLiteral("制表日期：") + today.toString(QStringLiteral("yyyy年MM月dd日")));
    label(QStringLiteral("qrlbZBR")).setText(QStringLiteral("制表人：") + operatorName);
}

// The engine holds a reference to *m_ask, so m_ask must stay declared before m_engine in the
// class: it is then built first and destroyed last.
TfrmMZSF_XEXMFYHZXX::TfrmMZSF_XEXMFYHZXX(QWidget* parent)
    : QWidget(parent), m_ask(std::make_unique<ui::DialogAsk>(this)),
      m_engine(std::make_unique<QuotaHandover>(hisDb(), *m_ask, session::gOperatorId))
{
    setObjectName(QStringLiteral("frmMZSF_XEXMFYHZXX"));
    setWindowTitle(QStringLiteral("限额项目费用汇总信息"));
    // Closing deletes the window, so it has to be created with new and callers must not use the
    // pointer after a close.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* group = new QGroupBox(QStringLiteral("交接业务信息"), this);
    group->setFixedHeight(157);
    dbgrd1 = listGrid(group, "dbgrd1");
    // m_list, m_summary and m_detail are plain views of the grids' own models; nothing here
    // deletes them.
    m_list = static_cast<printing::ResultSetModel*>(dbgrd1->model());
    btn2201 = printing::namedButton(group, "btn2201", "生成新费用汇总统计");
    btnCXJJYWH = printing::namedButton(group, "btnCXJJYWH", "取消费用汇总统计");
    btnSBBMXB = printing::namedButton(group, "btnSBBMXB", "重新取得限额项目费用汇总及明细信息");
    btnPrint = printing::namedButton(group, "btnPrint", "打印汇总表或明细表");
    btnTSDY = printing::namedButton(group, "btnTSDY", "导出汇总表或明细表");
    btnClose = printing::namedButton(group, "btnClose", "退出");
    auto* buttons = new QGridLayout;
    buttons->addWidget(btn2201, 0, 0);
    buttons->addWidget(btnCXJJYWH, 0, 1);
    buttons->addWidget(btnSBBMXB, 1, 0, 1, 2);
    buttons->addWidget(btnPrint, 2, 0);
    buttons->addWidget(btnTSDY, 2, 1);
    buttons->addWidget(btnClose, 3, 1);
    auto* top = new QHBoxLayout(group);
    top->addWidget(dbgrd1, 1);
    top->addLayout(buttons);

    pgc1 = new QTabWidget(this);
    pgc1->setObjectName(QStringLiteral("pgc1"));
    dbgrdSBB = listGrid(pgc1, "dbgrdSBB");
    dbgrdMXB = listGrid(pgc1, "dbgrdMXB");
    m_summary = static_cast<printing::ResultSetModel*>(dbgrdSBB->model());
    m_detail = static_cast<printing::ResultSetModel*>(dbgrdMXB->model());
    pgc1->addTab(dbgrdSBB, QStringLiteral("医疗费用申报表"));
    pgc1->addTab(dbgrdMXB, QStringLiteral("医疗费用明细表"));
    statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("StatusBar1"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(pgc1, 1);
    layout->addWidget(statusBar);

    // The slots are public and can be called directly; only the clicks add ui::guard around them.
    connect(btn2201, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btn2201Click(); }); });
    connect(btnCXJJYWH, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnCXJJYWHClick(); }); });
    connect(btnSBBMXB, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnSBBMXBClick(); }); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnPrintClick(); }); });
    connect(btnTSDY, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnTSDYClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
    // These three need a selected handover; dsJJYWHDataChange enables them once the list has rows.
    for (QPushButton* b : {btnCXJJYWH, btnSBBMXB, btnPrint})
        b->setEnabled(false);
}

// Defined here because the header only forward-declares DialogAsk, and unique_ptr needs the
// complete type to delete it.
TfrmMZSF_XEXMFYHZXX::~TfrmMZSF_XEXMFYHZXX() = default;

void TfrmMZSF_XEXMFYHZXX::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the window reappears, but the data is loaded for the first
    // one only. The flag is set before loading, so a failed load is not repeated by a later show.
    if (m_shown)
        return;
    m_shown = true;
    pgc1->setCurrentIndex(0);
    ui::guard(this, [this] {
        loadHandovers();
        // A handover a stopped run asked of the centre is told now.
        if (m_engine->reviewOpenRequests())
            loadHandovers();
    });
}

QString TfrmMZSF_XEXMFYHZXX::currentNumber() const
{
    // row() is -1 when nothing is selected, so both bounds are tested before the rows are indexed.
    const int row = dbgrd1->currentIndex().row();
    return row >= 0 && row < m_list->rows().size() ? m_list->rows()[row].str(u"JJYWH") : QString();
}

QString TfrmMZSF_XEXMFYHZXX::currentCutOff() const
{
    const int row = dbgrd1->currentIndex().row();
    return row >= 0 && row < m_list->rows().size() ? m_list->rows()[row].str(u"JJJZRQ") : QString();
}

void TfrmMZSF_XEXMFYHZXX::loadHandovers(const QString& keep)
{
    // Filling the list and selecting a row would otherwise call dsJJYWHDataChange midway, perhaps
    // with the old selection. Dropping the connection also stops every reload from adding one
    // more.
    disconnect(dbgrd1->selectionModel(), nullptr, this, nullptr);
    showRows(dbgrd1, m_engine->handovers(), ListColumns);
    // The first row is the fallback when keep is empty or no longer in the list, as after a
    // cancelled handover has gone.
    int row = 0;
    for (int i = 0; i < m_list->rows().size(); ++i)
        if (!keep.isEmpty() && m_list->rows()[i].str(u"JJYWH") == keep)
            row = i;
    if (m_list->rows().size() > 0)
        dbgrd1->setCurrentIndex(m_list->index(row, 0));
    // Connected only after the row is set, so the selection above raises no call; the direct call
    // below then loads the tabs exactly once, also for an empty list.
    connect(dbgrd1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ui::guard(this, [this] { dsJJYWHDataChange(); }); });
    dsJJYWHDataChange();
}

void TfrmMZSF_XEXMFYHZXX::dsJJYWHDataChange()
{
    // Without rows the number is empty, the buttons go off and the status text is cleared. Both
    // tabs are still reloaded, so they do not keep the rows of an earlier handover.
    const bool any = m_list->rows().size() > 0;
    for (QPushButton* b : {btnPrint, btnSBBMXB, btnCXJJYWH})
        b->setEnabled(any);
    const QString number = currentNumber();
    showRows(dbgrdSBB, m_engine->summary(number), SummaryColumns);
    showRows(dbgrdMXB, m_engine->detail(number), DetailColumns);
    statusBar->showMessage(any ? QStringLiteral("交接业务号：") + number : QString());
}

void TfrmMZSF_XEXMFYHZXX::btn2201Click()
{
    // Comes before the date question, so the user is not asked for a date when the bridge cannot
    // be used.
    if (!m_engine->prepareBridge())
        return;
    QString cutOff;
    // The server's date is the default, so a wrong workstation clock has no effect. Cancelling or
    // emptying the input ends here, before anything is built.
    if (!widgets::InputTextWithDefault(QStringLiteral("请输入统计截止日期(yyyymmdd)"), hisDb().serverNow().date().toString(QStringLiteral("yyyyMMdd")),
                                     cutOff) ||
        cutOff.isEmpty())
        return;
    const QString number = m_engine->build(cutOff);
    // Selects the handover just built; if build returned an empty number, the list opens on its
    // first row.
    loadHandovers(number);
}

void TfrmMZSF_XEXMFYHZXX::btnSBBMXBClick()
{
    const QString number = currentNumber();
    if (number.isEmpty())
        return;
    m_engine->refetch(number);
    // Reloading with the same number keeps the selection and brings the refetched rows into both
    // tabs.
    loadHandovers(number);
}

void TfrmMZSF_XEXMFYHZXX::btnCXJJYWHClick()
{
    const QString number = currentNumber();
    if (number.isEmpty())
        return;
    m_engine->cancel(number);
    loadHandovers(number);
}

// Returns a finished form without showing it; the caller owns it. The number is read once, so the
// rows, the labels and the total all belong to the same handover.
std::unique_ptr<TfrmMZSF_XEXMFYHZXX_print> TfrmMZSF_XEXMFYHZXX::declarationForm()
{
    const QString number = currentNumber();
    auto form = std::make_unique<TfrmMZSF_XEXMFYHZXX_print>();
    // The summary is queried again instead of being taken from the grid, because the form also
    // prints columns the grid does not list, such as BZ.
    form->setRows(std::make_shared<report::ResultSetRows>(m_engine->summary(number)));
    form->fill(currentCutOff(), session::gDeptHospitalFullName, number, m_engine->amountApplied(number), hisDb().serverNow().date(),
               session::gOperatorName);
    return form;
}

void TfrmMZSF_XEXMFYHZXX::btnPrintClick()
{
    const QString number = currentNumber();
    if (number.isEmpty())
        return;
    // Tab 1 is the detail list, printed through a template with the handover as master and its
    // lines as detail; tab 0 gives the built-in declaration form.
    if (pgc1->currentIndex() == 1) {
        templates::PrintTemplateMasterDetailCopy(QStringLiteral("SELECT * FROM VW_SF_PYJJXX WHERE JJYWH = :jjywh"),
                                                 {{QStringLiteral("jjywh"), number}}, QuotaHandover::detailSql(),
                                                 QuotaHandover::detailParams(number), QStringLiteral("0"),
                                                 session::chargeParameters.lists.quotaItemReportTemplate, this);
        return;
    }
    // The temporary form lives until the end of this statement, so it exists for the whole preview
    // call and is destroyed after it.
    declarationForm()->preview(this);
}

void TfrmMZSF_XEXMFYHZXX::btnTSDYClick()
{
    // The visible tab decides both the grid and the title, so the two choices must stay in step.
    const bool detail = pgc1->currentIndex() == 1;
    const QString today = hisDb().serverNow().date().toString(QStringLiteral("yyyy-MM-dd"));
    printing::PrintGridSheet(printing::sourceOf(detail ? *dbgrdMXB : *dbgrdSBB), detail ? QuotaDetailTitle : QuotaDeclarationTitle,
                             QStringLiteral("定点医疗机构名称：") + session::gDeptHospitalFullName + QStringLiteral("  交接业务号:") +
                                 currentNumber() + QStringLiteral("   单位：元"),
                             QStringLiteral("制表日期:") + today + QStringLiteral("     复核人:          单位负责人:          "), {}, {}, {},
                             this);
}

} // namespace his::reports
