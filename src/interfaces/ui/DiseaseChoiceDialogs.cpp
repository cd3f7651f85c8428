/*
 * Two dialogs for choosing one special disease from a checklist of the diseases of an insurance
 * class's centre. The first pairs that checklist with a grid of a patient's pending diseases and
 * rebuilds it as the grid row changes; its result is left in public fields. The second works out
 * which diseases to offer and which to tick from the registration, named documents and presets,
 * and registers the confirmed choice through a stored procedure. Both depend on the same grouping
 * parameter, a comma list of codes where "0" turns grouping off, and both refuse more than one
 * tick on confirming.
 */
#include "DiseaseChoiceDialogs.h"

#include "session/ChargeParameters.h"
#include "interfaces/engine/DiseaseQueries.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "widgets/ui/Messages.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

namespace his::interfaces {

namespace {

const QChar Arrow(u'→');

// The centre class of an insurance class; "0" when it has none.
QString centreClassOf(db::Connection& db, const QString& insuranceClass, bool insuredOnly)
{
    // A class can map to several centres; the ordering makes the lowest YBZXLB win each time
    // instead of an arbitrary row. With insuredOnly set, only rows with FBBH00 = 3 count, so the
    // two dialogs can get different centres for the same class.
    const QString sql = insuredOnly
                            ? QStringLiteral("SELECT YBZXLB FROM IC_YBBRLB WHERE FBBH00 = 3 AND YBLB00 = :cls ORDER BY YBZXLB LIMIT 1")
                            : QStringLiteral("SELECT YBZXLB FROM IC_YBBRLB WHERE YBLB00 = :cls ORDER BY YBZXLB LIMIT 1");
    const QString centre = db.queryValue(sql, {{QStringLiteral("cls"), insuranceClass.trimmed()}}).toString().trimmed();
    return centre.isEmpty() ? QStringLiteral("0") : centre;
}

// The code is trimmed because it is compared with other codes; the entry keeps the stored code
// untrimmed, as it is only the text shown in the list.
struct Disease {
    QString code, entry;
};

// The diseases of a centre, each as code + "→" + name.
std::vector<Disease> centreDiseases(db::Connection& db, const QString& centre)
{
    const db::ResultSet rows = db.query(
        QStringLiteral("SELECT BH0000, MC0000 FROM BM_TSBZB0 WHERE TRIM(YBZXLB) = :lvYBZXLB ORDER BY BH0000"),
        {{QStringLiteral("lvYBZXLB"), centre}});
    std::vector<Disease> list;
    for (const db::Row& r : rows)
        list.push_back({r.str(u"BH0000").trimmed(), r.str(u"BH0000") + Arrow + r.str(u"MC0000")});
    return list;
}

// Whether a code is an entry of a comma list ("," + code + "," inside "," + list + ",").
bool inCodeList(const QString& list, const QString& code)
{
    // The added commas make only whole entries match: in "11,12" the code "1" is not found, since
    // ",11,12," has no ",1,". Entries with blanks around them do not match a trimmed code.
    return (u',' + list + u',').contains(u',' + code + u',');
}

QListWidgetItem* addEntry(QListWidget* list, const QString& text, bool ticked)
{
    // Giving the list to the constructor inserts the item at once, so setting its flags and tick
    // afterwards already emits itemChanged. A caller with a handler on that signal has to block it
    // while filling.
    auto* item = new QListWidgetItem(text, list);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    return item;
}

std::vector<int> tickedRows(const QListWidget* list)
{
    std::vector<int> rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            rows.push_back(i);
    return rows;
}

QPushButton* button(QWidget* parent, QLayout* layout, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Without this, QDialog would let Return press one of these buttons while the focus is
    // elsewhere in the dialog.
    b->setAutoDefault(false);
    layout->addWidget(b);
    return b;
}

QListWidget* checkList(QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QStringLiteral("ckTSBZ00"));
    return list;
}

const QString TooManyTicks = QStringLiteral("只能选择一个特殊病种！");

} // namespace

