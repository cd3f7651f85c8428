#pragma once

#include "NumberTablePicker.h"

#include "platform/core/Ask.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace his::registration {

// What the web-booking list is searched by: the clinic dates and the five search edits with their keys.
struct BookingFilter {
    QDate from, to;
    QString patientText;
    enum class PatientKey { RecordNo, Pinyin, Wubi, Name } patientKey = PatientKey::Pinyin;
    QString doctorText;
    SearchKey doctorKey = SearchKey::Pinyin;
    QString cardNo, appointmentNo, phone, certNo;
    bool prefixMatch = false;   // chargeParameters.operatorLookup.lookupMatchMode "Y": the typed text starts the code
};

// Rows of VW_IK_YYBRB0 by clinic date, then date, name and slot; every typed text is bound.
db::ResultSet listBookings(db::Connection& db, const BookingFilter& filter);

// Whether a booking may be taken: refused when its state is neither blank nor "未报到", when today's
// slot has ended (at the site with hospital id "A" a quarter of an hour earlier), or when its card
// differs from the caller's and the clerk does not go on.
bool bookingSelectable(const db::Row& booking, const QString& callerCardNo, const QDateTime& now, const QString& siteHospitalId,
                       Ask& ask);

// Marks a booking as arrived: SF_YYBRB0 by its yyid00 and, when it came from the platform, IK_YYGHXX
// by its ID, with the operator and the server's date and time, in one save.
void checkInBooking(db::Connection& db, const db::Row& booking, qint64 op);

} // namespace his::registration

namespace his::registration {

// How the registration window opens the booking list for a patient: not at all (no booking of his
// and not forced), searching by card or by name, or without a search.
enum class BookingSearch { None, ByCard, ByName, Open };
BookingSearch bookingSearchFor(db::Connection& db, const QString& cardNo, const QString& name, bool force);

// What a booking taken over brings to the registration (gWebAppointment and the card page).
struct WebAppointment {
    QString regDate, memberId, doctorName, doctorPinyin, doctorWubi, doctorBadge, numberTableId;
    qint64 appointmentId = 0;
    // ORDERFLAG "1" books an appointment number ("预约"), anything else an early one ("提前").
    QString priority;
    QTime visitTime;
    bool hasNumberTable = false;
};
WebAppointment takeWebAppointment(const db::Row& booking);

} // namespace his::registration
