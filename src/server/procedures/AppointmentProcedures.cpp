/*
 * Handles one appointment in a single pass: checks the request, locks the registration row, marks
 * it, corrects the number counters and, for a cancellation, reverses the settlements and credits
 * the account. Every refusal comes before the first write, so a refused call changes nothing. The
 * caller has to supply the save scope that holds the lock and the writes together.
 */
#include "InvoiceBook.h"
#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/Accounts.h"

#include <stdexcept>

// SP_SF_YYBRGL: the desk cancels ("0") or voids ("2") a pending appointment. Either way the
// appointment leaves the pending list (THBZ00 "0" with the day of the change) and gives its
// appointment number back to the dated number table; a cancellation also returns what the
// appointment took from the deposit account, with the settlement row that reverses its account
// part, a void keeps it.
namespace his::server {

namespace {

void manageAppointment(db::ProcCall& call)
{
    db::Connection& db = call.db();
    // Running without a save is a mistake of the calling code, not of the desk, so it throws
    // instead of refusing.
    if (!db.inSave())
        throw std::logic_error("procedure SP_SF_YYBRGL writes and ran outside a save scope");
    const qint64 regId = call.integer(Utf8("AD_MZID00"));
    const QString action = call.str(Utf8("AS_CZBZ00")).trimmed();
    if (action != u"0" && action != u"2")
        return call.refuse(Utf8("操作标志不正确!"), Utf8("AS_CZBZ00=%1").arg(action));
    // The row is locked as it is read, so two desks handling the same appointment take turns and
    // the second sees the first one's change.
    const db::ResultSet rows = db.query(Utf8("SELECT BRID00, SFYY00, THBZ00, THRQ00, GHHBID FROM SF_BRXXB0 WHERE GHID00 = :id")
                                            + db.dialect().forUpdate(),
                                        Binds({{"id", regId}}));
    if (rows.empty() || rows.first().str(u"SFYY00").trimmed() != u"Y")
        return call.refuse(Utf8("没有找到该预约挂号的信息!"), Utf8("GHID00=%1").arg(regId));
    const db::Row& r = rows.first();
    if (r.str(u"THBZ00").trimmed() != u"1" || !r.str(u"THRQ00").trimmed().isEmpty())
        return call.refuse(Utf8("该预约挂号已被处理,不能再操作!"), Utf8("GHID00=%1 THBZ00=%2").arg(regId).arg(r.str(u"THBZ00")));

    const Stamp t = stampNow(db);
    // These two values make a repeated call fail the pending check above, so the number and the
    // money are not given back twice.
    db.exec(Utf8("UPDATE SF_BRXXB0 SET THBZ00 = '0', THRQ00 = :rq WHERE GHID00 = :id"), Binds({{"rq", t.date}, {"id", regId}}));
    const qint64 tableId = r.integer(u"GHHBID");
    // Both counters fall together: 12 and 3 become 11 and 2. When GHYYHS is already 0 neither
    // changes, which keeps it from going negative.
    if (tableId > 0)
        db.exec(Utf8("UPDATE SF_YSGHHB SET GHYGHS = GHYGHS - 1, GHYYHS = GHYYHS - 1 WHERE GHHBID = :id AND GHYYHS > 0"),
                Binds({{"id", tableId}}));
    if (action != u"0")
        return;
    // CXJZDH = 0 leaves out reversal rows, which carry the number of the settlement they reverse.
    const db::ResultSet settlements =
        db.query(Utf8("SELECT JZDH00, COALESCE(JZJE00, 0) AS JZJE00, FBBH00 FROM SF_JZB000 WHERE MZID00 = :id AND JFLBID = 1 "
                      "AND CXJZDH = 0 AND COALESCE(JZJE00, 0) <> 0 ORDER BY JZDH00"),
                 Binds({{"id", regId}}));
    Money paid;
    for (const db::Row& s : settlements)
        paid += s.money(u"JZJE00");
    // Nothing was taken from the account, or the parts cancel out, so neither rows nor a credit
    // are written.
    if (paid.isZero())
        return;
    // Each settlement gets its own negative row, while the account is credited once with the sum:
    // parts of 5 and 10 give rows of -5 and -10 and one credit of 15. Cash (XJFKJE) stays 0.
    for (const db::Row& s : settlements) {
        const Money part = s.money(u"JZJE00");
        db.exec(Utf8("INSERT INTO SF_JZB000 (JZDH00, PJH000, CXJZDH, BRID00, JZRQ00, JZSJ00, MZID00, YBDJH0, JFLBID, HJJE00, BRZJE0, "
                     "ZFJE00, JZJE00, ZHKKJE, GFJE00, TCJJZF, GRZHZF, XJFKJE, JZY000, CZYXM0, FBBH00, JMJE00) VALUES (:jz, 0, :cx, "
                     ":brid, :rq, :sj, :ghid, '0', 1, :je, :je, :je, :je, :je, 0, 0, 0, 0, :czy, :czyxm, :fb, 0)"),
                Binds({{"jz", db.nextValue(Utf8("SQ_SF_JZB000_JZDH00"))},
                       {"cx", s.integer(u"JZDH00")},
                       {"brid", r.integer(u"BRID00")},
                       {"rq", t.date},
                       {"sj", t.time},
                       {"ghid", regId},
                       {"je", -part},
                       {"czy", call.integer(Utf8("AD_CZY000"))},
                       {"czyxm", call.str(Utf8("AS_CZYXM0"))},
                       {"fb", s.value(u"FBBH00")}}));
    }
    tables::Accounts::credit(db, r.integer(u"BRID00"), tables::Accounts::DepositClass, paid, Money());
}

} // namespace

// manageAppointment reads its inputs by these names, so a renamed parameter has to change in both
// places.
void registerAppointmentProcedures(Registry& r)
{
    r.procedure({Utf8("SP_SF_YYBRGL"),
                 {inParam("AD_MZID00", 0), inParam("AD_CZY000", 0), inParam("AS_CZYXM0"), inParam("AS_CZBZ00"),
                  outParam("AS_YHMSG0"), outParam("AS_SYSMSG")},
                 manageAppointment,
                 db::ProcAccess::Writes});
}

} // namespace his::server