// ---- TfrmMZSF_FYJS00_tsbz ----

TfrmMZSF_FYJS00_tsbz::TfrmMZSF_FYJS00_tsbz(db::Connection& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmMZSF_FYJS00_tsbz"));
    setWindowTitle(QStringLiteral("特殊病种"));
    auto* layout = new QVBoxLayout(this);
    DBGrid1 = new QTableWidget(0, 2, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("名称")});
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(DBGrid1, 1);
    ckTSBZ00 = checkList(this);
    layout->addWidget(ckTSBZ00, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnSelect = button(this, buttons, "btnSelect", QStringLiteral("选定(&S)"));
    BtnClock = button(this, buttons, "BtnClock", QStringLiteral("取消(&X)"));
    layout->addLayout(buttons);
    // Stays disabled until pending diseases are loaded; srcSearchGHXX00DataChange enables it when
    // the grid has rows.
    btnSelect->setEnabled(false);

    connect(btnSelect, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { btnSelectClick(); }); });
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, [this] { ui::guard(this, [this] { btnSelectClick(); }); });
    connect(BtnClock, &QPushButton::clicked, this, &QDialog::reject);
    // Moving sideways within a row also changes the current cell. Comparing the rows keeps that
    // from rebuilding the checklist and losing the user's tick.
    connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (row != previous)
            ui::guard(this, [this] { srcSearchGHXX00DataChange(); });
    });
    // The grid is left out because it moves its own rows on Up and Down; the other controls would
    // use these keys for themselves.
    for (QWidget* w : std::initializer_list<QWidget*>{ckTSBZ00, btnSelect, BtnClock})
        w->installEventFilter(this);
}

// Call this before LoadPendingDiseases: the class is kept for later rebuilds, and with grouping
// off the list filled here is the one in which the pending disease gets ticked. The previous
// result is cleared as well.
void TfrmMZSF_FYJS00_tsbz::SetInsuranceClass(const QString& insuranceClass)
{
    m_insuranceClass = insuranceClass;
    DiseaseCode.clear();
    ListedDiseaseCode.clear();
    LoadDiseaseList(insuranceClass, {});
}

// Rebuilds the checklist from the centre's diseases, dropping all earlier ticks. An empty code
// offers the whole centre with nothing ticked.
void TfrmMZSF_FYJS00_tsbz::LoadDiseaseList(const QString& insuranceClass, const QString& code)
{
    const QString centre = centreClassOf(m_db, insuranceClass, false);
    const QString wanted = code.trimmed();
    const QString group = session::chargeParameters.feeDesk.paramMztsbzgxbm;
    std::vector<Disease> diseases = centreDiseases(m_db, centre);
    // With a code and the grouping on, the code's group is offered, or the code alone.
    if (!wanted.isEmpty() && group != u"0") {
        const bool grouped = inCodeList(group, wanted);
        // With the group "01,02,05", the code "02" leaves those three diseases, as far as the
        // centre has them, while "09" is not in the group and leaves only "09".
        std::erase_if(diseases, [&](const Disease& d) { return grouped ? !inCodeList(group, d.code) : d.code != wanted; });
    }
    ckTSBZ00->clear();
    for (const Disease& d : diseases)
        addEntry(ckTSBZ00, d.entry, !wanted.isEmpty() && d.code == wanted);
}

