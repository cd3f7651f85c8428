/*
 * Supplies what order windows need in common: building named controls, filling a grid from a
 * result set, and setting up the item look-up with its table, field list and filter.
 * SetupOrderItemLookup() lays down the fields and a first view; SetOrderItemSource() then swaps
 * the view and the filter for the patient's classes and leaves the field list alone.
 */
#include "OrderWindowShared.h"

#include "common/MoneyConversions.h"
#include "platform/db/StoredProc.h"
#include "shell/Globals.h"
#include "shell/LoginLog.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableWidget>

namespace his::charge::orderwin {

QLineEdit* lineEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QTableWidget* grid(QWidget* parent, const char* name, const QStringList& titles)
{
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
    // Going through zero rows discards the old items, including those in columns the new fill does
    // not write.
    g->setRowCount(0);
    g->setRowCount(rows.size());
    // With a callback, k is the position within columns and only the length of that list matters;
    // without one, the column name picks the value.
    for (int i = 0; i < rows.size(); ++i)
        for (int k = 0; k < int(columns.size()); ++k)
            g->setItem(i, k, new QTableWidgetItem(shown ? shown(k, rows[i]) : rows[i].str(columns[size_t(k)])));
}

// An empty or mixed code such as "A-1" becomes "0", while " A1 " becomes "A1", so the quoted text
// in the filter keeps its shape.
QString filterCode(const QString& code)
{
    static const QRegularExpression plain(QStringLiteral("^[0-9A-Za-z]+$"));
    const QString c = code.trimmed();
    return plain.match(c).hasMatch() ? c : QStringLiteral("0");
}

// "0 , 123 , 456" gives 0, 123 and 456: the zero is kept, and a part that is not a number is
// dropped without notice.
QList<qint64> slipNumbers(const QString& list)
{
    QList<qint64> out;
    for (const QString& part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 no = part.trimmed().toLongLong(&ok);
        if (ok)
            out << no;
    }
    return out;
}

void setFields(shell::TInputEditBDE* e, const QString& table, const QStringList& fields, const char* bm, const char* mc,
               const char* py, const char* wb)
{
    e->setDataBaseName(QStringLiteral("His_DB"));
    shell::TQueryOption& q = e->QueryOption;
    q.TableName = table;
    q.FieldList = fields;
    // Each field takes the four strings field() returns, so the 32 strings of the item look-up
    // count as 8 fields.
    q.FieldNumber = int(fields.size() / 4);
    q.InputFieldBM = QLatin1String(bm);
    q.InputFieldMC = QLatin1String(mc);
    q.InputFieldPYM = QLatin1String(py);
    q.InputFieldWBM = QLatin1String(wb);
}

QStringList field(const char* name, const char* title, int width, bool shown)
{
    return {QLatin1String(name), QString::fromUtf8(title), QString::number(width), shown ? QStringLiteral("是") : QStringLiteral("否")};
}

shell::TSRMValue lookupColumn(int index)
{
    switch (index) {
    case 0: return shell::TSRMValue::svBM;
    case 1: return shell::TSRMValue::svMC;
    case 3: return shell::TSRMValue::svWBM;
    default: return shell::TSRMValue::svPYM;
    }
}

db::ResultSet outputs(const db::StoredProc& sp)
{
    db::ResultSet out(QStringList{QStringLiteral("PBRID00"), QStringLiteral("PMZZYBZ"), QStringLiteral("PZYHGHH"),
                                  QStringLiteral("PZYGHID"), QStringLiteral("PXM0000"), QStringLiteral("PXB0000"),
                                  QStringLiteral("PYBLB00"), QStringLiteral("PFBBH00"), QStringLiteral("PYBBRLB"),
                                  QStringLiteral("PYBMC00"), QStringLiteral("PKSMC00"), QStringLiteral("PCSRQ00"),
                                  QStringLiteral("PMZYE00"), QStringLiteral("PZYYE00")});
    // Values follow the order of out.columns(), so a further output needs its name added to the
    // list above and nothing else here.
    std::vector<db::Value> values;
    for (const QString& c : out.columns())
        values.push_back(sp.get(c));
    out.append(std::move(values));
    return out;
}

void SetupOrderItemLookup(shell::TInputEditBDE* e)
{
    // ZLXMID is not shown but sits fifth, at index 4; a field inserted before it shifts that index
    // for code that reads by position.
    setFields(e, QStringLiteral("VW_YJ_FBFYYZ"),
              field("ZLXMJC", "诊疗项目简称", 200) + field("ZLXMBH", "项目编号", 100) + field("SFJE00", "收费金额", 50) +
                  field("WBSM00", "五笔码", 60) + field("ZLXMID", "ZLXMID", 40, false) + field("PYSM00", "拼音码", 60) +
                  field("YBLBMC", "医保类别", 30) + field("ZFBL00", "自付", 30),
              "ZLXMBH", "ZLXMJC", "PYSM00", "WBSM00");
    e->QueryOption.ColorFieldName = QStringLiteral("COLOUR");
    e->QueryOption.ShowAllFields = true;
    e->InputFieldIndex = shell::TSRMValue::svPYM;
}

// The codes come from the database and are checked before they enter the filter.
void SetOrderItemSource(shell::TInputEditBDE* e, const QString& insKind, const QString& insPatientClass, const QString& feeClassNo)
{
    const bool insured = insKind != u"0";
    e->QueryOption.TableName = insured ? QStringLiteral("VW_YJ_YBFYYZ") : QStringLiteral("VW_YJ_FBFYYZ");
    // With kind "3", patient class "12" and fee class "5" this asks for YBBRLB = '12', YBZXLB =
    // '3' and FBBH00 = 5. The outer brackets keep the OR from escaping the hospital condition
    // added below.
    const QString classes =
        insured ? QStringLiteral("((YBBRLB = '%1' AND YBZXLB = '%2' AND FBBH00 = %3 AND SFSFXM = 'Y') OR (SFSFXM = 'N'))")
                      .arg(filterCode(insPatientClass), filterCode(insKind), QString::number(common::SafeStrToInt(feeClassNo)))
                : QStringLiteral("((YBBRLB = '0' AND YBZXLB = '0' AND FBBH00 = 1 AND SFSFXM = 'Y') OR (SFSFXM = 'N'))");
    e->QueryOption.FilterStr = classes + QStringLiteral(" AND (FYID00 = '0' OR FYID00 = '%1')").arg(filterCode(shell::gDeptHospitalId));
}

} // namespace his::charge::orderwin
