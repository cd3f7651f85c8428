/*
 * Looks up registered visits by card, registration number, record number or, in refund mode,
 * invoice number, lists the matches in a grid and passes the chosen row to
 * OpenChargeFormForPatient. The constructor builds the controls and sets default dates; SetMode
 * must follow, because the mode text decides which SQL is built, and an unknown mode finds
 * nothing. SearchRegistrations is the centre: it closes the old result, queries, fills the grid,
 * and lets checkAccountPatient accept or discard what was found. The result, its open flag, the
 * two colour lists and the select button's state change together, through closeResult and
 * fillGrid. The edits, buttons and grid lead into the same few methods by clicks or by Enter in
 * eventFilter.
 */
#include "TfrmMZSF_FYXX00_Search.h"

#include "cards/ui/CardNoEntry.h"
#include "cards/engine/HospitalCardChecks.h"
#include "session/ChargeParameters.h"
#include "common/engine/DateConversions.h"
#include "common/engine/MoneyConversions.h"
#include "interfaces/engine/LedDisplay.h"
#include "invoice/engine/SelfServiceOperators.h"
#include "interfaces/engine/MagneticCardEntry.h"
#include "interfaces/ui/CardEntryControls.h"
#include "platform/core/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/ui/Dialogs.h"
#include "VisitSearchSteps.h"
#include "charge/engine/VisitSearchFilters.h"
#include "platform/ui/Guard.h"
#include "session/Parameter.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <stdexcept>