void TfrmMZSF_FYJS00_tsbz::LoadPendingDiseases(qint64 patientId)
{
    m_patientId = patientId;
    PendingDiseaseFilter filter;
    filter.billScope = m_billScope;
    filter.registrationNo = m_registrationNo;
    filter.fromDate = m_fromDate;
    filter.toDate = m_toDate;
    filter.patientId = patientId;
    const db::ResultSet rows = PendingSpecialDiseases(m_db, filter);
    {
        // Filling the grid and selecting row 0 would otherwise run the change handler in the
        // middle of the load. It is called once below instead, which also covers an empty grid,
        // where the select button must be disabled.
        const QSignalBlocker block(DBGrid1);
        DBGrid1->setRowCount(rows.size());
        int i = 0;
        for (const db::Row& r : rows) {
            DBGrid1->setItem(i, 0, new QTableWidgetItem(r.str(u"BH0000")));
            DBGrid1->setItem(i, 1, new QTableWidgetItem(r.str(u"MC0000")));
            ++i;
        }
        if (!rows.empty())
            DBGrid1->setCurrentCell(0, 0);
    }
    srcSearchGHXX00DataChange();
    if (rows.empty())
        return;
    // The tick has to come after the handler, which may have rebuilt the list. With grouping off
    // the handler leaves the list alone, and this loop is what preselects the first pending
    // disease.
    const QString first = rows.first().str(u"BH0000").trimmed();
    for (int i = 0; i < ckTSBZ00->count(); ++i)
        if (DiseaseEntryCode(ckTSBZ00->item(i)->text()) == first)
            ckTSBZ00->item(i)->setCheckState(Qt::Checked);
}

// Gives an empty string when no row is current or the cell has no item, so callers need no check
// of their own.
QString TfrmMZSF_FYJS00_tsbz::currentPendingCode() const
{
    const int row = DBGrid1->currentRow();
    const QTableWidgetItem* item = row >= 0 ? DBGrid1->item(row, 0) : nullptr;
    return item ? item->text().trimmed() : QString();
}

void TfrmMZSF_FYJS00_tsbz::srcSearchGHXX00DataChange()
{
    const bool hasRows = DBGrid1->rowCount() > 0;
    btnSelect->setEnabled(hasRows);
    // With grouping on, each change of row replaces the list and ticks the row's own disease, so a
    // tick made by hand lasts only until the row changes.
    if (hasRows && session::chargeParameters.feeDesk.paramMztsbzgxbm != u"0")
        LoadDiseaseList(m_insuranceClass, currentPendingCode());
}

// Ends in one of three ways: several ticks are refused and the dialog stays open, one tick must be
// confirmed by the user, and no tick takes the current pending disease without asking.
void TfrmMZSF_FYJS00_tsbz::btnSelectClick()
{
    if (DBGrid1->rowCount() == 0)
        return;
    const std::vector<int> ticked = tickedRows(ckTSBZ00);
    if (ticked.size() > 1) {
        widgets::ShowAppMessage(TooManyTicks, -1);
        return;
    }
    if (ticked.size() == 1) {
        const QString entry = ckTSBZ00->item(ticked.front())->text();
        if (!widgets::AskYesNo(QStringLiteral("您确认所选择发送的特殊病种为") + entry + QStringLiteral(",确认吗?"),
                             QStringLiteral("确认")))
            return;
        DiseaseCode = DiseaseEntryCode(entry);
    } else {
        DiseaseCode = currentPendingCode();
    }
    // Kept apart from DiseaseCode so the caller can see which pending disease the choice was made
    // for, even when another one was ticked.
    ListedDiseaseCode = currentPendingCode();
    accept();
}

