/*
 * Lists registrations for a date range, registration number and name, shows the fee lines of the
 * current one and hands a chosen one to the settlement window. A query fills m_rows and the upper
 * grid in the same order, so a grid row number is also an index into m_rows; the line lookup and
 * the hand-over both rely on this. A change of the current cell reloads the lower grid. Each query
 * or line lookup builds its own SelfPaySettlement, so m_rows is the only result kept between
 * actions.
 */
#include "TfrmMZSF_MZZFBRFYJS.h"

#include "SettleControls.h"
#include "TfrmMZSF_FYJS00.h"
#include "settle/engine/SelfPaySettlement.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "widgets/ui/Messages.h"
#include "widgets/ui/WindowHost.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace his::settle {

namespace {


// Each pair is the result column that fill() reads and the heading shown for it. The same list
// goes to makeGrid and to fill(), which is what keeps headings and cells in step.
const GridColumns RegistrationColumns = {{"GHH000", "挂号号"},   {"XM0000", "姓名"},     {"XB0000", "性别"},
                                     {"LBMC00", "挂号类别"}, {"BMMC00", "挂号科室"}, {"GHRQ00", "挂号日期"},
                                     {"GHSJ00", "挂号时间"}, {"HJJE01", "合计金额"}, {"DTHJ01", "本日费用"}};
const GridColumns SelfPayLineColumns = {{"XMMC00", "项目名称"}, {"XMDW00", "单位"},     {"XMDJ00", "单价"},
                             {"XMSL00", "数量"},     {"HJJE00", "合计金额"}, {"CXBZ00", "标志"},
                             {"CZRQ00", "操作日期"}, {"CZSJ00", "操作时间"}};

void fill(QTableWidget* g, const db::ResultSet& rows, const GridColumns& columns)
{
    // Shrinks or grows the grid first: surplus rows of an earlier result go away, and setItem
    // below replaces and deletes the old item of each cell that stays. An empty result simply
    // leaves no rows.
    g->setRowCount(rows.size());
    int r = 0;
    for (const db::Row& row : rows) {
        int c = 0;
        for (const auto& [column, title] : columns) {
            const QString name = QString::fromLatin1(column);
            // These three columns are read as money and shown with two decimals, so 12.5 appears
            // as 12.50; the others are shown as the text the row gives, including the unit price
            // XMDJ00.
            const bool amount = name == u"HJJE01" || name == u"DTHJ01" || name == u"HJJE00";
            g->setItem(r, c++, new QTableWidgetItem(amount ? row.money(name).toString(2) : row.str(name)));
        }
        ++r;
    }
}

} // namespace

TfrmMZSF_MZZFBRFYJS::TfrmMZSF_MZZFBRFYJS(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmMZSF_MZZFBRFYJS"));
    setWindowTitle(QStringLiteral("门诊自费病人结算(无卡)"));
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    edFromDate = makeDateEdit("edFromDate");
    edToDate = makeDateEdit("edToDate");
    // Both ends start at the date of the database server, not of the workstation, so the first
    // query covers a single day.
    for (QDateEdit* d : {edFromDate, edToDate})
        d->setDate(hisDb().serverNow().date());
    edGHH000 = new QLineEdit;
    edGHH000->setObjectName(QStringLiteral("edGHH000"));
    edBRXM00 = new QLineEdit;
    edBRXM00->setObjectName(QStringLiteral("edBRXM00"));
    BtnQuery = new QPushButton(QStringLiteral("查询(&U)"));
    BtnQuery->setObjectName(QStringLiteral("BtnQuery"));
    BtnExit = new QPushButton(QStringLiteral("退出(&X)"));
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    BitBtn1 = new QPushButton(QStringLiteral("费用结算(&J)"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    DBGridEh1 = makeGrid("DBGridEh1", RegistrationColumns);
    DBGrid2 = makeGrid("DBGrid2", SelfPayLineColumns);

    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("挂号日期")));
    filters->addWidget(edFromDate);
    filters->addWidget(new QLabel(QStringLiteral("至")));
    filters->addWidget(edToDate);
    filters->addWidget(new QLabel(QStringLiteral("挂号号")));
    filters->addWidget(edGHH000);
    filters->addWidget(new QLabel(QStringLiteral("姓名")));
    filters->addWidget(edBRXM00);
    filters->addWidget(BtnQuery);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BtnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(DBGridEh1, 2);
    layout->addWidget(DBGrid2, 1);
    layout->addLayout(buttons);

    connect(BtnQuery, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnQueryClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BitBtn1Click(); }); });
    // The signal also comes when only the column changes, so moving sideways within a row loads
    // its lines again.
    connect(DBGridEh1, &QTableWidget::currentCellChanged, this, [this] { ui::guard(this, [this] { dsBRFYDataChange(); }); });
}

