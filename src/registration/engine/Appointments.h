#pragma once

#include "platform/core/Ask.h"
#include "platform/core/Money.h"
#include "platform/db/Connection.h"
#include "session/Operator.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>

namespace his::registration {

// The appointment window's entries: the patient (filled from his record, editable), the booking
// and the fee.
struct AppointmentEntry {
    qint64 patientId = 0;
    QString recordNo, name, sex, feeClass, certNo, certKind, nation, occupation, unit, visitKind, phone, address;
    QDate birthDate;
    QString elderly = QStringLiteral("否"), priority;
    QStringList elderlyItems, priorityItems;
    QString className, departmentNo, departmentName, doctorNo, doctorName;
    qint64 numberTableId = 0;
    QDate visitDate;
    QTime fromTime, toTime = QTime(23, 59, 59);
};

// The patient's record as the appointment window shows it; nothing when there is none.
std::optional<AppointmentEntry> loadAppointmentPatient(db::Connection& db, qint64 patientId);

// The class's appointment fee (its first fee item flagged for appointments, else 0) and the remark
// class + ":" + price.
struct AppointmentFee {
    Money fee;
    QString remark;
};
AppointmentFee appointmentFee(db::Connection& db, const QString& className);

// A refused or failed save: what the window shows, and the control that takes the focus.
struct AppointmentRefusal {
    enum class Field { None, Elderly, Priority, Doctor };
    Field field = Field::None;
    QString caption, text, detail;
    bool errorForm = false;   // the procedure's refusal goes to the error form
};

// Books the appointment in one save: checks the lists, normalises the entries, recomputes the fee,
// checks that the chosen number table is of the visit date, and calls SP_SF_BRGHXX as an
// appointment (counted against the table's appointment numbers) booked by `op`. Nothing on success.
std::optional<AppointmentRefusal> saveAppointment(db::Connection& db, AppointmentEntry& entry, Ask& ask,
                                                  const session::Operator& op);

// The notice's texts: name, visit date, department (doctor), hospital, issue day, valid until.
struct AppointmentNotice {
    QString name, visitDate, department, hospital, issued, validUntil;
};
AppointmentNotice appointmentNotice(const AppointmentEntry& entry, const QString& hospital, const QDate& today);

// The pending appointments of a date range (SFYY00 "Y", THBZ00 "1", no THRQ00), narrowed by the
// filled boxes; every typed text is bound.
struct PendingFilter {
    QDate from, to;
    QString cardNo, registrationNo, recordNo;
};
db::ResultSet pendingAppointments(db::Connection& db, const PendingFilter& filter);

// Cancels ("0") or voids ("2") an appointment through SP_SF_YYBRGL in one save; the procedure's
// refusal as the error form shows it.
std::optional<AppointmentRefusal> manageAppointment(db::Connection& db, qint64 regId, const QString& action, qint64 op,
                                                    const QString& opName);

} // namespace his::registration
