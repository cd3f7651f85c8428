#pragma once

#include "SaveRun.h"

#include "platform/db/Connection.h"

#include <QDate>
#include <QString>

namespace his::registration {

struct NumberTableFilter {
    QDate from;
    QDate to;
    QString department;
    QString doctor;
    qint64 hospitalOfDepartment = 0; // not 0: only tables of this department's hospital
};

// Rows of VW_SF_YSGHHB in date, doctor and start order.
db::ResultSet listNumberTableRange(db::Connection& db, const NumberTableFilter& filter);

// The flags of one table the list switches.
enum class TableFlag { Stopped, NumbersStopped, ExtraNumbers, SelfService };
// Sets the flag on (stop "1", numbers stopped "2", extra numbers "1", self-service "1") or back
// ("0"), in a save of its own.
void setTableFlag(db::Connection& db, qint64 tableId, TableFlag flag, bool on);

// SP_SF_YSGHHB over the dates, in a save of its own; `hospital` "%" for every hospital.
SaveOutcome generateNumberTables(db::Connection& db, const QDate& from, const QDate& to, const QString& hospital);

// One number table as the edit dialog holds it: the typed texts of the counts.
struct NumberTableForm {
    qint64 id = 0;
    qint64 department = 0;
    qint64 specialty = 0;
    qint64 doctor = 0;
    QString place;
    QString className;
    QDate date;
    QString start; // "HH:mm:ss"
    QString end;
    QString quota;
    QString appointmentQuota;
    QString used;
    QString appointmentsUsed;
    QString detail;
    bool selfService = false;
};

// Which field a refusal of the form points at.
enum class FormField { None, Doctor, Quota, AppointmentQuota, Used, AppointmentsUsed, Detail };

struct FormOutcome {
    SaveOutcome save;             // the procedure's answer when it ran
    FormField field = FormField::None;
    QString caption;              // caption of a refusal before the procedure ("系统提示" or "提示")
    QString message;              // the refusal's words
    bool ran = false;             // the procedure was called
};

// The edit dialog's save: the typed counts checked in the dialog's order, then SP_SF_YSGHHB_EDIT00
// with `op` ("1" add, "2" edit, "3" delete) in a save of its own. A table without a doctor is not sent.
FormOutcome saveNumberTable(db::Connection& db, NumberTableForm form, const QString& op);

// The list's delete: a table whose numbers or appointment numbers are used is refused with these words.
QString deleteRefusal(const db::Row& table);

} // namespace his::registration