void TfrmMZSF_MZZFBRFYJS::BtnQueryClick()
{
    SelfPaySettlement list(hisDb());
    m_rows = list.registrations({edFromDate->date(), edToDate->date(), edGHH000->text(), edBRXM00->text()});
    {
        // Filling may move the current cell; without the block dsBRFYDataChange() would run while
        // the grid is only partly refilled.
        const QSignalBlocker block(DBGridEh1);
        fill(DBGridEh1, m_rows, RegistrationColumns);
    }
    if (m_rows.empty())
        DBGrid2->setRowCount(0);
    else
        DBGridEh1->setCurrentCell(0, 0);
    // Called directly because setCurrentCell(0, 0) emits nothing when that cell is already
    // current. Without this, a second query would leave the fee lines of the previous first row
    // under the new list.
    dsBRFYDataChange();
}

void TfrmMZSF_MZZFBRFYJS::dsBRFYDataChange()
{
    const int row = DBGridEh1->currentRow();
    // currentRow() is -1 when nothing is current; the lower grid is then emptied instead of
    // indexing m_rows out of range.
    if (row < 0 || row >= m_rows.size()) {
        DBGrid2->setRowCount(0);
        return;
    }
    fill(DBGrid2, SelfPaySettlement(hisDb()).lines(m_rows[row].integer(u"GHID00")), SelfPayLineColumns);
}

// Runs in three steps: check the row, open the settlement window, then preset it and start its
// search. With no row chosen it warns and returns nullptr; with a blank card or registration
// number it returns nullptr without a message.
TfrmMZSF_FYJS00* TfrmMZSF_MZZFBRFYJS::BitBtn1Click()
{
    const int row = DBGridEh1->currentRow();
    if (m_rows.empty() || row < 0 || row >= m_rows.size()) {
        widgets::ShowWarningBox(QStringLiteral("请先选择一个挂号号！"));
        return nullptr;
    }
    const QString card = m_rows[row].str(u"ICKH00").trimmed();
    const QString reg = m_rows[row].str(u"GHH000").trimmed();
    if (card.isEmpty() || reg.isEmpty())
        return nullptr;
    TfrmMZSF_FYJS00* settle = nullptr;
    // Inside the main window the settlement window is opened by class name and gets account type 1
    // as a set-up call. Without a host it is created here, gets the same type by a direct call and
    // deletes itself on close, so the caller must not delete the returned pointer.
    if (widgets::mainWindowHost()) {
        settle = qobject_cast<TfrmMZSF_FYJS00*>(widgets::openWindow(QStringLiteral("TfrmMZSF_FYJS00"), widgets::OpenHow::Child,
                                                                  {QStringLiteral("SetAccountType:1")}, *widgets::mainWindowHost(),
                                                                  QStringLiteral("门诊病人费用结算")));
    } else {
        settle = new TfrmMZSF_FYJS00;
        settle->setAttribute(Qt::WA_DeleteOnClose);
        settle->SetAccountType(1);
        settle->show();
    }
    if (!settle)
        return nullptr;
    // The card number comes from the chosen row, so typing or reading another card is blocked, and
    // two of the settlement modes are hidden.
    settle->edICKH00->setEnabled(false);
    settle->btnReadCard->setEnabled(false);
    settle->ckJS_QZ->hide();
    settle->ckJS_TuiKa->hide();
    // FindAccountByCard() takes no arguments, so the edits must hold the card and registration
    // number before it is called.
    settle->edICKH00->setText(card);
    settle->edGHH000->setText(reg);
    settle->FindAccountByCard();
    return settle;
}

} // namespace his::settle
