/*
 * Describes six insurance reports and builds the SQL that depends on the operator's choices. Three
 * reports name a procedure and read its batch back with a fixed query; the special disease report
 * names a procedure too but has its query built for each run, and the two declaration reports read
 * the tables directly. Filters are tied to titles, parameters and queries by object name. Each
 * query builder fills a bind hash along with the text, and the two must be used together.
 * familyWardFee stands apart and runs its own query.
 */
#include "InsuranceReports.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"

namespace his::reports {

namespace {

// Writes a run of numbered columns, two digits each: ("SFXM", 1, 3) gives ", A.SFXM01, A.SFXM02,
// A.SFXM03". The text starts with a comma, so it must follow another column, and the table must
// have the alias A.
QString insuranceColumns(const char* prefix, int from, int to)
{
    QString sql;
    for (int i = from; i <= to; ++i)
        sql += QStringLiteral(", A.%1%2").arg(QLatin1String(prefix)).arg(i, 2, 10, QLatin1Char('0'));
    return sql;
}

// The separator is a parameter because the list and the special print of makeXiamenAverages space
// it differently.
QString insuranceDates(const ReportInputs& in, const char* between)
{
    return S("统计时间:") + in.fromDate.toString(S("yyyy-MM-dd")) + S(between) + in.toDate.toString(S("yyyy-MM-dd"));
}

// Unlike insuranceDates this shows the times as well, for a report whose period is more than whole
// days.
QString insurancePeriodWith(const char* head, const ReportInputs& in)
{
    return S(head) + in.fromDate.toString(S("yyyy-MM-dd")) + u' ' + in.fromTime.toString(S("HH:mm:ss")) + S(" 至 ")
           + in.toDate.toString(S("yyyy-MM-dd")) + u' ' + in.toTime.toString(S("HH:mm:ss"));
}

// The number 9999999999 marks the batch's total row. It belongs to no employee, so the query names
// it itself and the LEFT JOIN keeps it. SFXM78 to SFXM85 are selected ahead of the total, and the
// remaining SFXM01 to SFXM77 after it.
ReportDescription makeInsuredByCashier()
{
    ReportDescription d;
    d.className = S("TfrmZYSF_YBSFMX_SFYTJ0");
    d.objectName = S("frmZYSF_YBSFMX_SFYTJ0");
    d.caption = S("医保收费分收费员统计");
    d.failureText = S("医保收费分收费员统计失败,请稍侯再试!");
    d.procedure = S("SP_SF_YBSFMX_SFYTJ0");
    // The total row's name begins with a blank and comes first.
    d.resultSql = S("select A.BMBH00, CASE WHEN A.BMBH00 = 9999999999 THEN ' 合计 ' ELSE B.ZWXM00 END AS ZWXM00")
                  + insuranceColumns("SFXM", 78, 85) + S(", A.XMHJ00") + insuranceColumns("SFXM", 1, 77)
                  + S(" from  BM_YYSFTJ A LEFT JOIN BM_YGBM00 B ON A.BMBH00 = B.YGBH00 where  A.ID0000 = :lvID0000 "
                      " order  by  CASE WHEN A.BMBH00 = 9999999999 THEN 0 ELSE 1 END, B.ZWXM00, A.BMBH00");
    d.captionSource = CaptionSource::InvoiceItems;
    d.columns = {{S("BMBH00"), {}, 0, true}, {S("ZWXM00"), S("收费员"), 10}, {S("XMHJ00"), S("合计")}};
    // The order is fixed by the column numbers: parts[0], 现金支付, heads SFXM78 and parts[7], 商业保险支付,
    // heads SFXM85. A new part needs the loop's limit and the range in the query changed as well.
    const char* const parts[] = {"现金支付", "账户支付", "统筹支付", "商保账户支付", "商保统筹支付", "保健基金支付", "公务员补助", "商业保险支付"};
    for (int i = 0; i < 8; ++i)
        d.columns.push_back({QStringLiteral("SFXM%1").arg(78 + i), S(parts[i])});
    FilterDef cashier;
    cashier.kind = FilterKind::TypedList;
    cashier.objectName = S("edCZY000");
    cashier.label = S("收费员");
    cashier.listSql = S("SELECT ZWXM00 FROM VW_SF_YGBM00 ORDER BY YGBH00");
    cashier.initial = -1;
    FilterDef centre;
    centre.objectName = S("edYBZXMC");
    centre.label = S("投保类别");
    centre.entries = {{QString(), QString()}};
    centre.listSql = S("select YBMC00 from ic_ybbrlb where fbbh00 = 3 and yblb00 <> '0 ' and yblb00 = ybzxlb");
    centre.initial = -1;
    d.filters = {cashier, centre};
    // Neither filter names a parameter, so both values are passed here. A blank text goes as "0";
    // otherwise the trimmed name is sent, not a code.
    d.extraParams = [](const ReportInputs& in, QHash<QString, QString>& p) {
        const QString who = in.text(S("edCZY000")).trimmed(), type = in.text(S("edYBZXMC")).trimmed();
        p.insert(S("AS_CZYXM0"), who.isEmpty() ? S("0") : who);
        p.insert(S("AS_YBZXMC"), type.isEmpty() ? S("0") : type);
    };
    d.printCaption = S("打印(&P)");
    d.specialCaption = S("特殊打印(&T)");
    d.chooserCaption = S("设置(&O)");
    d.exportButton = false;
    d.listPrint = ListPrint::GridEh;
    d.specialPrint = SpecialPrint::Sheet;
    d.title = [](const ReportInputs& in) {
        // With no insurance type typed, the title simply closes up around the gap.
        return session::gHospitalShortName + in.text(S("edYBZXMC")).trimmed() + S("医保收费分收费员统计表");
    };
    return d;
}

// BMBH00 serves here as a row kind, not a department: 1 and 2 are the two named groups, and
// whatever else the batch holds is labelled 合计. Ordering by it puts the groups in number order.
ReportDescription makeInsuredIncome()
{
    ReportDescription d;
    d.className = S("TfrmMZSF_MZYBSRBB");
    d.objectName = S("frmMZSF_MZYBSRBB");
    d.caption = S("门诊医保收入报表");
    d.failureText = S("门诊医保收入报表统计失败!");
    d.procedure = S("SP_SF_MZYBSR_BB0000");
    d.resultSql = S("select CASE A.BMBH00 WHEN 1 THEN '普通门诊' WHEN 2 THEN '门诊特殊病种' ELSE '合计' END AS TSBZBZ, "
                    "CAST(A.SFXM99 AS INTEGER) AS SFXM99")
                  + insuranceColumns("SFXM", 1, 50)
                  + S(", A.XMHJ00  from  BM_YYSFTJ A where A.ID0000 = :lvID0000  order  by  A.BMBH00 ");
    d.columns = {{S("TSBZBZ"), S("项目"), 10}, {S("SFXM99"), {}, 10, false, true}, {S("XMHJ00"), S("合计")}};
    FilterDef centre;
    centre.objectName = S("edYBZXMC");
    centre.label = S("医保中心名称");
    centre.parameter = S("as_YBLB00");
    // The blank entry sends "*". The list query reads the name and then the code, the same order
    // as an entry's text and value.
    centre.entries = {{QString(), S("*")}};
    centre.listSql = S("SELECT YBMC00, YBLB00 FROM IC_YBBRLB WHERE FBBH00 = 3 ORDER BY YBLB00");
    d.filters = {centre};
    d.printCaption = S("打印(&P)");
    d.specialCaption = S("特殊打印(&T)");
    d.exportButton = false;
    d.columnChooser = false;
    d.listPrint = ListPrint::PlainGrid;
    d.specialPrint = SpecialPrint::Sheet;
    // The list's title includes the chosen centre, while the special print's title below leaves it
    // out.
    d.title = [](const ReportInputs& in) {
        return session::gHospitalShortName + in.text(S("edYBZXMC")).trimmed() + S("门诊医保收入报表");
    };
    d.specialTitle = [](const ReportInputs&) { return session::gHospitalShortName + S("门诊医保收入报表"); };
    d.listPeriodText = [](const ReportInputs& in) { return insurancePeriodWith("日期:", in); };
    return d;
}

// Lines are ordered by department, then by doctor number downwards. A line without a doctor counts
// as 0, so doctors 12 and 7 of one department come first and the line without one follows them.
// The LEFT JOINs keep lines whose department or doctor has no match, the total row among them.
ReportDescription makeXiamenAverages()
{
    ReportDescription d;
    d.className = S("TfrmZYSF_XMYB_TJ0000");
    d.objectName = S("frmZYSF_XMYB_TJ0000");
    d.caption = S("厦门医保平均数统计");
    d.failureText = S("门诊病人费用统计失败!");
    d.procedure = S("SP_SF_XMYBPJS_TJ0000");
    d.scratchTables = {S("BM_XMPJS0")};
    // The total row (department 9999999999) sorts after the departments.
    d.resultSql = S("select A.KDKS00, CASE WHEN A.KDKS00 = 9999999999 THEN '合计' ELSE B.BMMC00 END AS BMMC00, C.ZWXM00 AS ZWXM00, "
                    "A.XMHJ00, A.CFS000, A.PJS000")
                  + insuranceColumns("SFXM", 1, 80)
                  + S(" from  BM_XMPJS0 A LEFT JOIN BM_BMBM00 B ON A.KDKS00 = B.BMBH00 LEFT JOIN BM_YGBM00 C ON A.KDYS00 = C.YGBH00"
                      " where  A.ID0000 = :lvID0000  order  by  A.KDKS00, COALESCE(A.KDYS00, 0) DESC ");
    d.captionSource = CaptionSource::InvoiceItems;
    d.columns = {{S("KDKS00"), {}, 0, true},         {S("BMMC00"), S("科室"), 10},          {S("ZWXM00"), S("医生"), 10},
                 {S("XMHJ00"), S("处方总金额")}, {S("CFS000"), S("处方数"), 0, false, true}, {S("PJS000"), S("处方平均数")}};
    FilterDef card;
    card.kind = FilterKind::Radio;
    card.objectName = S("RadioButton1");
    card.parameter = S("AS_YBLBMC");
    // Entries and entryNames match by position, and initial is the index of the second, 非A卡病人,
    // which sends "1".
    card.entries = {{S("A卡病人"), S("0")}, {S("非A卡病人"), S("1")}};
    card.entryNames = {S("RadioButton1"), S("RadioButton2")};
    card.initial = 1;
    d.filters = {card};
    d.period = PeriodDefault::StatisticHours;
    d.periodTimes = false;
    d.printCaption = S("打印列表(&P)");
    d.specialCaption = S("特殊打印(&T)");
    d.exportButton = false;
    d.columnChooser = false;
    d.listPrint = ListPrint::GridEh;
    d.specialPrint = SpecialPrint::Sheet;
    d.title = [](const ReportInputs&) { return session::gHospitalShortName + S("门诊") + S("病人费用统计表"); };
    d.listPeriodText = [](const ReportInputs& in) { return insuranceDates(in, " 至 "); };
    // This differs from the list's period text only by a second blank before 至.
    d.specialPeriodText = [](const ReportInputs& in) { return insuranceDates(in, "  至 "); };
    return d;
}

// The description holds no result query, because the text depends on the three filters; the
// variant supplies it for each run. The column fields must match the names that
// specialDiseaseQuery selects.
ReportDescription makeSpecialDiseases()
{
    ReportDescription d;
    d.className = S("TfrmMZSF_TSBZ00_TJ0000");
    d.objectName = S("frmMZSF_TSBZ00_TJ0000");
    d.caption = S("门诊医保特殊病种统计");
    d.failureText = S("特殊病种病人报表统计失败!");
    d.procedure = S("SP_SF_TSBZFP");
    d.numberedPrefix.clear();
    // These are the headings of GHKS01 to GHKS21 in order, so inserting one shifts all the
    // headings after it.
    const char* const categories[] = {"西药费", "成药费", "草药费", "挂号费", "床位费", "诊察费", "护理费", "检查费", "化验费", "治疗费", "手术费",
                                      "救护车费", "其他费", "MRI费", "CT费", "彩超费", "输氧费", "输血费", "麻醉费", "麻醉相关", "其它医疗"};
    d.columns = {{S("YBLB00"), S("医保类别")}, {S("GHRQ00"), S("结账日期")}, {S("BRXM00"), S("姓名")},   {S("YBKH00"), S("医保卡号")},
                 {S("BRBLH0"), S("病历号")},   {S("GHKS88"), S("结账单号")}, {S("CXJZDH"), S("冲销单号")}, {S("GHKS99"), {}, 0, true},
                 {S("XMHJ00"), S("合计金额")}, {S("ZFJE00"), S("个人支付")}, {S("GRZHZF"), S("帐户支付")}, {S("TCJJZF"), S("统筹支付")}};
    // The test on 21 also keeps the array index in range: column 21 reads categories[20], the
    // last, while columns 22 to 30 get an empty caption and the flag that the uncaptioned GHKS99
    // carries.
    for (int i = 1; i <= 30; ++i)
        d.columns.push_back({QStringLiteral("GHKS%1").arg(i, 2, 10, QLatin1Char('0')), i <= 21 ? S(categories[i - 1]) : QString(), 0, i > 21});
    // The first pair spells out its type so that the remaining ones can be written as bare braces.
    for (const auto& [field, caption] : {std::pair{"TYDWMC", "单位名称"}, {"BRZTQK", "工作状态"}, {"BRDYFW", "所属地区"}, {"BRZY00", "类别"},
                                         {"TSBZMC", "特殊病种"}})
        d.columns.push_back({S(field), S(caption)});
    FilterDef centre;
    centre.kind = FilterKind::TypedList;
    centre.objectName = S("edYBMC00");
    centre.label = S("医保中心");
    centre.listSql = S(" select  YBMC00 from  ic_ybbrlb ");
    centre.initial = -1;
    centre.watched = false;
    FilterDef group;
    group.kind = FilterKind::TypedList;
    group.objectName = S("CBTJLB");
    group.label = S("医保类别");
    group.entries = {{S("全部"), S("全部")}, {S("农合"), S("农合")}, {S("本地"), S("本地")}, {S("异地"), S("异地")}, {S("居民"), S("居民")},
                     {S("铁路"), S("铁路")}};
    group.watched = false;
    FilterDef reversed;
    reversed.kind = FilterKind::Check;
    reversed.objectName = S("CBYCX");
    reversed.label = S("是否显示已冲销");
    // Index 0 is N and index 1 is Y. The filter starts at 1, the same value the variant assumes
    // when the index is absent, so reversed settlements are included by default.
    reversed.entries = {{S("N"), S("N")}, {S("Y"), S("Y")}};
    reversed.initial = 1;
    reversed.watched = false;
    d.filters = {centre, group, reversed};
    d.variant = [](db::Connection&, const ReportInputs& in) {
        ReportVariant v;
        v.procedure = S("SP_SF_TSBZFP");
        v.failureText = S("特殊病种病人报表统计失败!");
        v.numbered = false;
        // The builder returns the text and fills v.resultBinds in the same call. The three keys
        // are the object names of the filters above.
        v.resultSql = specialDiseaseQuery(in.indexes.value(S("CBYCX"), 1) == 1, in.text(S("edYBMC00")), in.text(S("CBTJLB")), v.resultBinds);
        return v;
    };
    // The query turns a CXJZDH of 0 into an empty text, so a settlement that reverses nothing
    // leaves this field empty.
    d.redRowField = S("CXJZDH");
    d.footerTextField = S("GHRQ00");
    d.footerText = S("合计");
    d.footerSums = {S("XMHJ00"), S("ZFJE00"), S("GRZHZF"), S("TCJJZF")};
    // The sums stop at 21, like the captions; a further named category has to be added in both
    // places.
    for (int i = 1; i <= 21; ++i)
        d.footerSums << QStringLiteral("GHKS%1").arg(i, 2, 10, QLatin1Char('0'));
    d.specialCaption = S("特殊打印(&T)");
    d.chooserCaption = S("选项(&O)");
    d.exportButton = false;
    d.listPrint = ListPrint::None;
    d.specialPrint = SpecialPrint::Sheet;
    d.gridFilter = true;
    d.titleSort = true;
    d.title = [](const ReportInputs& in) {
        return session::gHospitalShortName + in.text(S("edYBMC00")).trimmed() + S("门诊医保特殊病种统计表");
    };
    return d;
}

QString declarationDates(const ReportInputs& in)
{
    return S("统计时间:") + in.fromDate.toString(S("yyyy-MM-dd")) + S(" 至 ") + in.toDate.toString(S("yyyy-MM-dd"));
}

// No procedure is involved: the query reads the bills and payments for the days given. The column
// fields are the aliases chosen in declarationSummaryQuery, and its total row carries -999999 as
// BRID00.
ReportDescription makeDeclarationSummary()
{
    ReportDescription d = queryReport(S("TfrmMZSF_SHEYB0_BB0000"), S("frmMZSF_SHEYB0_BB0000"), S("省医保门诊医疗费汇总申报表"),
                                      [](const ReportInputs& in, QHash<QString, QString>& binds) {
                                          return declarationSummaryQuery(in.fromDate, in.toDate, binds);
                                      });
    d.columns = {{S("BRID00"), {}, 0, true}, {S("BRXM00"), S("病人姓名"), 17}, {S("SL"), S("门诊人次"), 16, false, true},
                 {S("JE"), S("门诊费用总金额"), 21}, {S("ZHZF"), S("个人账户支付金额"), 22}};
    d.periodTimes = false;
    d.printCaption = S("打印列表(&P)");
    d.specialCaption = S("特殊打印(&T)");
    d.exportButton = false;
    d.columnChooser = false;
    d.listPrint = ListPrint::PlainGrid;
    d.specialPrint = SpecialPrint::Sheet;
    d.title = [](const ReportInputs&) { return session::gHospitalShortName + S("省医保门诊医疗费汇总申报表"); };
    d.periodText = declarationDates;
    return d;
}

ReportDescription makeDeclarationRegister()
{
    ReportDescription d;
    d.className = S("TFrmMZSF_YLFYSBDJB");
    d.objectName = S("FrmMZSF_YLFYSBDJB");
    d.caption = S("医疗费用申报登记表");
    d.failureText = d.caption;
    d.scratchTables.clear();
    d.numberedPrefix.clear();
    FilterDef cashier;
    cashier.objectName = S("CbSFY000");
    cashier.label = S("收费员");
    // The blank entry has the value "0", and the entries read from the list carry the employee's
    // number.
    cashier.entries = {{QString(), S("0")}};
    cashier.listSql = S("select zwxm00, ygbh00 from bm_ygbm00 where ygxz00 like '%3%' order by ygbh00");
    cashier.watched = false;
    d.filters = {cashier};
    d.variant = [](db::Connection&, const ReportInputs& in) {
        ReportVariant v;
        v.failureText = S("医疗费用申报登记表");
        v.numbered = false;
        // The name shown decides whether a cashier was chosen, and the value gives the number to
        // filter by. Blank text becomes an empty cashier, which declarationRegisterQuery reads as
        // everyone.
        const QString who = in.text(S("CbSFY000")).trimmed().isEmpty() ? QString() : in.value(S("CbSFY000"));
        // The parameter is read inside the lambda because the description is built once and kept;
        // read outside it, the setting would stay as it was at the first use.
        v.resultSql = declarationRegisterQuery(session::chargeParameters.insurance.paramSfxmybjk, in.fromDate, in.toDate, who, v.resultBinds);
        return v;
    };
    d.periodTimes = false;
    d.specialCaption = S("打印(&P)");
    d.exportButton = false;
    d.columnChooser = false;
    d.listPrint = ListPrint::None;
    d.specialPrint = SpecialPrint::Sheet;
    d.title = [](const ReportInputs&) { return session::gHospitalShortName + S("医疗费用申报登记统计"); };
    d.periodText = [](const ReportInputs& in) {
        const QString who = in.text(S("CbSFY000")).trimmed();
        // A blank cashier prints as 全部, in line with the query, which then covers everyone.
        return declarationDates(in) + S("    收费员:") + (who.isEmpty() ? S("全部") : who);
    };
    return d;
}

// Builds one half of the register. Aggregates without GROUP BY return exactly one row even when
// nothing matches, and the outer COALESCE turns its empty sums into 0, so each half always gives a
// line. Label and table name are pasted into the SQL and must be literals. Both halves need the
// same itemChecks, or their columns would hold different measures.
QString declarationRegisterPart(bool itemChecks, const char* label, const char* table, bool byCashier)
{
    // For example, sum("a.GRZHZF", "账户支付") adds COALESCE(SUM(a.GRZHZF), 0) under that quoted
    // heading, with a comma in front.
    const auto sum = [](const char* expression, const char* name) {
        return S(", COALESCE(SUM(") + S(expression) + S("), 0) AS \"") + S(name) + u'"';
    };
    QString sql = S("select '") + S(label) + S("' AS \"项目\"");
    // Each sum gets its own COALESCE, since a null on one side would make the whole result null:
    // 100 plus a missing sum stays 100. The fund is shown net of GWYBZ0, so 500 with 80 of it
    // gives 420, and the 80 appears in its own column.
    if (itemChecks) {
        sql += S(", COALESCE(SUM(a.YBXJZF), 0) + COALESCE(SUM(a.SYBXZF), 0) AS \"现金支付\"")
               + S(", COALESCE(SUM(a.TCJJZF), 0) - COALESCE(SUM(a.GWYBZ0), 0) AS \"统筹基金\"");
    } else {
        // Here the non-insured part is taken off the cash row by row. The inner COALESCE matters:
        // a bill of 100 with a null FYBJE0 counts as 100, where a null difference would be skipped
        // by SUM.
        sql += sum("a.ZFJE00 - COALESCE(a.FYBJE0, 0)", "现金支付") + sum("a.TCJJZF", "统筹基金");
    }
    sql += sum("a.GRZHZF", "账户支付") + sum("a.GWYBZ0", "公务员补助") + sum("a.SBGRZH", "商保个人账户") + sum("a.SBTCJJ", "商保统筹基金")
           + sum("a.JJZFE0", "保健基金支出") + sum("a.YBYL11", "健康账户支付") + sum("a.YBYL13", "共济账户支付") + sum("a.YLZFJE", "乙类自付")
           + sum("a.SYBXZF", "商业保险支付") + sum("COALESCE(a.FYBJE0, 0)", "非医保金额")
           + sum(itemChecks ? "a.HJJE00" : "a.BRZJE0", "支出小计");
    // With itemChecks on, rows whose YBDJH0 is '0' or null are dropped as well, since a comparison
    // with null is not true in SQL.
    sql += S(" from ") + S(table) + S(" a where a.YBLB00 <> '0' ")
           + (itemChecks ? S("and a.YBDJH0 <> '0' ") : QString()) + S("and a.JZRQ00 >= :d1 and a.JZRQ00 <= :d2 ");
    // The placeholder appears only under the flag by which declarationRegisterQuery binds its
    // value, so the two stay matched.
    if (byCashier)
        sql += S("and a.JZY000 = :czy ");
    return sql;
}

} // namespace

// Payments are summed before they meet the bills, because a direct join would repeat them: a
// patient with three bills and one payment of 50 would show 150. Visits are counted by distinct
// MZH000, so three bills under two numbers count as 2. The LEFT JOIN keeps patients without
// account payments, whose ZHZF stays null. PAID is limited to patients in FEES, so its total
// covers the same people as the lines.
QString declarationSummaryQuery(const QDate& from, const QDate& to, QHash<QString, QString>& binds)
{
    binds.insert(S("d1"), from.toString(S("yyyyMMdd")));
    binds.insert(S("d2"), to.toString(S("yyyyMMdd")));
    // The insured patients' bills of the period read once, and their account payments of the
    // period summed once per patient in one pass (not per patient nor per bill).
    return S("with FEES as (select A.BRID00, A.BRXM00, B.MZH000, B.HJJE00 from BM_BRXXB0 A JOIN SF_BRFY00 B ON A.BRID00 = B.BRID00"
             " where A.FBBH00 = 3 and B.CZRQ00 >= :d1 and B.CZRQ00 <= :d2),"
             " PAID as (select J.BRID00, SUM(J.JFJE00) AS ZHZF from SF_BRJFB0 J where J.ZFFS00 = 8 and J.JFRQ00 >= :d1"
             " and J.JFRQ00 <= :d2 and J.BRID00 IN (select BRID00 from FEES) group by J.BRID00)"
             // The total row first, whatever the collation makes of its leading blank.
             " select * from (select F.BRID00, F.BRXM00, F.SL, F.JE, P.ZHZF from (select BRID00, BRXM00, COUNT(DISTINCT MZH000) AS SL,"
             " SUM(HJJE00) AS JE from FEES group by BRID00, BRXM00) F LEFT JOIN PAID P ON P.BRID00 = F.BRID00"
             " union all select -999999 AS BRID00, ' 合计' AS BRXM00, (select COUNT(DISTINCT MZH000) from FEES) AS SL,"
             " (select SUM(HJJE00) from FEES) AS JE, (select SUM(ZHZF) from PAID) AS ZHZF"
             ") u order by CASE WHEN u.BRID00 = -999999 THEN 0 ELSE 1 END, u.BRXM00");
}

QString declarationRegisterQuery(bool itemChecks, const QDate& from, const QDate& to, const QString& cashier,
                                 QHash<QString, QString>& binds)
{
    binds.insert(S("d1"), from.toString(S("yyyyMMdd")));
    binds.insert(S("d2"), to.toString(S("yyyyMMdd")));
    // Both an empty text and "0" mean every cashier; " 12 " filters by "12".
    const bool byCashier = !cashier.trimmed().isEmpty() && cashier.trimmed() != u"0";
    if (byCashier)
        binds.insert(S("czy"), cashier.trimmed());
    // Both halves use the same placeholders, so one set of binds serves the whole union.
    return declarationRegisterPart(itemChecks, "门诊支出", "SF_JZB000", byCashier) + S(" union all ")
           + declarationRegisterPart(itemChecks, "住院支出", "ZY_JZB000", byCashier);
}

// Adds up the 家庭病床 charges of the settlements in the period, each scaled by the share in BZ0000
// before it is added. The result is nullopt when no charge matches, which lets the caller tell
// that apart from charges that sum to zero.
std::optional<Money> familyWardFee(db::Connection& db, const QDate& from, const QDate& to)
{
    std::optional<Money> fee;
    for (const db::Row& r : db.query(S("select c.HJJE00, b.BZ0000 from ZY_JZB000 a JOIN ZY_JZMXXM b ON a.JZDH00 = b.JZDH00 "
                                       "JOIN ZY_FYMX00 c ON b.MXID00 = c.MXID00 where c.XMMC00 = '家庭病床' and a.JZRQ00 >= :d1 "
                                       "and a.JZRQ00 <= :d2 and a.YBLB00 <> '0'"),
                                     {{S("d1"), from.toString(S("yyyyMMdd"))}, {S("d2"), to.toString(S("yyyyMMdd"))}})) {
        const Money share = r.money(u"BZ0000");
        // The first row starts the sum from zero; until then fee stays empty.
        fee = fee.value_or(Money()) + r.money(u"HJJE00").timesRatio(share.units());
    }
    return fee;
}

// Builds the read of one batch joined to its patients and settlements. The placeholder :lvID0000
// is left in the text and not added to binds, which receives the centre's name alone. Aliases
// appear in both cases, a and A or d and D, which unquoted SQL treats alike.
QString specialDiseaseQuery(bool withReversed, const QString& centre, const QString& group, QHash<QString, QString>& binds)
{
    QString sql = S(" select  CASE WHEN c.YBBRLB = 'C' THEN '城镇医保' WHEN D.SFXNH0 = '1' THEN '农合医保' WHEN D.SFXNH0 = '3' "
                    "THEN '异地医保' ELSE '本地医保' END AS YBLB00, a.GHRQ00, b.BRXM00, b.YBKH00, b.BRBLH0, CAST(a.GHKS88 AS BIGINT) AS GHKS88, "
                    "CASE WHEN c.CXJZDH = 0 THEN '' ELSE CAST(c.CXJZDH AS TEXT) END AS CXJZDH, CAST(a.GHKS99 AS BIGINT) AS GHKS99, "
                    "a.XMHJ00, c.ZFJE00, c.GRZHZF, c.TCJJZF");
    // The helper writes the alias as "A."; the replacement merely matches the spelling used in the
    // rest of this query.
    sql += insuranceColumns("GHKS", 1, 30).replace(S("A."), S("a."));
    // A settlement with a blank disease number takes the number of the settlement it reverses,
    // joined as o. That join is a LEFT JOIN, so rows reversing nothing remain. MIN keeps the
    // subquery to one value when several names match.
    sql += S(", b.TYDWMC, b.BRZTQK, b.BRDYFW, b.BRZY00, (SELECT MIN(bb.MC0000) FROM BM_TSBZB0 bb, IC_YBBRLB dd WHERE bb.BH0000 = "
             "COALESCE(NULLIF(TRIM(c.TSBZBH), ''), o.TSBZBH) AND bb.YBZXLB = dd.YBZXLB) AS TSBZMC"
             " from  BM_GHKSTJ a JOIN BM_BRXXB0 b ON a.GHKS99 = b.BRID00 JOIN SF_JZB000 c ON a.GHKS88 = c.JZDH00 "
             "JOIN IC_YBBRLB d ON b.FBBH00 = d.FBBH00 AND b.YBLB00 = d.YBLB00 LEFT JOIN SF_JZB000 o ON o.JZDH00 = c.CXJZDH AND c.CXJZDH <> 0"
             "  where  a.ID0000 = :lvID0000   and  c.FBBH00 = 3 ");
    // A null CXJZDH counts as 0 here, so such settlements stay in the list when the reversed ones
    // are left out.
    if (!withReversed)
        sql += S(" and COALESCE(c.CXJZDH, 0) = 0 ");
    if (!centre.trimmed().isEmpty()) {
        sql += S(" and d.YBMC00 = :lvybmc00 ");
        binds.insert(S("lvybmc00"), centre.trimmed());
    }
    // The group picks one of a few fixed conditions and never enters the SQL itself; 全部, a blank
    // or any unlisted text adds no condition. For 本地 the COALESCE is needed because a null SFXNH0
    // would make NOT IN null and lose the row.
    const QString g = group.trimmed();
    if (g == u"农合")
        sql += S(" and D.SFXNH0 in ('1') ");
    else if (g == u"异地")
        sql += S(" and D.SFXNH0 in ('3') ");
    else if (g == u"本地")
        sql += S(" and COALESCE(D.SFXNH0, '') not in ('1','3') ");
    else if (g == u"居民")
        sql += S(" and c.YBBRLB in ('C') ");
    else if (g == u"铁路")
        sql += S(" and D.YBZXLB in ('Z') ");
    return sql + S(" order  by a.GHRQ00, a.XH0000 ");
}

// Like the other accessors below, this builds its description once, on first use, and returns the
// same object from then on. Session values such as the hospital's name belong in the description's
// lambdas, which read them at each call.
const ReportDescription& insuredByCashier()
{
    static const ReportDescription d = makeInsuredByCashier();
    return d;
}

const ReportDescription& insuredIncome()
{
    static const ReportDescription d = makeInsuredIncome();
    return d;
}

const ReportDescription& xiamenAverages()
{
    static const ReportDescription d = makeXiamenAverages();
    return d;
}

const ReportDescription& specialDiseases()
{
    static const ReportDescription d = makeSpecialDiseases();
    return d;
}

const ReportDescription& declarationSummary()
{
    static const ReportDescription d = makeDeclarationSummary();
    return d;
}

// This description has neither a procedure nor a result query of its own; a caller gets the query
// and its binds from the variant, for the inputs of that run.
const ReportDescription& declarationRegister()
{
    static const ReportDescription d = makeDeclarationRegister();
    return d;
}

} // namespace his::reports
