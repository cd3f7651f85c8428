#include "InsuredSettlementReport.h"

#include "StatisticRun.h"
#include "platform/core/Text.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "platform/db/Connection.h"

#include <algorithm>
#include <set>

namespace his::reports {

namespace {

QString numbered(const char* prefix, int from, int to, const char* form)
{
    QString sql;
    for (int i = from; i <= to; ++i) {
        const QString name = QLatin1String(prefix) + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        sql += QString::fromLatin1(form).replace(QLatin1String("%1"), name);
    }
    return sql;
}

// The total as the parameter wants it, summed or of one row: a fixed fragment either way.
QString totalOf(const SettlementReportOptions& o, bool summed)
{
    const QString row = o.grossTotal ? S("A.XMHJ00") : S("COALESCE(A.XMHJ00, 0) - COALESCE(A.GHKS06, 0) - COALESCE(A.GHKS07, 0)");
    return summed ? S("SUM(") + row + u')' : row;
}

// The payment parts summed, the total, the drug and medical fees and the account payments.
QString sums(const SettlementReportOptions& o)
{
    return numbered("GHKS", 3, 9, ", SUM(A.%1) AS %1") + S(", ") + totalOf(o, true)
           + S(" AS XMHJ00, COALESCE(SUM(A.GHKS10), 0) AS GHKS10, COALESCE(SUM(A.XMHJ00), 0) - COALESCE(SUM(A.GHKS10), 0) AS GHKS11")
           + numbered("GHKS", 12, 16, ", SUM(A.%1) AS %1") + S(", SUM(A.GHKS51) AS GHKS51, SUM(A.GHKS52) AS GHKS52");
}

ReportDescription baseDescription()
{
    ReportDescription d;
    d.className = S("TfrmZYSF_YBBRJS_RBB000");
    d.objectName = S("frmZYSF_YBBRJS_RBB000");
    d.caption = S("医保病人结算报表");
    d.failureText = S("门诊医保病人结算报表统计失败!");
    d.numberedPrefix.clear();
    // The closed days' settlements carry their departments and items in the day sums.
    d.daySumProcedure = S("SP_SF_SRRHZ0_ADD000");
    return d;
}

} // namespace

FilterDef operatorFilter()
{
    FilterDef f;
    f.kind = FilterKind::TypedList;
    f.objectName = S("edCZY000");
    f.label = S("操作员");
    f.listSql = S("SELECT ZWXM00 FROM VW_SF_YGBM00 ORDER BY YGBH00");
    f.initial = -1;
    return f;
}

SettlementReportOptions SettlementReportOptions::fromParameters()
{
    SettlementReportOptions o;
    o.grossTotal = session::gParamGrzfsfbhsb.trimmed() == u"Y";
    o.byDoctor = session::gParamYbjsrbbzjys == u"Y";
    o.withDepartment = session::parameterValue(S("SF_YBJSRBBGHKS"), S("N")).trimmed() == u"Y";
    o.itemColumns = session::parameterValue(S("SF_YBJSBBXSFPMX"), S("N")).trimmed() == u"Y";
    o.patientItemColumns = session::parameterValue(S("SF_YBJSBBBRXXXSFPMX"), S("N")).trimmed() == u"Y";
    o.perSettlement = session::gParamYbjsrbbzjys == u"M";
    return o;
}

QString settlementPagesSql(const SettlementReportOptions& o)
{
    // The batch keeps its keys in amount columns: compared as integers, they join on plain hashes.
    const QString from = S(" from  BM_GHKSTJ A LEFT JOIN BM_YGBM00 C ON C.YGBH00 = CAST(A.GHKS02 AS BIGINT) ");
    const QString patients = S("LEFT JOIN BM_BRXXB0 B ON B.BRID00 = CAST(A.GHKS01 AS BIGINT) LEFT JOIN BM_BMBM00 D ON D.BMBH00 = CAST(A.GHKS98 AS BIGINT) ");
    const QString where = S(" where A.ID0000 = :lvID0000 ");
    const auto blank = [](const char* field) { return S("CASE WHEN TRIM(A.GHRQ00) = '合计' THEN '' ELSE ") + S(field) + S(" END"); };
    // The invoice items only where a page shows them: a month's patients are many rows, and
    // every column read is converted for each of them.
    const bool withItems = o.itemColumns || o.patientItemColumns;
    const QString items = withItems ? numbered("GHKS", 17, 37, ", SUM(A.%1) AS %1") : QString();
    // PostgreSQL types a union's columns branch by branch: the first one names the numbers' type.
    const QString noItems = withItems ? numbered("GHKS", 17, 37, ", CAST(NULL AS NUMERIC) AS %1") : QString();
    const QString department = o.withDepartment ? S("D.BMMC00") : S("''");
    const QString date = o.byDoctor ? S("A.GHKS99") : S("NULL");
    QString sql = S("select 0 AS PAGE, A.GHRQ00, A.BEIZHU AS FZXMC0, C.ZWXM00, NULL AS BRBLH0, NULL AS YBKH00, NULL AS BRXM00, "
                    "NULL AS BRXB00, NULL AS BRZTQK, NULL AS TYDWMC, NULL AS BMMC00, CAST(NULL AS NUMERIC) AS GHKS99")
                  + sums(o) + S(", CAST(NULL AS NUMERIC) AS YBFY00") + noItems + from + where
                  + S(" and A.XMHJ00 <> 0 group by A.GHRQ00, C.ZWXM00, A.BEIZHU");
    sql += S(" union all select 1, A.GHRQ00, A.BEIZHU, ") + blank("C.ZWXM00") + S(", ") + blank("B.BRBLH0") + S(", B.YBKH00, ")
           + blank("B.BRXM00") + S(", ") + blank("B.BRXB00") + S(", B.BRZTQK, B.TYDWMC, ") + department + S(", ") + date + sums(o)
           + S(", NULL") + items + from + patients + where
           + S(" group by A.GHRQ00, B.BRBLH0, B.YBKH00, B.BRXM00, B.BRXB00, C.ZWXM00, B.BRZTQK, B.TYDWMC, A.BEIZHU")
           + (o.withDepartment ? S(", D.BMMC00") : QString()) + (o.byDoctor ? S(", A.GHKS99") : QString());
    sql += S(" union all select 2, A.GHRQ00, A.BEIZHU, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL") + sums(o) + S(", ")
           + totalOf(o, true) + S(" - COALESCE(SUM(A.GHKS03), 0)") + noItems + from + where + S(" group by A.GHRQ00, A.BEIZHU");
    sql += S(" union all select 3, A.GHRQ00, A.BEIZHU, NULL, ") + blank("B.BRBLH0") + S(", B.YBKH00, ") + blank("B.BRXM00") + S(", ")
           + blank("B.BRXB00") + S(", NULL, NULL, ") + department + S(", NULL") + sums(o) + S(", NULL") + items + from + patients + where
           + S(" group by A.GHRQ00, B.BRBLH0, B.YBKH00, B.BRXM00, B.BRXB00, A.BEIZHU") + (o.withDepartment ? S(", D.BMMC00") : QString());
    // The total row last on each page, whatever the collation makes of the names.
    return S("select * from (") + sql
           + S(") u order by u.PAGE, CASE WHEN TRIM(u.GHRQ00) = '合计' THEN 1 ELSE 0 END, u.GHRQ00, u.FZXMC0, u.ZWXM00, u.BRBLH0, u.GHKS99");
}

QString settlementListSql(const SettlementReportOptions& o)
{
    const QString parts = numbered("GHKS", 3, 9, ", A.%1") + S(", ") + totalOf(o, false)
                          + S(" AS XMHJ00, COALESCE(A.GHKS10, 0) AS GHKS10, COALESCE(A.XMHJ00, 0) - COALESCE(A.GHKS10, 0) AS GHKS11")
                          + numbered("GHKS", 12, 16, ", A.%1") + S(", A.GHKS51, A.GHKS52");
    QString sql = S("select 5 AS PAGE, A.GHRQ00, A.BEIZHU AS FZXMC0, B.BRBLH0, B.YBKH00, CAST(A.GHKS99 AS BIGINT) AS JZDH00, B.BRID00, B.BRXM00, "
                    "(select MIN(BB.MC0000) from SF_JZB000 J, BM_TSBZB0 BB where J.JZDH00 = A.GHKS99 and BB.BH0000 = COALESCE((select "
                    "MIN(AA.TSBZBH) from XT_YBTSBZ AA where AA.BRID00 = B.BRID00 and AA.JZDH00 = A.GHKS99), NULLIF(TRIM(J.TSBZBH), ''))) "
                    "AS TSBZMC")
                  + parts + S(", NULL AS GHKS53, NULL AS GHKS54, NULL AS GHKS55, NULL AS GHKS56, A.GHKS98")
                  + numbered("GHKS", 21, 49, ", A.%1")
                  + S(", NULL AS ZWXM00, NULL AS BRXB00, NULL AS BRZTQK, NULL AS TYDWMC, NULL AS BMMC00, CAST(NULL AS NUMERIC) AS GHKS99")
                  + S(" from  BM_GHKSTJ A LEFT JOIN BM_BRXXB0 B ON A.GHKS01 = B.BRID00 JOIN IC_YBBRLB D ON B.YBLB00 = D.YBLB00 AND "
                      "B.FBBH00 = D.FBBH00 where A.ID0000 = :lvID0000 and A.XMHJ00 <> 0 and A.DYID00 = 1");
    sql += S(" union all select 7, A.GHRQ00, A.BEIZHU, NULL, NULL, NULL, NULL, NULL, NULL") + numbered("GHKS", 3, 9, ", A.%1")
           + S(", A.XMHJ00, A.GHKS10, NULL") + numbered("GHKS", 12, 16, ", A.%1") + S(", A.GHKS51, A.GHKS52, A.GHKS53, A.GHKS54, A.GHKS55, "
                                                                                     "A.GHKS56, A.GHKS98")
           + numbered("GHKS", 21, 49, ", NULL") + S(", NULL, NULL, NULL, NULL, NULL, NULL")
           + S(" from  BM_GHKSTJ A where A.ID0000 = :lvID0000 and A.DYID00 = 2");
    if (o.perSettlement) {
        // The details by settlement: its number first, then the detail page's columns, the
        // registration department always.
        const auto blank = [](const char* field) { return S("CASE WHEN TRIM(A.GHRQ00) = '合计' THEN '' ELSE ") + S(field) + S(" END"); };
        sql += S(" union all select 1, A.GHRQ00, A.BEIZHU, ") + blank("B.BRBLH0") + S(", B.YBKH00, NULL, NULL, ") + blank("B.BRXM00")
               + S(", NULL") + sums(o) + S(", NULL, NULL, NULL, NULL, NULL") + numbered("GHKS", 21, 49, ", NULL") + S(", ")
               + blank("C.ZWXM00") + S(", ") + blank("B.BRXB00") + S(", B.BRZTQK, B.TYDWMC, D.BMMC00, A.GHKS99")
               + S(" from  BM_GHKSTJ A LEFT JOIN BM_YGBM00 C ON A.GHKS02 = C.YGBH00 LEFT JOIN BM_BRXXB0 B ON A.GHKS01 = B.BRID00 "
                   "LEFT JOIN BM_BMBM00 D ON A.GHKS98 = D.BMBH00 where A.ID0000 = :lvID0000 and A.XMHJ00 <> 0 and A.DYID00 = 1"
                   " group by A.GHKS99, A.GHRQ00, B.BRBLH0, B.YBKH00, B.BRXM00, B.BRXB00, C.ZWXM00, B.BRZTQK, B.TYDWMC, A.BEIZHU, D.BMMC00");
    }
    return S("select * from (") + sql + S(") u order by u.PAGE, u.GHKS99, u.BRID00, u.GHRQ00, u.GHKS98, u.JZDH00");
}

std::vector<ColumnRule> settlementPageColumns(int page, const SettlementReportOptions& o)
{
    using P = std::pair<const char*, const char*>;
    static const std::vector<P> parts = {{"GHKS03", "个人自付"},   {"GHKS04", "医保个人账户"}, {"GHKS51", "健康账户支付"}, {"GHKS52", "共济账户支付"},
                                         {"GHKS05", "医保统筹基金"}, {"GHKS06", "商保个人账户"}, {"GHKS07", "商保统筹基金"}, {"GHKS12", "商业保险支付"},
                                         {"GHKS13", "商保基金支付"}, {"GHKS14", "保健基金支付"}, {"GHKS15", "公务员补助"},   {"GHKS16", "民政补助金额"},
                                         {"GHKS08", "记账"},           {"GHKS09", "减免"}};
    const char* const operatorCaption = o.byDoctor ? "就诊医生" : "操作员";
    std::vector<P> fields;
    const auto add = [&](std::initializer_list<P> more) { fields.insert(fields.end(), more); };
    const auto addParts = [&] { fields.insert(fields.end(), parts.begin(), parts.end()); };
    switch (page) {
    case 0:
    case 2:
        add({{"GHRQ00", "医保中心"}, {"FZXMC0", "医保分中心"}, {"XMHJ00", "合计金额"}});
        addParts();
        if (page == 0)
            add({{"ZWXM00", operatorCaption}});
        add({{"GHKS10", "药品费"}, {"GHKS11", "医疗费"}});
        if (page == 2)
            add({{"YBFY00", "医保小计"}});
        break;
    case 1:
    case 3:
        add({{"GHRQ00", "医保中心"}, {"FZXMC0", "医保分中心"}, {"BRBLH0", "病历号"}, {"YBKH00", "医保卡号"}, {"BRXM00", "姓名"}, {"BRXB00", "性别"}});
        if (page == 1)
            add({{"BRZTQK", "工作状态"}, {"TYDWMC", "单位名称"}});
        if (o.withDepartment)
            add({{"BMMC00", "挂号科室"}});
        add({{"XMHJ00", "合计金额"}});
        addParts();
        if (page == 1)
            add({{"ZWXM00", operatorCaption}});
        if (page == 1 && o.byDoctor)
            add({{"GHKS99", "结算日期"}});
        add({{"GHKS10", "药品费"}, {"GHKS11", "医疗费"}});
        break;
    case 4:
        add({{"YBMC00", "医保中心"},     {"BRZJE0", "合计金额"},     {"ZFJE00", "个人自付"},     {"GRZHZF", "医保个人账户"},
             {"GHKS51", "健康账户支付"}, {"GHKS52", "共济账户支付"}, {"TCJJZF", "医保统筹基金"}, {"SBGRZH", "商保个人账户"},
             {"SBTCJJ", "商保统筹基金"}, {"SYBXZF", "商业保险支付"}, {"SBZFE0", "商保基金支付"}, {"BJZFE0", "保健基金支付"},
             {"GWYBZ0", "公务员补助"}});
        break;
    case 5:
    case 6:
        add({{"GHRQ00", "医保中心"}, {"FZXMC0", "医保分中心"}, {"BRBLH0", "病历号"}, {"YBKH00", "医保卡号"}, {"JZDH00", "结账单号"},
             {"BRXM00", page == 5 ? "姓名" : "病人姓名"}, {"TSBZMC", "特殊病种"}, {"XMHJ00", "合计金额"}});
        addParts();
        if (page == 5)
            add({{"GHKS10", "药品费"}, {"GHKS11", "医疗费"}});
        break;
    case 7:
        add({{"FZXMC0", "科室"},       {"GHKS54", "挂号人次"},     {"XMHJ00", "合计金额"},     {"GHKS05", "医保统筹基金"}, {"GHKS04", "医保个人账户"},
             {"GHKS03", "个人自付"},   {"GHKS15", "公务员补助"},   {"GHKS07", "商保统筹基金"}, {"GHKS06", "商保个人账户"}, {"GHKS12", "商业保险支付"},
             {"GHKS13", "商保基金支付"}, {"GHKS14", "保健基金支付"}, {"GHKS16", "民政补助金额"}, {"GHKS08", "记账"},         {"GHKS09", "减免"},
             {"GHKS51", "健康账户支付"}, {"GHKS52", "共济账户支付"}, {"GHKS53", "药品费"},       {"GHKS55", "药品比率"},     {"GHKS56", "人均费用"}});
        break;
    default:
        break;
    }
    if (page == 1 && o.perSettlement)
        fields.erase(std::remove_if(fields.begin(), fields.end(),
                                    [](const P& f) { return QLatin1String(f.first) == QLatin1String("GHKS08") || QLatin1String(f.first) == QLatin1String("GHKS09"); }),
                     fields.end());
    if ((page == 1 || page == 3) && o.itemColumns)
        fields.erase(std::remove_if(fields.begin(), fields.end(),
                                    [](const P& f) { return QLatin1String(f.first) == QLatin1String("GHKS15") || QLatin1String(f.first) == QLatin1String("GHKS16"); }),
                     fields.end());
    std::vector<ColumnRule> out;
    for (const auto& [field, caption] : fields)
        out.push_back({S(field), S(caption), QLatin1String(field) == QLatin1String("BRBLH0") ? 10 : 0, false,
                       QLatin1String(field) == QLatin1String("GHKS54")});
    return out;
}

std::vector<ColumnRule> settlementItemColumns(const StatisticResult& pages, int page, const SettlementReportOptions& o,
                                              const std::map<int, QString>& names)
{
    std::vector<ColumnRule> out;
    if (!((page == 1 && o.itemColumns) || (page == 3 && (o.itemColumns || o.patientItemColumns))))
        return out;
    // From the whole page, not its first row: an item of a later row has its column too.
    for (int nn = 17; nn <= 37; ++nn) {
        const QString field = QStringLiteral("GHKS%1").arg(nn);
        const auto name = names.find(nn - 15);
        if (name == names.end() || name->second.isEmpty())
            continue;
        for (const db::Row& r : pages.rows)
            if (r.integer(u"PAGE") == page && !r.money(field).isZero()) {
                out.push_back({field, name->second});
                break;
            }
    }
    return out;
}

db::ResultSet maternityWorkInjury(db::Connection& db, const ReportInputs& in)
{
    db::Params binds{{S("lvKSRQ00"), in.fromDate.toString(S("yyyyMMdd"))},
                     {S("lvJZRQ00"), in.toDate.toString(S("yyyyMMdd"))},
                     {S("lvJZKSRQSJ"), in.fromDate.toString(S("yyyyMMdd")) + in.fromTime.toString(S("HH:mm:ss"))},
                     {S("lvJZJSRQSJ"), in.toDate.toString(S("yyyyMMdd")) + in.toTime.toString(S("HH:mm:ss"))}};
    QString where = S(" from SF_JZB000 A JOIN IC_YBBRLB C ON A.YBLB00 = C.YBLB00 AND A.FBBH00 = C.FBBH00 "
                      "JOIN BM_YGBM00 E ON A.JZY000 = E.YGBH00 JOIN SF_BRXXB0 B ON A.MZID00 = B.GHID00 "
                      "JOIN BM_YBBRLB F ON A.FBBH00 = F.FBBH00 AND A.YBBRLB = F.YBBRLB AND C.YBZXLB = F.YBZXLB "
                      "where C.YBLB00 <> '0' and A.JZRQ00 between :lvKSRQ00 and :lvJZRQ00 "
                      "and A.JZRQ00 || A.JZSJ00 between :lvJZKSRQSJ and :lvJZJSRQSJ and B.BXLB00 IN ('生育', '工伤')");
    // Each choice bound, never pasted: the category, the typed operator, the centre, the branch
    // (the settling cashier's department's hospital).
    const QString category = in.value(S("edbrlbmc")).trimmed();
    if (!category.isEmpty() && category != u"-1") {
        where += S(" and A.YBBRLB = :lvybzxlb");
        binds.push_back({S("lvybzxlb"), category});
    }
    const QString who = in.text(S("edCZY000")).trimmed();
    if (!who.isEmpty()) {
        where += S(" and TRIM(E.ZWXM00) = :lvZWXM00");
        binds.push_back({S("lvZWXM00"), who});
    }
    if (in.indexes.value(S("edYBZXMC"), 0) > 0) {
        where += S(" and TRIM(C.YBMC00) = :lvYBMC00");
        binds.push_back({S("lvYBMC00"), in.text(S("edYBZXMC")).trimmed()});
    }
    const QString branch = in.value(S("edYYJC00")).trimmed();
    if (!branch.isEmpty() && branch != u"0") {
        where += S(" and E.BMBH00 IN (select d.BMBH00 from BM_BMBM00 d where TRIM(d.YYID00) = :lvYYID00)");
        binds.push_back({S("lvYYID00"), branch});
    }
    const QString parts = S(", SUM(A.ZFJE00) AS ZFJE00, SUM(A.JZJE00) AS JZJE00, SUM(A.GRZHZF) AS GRZHZF, SUM(A.TCJJZF) AS TCJJZF, "
                            "SUM(A.SBGRZH) AS SBGRZH, SUM(A.SBTCJJ) AS SBTCJJ, SUM(A.GFJE00) AS GFJE00, SUM(A.SYBXZF) AS SYBXZF, "
                            "SUM(A.BRZJE0) AS BRZJE0, SUM(A.SBZFE0) AS SBZFE0, SUM(A.BJZFE0) AS BJZFE0, SUM(A.GWYBZ0) AS GWYBZ0, "
                            "SUM(A.YBYL11) AS GHKS51, SUM(A.YBYL13) AS GHKS52");
    const QString sql = S("select * from (select C.YBMC00, 0 AS ORD") + parts + where + S(" group by C.YBMC00 union all select '合计', 1")
                        + parts + where + S(") u order by u.ORD, u.YBMC00");
    return db.query(sql, binds);
}

std::map<int, QString> invoiceItemCaptions(db::Connection& db)
{
    std::map<int, QString> out;
    for (const db::Row& r : db.query(S(" select  FPXMID, XMMC00  from  BM_FPXM00 ")))
        out[int(r.integer(u"FPXMID"))] = r.str(u"XMMC00").trimmed();
    return out;
}

std::vector<FilterEntry> patientCategoryChoices(db::Connection& db, const QString& centre)
{
    std::vector<FilterEntry> out = {{S("全部"), S("-1")}};
    if (centre.trimmed() == u"-1" || centre.trimmed().isEmpty())
        return out;
    const db::ResultSet rows = db.query(S("select BRLBMC, YBBRLB from BM_YBBRLB where TRIM(YBZXLB) = :zx"), {{S("zx"), centre.trimmed()}});
    if (rows.size() == 1)
        out.clear();
    for (const db::Row& r : rows)
        out.push_back({r.str(u"BRLBMC").trimmed(), r.str(u"YBBRLB").trimmed()});
    return out;
}

QString settlementListFooter(const StatisticResult& list)
{
    std::set<qint64> patients;
    for (const db::Row& r : list.rows)
        if (r.integer(u"PAGE") == 5)
            patients.insert(r.integer(u"BRID00"));
    return S("合 计(共%1人)").arg(patients.size());
}

ReportDescription insuredSettlementReport(const SettlementReportOptions& o)
{
    ReportDescription d = baseDescription();
    d.procedure = S("SP_SF_MZSRYB_RBB000");
    d.resultSql = settlementPagesSql(o);
    FilterDef cashier = operatorFilter();
    FilterDef branch = branchFilter(S("edYYJC00"), S("as_YYID00"));
    FilterDef centre;
    centre.objectName = S("edYBZXMC");
    centre.label = S("医保中心");
    centre.entries = {{S("全部"), S("-1")}};
    centre.listSql = S("select YBMC00, YBZXLB from ic_ybbrlb where yblb00 <> '0'");
    centre.watched = false;
    FilterDef category;
    category.objectName = S("edbrlbmc");
    category.label = S("病人类别");
    category.parameter = S("as_BRYBZX");
    category.entries = {{S("全部"), S("-1")}};
    category.watched = false;
    FilterDef publicPatients;
    publicPatients.kind = FilterKind::Check;
    publicPatients.objectName = S("CBGFBR");
    publicPatients.label = S("不包括公费病人信息");
    publicPatients.parameter = S("as_TJFS00");
    publicPatients.entries = {{S("0"), S("0")}, {S("1"), S("1")}};
    publicPatients.watched = false;
    d.filters = {cashier, branch, centre, category, publicPatients};
    d.extraParams = [o](const ReportInputs& in, QHash<QString, QString>& p) {
        const QString who = in.text(S("edCZY000")).trimmed();
        p.insert(S("AS_CZYXM0"), who.isEmpty() ? S("0") : who);
        p.insert(S("AS_YBZXMC"), in.indexes.value(S("edYBZXMC"), 0) <= 0 ? S("0") : in.text(S("edYBZXMC")));
        p.insert(S("AS_TJBZ00"), S("0"));
        p.insert(S("AS_SFRQYS"), o.byDoctor ? S("Y") : S("N"));
        if (!p.contains(S("as_BRYBZX")) || p.value(S("as_BRYBZX")).isEmpty())
            p.insert(S("as_BRYBZX"), S("-1"));
    };
    d.printCaption = S("打印(&P)");
    d.specialCaption = S("特殊打印(&T)");
    d.exportButton = false;
    d.gridFilter = true;
    d.listPrint = ListPrint::GridEh;
    d.specialPrint = SpecialPrint::Sheet;
    d.title = [](const ReportInputs& in) { return branchTitlePart(in) + S("门诊医保病人结算统计表"); };
    return d;
}

ReportDescription insuredSettlementList(const SettlementReportOptions& o)
{
    ReportDescription d = insuredSettlementReport(o);
    d.procedure = S("SP_SF_MZSRYB_JZBRMX");
    d.resultSql = settlementListSql(o);
    return d;
}

} // namespace his::reports
