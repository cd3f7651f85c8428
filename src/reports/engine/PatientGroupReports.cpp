/*
 * Describes a set of fee reports as data for the report engine and holds the small calculations
 * that go with two of them. Each maker fills a ReportDescription with SQL or a procedure name,
 * filters, columns, captions and lambdas, and the accessors near the end build it once and hand
 * out the same constant object. Reports made with queryReport build their statement from the
 * inputs and fill the binds alongside; the others name a procedure and read its rows back by
 * lvID0000. The lambdas run later, with the inputs of the moment. The remaining functions lay out
 * a settlement's invoice items, count settled patients and recompute the fee-control lines.
 */
#include "PatientGroupReports.h"

#include "StatisticRun.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "server/tables/HandIns.h"
#include "server/tables/PatientGroups.h"
#include "session/LoginValues.h"

#include <algorithm>

namespace his::reports {

namespace {

// Ends in "AND ", so a condition must follow directly. The inner joins drop a line whose drug,
// prescription, doctor or department is not found, and only drugs with ZJBZ00 = '1' count.
const char* const PreparationsFrom =
    " FROM YF_MZCFMX A JOIN BM_YD0000 B ON B.YPNM00 = A.YPNM00 JOIN YF_MZCF00 C ON C.CFLSH0 = A.CFLSH0 "
    "JOIN BM_YGBM00 D ON D.YGBH00 = C.YSGZH0 JOIN BM_BMBM00 E ON E.BMBH00 = C.GHKS00 WHERE B.ZJBZ00 = '1' AND ";

// Dates and times go as separate texts, for example 20240305 and 08:00:00, because the tables hold
// them in separate columns.
tables::HandIns::Period periodOf(const ReportInputs& in)
{
    return {in.fromDate.toString(S("yyyyMMdd")), in.fromTime.toString(S("HH:mm:ss")), in.toDate.toString(S("yyyyMMdd")),
            in.toTime.toString(S("HH:mm:ss"))};
}

// The fragment's values as a report's binds.
QString bound(const tables::Fragment& f, QHash<QString, QString>& binds)
{
    // Each value enters the binds as text, and a name already there is replaced. The names a
    // report adds itself, such as zj_yy, must therefore differ from the fragment's.
    for (const auto& [name, value] : f.params)
        binds.insert(name, value.toString());
    return f.sql;
}

// numbered("A", 1, 3) gives "A.SFXM01, A.SFXM02, A.SFXM03". There is no comma at either end, so
// the callers put their own around it; a `last` below `first` gives an empty text.
QString numbered(const char* alias, int first, int last)
{
    QStringList out;
    for (int n = first; n <= last; ++n)
        out << S(alias) + QStringLiteral(".SFXM%1").arg(n, 2, 10, QLatin1Char('0'));
    return out.join(S(", "));
}

// Dates only, for a period without times: head, first day, `between`, last day. The caller can
// widen the gap through `between`.
QString dayLine(const char* head, const ReportInputs& in, const char* between = " 至 ")
{
    return S(head) + in.fromDate.toString(S("yyyy-MM-dd")) + S(between) + in.toDate.toString(S("yyyy-MM-dd"));
}

// Like dayLine but with the times, for example "日期:2024-03-05 00:00:00 至 2024-03-05 23:59:59".
QString datedPeriod(const ReportInputs& in, const char* head)
{
    return S(head) + in.fromDate.toString(S("yyyy-MM-dd")) + u' ' + in.fromTime.toString(S("HH:mm:ss")) + S(" 至 ")
           + in.toDate.toString(S("yyyy-MM-dd")) + u' ' + in.toTime.toString(S("HH:mm:ss"));
}

ReportDescription makeInHousePreparations()
{
    ReportDescription d = queryReport(S("TfrmMZSF_MZYNZJ_TJ0000"), S("frmMZSF_MZYNZJ_TJ0000"), S("门诊院内制剂药品统计"),
                                      [](const ReportInputs& in, QHash<QString, QString>& binds) {
        // The period condition comes first because PreparationsFrom already ends in AND; later
        // conditions bring their own AND.
        QString where = bound(tables::HandIns::within(periodOf(in), S("C.FYRQ00"), S("C.FYSJ00"), S("zj")), binds);
        // Both a blank and "0", the value of the 全 部 entry below, mean no branch condition. The
        // bind is added only together with its placeholder.
        if (const QString branch = in.value(S("edYYJC00")).trimmed(); !branch.isEmpty() && branch != u"0") {
            where += S(" AND TRIM(E.YYID00) = :zj_yy");
            binds.insert(S("zj_yy"), branch);
        }
        // Each line is rounded before it is summed, so subtotals and total agree with the rows
        // they cover: two lines of 1.004 give 2.00, not 2.01.
        const QString amount = S("SUM(ROUND(A.YPZSL0 * A.LSDJ00, 2)) AS JE0000");
        // All three selects share this text and its binds, so they cover the same rows. The grand
        // total has no GROUP BY, so an empty period still yields that one row, with a null amount.
        const QString from = S(PreparationsFrom) + where;
        // The subtotal and total labels begin with a blank, so each comes before the lines it sums.
        return S("SELECT ZWXM00, BMMC00, JE0000 FROM (SELECT D.ZWXM00 AS ZWXM00, E.BMMC00 AS BMMC00, ") + amount + from +
               S(" GROUP BY D.ZWXM00, E.BMMC00 UNION ALL SELECT D.ZWXM00, ' 小计', ") + amount + from +
               S(" GROUP BY D.ZWXM00 UNION ALL SELECT ' 合计', NULL, ") + amount + from +
               S(") T ORDER BY CASE WHEN ZWXM00 = ' 合计' THEN 0 ELSE 1 END, ZWXM00, CASE WHEN BMMC00 = ' 小计' THEN 0 ELSE 1 END, BMMC00");
    });
    FilterDef branch = branchFilter();
    // The value "0" has to stay in step with the test in the query above; any other value would be
    // compared with YYID00 and find nothing.
    branch.entries = {{S("全 部"), S("0")}};
    branch.listSql = S("select YYJC00, YYID00 from XT_YYXX00");
    d.filters = {branch};
    d.columns = {{S("ZWXM00"), S("医生姓名"), 10}, {S("BMMC00"), S("科室名称"), 21}, {S("JE0000"), S("院内制剂"), 23}};
    d.periodLabel = S("发药时间");
    d.printCaption = S("打印(&P)");
    d.listPrint = ListPrint::PlainGrid;
    d.specialPrint = SpecialPrint::None;
    d.exportButton = false;
    d.columnChooser = false;
    d.title = [](const ReportInputs&) { return session::gHospitalShortName + S("门诊院内制剂药品统计"); };
    d.periodText = [](const ReportInputs& in) { return datedPeriod(in, "日期:"); };
    return d;
}

ReportDescription makeHealthCareFees()
{
    ReportDescription d = queryReport(S("TFrmMZSF_BJBRFYHZBB"), S("FrmMZSF_BJBRFYHZBB"), S("门诊保健费用汇总日报"),
                                      [](const ReportInputs& in, QHash<QString, QString>& binds) {
        const QString where = bound(tables::HandIns::within(periodOf(in), S("b.JZRQ00"), S("b.JZSJ00"), S("bj")), binds);
        // P holds one row per patient. K keeps the order: patients first, then the head count,
        // then the sum, whose labels sit in the name column. The count is cast to NUMERIC to match
        // the amounts it is stacked with. With no patients the count is 0 and the sum null.
        return S("WITH P AS (SELECT a.BRID00 AS BRID00, a.BRXM00 AS BRXM00, SUM(b.JJZFE0) AS HJJE00 FROM BM_BRXXB0 a JOIN SF_JZB000 b "
                 "ON b.BRID00 = a.BRID00 WHERE ") + where +
               S(" AND COALESCE(b.JJZFE0, 0) <> 0 GROUP BY a.BRID00, a.BRXM00) "
                 "SELECT BRID00, BRXM00, HJJE00 FROM (SELECT 0 AS K, BRID00, BRXM00, HJJE00 FROM P "
                 "UNION ALL SELECT 1, 1, '总人数', CAST(COUNT(*) AS NUMERIC) FROM P "
                 "UNION ALL SELECT 2, 1, '总金额', SUM(HJJE00) FROM P) T ORDER BY K, BRID00");
    });
    d.printCaption = S("打印列表(&P)");
    d.specialCaption = S("特殊打印(&T)");
    d.periodDisablesPrint = true;
    d.exportButton = false;
    d.columnChooser = false;
    d.title = [](const ReportInputs&) { return session::gHospitalShortName + S("门诊保健费用汇总日报表"); };
    return d;
}

// The numbered columns' captions from the invoice items, those in use only when `inUseOnly`.
std::function<QHash<QString, QString>(db::Connection&, qint64, const QHash<QString, QString>&)> invoiceCaptions(bool inUseOnly)
{
    // `inUseOnly` is captured by value because the lambda outlives this call. In the filtered
    // statement an item whose SYBZ00 is null counts as in use, since the null is read as '0'.
    return [inUseOnly](db::Connection& db, qint64, const QHash<QString, QString>&) {
        return numberedCaptions(db.query(inUseOnly ? S("SELECT BH0000, XMMC00 AS GHKSMC FROM BM_FPXM00 WHERE COALESCE(TRIM(SYBZ00), '0') <> '1'")
                                                   : S("SELECT BH0000, XMMC00 AS GHKSMC FROM BM_FPXM00")));
    };
}

ReportDescription makeCharityPatients()
{
    ReportDescription d;
    d.className = S("TfrmMZSF_MZCSSRBB");
    d.objectName = S("frmMZSF_MZCSSRBB");
    d.caption = S("慈善医院特困病人门诊医疗明细表");
    d.failureText = S("门诊慈善报表统计失败!");
    d.procedure = S("SP_SF_MZCSSR_BB0000");
    // The row number uses the same order as the final ORDER BY, so it runs 1, 2, 3 down the list.
    // BMBH00 holds the patient number here, and the left join keeps a row even when no patient
    // matches. CSYSK0 and BZ0000 are selected as blanks, so their columns carry no data.
    d.resultSql = S("SELECT ROW_NUMBER() OVER (ORDER BY A.BMBH00) AS XH0000, B.BRXM00, B.BRBLH0, ") + numbered("A", 1, 35) +
                  S(", A.XMHJ00, ' ' AS CSYSK0, ' ' AS BZ0000 FROM BM_YYSFTJ A LEFT JOIN BM_BRXXB0 B ON B.BRID00 = A.BMBH00 "
                    "WHERE A.ID0000 = :lvID0000 ORDER BY A.BMBH00");
    // Passing false also names items no longer in use, which a past period may still contain.
    d.readCaptions = invoiceCaptions(false);
    d.columns = {{S("XH0000"), S("序号"), 5, false, true}, {S("BRXM00"), S("病人姓名"), 10}, {S("BRBLH0"), S("门诊号"), 10},
                 {S("XMHJ00"), S("合计")}, {S("CSYSK0"), S("慈善会应收款")}, {S("BZ0000"), S("备注")}};
    d.periodLabel = S("操作日期");
    d.listLabel = S("门诊慈善病人统计结果列表:");
    d.printCaption = S("打印(&P)");
    d.specialCaption = S("特殊打印(&T)");
    d.listPrint = ListPrint::PlainGrid;
    d.periodDisablesPrint = true;
    d.exportButton = false;
    d.columnChooser = false;
    d.title = [](const ReportInputs&) { return session::gHospitalShortName + S("慈善医院特困病人门诊医疗明细表"); };
    d.listPeriodText = [](const ReportInputs& in) { return datedPeriod(in, "日期:"); };
    return d;
}

// Builds two reports that differ only in names, procedure and titles; a change below the first
// lines affects both.
ReportDescription makeGroupTwin(bool retired)
{
    ReportDescription d;
    d.className = retired ? S("TFrmZYSF_TJ_BYLXBRTJBR") : S("TFrmZYSF_TJ_BYWSZLTJBR");
    // Dropping the first letter turns the class name into the object name: TFrmZYSF_TJ_BYLXBRTJBR
    // gives FrmZYSF_TJ_BYLXBRTJBR.
    d.objectName = d.className.mid(1);
    d.caption = retired ? S("本院离休病人统计（按病人）") : S("本院外事诊疗病人统计（按病人）");
    d.failureText = retired ? S("本院离休病人统计（按病人）!") : d.caption + u'!';
    d.procedure = retired ? S("SP_SF_BRLXBRTJ") : S("SP_SF_BRWSZLTJ");
    // The variant is worked out from the database when it is called, not when the description is
    // built, because the accessor keeps the description for the life of the program. Procedure and
    // failure text are captured as copies, since `d` is local.
    d.variant = [procedure = d.procedure, failure = d.failureText](db::Connection& db, const ReportInputs&) {
        ReportVariant v;
        v.procedure = procedure;
        v.failureText = failure;
        // The doctor in charge shows only while any assignment is in force.
        const bool doctors = db.query(S("SELECT COUNT(1) AS NUM FROM SF_LXFZYS WHERE QYBZ00 = '1'")).first().integer(u"NUM") > 0;
        // Row 999999999 is the total and gets a label in place of a name; the descending order
        // puts it ahead of patients with smaller numbers. A patient with several doctors shows the
        // one with the lowest YGBH00. When `doctors` is false the result has no ZWXM00 field at
        // all.
        v.resultSql = S("SELECT CASE WHEN B.BMBH00 = 999999999 THEN '合  计' ELSE A.BRXM00 END AS BRXM00, ") +
                      (doctors ? S("(SELECT y.ZWXM00 FROM SF_LXFZYS f JOIN BM_YGBM00 y ON y.YGBH00 = f.YGBH00 WHERE f.BRID00 = B.BMBH00 "
                                   "ORDER BY f.YGBH00 LIMIT 1) AS ZWXM00, ")
                               : QString()) +
                      numbered("B", 1, 20) + S(", B.SFXM80, B.XMHJ00 FROM BM_YYSFTJ B LEFT JOIN BM_BRXXB0 A ON A.BRID00 = B.BMBH00 "
                                               "WHERE B.ID0000 = :lvID0000 ORDER BY B.BMBH00 DESC");
        return v;
    };
    d.readCaptions = invoiceCaptions(true);
    d.columns = {{S("BRXM00"), S("姓名"), 10}, {S("ZWXM00"), S("负责医生"), 10}, {S("XMHJ00"), S("合 计"), 15}};
    d.periodLabel = S("操作日期:");
    d.specialCaption = S("打印(&P)");
    d.listPrint = ListPrint::None;
    d.specialPrint = SpecialPrint::Sheet;
    d.periodDisablesPrint = true;
    d.exportButton = false;
    d.columnChooser = false;
    // Kept apart from the caption because the wording differs: one title has an added 门诊, the
    // other has plain instead of full-width brackets.
    const QString printTitle = retired ? S("门诊本院离休病人统计（按病人）") : S("本院外事诊疗病人统计(按病人)");
    d.title = [printTitle](const ReportInputs&) { return session::gHospitalShortName + printTitle; };
    return d;
}

ReportDescription makeStaffDependants()
{
    ReportDescription d;
    d.className = S("TfrmMZSF_ZGJSYL_TJ0000");
    d.objectName = S("frmMZSF_ZGJSYL_TJ0000");
    d.caption = S("职工家属医疗费统计");
    d.failureText = S("职工家属医疗费统计失败!");
    d.procedure = S("SP_SF_ZGJSFY_TJBB00");
    // The numbered items stop at 77 because SFXM78 to SFXM80 carry other figures here: self-paid
    // amount, amount charged and number of invoices. They are selected apart and have their own
    // captions below.
    d.resultSql = S("SELECT A.BMBH00, CASE WHEN A.BMBH00 = 9999999999 THEN ' 合计 ' ELSE B.BRXM00 END AS ZWXM00, ") + numbered("A", 1, 77) +
                  S(", A.XMHJ00, A.SFXM78, A.SFXM79, A.SFXM80 FROM BM_YYSFTJ A LEFT JOIN BM_BRXXB0 B ON B.BRID00 = A.BMBH00 "
                    "WHERE A.ID0000 = :lvID0000 ORDER BY ZWXM00");
    d.columns = {{S("BMBH00"), {}, 0, true},         {S("ZWXM00"), S("姓名"), 10},      {S("XMHJ00"), S("合计")},
                 {S("SFXM78"), S("自付金额")}, {S("SFXM79"), S("实际记账")}, {S("SFXM80"), S("发票张数")}};
    FilterDef cashier = staffFilter();
    // This choice has no parameter of its own; extraParams reads it under the name ckFPXM and
    // sends it as AS_XXLB00.
    FilterDef spread;
    spread.kind = FilterKind::Radio;
    spread.objectName = S("ckFPXM");
    spread.entries = {{S("按票据项目(&F)"), S("0")}, {S("按核算项目(&S)"), S("1")}};
    spread.entryNames = {S("ckFPXM"), S("ckHSXM00")};
    // The list yields one text per item, name followed by number in brackets. readCaptions
    // rebuilds exactly this form to find the item again, so the two must change together.
    FilterDef item = listFilter(S("edHSXM00"), QString(), QString(), S(" "), QString(),
                                S("select TRIM(XMMC00) || '(' || TRIM(BH0000) || ')' from BM_PARAMS order by BH0000"));
    item.visible = false;
    d.filters = {cashier, spread, item};
    d.extraParams = [](const ReportInputs& in, QHash<QString, QString>& p) {
        // Item and cashier go by their shown texts, not their values. A blank item is sent as 所有项目
        // and a blank cashier as 0. readCaptions looks up the same parameter names, so renaming
        // one here breaks the captions.
        const QString itemText = in.text(S("edHSXM00")), who = in.text(S("edCZY000"));
        p.insert(S("AS_HSXMMC"), itemText.trimmed().isEmpty() ? S("所有项目") : itemText);
        p.insert(S("AS_CZYXM0"), who.trimmed().isEmpty() ? S("0") : who);
        p.insert(S("AS_XXLB00"), in.value(S("ckFPXM")) == u"1" ? S("1") : S("0"));
    };
    // By accounting item, only the chosen item and the items below it keep their captions.
    d.readCaptions = [](db::Connection& db, qint64, const QHash<QString, QString>& inputs) {
        // Anything but "1" means invoice items, matching the fallback to "0" in extraParams.
        if (inputs.value(S("AS_XXLB00")) != u"1")
            return numberedCaptions(db.query(S("SELECT BH0000, XMMC00 AS GHKSMC FROM BM_FPXM00")));
        // Both a blank and 所有项目 stand for no choice, and then every accounting item is captioned.
        const QString chosen = inputs.value(S("AS_HSXMMC")).trimmed();
        if (chosen.isEmpty() || chosen == u"所有项目")
            return numberedCaptions(db.query(S("SELECT XLH000 AS BH0000, XMMC00 AS GHKSMC FROM BM_PARAMS")));
        // The subquery turns the chosen text back into its number and uses it as a prefix. For
        // "检查(02)" the pattern is 02%, which keeps 02 and 0201 but not 03. A text that matches no
        // item gives a null pattern and so no captions. The captions are keyed by XLH000, not by
        // the number used for the prefix.
        return numberedCaptions(db.query(S("SELECT XLH000 AS BH0000, XMMC00 AS GHKSMC FROM BM_PARAMS WHERE BH0000 LIKE "
                                           "(SELECT TRIM(BH0000) || '%' FROM BM_PARAMS WHERE TRIM(XMMC00) || '(' || TRIM(BH0000) || ')' = :t "
                                           "LIMIT 1)"),
                                         {{S("t"), chosen}}));
    };
    d.periodLabel = S("操作日期");
    d.printCaption = S("打印(&P)");
    d.specialCaption = S("特殊打印(&T)");
    d.listPrint = ListPrint::PlainGrid;
    d.exportButton = false;
    d.columnChooser = false;
    d.title = [](const ReportInputs&) { return session::gHospitalShortName + S("职工家属医疗费统计"); };
    return d;
}

ReportDescription makeDepositAudit()
{
    ReportDescription d;
    d.className = S("TfrmMZSF_YJJSK_TJ0000");
    d.objectName = S("frmMZSF_YJJSK_TJ0000");
    d.caption = S("门诊预交金审核表");
    d.failureText = S("门诊预交审核表统计失败!");
    d.procedure = S("SP_SF_SRSK00_BB0000");
    // This statistic leaves its rows in BM_XMTJ00, as item and amount, so the scratch table is
    // named here and the prefix for numbered columns is cleared.
    d.scratchTables = {S("BM_XMTJ00")};
    d.numberedPrefix.clear();
    d.resultSql = S("SELECT XMMC00, XMJE00 FROM BM_XMTJ00 WHERE ID0000 = :lvID0000 ORDER BY XMBH00");
    d.columns = {{S("XMMC00"), S("项目"), 20}, {S("XMJE00"), S("金额"), 14}};
    // Only the two dates go to the statistic.
    d.extraParams = [](const ReportInputs&, QHash<QString, QString>& p) {
        // The removal has an effect only if the period's parameters are already in the map when
        // extraParams runs.
        p.remove(S("AS_KSSJ00"));
        p.remove(S("AS_JSSJ00"));
    };
    d.periodTimes = false;
    d.listLabel = S("统计查询结果:");
    d.printCaption = S("打印列表(&P)");
    d.specialCaption = S("特殊打印(&T)");
    d.gridFilter = true;
    d.exportButton = false;
    d.columnChooser = false;
    d.title = [](const ReportInputs&) { return session::gHospitalShortName + S("门诊") + S("门诊预交审核表统计"); };
    d.listPeriodText = [](const ReportInputs& in) { return dayLine("统计时间:", in); };
    d.specialPeriodText = [](const ReportInputs& in) { return dayLine("统计时间:", in, "  至 "); };
    return d;
}

// The settlement query's filter description: the operator, then the fee class's part.
QString settlementFilterText(const ReportInputs& in)
{
    // The result is built from shown texts, while the values decide which parts appear. Operator
    // 001 with centre 市医保 and class 在职 gives "001  市医保  在职".
    QString text = in.text(S("edCZY000")).trimmed();
    const QString feeClass = in.value(S("edBRFB")).trimmed();
    // Fee class 1 gets a fixed label, and any centre or patient class is ignored.
    if (feeClass == u"1")
        return text + S("  自费");
    if (feeClass.isEmpty())
        return text;
    // Without a centre the fee class's own text is used instead, and the patient class is not
    // mentioned.
    const QString centre = in.text(S("edYBZXMC")).trimmed(), patientClass = in.text(S("edYBBRLB")).trimmed();
    if (in.value(S("edYBZXMC")).trimmed().isEmpty())
        return text + S("  ") + in.text(S("edBRFB")).trimmed();
    text += S("  ") + centre;
    // A patient class with the same text as the centre is left out, so the name is not printed
    // twice.
    if (!in.value(S("edYBBRLB")).trimmed().isEmpty() && patientClass != centre)
        text += S("  ") + patientClass;
    return text;
}

ReportDescription makeSettlementQuery()
{
    ReportDescription d = queryReport(S("TfrmMZSF_BRJSCX"), S("frmMZSF_BRJSCX"), S("门诊病人结算查询"),
                                      [](const ReportInputs& in, QHash<QString, QString>& binds) {
        QString sql = S("SELECT PJXH00, GHH000, YBKH00, XM0000, BRXB00, HJJE00, ZFJE00, GRZHZF, TCJJZF, SBGRZH, SBTCJJ, JZJE00, NLNJE0, "
                        "YPHJJE, JCHJJE, CZYXM0, JZYSXM, YBDJH0, JZRQSJ, YBMC00, ZDMC00, JZDH00 FROM VW_SF_MZJSCX WHERE ") +
                      bound(tables::HandIns::within(periodOf(in), S("JZRQ00"), S("JZSJ00"), S("js")), binds);
        // Adds a condition and its bind in one step, so a placeholder is never left without a
        // value. It captures by reference and must not outlive this call.
        const auto exact = [&](const char* condition, const char* name, const QString& value) {
            sql += S(" AND ") + S(condition);
            binds.insert(S(name), value);
        };
        // The operator is matched by shown name, the three filters after it by their values.
        if (const QString who = in.text(S("edCZY000")).trimmed(); !who.isEmpty())
            exact("CZYXM0 = :czy", "czy", who);
        // The binds are texts, so the value is cast to compare with the numeric FBBH00; a value
        // that is not a number would make the query fail.
        if (const QString feeClass = in.value(S("edBRFB")).trimmed(); !feeClass.isEmpty())
            exact("FBBH00 = CAST(:fb AS INTEGER)", "fb", feeClass);
        if (const QString centre = in.value(S("edYBZXMC")).trimmed(); !centre.isEmpty())
            exact("TRIM(YBLB00) = :lb", "lb", centre);
        if (const QString patientClass = in.value(S("edYBBRLB")).trimmed(); !patientClass.isEmpty())
            exact("TRIM(YBBRLB) = :brlb", "brlb", patientClass);
        // JZDH00 comes last to give settlements of the same second a fixed order.
        return sql + S(" ORDER BY JZRQ00, JZSJ00, JZDH00");
    });
    FilterDef feeClass = listFilter(S("edBRFB"), S("病人费别"), QString(), QString(), QString(),
                                    S("select TRIM(FBMC00), TRIM(CAST(FBBH00 AS TEXT)) from BM_BRFBB0 order by FBBH00"));
    feeClass.initial = 1;
    // This filter and the next get no list statement here, so the description itself supplies no
    // entries; their values narrow the query as soon as they are set.
    FilterDef centre = listFilter(S("edYBZXMC"), S("医保中心名称"), QString(), QString(), QString(), QString());
    FilterDef patientClass = listFilter(S("edYBBRLB"), S("病人类别"), QString(), QString(), QString(), QString());
    FilterDef who = staffFilter();
    who.label = S("操作员");
    // The query above does not read this box, so ticking it changes no rows, and it is not
    // watched.
    FilterDef invoiceItems;
    invoiceItems.kind = FilterKind::Check;
    invoiceItems.objectName = S("CheckBox1");
    invoiceItems.label = S("显示发票明细");
    invoiceItems.entries = {{QString(), S("0")}, {QString(), S("1")}};
    invoiceItems.watched = false;
    d.filters = {who, feeClass, centre, patientClass, invoiceItems};
    // JZDH00 has no caption and no width but stays in the result: it is the key by which
    // settlementInvoiceItems finds a settlement's items.
    d.columns = {{S("PJXH00"), S("票据号")},       {S("GHH000"), S("挂号号")},      {S("YBKH00"), S("医保卡号")},   {S("XM0000"), S("病人姓名")},
                 {S("BRXB00"), S("性别")},         {S("HJJE00"), S("结算金额")},    {S("ZFJE00"), S("自付")},       {S("GRZHZF"), S("个人帐户")},
                 {S("TCJJZF"), S("统筹基金")},     {S("SBGRZH"), S("商保帐户")},    {S("SBTCJJ"), S("商保基金")},   {S("JZJE00"), S("记帐")},
                 {S("NLNJE0"), S("目录内费用")},   {S("YPHJJE"), S("药品合计")},    {S("JCHJJE"), S("检查合计")},   {S("CZYXM0"), S("操作员")},
                 {S("JZYSXM"), S("就诊医生")},     {S("YBDJH0"), S("医保流水号")},  {S("JZRQSJ"), S("结算时间")},   {S("YBMC00"), S("医保中心名称")},
                 {S("ZDMC00"), S("诊断名称")},     {S("JZDH00"), {}, 0, true}};
    d.footerTextField = S("XM0000");
    d.footerText = S("合计：");
    // Only these amounts are totalled; the in-catalogue, drug and examination amounts get no
    // footer sum.
    d.footerSums = {S("HJJE00"), S("ZFJE00"), S("GRZHZF"), S("TCJJZF"), S("SBGRZH"), S("SBTCJJ"), S("JZJE00")};
    d.footerCountField = S("GHH000");
    d.periodLabel = S("结算日期");
    d.period = PeriodDefault::WholeDay;
    d.titleSort = true;
    d.queryCaption = S("查询(&U)");
    d.printCaption = S("打印(&P)");
    d.specialCaption = S("特殊打印(&T)");
    d.gridFilter = true;
    d.exportButton = false;
    d.title = [](const ReportInputs&) { return session::gHospitalShortName + S("门诊病人结算情况表"); };
    d.periodText = [](const ReportInputs& in) {
        return S("结算时间:") + in.fromDate.toString(S("yyyy-MM-dd")) + u' ' + in.fromTime.toString(S("HH:mm:ss")) + S("至") +
               in.toDate.toString(S("yyyy-MM-dd")) + u' ' + in.toTime.toString(S("HH:mm:ss")) + settlementFilterText(in);
    };
    return d;
}

ReportDescription makeSettledFeeReport()
{
    ReportDescription d;
    d.className = S("TfrmZYSF_BB_JSBRFY");
    d.objectName = S("frmZYSF_BB_JSBRFY");
    d.caption = S("病人结算费用报表");
    d.failureText = S("门诊病人结算费用统计失败!");
    d.procedure = S("SP_SF_JSBRFY_BB0000");
    // The BZSM columns carry registration number, name and certificate number. The CASE puts the
    // total row, 9999999999, after all patients, whatever its BZSM01 holds. SFXM96 to SFXM99 are a
    // ratio and amounts, not items, so they are selected apart from the numbered ones.
    d.resultSql = S("SELECT BMBH00, BZSM01 AS GHH000, BZSM02 AS XM0000, BZSM03 AS BRGFZH, XMHJ00, ") + numbered("A", 1, 80) +
                  S(", A.SFXM96, A.SFXM97, A.SFXM98, A.SFXM99 FROM BM_YYSFTJ A WHERE A.ID0000 = :lvID0000 "
                    "ORDER BY CASE WHEN A.BMBH00 = 9999999999 THEN 1 ELSE 0 END, A.BZSM01");
    d.columns = {{S("BMBH00"), {}, 0, true},      {S("GHH000"), S("挂号号"), 10},  {S("XM0000"), S("姓名"), 8},
                 {S("BRGFZH"), S("公费证号"), 8}, {S("XMHJ00"), S("合计")},        {S("SFXM96"), S("药品比例")},
                 {S("SFXM97"), S("自付金额")},    {S("SFXM98"), S("记帐金额")},    {S("SFXM99"), S("公费金额")}};
    // The list selects only the name, so AS_KSMC00 works with department names, not numbers.
    FilterDef dept;
    dept.kind = FilterKind::TypedList;
    dept.objectName = S("edBQMC00");
    dept.label = S("挂号科室");
    dept.parameter = S("AS_KSMC00");
    dept.entries = {{QString(), QString()}};
    dept.listSql = S("select TRIM(BMMC00) from vw_sf_mzghks where BMXZ00 in ('1','5') order by bh0000");
    dept.blankText = S("所有科室");
    FilterDef patientClass = listFilter(S("EX_BRLB"), S("病人类别："), S("AS_BRLB00"), S("所有病人"), S("-1"),
                                        S("select YBMC00, YBLB00 from IC_YBBRLB"));
    FilterDef who = staffFilter();
    who.label = S("操作员:");
    FilterDef spread;
    spread.kind = FilterKind::Radio;
    spread.objectName = S("rbFPXM");
    spread.parameter = S("AS_XXLB00");
    spread.entries = {{S("按票据项目显示(&F)"), S("0")}, {S("按核算项目显示(&H)"), S("1")}};
    spread.entryNames = {S("rbFPXM"), S("ckHSXM")};
    // Hidden at first, as the level matters only for the spread by accounting items.
    FilterDef level;
    level.objectName = S("ExpandComboBox1");
    level.label = S("特定核算项目:");
    level.parameter = S("AS_HSXMLB");
    level.entries = {{S("一级核算项目"), S("1")}, {S("二级核算项目"), S("2")}};
    level.visible = false;
    d.filters = {dept, patientClass, who, spread, level};
    // The operator's shown name is added here because staffFilter is given no parameter. With
    // invoice items the level is forced to 1, so a 2 left in the hidden list does not reach the
    // procedure.
    d.extraParams = [](const ReportInputs& in, QHash<QString, QString>& p) {
        p.insert(S("AS_CZYXM0"), in.text(S("edCZY000")).trimmed());
        if (in.value(S("rbFPXM")) != u"1")
            p.insert(S("AS_HSXMLB"), S("1"));
    };
    // Accounting captions depend on the level and on the batch of this run, hence the lvID0000
    // bind; invoice captions are the same for each run.
    d.readCaptions = [](db::Connection& db, qint64 batch, const QHash<QString, QString>& inputs) {
        if (inputs.value(S("AS_XXLB00")) == u"1")
            return numberedCaptions(db.query(accountingItemCaptionSql(inputs.value(S("AS_HSXMLB"))), {{S("lvID0000"), batch}}));
        return numberedCaptions(db.query(S("SELECT BH0000, XMMC00 AS GHKSMC FROM BM_FPXM00")));
    };
    d.periodLabel = S("结算日期");
    d.printCaption = S("打印(&P)");
    d.specialCaption = S("特殊打印(&T)");
    d.periodDisablesPrint = true;
    d.exportButton = false;
    d.gridFilter = true;
    d.titleSort = true;
    d.titleSuffix = [](const ReportInputs& in) { return in.text(S("edCZY000")).trimmed(); };
    d.title = [](const ReportInputs& in) {
        return session::gHospitalShortName + S("病人结算费用报表") + in.text(S("EX_BRLB")) + in.suffix;
    };
    // Leaves out the suffix that the list's title appends.
    d.specialTitle = [](const ReportInputs& in) { return session::gHospitalShortName + S("病人结算费用报表") + in.text(S("EX_BRLB")); };
    d.periodText = [](const ReportInputs& in) { return datedPeriod(in, "结算时间:"); };
    return d;
}

ReportDescription makeFeeControl()
{
    ReportDescription d;
    d.className = S("TFrmMZSF_YLFYKZQK");
    d.objectName = S("FrmMZSF_YLFYKZQK");
    d.caption = S("门诊住院医疗费用控制情况");
    d.failureText = S("门诊住院医疗费用控制情况查询失败!!!");
    d.procedure = S("SP_SF_YLFYKZQK");
    d.numberedPrefix.clear();
    // General columns are given report names: SJYSXM holds the unit, SFXM01 the period's figure
    // and SFXM02 the accumulated one. Rows with a negative BMBH00 are not shown.
    d.resultSql = S("SELECT BMBH00 AS XH0000, BMMC00 AS MC0000, SJYSXM AS DW0000, SFXM01 AS BYHJ00, SFXM02 AS BNLJ00 FROM BM_YYSFTJ "
                    "WHERE ID0000 = :lvID0000 AND BMBH00 >= 0 ORDER BY BMBH00");
    FilterDef branch = branchFilter(S("edYYJC00"), S("as_YYID00"));
    branch.label = S("医 院 简 称:");
    branch.entries = {{S("全 部"), S("0")}};
    FilterDef mode;
    mode.kind = FilterKind::Radio;
    // Both buttons share this name, so the choice is read as RBMonth even when by day is selected:
    // "0" is by month, "1" by day.
    mode.objectName = S("RBMonth");
    mode.parameter = S("as_TJFS00");
    mode.entries = {{S("按月统计"), S("0")}, {S("按日统计"), S("1")}};
    mode.entryNames = {S("RBMonth"), S("RBday")};
    d.filters = {branch, mode};
    // The period has no times here, so the two time parameters are taken out again.
    d.extraParams = [](const ReportInputs&, QHash<QString, QString>& p) {
        p.remove(S("AS_KSSJ00"));
        p.remove(S("AS_JSSJ00"));
    };
    d.columns = {{S("XH0000"), S("序号"), 10, false, true}, {S("MC0000"), S("项目名称"), 40}, {S("DW0000"), S("单位"), 10},
                 {S("BYHJ00"), S("本月数"), 15},         {S("BNLJ00"), S("本年累计"), 15}};
    // The same two fields mean month and year when counted by month, but day and month when
    // counted by day, so their captions follow the choice. Columns are found by field, so their
    // order does not matter.
    d.adjustColumns = [](const ReportInputs& in, const StatisticResult&, std::vector<ResultColumn>& columns) {
        const bool byDay = in.value(S("RBMonth")) == u"1";
        for (ResultColumn& c : columns) {
            if (c.field == u"BYHJ00")
                c.caption = byDay ? S("本日数") : S("本月数");
            if (c.field == u"BNLJ00")
                c.caption = byDay ? S("本月累计") : S("本年累计");
        }
    };
    d.periodLabel = S("查询日期范围:");
    d.periodTimes = false;
    d.listPrint = ListPrint::None;
    d.specialCaption = S("特殊打印(&T)");
    d.exportButton = false;
    d.columnChooser = false;
    d.title = [](const ReportInputs& in) {
        return session::gHospitalShortName + (in.value(S("RBMonth")) == u"1" ? S("门诊住院医疗费用控制情况(按日统计)")
                                                                             : S("门诊住院医疗费用控制情况(按月统计)"));
    };
    return d;
}

} // namespace

// The static local is built on the first call, once even with several threads, and later calls
// return the same object. Whatever can change while the program runs, such as the hospital name,
// must therefore be read inside a lambda and not in the maker.
#define HIS_REPORT(name, maker)                    \
    const ReportDescription& name()                \
    {                                              \
        static const ReportDescription d = maker; \
        return d;                                  \
    }
HIS_REPORT(inHousePreparations, makeInHousePreparations())
HIS_REPORT(healthCareFees, makeHealthCareFees())
HIS_REPORT(charityPatients, makeCharityPatients())
HIS_REPORT(retiredCadres, makeGroupTwin(true))
HIS_REPORT(foreignAffairs, makeGroupTwin(false))
HIS_REPORT(staffDependants, makeStaffDependants())
HIS_REPORT(depositAudit, makeDepositAudit())
HIS_REPORT(settlementQuery, makeSettlementQuery())
HIS_REPORT(settledFeeReport, makeSettledFeeReport())
HIS_REPORT(feeControl, makeFeeControl())
#undef HIS_REPORT

std::optional<std::vector<InvoiceItemCell>> settlementInvoiceItems(db::Connection& db, qint64 settlementNo)
{
    // No settlement number gives nullopt, which differs from a settlement without items, whose
    // result is an empty vector.
    if (settlementNo == 0)
        return std::nullopt;
    std::vector<InvoiceItemCell> cells;
    int n = 0;
    for (const db::Row& r : db.query(S("SELECT XMMC00, XMJE00 FROM SF_JZMX00 WHERE JZDH00 = :jz ORDER BY XMBH00"), {{S("jz"), settlementNo}})) {
        // Stops after 24 items, which fill six rows of four; further ones are dropped.
        if (n >= 24)
            break;
        // Rows count from 1 and columns from 0: the first item goes to row 1, column 0, the sixth
        // (n = 5) to row 2, column 1, and the last possible one to row 6, column 3.
        cells.push_back({n / 4 + 1, n % 4, r.str(u"XMMC00"), r.money(u"XMJE00").toString(2)});
        ++n;
    }
    return cells;
}

QString settledPatientCount(const StatisticResult& result)
{
    // One row is the total and not a patient, so five rows give 4. The size is made signed before
    // the subtraction, and an empty result gives 0 rather than -1.
    return S("合计人数:") + QString::number(std::max<qsizetype>(0, qsizetype(result.rows.size()) - 1)) + S("人");
}

FeeControlLines FeeControlLines::fromResult(const db::ResultSet& rows)
{
    FeeControlLines l;
    for (const db::Row& r : rows) {
        const int no = int(r.integer(u"XH0000"));
        // A null amount stays empty instead of becoming zero, so the two can still be told apart.
        l.period[no] = r.isNull(u"BYHJ00") ? std::nullopt : std::optional(r.money(u"BYHJ00"));
        l.accumulated[no] = r.isNull(u"BNLJ00") ? std::nullopt : std::optional(r.money(u"BNLJ00"));
    }
    l.base1Period = l.period[1].value_or(Money());
    l.base1Accumulated = l.accumulated[1].value_or(Money());
    l.base17Period = l.period[17].value_or(Money());
    l.base17Accumulated = l.accumulated[17].value_or(Money());
    return l;
}

namespace {

// One column's recomputation; a line the result lacks counts as zero.
void recomputeColumn(std::map<int, std::optional<Money>>& v, Money base1, Money base17)
{
    // Checks for the line first, so that reading a missing one does not add it to the map.
    const auto at = [&v](int n) { return v.count(n) ? v[n].value_or(Money()) : Money(); };
    v[1] = base1 + at(3) + at(4);
    v[17] = base17 + at(19);
    v[12] = tables::moneyRatio(at(1) + at(6) + at(8) + at(9), at(10));
    v[15] = tables::moneyRatio(at(1) - at(3) - at(4) - at(5) + at(6) - at(7) + at(8) + at(9), at(10) - at(11));
    v[26] = tables::moneyRatio(at(17) + at(21) + at(23), at(24));
    v[29] = tables::moneyRatio(at(17) - at(19) - at(20) + at(21) - at(22) + at(23), at(24) - at(25));
    // Only ratios that have a value are rounded; an empty one stays empty.
    for (const int n : {12, 15, 26, 29})
        if (v[n])
            v[n] = v[n]->rounded(2);
}

} // namespace

// The two columns are worked out separately, each from its own base, so fromResult must have set
// the bases first. Call it again after an entry line changes.
void FeeControlLines::recompute()
{
    recomputeColumn(period, base1Period, base17Period);
    recomputeColumn(accumulated, base1Accumulated, base17Accumulated);
}

bool feeControlEntryLine(int line)
{
    return line == 3 || line == 4 || line == 8 || line == 9 || line == 19 || line == 23;
}

// Shares no line with feeControlEntryLine, so a line is never both typed in and computed.
bool feeControlComputedLine(int line)
{
    return line == 12 || line == 13 || line == 15 || (line >= 26 && line <= 29);
}

std::pair<QDate, QDate> feeControlPeriod(const QDate& today, bool byDay)
{
    if (byDay)
        return {today, today};
    // By month means the whole previous month. Starting from the first day avoids trouble with
    // month lengths: 2024-03-31 gives 2024-02-01 to 2024-02-29, and a day in January gives
    // December of the year before.
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
    return {first, first.addDays(first.daysInMonth() - 1)};
}

} // namespace his::reports
