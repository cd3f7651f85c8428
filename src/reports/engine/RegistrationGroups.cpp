/*
 * Builds one SQL statement from the selected attributes and runs it on the view VW_SF_GHLSXX. Its
 * two halves, the total and the groups, are joined by UNION ALL and must have the same columns in
 * the same order, so one loop over the items fills the lists for both. Only column names found in
 * registrationGroupItems() reach the SQL text; the filter values are bound.
 */
#include "RegistrationGroups.h"

#include "platform/core/Text.h"
#include "server/tables/HandIns.h"

#include <stdexcept>

namespace his::reports {

std::vector<RegistrationGroupItem> registrationGroupItems()
{
    return {{S("挂号日期"), S("CZRQ00"), S("挂号日期"), true},  {S("挂号科室"), S("GHKSMC"), S("挂号科室"), true},
            {S("挂号类别"), S("GHLBMC"), S("挂号类别"), false}, {S("就诊医生"), S("JZYSXM"), S("就诊医生"), false},
            {S("挂号员"), S("GHYXM0"), S("操作员"), false},     {S("病人类别"), S("SFCZMC"), S("病人类别"), true},
            {S("病人费别"), S("FBMC00"), S("病人费别"), false}, {S("冲销标志"), S("BZ0000"), S("冲销标志"), false},
            {S("结算类别"), S("JFLBMC"), S("结算类别"), false}, {S("候诊类别"), S("HZLBMC"), S("候诊类别"), false},
            {S("老年优待"), S("NLYDMC"), S("老年优待"), false}};
}

RegistrationGroups registrationGroups(db::Connection& db, const std::vector<RegistrationGroupItem>& items,
                                      const RegistrationGroupFilter& filter)
{
    // The columns come from the fixed list only: a name is never taken from the caller as SQL.
    const std::vector<RegistrationGroupItem> known = registrationGroupItems();
    QStringList detail, total, groupBy;
    RegistrationGroups g;
    for (const RegistrationGroupItem& item : items) {
        if (!item.selected)
            continue;
        bool ok = false;
        for (const RegistrationGroupItem& k : known)
            ok = ok || k.column == item.column;
        if (!ok)
            throw std::invalid_argument("unknown registration grouping column");
        detail << item.column;
        // The total half carries its label in the first grouping column and NULL in the others.
        // With CZRQ00 and GHKSMC selected it starts ' 合计' AS CZRQ00, CAST(NULL AS TEXT) AS GHKSMC,
        // against CZRQ00, GHKSMC in the group half.
        total << (total.isEmpty() ? S("' 合计' AS ") : S("CAST(NULL AS TEXT) AS ")) + item.column;
        groupBy << item.column;
        g.fields << item.column;
        g.captions << item.caption;
    }
    g.fields << S("SL0000") << S("GHJE00");
    g.captions << S("数量") << S("挂号金额");

    // The conditions, once for each part of the statement (each binds its own names).
    const auto conditions = [&filter](const QString& tag) {
        tables::Fragment where =
            tables::HandIns::within({filter.fromDate, filter.fromTime, filter.toDate, filter.toTime}, S("CZRQ00"), S("CZSJ00"), tag);
        // The tag goes in front of the bind name, which keeps the halves apart: the clerk is
        // :ghtyh in the total and :ghdyh in the groups.
        const auto exact = [&where, &tag](const QString& column, const QString& value, const char* name) {
            if (!value.trimmed().isEmpty())
                where = where && tables::Fragment{column + S(" = :") + tag + S(name), {{tag + S(name), value}}};
        };
        // Typed texts are compared as typed (only a blank one is no filter).
        exact(S("GHLBMC"), filter.registrationClass, "lb");
        exact(S("BZ0000"), filter.cancelMark, "cz");
        exact(S("GHYXM0"), filter.clerk, "yh");
        if (!filter.branch.trimmed().isEmpty() && filter.branch.trimmed() != u"0")
            exact(S("YYID00"), filter.branch.trimmed(), "yy");
        return where;
    };
    const tables::Fragment totalWhere = conditions(S("ght")), detailWhere = conditions(S("ghd"));
    const QString sums = S("SUM(GHCS00) AS SL0000, SUM(GHF000) AS GHJE00 FROM VW_SF_GHLSXX WHERE ");
    // The comma is added only when there are grouping columns; with none selected both halves
    // begin with the sums.
    const QString head = total.isEmpty() ? QString() : total.join(S(", ")) + S(", ");
    const QString cols = detail.isEmpty() ? QString() : detail.join(S(", ")) + S(", ");
    // Without a grouping the detail part is one more total row, present only when rows match.
    const QString tail = groupBy.isEmpty() ? S(" HAVING COUNT(*) > 0") : S(" GROUP BY ") + groupBy.join(S(", "));
    // Both sets of values are needed, since the halves use different bind names for the same
    // filters.
    db::Params params = totalWhere.params;
    params.insert(params.end(), detailWhere.params.begin(), detailWhere.params.end());
    g.rows = db.query(S("SELECT ") + head + sums + totalWhere.sql + S(" UNION ALL SELECT ") + cols + sums + detailWhere.sql + tail,
                      params);
    return g;
}

} // namespace his::reports
