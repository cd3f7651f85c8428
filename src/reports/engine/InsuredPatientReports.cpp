/*
 * Builds the descriptions of three insured-patient statistics: settlements per patient with
 * summaries, fees by invoice item, and averages by month. Each description pairs a stored
 * procedure with a select that reads work-table rows under one run ID, and adds the filters, extra
 * parameters and titles around them. The settlement report returns five pages in one result set,
 * told apart by the PAGE column, and a separate function supplies each page's grid columns. The
 * fee report also carries columns without titles, one of which feeds the total computed from its
 * rows. Field names tie the parts together, so an alias changed in a select must change in the
 * column lists too.
 */
#include "InsuredPatientReports.h"

#include "InsuredSettlementReport.h"
#include "StatisticRun.h"
#include "platform/core/Text.h"
#include "session/LoginValues.h"

#include <map>

namespace his::reports {

namespace {

// The fee report's grid, in its order: field and title, the levels of a title on lines of their own.
const std::pair<const char*, const char*> FeeColumns[] = {
    {"SFXM36", "住院人数(人)"},          {"SFXM37", "住院总天数(天)"},        {"SFXM05", "床位费"},
    {"SFXM01", "药品费\n西药费\n范围内"}, {"SFXM31", "药品费\n西药费\n范围外"}, {"SFXM02", "药品费\n中成药费\n范围内"},
    {"SFXM32", "药品费\n中成药费\n范围外"}, {"SFXM03", "药品费\n草药费\n范围内"}, {"SFXM33", "药品费\n草药费\n范围外"},
    {"SFXM08", "检查费\n范围内"},         {"SFXM34", "检查费\n范围外"},         {"SFXM10", "治疗费"},
    {"SFXM11", " 手术费"},                {"SFXM35", "抢救费"},                 {"SFXM09", "化验费"},
    {"SFXM13", "其它费用"},               {"SFXM16", "其它范围外费用"}};

// The sums every page shows, by their page field names.
const char* const PatientSums = ", SUM(A.XMHJ00) AS XMHJ00, SUM(A.XMHJ00 - COALESCE(A.GHKS03, 0)) AS YBXJ00, SUM(%1A.GHKS03%2) AS ZFJE00, "
                                "SUM(%1A.GHKS04%2) AS GRZHZF, SUM(%1A.GHKS05%2) AS TCJJZF, SUM(%1A.GHKS06%2) AS SBGRZH, "
                                "SUM(%1A.GHKS07%2) AS SBTCJJ, SUM(%1A.GHKS08%2) AS JZJE00, SUM(%1A.GHKS09%2) AS GFJE00, "
                                "SUM(%1A.GHKS13%2) AS JJZFE0, SUM(%1A.GHKS14%2) AS SYBXZF, SUM(%1A.GHKS15%2) AS SBZFE0, "
                                "SUM(%1A.GHKS16%2) AS BJZFE0";

// Joins five selects with UNION ALL, so each must yield the same 23 columns in the same order:
// nine leading fields, the thirteen sums and the operator name. On page 1 the two placeholders of
// the sums become empty text, giving SUM(A.GHKS03); the summaries fill them to give
// SUM(COALESCE(A.GHKS03, 0)). YBXJ00 is the total less GHKS03, a null counting as 0: 100 with 30
// gives 70, 100 with null gives 100. NOT IN also drops rows whose GHKS01 is null.
QString patientPagesSql()
{
    // The patients (rows -1 to -9 are none), then the four summaries; the page first in each row.
    QString sql = S("select 1 AS PAGE, A.GHKS99, A.BEIZHU, A.GHRQ00, B.MRN000, B.YBKH00, B.BRXM00, B.BRXB00, D.BMMC00")
                  + S(PatientSums).arg(QString(), QString())
                  + S(", C.ZWXM00 from  BM_GHKSTJ A LEFT JOIN BM_BRXXB0 B ON A.GHKS01 = B.BRID00 LEFT JOIN BM_YGBM00 C ON A.GHKS02 = "
                      "C.YGBH00 LEFT JOIN BM_BMBM00 D ON A.GHKS10 = D.BMBH00 where A.ID0000 = :lvID0000 and A.GHKS01 NOT IN "
                      "(-1,-2,-3,-4,-5,-6,-7,-8,-9) group by A.BEIZHU, A.GHRQ00, A.GHKS99, B.MRN000, B.YBKH00, B.BRXM00, B.BRXB00, "
                      "D.BMMC00, C.ZWXM00");
    // Page number and the GHKS99 values it gathers. The condition is pasted into the SQL as text,
    // so it must stay a fixed literal. A value in none of these lists can appear on page 1 only,
    // which does not test GHKS99.
    const std::pair<int, const char*> pages[] = {{2, "in (1,2,3,10)"}, {3, "in (6,7,8)"}, {4, "= 4"}, {5, "= 5"}};
    // The page number and the sums are filled in by separate arg calls before the pieces are
    // joined, because both use %1. The NULLs stand in for the patient, ward and operator fields
    // and keep the column count equal. GHKS99 is part of the grouping, so page 2 can show one
    // centre on several rows, one for each of its values.
    for (const auto& [page, kinds] : pages)
        sql += S(" union all select %1 AS PAGE, A.GHKS99, A.BEIZHU, A.GHRQ00, NULL, NULL, NULL, NULL, NULL").arg(page)
               + S(PatientSums).arg(S("COALESCE("), S(", 0)"))
               + S(", NULL from  BM_GHKSTJ A where A.ID0000 = :lvID0000 and A.GHKS99 ") + S(kinds)
               + S(" group by A.BEIZHU, A.GHRQ00, A.GHKS99");
    // A union is sorted by column position: page, GHKS99, BEIZHU, then GHRQ00. Moving one of the
    // first four columns changes the order of the rows.
    return sql + S(" order by 1, 2, 3, 4");
}

// Sets no grid columns here, since they differ by page and come from insuredPatientPageColumns.
ReportDescription makePatientReport()
{
    ReportDescription d;
    d.className = S("TFrmZYSF_YBBRJS_RBBNEW");
    d.objectName = S("FrmZYSF_YBBRJS_RBBNEW");
    d.caption = S("门诊医保病人报表");
    d.failureText = S("住院医保病人结算报表统计失败!");
    d.procedure = S("SP_SF_YBBRJS_BB0NEW");
    d.numberedPrefix.clear();
    d.resultSql = patientPagesSql();
    FilterDef centre;
    centre.objectName = S("edYBZXMC");
    centre.label = S("医保中心");
    centre.entries = {{QString(), QString()}};
    centre.listSql = S("select YBMC00 from ic_ybbrlb where fbbh00 = 3 and yblb00 <> '0'");
    centre.initial = -1;
    // The ward box takes no part in the statistic.
    FilterDef ward;
    ward.kind = FilterKind::TypedList;
    ward.objectName = S("edZXKSMC");
    ward.label = S("病区");
    ward.entries = {{S("所有病区"), S("所有病区")}};
    ward.watched = false;
    // The shared branch filter keeps its object name and parameter, while its label, first entry
    // and list query are replaced for this window. Choosing the first entry stands for the value
    // "0".
    FilterDef branch = branchFilter(S("edYYJC00"), S("AS_YYID00"));
    branch.label = S("分院简称");
    branch.entries = {{S("全 部"), S("0")}};
    branch.listSql = S(" select YYJC00, YYID00 from XT_YYXX00 where 1=1");
    d.filters = {centre, ward, branch, operatorFilter()};
    // An operator or centre left empty or holding only spaces is passed as "0". Other text goes on
    // as it was entered, because the trimming serves the test alone.
    d.extraParams = [](const ReportInputs& in, QHash<QString, QString>& p) {
        const QString who = in.text(S("edCZY000")), type = in.text(S("edYBZXMC"));
        p.insert(S("AS_CZYXM0"), who.trimmed().isEmpty() ? S("0") : who);
        p.insert(S("AS_YBZXMC"), type.trimmed().isEmpty() ? S("0") : type);
    };
    d.printCaption = S("打印列表");
    d.specialCaption = S("特殊打印");
    d.chooserCaption = S("选项(&O)");
    d.exportButton = false;
    d.gridFilter = true;
    d.listPrint = ListPrint::GridEh;
    d.specialPrint = SpecialPrint::Sheet;
    d.title = [](const ReportInputs& in) {
        return branchTitlePart(in) + in.text(S("edYBZXMC")).trimmed() + S("门诊医保病人结算统计表");
    };
    return d;
}

// The select and the column list grow together in the loops below, so each summed field has a
// column of the same name. The row label comes from a CASE over four codes; another code would
// give a null label.
ReportDescription makeFeeReport()
{
    ReportDescription d;
    d.className = S("TFrmMZSF_YBBRYBB");
    d.objectName = S("FrmMZSF_YBBRYBB");
    d.caption = S("医保费用报表统计(蔚汀医院)");
    d.failureText = S("门诊病人费用统计失败!");
    d.procedure = S("SP_SF_YBBRFY_TJBB00");
    d.numberedPrefix.clear();
    QString sql = S("select CASE A.BMBH00 WHEN 66 THEN '门诊费用' WHEN 77 THEN '住院费用' WHEN 88 THEN '门诊特殊费用' WHEN 99 THEN '合计' END AS BMBH00");
    QStringList shown;
    d.columns.push_back({S("BMBH00"), S("项目"), 12});
    for (const auto& [field, title] : FeeColumns) {
        sql += S(", SUM(A.%1) AS %1").arg(S(field));
        shown << S(field);
        // The two head and day counts are flagged apart from the money columns.
        const bool count = QLatin1String(field) == QLatin1String("SFXM36") || QLatin1String(field) == QLatin1String("SFXM37");
        d.columns.push_back({S(field), S(title), 10, false, count});
    }
    sql += S(", SUM(A.XMHJ00) AS XMHJ00");
    d.columns.push_back({S("XMHJ00"), {}, 0, true});
    // Adds the remaining item fields without a title or width. The range is 1 to 21 and 31 to 37,
    // and fields already titled are skipped so that none is selected twice. All of 31 to 37 are
    // titled, which leaves eleven: 04, 06, 07, 12, 14, 15 and 17 to 21.
    for (int i = 1; i <= 37; ++i) {
        const QString field = QStringLiteral("SFXM%1").arg(i, 2, 10, QLatin1Char('0'));
        if ((i <= 21 || i >= 31) && !shown.contains(field)) {
            sql += S(", SUM(A.%1) AS %1").arg(field);
            d.columns.push_back({field, {}, 0, true});
        }
    }
    // Grouping and sorting use the code in the table, not the label of the same name, so the rows
    // come as 66, 77, 88, 99 with the total last.
    d.resultSql = sql + S(" from  BM_YYSFTJ A  where  A.ID0000 = :lvID0000  group by A.BMBH00 order by A.BMBH00");
    FilterDef type;
    type.objectName = S("edYBLB00");
    type.label = S("投保类别");
    type.entries = {{S("全部"), S("-1")}};
    type.listSql = S("select YBMC00, TRIM(YBLB00) from IC_YBBRLB where FBBH00 = 3 ");
    d.filters = {type};
    d.extraParams = [](const ReportInputs& in, QHash<QString, QString>& p) {
        // The test is on the displayed text, so choosing all types sends the words "所有医保" and not
        // the entry's value "-1". Other choices send the trimmed YBLB00 from the list query.
        p.insert(S("AS_YBLB00"), in.text(S("edYBLB00")) == u"全部" ? S("所有医保") : in.value(S("edYBLB00")));
    };
    d.listPrint = ListPrint::None;
    d.specialPrint = SpecialPrint::None;
    d.exportButton = false;
    d.columnChooser = false;
    return d;
}

ReportDescription makeMonthlyAverages()
{
    ReportDescription d;
    d.className = S("TFrmMZSF_YBBRFY");
    d.objectName = S("FrmMZSF_YBBRFY");
    d.caption = S("医保病人次均费用报表");
    d.failureText = S("门诊医生次均费用报表!");
    d.procedure = S("SP_SF_YBBRFY");
    d.numberedPrefix.clear();
    // Only rows marked SFXM99 = 99 are read. In them SFXM01 to SFXM12 hold one figure per month,
    // and XMMC00 names what the row measures.
    d.resultSql = S("select TRIM(A.BMMC00) AS YBMC00, TRIM(A.SJYSXM) AS XMMC00, A.SFXM01, A.SFXM02, A.SFXM03, A.SFXM04, A.SFXM05, A.SFXM06, "
                    "A.SFXM07, A.SFXM08, A.SFXM09, A.SFXM10, A.SFXM11, A.SFXM12  from  BM_YYSFTJ A where A.ID0000 = :lvID0000  AND "
                    "A.SFXM99 = 99  order  by  A.BMMC00, A.BMBH00");
    d.columns = {{S("YBMC00"), S("医保类别"), 12}, {S("XMMC00"), S("项目"), 10}};
    // The field number is padded to two digits but the title is not: month 3 gives SFXM03 under
    // "3月".
    for (int m = 1; m <= 12; ++m)
        d.columns.push_back({QStringLiteral("SFXM%1").arg(m, 2, 10, QLatin1Char('0')), S("%1月").arg(m)});
    FilterDef dept = listFilter(S("edksmc"), S("科室名称"), S("AS_KSBH00"), S("所有科室"), S("-1"),
                                S("select TRIM(BMMC00), BMBH00 from VW_SF_KSSRMC"));
    FilterDef type = listFilter(S("edYBLB00"), S("病人类别"), S("AS_YBLB00"), S("所有类别"), S("-1"),
                                S("select YBMC00, YBZXLB from IC_YBBRLB order by PXH000 "));
    d.filters = {dept, type};
    // The type filter supplies the chosen value as AS_YBLB00; the procedure also gets its
    // displayed name, added here.
    d.extraParams = [](const ReportInputs& in, QHash<QString, QString>& p) { p.insert(S("AS_YBMC00"), in.text(S("edYBLB00")).trimmed()); };
    d.period = PeriodDefault::CurrentMonth;
    d.periodTimes = false;
    d.listPrint = ListPrint::None;
    d.specialPrint = SpecialPrint::Sheet;
    d.specialCaption = S("打印(&T)");
    d.exportButton = false;
    // The hospital name is read each time a title is made, not when the description is built, so a
    // later change to it still shows.
    d.title = [](const ReportInputs&) { return session::gHospitalShortName + S("医保病人次均费用报表"); };
    d.specialPeriodText = [](const ReportInputs& in) {
        return S("统计时间:") + in.fromDate.toString(S("yyyy-MM-dd")) + S(" 至 ") + in.toDate.toString(S("yyyy-MM-dd")) + S("       科室：")
               + in.text(S("edksmc")) + S("       病人类别:") + in.text(S("edYBLB00"));
    };
    return d;
}

} // namespace

// Pages count from 1 to 5 as in the PAGE column; another number returns an empty list. Each field
// must be an alias from patientPagesSql.
std::vector<ColumnRule> insuredPatientPageColumns(int page)
{
    using P = std::pair<const char*, const char*>;
    // The order within a page is the order of its columns, and it differs between pages: pages 4
    // and 5 hold the same fields but place the later amounts differently.
    static const std::vector<P> pages[] = {
        {{"GHRQ00", "医保中心"}, {"MRN000", "病案号"}, {"YBKH00", "医保卡号"}, {"BRXM00", "病人姓名"}, {"BRXB00", "性别"},
         {"BMMC00", "病区名称"}, {"XMHJ00", "合计"}, {"ZFJE00", "自付金额"}, {"GRZHZF", "个人帐户支付"}, {"TCJJZF", "统筹基金支付支付"},
         {"SBGRZH", "商保个人帐户"}, {"SBTCJJ", "商保统筹基金"}, {"JJZFE0", "保健基金支付"}, {"SYBXZF", "商业保险"}, {"SBZFE0", "商保支付"},
         {"BJZFE0", "保健支付"}, {"JZJE00", "记账金额"}, {"GFJE00", "减免金额"}, {"ZWXM00", "操作员"}},
        {{"BEIZHU", "中心类别"}, {"GHRQ00", "医保中心"}, {"XMHJ00", "合计"}, {"YBXJ00", "医保小计"}, {"ZFJE00", "个人自付"},
         {"GRZHZF", "个人帐户支付"}, {"TCJJZF", "统筹基金支付"}, {"SBGRZH", "商保个人帐户"}, {"SBTCJJ", "商保统筹基金"},
         {"JJZFE0", "保健基金支付"}, {"SYBXZF", "商业保险支付"}, {"SBZFE0", "商保支付"}, {"BJZFE0", "保健支付"}, {"JZJE00", "记账金额"},
         {"GFJE00", "减免金额"}},
        {{"BEIZHU", "医保类别"}, {"GHRQ00", "医保中心"}, {"XMHJ00", "合计"}, {"YBXJ00", "医保小计"}, {"ZFJE00", "个人自付"},
         {"GRZHZF", "个人账户支付"}, {"TCJJZF", "统筹基金支付"}, {"SBGRZH", "商保个人帐户"}, {"SBTCJJ", "商保统筹基金"},
         {"JZJE00", "记账金额"}, {"GFJE00", "减免金额"}, {"JJZFE0", "保健基金支付"}, {"SYBXZF", "商业保险支付"}, {"SBZFE0", "商保支付"},
         {"BJZFE0", "保健支付"}},
        {{"GHRQ00", "医保中心"}, {"XMHJ00", "合计"}, {"YBXJ00", "医保小计"}, {"ZFJE00", "个人自付"}, {"GRZHZF", "个人帐户支付"},
         {"TCJJZF", "统筹基金支付"}, {"SBGRZH", "商保个人帐户"}, {"SBTCJJ", "商保统筹基金"}, {"JZJE00", "记账金额"}, {"GFJE00", "减免金额"},
         {"JJZFE0", "保健基金支付"}, {"SYBXZF", "商业保险支付"}, {"SBZFE0", "商保支付"}, {"BJZFE0", "保健支付"}},
        {{"GHRQ00", "医保中心"}, {"XMHJ00", "合计"}, {"YBXJ00", "医保小计"}, {"ZFJE00", "个人自付"}, {"GRZHZF", "个人帐户支付"},
         {"TCJJZF", "统筹基金支付"}, {"SBGRZH", "商保个人帐户"}, {"SBTCJJ", "商保统筹基金"}, {"JJZFE0", "保健基金支付"},
         {"SYBXZF", "商业保险支付"}, {"SBZFE0", "商保支付"}, {"BJZFE0", "保健支付"}, {"GFJE00", "减免金额"}, {"JZJE00", "记账金额"}}};
    static const std::map<QString, int> widths = {{S("GHRQ00"), 20}, {S("BEIZHU"), 10}, {S("MRN000"), 10}, {S("YBKH00"), 15},
                                                 {S("BRXM00"), 10}, {S("BMMC00"), 20}, {S("ZWXM00"), 10}, {S("BRXB00"), 5}};
    std::vector<ColumnRule> out;
    if (page < 1 || page > 5)
        return out;
    for (const auto& [field, caption] : pages[page - 1]) {
        const auto w = widths.find(S(field));
        // A field missing from the width table gets 0: YBKH00 is given 15, XMHJ00 gets 0.
        out.push_back({S(field), S(caption), w == widths.end() ? 0 : w->second});
    }
    return out;
}

// The description is built on the first call and lives until the program ends, so callers may keep
// the reference. The two accessors further down work the same way.
const ReportDescription& insuredPatientReport()
{
    static const ReportDescription d = makePatientReport();
    return d;
}

// Adds up XMHJ00, a column the grid carries without a title. The row labelled "合计" is left out
// because it already holds the sum: rows of 100 and 50 with a total row of 150 give 150, not 300.
// The test relies on the label written by the CASE in makeFeeReport, so the two texts must stay
// equal.
Money feeReportTotal(const StatisticResult& result)
{
    Money total;
    for (const db::Row& r : result.rows)
        if (r.str(u"BMBH00").trimmed() != u"合计")
            total += r.money(u"XMHJ00");
    return total;
}

const ReportDescription& insuredFeeReport()
{
    static const ReportDescription d = makeFeeReport();
    return d;
}

const ReportDescription& insuredMonthlyAverages()
{
    static const ReportDescription d = makeMonthlyAverages();
    return d;
}

} // namespace his::reports
