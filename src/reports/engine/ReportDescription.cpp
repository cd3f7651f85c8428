/*
 * Builds the reusable pieces of a statistics window: filter definitions, text lines for its
 * prints, and a ready description for a report that is one select. The builders only fill in data
 * and run no SQL themselves. branchTitlePart depends on the entry for all branches standing first,
 * where branchFilter puts it.
 */
#include "ReportDescription.h"

#include "platform/core/Text.h"
#include "session/LoginValues.h"

namespace his::reports {

FilterDef listFilter(const QString& objectName, const QString& label, const QString& parameter, const QString& firstText,
                     const QString& firstValue, const QString& listSql)
{
    FilterDef f;
    f.objectName = objectName;
    f.label = label;
    f.parameter = parameter;
    f.entries = {{firstText, firstValue}};
    f.listSql = listSql;
    return f;
}

FilterDef branchFilter(const QString& objectName, const QString& parameter)
{
    FilterDef f;
    f.kind = FilterKind::ValueList;
    f.objectName = objectName;
    f.label = S("医院简称");
    f.parameter = parameter;
    f.entries = {{S("全部"), S("0")}};
    f.listSql = S("select YYJC00, YYID00 from XT_YYXX00");
    return f;
}

FilterDef departmentFilter(const QString& objectName, const QString& parameter)
{
    FilterDef f;
    f.kind = FilterKind::TypedList;
    f.objectName = objectName;
    f.label = S("科室");
    f.parameter = parameter;
    f.entries = {{S("所有科室"), S("所有科室")}};
    f.listSql = S("select BMMC00 from VW_SF_KSSRMC");
    // Matches the only fixed entry, so a cleared box counts as all departments instead of a blank
    // name.
    f.blankText = S("所有科室");
    return f;
}

FilterDef feeClassFilter(const QString& objectName, const QString& label, const QString& parameter, const QString& allText)
{
    return listFilter(objectName, label, parameter, allText, S("-1"),
                      S("select TRIM(FBMC00), TRIM(CAST(FBBH00 AS TEXT)) from BM_BRFBB0 order by FBBH00"));
}

FilterDef cashierFilter()
{
    FilterDef f;
    f.kind = FilterKind::TypedList;
    f.objectName = S("edCZY000");
    f.label = S("收费员");
    f.entries = {{QString(), QString()}};
    f.listSql = S("select ZWXM00 from VW_SF_YGBM00 order by XKH000");
    return f;
}

FilterDef staffFilter()
{
    FilterDef f = cashierFilter();
    // Drops the select copied from cashierFilter, leaving the look-up as the one source of names;
    // the shared objectName lets inputs be read alike for both.
    f.listSql.clear();
    f.staffLookup = S("VW_SF_YGBM00");
    return f;
}

QString branchTitlePart(const ReportInputs& in, const QString& branchFilterName)
{
    // Tests the position, not the text; a filter missing from the inputs counts as position 0 and
    // is titled as all branches.
    if (in.indexes.value(branchFilterName, 0) == 0)
        return session::gHospitalShortName + S("(全部)");
    return in.text(branchFilterName).trimmed();
}

QString periodLine(const ReportInputs& in)
{
    return S("统计时间:") + in.fromDate.toString(S("yyyy-MM-dd")) + u' ' + in.fromTime.toString(S("HH:mm:ss")) + S(" 至 ")
           + in.toDate.toString(S("yyyy-MM-dd")) + u' ' + in.toTime.toString(S("HH:mm:ss"));
}

QString signatureFooter(const QString& operatorName, const QDate& today)
{
    return S("审核人:_________    制表人: ") + operatorName + S("   制表时间:") + today.toString(S("yyyy-MM-dd"));
}

ReportDescription queryReport(const QString& className, const QString& objectName, const QString& caption,
                              std::function<QString(const ReportInputs&, QHash<QString, QString>& binds)> query)
{
    ReportDescription d;
    d.className = className;
    d.objectName = objectName;
    d.caption = caption;
    d.failureText = caption;
    // The defaults name three scratch tables and the SFXM prefix; both are emptied because no
    // procedure fills them here.
    d.scratchTables.clear();
    d.numberedPrefix.clear();
    // Holds its own copies of caption and query, since it runs after this function has returned.
    d.variant = [caption, query = std::move(query)](db::Connection&, const ReportInputs& in) {
        ReportVariant v;
        v.failureText = caption;
        v.numbered = false;
        // The query fills resultBinds by reference while returning the select.
        v.resultSql = query(in, v.resultBinds);
        return v;
    };
    return d;
}

} // namespace his::reports