namespace his::charge {

namespace {

// The mode is compared as text, so callers of SetMode must pass exactly one of these four strings.
const QString SearchChargeMode = QStringLiteral("收费登记");
const QString SearchAgencyMode = QStringLiteral("代办费录入");
const QString SearchCorrectionMode = QStringLiteral("退费");
const QString SearchRefundMode = QStringLiteral("退款");


void saySearch(QWidget* parent, const QString& caption, const QString& text)
{
    ui::message(parent, caption, text, ui::Icon::Question);
}

// Falls back to the default when no parameter object exists, so the dialog can also be built
// without a loaded session.
QString param(const QString& name, const QString& def)
{
    return session::gParameter ? session::gParameter->GetCS(name, def) : def;
}

// Takes the day from the database server's clock, so expiry does not depend on the workstation's
// date.
QString chargingDay() { return visitChargingDay(hisDb().serverNow()); }

QString validSinceSql(const QString& dayParam, int extraDays) { return visitValidSinceSql(hisDb(), dayParam, extraDays); }

// Each pair is a result field and its caption. The header and the cells are both built from this
// table by index, so a new column needs only a new pair here, provided the search's view delivers
// the field.
const char* const GridColumns[][2] = {{"GHH000", "挂号号"}, {"GHRQ00", "挂号日期"}, {"GHKSMC", "挂号科室"},
                                      {"GHLBMC", "挂号类别"}, {"BRBLH0", "病历号"},   {"XM0000", "姓名"},
                                      {"XB0000", "性别"},     {"CSRQ00", "出生日期"}, {"FBMC00", "费别"},
                                      {"GHYXM0", "挂号员"}};

} // namespace

QString GetCardPatientId(const QString& cardNo)
{
    const db::ResultSet rs = hisDb().query(
        QStringLiteral("SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00 = :lvickh00 AND ZT0000 = '1'"),
        {{QStringLiteral("lvickh00"), cardNo}});
    // Callers turn this text into a number and bind it. An unknown card therefore searches for
    // BRID00 = 0 and does not drop the patient condition, which would list everybody's visits.
    return rs.empty() ? QStringLiteral("0") : QString::number(rs.first().integer(u"BRID00"));
}

// The controls must exist before FormShow writes dates, page and focus into them. Mode is still
// empty at this point.
TfrmMZSF_FYXX00_Search::TfrmMZSF_FYXX00_Search(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMZSF_FYXX00_Search"));
    setWindowTitle(QStringLiteral("查询"));
    buildControls();
    FormShow();
}

void TfrmMZSF_FYXX00_Search::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl);

    TabSheetICKH = new QWidget;
    TabSheetICKH->setObjectName(QStringLiteral("TabSheetICKH"));
    auto* cardRow = new QHBoxLayout(TabSheetICKH);
    cardRow->addWidget(new QLabel(QStringLiteral("就诊卡号")));
    edICKH00 = new QLineEdit;
    edICKH00->setObjectName(QStringLiteral("edICKH00"));
    cardRow->addWidget(edICKH00);
    BitBtn1 = new QPushButton(QStringLiteral("读卡(&R)"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setStyleSheet(QStringLiteral("color: green"));
    cardRow->addWidget(BitBtn1);
    btnFindByICKH = new QPushButton(QStringLiteral("查找(&U)"));
    btnFindByICKH->setObjectName(QStringLiteral("btnFindByICKH"));
    cardRow->addWidget(btnFindByICKH);
    PageControl->addTab(TabSheetICKH, QStringLiteral(" 按就诊卡(&I) "));

    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    auto* visitRow = new QHBoxLayout(TabSheet2);
    visitRow->addWidget(new QLabel(QStringLiteral("挂号号")));
    edGHH000 = new QLineEdit;
    edGHH000->setObjectName(QStringLiteral("edGHH000"));
    visitRow->addWidget(edGHH000);
    visitRow->addWidget(new QLabel(QStringLiteral("病历号")));
    edBRBLH0 = new QLineEdit;
    edBRBLH0->setObjectName(QStringLiteral("edBRBLH0"));
    visitRow->addWidget(edBRBLH0);
    lbFPH000 = new QLabel(QStringLiteral("发票号"));
    lbFPH000->setObjectName(QStringLiteral("lbFPH000"));
    visitRow->addWidget(lbFPH000);
    edFPH000 = new QLineEdit;
    edFPH000->setObjectName(QStringLiteral("edFPH000"));
    visitRow->addWidget(edFPH000);
    btnFidnByTwo = new QPushButton(QStringLiteral("查找(&U)"));
    btnFidnByTwo->setObjectName(QStringLiteral("btnFidnByTwo"));
    visitRow->addWidget(btnFidnByTwo);
    PageControl->addTab(TabSheet2, QStringLiteral(" 按门诊信息(&P) "));
    // The invoice number stays hidden until SetMode is called with the refund mode.
    lbFPH000->setVisible(false);
    edFPH000->setVisible(false);

    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("挂号日期:")));
    edFromDate = new QDateEdit;
    edFromDate->setObjectName(QStringLiteral("edFromDate"));
    edFromDate->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    edFromDate->setCalendarPopup(true);
    dates->addWidget(edFromDate);
    dates->addWidget(new QLabel(QStringLiteral("至")));
    edToDate = new QDateEdit;
    edToDate->setObjectName(QStringLiteral("edToDate"));
    edToDate->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    edToDate->setCalendarPopup(true);
    dates->addWidget(edToDate);
    dates->addStretch();
    layout->addLayout(dates);

    Label6 = new QLabel(QStringLiteral("查询列表(End):"));
    Label6->setObjectName(QStringLiteral("Label6"));
    layout->addWidget(Label6);
    DBGrid1 = new QTableWidget(0, int(std::size(GridColumns)), this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    QStringList headers;
    for (const auto& c : GridColumns)
        headers << QString::fromUtf8(c[1]);
    DBGrid1->setHorizontalHeaderLabels(headers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(DBGrid1);

    auto* buttons = new QHBoxLayout;
    btnCFYJD0 = new QPushButton(QStringLiteral("按单据号(&O)"));
    btnCFYJD0->setObjectName(QStringLiteral("btnCFYJD0"));
    btnCFYJD0->setVisible(false);
    buttons->addWidget(btnCFYJD0);
    buttons->addStretch();
    btnSelect = new QPushButton(QStringLiteral("选定(&S)"));
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnSelect->setEnabled(false);
    buttons->addWidget(btnSelect);
    BitBtn4 = new QPushButton(QStringLiteral("退出(&X)"));
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    buttons->addWidget(BitBtn4);
    layout->addLayout(buttons);

    // The filter gives Enter its meaning in each edit, and textChanged keeps the find buttons in
    // step with the text, whether it is typed or set by the card reader.
    for (QLineEdit* e : {edICKH00, edGHH000, edBRBLH0, edFPH000}) {
        e->installEventFilter(this);
        connect(e, &QLineEdit::textChanged, this, [this] { updateSearchButtons(); });
    }
    DBGrid1->installEventFilter(this);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BitBtn1Click(); }); });
    connect(btnFindByICKH, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { SearchRegistrations(); }); });
    connect(btnFidnByTwo, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { SearchRegistrations(); }); });
    connect(btnSelect, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnSelectClick(); }); });
    connect(btnCFYJD0, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnCFYJD0Click(); }); });
    // Leaving by this button sets the LED display back to 0.00 before the dialog closes as
    // rejected.
    connect(BitBtn4, &QPushButton::clicked, this, [this] {
        ui::DialogAsk led(this);
        interfaces::ShowLedDisplayIfUsed(led, QStringLiteral("0.00"));
        reject();
    });
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, [this] {
        // The select button is enabled only while rows are shown, so its state also guards the
        // double click and Enter in the grid.
        if (btnSelect->isEnabled())
            ui::guard(this, [this] { choose(); });
    });
    // Changing either date drops the result, so the grid does not go on showing rows found for
    // another range.
    connect(edFromDate, &QDateEdit::dateChanged, this, [this] { closeResult(); });
    connect(edToDate, &QDateEdit::dateChanged, this, [this] { closeResult(); });
    updateSearchButtons();
}

