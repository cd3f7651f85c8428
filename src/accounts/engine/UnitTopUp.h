#pragma once

#include "platform/core/Ask.h"
#include "platform/core/Money.h"
#include "platform/db/ResultSet.h"

#include <QString>
#include <functional>
#include <vector>

namespace his::db {
class Connection;
}

// The contracted-unit card top-up: one unit's members with their deposit balance and the year's
// figures, a transfer from the unit booked on every ticked member, the balance void, and the
// second person who confirms it.
namespace his::accounts {

struct TopUpUnit {
    qint64 id = 0;
    QString number, name;
    QString itemText() const { return QStringLiteral("(") + number + QStringLiteral(")") + name; }
};
std::vector<TopUpUnit> TopUpUnits(db::Connection& db);

// A birth year of the member filter is blank or a whole number; otherwise the refusal to show:
// "请输入合法年份" for the from-year, "请输入合法年份!" for the to-year. Empty when it passes.
QString BirthYearRefusal(const QString& text, bool toYear);

struct MemberFilter {
    qint64 unitId = 0;
    QString fromYear, toYear, cardNo, sex, name, year;
    bool tickAll = false;
};
// CHECK0, BRID00, ICKH00, BRXM00, BRCSRQ, DWMC00, BRNL00, BRXB00, TYDWID, ZZYE00, BRFY00, JFJE00,
// OKBZ00, BCJFJE; every typed value bound.
db::ResultSet UnitMembers(db::Connection& db, const MemberFilter& filter);

struct TopUpMember {
    qint64 patientId = 0;
    QString name, unitName;
    Money balance;   // ZZYE00 as listed; the void books minus the stored balance
};

// One member's booking: refused (the procedure's words) or booked with its receipt number.
struct MemberBooking {
    qint64 patientId = 0;
    QString name;
    bool booked = false;
    QString receipt, message, detail;
};

struct TopUpRun {
    QString refusal;   // before any booking: nothing was booked
    std::vector<MemberBooking> bookings;
};

// The operator who books, the site's options and the question of a void.
struct TopUpContext {
    qint64 operatorId = 0;
    QString operatorName;
    bool site970218 = false;    // every top-up carries as_KTZZBZ "2"
    bool restricted = false;    // site 970218 without "5" in the operator's kind: negative amounts only
};

// Every ticked member booked in one save: a member the procedure refuses is reported and left
// out, the others booked; a database failure books nobody (a retry books each member once).
// An amount of 0, or one below a fen, is refused.
TopUpRun TopUpMembers(db::Connection& db, const std::vector<TopUpMember>& ticked, const QString& amountText,
                      const TopUpContext& ctx);
// Minus the stored transfer balance of each ticked member above 0; the others are passed over.
TopUpRun VoidMemberBalances(db::Connection& db, const std::vector<TopUpMember>& ticked, const TopUpContext& ctx);

// The second person's badge and password (TfrmMZSF_DWJKYZ): the badge looked up case-folded,
// never the operator himself, his password checked by `verify` (badge, password → employee
// number, below 1 when refused), and module 416A held through his groups.
struct VerifierEntry {
    bool confirmed = false;
    QString error, focus;
    bool clearPassword = false, selectBadge = false;
    qint64 verifierId = 0;
};
VerifierEntry ConfirmTopUpVerifier(db::Connection& db, const QString& badge, const QString& password, qint64 operatorId,
                                   const QString& systemCode,
                                   const std::function<int(const QString&, const QString&)>& verify);

// One patient's transfers of a year (ICKH00, BRXM00, JFRQ00, JFJE00 in date order), the patient
// found by card number, else by name (the first of that name); `error` the operator's message
// when neither is given or nobody is found.
struct MemberTopUpDetail {
    QString error;
    db::ResultSet rows;
};
MemberTopUpDetail MemberTopUps(db::Connection& db, const QString& year, const QString& cardNo, const QString& name);

// Members moved into the unit, out of it, or marked deleted (each its own committed save).
void AddUnitMember(db::Connection& db, qint64 patientId, qint64 unitId, const QString& unitName);
void RemoveUnitMembers(db::Connection& db, const std::vector<qint64>& patientIds);
void DeleteUnitMembers(db::Connection& db, const std::vector<qint64>& patientIds);

} // namespace his::accounts
