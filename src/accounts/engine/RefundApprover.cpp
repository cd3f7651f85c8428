/*
 * Checks a second employee's badge, password and module right, and lists a patient's charges that
 * are not billed yet. ConfirmApprover only settles who the person is; whether he may approve is a
 * separate question, put to ApproverHoldsRefundRight or ApproverHoldsModule with the employee
 * number it returned. PendingChargeDetails stands apart from both: it filters three queries to the
 * patient's current visits and appends their rows to one result set of six columns.
 */
#include "RefundApprover.h"

#include "PendingVisits.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"

namespace his::accounts {

namespace {
} // namespace

// The checks run in the order blank badge, unknown badge, refused login. Each early exit sets an
// error and the field to focus, and leaves confirmed false and approverId 0.
ApproverEntry ConfirmApprover(db::Connection& db, const QString& badge, const QString& password,
                              const std::function<int(const QString&, const QString&)>& verify)
{
    ApproverEntry out;
    const QString typed = badge.trimmed();
    if (typed.isEmpty()) {
        out.error = S("请输入用户名（胸卡号）！");
        out.focus = S("edtUser");
        return out;
    }
    // The badge as typed: a badge typed in lower case does not match an upper-case one.
    const db::ResultSet rows = db.query(S("SELECT YGBH00 FROM BM_YGBM00 WHERE UPPER(XKH000) = :badge"), {{S("badge"), typed}});
    if (rows.empty()) {
        out.error = S("胸卡号错误，请重新输入");
        out.focus = S("edtUser");
        return out;
    }
    const qint64 employee = rows[0].integer(u"YGBH00");
    // Only a verified login confirms: a refusal code must never pass for an employee number.
    const int verified = verify(typed, password.trimmed());
    // The login must name the same employee the badge lookup found: with employee 1024, only 1024
    // confirms, while 0, -1 or 1025 end as a wrong password.
    if (verified < 1 || verified != employee) {
        out.error = S("密码错误!");
        out.focus = S("edtPasswd");
        out.clearPassword = true;
        return out;
    }
    out.approverId = employee;
    out.confirmed = true;
    return out;
}

bool ApproverHoldsRefundRight(db::Connection& db, qint64 approverId, const QString& systemCode)
{
    return ApproverHoldsModule(db, approverId, systemCode, S("4TYJJ0"));
}

bool ApproverHoldsModule(db::Connection& db, qint64 approverId, const QString& systemCode, const QString& module)
{
    // No number passes without the module: an employee 0 is no approver.
    if (approverId <= 0)
        return false;
    // Both halves are tied to one system: the module row must belong to systemCode, and the view
    // must list the employee for that module in the same system.
    return !db.query(S("SELECT MKDM00 FROM XT_XTMK00 A WHERE XTDM00 = :xt AND COALESCE(BZ0000, '') <> '0' "
                       "AND MKDM00 = :mk AND EXISTS (SELECT 1 FROM VW_XT_YHMKQX WHERE MKDM00 = A.MKDM00 "
                       "AND YGBH00 = :id AND XTDM00 = :xt2)"),
                     {{S("xt"), systemCode}, {S("mk"), module}, {S("id"), approverId}, {S("xt2"), systemCode}})
                .empty();
}

db::ResultSet PendingChargeDetails(db::Connection& db, qint64 patientId, const QString& pendingDays)
{
    // Worked out once and applied to the rows of all three queries below, because those bind
    // nothing but the patient's id.
    const QSet<qint64> visits = CurrentVisits(db, patientId, pendingDays);
    const db::Params id{{S("id"), patientId}};
    db::ResultSet out({S("CFLSH0"), S("YPMC00"), S("YPGG00"), S("LSDJ00"), S("YPZSL0"), S("ZFJE00")});
    // GHID00 is read only for the visit test and is not passed on. The amount is rounded per line,
    // so 1.234 times 3 gives 3.70.
    for (const db::Row& r : db.query(S("SELECT b.GHID00, a.CFLSH0, a.YPMC00, a.YPGG00, a.LSDJ00, a.YPZSL0, "
                                       "ROUND(a.LSDJ00 * a.YPZSL0, 2) AS ZFJE00 FROM YF_MZCFMX a, YF_MZCF00 b "
                                       "WHERE a.CFLSH0 = b.CFLSH0")
                                         + UnbilledPrescriptions(S("b"))
                                         + S(" AND COALESCE(a.SFZBY0, '') <> 'Y' ORDER BY a.CFLSH0, a.CFID00"),
                                     id))
        if (visits.contains(r.integer(u"GHID00")))
            out.append({r.value(u"CFLSH0"), r.value(u"YPMC00"), r.value(u"YPGG00"), r.value(u"LSDJ00"), r.value(u"YPZSL0"),
                        r.value(u"ZFJE00")});
    // The fees of all prescriptions are added into a single row: 3.00 and 5.00 appear as one line
    // of 8.00. A sum of zero adds no line.
    Money decoction;
    for (const db::Row& r : db.query(S("SELECT A.GHID00, COALESCE(A.ZYDJFY, 0) AS ZYDJFY FROM VW_SF_YFMZCF A WHERE 1 = 1")
                                         + UnbilledPrescriptions(S("A")),
                                     id))
        if (visits.contains(r.integer(u"GHID00")))
            decoction += r.money(u"ZYDJFY");
    if (!decoction.isZero())
        out.append({QString(), S("中药待煎费"), QString(), 0, 0, decoction});
    // The order number goes into the column that holds the prescription number for drug lines, as
    // text. Price and quantity are set to 0, so the amount stands only in the last column.
    for (const db::Row& r : db.query(S("SELECT A.GHID00, A.YJDJH0, A.ZLXMJC, A.ZJE000 FROM VW_SF_YJYW00 A WHERE 1 = 1")
                                         + UnbilledOrders(S("A")) + S(" ORDER BY A.YJDJH0"),
                                     id))
        if (visits.contains(r.integer(u"GHID00")))
            out.append({QString::number(r.integer(u"YJDJH0")), r.value(u"ZLXMJC"), QString(), 0, 0, r.value(u"ZJE000")});
    return out;
}

} // namespace his::accounts