// Runs once, from the constructor, and not each time the dialog is shown. It picks the page by the
// visit card setting and computes the default dates.
void TfrmMZSF_FYXX00_Search::FormShow()
{
    cards::SetupCardNoEdit(BitBtn1, edICKH00);
    ui::DialogAsk led(this);
    interfaces::ShowLedDisplayIfUsed(led, QStringLiteral("0.00"));
    PageControl->setCurrentWidget(session::chargeParameters.patients.useVisitCard == QLatin1String("Y") ? TabSheetICKH : TabSheet2);
    SearchCardNo.clear();
    const QDate today = his::clock().now().date();
    const int backDays = common::SafeStrToInt(param(QStringLiteral("SF_FYDJMRCXGHTS"), QStringLiteral("0")));
    {
        // With the signals blocked, setting the defaults does not run closeResult through
        // dateChanged.
        const QSignalBlocker a(edFromDate), b(edToDate);
        // A registration is valid on its own day at least, so the default range always holds today.
        const int validDays = std::max(1, session::chargeParameters.patients.registrationValidDays);
        // Both ends of the range count, hence the + 1. With 3 valid days and 0 days back, on the
        // 10th the range starts on the 8th and holds the 8th, 9th and 10th; with 7 days back it
        // starts on the 1st.
        edFromDate->setDate(today.addDays(-validDays + 1 - backDays));
        edToDate->setDate(today);
    }
    if (session::chargeParameters.charge.fydjssfbsyfygh == QLatin1String("Y"))
        DBGrid1->setToolTip(QStringLiteral("紫色表示该挂号号有处方或医技项目"));
    edICKH00->setFocus();
}

// Maps a setup call by name to its setter. False tells the caller that the name is not known here.
bool TfrmMZSF_FYXX00_Search::applySetup(const widgets::SetupCall& call)
{
    if (call.name == QLatin1String("SetMode"))
        SetMode(call.argument);
    else if (call.name == QLatin1String("SetTKSFBXZBR_Search"))
        SetTKSFBXZBR_Search(call.argument);
    else
        return false;
    return true;
}

void TfrmMZSF_FYXX00_Search::SetMode(const QString& mode)
{
    Mode = mode;
    SearchCardNo.clear();
    // A mode without a caption of its own keeps the window title it had.
    if (const QString caption = visitSearchCaption(mode); !caption.isEmpty())
        setWindowTitle(caption);
    if (mode == SearchRefundMode) {
        lbFPH000->setVisible(true);
        edFPH000->setVisible(true);
    }
    btnCFYJD0->setVisible(mode == SearchChargeMode);
}

// Holds the rule for when a search may start. The Enter handling in eventFilter asks these same
// buttons, so a change here applies to both mouse and keyboard.
void TfrmMZSF_FYXX00_Search::updateSearchButtons()
{
    btnFindByICKH->setEnabled(!edICKH00->text().isEmpty());
    btnFidnByTwo->setEnabled(!edGHH000->text().trimmed().isEmpty() || !edBRBLH0->text().trimmed().isEmpty()
                             || !edFPH000->text().trimmed().isEmpty());
}

