#include "SchemeVisitSearchDialog.h"

#include "cards/engine/HospitalCardChecks.h"
#include "cards/ui/CardNoEntry.h"
#include "interfaces/engine/LedDisplay.h"
#include "interfaces/ui/CardEntryControls.h"
#include "platform/core/Clock.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "schemes/engine/SchemeVisitSearch.h"
#include "session/ChargeParameters.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace his::schemes {

namespace {

const char* const SchemeGridColumns[][2] = {{"GHH000", "挂号号"}, {"GHRQ00", "挂号日期"}, {"GHKSMC", "挂号科室"},
                                            {"GHLBMC", "挂号类别"}, {"BRBLH0", "病历号"},   {"XM0000", "姓名"},
                                            {"XB0000", "性别"},     {"CSRQ00", "出生日期"}, {"FBMC00", "费别"},
                                            {"GHYXM0", "挂号员"}};

QPushButton* searchButton(const char* name, const QString& text)
{
    auto* b = new QPushButton(text);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QLineEdit* searchEdit(const char* name)
{
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QDateEdit* searchDate(const char* name)
{
    auto* d = new QDateEdit;
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    d->setCalendarPopup(true);
    return d;
}

} // namespace

SchemeVisitSearchDialog::SchemeVisitSearchDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("查询"));
    buildControls();
}

void SchemeVisitSearchDialog::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl);

    TabSheetICKH = new QWidget;
    TabSheetICKH->setObjectName(QStringLiteral("TabSheetICKH"));
    auto* cardRow = new QHBoxLayout(TabSheetICKH);
    cardRow->addWidget(new QLabel(QStringLiteral("就诊卡号")));
    edICKH00 = searchEdit("edICKH00");
    cardRow->addWidget(edICKH00);
    BitBtn1 = searchButton("BitBtn1", QStringLiteral("读卡(&R)"));
    cardRow->addWidget(BitBtn1);
    btnFindByICKH = searchButton("btnFindByICKH", QStringLiteral("查找(&U)"));
    cardRow->addWidget(btnFindByICKH);
    PageControl->addTab(TabSheetICKH, QStringLiteral(" 按就诊卡(&I) "));

    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    auto* visitRow = new QHBoxLayout(TabSheet2);
    visitRow->addWidget(new QLabel(QStringLiteral("挂号号")));
    edGHH000 = searchEdit("edGHH000");
    visitRow->addWidget(edGHH000);
    visitRow->addWidget(new QLabel(QStringLiteral("病历号")));
    edBRBLH0 = searchEdit("edBRBLH0");
    visitRow->addWidget(edBRBLH0);
    btnFidnByTwo = searchButton("btnFidnByTwo", QStringLiteral("查找(&U)"));
    visitRow->addWidget(btnFidnByTwo);
    PageControl->addTab(TabSheet2, QStringLiteral(" 按门诊信息(&P) "));

    auto* panel = new QHBoxLayout;
    Label6 = new QLabel(QStringLiteral("查询列表(End):"));
    Label6->setObjectName(QStringLiteral("Label6"));
    panel->addWidget(Label6);
    panel->addStretch();
    btnCFYJD0 = searchButton("btnCFYJD0", QStringLiteral("按单据号(&O)"));
    btnCFYJD0->setVisible(false);
    panel->addWidget(btnCFYJD0);
    btnSelect = searchButton("btnSelect", QStringLiteral("选定(&S)"));
    btnSelect->setEnabled(false);
    panel->addWidget(btnSelect);
    BitBtn4 = searchButton("BitBtn4", QStringLiteral("退出(&X)"));
    panel->addWidget(BitBtn4);
    layout->addLayout(panel);

    DBGrid1 = new QTableWidget(0, int(std::size(SchemeGridColumns)), this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    QStringList headers;
    for (const auto& c : SchemeGridColumns)
        headers << QString::fromUtf8(c[1]);
    DBGrid1->setHorizontalHeaderLabels(headers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(DBGrid1);

    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("挂号日期:")));
    edFromDate = searchDate("edFromDate");
    dates->addWidget(edFromDate);
    dates->addWidget(new QLabel(QStringLiteral("至")));
    edToDate = searchDate("edToDate");
    dates->addWidget(edToDate);
    dates->addStretch();
    layout->addLayout(dates);

    for (QLineEdit* e : {edICKH00, edGHH000, edBRBLH0}) {
        e->installEventFilter(this);
        connect(e, &QLineEdit::textChanged, this, [this] { updateSearchButtons(); });
    }
    DBGrid1->installEventFilter(this);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BitBtn1Click(); }); });
    connect(btnFindByICKH, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { SearchRegistrations(); }); });
    connect(btnFidnByTwo, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { SearchRegistrations(); }); });
    connect(btnSelect, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnSelectClick(); }); });
    connect(btnCFYJD0, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnCFYJD0Click(); }); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { reject(); });
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, [this] {
        if (btnSelect->isEnabled())
            ui::guard(this, [this] { DispatchRegistration(); });
    });
    connect(edFromDate, &QDateEdit::dateChanged, this, [this] { closeResult(); });
    connect(edToDate, &QDateEdit::dateChanged, this, [this] { closeResult(); });

    // The showing's set-up: card edit, page, dates, hint.
    cards::SetupCardNoEdit(BitBtn1, edICKH00);
    PageControl->setCurrentWidget(session::gUseVisitCard == QLatin1String("Y") ? TabSheetICKH : TabSheet2);
    const QDate today = his::clock().now().date();
    {
        const QSignalBlocker a(edFromDate), b(edToDate);
        edFromDate->setDate(today.addDays(-session::gRegistrationValidDays + 1));
        edToDate->setDate(today);
    }
    if (session::gParamFydjssfbsyfygh == QLatin1String("Y"))
        DBGrid1->setToolTip(QStringLiteral("紫色表示该挂号号有处方或医技项目"));
    updateSearchButtons();
}

void SchemeVisitSearchDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    SearchCardNo.clear();
    setWindowTitle(kindCaption(InsuranceMode));
    ui::DialogAsk led(this);
    interfaces::ShowLedDisplayIfUsed(led, QStringLiteral("0.00"));
}

bool SchemeVisitSearchDialog::applySetup(const shell::SetupCall& call)
{
    if (call.name == QLatin1String("SetMode"))
        SetMode(call.argument);
    else if (call.name == QLatin1String("SetInsuranceMode"))
        SetInsuranceMode(call.argument);
    else
        return false;
    return true;
}

void SchemeVisitSearchDialog::SetMode(const QString& mode)
{
    Mode = mode;
    if (mode == QLatin1String("收费登记")) {
        setWindowTitle(QStringLiteral("查找门诊病人 -> 收费处理"));
        btnCFYJD0->setVisible(true);
    }
}

void SchemeVisitSearchDialog::SetInsuranceMode(const QString& kind)
{
    InsuranceMode = kind;
    if (m_shownOnce)
        setWindowTitle(kindCaption(kind));
}

void SchemeVisitSearchDialog::updateSearchButtons()
{
    btnFindByICKH->setEnabled(!edICKH00->text().isEmpty());
    btnFidnByTwo->setEnabled(!edGHH000->text().trimmed().isEmpty() || !edBRBLH0->text().trimmed().isEmpty());
}

void SchemeVisitSearchDialog::closeResult()
{
    m_result = db::ResultSet();
    m_open = false;
    m_red.clear();
    m_fuchsia.clear();
    DBGrid1->setRowCount(0);
    btnSelect->setEnabled(false);
}

void SchemeVisitSearchDialog::SearchRegistrations()
{
    SearchCardNo.clear();
    ValidCardNo.clear();
    closeResult();
    SchemeSearchKey key;
    key.byCard = PageControl->currentWidget() == TabSheetICKH;
    key.cardNo = edICKH00->text();
    key.registrationNo = edGHH000->text();
    key.recordNo = edBRBLH0->text();
    key.from = edFromDate->date();
    key.to = edToDate->date();
    key.checkupRegType = session::gCheckupRegType;
    key.showExpired = session::gShowExpiredRegistrations != QLatin1String("N");
    if (key.byCard && !key.cardNo.trimmed().isEmpty())
        SearchCardNo = edICKH00->text();
    m_result = searchSchemeVisits(hisDb(), key, hisDb().serverNow());
    if (m_result.empty()) {
        ui::DialogAsk(this).tell(QStringLiteral("提示"), QStringLiteral("没有找到符合条件的记录！"));
        closeResult();
        return;
    }
    m_open = true;
    fillGrid();
    checkCardHolder();
}

void SchemeVisitSearchDialog::fillGrid()
{
    const bool many = m_result.size() > 1;
    const bool markDocs = many && session::gParamFydjssfbsyfygh == QLatin1String("Y");
    DBGrid1->setRowCount(m_result.size());
    m_red.assign(size_t(m_result.size()), false);
    m_fuchsia.assign(size_t(m_result.size()), false);
    for (int r = 0; r < m_result.size(); ++r) {
        const db::Row& row = m_result[r];
        m_red[size_t(r)] = many && row.str(u"YBGHH0").trimmed() != QLatin1String("0");
        m_fuchsia[size_t(r)] = markDocs && row.integer(u"SFYJCF") != 0;
        for (int c = 0; c < int(std::size(SchemeGridColumns)); ++c) {
            auto* item = new QTableWidgetItem(row.str(QString::fromLatin1(SchemeGridColumns[c][0])));
            if (m_fuchsia[size_t(r)])
                item->setForeground(QColor(Qt::magenta));
            else if (m_red[size_t(r)])
                item->setForeground(QColor(Qt::red));
            DBGrid1->setItem(r, c, item);
        }
    }
    DBGrid1->setCurrentCell(0, 0);
    btnSelect->setEnabled(true);
}

