/*
 * Supplies the building blocks shared by the order windows. One group creates edits, radio buttons
 * and grids and configures the lookup editors, whose column lists and filters are assembled as
 * text. Another finds a patient's visit by number, patient id or card, and outputs() turns the
 * executed procedure into a one-row result set. The rest filters slips, reads order details and
 * keeps a tickable detail list, where AddDetailEntry stores the ids that TickedDetails later reads
 * back. The functions hold no window state of their own and work on the widgets and connection
 * passed in.
 */
#include "OrderWindowShared.h"

#include "common/engine/MoneyConversions.h"
#include "interfaces/engine/CardReading.h"
#include "interfaces/engine/MagneticCardEntry.h"
#include "interfaces/ui/CardEntryControls.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "session/LoginValues.h"
#include "session/LoginDepartment.h"
#include "widgets/ui/Messages.h"

#include <QApplication>
#include <QDate>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTreeWidget>

namespace his::charge::orderwin {

QLineEdit* orderWindowEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

std::tuple<QLineEdit*, QRadioButton*, QRadioButton*, QLineEdit*> NumberControls(QWidget* parent, const QString& outCaption,
                                                                               const QString& inCaption, const char* inName)
{
    // Creation order sets the default Tab order, so the number edit comes first and the EdtKH edit
    // last.
    QLineEdit* number = orderWindowEdit(parent, "UMEdtZYHGHH");
    auto* outpatient = named(new QRadioButton(outCaption, parent), "RBtnMz");
    auto* inpatient = named(new QRadioButton(inCaption, parent), inName);
    // Radio buttons with the same parent exclude one another, so this initial choice is cleared as
    // soon as the inpatient button is checked.
    outpatient->setChecked(true);
    return {number, outpatient, inpatient, orderWindowEdit(parent, "EdtKH")};
}

std::tuple<QLineEdit*, QLineEdit*, QLineEdit*> PatientEdits(QWidget* parent)
{
    QLineEdit* name = orderWindowEdit(parent, "Edtxm");
    QLineEdit* sex = orderWindowEdit(parent, "Edtxb");
    return {name, sex, orderWindowEdit(parent, "UMEdtCsrq")};
}

QTableWidget* grid(QWidget* parent, const char* name, const QStringList& titles)
{
    // The grid starts without rows and takes its column count from the titles, so the columns
    // later given to fill must follow the same order.
    auto* g = named(new QTableWidget(0, int(titles.size()), parent), name);
    g->setHorizontalHeaderLabels(titles);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    return g;
}

void fill(QTableWidget* g, const db::ResultSet& rows, const std::vector<const char16_t*>& columns,
          const std::function<QString(int, const db::Row&)>& shown)
{
    // Dropping to zero rows first deletes the old items, so nothing from the previous result
    // remains in a cell.
    g->setRowCount(0);
    g->setRowCount(rows.size());
    for (int i = 0; i < rows.size(); ++i)
        for (int k = 0; k < int(columns.size()); ++k)
            g->setItem(i, k, new QTableWidgetItem(shown ? shown(k, rows[i]) : rows[i].str(columns[size_t(k)])));
}

QString filterCode(const QString& code)
{
    // The result is placed between quotes in a filter string, so anything but ASCII letters and
    // digits is replaced as a whole. " A1 " becomes "A1", while "A'1" and an empty code both
    // become "0".
    static const QRegularExpression plain(QStringLiteral("^[0-9A-Za-z]+$"));
    const QString c = code.trimmed();
    return plain.match(c).hasMatch() ? c : QStringLiteral("0");
}

QList<qint64> slipNumbers(const QString& list)
{
    // Parts that are not numbers are skipped and duplicates are kept: "12, 34,,x,12" gives 12, 34,
    // 12.
    QList<qint64> out;
    for (const QString& part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 no = part.trimmed().toLongLong(&ok);
        if (ok)
            out << no;
    }
    return out;
}

void setFields(widgets::TInputEditBDE* e, const QString& table, const QStringList& fields, const char* bm, const char* mc,
               const char* py, const char* wb)
{
    e->setDataBaseName(QStringLiteral("His_DB"));
    // This is a reference, so the assignments below change the editor's own options and not a
    // copy.
    widgets::TQueryOption& q = e->QueryOption;
    q.TableName = table;
    q.FieldList = fields;
    // The list is flat with four strings per column, as field() produces them. The order item
    // lookup passes 8 columns, so 32 strings give a FieldNumber of 8. A column added without
    // field() must keep to groups of four.
    q.FieldNumber = int(fields.size() / 4);
    q.InputFieldBM = QLatin1String(bm);
    q.InputFieldMC = QLatin1String(mc);
    q.InputFieldPYM = QLatin1String(py);
    q.InputFieldWBM = QLatin1String(wb);
}

QStringList field(const char* name, const char* title, int width, bool shown)
{
    // The order name, title, width, visibility is the layout setFields relies on when it divides
    // by four.
    return {QLatin1String(name), QString::fromUtf8(title), QString::number(width), shown ? QStringLiteral("是") : QStringLiteral("否")};
}

widgets::TSRMValue lookupColumn(int index)
{
    switch (index) {
    case 0: return widgets::TSRMValue::svBM;
    case 1: return widgets::TSRMValue::svMC;
    case 3: return widgets::TSRMValue::svWBM;
    // Index 2 and any unknown index, such as -1 for no selection, fall back to the PYM column.
    default: return widgets::TSRMValue::svPYM;
    }
}

// Copies the 14 output parameters of an executed visit lookup into one row, so callers can read
// them by column name like a query result. The procedure must already have run, as it has when it
// comes from the two FindVisit functions.
db::ResultSet outputs(const db::StoredProc& sp)
{
    db::ResultSet out(QStringList{QStringLiteral("PBRID00"), QStringLiteral("PMZZYBZ"), QStringLiteral("PZYHGHH"),
                                  QStringLiteral("PZYGHID"), QStringLiteral("PXM0000"), QStringLiteral("PXB0000"),
                                  QStringLiteral("PYBLB00"), QStringLiteral("PFBBH00"), QStringLiteral("PYBBRLB"),
                                  QStringLiteral("PYBMC00"), QStringLiteral("PKSMC00"), QStringLiteral("PCSRQ00"),
                                  QStringLiteral("PMZYE00"), QStringLiteral("PZYYE00")});
    std::vector<db::Value> values;
    // Values are collected in the order of out.columns(), which keeps each one under its own name
    // when parameters are added to the list.
    for (const QString& c : out.columns())
        values.push_back(sp.get(c));
    out.append(std::move(values));
    return out;
}

void SetupOrderItemLookup(widgets::TInputEditBDE* e)
{
    // SetOrderItemSource later replaces the table name but not this field list, so both views it
    // can choose must offer these columns.
    setFields(e, QStringLiteral("VW_YJ_FBFYYZ"),
              field("ZLXMJC", "诊疗项目简称", 200) + field("ZLXMBH", "项目编号", 100) + field("SFJE00", "收费金额", 50) +
                  field("WBSM00", "五笔码", 60) + field("ZLXMID", "ZLXMID", 40, false) + field("PYSM00", "拼音码", 60) +
                  field("YBLBMC", "医保类别", 30) + field("ZFBL00", "自付", 30),
              "ZLXMBH", "ZLXMJC", "PYSM00", "WBSM00");
    e->QueryOption.ColorFieldName = QStringLiteral("COLOUR");
    e->QueryOption.ShowAllFields = true;
    e->InputFieldIndex = widgets::TSRMValue::svPYM;
}

// The codes come from the database and are checked before they enter the filter.
void SetOrderItemSource(widgets::TInputEditBDE* e, const QString& insKind, const QString& insPatientClass, const QString& feeClassNo)
{
    // Only the exact text "0" selects the uninsured view. An empty kind counts as insured, and
    // filterCode then turns it into '0' inside the filter.
    const bool insured = insKind != u"0";
    e->QueryOption.TableName = insured ? QStringLiteral("VW_YJ_YBFYYZ") : QStringLiteral("VW_YJ_FBFYYZ");
    // The patient class fills %1 and the kind %2, the reverse of the parameter order. Kind "2",
    // class "1" and fee class "3" give YBBRLB = '1' AND YBZXLB = '2' AND FBBH00 = 3. The fee class
    // is unquoted, so it goes through an integer conversion first. The outer brackets keep the OR
    // from escaping the hospital condition added below.
    const QString classes =
        insured ? QStringLiteral("((YBBRLB = '%1' AND YBZXLB = '%2' AND FBBH00 = %3 AND SFSFXM = 'Y') OR (SFSFXM = 'N'))")
                      .arg(filterCode(insPatientClass), filterCode(insKind), QString::number(common::SafeStrToInt(feeClassNo)))
                : QStringLiteral("((YBBRLB = '0' AND YBZXLB = '0' AND FBBH00 = 1 AND SFSFXM = 'Y') OR (SFSFXM = 'N'))");
    // A blank or unusual hospital id becomes '0', which leaves just the rows whose FYID00 is '0'.
    e->QueryOption.FilterStr = classes + QStringLiteral(" AND (FYID00 = '0' OR FYID00 = '%1')").arg(filterCode(session::gDeptHospitalId));
}

void SetupDiagnosisLookup(widgets::TInputEditBDE* e, widgets::TSRMValue index)
{
    setFields(e, QStringLiteral("VW_XT_ICD900"),
              field("JBMC00", "疾病名称", 100) + field("ICD900", "ICD9编码", 80) + field("PYSM00", "拼音码", 60) +
                  field("WBSM00", "五笔码", 60),
              "ICD900", "JBMC00", "PYSM00", "WBSM00");
    e->InputFieldIndex = index;
}

void SetupBodyPartLookup(widgets::TInputEditBDE* e)
{
    setFields(e, QStringLiteral("BM_ZDMS00"),
              field("ZDMSMC", "诊断名称", 100) + field("ZDMSH0", "编号", 60) + field("PYSM00", "PYSM00", 60) +
                  field("WBSM00", "WBSM00", 60),
              "ZDMSH0", "ZDMSMC", "PYSM00", "WBSM00");
    e->InputFieldIndex = widgets::TSRMValue::svPYM;
}

namespace {

// Name, code, the two spelling codes and the hidden id (column 4 of the chosen row).
void setupIdLookup(widgets::TInputEditBDE* e, const QString& table, const char* name, const char* nameTitle, const char* code,
                   const char* codeTitle, const char* id, const char* bm, widgets::TSRMValue index)
{
    // The code column shown and the column used as code key are separate parameters. Doctors use
    // XKH000 for both, while departments show BH0000 but use BMBH00 as the key. The id goes last
    // so that its position stays at 4.
    setFields(e, table,
              field(name, nameTitle, 80) + field(code, codeTitle, 60) + field("PYSM00", "PYSM00", 60) +
                  field("WBSM00", "WBSM00", 60) + field(id, id, 40, false),
              bm, name, "PYSM00", "WBSM00");
    e->InputFieldIndex = index;
}

} // namespace

void SetupDoctorLookup(widgets::TInputEditBDE* e, const QString& table)
{
    setupIdLookup(e, table, "ZWXM00", "中文姓名", "XKH000", "胸卡号", "YGBH00", "XKH000", widgets::TSRMValue::svMC);
}

void SetupDeptLookup(widgets::TInputEditBDE* e, const QString& table)
{
    setupIdLookup(e, table, "BMMC00", "部门名称", "BH0000", "部门编号", "BMBH00", "BMBH00", widgets::TSRMValue::svPYM);
}

void ForgetChoiceWhenEmptied(widgets::TInputEditBDE* e)
{
    // Using the editor as the context object ends the connection together with it. Just an empty
    // text drops the stored choice; a partly edited text keeps it.
    QObject::connect(e, &QLineEdit::textChanged, e, [e](const QString& text) {
        if (text.isEmpty())
            e->ResultValues.clear();
    });
}

db::StoredProc FindVisitByNumber(db::Connection& db, const QString& number, const QString& kind)
{
    db::StoredProc sp(db, QStringLiteral("SP_YJ_GETBRXX"));
    sp.set(QStringLiteral("PZYHGHH"), number);
    sp.set(QStringLiteral("PMZZYBZ"), kind);
    // The patient id is passed as an empty value because this search goes by number and kind. The
    // same parameter is also an output that outputs() reads after the call.
    sp.set(QStringLiteral("PBRID00"), db::Value());
    sp.execProc();
    return sp;
}

db::StoredProc FindVisitByPatient(db::Connection& db, qint64 patientId)
{
    db::StoredProc sp(db, QStringLiteral("SP_YJ_GETBRXX"));
    sp.set(QStringLiteral("PBRID00"), patientId);
    sp.execProc();
    return sp;
}

bool RegistrationNotClassZero(db::Connection& db, const QString& number)
{
    // A null class is read as 0, so such a registration yields false.
    return db.queryValue(QStringLiteral("SELECT COALESCE(LBBH00, 0) FROM SF_BRXXB0 WHERE GHH000 = :no"), {{QStringLiteral("no"), number}})
               .toInt() != 0;
}

std::optional<qint64> ReadCardPatient()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString cardNo, faceNo, patient;
    int employee = 0;
    const bool ok = interfaces::ReadValidIcCard(QStringLiteral("1"), cardNo, employee, faceNo, patient);
    // The cursor is restored before the result is tested, so a failed read does not leave the wait
    // cursor on screen.
    QApplication::restoreOverrideCursor();
    if (!ok)
        return std::nullopt;
    // An id that is not a number gives 0, not nullopt, so callers must treat an empty result and 0
    // as separate cases.
    return patient.trimmed().toLongLong();
}

