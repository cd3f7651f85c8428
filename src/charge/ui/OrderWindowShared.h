#pragma once

#include "charge/engine/OrderDesk.h"
#include "platform/db/ResultSet.h"
#include "platform/db/StoredProc.h"
#include "widgets/ui/TInputEditBDE.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <tuple>
#include <vector>

class QLineEdit;
class QRadioButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace his::db {
class Connection;
}

// Control and look-up helpers shared by the medical-technology order windows.
namespace his::charge::orderwin {

template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

QLineEdit* orderWindowEdit(QWidget* parent, const char* name);
// The patient panel's number edit, its outpatient (ticked) and inpatient choice and the card number
// edit, created in this (tab) order.
std::tuple<QLineEdit*, QRadioButton*, QRadioButton*, QLineEdit*> NumberControls(QWidget* parent, const QString& outCaption,
                                                                               const QString& inCaption, const char* inName);
// The patient panel's name, sex and birth date edits, in this order.
std::tuple<QLineEdit*, QLineEdit*, QLineEdit*> PatientEdits(QWidget* parent);
// A read-only grid selecting whole rows.
QTableWidget* grid(QWidget* parent, const char* name, const QStringList& titles);
void fill(QTableWidget* g, const db::ResultSet& rows, const std::vector<const char16_t*>& columns,
          const std::function<QString(int, const db::Row&)>& shown = {});
// A code read from the database that goes into a look-up's filter text: letters and digits only.
QString filterCode(const QString& code);
// The slip numbers of the opener's list: "0 , 123 , 456".
QList<qint64> slipNumbers(const QString& list);
void setFields(widgets::TInputEditBDE* e, const QString& table, const QStringList& fields, const char* bm, const char* mc,
               const char* py, const char* wb);
QStringList field(const char* name, const char* title, int width, bool shown = true);
widgets::TSRMValue lookupColumn(int index);
inline bool chosen(const widgets::TInputEditBDE* e) { return !e->ResultValues.isEmpty(); }
// The patient look-up's outputs as one row.
db::ResultSet outputs(const db::StoredProc& sp);

// The item look-up of the order windows (name 0, code 1, item id 4 of the chosen row).
void SetupOrderItemLookup(widgets::TInputEditBDE* e);
// Items priced for the patient's classes (self-pay ones without insurance), of every hospital or
// the login department's.
void SetOrderItemSource(widgets::TInputEditBDE* e, const QString& insKind, const QString& insPatientClass,
                        const QString& feeClassNo);

// The diagnosis and body-part look-ups; the doctor and department ones read `table`.
void SetupDiagnosisLookup(widgets::TInputEditBDE* e, widgets::TSRMValue index);
void SetupBodyPartLookup(widgets::TInputEditBDE* e);
void SetupDoctorLookup(widgets::TInputEditBDE* e, const QString& table);
void SetupDeptLookup(widgets::TInputEditBDE* e, const QString& table);
// Emptying the text drops the chosen row.
void ForgetChoiceWhenEmptied(widgets::TInputEditBDE* e);

// The patient and visit of a number ("0" outpatient, "1" inpatient), or of a patient id, through
// SP_YJ_GETBRXX; its outputs are read from the returned procedure.
db::StoredProc FindVisitByNumber(db::Connection& db, const QString& number, const QString& kind);
db::StoredProc FindVisitByPatient(db::Connection& db, qint64 patientId);
// A registration of a class other than "0" (a card patient's visit must then come from the card).
bool RegistrationNotClassZero(db::Connection& db, const QString& number);
// The card owner's patient id of an IC card read under a wait cursor; nothing when no card was read.
std::optional<qint64> ReadCardPatient();
// The card owner's patient id once `key` completes a magnetic card number in `edit`.
std::optional<qint64> MagneticCardPatient(QLineEdit* edit, int key);

// The order list's department rule: orders executed, received from the requester, or written by `:dept`,
// not cancelled by another slip.
extern const QString OrderDeptFilter;
QString KindCaption(const QString& flag); // "住院"/"门诊" of MZZYBZ
// `rows` without the slips of the opener's list.
db::ResultSet WithoutSlips(const db::ResultSet& rows, const QString& list);
// The listed slips for the opener: a list longer than `out` keeps its first ones.
template <size_t N>
void ReturnSlips(std::array<QString, N>& out, const db::ResultSet& orders, bool listed)
{
    out.fill(QString());
    if (listed)
        for (int i = 0; i < orders.size() && size_t(i) < N; ++i)
            out[size_t(i)] = orders[i].str(u"YJDJH0").trimmed();
}
// The detail items of a slip, and the columns their grid shows.
db::ResultSet OrderDetails(db::Connection& db, qint64 slip);
const std::vector<const char16_t*>& DetailColumns();

// A checkable detail entry carrying its item id and code.
QTreeWidgetItem* AddDetailEntry(QTreeWidget* list, const QStringList& texts, const QString& itemId, const QString& code,
                                bool ticked);
bool AnyTicked(const QTreeWidget* list);
// Shows a refusal, focuses `focus` and answers false.
bool Refuse(const QString& text, int kind, QWidget* focus);
// "2000.01.01" as yyyyMMdd.
QString BirthDateParam(const QString& text);
// Each ticked entry of `list` as a detail item, of the quantity `quantityOf` gives.
std::vector<OrderDetailItem> TickedDetails(const QTreeWidget* list, const std::function<double(const QTreeWidgetItem*)>& quantityOf);
// Who works the order window now, for its desk.
OrderDeskUser CurrentOrderDeskUser(int openerDeptId);

} // namespace his::charge::orderwin