// Resets rows, open flag, colour lists and select button in one go. They must stay together: an
// enabled button over an emptied result would let the user confirm a row that no longer exists.
void TfrmMZSF_FYXX00_Search::closeResult()
{
    m_result = db::ResultSet();
    m_open = false;
    m_red.clear();
    m_fuchsia.clear();
    DBGrid1->setRowCount(0);
    btnSelect->setEnabled(false);
}

// Collects conditions from the visible page and the invoice number, checks a typed registration
// number, builds the SQL for the mode and shows the rows. An early return leaves the grid empty,
// because the old result is closed first.
void TfrmMZSF_FYXX00_Search::SearchRegistrations()
{
    SearchCardNo.clear();
    ValidCardNo.clear();
    const QString card = edICKH00->text().trimmed();
    CardPatientId = GetCardPatientId(card);
    closeResult();

    // The condition of the search, with its values bound under a suffix per block.
    QStringList cond;
    // Conditions and values are kept apart because the charge mode uses them in two blocks of one
    // statement, and each block needs its own placeholder names.
    QList<std::pair<QString, db::Value>> values;
    if (PageControl->currentWidget() == TabSheetICKH) {
        if (!card.isEmpty()) {
            cond << QStringLiteral(" AND A.BRID00 = :brid%1");
            values.append({QStringLiteral("brid"), CardPatientId.toLongLong()});
            // Only a search from the card page records the card number. A search by number leaves
            // it empty, and both checkAccountPatient and the dispatcher receive it that way.
            SearchCardNo = edICKH00->text();
        }
    } else {
        // The numbers begin with what was typed, taken literally: "%" and "_" are no wildcards.
        if (!edGHH000->text().trimmed().isEmpty()) {
            cond << QStringLiteral(" AND A.GHH000 LIKE :ghh%1 ESCAPE '\\'");
            values.append({QStringLiteral("ghh"), db::escapeLike(edGHH000->text()) + QLatin1Char('%')});
        }
        if (!edBRBLH0->text().trimmed().isEmpty()) {
            cond << QStringLiteral(" AND A.BRBLH0 LIKE :blh%1 ESCAPE '\\'");
            values.append({QStringLiteral("blh"), db::escapeLike(edBRBLH0->text()) + QLatin1Char('%')});
        }
    }

    // isHidden tells whether SetMode has revealed the edit, while isVisible would also be false
    // whenever the other tab is on top.
    if (!edFPH000->isHidden() && !edFPH000->text().trimmed().isEmpty()) {
        const InvoiceVisit invoice = lookUpInvoiceVisit(this, edFPH000->text());
        if (invoice.refundOpened)
            done(QDialog::Accepted);
        // Without a registration number there is nothing to search for: either the refund has
        // already been opened and the dialog is closing, or the user is sent back to the invoice
        // edit.
        if (invoice.registrationNo.isEmpty()) {
            if (!invoice.refundOpened)
                edFPH000->setFocus();
            return;
        }
        cond << QStringLiteral(" AND A.GHH000 = :fpghh%1");
        values.append({QStringLiteral("fpghh"), invoice.registrationNo});
    }

    if (!edGHH000->text().trimmed().isEmpty()) {
        const db::ResultSet reg = hisDb().query(QStringLiteral("SELECT * FROM SF_BRXXB0 WHERE GHH000 = :lvGHH000"),
                                                {{QStringLiteral("lvGHH000"), edGHH000->text().trimmed()}});
        if (reg.empty()) {
            saySearch(this, QStringLiteral("记录未找到"), QStringLiteral("记录未找到,请重新输入进行查找!"));
            edGHH000->setFocus();
            return;
        }
        // Patients with FBBH00 99 are turned away with the notice that group check-ups are paid
        // collectively.
        if (reg.first().integer(u"FBBH00") == 99) {
            saySearch(this, QStringLiteral("错误"), QStringLiteral("单位体检人员请集体交费!"));
            return;
        }
    }

    db::Params params;
    // Builds one SELECT over visits that are neither cancelled nor returned, and binds its values
    // as it goes. For n = 2 the condition ":brid%1" becomes ":brid2" and the value is added as
    // "brid2". Each n may be used only once per statement, or the same name would be bound twice.
    const auto block = [&](int n, const QString& extra) {
        QString sql = QStringLiteral(" SELECT * FROM VW_SF_BRGH00 A WHERE A.SFYY00 = 'N' AND A.THRQ00 IS NULL ");
        for (const QString& c : cond)
            sql += c.arg(n);
        for (const auto& [name, value] : values)
            params.emplace_back(name + QString::number(n), value);
        return sql + extra;
    };
    // In charge mode a parameter can narrow the list to visits that still have an entry in
    // VW_SF_WJZCF; the other modes ignore it.
    const bool unbilledOnly = Mode == SearchChargeMode
        && param(QStringLiteral("SF_FYDJSFZXSWCLFY"), QStringLiteral("N")) == QLatin1String("Y");
    const QString F = unbilledOnly
        ? QStringLiteral(" AND EXISTS (SELECT 1 FROM VW_SF_WJZCF W WHERE W.BRID00 = A.BRID00 AND W.GHID00 = A.GHID00)")
        : QString();
    const QString D = QStringLiteral(" AND A.GHRQ00 >= :dfrom AND A.GHRQ00 <= :dto");
    // Stays empty unless expired registrations are to be left out. The text relies on the
    // chargeday parameter, which usesExpiry adds under the same test, so the two must change
    // together.
    const QString X = session::chargeParameters.charge.showExpiredRegistrations == QLatin1String("N")
        ? QStringLiteral(" AND A.GHRQ00 > ") + validSinceSql(QStringLiteral("chargeday"), 0)
        : QString();
    const auto usesDates = [&] {
        // The bounds are bound as yyyyMMdd text, the form in which BitBtn1Click also reads GHRQ00
        // back. Both end days are included.
        params.emplace_back(QStringLiteral("dfrom"), edFromDate->date().toString(QStringLiteral("yyyyMMdd")));
        params.emplace_back(QStringLiteral("dto"), edToDate->date().toString(QStringLiteral("yyyyMMdd")));
    };
    // The check-up registration class, bound once per block that names it.
    const auto T = [&](int n) {
        // Calling this has a side effect: it adds the parameter and then returns the placeholder
        // for it. Call it once for each place where the text goes into the SQL.
        params.emplace_back(QStringLiteral("tjlb%1").arg(n), qint64(common::SafeStrToInt(session::chargeParameters.patients.checkupRegType)));
        return QStringLiteral(":tjlb%1").arg(n);
    };
    const auto usesExpiry = [&] {
        if (!X.isEmpty())
            params.emplace_back(QStringLiteral("chargeday"), chargingDay());
    };
    // Correction and refund keep visits with open (correction) or settled (refund) documents
    // that were corrected, and visits without any document.
    const auto documentFilter = [&](bool settled) {
        return session::chargeParameters.charge.sfglgzghd == QLatin1String("Y") ? correctedVisitsFilter(settled) : QString();
    };

    QString sql;
    if (Mode == SearchChargeMode) {
        // The first block takes the patient's latest check-up registration whatever its date, so
        // an old check-up can still be charged. The second takes the other classes, limited by
        // expiry and date range. Expiry and dates appear only in the second block, so their
        // parameters are bound once.
        sql = QStringLiteral(" SELECT * FROM (")
            + block(1, F + QStringLiteral(" AND A.GHID00 IN (SELECT MAX(GHID00) FROM SF_BRXXB0 WHERE GHLB00 = ") + T(1)
                           + QStringLiteral(" AND BRID00 = A.BRID00) "))
            + QStringLiteral(" UNION ALL ") + block(2, F + QStringLiteral(" AND A.GHLB00 <> ") + T(2) + X + D)
            + QStringLiteral(") Q");
        usesExpiry();
        usesDates();
    } else if (Mode == SearchAgencyMode) {
        sql = block(1, QStringLiteral(" AND A.GHLB00 <> ") + T(1) + X + D);
        usesExpiry();
        usesDates();
    } else if (Mode == SearchCorrectionMode || Mode == SearchRefundMode) {
        // Expiry is not applied here, so a visit too old to be charged can still be corrected or
        // refunded within the chosen dates.
        sql = block(1, documentFilter(Mode == SearchRefundMode) + D);
        usesDates();
    } else {
        return;
    }
    // The highest registration number comes first. That row becomes the current one in the grid
    // and is the one checkAccountPatient looks at.
    sql += QStringLiteral(" ORDER BY GHH000 DESC");
    m_result = hisDb().query(sql, params);

    if (m_result.empty()) {
        m_result = db::ResultSet();
        // A card search in correction mode that finds no visit offers the card holder's correction
        // instead of the "not found" message, and the dialog closes only if that offer was taken
        // up.
        if (Mode == SearchCorrectionMode && PageControl->currentWidget() == TabSheetICKH && !card.isEmpty()) {
            if (offerCardHolderCorrection(this, card))
                done(QDialog::Accepted);
            return;
        }
        saySearch(this, QStringLiteral("提示"), QStringLiteral("没有找到符合条件的记录！"));
        return;
    }
    m_open = true;
    // The grid is filled before the account check, which may close the result again if the card
    // holder is not accepted.
    fillGrid();
    checkAccountPatient();
}