std::optional<qint64> MagneticCardPatient(QLineEdit* edit, int key)
{
    const auto card = interfaces::MagneticCardKeyEntry(QStringLiteral("1"), QStringLiteral("0"), edit, key);
    if (!card)
        return std::nullopt;
    // As with ReadCardPatient, nullopt means that no card came out of the key entry, while an
    // owner id that cannot be parsed gives 0.
    return card->ownerId.trimmed().toLongLong();
}

// A fragment to append after an existing WHERE condition: it starts with AND, ends with a space
// and needs :dept bound. A row matches if its YJKSBH or KDKSBH is the department, or if
// VW_XT_XMFWFX lists both its item and its KDKSBH for that department. The brackets around the OR
// branches keep the query's other conditions in force for each branch.
const QString OrderDeptFilter =
    QStringLiteral(" AND (YJKSBH = :dept OR (ZLXMID IN (SELECT ZLXMID FROM VW_XT_XMFWFX WHERE JSXMKS = :dept) "
                   "AND KDKSBH IN (SELECT SQXMKS FROM VW_XT_XMFWFX WHERE JSXMKS = :dept)) OR KDKSBH = :dept) AND ") +
    OrderNotReversed(u"b", true) + u' ';

QString KindCaption(const QString& flag)
{
    // The flag is trimmed for the comparison only, so " 1 " gives the inpatient caption while an
    // unknown flag is returned unchanged.
    return flag.trimmed() == u"1" ? QStringLiteral("住院") : flag.trimmed() == u"0" ? QStringLiteral("门诊") : flag;
}

