/*
 * Builds two query windows over the hospital database: one lists stock-taking lines and sends them
 * to the insurer or reverses them, the other lists and prints the insurance exchange log. In both,
 * a query reads the filter widgets, copies the engine's rows into a result set in a set column
 * order and hands it to the grid's model with titles matched by position. In the stock-taking
 * window the tab index picks unsent or sent lines, and with them the date label, the columns, the
 * button caption and the direction of the exchange. Sending depends on an earlier query, because
 * it takes its date from the grid's current row.
 */
#include "StockTakingWindow.h"

#include "cards/engine/HospitalCardChecks.h"
#include "cards/ui/CardNoEntry.h"
#include "interfaces/engine/InsuranceExchange.h"
#include "interfaces/ui/TfrmMZSF_Splash.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printing/ui/GridData.h"
#include "printing/ui/Widgets.h"
#include "printing/ui/TfrmPrintGrid.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"
#include "settings/engine/ChangeLogs.h"
#include "settings/engine/StockTakingExchange.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace his::settings {

namespace {

// The name is read as Latin-1 and the caption as UTF-8, so Chinese text belongs in the caption
// alone. With autoDefault off, Enter in a field does not press the button when the window is
// placed inside a dialog.
QPushButton* stockButton(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Combo boxes and tabs are filled before their signals are connected, so filling them starts no
// query. The grid therefore stays empty until the user presses the query button or changes a combo
// or the tab.
TFrmmzsf_YPPDFS::TFrmmzsf_YPPDFS(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Frmmzsf_YPPDFS"));
    setWindowTitle(QStringLiteral("药品盘点医保发送查询"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    // The default day comes from the database server, so a wrong workstation clock does not shift
    // the filter.
    const QDate today = hisDb().serverNow().date();
    StartDate = new QDateEdit(today, this);
    StartDate->setObjectName(QStringLiteral("StartDate"));
    EndDate = new QDateEdit(today, this);
    EndDate->setObjectName(QStringLiteral("EndDate"));
    for (QDateEdit* d : {StartDate, EndDate})
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    auto* dateLabel = new QLabel(QStringLiteral("盘点日期"), this);
    row->addWidget(dateLabel);
    row->addWidget(StartDate);
    row->addWidget(new QLabel(QStringLiteral("至"), this));
    row->addWidget(EndDate);
    edBMMC00 = new QComboBox(this);
    edBMMC00->setObjectName(QStringLiteral("edBMMC00"));
    // The entry for all pharmacies carries -1 where the others carry their BMBH00. Being added
    // first, it is also the initial selection.
    edBMMC00->addItem(QStringLiteral("全部"), qint64(-1));
    for (const db::Row& r : hisDb().query(QStringLiteral("SELECT BMMC00, BMBH00 FROM BM_BMBM00 WHERE BMXZ00 = '2' AND FLAG00 = '1' ORDER BY BMBH00")))
        edBMMC00->addItem(r.str(u"BMMC00"), r.integer(u"BMBH00"));
    edybzxmc = new QComboBox(this);
    edybzxmc->setObjectName(QStringLiteral("edybzxmc"));
    // YBLB00 = YBZXLB keeps only the rows whose class code equals their own centre code. The item
    // data stays text here, while the pharmacy combo holds numbers.
    for (const db::Row& r : hisDb().query(QStringLiteral("SELECT YBMC00, YBZXLB FROM IC_YBBRLB WHERE YBLB00 <> '0' AND FBBH00 = 3 "
                                                         "AND YBLB00 = YBZXLB ORDER BY YBLB00")))
        edybzxmc->addItem(r.str(u"YBMC00"), r.str(u"YBZXLB"));
    row->addWidget(new QLabel(QStringLiteral("药房名称"), this));
    row->addWidget(edBMMC00);
    row->addWidget(new QLabel(QStringLiteral("医保中心"), this));
    row->addWidget(edybzxmc);
    auto* query = stockButton(this, "BtnQuery", "查询");
    Bt_fs = stockButton(this, "Bt_fs", "医保发送");
    auto* exit = stockButton(this, "BtnExit", "退出");
    row->addWidget(query);
    row->addWidget(Bt_fs);
    row->addWidget(exit);
    layout->addLayout(row);
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    m_tabs->addTab(QStringLiteral("未发送记录"));
    m_tabs->addTab(QStringLiteral("已发送记录"));
    layout->addWidget(m_tabs);
    m_model = new printing::ResultSetModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(m_grid, 1);
    // Shared by the query button, both combos and the tab bar. The date fields are not connected
    // to it, so a changed date takes effect with the next query.
    auto requery = [this] { ui::guard(this, [this] { QueryClick(); }); };
    connect(query, &QPushButton::clicked, this, requery);
    connect(edBMMC00, &QComboBox::currentIndexChanged, this, requery);
    connect(edybzxmc, &QComboBox::currentIndexChanged, this, requery);
    // The label changes before the query runs, so it already fits the chosen tab if the query
    // fails.
    connect(m_tabs, &QTabBar::currentChanged, this, [this, dateLabel, requery] {
        dateLabel->setText(m_tabs->currentIndex() == 0 ? QStringLiteral("盘点日期") : QStringLiteral("发送日期"));
        requery();
    });
    connect(Bt_fs, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { Bt_fsClick(); }); });
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    // Without queried rows there is no current row to take a date from; QueryClick enables the
    // button once rows have arrived.
    Bt_fs->setEnabled(false);
    // While this window lives, the wheel moves any grid's current row.
    new printing::GridWheelRows(this);
}

qint64 TFrmmzsf_YPPDFS::pharmacy() const
{
    return edBMMC00->currentData().toLongLong();
}

// Reloads the grid for the current tab and filter. The columns and titles lists are built side by
// side and must stay equal in length and order: 12 entries for unsent lines, 13 for sent ones,
// where the send time is inserted as the fourth.
void TFrmmzsf_YPPDFS::QueryClick()
{
    const bool sent = m_tabs->currentIndex() == 1;
    StockTakingFilter f{StartDate->date(), EndDate->date(), pharmacy(), edybzxmc->currentData().toString(), sent};
    const db::ResultSet rows = StockTakingLines(hisDb(), f);
    QStringList columns{QStringLiteral("FSZT00"), QStringLiteral("YFMC00"), QStringLiteral("PDRQ00")};
    QStringList titles{QStringLiteral("发送状态"), QStringLiteral("药房名称"), QStringLiteral("盘点日期")};
    if (sent) {
        columns << QStringLiteral("YBFSSJ");
        titles << QStringLiteral("发送日期");
    }
    // PDRQ00 is in the list twice: as the visible third column and again as the last one, which is
    // hidden below. Bt_fsClick reads the last column, so a new column has to go in before it.
    columns << QStringLiteral("YPBM00") << QStringLiteral("YPMC00") << QStringLiteral("YPGG00") << QStringLiteral("PDDW00")
            << QStringLiteral("YPLSJ0") << QStringLiteral("PDSL00") << QStringLiteral("KCSL00") << QStringLiteral("BZ0000")
            << QStringLiteral("PDRQ00");
    titles << QStringLiteral("药品编码") << QStringLiteral("药品名称") << QStringLiteral("规格") << QStringLiteral("单位")
           << QStringLiteral("零售价") << (sent ? QStringLiteral("实际盘存数量") : QStringLiteral("账面数量"))
           << (sent ? QStringLiteral("实际库存数量") : QStringLiteral("库存数量")) << QStringLiteral("备注") << QString();
    // Values are appended by position, so they are fetched in the order of the columns list and
    // not in that of the engine's query.
    db::ResultSet shown(columns);
    for (const db::Row& r : rows) {
        std::vector<db::Value> values;
        for (const QString& c : columns)
            values.push_back(r.value(c));
        shown.append(std::move(values));
    }
    // Must be taken before shown is moved into the model, because its content cannot be relied on
    // afterwards.
    const bool any = !shown.empty();
    m_model->setRows(std::move(shown), titles);
    // Hides the second PDRQ00, index 11 for unsent lines and 12 for sent ones. The model has to
    // hold the new rows first, or the index would refer to the previous column set.
    m_grid->setColumnHidden(int(columns.size()) - 1, true);
    // Making the first row current gives Bt_fsClick a date even if the user never clicks in the
    // grid.
    if (any)
        m_grid->setCurrentIndex(m_model->index(0, 0));
    Bt_fs->setText(sent ? QStringLiteral("医保冲销") : QStringLiteral("医保发送"));
    Bt_fs->setEnabled(any);
}

// Sends or reverses by stock-taking date. Of the current row only the date is used; pharmacy and
// insurance centre come from the combo boxes, and the tab decides the direction.
void TFrmmzsf_YPPDFS::Bt_fsClick()
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return;
    // The last column is the hidden PDRQ00, whatever the tab: with 13 columns for sent lines this
    // gives index 12.
    const int dateColumn = m_model->columnCount() - 1;
    const QString date = m_model->index(current.row(), dateColumn).data().toString();
    const bool reverse = m_tabs->currentIndex() == 1;
    ui::DialogAsk ask(this);
    // Eight digits without separators, unlike the format the date fields display.
    const QString today = hisDb().serverNow().toString(QStringLiteral("yyyyMMdd"));
    // The engine reaches the insurance client through two callbacks: the first writes the request
    // lines into the configured exchange folder, the second waits for the answer with this window
    // as parent. The second yields true only for mrOk, so a cancelled wait is reported as false.
    // Kind and timer both follow from reverse and have to agree.
    ExchangeStockTaking(
        hisDb(), ask, reverse ? StockTakingKind::Reverse : StockTakingKind::Send, date, pharmacy(), edybzxmc->currentData().toString(),
        today, [&](const QStringList& lines) { return interfaces::SaveInsuranceRequest(ask, lines, session::loginIni.insuranceClient.exchangeDir); },
        [&] {
            interfaces::InsuranceReply reply;
            return interfaces::WaitForInsuranceReply(reverse ? interfaces::SplashTimer::Timer_YFPDcx : interfaces::SplashTimer::Timer_YFPD,
                                                     reply, this) == interfaces::mrOk;
        });
    // Queries again whether or not the exchange succeeded, so the grid and the button follow the
    // stored state.
    QueryClick();
}

} // namespace his::settings

