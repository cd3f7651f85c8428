/*
 * Books transfers for the members of a contracted unit, voids their balances, maintains the
 * membership and lists past top-ups. TopUpMembers and VoidMemberBalances differ only in how the
 * amount is found; both hand a function for it to bookMembers, which runs one save and calls
 * bookMember for each member. Refusals come back as texts in the result, while database failures
 * are thrown. ConfirmTopUpVerifier is a check of its own that the booking functions do not call.
 */
#include "UnitTopUp.h"

#include "RefundApprover.h"
#include "platform/core/Text.h"
#include "platform/core/TypedAmount.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"
#include "session/ChargeParameters.h"

#include <algorithm>

namespace his::accounts {

namespace {

// SP_SF_BRZHXX for one member inside the run's save: a transfer from the unit.
MemberBooking bookMember(db::Connection& db, const TopUpMember& m, Money amount, bool refund, const QString& transferFlag,
                         const TopUpContext& ctx)
{
    // Starts as not booked but with id and name filled in, so a refusal still tells whom it
    // concerns.
    MemberBooking out{m.patientId, m.name, false, {}, {}, {}};
    db::StoredProc p(db, S("SP_SF_BRZHXX"));
    p.set(S("AD_BRID00"), m.patientId);
    p.set(S("AD_CZY000"), ctx.operatorId);
    p.set(S("AS_CZYXM0"), ctx.operatorName);
    p.set(S("AS_JFLBMC"), S("门诊预交金"));
    // The whole amount goes to the transfer balance and none to cash: voiding 80.00 sends 0 here
    // and -80.00 below.
    p.set(S("AD_XJYE00"), 0);
    p.set(S("AD_ZZYE00"), amount);
    p.set(S("AS_ZFFSMC"), S("转账"));
    // The date comes from the database server, so it does not depend on the desk's clock.
    p.set(S("AS_ZPH000"), db.serverNow().toString(S("yyyyMMdd")));
    p.set(S("AS_ZPKHYH"), QString());
    p.set(S("AS_ZPDWMC"), m.unitName);
    // The receipt is taken from the operator's book of type 7 (a refund's from type 2 where the
    // site says so) at the save, so the members' numbers follow each other without a gap.
    p.set(S("AS_YJJXH0"), S("0"));
    p.set(S("as_ZDQH00"), session::chargeParameters.numberBooks.autoReceiptNo == u"1" ? S("Y") : S("N"));
    // The flag marks a negative amount, and AD_ZZYE00 still carries the minus sign as well.
    p.set(S("AS_CZBZ00"), refund ? S("1") : S("0"));
    p.set(S("as_KTZZBZ"), transferFlag);
    p.execProc();
    if (!p.str(S("AS_YHMSG0")).trimmed().isEmpty()) {
        out.message = m.name + p.str(S("AS_YHMSG0"));
        out.detail = p.str(S("AS_SYSMSG"));
        return out;
    }
    out.booked = true;
    out.receipt = p.str(S("AS_PJXH00")).trimmed();
    return out;
}

// The members' bookings as one save: a member the procedure refuses is undone alone (the others
// still booked, as the desk reports each refusal), while a failure of the database undoes the
// whole run, so a retry never books a member twice. `amountOf` gives each member's amount inside
// the save, or nothing to leave him out.
std::vector<MemberBooking> bookMembers(db::Connection& db, const std::vector<TopUpMember>& members, const QString& transferFlag,
                                       const TopUpContext& ctx, const std::function<std::optional<Money>(const TopUpMember&)>& amountOf)
{
    std::vector<MemberBooking> out;
    db::SaveScope save(db);
    for (const TopUpMember& m : members) {
        // Called while the save is open, so a row lock taken by amountOf lasts until the whole run
        // ends.
        const std::optional<Money> amount = amountOf(m);
        if (!amount)
            continue;
        MemberBooking booking;
        std::optional<db::DbError> failure;
        // Two kinds of exception leave this block. One raised by the procedure call is copied to
        // failure before it is rethrown; the refusal is thrown outside the inner try and leaves
        // failure empty. That is how the code below tells them apart.
        db.attempt([&] {
            try {
                booking = bookMember(db, m, *amount, *amount < Money(), transferFlag, ctx);
            } catch (const db::DbError& e) {
                failure = e;
                throw;
            }
            // A refusal comes back as a normal return, so it must be turned into an exception for
            // the member's work to be undone. The booking is already assigned and keeps its
            // message.
            if (!booking.booked)
                throw db::DbError::refusal(booking.message);
        });
        // Leaves before the commit, so members booked earlier in the loop are given up too.
        if (failure)
            throw *failure;
        // Refused members are listed as well, but those left out are not: of three members with
        // the second left out and the third refused, two entries return. Match them by patient id,
        // not by position.
        out.push_back(booking);
    }
    save.commit();
    return out;
}

// Builds the list for an IN condition and binds its values: ids 41 and 57 give "(:id0, :id1)" and
// add id0 = 41 and id1 = 57 to p. The caller must run the statement with that same p.
QString idList(const std::vector<qint64>& ids, db::Params& p)
{
    QStringList names;
    for (size_t i = 0; i < ids.size(); ++i) {
        names << S(":id%1").arg(i);
        p.push_back({S("id%1").arg(i), ids[i]});
    }
    return S("(") + names.join(S(", ")) + S(")");
}

} // namespace

std::vector<TopUpUnit> TopUpUnits(db::Connection& db)
{
    std::vector<TopUpUnit> out;
    for (const db::Row& r : db.query(S("SELECT DWID00, DWBH00, DWMC00 FROM BM_TYDWB0 WHERE SFYX00 = 'Y' ORDER BY DWBH00")))
        out.push_back({r.integer(u"DWID00"), r.str(u"DWBH00").trimmed(), r.str(u"DWMC00").trimmed()});
    return out;
}

db::ResultSet UnitMembers(db::Connection& db, const MemberFilter& f)
{
    // The year is bound under two names, one for each subquery. A member without a row for that
    // year gets 0 from COALESCE instead of null.
    db::Params p{{S("nf"), f.year}, {S("nf2"), f.year}, {S("unit"), f.unitId}};
    QString sql = S("SELECT ") + (f.tickAll ? S("1") : S("0"))
                  + S(" AS CHECK0, BRID00, ICKH00, BRXM00, BRCSRQ, DWMC00, BRNL00, BRXB00, TYDWID, ZZYE00, "
                      "COALESCE((SELECT HJJE00 FROM vw_sf_ndfyje WHERE BRID00 = A.BRID00 AND NF0000 = :nf), 0) AS BRFY00, "
                      "COALESCE((SELECT JFJE00 FROM vw_sf_ndczje WHERE BRID00 = A.BRID00 AND NF0000 = :nf2), 0) AS JFJE00, "
                      "0 AS OKBZ00, 0 AS BCJFJE FROM vw_sf_dwjkbrxx A WHERE SFYX00 = 'Y' AND TYDWID = :unit");
    // The year range applies only when both ends are filled; one alone is ignored.
    if (!f.fromYear.trimmed().isEmpty() && !f.toYear.trimmed().isEmpty()) {
        sql += S(" AND CSNF00 >= :from AND CSNF00 <= :to");
        p.push_back({S("from"), f.fromYear.trimmed()});
        p.push_back({S("to"), f.toYear.trimmed()});
    }
    if (!f.cardNo.trimmed().isEmpty()) {
        sql += S(" AND ICKH00 = :card");
        p.push_back({S("card"), f.cardNo});
    }
    // Any value other than these two, such as an empty one, lists both sexes.
    if (f.sex == u"男" || f.sex == u"女") {
        sql += S(" AND BRXB00 = :sex");
        p.push_back({S("sex"), f.sex});
    }
    if (!f.name.trimmed().isEmpty()) {
        sql += S(" AND BRXM00 = :name");
        p.push_back({S("name"), f.name});
    }
    return db.query(sql + S(" ORDER BY ICKH00"), p);
}

TopUpRun TopUpMembers(db::Connection& db, const std::vector<TopUpMember>& ticked, const QString& amountText,
                      const TopUpContext& ctx)
{
    TopUpRun run;
    // All refusals come before bookMembers, so a refused run opens no save and returns no
    // bookings.
    if (ticked.empty()) {
        run.refusal = S("请选中要充值的病人！");
        return run;
    }
    const std::optional<Money> amount = typedAmount(amountText.trimmed());
    // Nothing to book: a zero or missing amount would only write empty transfer rows.
    if (!amount || amount->isZero()) {
        run.refusal = S("充值额不能为零！");
        return run;
    }
    // A restricted run may only take money back: -20.00 passes, 20.00 is refused.
    if (ctx.restricted && *amount >= Money()) {
        run.refusal = S("充值额只能为负数！");
        return run;
    }
    // Every ticked member gets the same amount; a negative one makes each booking a refund.
    run.bookings = bookMembers(db, ticked, ctx.site970218 ? S("2") : S("0"), ctx, [&](const TopUpMember&) { return amount; });
    return run;
}

TopUpRun VoidMemberBalances(db::Connection& db, const std::vector<TopUpMember>& ticked, const TopUpContext& ctx)
{
    TopUpRun run;
    if (ticked.empty()) {
        run.refusal = S("请选中要充值的病人！");
        return run;
    }
    run.bookings = bookMembers(db, ticked, S("1"), ctx, [&](const TopUpMember& m) -> std::optional<Money> {
        // The stored balances under the account's lock, not the listed one: another desk may have booked
        // since. A cash debt is paid from the transfer first: only what the account holds in all is voided.
        const db::ResultSet stored = db.query(S("SELECT COALESCE(XJYE00, 0) AS XJYE00, COALESCE(ZZYE00, 0) AS ZZYE00 FROM SF_BRZHXX "
                                                "WHERE BRID00 = :id AND JFLBID = 1")
                                                  + db.dialect().forUpdate(),
                                              {{S("id"), m.patientId}});
        // A member without this account is left out silently, with no entry in the bookings.
        if (stored.empty())
            return std::nullopt;
        const Money transfer = stored.first().money(u"ZZYE00");
        // Only a negative cash balance counts. Transfer 100.00 with cash -30.00 gives 70.00; with
        // cash 50.00 it stays 100.00; transfer 20.00 with cash -50.00 gives -30.00, and the member
        // is left out.
        const Money balance = std::min(transfer, transfer + std::min(stored.first().money(u"XJYE00"), Money()));
        if (balance <= Money())
            return std::nullopt;
        // The minus sign makes bookMembers book a refund.
        return -balance;
    });
    return run;
}

// Unlike ConfirmApprover, this matches the badge in any letter case, excludes the operator and
// includes the module right in the answer. The operator is turned away before the password is
// tried, so his own valid login does not help.
VerifierEntry ConfirmTopUpVerifier(db::Connection& db, const QString& badge, const QString& password, qint64 operatorId,
                                   const QString& systemCode, const std::function<int(const QString&, const QString&)>& verify)
{
    VerifierEntry out;
    const QString typed = badge.trimmed();
    if (typed.isEmpty()) {
        out.error = S("请输入用户名（胸卡号）！");
        out.focus = S("edtUser");
        return out;
    }
    const db::ResultSet rows = db.query(S("SELECT YGBH00 FROM BM_YGBM00 WHERE UPPER(XKH000) = UPPER(:badge)"), {{S("badge"), typed}});
    if (rows.empty()) {
        out.error = S("胸卡号错误，请重新输入");
        out.focus = S("edtUser");
        out.selectBadge = true;
        return out;
    }
    const qint64 employee = rows[0].integer(u"YGBH00");
    // The operator in any case of his badge is never his own verifier.
    if (employee == operatorId) {
        out.error = S("验证人不能是本人！");
        out.focus = S("edtUser");
        return out;
    }
    const int verified = verify(typed, password.trimmed());
    if (verified < 1 || verified != employee) {
        out.error = S("密码错误!");
        out.focus = S("edtPasswd");
        out.clearPassword = true;
        return out;
    }
    // The right is tested last, for the employee whose login has just been verified; confirmed and
    // verifierId are set only after it.
    if (!ApproverHoldsModule(db, employee, systemCode, S("416A"))) {
        out.error = S("身份核对错误，请确认是否有权限冲销");
        out.focus = S("edtUser");
        return out;
    }
    out.confirmed = true;
    out.verifierId = employee;
    return out;
}

void AddUnitMember(db::Connection& db, qint64 patientId, qint64 unitId, const QString& unitName)
{
    db::SaveScope save(db);
    // SFYX00 is set back to 'Y' because UnitMembers lists only such rows; a patient marked 'N' by
    // DeleteUnitMembers would otherwise stay hidden. An earlier unit is overwritten.
    db.exec(S("UPDATE BM_BRXXB0 SET SFYX00 = 'Y', TYDWID = :unit, TYDWMC = :name WHERE BRID00 = :id"),
            {{S("unit"), unitId}, {S("name"), unitName}, {S("id"), patientId}});
    save.commit();
}

void RemoveUnitMembers(db::Connection& db, const std::vector<qint64>& patientIds)
{
    db::Params p;
    const QString in = idList(patientIds, p);
    db::SaveScope save(db);
    // Only the tie to the unit is cleared; the patient's SFYX00 stays as it was.
    db.exec(S("UPDATE BM_BRXXB0 SET TYDWID = NULL, TYDWMC = NULL WHERE BRID00 IN ") + in, p);
    save.commit();
}

void DeleteUnitMembers(db::Connection& db, const std::vector<qint64>& patientIds)
{
    db::Params p;
    const QString in = idList(patientIds, p);
    db::SaveScope save(db);
    // The row is kept and only marked 'N', and the unit stays recorded. UnitMembers then no longer
    // lists the patient.
    db.exec(S("UPDATE BM_BRXXB0 SET SFYX00 = 'N' WHERE BRID00 IN ") + in, p);
    save.commit();
}

MemberTopUpDetail MemberTopUps(db::Connection& db, const QString& year, const QString& cardNo, const QString& name)
{
    MemberTopUpDetail out;
    if (cardNo.trimmed().isEmpty() && name.trimmed().isEmpty()) {
        out.error = S("请输入卡号或姓名!");
        return out;
    }
    // A card names one patient; a name may be shared, so it serves only without a card.
    const db::ResultSet found =
        !cardNo.trimmed().isEmpty()
            ? db.query(S("SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00 = :kh ORDER BY BRID00"), {{S("kh"), cardNo.trimmed()}})
            : db.query(S("SELECT BRID00 FROM BM_BRXXB0 WHERE BRXM00 = :xm ORDER BY BRID00"), {{S("xm"), name.trimmed()}});
    if (found.empty()) {
        out.error = S("请输入卡号或姓名不正确!");
        return out;
    }
    // When several patients match, the one with the lowest BRID00 is used. The year is compared
    // with the first four characters of the date, so "20240315" belongs to "2024".
    out.rows = db.query(S("SELECT ICKH00, BRXM00, JFRQ00, JFJE00 FROM vw_sf_dwbrjkmx WHERE SUBSTR(JFRQ00, 1, 4) = :nf AND BRID00 = :id "
                          "ORDER BY JFRQ00"),
                        {{S("nf"), year.trimmed()}, {S("id"), found[0].integer(u"BRID00")}});
    return out;
}

QString BirthYearRefusal(const QString& text, bool toYear)
{
    const QString t = text.trimmed();
    bool whole = false;
    t.toLongLong(&whole);
    // An empty text passes because the year filter is optional. Only wholeness is tested, not the
    // range: "1985" and "85" pass, "85a" is refused.
    if (t.isEmpty() || whole)
        return {};
    return toYear ? S("请输入合法年份!") : S("请输入合法年份");
}

} // namespace his::accounts