bool SchemeVisitSearchDialog::rowRed(int row) const { return row >= 0 && size_t(row) < m_red.size() && m_red[size_t(row)]; }

bool SchemeVisitSearchDialog::rowFuchsia(int row) const
{
    return row >= 0 && size_t(row) < m_fuchsia.size() && m_fuchsia[size_t(row)];
}

void SchemeVisitSearchDialog::checkCardHolder()
{
    const db::Row& first = m_result.first();
    ValidCardNo = cards::GetValidCardNo(first.integer(u"BRID00"));
    if (first.integer(u"LBBH00") != 0 && !ValidCardNo.trimmed().isEmpty() && ValidCardNo != SearchCardNo
        && !ui::DialogAsk(this).yes(QStringLiteral("退出确认"),
                                    QStringLiteral("该病人是持卡病人,由于没有输入正确的卡号,\r\n将不能使用就诊卡的预交金! 是否继续吗?"),
                                    Answer::No)) {
        closeResult();
        btnSelect->setEnabled(false);
        return;
    }
    DBGrid1->setFocus();
}

void SchemeVisitSearchDialog::BitBtn1Click()
{
    BitBtn1->setFocus();
    cards::PromptInsertCard(1);
    edICKH00->setText(cards::ReadAndCheckIcCard(QStringLiteral("1")).cardNo);
    const QString card = edICKH00->text().trimmed();
    if (card.isEmpty())
        return;
    if (session::gCardReadAutoFocus) {
        SearchCardNo = edICKH00->text();
        const QDate from =
            QDate::fromString(latestUsableRegistrationDate(hisDb(), card, hisDb().serverNow()), QStringLiteral("yyyyMMdd"));
        if (from.isValid())
            edFromDate->setDate(from);
    }
    SearchRegistrations();
}

void SchemeVisitSearchDialog::btnSelectClick()
{
    const int r = DBGrid1->currentRow();
    if (r >= 0 && r < m_result.size() && !m_result[r].str(u"THRQ00").trimmed().isEmpty()) {
        ui::DialogAsk(this).tell(QStringLiteral("系统提示"), QStringLiteral("该挂号号已退号,不能再对该挂号号进行操作!"));
        return;
    }
    DispatchRegistration();
}

void SchemeVisitSearchDialog::DispatchRegistration()
{
    const int r = DBGrid1->currentRow();
    if (!m_open || r < 0 || r >= m_result.size())
        return;
    // The dialog stays open: the cashier may dispatch further registrations.
    const db::Row row = m_result[r];
    dispatch(row);
}

void SchemeVisitSearchDialog::btnCFYJD0Click()
{
    std::unique_ptr<QWidget> picker(shell::createWindow(QStringLiteral("TfrmZYSF_SelectDJH000"), this));
    if (auto* dialog = qobject_cast<QDialog*>(picker.get()))
        ui::runModal(*dialog);
}

bool SchemeVisitSearchDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (watched == edICKH00) {
            bool handled = false;
            ui::guard(this, [&] {
                try {
                    interfaces::MagneticCardKeyPress(QStringLiteral("1"), QStringLiteral("1"), edICKH00, key->key());
                } catch (...) {
                    edICKH00->clear();
                    throw;
                }
                if (enter && btnFindByICKH->isEnabled()) {
                    SearchRegistrations();
                    handled = true;
                }
            });
            return handled || enter;
        }
        if ((watched == edGHH000 || watched == edBRBLH0) && enter) {
            auto* edit = static_cast<QLineEdit*>(watched);
            if (edit->text().trimmed().isEmpty())
                (edit == edGHH000 ? edBRBLH0 : edGHH000)->setFocus();
            else if (btnFidnByTwo->isEnabled())
                ui::guard(this, [this] { SearchRegistrations(); });
            return true;
        }
        if (watched == DBGrid1 && enter) {
            if (btnSelect->isEnabled())
                ui::guard(this, [this] { DispatchRegistration(); });
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && watched == edICKH00 && !edICKH00->text().trimmed().isEmpty()) {
        ui::guard(this, [this] {
            try {
                interfaces::MagneticCardKeyPress(QStringLiteral("1"), QStringLiteral("1"), edICKH00, Qt::Key_Return);
            } catch (...) {
                edICKH00->clear();
                throw;
            }
        });
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace his::schemes