bool TfrmMZSF_FYJS00_tsbz::eventFilter(QObject* watched, QEvent* event)
{
    // Down and Up move the pending diseases wherever the focus is.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            const int row = DBGrid1->currentRow() + (key == Qt::Key_Down ? 1 : -1);
            if (row >= 0 && row < DBGrid1->rowCount())
                DBGrid1->setCurrentCell(row, 0);
            // The key is consumed at the first and last row too; otherwise it would reach the
            // focused checklist or button there and move something else.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- TfrmMZSF_InputBox ----

TfrmMZSF_InputBox::TfrmMZSF_InputBox(db::Connection& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmMZSF_InputBox"));
    setWindowTitle(QStringLiteral("请输入病种名称"));
    auto* layout = new QVBoxLayout(this);
    ckTSBZ00 = checkList(this);
    layout->addWidget(ckTSBZ00, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BtnConfirm = button(this, buttons, "BtnConfirm", QStringLiteral("确定(&Q)"));
    BtnCancel = button(this, buttons, "BtnCancel", QStringLiteral("取消(&C)"));
    layout->addLayout(buttons);

    connect(BtnConfirm, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BtnConfirmClick(); }); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
    // itemChanged fires for changes made by code as well as by the user, which is why LoadDiseases
    // blocks the signal and the handler needs its own guard.
    connect(ckTSBZ00, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { ckTSBZ00ClickCheck(item); });
    // A click on the text toggles too when asked: the tick is compared with the one at the press,
    // so a click on the box itself does not toggle twice.
    auto pressed = std::make_shared<std::pair<QListWidgetItem*, Qt::CheckState>>(nullptr, Qt::Unchecked);
    connect(ckTSBZ00, &QListWidget::itemPressed, this, [pressed](QListWidgetItem* item) {
        *pressed = {item, item->checkState()};
    });
    connect(ckTSBZ00, &QListWidget::itemClicked, this, [this, pressed](QListWidgetItem* item) {
        // If the box itself was clicked, Qt has already changed the tick and it differs from the
        // one at the press, so nothing more happens. Equal ticks mean the click fell on the text.
        if (ToggleOnClick && pressed->first == item && item->checkState() == pressed->second)
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        pressed->first = nullptr;
    });
}

// The ids are cleared first, so a blank or unknown number leaves none from the previous
// registration. If several rows share the number, the lowest GHID00 is used.
void TfrmMZSF_InputBox::SetRegistration(const QString& registrationNo)
{
    m_registrationNo = registrationNo;
    m_ghid.clear();
    m_brid.clear();
    if (registrationNo.trimmed().isEmpty())
        return;
    const db::ResultSet rows = m_db.query(QStringLiteral("SELECT GHID00, BRID00 FROM SF_BRXXB0 WHERE TRIM(GHH000) = :ghh ORDER BY GHID00"),
                                          {{QStringLiteral("ghh"), registrationNo.trimmed()}});
    if (rows.empty())
        return;
    m_ghid = rows.first().str(u"GHID00");
    m_brid = rows.first().str(u"BRID00");
}

// Returns how the pending diseases relate to the group: "-1" grouping off, "0" none pending, "1" a
// single one inside the group, "2" a single one outside it, "3" several. The codes found stay in
// m_scopeCodes, which LoadDiseases needs for "2" and "3".
QString TfrmMZSF_InputBox::GetDiseaseScope(const QString& patientIdText, const QString& registrationIdText)
{
    m_scopeCodes.clear();
    const QString group = session::chargeParameters.feeDesk.paramMztsbzgxbm;
    if (group == u"0")
        return QStringLiteral("-1");
    PendingDiseaseFilter filter;
    filter.billScope = m_billScope;
    filter.fromDate = m_fromDate;
    filter.toDate = m_toDate;
    filter.patientId = DiseaseIdOf(patientIdText);
    db::Params params;
    // This call also fills params with the values its text refers to, so it must run before the
    // query is made.
    const QString from = PendingDiseaseFrom(filter, registrationIdText, params);
    const db::ResultSet rows =
        m_db.query(QStringLiteral("SELECT DISTINCT TRIM(a.TSBZBH) AS BH0000") + from + QStringLiteral(" ORDER BY BH0000"), params);
    for (const db::Row& r : rows)
        m_scopeCodes << r.str(u"BH0000");
    if (m_scopeCodes.isEmpty())
        return QStringLiteral("0");
    if (m_scopeCodes.size() > 1)
        return QStringLiteral("3");
    return inCodeList(group, m_scopeCodes.front()) ? QStringLiteral("1") : QStringLiteral("2");
}

// Settles which disease to tick, later sources replacing earlier ones: the patient's latest record
// if the parameter allows it, then the disease of the named documents or the filter, then the
// preset code. A source that finds no row leaves the earlier value standing. The list is then
// narrowed by the scope and filled.
void TfrmMZSF_InputBox::LoadDiseases(const QString& insuranceClass)
{
    const auto zeroWhenBlank = [](QString& text) {
        if (text.trimmed().isEmpty())
            text = QStringLiteral("0");
    };
    // "0" stands for "not given" in the tests and ids below, so blanks have to be replaced before
    // the scope is worked out.
    zeroWhenBlank(m_brid);
    zeroWhenBlank(m_ghid);
    zeroWhenBlank(PrescriptionNos);
    zeroWhenBlank(SlipNos);
    m_scope = GetDiseaseScope(m_brid, m_ghid);

    QString pending = QStringLiteral("0");
    // Date and time are joined into one sort key so that the newest row comes first; COALESCE
    // keeps a null in either from making the whole key null.
    if (session::chargeParameters.interfaces.tsbzSfmrscjztsbz == u"Y")
        pending = m_db.queryValue(QStringLiteral("SELECT TSBZBH FROM XT_YBTSBZ WHERE BRID00 = :brid "
                                                 "ORDER BY COALESCE(CZRQ00, '') || COALESCE(CZSJ00, '') DESC LIMIT 1"),
                                  {{QStringLiteral("brid"), DiseaseIdOf(m_brid)}})
                      .toString();

    // The disease of the registration's named prescriptions and slips, or of the filter.
    const bool byNumbers = PrescriptionNos.trimmed() != u"0" || SlipNos.trimmed() != u"0";
    if (byNumbers || !DiseaseFilter.trimmed().isEmpty()) {
        db::Params params{{QStringLiteral("ghid"), DiseaseIdOf(m_ghid)}};
        QString sql = QStringLiteral("SELECT TSBZBH FROM VW_SF_YBTZBZ WHERE GHID00 = :ghid");
        if (byNumbers) {
            // Turns a comma list into an IN condition with one bound parameter per number. Names
            // take the current size of params, which already holds ghid: prescriptions "7,8"
            // become :cf1 and :cf2, and a slip after them :yj3. An empty list gives "1 = 0", so
            // its half of the OR matches nothing and the SQL stays valid.
            const auto numbers = [&params](const QString& list, const QString& prefix) {
                QStringList names;
                if (list.trimmed() != u"0")
                    for (const QString& no : list.split(u',', Qt::SkipEmptyParts)) {
                        const QString name = prefix + QString::number(params.size());
                        params.emplace_back(name, no.trimmed());
                        names << u':' + name;
                    }
                return names.isEmpty() ? QStringLiteral("1 = 0") : QStringLiteral("CFH000 IN (") + names.join(u", ") + u')';
            };
            const QString rx = numbers(PrescriptionNos, QStringLiteral("cf"));
            const QString slips = numbers(SlipNos, QStringLiteral("yj"));
            sql += QStringLiteral(" AND ((FLAG00 = '0' AND ") + rx + QStringLiteral(") OR (FLAG00 = '1' AND ") + slips + QStringLiteral("))");
        }
        if (!DiseaseFilter.trimmed().isEmpty()) {
            sql += QStringLiteral(" AND TRIM(TSBZBH) = :filter");
            params.emplace_back(QStringLiteral("filter"), DiseaseFilter.trimmed());
        }
        const db::ResultSet rows = m_db.query(sql + QStringLiteral(" ORDER BY CFH000"), params);
        if (!rows.empty())
            pending = rows.first().str(u"TSBZBH");
    }
    if (!PresetDiseaseCode.trimmed().isEmpty())
        pending = PresetDiseaseCode;
    pending = pending.trimmed();

    const QString centre = centreClassOf(m_db, insuranceClass, true);
    const QString group = session::chargeParameters.feeDesk.paramMztsbzgxbm;
    std::vector<Disease> diseases = centreDiseases(m_db, centre);
    // With the group "01,02", a pending "01" offers 01 and 02, a pending "07" offers only 07, and
    // both pending offer 01, 02 and 07. The scopes "-1" and "0" match no branch and keep the
    // centre's full list.
    if (m_scope == u"1")
        std::erase_if(diseases, [&](const Disease& d) { return !inCodeList(group, d.code); });
    else if (m_scope == u"2")
        std::erase_if(diseases, [&](const Disease& d) { return d.code != m_scopeCodes.value(0); });
    else if (m_scope == u"3")
        std::erase_if(diseases, [&](const Disease& d) { return !inCodeList(group, d.code) && !m_scopeCodes.contains(d.code); });

    // Without the block, ticking the preselected entry would reach ckTSBZ00ClickCheck, which in
    // read-only mode would take the tick off again.
    const QSignalBlocker block(ckTSBZ00);
    ckTSBZ00->clear();
    m_codes.clear();
    for (const Disease& d : diseases) {
        addEntry(ckTSBZ00, d.entry, d.code == pending);
        // m_codes runs parallel to the list rows; BtnConfirmClick looks up the ticked row's code
        // here by its index, so both must be filled and cleared together.
        m_codes << d.code;
    }
}

void TfrmMZSF_InputBox::ckTSBZ00ClickCheck(QListWidgetItem* item)
{
    if (m_restoring || ReadOnly != u"Y" || !item)
        return;
    // Read-only mode works by undoing the change just made. Setting the tick back emits
    // itemChanged again, and the flag stops that nested call from flipping it once more without
    // end.
    m_restoring = true;
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    m_restoring = false;
}

// Confirming with nothing ticked is allowed: the procedure is skipped and the dialog is accepted
// with an empty chosen code. The code is cleared at the start, so a refusal or failure on the way
// leaves none behind.
void TfrmMZSF_InputBox::BtnConfirmClick()
{
    m_chosenCode.clear();
    if (m_brid.trimmed().isEmpty())
        m_brid = QStringLiteral("0");
    if (m_ghid.trimmed().isEmpty())
        m_ghid = QStringLiteral("0");
    const std::vector<int> ticked = tickedRows(ckTSBZ00);
    if (ticked.size() > 1) {
        widgets::ShowAppMessage(TooManyTicks, -1);
        return;
    }
    QString code;
    if (ticked.size() == 1) {
        const QString entry = ckTSBZ00->item(ticked.front())->text();
        if (!widgets::AskYesNo(QStringLiteral("确认您所选择的特殊病种") + entry + QStringLiteral(",确认?"), QStringLiteral("确认")))
            return;
        code = m_codes.value(ticked.front()).trimmed();
    }
    if (!code.isEmpty()) {
        // The inner block ends the save scope before the failure form opens, so a save of the
        // dialog's own is not held open while the user reads.
        QString message, detail;
        {
            // Joins the caller's save when one is open.
            db::SaveScope save(m_db);
            db::StoredProc proc(m_db, QStringLiteral("SP_SF_TSBZ00_REG000"));
            proc.set(QStringLiteral("AD_BRID00"), DiseaseIdOf(m_brid));
            proc.set(QStringLiteral("AD_GHID00"), DiseaseIdOf(m_ghid));
            proc.set(QStringLiteral("AS_TSBZBH"), code);
            proc.execProc();
            message = proc.str(QStringLiteral("AS_YHMSG0")).trimmed();
            detail = proc.str(QStringLiteral("AS_SYSMSG"));
            // A message from the procedure means failure, but only a save opened here is rolled
            // back for it. Inside a caller's save the scope is closed normally, and undoing the
            // work is up to the caller.
            if (message.isEmpty() || !save.isOwner())
                save.commit();
            else
                save.rollback();
        }
        if (!message.isEmpty()) {
            // The dialog stays open after a failure, so another disease can be tried or the choice
            // cancelled.
            widgets::ShowMessageForm(QStringLiteral("操作失败"), message, detail);
            return;
        }
    }
    m_chosenCode = code;
    accept();
}

void TfrmMZSF_InputBox::BtnCancelClick()
{
    m_chosenCode.clear();
    reject();
}

// Both accept and reject pass through done, so a preset code serves one showing of the dialog and
// cannot tick a disease for the next patient.
void TfrmMZSF_InputBox::done(int result)
{
    PresetDiseaseCode.clear();
    QDialog::done(result);
}

} // namespace his::interfaces