namespace his::settings {

// Sets the period to the whole current day by the server's clock, 00:00:00 to 23:59:59. No query
// runs here; the grid fills when the user queries or reads a card.
TFrmMZSF_YBJKRZ::TFrmMZSF_YBJKRZ(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmMZSF_YBJKRZ"));
    setWindowTitle(QStringLiteral("医保接口交换日志查询"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    // Puts a label and its field into the row, so the order of the calls below is the order on
    // screen.
    auto edit = [this, row](const char* caption, const char* name) {
        row->addWidget(new QLabel(QString::fromUtf8(caption), this));
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        row->addWidget(e);
        return e;
    };
    edICKH00 = edit("就诊卡号", "edICKH00");
    // Cannot be typed into: the number comes from ReadCardClick and stays part of the filter until
    // another card is read.
    edICKH00->setReadOnly(true);
    edBRXM00 = edit("姓名", "edBRXM00");
    EDGHH000 = edit("挂号号", "EDGHH000");
    const QDate today = hisDb().serverNow().date();
    edFromDate = new QDateEdit(today, this);
    edFromDate->setObjectName(QStringLiteral("edFromDate"));
    // This editor holds a full date and time but displays the time alone. Its date part is not
    // used; the day comes from edFromDate, and likewise for edToTime and edToDate.
    edFromTime = new QDateTimeEdit(QDateTime(today, QTime(0, 0, 0)), this);
    edFromTime->setObjectName(QStringLiteral("edFromTime"));
    edToDate = new QDateEdit(today, this);
    edToDate->setObjectName(QStringLiteral("edToDate"));
    edToTime = new QDateTimeEdit(QDateTime(today, QTime(23, 59, 59)), this);
    edToTime->setObjectName(QStringLiteral("edToTime"));
    for (QDateEdit* d : {edFromDate, edToDate})
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    for (QDateTimeEdit* t : {edFromTime, edToTime})
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    row->addWidget(new QLabel(QStringLiteral("开始日期"), this));
    row->addWidget(edFromDate);
    row->addWidget(edFromTime);
    row->addWidget(new QLabel(QStringLiteral("结束日期"), this));
    row->addWidget(edToDate);
    row->addWidget(edToTime);
    auto* read = stockButton(this, "BtnReadCard", "读卡(&R)");
    auto* query = stockButton(this, "BtnQuery", "查询(&U)");
    auto* print = stockButton(this, "BtnPrint", "打印(&P)");
    auto* close = stockButton(this, "BtnClose", "关闭(&C)");
    for (QPushButton* b : {read, query, print, close})
        row->addWidget(b);
    layout->addLayout(row);
    m_model = new printing::ResultSetModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_grid, 1);
    connect(query, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { QueryClick(); }); });
    connect(read, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { ReadCardClick(); }); });
    connect(print, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { PrintClick(); }); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // A plain QWidget does not close on Escape as a QDialog does, so the shortcut provides it.
    close->setShortcut(QKeySequence(Qt::Key_Escape));
}

