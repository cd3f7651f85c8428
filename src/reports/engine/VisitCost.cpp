/*
 * Builds the descriptions of the four cost-per-visit windows (procedure, result read, columns,
 * filters and title) from one VisitCostKind. The kind's procedure is named beside a read that
 * takes its rows back from BM_YYSFTJ by :lvID0000, and visitCostKeeps then settles which of them
 * the grid shows. growthFloor turns the edit's text into the limit that test takes, and
 * visitCostTexts reuses the description's title for the printed sheet. The descriptions are built
 * once, on the first visitCostReport call, so whatever depends on the inputs sits in lambdas that
 * run later.
 */
#include "VisitCost.h"

#include "platform/core/Text.h"
#include "platform/db/ResultSet.h"
#include "server/procedures/VisitCostPeriods.h"
#include "session/LoginValues.h"

namespace his::reports {

namespace {

// The two tests split the four kinds along two axes: who is counted, and which period is compared.
// DeptPrevious, for instance, gives false here and true in visitPrevious.
bool visitByDoctor(VisitCostKind k) { return k == VisitCostKind::DoctorYear || k == VisitCostKind::DoctorPrevious; }
bool visitPrevious(VisitCostKind k) { return k == VisitCostKind::DoctorPrevious || k == VisitCostKind::DeptPrevious; }

// Shared by the doctor and department reads, so the aliases must match the names in visitColumns.
// Fields 01 to 10 hold the current period and 11 to 20 the compared one, ten apart: SFXM02 is
// BQYPF0 and SFXM12 is SQYPF0. The counts in 66 and 77 break that pattern. The text is spliced in
// between a comma and FROM, so it must not end with a comma itself.
const char* const VisitCommonColumns =
    "A.SFXM66 BQGHS0, A.SFXM01 BQZFY0, A.SFXM02 BQYPF0, A.SFXM03 BQFYPF, A.SFXM04 BQYPBL, A.SFXM05 BQFYBL, "
    "A.SFXM06 BQMZCJ, A.SFXM07 BQYPCJ, A.SFXM08 BQFYCJ, A.SFXM09 BQYBCJ, A.SFXM10 BQYPYB, "
    "A.SFXM77 SQGHS0, A.SFXM11 SQZFY0, A.SFXM12 SQYPF0, A.SFXM13 SQFYPF, A.SFXM14 SQYPBL, A.SFXM15 SQFYBL, "
    "A.SFXM16 SQMZCJ, A.SFXM17 SQYPCJ, A.SFXM18 SQFYCJ, A.SFXM19 SQYBCJ, A.SFXM20 SQYPYB, "
    "A.SFXM21 RJZZBL, A.SFXM22 YPZZBL, A.SFXM23 YBRJBL, A.SFXM24 YBYPBL, A.SFXM25 YPBLZD";

// One list covers the columns of both reads: the doctor reads supply YSXM00 and YSGH00, the
// department read KSMC00 and YYID00. The entries without a heading all have their last flag set.
// BQFYCJ and SQFYCJ do have a heading, but clear the flag only for DoctorYear.
std::vector<ColumnRule> visitColumns(VisitCostKind k)
{
    std::vector<ColumnRule> c = {
        {S("YSBH00"), {}, 0, true},
        {S("SFXM99"), {}, 0, true},
        {S("YYID00"), {}, 0, true},
        {S("YSXM00"), S("门诊医生"), 10, false},
        {S("YSGH00"), k == VisitCostKind::DoctorYear ? S("胸卡号") : S("工号"), 8, false},
        {S("BMMC00"), S("所属科室"), 10, false},
        {S("KSMC00"), S("科室名称"), 10, false},
        {S("BQGHS0"), S("本期||挂号数"), 0, false},
        {S("BQZFY0"), S("本期||总费用"), 0, false},
        {S("BQYPF0"), S("本期||药品费用"), 0, false},
        {S("BQFYPF"), {}, 0, true},
        {S("BQYPBL"), S("本期||药品比率(%)"), 0, false},
        {S("BQFYBL"), {}, 0, true},
        {S("BQMZCJ"), S("本期||门诊次均费用"), 0, false},
        {S("BQYPCJ"), S("本期||药品次均费用"), 0, false},
        {S("BQFYCJ"), S("本期||次均医疗费用"), 0, k != VisitCostKind::DoctorYear},
        {S("BQYBCJ"), {}, 0, true},
        {S("BQYPYB"), {}, 0, true},
        {S("SQGHS0"), S("上期||挂号数"), 0, false},
        {S("SQZFY0"), S("上期||总费用"), 0, false},
        {S("SQYPF0"), S("上期||药品费用"), 0, false},
        {S("SQFYPF"), {}, 0, true},
        {S("SQYPBL"), S("上期||药品比率(%)"), 0, false},
        {S("SQFYBL"), {}, 0, true},
        {S("SQMZCJ"), S("上期||门诊次均费用"), 0, false},
        {S("SQYPCJ"), S("上期||药品次均费用"), 0, false},
        {S("SQFYCJ"), S("上期||次均医疗费用"), 0, k != VisitCostKind::DoctorYear},
        {S("SQYBCJ"), S("医保病人次均费用"), 0, false},
        {S("SQYPYB"), S("医保次均药品费"), 0, false},
        {S("RJZZBL"), S("人均增长比例(%)"), 0, false},
        {S("YPZZBL"), S("药品增长比例(%)"), 0, false},
        {S("YBRJBL"), S("医保人均增长比例(%)"), 0, false},
        {S("YBYPBL"), S("医保药品增长比例(%)"), 0, false},
        {S("YPBLZD"), S("药品比率增长点数"), 0, false},
    };
    return c;
}

ReportDescription makeVisitCost(VisitCostKind k)
{
    const bool doctor = visitByDoctor(k), previous = visitPrevious(k);
    ReportDescription d;
    struct Names {
        const char *cls, *obj, *caption;
    } const names[] = {{"TFrmMZSF_MZYSFY", "FrmMZSF_MZYSFY", "门诊医生次均费用报表(同比)"},
                       {"TFrmMZSF_MZYSFY_HB", "FrmMZSF_MZYSFY_HB", "门诊医生次均费用报表(环比)"},
                       {"TFrmMZSF_MZKSCJFY", "FrmMZSF_MZKSCJFY", "门诊科室次均费用报表(同比)"},
                       {"TFrmMZSF_MZKSCJFY_HB", "FrmMZSF_MZKSCJFY_HB", "门诊科室次均费用报表(环比)"}};
    // The kind's number is the index, so the rows above must stay in the enum's order: DeptYear is
    // 2 and takes TFrmMZSF_MZKSCJFY.
    const Names& n = names[int(k)];
    d.className = QString::fromUtf8(n.cls);
    d.objectName = QString::fromUtf8(n.obj);
    d.caption = QString::fromUtf8(n.caption);
    d.failureText = S("门诊医生次均费用报表!");
    // Year on year and period on period share a procedure; extraParams tells them apart through
    // AS_SFHB00.
    d.procedure = doctor ? S("SP_SF_MZYSFY") : S("SP_SF_MZKSCJFY");
    // The lines of closed days are read from their day sums, in both periods.
    d.daySumProcedure = S("SP_SF_SRRHZ0_ADD000");
    d.daySumPeriods = [previous](const QHash<QString, QString>& inputs) {
        const QDate from = QDate::fromString(inputs.value(S("AS_KSRQ00")), S("yyyyMMdd")),
                    to = QDate::fromString(inputs.value(S("AS_JSRQ00")), S("yyyyMMdd"));
        const auto [first, last] = server::visitComparisonPeriod(from, to, previous);
        std::vector<QHash<QString, QString>> periods;
        // The chosen period goes first and the compared one second, both widened to whole days: a
        // from day of 20240301 starts at 00:00:00 and a to day of 20240331 ends at 23:59:59.
        for (const auto& [a, z] : {std::pair{inputs.value(S("AS_KSRQ00")), inputs.value(S("AS_JSRQ00"))}, std::pair{first, last}})
            periods.push_back({{S("AS_KSRQ00"), a}, {S("AS_KSSJ00"), S("00:00:00")}, {S("AS_JSRQ00"), z}, {S("AS_JSSJ00"), S("23:59:59")}});
        // A day that does not parse as yyyyMMdd yields no periods at all, so no half-built span is
        // handed on.
        return from.isValid() && to.isValid() ? periods : std::vector<QHash<QString, QString>>{};
    };
    d.numberedPrefix.clear();
    d.period = PeriodDefault::CurrentMonth;
    d.columns = visitColumns(k);
    // This is the one kind whose read depends on an input: the plain doctor read is the default
    // and the variant chooses again by RBYS. The other kinds fetch names by LEFT JOIN, which keeps
    // rows without a match, and label number 999999999 as the total. Their COALESCE counts a null
    // as 0, since a sum with a null in it would fail the <> 0 test and drop the row.
    if (k == VisitCostKind::DoctorYear) {
        d.resultSql = doctorVisitCostSql(false);
        // "按医生组分组显示" reads the groups above their doctors.
        d.variant = [](db::Connection&, const ReportInputs& in) {
            ReportVariant v;
            v.procedure = S("SP_SF_MZYSFY");
            v.failureText = S("门诊医生次均费用报表!");
            v.numbered = false;
            v.resultSql = doctorVisitCostSql(in.value(S("RBYS")) == u"1");
            return v;
        };
    }
    else if (doctor)
        d.resultSql = S("SELECT A.SFXM99 YSBH00, CASE WHEN A.SFXM99 = 999999999 THEN '合计' ELSE c.ZWXM00 END YSXM00, "
                        "(SELECT BMMC00 FROM BM_BMBM00 WHERE BMBH00 = c.BMBH00) BMMC00, c.XKH000 YSGH00, ")
                      + QString::fromUtf8(VisitCommonColumns)
                      + S(" FROM BM_YYSFTJ A LEFT JOIN BM_YGBM00 c ON A.SFXM99 = c.YGBH00 WHERE A.ID0000 = :lvID0000 AND A.BMBH00 = 99 "
                          "AND (COALESCE(A.SFXM66, 0) + COALESCE(A.SFXM77, 0)) <> 0 ORDER BY A.SFXM99");
    else
        d.resultSql = S("SELECT A.SFXM99, CASE WHEN A.SFXM99 = 999999999 THEN '合计' ELSE c.BMMC00 END KSMC00, c.YYID00, ")
                      + QString::fromUtf8(VisitCommonColumns)
                      + S(" FROM BM_YYSFTJ A LEFT JOIN BM_BMBM00 c ON A.SFXM99 = c.BMBH00 WHERE A.ID0000 = :lvID0000 AND A.BMBH00 = 99 "
                          "AND (COALESCE(A.SFXM01, 0) + COALESCE(A.SFXM12, 0) + COALESCE(A.SFXM20, 0)) <> 0 ORDER BY A.SFXM99");

    FilterDef cls = listFilter(S("edYBLB00"), S("病人类别"), S("AS_YBLB00"), S("所有类别"), S("-1"),
                               S("select YBMC00, TRIM(YBZXLB) from IC_YBBRLB order by PXH000"));
    FilterDef branch;
    branch.objectName = S("edYYJC00");
    branch.label = S("分院");
    // The doctor windows hand the branch to the procedure. The department windows give it no
    // parameter and read YYID00 instead, which visitCostKeeps compares with the choice.
    branch.parameter = doctor ? S("AS_YYID00") : QString();
    branch.entries = {{S("全 部"), S("0")}};
    branch.listSql = S("select YYJC00, YYID00 from XT_YYXX00");
    // The department windows filter the read by branch: a change shows the rows again.
    branch.watched = doctor;
    d.filters = {cls, branch};
    // These two filters exist for DoctorYear alone, which is why extraParams looks for EX_YBLB
    // before reading its text.
    if (k == VisitCostKind::DoctorYear) {
        FilterDef dept = listFilter(S("edZXKSMC"), S("科室名称"), S("AS_KSBM00"), S("全部"), S("0"),
                                    S("select BMMC00, BMBH00 from VW_SF_KSSRMC order by BMBH00"));
        FilterDef kind;
        kind.objectName = S("EX_YBLB");
        kind.label = S("医保分类");
        kind.listSql = S("select MC0000 from BM_TYZD00 where ZDMC00 = '医保分类' and YXBZ00 = '1' order by XSXH00");
        d.filters.push_back(dept);
        d.filters.push_back(kind);
    }
    for (const auto& [name, label, param] : {std::tuple{"CBLFBJ", "包含两费保健费用", "AS_SFBH00"}, std::tuple{"chkSFBHZJ", "包含制剂草药", "AS_SFBHZJ"}}) {
        FilterDef f;
        f.kind = FilterKind::Check;
        f.objectName = QString::fromUtf8(name);
        f.label = QString::fromUtf8(label);
        f.parameter = QString::fromUtf8(param);
        // Entry 0 is the clear box and entry 1 the ticked one, so starting at 1 sends "1" until
        // the user clears it.
        f.entries = {{QString(), S("0")}, {f.label, S("1")}};
        f.initial = 1;
        f.watched = false;
        d.filters.push_back(f);
    }
    // This radio has no parameter: the growth limit is applied to rows already read, in
    // visitCostKeeps, and not by the procedure.
    FilterDef grow;
    grow.kind = FilterKind::Radio;
    grow.objectName = S("rbqb");
    grow.entries = {{S("全部"), S("0")}, {S(">="), S("1")}};
    grow.entryNames = {S("rbqb"), S("RBQT")};
    grow.watched = false;
    d.filters.push_back(grow);
    if (k == VisitCostKind::DoctorYear) {
        FilterDef show;
        show.kind = FilterKind::Radio;
        show.objectName = S("RBYS");
        show.parameter = S("AS_XSFS00");
        show.entries = {{S("按医生显示"), S("0")}, {S("按医生组分组显示"), S("1")}};
        show.entryNames = {S("RBYS"), S("RBYSZFZ")};
        show.watched = false;
        d.filters.push_back(show);
    }
    // AS_TJFS00 is "0" for the ordering department and "1" for the executing one. visitCostTexts
    // prints the chosen text by the name RBKDKS, so the two must change together.
    if (!doctor) {
        FilterDef basis;
        basis.kind = FilterKind::Radio;
        basis.objectName = S("RBKDKS");
        basis.parameter = S("AS_TJFS00");
        basis.entries = {{S("开单科室"), S("0")}, {S("执行科室"), S("1")}};
        basis.entryNames = {S("RBKDKS"), S("RBZXKS")};
        d.filters.push_back(basis);
    }
    // The flag is captured by value because the lambda outlives this call. The patient class is
    // sent as its shown text here, beside the code its filter carries for AS_YBLB00.
    d.extraParams = [previous](const ReportInputs& in, QHash<QString, QString>& p) {
        p.insert(S("AS_SFHB00"), previous ? S("1") : S("0"));
        p.insert(S("AS_YBMC00"), in.text(S("edYBLB00")).trimmed());
        if (in.texts.contains(S("EX_YBLB")))
            p.insert(S("AS_YBFLMC"), in.text(S("EX_YBLB")).trimmed());
    };
    d.listPrint = ListPrint::None;
    d.specialPrint = SpecialPrint::Sheet;
    d.specialCaption = S("打印(&T)");
    d.exportButton = false;
    // The hospital's name is read when the title is asked for, so a value set after the
    // description was built still appears.
    d.title = [doctor](const ReportInputs&) {
        return session::gHospitalShortName + (doctor ? S("门诊医生次均费用报表") : S("门诊科室次均费用报表"));
    };
    return d;
}

} // namespace

// Both forms return the same columns, so one set of column rules fits them. By group, a row with
// BMBH00 of -1 stands flush as the group's own, while the other names are indented five spaces.
// BZSM05 must lead the order to keep a group's rows together; SFXM99 then orders them within it.
QString doctorVisitCostSql(bool byGroup)
{
    return S("SELECT A.SFXM99 YSBH00, ")
           + (byGroup ? S("CASE WHEN A.BMBH00 = -1 THEN A.BZSM01 ELSE '     ' || A.BZSM01 END YSXM00") : S("A.BZSM01 YSXM00"))
           + S(", A.BZSM02 BMMC00, A.BZSM06 YSGH00, ") + QString::fromUtf8(VisitCommonColumns)
           + S(" FROM BM_YYSFTJ A WHERE A.ID0000 = :lvID0000 ORDER BY ") + (byGroup ? S("A.BZSM05, A.SFXM99") : S("A.SFXM99"));
}

// The array follows the enum's order because the kind is its index. It lives to the end of the
// program, so the returned reference can be kept.
const ReportDescription& visitCostReport(VisitCostKind kind)
{
    static const ReportDescription all[] = {makeVisitCost(VisitCostKind::DoctorYear), makeVisitCost(VisitCostKind::DoctorPrevious),
                                            makeVisitCost(VisitCostKind::DeptYear), makeVisitCost(VisitCostKind::DeptPrevious)};
    return all[int(kind)];
}

// The branch test comes first, and the doctor windows skip it because their branch is a procedure
// parameter. A row exactly at the floor stays: with a floor of 10, growth of 10 is kept and 9.5 is
// not. Without a floor the growth is not looked at.
bool visitCostKeeps(VisitCostKind kind, const db::Row& row, const QString& branch, const std::optional<double>& minGrowth)
{
    if (!visitByDoctor(kind) && !branch.isEmpty() && branch != u"0" && row.str(u"YYID00").trimmed() != branch)
        return false;
    return !minGrowth || row.value(u"RJZZBL").toMoney() >= Money::fromDouble(*minGrowth);
}

// Blanks around the text are dropped and the rest must parse whole: " 12.5 " gives 12.5, while ""
// and "10%" give nothing. Nothing means no limit to visitCostKeeps, whereas "0" is a real floor
// that hides negative growth.
std::optional<double> growthFloor(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

VisitCostTexts visitCostTexts(VisitCostKind kind, const ReportInputs& in, const QString& operatorName, const QDate& today)
{
    VisitCostTexts t;
    t.title = visitCostReport(kind).title(in);
    t.subtitle = S("统计时间:") + in.fromDate.toString(S("yyyy-MM-dd")) + S(" 至 ") + in.toDate.toString(S("yyyy-MM-dd"));
    // The basis is printed only by department, because the RBKDKS filter exists only in those
    // windows.
    if (visitByDoctor(kind))
        t.subtitle += S("       病人类别:") + in.text(S("edYBLB00"));
    else
        t.subtitle += S("   病人类别:(") + in.text(S("edYBLB00")) + S(")") + S("    统计方式:(") + in.text(S("RBKDKS")) + S(")");
    t.footer = S("单位负责人:            财务负责人:            审核:             制表人: ") + operatorName + S("        打印日期:")
               + today.toString(S("yyyy-MM-dd"));
    return t;
}

} // namespace his::reports