// Computes both colour flags for each row and draws the cells. Each insured row costs one extra
// query, so a wide date range makes this slower.
void TfrmMZSF_FYXX00_Search::fillGrid()
{
    // Marking visits with documents helps to choose between several, so a single row is never
    // marked.
    const bool markDocs = session::chargeParameters.charge.fydjssfbsyfygh == QLatin1String("Y") && m_result.size() > 1;
    DBGrid1->setRowCount(m_result.size());
    m_red.assign(size_t(m_result.size()), false);
    m_fuchsia.assign(size_t(m_result.size()), false);
    for (int r = 0; r < m_result.size(); ++r) {
        const db::Row& row = m_result[r];
        // Insured visits without unbilled documents in red; visits with documents in fuchsia.
        if (row.str(u"YBGHH0").trimmed() != QLatin1String("0")) {
            const db::ResultSet docs = hisDb().query(
                QStringLiteral("SELECT 1 FROM VW_SF_WJZCF WHERE BRID00 = :brid AND GHH000 = :ghh"),
                {{QStringLiteral("brid"), row.integer(u"BRID00")}, {QStringLiteral("ghh"), row.str(u"GHH000")}});
            m_red[size_t(r)] = docs.empty();
        }
        m_fuchsia[size_t(r)] = markDocs && row.integer(u"SFYJCF") != 0;
        for (int c = 0; c < int(std::size(GridColumns)); ++c) {
            auto* item = new QTableWidgetItem(row.str(QString::fromLatin1(GridColumns[c][0])));
            // Magenta wins when both flags hold. rowRed still answers true for such a row, since
            // the flags are stored independently of the colour drawn.
            if (m_fuchsia[size_t(r)])
                item->setForeground(QColor(Qt::magenta));
            else if (m_red[size_t(r)])
                item->setForeground(QColor(Qt::red));
            DBGrid1->setItem(r, c, item);
        }
    }
    // Starting on the first row means that the select button, enabled next, has a row to act on at
    // once.
    DBGrid1->setCurrentCell(0, 0);
    btnSelect->setEnabled(true);
}

