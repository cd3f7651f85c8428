#include "InvoiceBook.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/Accounts.h"

// The account maintenance desk's procedure: an account's state and limits, or its clearing and
// card return, through the account's owner in the caller's save.
namespace his::server {

namespace {

using db::ProcCall;

// SP_SF_MZBRZH_EDIT00: "0" edits the state and the alarm and stop limits; "1" (clearing) and "2"
// (card return) close the account under its row lock and give back the balances it still holds,
// which the caller then pays out.
void maintainAccount(ProcCall& call)
{
    db::Connection& db = call.db();
    call.out(Utf8("AD_XJYE00"), 0);
    call.out(Utf8("AD_ZZYE00"), 0);
    call.out(Utf8("AD_JZDH00"), 0);
    const qint64 patient = call.integer(Utf8("AD_BRID00"));
    const qint64 accountClass = call.integer(Utf8("AD_JFLBID"));
    const QString op = call.str(Utf8("AS_CZBZ00")).trimmed();
    tables::Accounts::Maintenance m;
    if (op == u"0")
        m.op = tables::Accounts::Upkeep::Edit;
    else if (op == u"1")
        m.op = tables::Accounts::Upkeep::Clear;
    else if (op == u"2")
        m.op = tables::Accounts::Upkeep::ReturnCard;
    else
        return call.refuse(Utf8("操作标志[%1]不正确!").arg(op), Utf8("AS_CZBZ00=%1").arg(op));
    m.state = call.str(Utf8("AS_SFDJ00")).trimmed();
    m.alarm = call.money(Utf8("AD_BJJE00"));
    m.stop = call.money(Utf8("AD_TYJE00"));
    if (m.op == tables::Accounts::Upkeep::Edit && (m.alarm < Money() || m.stop < Money()))
        return call.refuse(Utf8("限额不能为负数!"), Utf8("BJJE00=%1 TYJE00=%2").arg(m.alarm.plainText(), m.stop.plainText()));
    tables::Accounts::Row after;
    const QString refusal = tables::Accounts::maintain(db, patient, accountClass, m, &after);
    if (!refusal.isEmpty())
        return call.refuse(refusal, Utf8("BRID00=%1 JFLBID=%2 CZBZ00=%3").arg(patient).arg(accountClass).arg(op));
    if (m.op == tables::Accounts::Upkeep::ReturnCard)
        // The patient's own hospital cards are taken back (and may be recycled afterwards).
        db.exec(Utf8("UPDATE IC_YHXX00 SET ZT0000 = '4' WHERE BRID00 = :brid AND ZT0000 = '1' AND ICKLB0 = '0'"),
                Binds({{"brid", patient}}));
    if (m.op != tables::Accounts::Upkeep::Edit) {
        call.out(Utf8("AD_XJYE00"), after.cash);
        call.out(Utf8("AD_ZZYE00"), after.transfer);
    }
}

} // namespace

void registerAccountMaintenanceProcedures(Registry& r)
{
    r.procedure({Utf8("SP_SF_MZBRZH_EDIT00"),
                 withMessages({inParam("AD_JFLBID", 1), inParam("AD_BRID00", 0), inParam("AD_BRFB00", 0), inParam("AD_CZY000", 0),
                               inParam("AS_CZYXM0"), inParam("AD_CZYKS0", 0), inParam("AS_XM0000"), inParam("AS_XB0000"),
                               inParam("AS_FPXH00", Utf8("0")), inParam("AS_SFDJ00", Utf8("0")), inParam("AD_BJJE00", 0),
                               inParam("AD_TYJE00", 0), inParam("AD_YXQFJE", 0), inParam("AS_CZBZ00", Utf8("0")),
                               outParam("AD_XJYE00"), outParam("AD_ZZYE00"), outParam("AD_JZDH00")}),
                 maintainAccount, db::ProcAccess::Writes});
}

} // namespace his::server