db::ResultSet WithoutSlips(const db::ResultSet& rows, const QString& list)
{
    // The list is parsed once before the loop. With "12,34" the rows of slips 12 and 34 are
    // dropped, and an empty list keeps every row.
    const QList<qint64> excluded = slipNumbers(list);
    // The result takes over the source columns, so it can replace the original set in a grid even
    // when no row is left.
    db::ResultSet kept(rows.columns());
    for (const db::Row& r : rows) {
        if (excluded.contains(r.integer(u"YJDJH0")))
            continue;
        std::vector<db::Value> values;
        for (int k = 0; k < r.columnCount(); ++k)
            values.push_back(r.at(k));
        kept.append(std::move(values));
    }
    return kept;
}

db::ResultSet OrderDetails(db::Connection& db, qint64 slip)
{
    return db.query(QStringLiteral("SELECT YJDJH0, ZLXMID, XMMC00, JGDW00, CKZ000, BZ0000, ID0000, SL0000 FROM YJ_YWMX00 "
                                   "WHERE YJDJH0 = :yjdjh0 ORDER BY ID0000"),
                    {{QStringLiteral("yjdjh0"), slip}});
}

const std::vector<const char16_t*>& DetailColumns()
{
    // Five of the eight columns OrderDetails selects, in display order. The static vector lives
    // until the program ends, so the returned reference stays valid.
    static const std::vector<const char16_t*> cols{u"XMMC00", u"JGDW00", u"SL0000", u"CKZ000", u"BZ0000"};
    return cols;
}

