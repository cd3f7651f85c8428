/*
 * Describes a report of charge items against departments, with one numbered SFXM column per
 * department, measured as counts or as income. itemVariant picks the procedure from the measure
 * and the select from the item kind. The select groups the scratch rows by invoice item or
 * accounting item, or lists single charge items, and supplies a total line. For second-level
 * accounting items with kept departments, the select is built later from the batch's own column
 * mapping. itemColumns finally sets captions and number style on whatever fields came back.
 */
#include "DeptItemStatistics.h"

#include "StatisticRun.h"
#include "platform/core/Text.h"
#include "session/ChargeParameters.h"
#include "session/Parameter.h"

#include <set>

namespace his::reports {

namespace {

// The group's first button is "数量" with value "0", so "0" means counts and "1" means income.
bool itemCounts(const ReportInputs& in) { return in.value(S("ckSLTJ")) == u"0"; }

// The department columns: SFXM01 to SFXM250, summed or as stored.
QString itemAmountColumns(bool summed, bool middleColumns)
{
    // Each column brings its own leading comma, so the text can be put straight after the last
    // fixed column of a select.
    QString sql;
    for (int n = 1; n <= 250; ++n) {
        // Leaving out 141 to 240 removes 100 columns, and 150 remain.
        if (!middleColumns && n >= 141 && n <= 240)
            continue;
        // Pads to two digits without cutting longer numbers: 7 gives SFXM07, 141 gives SFXM141.
        const QString c = S("SFXM") + QString::number(n).rightJustified(2, u'0');
        sql += summed ? S(", sum(A.") + c + S(") ") + c : S(", A.") + c;
    }
    return sql;
}

// The department numbers of SF_MZKSXMTJBLKSBH ("5,12"): read as whole numbers, anything else left out.
std::set<qint64> keptDepartments()
{
    // "5, x,12" gives 5 and 12. An empty text does not parse as a number either, so it gives an
    // empty set, and itemVariant then does no merging.
    std::set<qint64> kept;
    for (const QString& part : session::parameterValue(S("SF_MZKSXMTJBLKSBH")).split(u',')) {
        bool ok = false;
        const qint64 dept = part.trimmed().toLongLong(&ok);
        if (ok)
            kept.insert(dept);
    }
    return kept;
}

// "二级核算项目" with departments kept: each kept department's column on its own, every other
// department's amount added into one column MZ0000 ("门诊"), on the item lines and the total line.
QString mergedSecondLevelSql(db::Connection& db, qint64 batch, const std::set<qint64>& kept, bool middleColumns)
{
    // Two pairs are built in step: the summed lists for the grouped item lines and the plain ones
    // for the total line. The select joins both with UNION ALL, so they need the same columns in
    // the same order.
    QString summed, plain, summedRest, plainRest;
    // BH0000 is a column's number and GHKSBH the department it stands for in this batch. The
    // mapping is stored per batch, so this select cannot be prepared before the batch number is
    // known.
    for (const db::Row& r : db.query(S("SELECT BH0000, GHKSBH FROM BM_GHKSTJ_KSDY00 WHERE ID0000 = :id ORDER BY BH0000"), {{S("id"), batch}})) {
        bool ok = false;
        const int n = r.str(u"BH0000").trimmed().toInt(&ok);
        // Skips numbers that are not numeric, lie outside the 250 columns or fall in the omitted
        // middle range. Skipped columns do not go into MZ0000 either.
        if (!ok || n < 1 || n > 250 || (!middleColumns && n >= 141 && n <= 240))
            continue;
        const QString c = S("SFXM") + QString::number(n).rightJustified(2, u'0');
        if (kept.count(r.integer(u"GHKSBH"))) {
            summed += S(", sum(A.") + c + S(") ") + c;
            plain += S(", A.") + c;
        } else {
            // Each term ends in " + " and the closing "0 MZ0000" completes the sum, also when no
            // department is left to merge. COALESCE is needed because one NULL would make the
            // whole sum NULL.
            summedRest += S("COALESCE(sum(A.") + c + S("), 0) + ");
            plainRest += S("COALESCE(A.") + c + S(", 0) + ");
        }
    }
    // With 5 kept and columns 1, 2, 3 standing for departments 5, 7, 9, the summed list is ",
    // sum(A.SFXM01) SFXM01, COALESCE(sum(A.SFXM02), 0) + COALESCE(sum(A.SFXM03), 0) + 0 MZ0000".
    return secondLevelSql(summed + S(", ") + summedRest + S("0 MZ0000"), plain + S(", ") + plainRest + S("0 MZ0000"), false);
}

// The item kind's text steers the run: it selects the SQL, may be bound into it and is also sent
// to the procedure as as_TJXMLB.
ReportVariant itemVariant(db::Connection&, const ReportInputs& in)
{
    ReportVariant v;
    const bool counts = itemCounts(in);
    v.procedure = counts ? S("SP_SF_MZKSSR_CSRBB0") : S("SP_SF_MZKSSR_XMSR00");
    v.failureText = counts ? S("门诊科室项目统计失败!") : S("门诊科室收入统计失败!");
    const QString kind = in.text(S("edXMLB")).trimmed();
    // The middle columns 141 to 240 are selected only when this setting is N.
    const bool middle = session::chargeParameters.reports.bbtjsfjqzds.trimmed() == u"N";
    v.resultSql = deptItemStatisticsSql(kind, middle);
    // The lambda captures its values by copy because it runs after this function has returned and
    // kept is gone.
    if (const std::set<qint64> kept = keptDepartments(); kind == u"二级核算项目" && !kept.empty())
        v.batchResultSql = [kept, middle](db::Connection& db, qint64 batch) { return mergedSecondLevelSql(db, batch, kept, middle); };
    // Only the select for a single invoice item has this placeholder, so it is bound only when it
    // occurs in the text.
    if (v.resultSql.contains(S(":lvXMMC00")))
        v.resultBinds.insert(S("lvXMMC00"), kind);
    QString dept = in.text(S("edZXKSMC")).trimmed();
    const QString feeClass = in.text(S("edFBMC00")).trimmed();
    const bool ordering = in.value(S("rbKDKS")) == u"0";
    // AS_TJLB00 combines two filters: "1" for the executing department, and for the ordering
    // department "2" with CheckBox1 ticked or "0" without. The check box has no effect on the
    // executing basis.
    v.params = {{S("AS_FBMC00"), feeClass.isEmpty() ? S("所有病人") : feeClass},
                {S("AS_TJLB00"), !ordering ? S("1") : in.value(S("CheckBox1")) == u"1" ? S("2") : S("0")},
                {S("AS_KSMC00"), dept.isEmpty() ? S("所有科室") : dept},
                {S("as_TJXMLB"), kind}};
    return v;
}

// Handles the fields of all the selects in one loop, since the name column is XMMC00 or HSXMMC
// depending on the item kind and MZ0000 exists only after merging.
void itemColumns(const ReportInputs& in, const StatisticResult&, std::vector<ResultColumn>& columns)
{
    const bool counts = itemCounts(in);
    const bool everyItem = in.text(S("edXMLB")).trimmed() == u"所有项目";
    for (ResultColumn& c : columns) {
        const QString f = c.field.toUpper();
        if (f == u"BMBH00" || f == u"ID0000") {
            c.visible = false;
        } else if (f == u"XMMC00" || f == u"HSXMMC") {
            c.caption = S("项目名称");
            c.widthChars = 20;
        } else if (f == u"MZ0000") {
            c.caption = S("门诊");
        } else if (f == u"SFJE00") {
            c.caption = S("单价");
            c.widthChars = 8;
            // The price is shown only for "所有项目". In the grouped selects SFJE00 is a sum over
            // several items' prices, not the price of one.
            c.visible = everyItem;
            c.plain = true;
        } else if (f == u"XMHJ00") {
            c.caption = S("合计");
        }
        // The unit price must not become a count or a summed amount, whatever the measure. For the
        // other columns an amount flag that is already set is kept.
        if (f != u"SFJE00") {
            c.amount = c.amount || f.startsWith(S("SFXM")) || f == u"XMHJ00" || f == u"MZ0000";
            c.count = counts;
        }
    }
}

ReportDescription makeDeptItemStatistics()
{
    ReportDescription d;
    d.className = S("TfrmZYSF_ZYKSXM_BB");
    d.objectName = S("frmZYSF_ZYKSXM_BB");
    d.caption = S("门诊科室项目统计");
    d.failureText = S("门诊科室收入统计失败!");
    // The income procedure matches the measure's initial entry "收入"; itemVariant sets procedure
    // and select again from the options.
    d.procedure = S("SP_SF_MZKSSR_XMSR00");
    d.resultSql = deptItemStatisticsSql(S("发票项目"), false);

    FilterDef department = departmentFilter(S("edZXKSMC"), QString());
    department.listSql = S("select BMMC00 from VW_SF_KSSRMC order by BMBH00");
    FilterDef feeClass;
    feeClass.kind = FilterKind::TypedList;
    feeClass.objectName = S("edFBMC00");
    feeClass.label = S("费别");
    feeClass.listSql = S("select FBMC00 from BM_BRFBB0");
    // An empty fee class is valid: itemVariant sends "所有病人" for it, and the title leaves the
    // parentheses out.
    feeClass.initial = -1;
    FilterDef itemKind;
    itemKind.objectName = S("edXMLB");
    itemKind.label = S("项目类别");
    itemKind.entries = {{S("发票项目"), S("发票项目")}};
    // The chosen text is itself the key. deptItemStatisticsSql compares it with the kinds it knows
    // and takes other texts as the name of one invoice item, which is why the names of BM_FPXM00
    // can be listed here.
    itemKind.listSql = S("select XMMC00 from BM_FPXM00 order by BH0000");
    FilterDef branch = branchFilter(S("edYYJC00"));
    branch.label = S("分院简称");
    FilterDef basis;
    basis.kind = FilterKind::Radio;
    basis.objectName = S("rbKDKS");
    basis.entries = {{S("按处方科室(&K)"), S("0")}, {S("按执行科室(&Z)"), S("1")}};
    basis.entryNames = {S("rbKDKS"), S("rbZXKS")};
    basis.initial = 1;
    FilterDef medTech;
    medTech.kind = FilterKind::Check;
    medTech.objectName = S("CheckBox1");
    medTech.label = S("医技科室执行");
    medTech.entries = {{QString(), S("0")}, {QString(), S("1")}};
    // Starts disabled, in line with the initial executing basis, for which itemVariant ignores it.
    medTech.enabled = false;
    medTech.watched = false;
    FilterDef measure;
    measure.kind = FilterKind::Radio;
    measure.objectName = S("ckSLTJ");
    measure.entries = {{S("数量(&S)"), S("0")}, {S("收入(&R)"), S("1")}};
    measure.entryNames = {S("ckSLTJ"), S("ckSRTJ")};
    measure.initial = 1;
    d.filters = {department, feeClass, itemKind, branch, basis, medTech, measure};
    d.periodDisablesPrint = true;
    d.variant = itemVariant;
    d.adjustColumns = itemColumns;
    d.printCaption = S("打印(&P)");
    d.specialCaption = S("特殊打印(&V)");
    d.listPrint = ListPrint::GridEh;
    d.specialPrint = SpecialPrint::Sheet;
    d.exportButton = false;
    d.columnChooser = false;
    d.gridFilter = true;
    // Both names are given because a result has either XMMC00 or HSXMMC as its item name.
    d.gridFilterFields = {S("XMMC00"), S("HSXMMC")};
    d.title = deptItemStatisticsTitle;
    return d;
}

} // namespace

// The same object is returned on each call; what varies between runs comes from the hooks, not
// from changes to it.
const ReportDescription& deptItemStatistics()
{
    static const ReportDescription d = makeDeptItemStatistics();
    return d;
}

// With a fee class "X" this gives the branch part and "门诊科室(X)项目报表". The measure does not appear
// in the title.
QString deptItemStatisticsTitle(const ReportInputs& in)
{
    const QString feeClass = in.text(S("edFBMC00")).trimmed();
    return branchTitlePart(in) + S("门诊科室") + (feeClass.isEmpty() ? QString() : S("(") + feeClass + S(")")) + S("项目报表");
}

// Both column lists must start with a comma and match in number and order, because the two halves
// are joined by UNION ALL. The second half fetches the stored total line with key 999999999 by a
// left join, so it needs no matching charge item. For the first level a code such as "0203" is cut
// to "02".
QString secondLevelSql(const QString& summedColumns, const QString& plainColumns, bool firstLevel)
{
    // An item's accounting item is its row of BM_YYHSXMMX; the first level is its code's first two characters.
    return S("select C.HSXMMC, sum(B.SFJE00) SFJE00, sum(A.XMHJ00) XMHJ00") + summedColumns +
           S(" from BM_YYSFTJ A JOIN BM_YYSFXM B ON A.BMBH00 = B.SFXMID JOIN BM_YYHSXMMX H ON H.SFXMID = B.SFXMID ") +
           (firstLevel ? S("JOIN VW_BM_YJHSXM C ON C.HSXMID = SUBSTR(H.BH0000, 1, 2) ") : S("JOIN VW_BM_EJHSXM C ON C.HSXMID = H.BH0000 ")) +
           S("where A.ID0000 = :lvID0000 group by C.HSXMMC union all select ' 总 计' XMMC00, B.SFJE00, A.XMHJ00") + plainColumns +
           S(" from BM_YYSFTJ A LEFT JOIN BM_YYSFXM B ON A.BMBH00 = B.SFXMID where A.BMBH00 = 999999999 and A.ID0000 = :lvID0000");
}

// Four shapes: grouped by invoice item, grouped by accounting item, all charge items, or the items
// of one invoice item. The last one sums its own total, since the stored total line is not limited
// to that invoice item. middleColumns has to be the same for both lists so that the halves of a
// union match.
QString deptItemStatisticsSql(const QString& itemKind, bool middleColumns)
{
    const QString summed = itemAmountColumns(true, middleColumns), plain = itemAmountColumns(false, middleColumns);
    // Reads the total line the procedure stored under key 999999999 instead of adding up the
    // groups.
    const QString totalLine = S(" union all select ' 总 计' XMMC00, B.SFJE00, A.XMHJ00") + plain +
                              S(" from BM_YYSFTJ A LEFT JOIN BM_YYSFXM B ON A.BMBH00 = B.SFXMID where A.BMBH00 = 999999999 "
                                "and A.ID0000 = :lvID0000");
    if (itemKind == u"发票项目")
        return S("select C.XMMC00, sum(B.SFJE00) SFJE00, sum(A.XMHJ00) XMHJ00") + summed +
               S(" from BM_YYSFTJ A JOIN BM_YYSFXM B ON A.BMBH00 = B.SFXMID JOIN BM_FPXM00 C ON B.MZFPID = C.FPXMID "
                 "where A.ID0000 = :lvID0000 group by C.XMMC00") + totalLine;
    if (itemKind == u"一级核算项目" || itemKind == u"二级核算项目")
        return secondLevelSql(summed, plain, itemKind == u"一级核算项目");
    // No union is needed here: the left join keeps the stored total line, COALESCE names it, and
    // the CASE sorts it last although the items run in descending BH0000. A price of 999999 is
    // shown as empty.
    if (itemKind == u"所有项目")
        return S("select A.BMBH00, COALESCE(B.XMMC00, ' 总 计') XMMC00, CASE WHEN A.YPHJ00 = 999999 THEN NULL ELSE A.YPHJ00 END SFJE00, "
                 "A.XMHJ00") + plain +
               S(" from BM_YYSFTJ A LEFT JOIN BM_YYSFXM B ON A.BMBH00 = B.SFXMID where A.ID0000 = :lvID0000 "
                 "order by CASE WHEN B.BH0000 IS NULL THEN 1 ELSE 0 END, B.BH0000 desc");
    // One invoice item's charge items, then their total.
    return S("select B.XMMC00, B.SFJE00, A.XMHJ00") + plain +
           S(" from BM_YYSFTJ A JOIN BM_YYSFXM B ON A.BMBH00 = B.SFXMID JOIN BM_FPXM00 C ON B.MZFPID = C.FPXMID "
             "where C.XMMC00 = :lvXMMC00 and A.ID0000 = :lvID0000 union all select ' 总 计' XMMC00, sum(B.SFJE00) SFJE00, "
             "sum(A.XMHJ00) XMHJ00") + summed +
           S(" from BM_YYSFTJ A JOIN BM_YYSFXM B ON A.BMBH00 = B.SFXMID JOIN BM_FPXM00 C ON B.MZFPID = C.FPXMID "
             "where C.XMMC00 = :lvXMMC00 and A.ID0000 = :lvID0000");
}

} // namespace his::reports