// A row of -1, or any row after closeResult has emptied the lists, gives false. The sign is tested
// before the cast, because -1 would turn into a huge size_t.
bool TfrmMZSF_FYXX00_Search::rowRed(int row) const { return row >= 0 && size_t(row) < m_red.size() && m_red[size_t(row)]; }
bool TfrmMZSF_FYXX00_Search::rowFuchsia(int row) const
{
    return row >= 0 && size_t(row) < m_fuchsia.size() && m_fuchsia[size_t(row)];
}

// Decides on the whole result by its first row. A refusal closes the result, while acceptance
// moves the focus to the grid, where Enter chooses.
void TfrmMZSF_FYXX00_Search::checkAccountPatient()
{
    const db::Row first = m_result.first();
    ValidCardNo = cards::GetValidCardNo(first.integer(u"BRID00"));
    if (!acceptAccountCardHolder(this, Mode, first, SearchCardNo, ValidCardNo)) {
        closeResult();
        return;
    }
    DBGrid1->setFocus();
}

void TfrmMZSF_FYXX00_Search::OpenRefundForWalkInBill(const db::Row& bill)
{
    openRefundForWalkInBill(bill, this);
    done(QDialog::Accepted);
}

// Kind 2 only informs and lets the search go on; kinds 1 and 3 ask, with No as the default; other
// values pass silently. True tells BitBtn1Click to stop, because this dialog has already been
// closed.
bool TfrmMZSF_FYXX00_Search::offerSelfServiceReprint(const QString& card)
{
    // The patient is looked up from the card here because BitBtn1Click sets CardPatientId only
    // after this call.
    const int kind = invoice::CheckSelfServiceUnprintedInvoices(hisDb(), GetCardPatientId(card).toLongLong(),
                                                                hisDb().serverNow().date());
    if (kind == 2) {
        ui::message(this, QString(), QStringLiteral("该病人在自助结算机结算过并且有未打印的发票，如需补打发票请到票据补打界面打印！"),
                    Icon::Information);
        return false;
    }
    if (kind != 1 && kind != 3)
        return false;
    if (ui::message(this, QStringLiteral("自助机发票补打提示"), QStringLiteral("该病人在自助结算机结算过并且有未打印的发票，是否补打印发票?"),
                    Icon::Warning, Buttons::YesNo, Answer::No)
        != Answer::Yes)
        return false;
    // This dialog closes first, and the holder takes its parent, so the reprint window does not
    // hang on a closed dialog.
    reject();
    // The reprint window shown modally, on its own.
    QDialog holder(parentWidget());
    holder.setObjectName(QStringLiteral("frmMZSF_FPPrint_Modal"));
    QWidget* reprint = widgets::createWindow(QStringLiteral("TfrmMZSF_FPPrint"), &holder);
    // The holder on the stack owns the window. With delete-on-close, the window would vanish when
    // closed while its holder was still running.
    reprint->setAttribute(Qt::WA_DeleteOnClose, false);
    holder.setWindowTitle(reprint->windowTitle());
    (new QVBoxLayout(&holder))->addWidget(reprint);
    // Both settings must be made before runModal, which returns only after the window has been
    // closed.
    setupChargeWindow(reprint, QStringLiteral("SetCardNo"), card);
    setupChargeWindow(reprint, QStringLiteral("SetSelfServiceReprintMode"), QString::number(kind));
    ui::runModal(holder);
    return true;
}

