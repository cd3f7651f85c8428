/*
 * Builds the fixed descriptions of three doctor statistics: two run a stored procedure and select
 * the rows it left under one ID0000, the third is a single query over the period. A description is
 * data plus small functions that are called later with the inputs chosen by then. It is built on
 * the first call and kept, so nothing that depends on a login or a choice may be fixed while
 * building; the titles read the hospital name inside a lambda for that reason. Column fields have
 * to match the aliases of the selects.
 */
#include "DoctorWorkloads.h"

#include "StatisticRun.h"
#include "platform/core/Text.h"
#include "server/tables/Registrations.h"
#include "session/LoginValues.h"

namespace his::reports {

namespace {

// A count kept in an amount column, read back as a whole number.
QString count(const char* column, const char* as)
{
    // Both arguments go into the SQL text as they are, so pass fixed column names. A NULL stays
    // NULL through the cast.
    return S("CAST(") + S(column) + S(" AS BIGINT) AS ") + S(as);
}

ReportDescription makeComputerUse()
{
    ReportDescription d;
    d.className = S("TfrmMZSF_ysdnsyqktj");
    d.objectName = S("frmMZSF_ysdnsyqktj");
    d.caption = S("医生电脑使用情况统计");
    d.failureText = S("收费员工作量统计表!");
    d.procedure = S("SP_SF_YSDNSYQK_EDIT00");
    d.batchOutput = S("AS_ID0000");
    d.scratchTables = {S("BM_SFYGZL_TEMP00")};
    // The name is filled on the LB0000 = '1' row alone and is NULL on a doctor's other rows, which
    // the order puts after one another by YGBH00, then LB0000. The join is an inner one: a row
    // whose YGBH00 is not in BM_YGBM00 does not appear.
    d.resultSql = S("SELECT a.YGBH00, a.LB0000, CASE WHEN a.LB0000 = '1' THEN b.ZWXM00 END AS YSXM00, a.SRLX00, ") + count("a.SFRC00", "SFRC00") +
                  S(", ") + count("a.CFSL00", "CFSL00") + S(", ") + count("a.ZLXMSL", "ZLXMSL") + S(", ") + count("a.YBRS00", "YBRS00") + S(", ") +
                  count("a.ZYS000", "ZYS000") +
                  S(", a.BZ0000 FROM BM_SFYGZL_TEMP00 a JOIN BM_YGBM00 b ON a.YGBH00 = b.YGBH00 WHERE a.ID0000 = :lvID0000 "
                    "ORDER BY a.YGBH00, a.LB0000");
    d.numberedPrefix.clear();
    d.columns = {{S("YGBH00"), {}, 0, true},    {S("LB0000"), {}, 0, true},     {S("YSXM00"), S("医生姓名")}, {S("SRLX00"), S("类型")},
                 {S("SFRC00"), S("收费人次")}, {S("CFSL00"), S("处方数量")}, {S("ZLXMSL"), S("诊疗项目数")}, {S("YBRS00"), S("医保人数")},
                 {S("ZYS000"), S("中成药")},   {S("BZ0000"), S("备注")}};
    d.periodLabel = S("挂号时间");
    d.listLabel = S("门诊挂号类别统计信息列表:");
    d.printCaption = S("打印统计列表(&P)");
    d.listPrint = ListPrint::PlainGrid;
    d.exportButton = false;
    d.columnChooser = false;
    d.title = [](const ReportInputs&) { return session::gHospitalShortName + S("门诊挂号类别统计表"); };
    return d;
}

// The result of either rule: the new one shows its note BZSM01 in the share columns.
QString tcmSql(bool newRule)
{
    // Both rules return the same aliases, so one column list serves them. The old rule judges
    // SFXM22 by its sign: -2 gives '不达标', 0 gives '达标'. The MAX in the two name lookups keeps each
    // to a single value should a code occur twice in its dictionary.
    const QString note = S("BZSM01");
    return S("SELECT a.ID0000, a.BMBH00, a.SFXM01, a.SFXM02, a.SFXM03, a.SFXM13, a.BMMC00 AS KSMC00, a.SJYSXM AS XM0000, "
             "(SELECT MAX(g.LBMC00) FROM BM_GHLBB0 g WHERE g.LBBH00 = COALESCE(a.SFXM03, 0)) AS LBMC00, "
             "(SELECT MAX(z.YSLBMC) FROM BM_YSLB00 z WHERE z.YSLB00 = COALESCE(a.SFXM13, 0)) AS YSZC00, "
             "CASE WHEN a.SFXM14 = 0 THEN '中医师' WHEN a.SFXM14 = 1 THEN '中西医师' WHEN a.SFXM14 = 2 THEN '西医师' ELSE '其他' END AS YSFLMC, "
             "a.BZSM05, ") +
           (newRule ? count("a.SFXM31", "CYCFS0") + S(", a.") + note + S(" AS XMHJ00, a.") + note + S(" AS ZYBL00, a.") + note +
                          S(" AS GDBL00, a.") + note + S(" AS SFDB00")
                    : count("a.SFXM04", "CYCFS0") + S(", ") + count("a.XMHJ00", "XMHJ00") +
                          S(", a.SFXM06 AS ZYBL00, a.SFXM20 AS GDBL00, CASE WHEN a.SFXM22 < 0 THEN '不达标' ELSE '达标' END AS SFDB00")) +
           S(", a.SFXM21 AS LZJE00, a.SFXM22 AS DBZS00, a.SFXM23 AS SDJE00 FROM BM_YYSFTJ a WHERE a.ID0000 = :lvID0000 "
             "AND COALESCE(a.SFXM23, 0) + COALESCE(a.SFXM21, 0) <> 0 ORDER BY a.BMBH00, a.SFXM01, a.SFXM03");
}

ReportDescription makeTcmWorkload()
{
    ReportDescription d;
    d.className = S("TfrmMZSF_YSGZL0");
    d.objectName = S("frmMZSF_YSGZL0");
    d.caption = S("门诊医生工作量统计（芸二）");
    d.failureText = S("门诊医生工作量统计失败!");
    d.procedure = S("SP_SF_GZLTJ2_NEW");
    // The procedure and select set here are those of the new rule, the same choice tcmNewRule
    // makes when the input is not "0"; the variant below sets both again for a run.
    d.resultSql = tcmSql(true);
    d.numberedPrefix.clear();
    d.period = PeriodDefault::WholeDay;
    d.periodLabel = S("操作时间");
    FilterDef department = listFilter(S("edkemc00"), S("科   室"), S("AS_KSBH00"), S("所有科室"), S("-1"),
                                      S("select BMMC00, BMBH00 from BM_BMBM00 order by BMBH00"));
    FilterDef regClass = listFilter(S("edghlb"), S("挂号类别"), S("AS_GHLB00"), S("所有类别"), S("-1"),
                                    S("select LBMC00, LBBH00 from BM_GHLBB0 order by LBBH00"));
    FilterDef rule;
    rule.kind = FilterKind::Radio;
    rule.objectName = S(NewRuleOption);
    // The values "1" and "0" are what tcmNewRule tests; the captions can change freely, the values
    // cannot.
    rule.entries = {{S("新算法"), S("1")}, {S("旧算法"), S("0")}};
    rule.entryNames = {S(NewRuleOption), S("RB_ORD")};
    rule.watched = false;
    d.filters = {department, regClass, rule};
    // Procedure and select have to switch together, since the selects read different columns:
    // SFXM31 and BZSM01 under the new rule, SFXM04 and XMHJ00 among others under the old one.
    d.variant = [](db::Connection&, const ReportInputs& in) {
        ReportVariant v;
        v.procedure = tcmNewRule(in) ? S("SP_SF_GZLTJ2_NEW") : S("SP_SF_GZLTJ2");
        v.failureText = S("门诊医生工作量统计失败!");
        v.resultSql = tcmSql(tcmNewRule(in));
        v.numbered = false;
        return v;
    };
    d.columns = {{S("ID0000"), {}, 0, true},       {S("BMBH00"), {}, 0, true},         {S("SFXM01"), {}, 0, true},
                 {S("SFXM02"), {}, 0, true},       {S("SFXM03"), {}, 0, true},         {S("SFXM13"), {}, 0, true},
                 {S("DBZS00"), {}, 0, true},       {S("KSMC00"), S("开单科室")},       {S("XM0000"), S("姓名")},
                 {S("LBMC00"), S("挂号类别")},     {S("YSZC00"), S("医生职称")},       {S("YSFLMC"), S("医生类别")},
                 {S("BZSM05"), S("聘请类别")},     {S("CYCFS0"), S("草药处方数")},     {S("XMHJ00"), S("药品总处方数")},
                 {S("ZYBL00"), S("中药比率")},     {S("GDBL00"), S("规定比率")},       {S("SFDB00"), S("是否达标")},
                 {S("LZJE00"), S("中医辨证论治金额")}, {S("SDJE00"), S("实得数")}};
    // The rule is taken from the inputs kept with the result, not from the ones passed in, so the
    // caption still fits the rows shown if the choice has changed since the run.
    d.adjustColumns = [](const ReportInputs&, const StatisticResult& r, std::vector<ResultColumn>& columns) {
        for (ResultColumn& c : columns)
            if (c.field == u"CYCFS0")
                c.caption = tcmNewRule(r.inputs) ? S("辨证论治费次数") : S("草药处方数");
    };
    d.footerTextField = S("KSMC00");
    d.footerText = S("合计");
    d.footerSums = {S("CYCFS0"), S("XMHJ00"), S("LZJE00"), S("SDJE00")};
    d.listPrint = ListPrint::None;
    d.specialCaption = S("打  印(&T)");
    d.chooserCaption = S("设  置");
    d.exportButton = false;
    d.title = [](const ReportInputs&) { return session::gHospitalShortName + S("门诊医生工作量统计表"); };
    return d;
}

// The visits of the period by registering department, seeing doctor and appointment class (the
// dictionary's valid classes with a remark; any other "未选择"), then each doctor's, each
// department's and the grand total, in the order of a rollup.
QString appointmentsQuery(const ReportInputs& in, QHash<QString, QString>& binds)
{
    // Dates are bound as eight-digit text, which compares in calendar order; both end days are
    // included.
    binds.insert(S("yyfrom"), in.fromDate.toString(S("yyyyMMdd")));
    binds.insert(S("yyto"), in.toDate.toString(S("yyyyMMdd")));
    binds.insert(S("yydict"), S("医生预约"));
    // K1 to K4 put each total below what it sums: K1 sends the grand total to the end, K2 the
    // department total after its doctors, K3 the doctor's total after his classes, and K4 orders
    // the classes. One doctor with two visits in a class and one without gives 2, '未选择' 1, '医生小计'
    // 3, '科室小计' 3, '总合计' 3. The HAVING is needed because a count without GROUP BY would return a
    // row of 0 for an empty period.
    return S("WITH a AS (SELECT COALESCE(k.BMMC00, '') AS KS, COALESCE(r.JZYSXM, '') AS YS, b.MC0000 AS MC FROM SF_BRXXB0 r "
             "LEFT JOIN BM_BMBM00 k ON k.BMBH00 = r.GHKS00 LEFT JOIN (SELECT MC0000, NBBH00 FROM BM_TYZD00 WHERE ZDMC00 = :yydict "
             "AND YXBZ00 = '1' AND BZ0000 IS NOT NULL) b ON b.NBBH00 = COALESCE(r.YYLBID, -9999) "
             "WHERE r.GHRQ00 >= :yyfrom AND r.GHRQ00 <= :yyto AND ") +
           tables::Registrations::countedVisit(u"r") +
           S(") SELECT GHKSMC, GHYXM0, YYLBMC, SL0000 FROM ("
             "SELECT KS AS GHKSMC, YS AS GHYXM0, COALESCE(MC, '未选择') AS YYLBMC, COUNT(*) AS SL0000, 0 AS K1, 0 AS K2, 0 AS K3, "
             "COALESCE(MC, '未选择') AS K4 FROM a GROUP BY KS, YS, MC "
             "UNION ALL SELECT KS, YS, '医生小计', COUNT(*), 0, 0, 1, '' FROM a GROUP BY KS, YS "
             "UNION ALL SELECT KS, '科室小计', '  ', COUNT(*), 0, 1, 0, '' FROM a GROUP BY KS "
             "UNION ALL SELECT '总合计', '  ', '  ', COUNT(*), 1, 0, 0, '' FROM a HAVING COUNT(*) > 0"
             ") u ORDER BY K1, GHKSMC, K2, GHYXM0, K3, K4");
}

ReportDescription makeAppointments()
{
    ReportDescription d = queryReport(S("TFrmMZSF_YYQKB"), S("FrmMZSF_YYQKB"), S("医生预约情况表"), appointmentsQuery);
    d.period = PeriodDefault::PreviousMonth;
    // The query compares dates only, so times of day would have no effect.
    d.periodTimes = false;
    d.periodLabel = S("日期");
    FilterDef system;
    system.kind = FilterKind::Radio;
    system.objectName = S(SystemOption);
    system.label = S("系统");
    system.entries = {{S("门诊"), S("0")}, {S("住院"), S("1")}};
    system.entryNames = {S(SystemOption), S("rbZY")};
    d.filters = {system};
    d.columns = {{S("GHKSMC"), S("科室")}, {S("GHYXM0"), S("医生")}, {S("YYLBMC"), S("预约类别名称")}, {S("SL0000"), S("数量")}};
    // The tests match the literal texts that appointmentsQuery writes, so a text changed there has
    // to change here too. A department total has a blank class and reaches the last test; the
    // grand total matches none and gets no colour.
    d.rowColour = [](const db::Row& r) {
        if (r.str(u"YYLBMC") == u"未选择")
            return S("red");
        if (r.str(u"YYLBMC") == u"医生小计")
            return S("green");
        return r.str(u"GHYXM0") == u"科室小计" ? S("blue") : QString();
    };
    d.listPrint = ListPrint::None;
    d.specialCaption = S("特殊打印(&T)");
    d.exportButton = false;
    d.columnChooser = false;
    d.title = [](const ReportInputs&) { return session::gHospitalShortName + S("医生预约情况表"); };
    d.periodText = [](const ReportInputs& in) {
        return S("统计时间:") + in.fromDate.toString(S("yyyy-MM-dd")) + S(" 至 ") + in.toDate.toString(S("yyyy-MM-dd"));
    };
    return d;
}

} // namespace

bool tcmNewRule(const ReportInputs& in)
{
    // Just "0" selects the old rule; an empty or unknown value counts as the new one.
    return in.value(S(NewRuleOption)) != u"0";
}

const ReportDescription& doctorComputerUse()
{
    static const ReportDescription d = makeComputerUse();
    return d;
}

const ReportDescription& tcmWorkload()
{
    static const ReportDescription d = makeTcmWorkload();
    return d;
}

const ReportDescription& doctorAppointments()
{
    static const ReportDescription d = makeAppointments();
    return d;
}

} // namespace his::reports
