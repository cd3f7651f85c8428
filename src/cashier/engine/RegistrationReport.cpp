/*
 * Lists registrations by a set of optional filters, fills the choices for those filters and checks
 * the setup of the statistics. registrations builds one condition step by step and uses it for
 * both the rows and the class totals, so the status text describes exactly the rows listed. The
 * setup functions work only on the caller's items and ranges and touch no database.
 */
#include "RegistrationReport.h"

#include "platform/core/Text.h"
#include "server/tables/Registrations.h"

#include <algorithm>

namespace his::cashier {

using tables::HandIns;

RegistrationList registrations(db::Connection& db, const RegistrationFilter& f, bool drillDown)
{
    // A condition that is always true gives the optional ones something to be joined to, and the
    // SQL stays valid when none is set.
    tables::Fragment where{S("1 = 1"), {}};
    // An empty value adds no condition. Each call needs a bind name of its own, since all
    // conditions end up in one statement.
    const auto exact = [&](const QString& column, const QString& value, const char* name) {
        if (!value.isEmpty())
            where = where && tables::Fragment{column + S(" = :") + S(name), {{S(name), value}}};
    };
    exact(S("GHYXM0"), f.clerk, "rgclerk");
    const QString kind = f.insuranceKind.trimmed();
    // With sameCentre the filter widens from the named kind to every kind with the same YBZXLB.
    // MAX guarantees a single value even if the name occurs more than once.
    if (!kind.isEmpty())
        where = where && (f.sameCentre ? tables::Fragment{S("YBZXLB = (SELECT MAX(YBZXLB) FROM IC_YBBRLB WHERE YBMC00 = :rgkind)"),
                                                          {{S("rgkind"), kind}}}
                                       : tables::Fragment{S("YBMC00 = :rgkind"), {{S("rgkind"), f.insuranceKind}}});
    exact(S("GHKSMC"), f.department.trimmed(), "rgdept");
    exact(S("JZYSXM"), f.doctor.trimmed(), "rgdoctor");
    exact(S("GHLBMC"), f.registrationClass.trimmed(), "rgclass");
    where = where && HandIns::within(f.period.period(), S("CZRQ00"), S("CZSJ00"), S("rg"));
    // This applies on each day, in addition to the period: 08:00:00 to 12:00:00 over three days
    // keeps three mornings.
    if (f.timeOfDay)
        where = where && tables::Fragment{S("CZSJ00 >= :rgt1 AND CZSJ00 <= :rgt2"), {{S("rgt1"), f.timeOfDay->first}, {S("rgt2"), f.timeOfDay->second}}};
    if (f.countedOnly)
        where = where && tables::Fragment{S("BZ0000 = '正常' AND GHID00 IN (SELECT r.GHID00 FROM SF_BRXXB0 r WHERE ") +
                                              tables::Registrations::countedVisit(u"r") + S(")"),
                                          {}};
    RegistrationList list;
    list.rows = db.query(S("SELECT GHID00, GHH000, YBGHH0, YBMC00, XM0000, XB0000, GHKSMC, JZYSXM, GHLBMC, GHF000, CZRQ00, CZSJ00, "
                           "GHYXM0, GHCS00 FROM VW_SF_GHLSXX WHERE ") +
                             where.sql + S(" ORDER BY GHH000, CZRQ00, CZSJ00"),
                         where.params);
    list.status = S("[挂号次数:] ");
    // Counted per registration class (the view's BZ0000 is the cancellation mark).
    for (const db::Row& r : db.query(S("SELECT COALESCE(GHLBMC, '') AS LBMC, SUM(GHCS00) AS NUM, SUM(GHF000) AS JE0000 FROM VW_SF_GHLSXX WHERE ") +
                                         where.sql + S(" GROUP BY COALESCE(GHLBMC, '') ORDER BY COALESCE(GHLBMC, '')"),
                                     where.params)) {
        list.status += r.str(u"LBMC").trimmed() + S(": ") + QString::number(r.integer(u"NUM")) + S(" 人、");
        list.total += r.money(u"JE0000");
    }
    // drillDown changes only this label, not the rows or the sums.
    list.status += (drillDown ? S("[金额合计:] ") : S("[合计:] ")) + (list.rows.empty() ? S("0") : list.total.toString(2)) + S("元");
    return list;
}

QStringList insuranceKinds(db::Connection& db)
{
    QStringList kinds;
    for (const db::Row& r : db.query(S("SELECT YBMC00 FROM IC_YBBRLB ORDER BY PXH000, YBLB00")))
        kinds << r.str(u"YBMC00").trimmed();
    return kinds;
}

QStringList registrationDepartments(db::Connection& db)
{
    QStringList names;
    for (const db::Row& r : db.query(S("SELECT BMMC00 FROM VW_SF_KSSRMC ORDER BY BMBH00")))
        names << r.str(u"BMMC00").trimmed();
    return names;
}

std::optional<QString> checkRegistrationSetup(const std::vector<SetupItem>& items, const std::vector<std::pair<QString, QString>>& ranges)
{
    // An item counts only when it is both ticked and enabled.
    if (std::none_of(items.begin(), items.end(), [](const SetupItem& i) { return i.ticked && i.enabled; }))
        return S("您所输入的数据不完整,至少必须有一项统计内容!");
    // A pair is incomplete when just one end is filled; two blank ends pass. The loop begins with
    // the second pair, so the first is not checked.
    for (size_t i = 1; i < ranges.size(); ++i)
        if (ranges[i].first.trimmed().isEmpty() != ranges[i].second.trimmed().isEmpty())
            return S("您所输入的数据不完整,请重新输入!");
    return std::nullopt;
}

// Returns the item's position afterwards, so the caller can keep it selected; an unchanged index
// means nothing moved. The two items swap places, so moving index 2 by -1 returns 1. Only the
// moved item must be enabled, not the one it changes places with.
int moveSetupItem(std::vector<SetupItem>& items, int index, int step)
{
    const int to = index + step;
    if (index < 0 || index >= int(items.size()) || to < 0 || to >= int(items.size()) || !items[size_t(index)].enabled)
        return index;
    std::swap(items[size_t(index)], items[size_t(to)]);
    return to;
}

} // namespace his::cashier