// Reads a card, offers the reprint in charge mode, may move the start date to the latest visit,
// and then searches.
void TfrmMZSF_FYXX00_Search::BitBtn1Click()
{
    // With the focus on the button, dialogs opened later in this handler take no focus from
    // edICKH00, whose FocusOut would run MagneticCardKeyPress once more.
    BitBtn1->setFocus();
    cards::PromptInsertCard(1);
    edICKH00->setText(cards::ReadAndCheckIcCard(QStringLiteral("1")).cardNo);
    const QString card = edICKH00->text().trimmed();
    if (Mode == SearchChargeMode && offerSelfServiceReprint(card))
        return;
    if (card.isEmpty())
        return;
    CardPatientId = GetCardPatientId(card);
    if (session::chargeParameters.charge.cardReadAutoFocus) {
        SearchCardNo = edICKH00->text();
        const db::ResultSet latest = hisDb().query(
            QStringLiteral("SELECT MAX(A.GHRQ00) AS GHRQ00 FROM SF_BRXXB0 A WHERE COALESCE(A.SFYY00, 'N') = 'N'"
                           " AND A.THRQ00 IS NULL AND A.GHRQ00 > ")
                + validSinceSql(QStringLiteral("chargeday"), 14) + QStringLiteral(" AND A.BRID00 = :brid"),
            {{QStringLiteral("chargeday"), chargingDay()}, {QStringLiteral("brid"), CardPatientId.toLongLong()}});
        // MAX without GROUP BY returns one row even when no visit matches, and its date is then
        // null. The validity test below catches that case and leaves the default range in place.
        if (!latest.empty()) {
            const QDate from = QDate::fromString(latest.first().str(u"GHRQ00"), QStringLiteral("yyyyMMdd"));
            if (from.isValid())
                edFromDate->setDate(from);
        }
    }
    SearchRegistrations();
}

