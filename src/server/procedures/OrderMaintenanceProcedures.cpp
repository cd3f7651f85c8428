#include "Procedures.h"

#include "OrderRules.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/Orders.h"

#include <cmath>

namespace his::server {

namespace {

[[noreturn]] void refuse(const QString& message, const QString& statement)
{
    throw db::DbError::refusal(message, statement);
}

db::Value groupOf(const db::Row& order)
{
    return order.isNull(u"YJFZH0") || order.integer(u"YJFZH0") == 0 ? db::Value() : db::Value(order.integer(u"YJFZH0"));
}

// The order and its estimate lines carry the same group number, so the bill imports them together.
void setGroup(db::Connection& db, qint64 slip, const db::Value& group)
{
    for (const char* table : {"YJ_YW0000", "YJ_YWJJ00"})
        db.exec(QStringLiteral("UPDATE %1 SET YJFZH0 = :grp WHERE YJDJH0 = :no").arg(QLatin1String(table)),
                {{QStringLiteral("grp"), group}, {QStringLiteral("no"), slip}});
}

// Orders of a group that may still change (not charged, reversed or executed).
const QString OpenMember = tables::Orders::changeable(u"o");

// Keeps a group sound after a member left it: a single open member is no group any more, and a
// group numbered after a member that left takes its smallest member's number, so a group number
// is always the slip of one of its members and a later group never merges with it by chance.
// Charged members are never touched. Returns the group's number afterwards (0 when dissolved).
qint64 tidyGroup(db::Connection& db, qint64 group)
{
    const db::ResultSet members = db.query(
        QStringLiteral("SELECT o.YJDJH0, CASE WHEN ") + OpenMember +
            QStringLiteral(" THEN 1 ELSE 0 END AS OPEN0 FROM YJ_YW0000 o WHERE o.YJFZH0 = :grp ORDER BY o.YJDJH0") +
            db.dialect().forUpdate(),
        {{QStringLiteral("grp"), group}});
    bool allOpen = true, numbered = false;
    for (const db::Row& m : members) {
        allOpen = allOpen && m.integer(u"OPEN0") == 1;
        numbered = numbered || m.integer(u"YJDJH0") == group;
    }
    if (members.empty() || !allOpen)
        return members.empty() ? 0 : group;
    if (members.size() == 1) {
        setGroup(db, members.first().integer(u"YJDJH0"), db::Value());
        return 0;
    }
    if (!numbered) {
        const qint64 renumbered = members.first().integer(u"YJDJH0");
        for (const db::Row& m : members)
            setGroup(db, m.integer(u"YJDJH0"), renumbered);
        return renumbered;
    }
    return group;
}

// SP_YJ_YWTZ: POPFLAG 1 puts the order PDTZDJH into the group of PTZFDJH (the leading order's own
// number becomes the group number when it had none); POPFLAG 2 takes PDTZDJH out of its group.
// Only open orders of one patient with the same quantity are grouped. Never commits.
void groupOrders(db::ProcCall& call)
{
    db::Connection& db = call.db();
    const QString proc = QStringLiteral("SP_YJ_YWTZ");
    const qint64 op = call.integer(QStringLiteral("POPFLAG"));
    const qint64 slip = call.integer(QStringLiteral("PDTZDJH"));
    if (op != 1 && op != 2)
        refuse(QStringLiteral("操作类型错误:%1").arg(op), proc);
    const db::Row order = editableOrder(db, slip, proc);
    const db::Value left = groupOf(order);
    if (op == 2) {
        if (left.isNull())
            return;
        setGroup(db, slip, db::Value());
        tidyGroup(db, left.toInt());
        return;
    }
    const qint64 leading = call.integer(QStringLiteral("PTZFDJH"));
    if (leading == slip)
        return;
    const db::Row lead = editableOrder(db, leading, proc);
    const bool samePatient = lead.integer(u"BRID00") == order.integer(u"BRID00") &&
                             lead.str(u"ZYHGHH").trimmed() == order.str(u"ZYHGHH").trimmed() &&
                             (order.integer(u"BRID00") != 0 || lead.str(u"BRXM00").trimmed() == order.str(u"BRXM00").trimmed());
    if (!samePatient)
        refuse(QStringLiteral("不同的病人不能同组"), proc);
    if (std::abs(lead.number(u"SL0000") - order.number(u"SL0000")) > 1e-9)
        refuse(QStringLiteral("数量不相等的项目不能同组！"), proc);
    const db::Value group = groupOf(lead).isNull() ? db::Value(leading) : groupOf(lead);
    setGroup(db, leading, group);
    setGroup(db, slip, group);
    if (!left.isNull() && left.toInt() != group.toInt())
        tidyGroup(db, left.toInt());
}

// SP_YJ_YWJJTZ: the estimate of a group after one of its orders changed or went: the group is
// tidied (see tidyGroup) and each open member's estimate recomputed. Never commits.
void estimateGroup(db::ProcCall& call)
{
    db::Connection& db = call.db();
    const qint64 group = call.integer(QStringLiteral("PYJFZH0"));
    if (group <= 0)
        return;
    const db::ResultSet open = db.query(QStringLiteral("SELECT o.YJDJH0 FROM YJ_YW0000 o WHERE o.YJFZH0 = :grp AND ") + OpenMember +
                                            QStringLiteral(" ORDER BY o.YJDJH0"),
                                        {{QStringLiteral("grp"), group}});
    tidyGroup(db, group);
    for (const db::Row& o : open)
        estimateOrder(db, o.integer(u"YJDJH0"), true);
}

} // namespace

void registerOrderMaintenanceProcedures(Registry& r)
{
    using db::ParamDir;
    r.procedure({QStringLiteral("SP_YJ_YWTZ"),
                 {{QStringLiteral("PTZFDJH"), ParamDir::In, 0},
                  {QStringLiteral("PDTZDJH"), ParamDir::In, 0},
                  {QStringLiteral("POPFLAG"), ParamDir::In, 0}},
                 groupOrders,
                 db::ProcAccess::Writes});
    r.procedure({QStringLiteral("SP_YJ_YWJJTZ"), {{QStringLiteral("PYJFZH0"), ParamDir::In, 0}}, estimateGroup, db::ProcAccess::Writes});
}

} // namespace his::server