// Builds the period line of the printed sheet from the fields as they stand at the call, not from
// the last query. With the defaults it reads today 00:00:00 至 today 23:59:59.
QString TFrmMZSF_YBJKRZ::period() const
{
    return edFromDate->date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + edFromTime->time().toString(QStringLiteral("HH:mm:ss")) +
           QStringLiteral(" 至 ") + edToDate->date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
           edToTime->time().toString(QStringLiteral("HH:mm:ss"));
}

// Joins each day with its time into one moment and passes the three text filters on as they stand,
// untrimmed.
void TFrmMZSF_YBJKRZ::QueryClick()
{
    ExchangeLogQuery q{QDateTime(edFromDate->date(), edFromTime->time()), QDateTime(edToDate->date(), edToTime->time()),
                       edICKH00->text(), edBRXM00->text(), EDGHH000->text()};
    const db::ResultSet rows = InsuranceExchangeLog(hisDb(), q);
    // Eight columns, matched by position with the eight titles given to setRows below; change both
    // together.
    const QStringList columns{QStringLiteral("BRXM00"), QStringLiteral("GHH000"), QStringLiteral("CZLX00"), QStringLiteral("JKLX00"),
                              QStringLiteral("CZZT00"), QStringLiteral("CZRQ00"), QStringLiteral("CZSJ00"), QStringLiteral("CZYXM0")};
    db::ResultSet shown(columns);
    for (const db::Row& r : rows) {
        std::vector<db::Value> values;
        for (const QString& c : columns)
            values.push_back(r.value(c));
        shown.append(std::move(values));
    }
    m_model->setRows(std::move(shown), {QStringLiteral("病人姓名"), QStringLiteral("挂号号"), QStringLiteral("类型"), QStringLiteral("接口类型"),
                                        QStringLiteral("状态"), QStringLiteral("操作日期"), QStringLiteral("操作时间"), QStringLiteral("操作员")});
}

// The prompt comes before the read so that the card can be inserted. If reading throws, the
// earlier number stays and no query runs; otherwise the query also applies any name and
// registration number still in the fields.
void TFrmMZSF_YBJKRZ::ReadCardClick()
{
    cards::PromptInsertCard(1);
    edICKH00->setText(cards::ReadAndCheckIcCard(QStringLiteral("1")).cardNo);
    QueryClick();
}

// Prints what the grid holds now without querying again. The preparation date is taken from the
// workstation's clock, while the period fields started from the server's.
void TFrmMZSF_YBJKRZ::PrintClick()
{
    printing::PrintGridSheet(printing::sourceOf(*m_grid, printing::GridKind::Extended),
                             session::gHospitalShortName + QStringLiteral("医保接口交换日志查询"), QStringLiteral("统计时间:") + period(),
                             QStringLiteral("审核人:_________    制表人: ") + session::gOperatorName + QStringLiteral("   制表时间:") +
                                 QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
                             {}, {}, {}, this);
}

} // namespace his::settings