// Hands the current row to the dispatcher and keeps the kind limit it returns. The double click
// and Enter in the grid come here directly, and the select button through btnSelectClick.
void TfrmMZSF_FYXX00_Search::choose()
{
    const int r = DBGrid1->currentRow();
    if (r < 0 || r >= m_result.size())
        return;
    // The row is copied, so it stays intact even if the result is replaced while the charge form
    // is open.
    const db::Row row = m_result[r];
    // The values are matched to the fields by position, so their order must follow the declaration
    // of DispatchInput.
    DispatchInput in{Mode, CardPatientId, SearchCardNo, ValidCardNo, SpecialRefundFlag};
    // The dialog closes whatever the dispatcher did.
    try {
        RegKindLimit = OpenChargeFormForPatient(row, in, this).regKindLimit;
    } catch (...) {
        // The error travels on to the caller after the dialog has closed, and RegKindLimit keeps
        // its former value.
        done(QDialog::Accepted);
        throw;
    }
    done(QDialog::Accepted);
}

void TfrmMZSF_FYXX00_Search::btnSelectClick()
{
    // Without an open result, the dialog is accepted and nothing is dispatched. The button is
    // disabled in that state, so only a direct call gets here.
    if (!m_open) {
        done(QDialog::Accepted);
        return;
    }
    const int r = DBGrid1->currentRow();
    // Refuses a visit already returned and keeps the dialog open. Double click and Enter skip this
    // test and rely on the search's own condition that THRQ00 is null.
    if (r >= 0 && r < m_result.size() && !m_result[r].str(u"THRQ00").trimmed().isEmpty()) {
        saySearch(this, QStringLiteral("系统提示"), QStringLiteral("该挂号号已退号,不能再对该挂号号进行操作!"));
        return;
    }
    choose();
}

void TfrmMZSF_FYXX00_Search::btnCFYJD0Click()
{
    // Although the picker has this dialog as parent, the unique_ptr deletes it on leaving. Qt then
    // removes it from the parent's children, so it is not deleted twice.
    std::unique_ptr<QWidget> picker(widgets::createWindow(QStringLiteral("TfrmZYSF_SelectDJH000"), this));
    auto* dialog = qobject_cast<QDialog*>(picker.get());
    if (dialog && ui::runModal(*dialog) == QDialog::Accepted)
        done(QDialog::Accepted);
}

// Gives Enter its meaning by control: in the card edit it searches, in a number edit it searches
// or moves on when empty, and in the grid it chooses. Other keys still reach the control.
bool TfrmMZSF_FYXX00_Search::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (watched == edICKH00) {
            bool handled = false;
            ui::guard(this, [&] {
                // The card handler sees the key before the search starts, because it is given the
                // edit whose text SearchRegistrations reads.
                interfaces::MagneticCardKeyPress(QStringLiteral("1"), QStringLiteral("1"), edICKH00, key->key());
                if (enter && btnFindByICKH->isEnabled()) {
                    SearchRegistrations();
                    handled = true;
                }
            });
            // Enter is swallowed even when no search ran; otherwise the dialog could answer it by
            // pressing a default button.
            return handled || enter;
        }
        if (watched == edGHH000 || watched == edBRBLH0 || watched == edFPH000) {
            if (!enter)
                return false;
            auto* edit = static_cast<QLineEdit*>(watched);
            if (edit->text().trimmed().isEmpty()) {
                moveFromEmptyNumberEdit(edit, edGHH000, edBRBLH0, edFPH000);
            } else if (btnFidnByTwo->isEnabled()) {
                ui::guard(this, [this] { SearchRegistrations(); });
            }
            return true;
        }
        if (watched == DBGrid1 && enter) {
            if (btnSelect->isEnabled())
                ui::guard(this, [this] { choose(); });
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && watched == edICKH00 && !edICKH00->text().trimmed().isEmpty()) {
        ui::guard(this, [this] {
            interfaces::MagneticCardKeyPress(QStringLiteral("1"), QStringLiteral("1"), edICKH00, Qt::Key_Return);
        });
    }
    return QDialog::eventFilter(watched, event);
}

// A single-line edit passes on Up and Down, so they arrive here and move the grid's row while the
// user stays in the edit.
void TfrmMZSF_FYXX00_Search::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) && m_open) {
        const int r = DBGrid1->currentRow() + (event->key() == Qt::Key_Down ? 1 : -1);
        // The row stops at both ends and does not wrap: with 3 rows, Down on row 2 gives 3 and is
        // ignored.
        if (r >= 0 && r < DBGrid1->rowCount())
            DBGrid1->setCurrentCell(r, 0);
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace his::charge