QTreeWidgetItem* AddDetailEntry(QTreeWidget* list, const QStringList& texts, const QString& itemId, const QString& code,
                                bool ticked)
{
    auto* entry = new QTreeWidgetItem(list, texts);
    // TickedDetails reads the item id back from this role, so the two must change together. The
    // code sits one role higher.
    entry->setData(0, Qt::UserRole, itemId);
    entry->setData(0, Qt::UserRole + 1, code);
    entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
    entry->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    return entry;
}

bool AnyTicked(const QTreeWidget* list)
{
    // Only top-level entries are looked at, which matches how AddDetailEntry inserts them. An
    // empty list gives false.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->checkState(0) == Qt::Checked)
            return true;
    return false;
}

bool Refuse(const QString& text, int kind, QWidget* focus)
{
    widgets::ShowAppMessage(text, kind);
    if (focus)
        focus->setFocus();
    // The constant false lets a check show its message, move the focus and fail in one return
    // statement.
    return false;
}

QString BirthDateParam(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    // "1990.5.3" becomes "19900503". A missing or non-numeric part counts as 0, which makes the
    // date invalid and the result an empty string.
    return QDate(parts.value(0).toInt(), parts.value(1).toInt(), parts.value(2).toInt()).toString(QStringLiteral("yyyyMMdd"));
}

std::vector<OrderDetailItem> TickedDetails(const QTreeWidget* list, const std::function<double(const QTreeWidgetItem*)>& quantityOf)
{
    std::vector<OrderDetailItem> details;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* entry = list->topLevelItem(i);
        // quantityOf is called for ticked entries only, and it must hold a callable, since an
        // empty std::function throws when invoked. The details keep the order of the list.
        if (entry->checkState(0) == Qt::Checked)
            details.push_back({entry->data(0, Qt::UserRole).toString().trimmed().toLongLong(), quantityOf(entry)});
    }
    return details;
}

OrderDeskUser CurrentOrderDeskUser(int openerDeptId)
{
    // Session values are read at the moment of the call, so fetch a new user after a login change.
    // The login department comes before the opener's department, and the fields are filled by
    // position.
    return {session::gOperatorId, session::gOperatorName, session::gDepartmentId, openerDeptId};
}

} // namespace his::charge::orderwin
