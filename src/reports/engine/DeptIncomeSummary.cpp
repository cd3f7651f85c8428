/*
 * Defines two reports on outpatient income by department, the second derived from the first.
 * makeDeptIncomeSummary sets up filters that name their own procedure parameters, so a run needs
 * just one extra parameter from a hook. makeSpecialtyWorkload takes a fresh copy of that
 * description and replaces the procedure, select, columns, some filters and the titles. Whatever
 * it does not replace is inherited, so a change to the summary report can also change the
 * specialty report.
 */
#include "DeptIncomeSummary.h"

#include "platform/core/Text.h"
#include "session/LoginValues.h"

namespace his::reports {

namespace {

// Lines with BMBH00 0 or 1 are item lines: they show their own BMMC00 under "项目" and a blank
// department. Other lines leave "项目" empty and show a department name, with key 9999999990
// labelled "本科室". Sorting by SJYSXM and then BMBH00 puts the item line ahead of its departments.
QString deptIncomeResultSql()
{
    QString sql = S(" select  CASE WHEN A.BMBH00 IN (0, 1) THEN A.BMMC00 ELSE NULL END GHRQ,"
                    " CASE WHEN A.BMBH00 IN (0, 1) THEN ' ' WHEN A.BMBH00 = 9999999990 THEN '本科室' ELSE B.BMMC00 END BMMC,"
                    " A.XMHJ00, A.BMBH00, A.SJYSXM, A.BMMC00");
    // Two digits is a minimum width: the names run SFXM01, SFXM99, SFXM100 up to SFXM130.
    for (int i = 1; i <= 130; ++i)
        sql += QStringLiteral(", A.SFXM%1").arg(i, 2, 10, QLatin1Char('0'));
    sql += S(" from  BM_YYSFTJ A LEFT JOIN BM_BMBM00 B ON A.BMBH00 = B.BMBH00"
             " where  A.ID0000 = :lvID0000 order  by  A.SJYSXM, A.BMBH00 ");
    return sql;
}

ReportDescription makeDeptIncomeSummary()
{
    ReportDescription d;
    d.className = S("TfrmMZSF_MZSR00_RBB000");
    d.objectName = S("frmMZSF_MZSR00_RBB000");
    d.caption = S("门诊科室收入汇总报表");
    d.failureText = S("门诊科室收入汇总报表统计失败!");
    d.procedure = S("SP_SF_KSSRMX_RBB000");
    d.daySumProcedure = S("SP_SF_SRRHZ0_ADD000");
    d.resultSql = deptIncomeResultSql();
    // The last three fields have no caption; the select needs them for labels and order, not for
    // display.
    d.columns = {{S("GHRQ"), S("项目"), 10, false}, {S("BMMC"), S("科室"), 0, false}, {S("XMHJ00"), S("合计"), 12, false},
                 {S("BMMC00"), {}, 0, true},        {S("BMBH00"), {}, 0, true},       {S("SJYSXM"), {}, 0, true}};

    FilterDef department = departmentFilter(S("edZXKSMC"));
    FilterDef paymentClass;
    paymentClass.objectName = S("edZFLBMC");
    paymentClass.label = S("统计类别");
    // The chosen entry's value goes to the procedure under this name, so "现金" arrives as AS_TJLB00
    // = "1".
    paymentClass.parameter = S("AS_TJLB00");
    paymentClass.entries = {{QString(), S("0")}, {S("现金"), S("1")}, {S("预交金"), S("2")}};
    FilterDef feeKind;
    feeKind.kind = FilterKind::Radio;
    feeKind.objectName = S("Ra_all");
    feeKind.parameter = S("AS_FYFSLB");
    feeKind.entries = {{S("全部"), S("0")}, {S("自付"), S("1")}, {S("记账"), S("2")}, {S("减免"), S("3")}};
    feeKind.entryNames = {S("Ra_all"), S("Ra_zf"), S("Ra_jz"), S("Ra_jm")};
    FilterDef spread;
    spread.objectName = S("ExpandComboBox1");
    spread.label = S("统计方式");
    spread.parameter = S("AS_TJFS00");
    spread.entries = {{S("发票项目"), S("0")}, {S("一级核算项目"), S("1")}, {S("二级核算项目"), S("2")}};
    FilterDef item;
    item.objectName = S("ExpandComboBox2");
    item.label = S("核算项目");
    item.labelName = S("Label7");
    item.visible = false;
    item.enabled = false;
    FilterDef timeBasis;
    timeBasis.kind = FilterKind::Radio;
    timeBasis.objectName = S("ckJZSJ");
    timeBasis.parameter = S("AS_SJLB00");
    timeBasis.entries = {{S("记账时间"), S("0")}, {S("结算时间"), S("1")}};
    timeBasis.entryNames = {S("ckJZSJ"), S("ckCYSJ")};
    timeBasis.inResultPanel = true;
    d.filters = {department, paymentClass, feeKind, spread, item, branchFilter(), timeBasis};
    // The accounting item box is never enabled: the statistic always receives "00".
    d.extraParams = [](const ReportInputs& in, QHash<QString, QString>& p) {
        p.insert(S("AS_YJHSXM"), in.indexes.value(S("ExpandComboBox2"), 0) > 0 ? in.value(S("ExpandComboBox2")) : S("00"));
    };
    d.listPrint = ListPrint::GridEh;
    d.specialPrint = SpecialPrint::SplitOrFixed;
    d.splitLabelFields = {S("BMMC"), S("GHRQ")};
    d.autoFit = true;
    d.autoFitClickRuns = true;
    d.autoFitSite = S("950137");
    d.titleSuffix = [](const ReportInputs& in) {
        // Index 0, "全部", leaves the title unchanged; index 2 gives "(记账)".
        return in.indexes.value(S("Ra_all"), 0) == 0 ? QString() : S("(") + in.text(S("Ra_all")) + S(")");
    };
    d.title = deptIncomeSummaryTitle;
    return d;
}

// The payment class "统计类别" as typed: "现金" 1, "预交金" 2, "记账" 3, anything else 0.
QString typedPaymentClass(const QString& text)
{
    // Trimming lets a typed " 现金 " still count as 1. An empty box gives 0, the same as an unknown
    // text.
    const QString t = text.trimmed();
    return t == u"现金" ? S("1") : t == u"预交金" ? S("2") : t == u"记账" ? S("3") : S("0");
}

// Shared by the list title and the split print title, which differ only in name. With "现金" and
// "专科工作量报表" it gives the hospital's short name and "门诊科室(现金)专科工作量报表". It uses the short name and
// no branch part, as this report drops the branch filter.
QString specialtyTitle(const ReportInputs& in, const char* name)
{
    const QString payment = in.text(S("edZFLBMC")).trimmed();
    return session::gHospitalShortName + S("门诊科室") + (payment.isEmpty() ? QString() : S("(") + payment + S(")")) + S(name) + in.suffix;
}

// Fields that are not assigned here, such as titleSuffix and splitLabelFields, keep the summary
// report's values. The select therefore has to go on supplying BMMC and GHRQ.
ReportDescription makeSpecialtyWorkload()
{
    ReportDescription d = makeDeptIncomeSummary();
    d.className = S("TFrmMZSF_MZZKGH_TJ0000");
    d.objectName = S("FrmMZSF_MZZKGH_TJ0000");
    d.caption = S("门诊专科工作量统计(广州)");
    d.procedure = S("SP_SF_MZZKGH_TJ0000");
    // Same labelling rule as the summary report, but keyed on DYID00 and with the item text in
    // GHRQ00. A.* also returns the raw work fields, which is why the column list below has entries
    // without captions.
    d.resultSql = S(" select  CASE WHEN A.DYID00 IN (0, 1) THEN A.GHRQ00 ELSE NULL END GHRQ,"
                    " CASE WHEN A.DYID00 IN (0, 1) THEN ' ' WHEN A.DYID00 = 9999999990 THEN '本科室' ELSE B.BMMC00 END BMMC, A.*"
                    " from  BM_GHKSTJ A LEFT JOIN BM_BMBM00 B ON A.DYID00 = B.BMBH00"
                    " where  A.ID0000 = :lvID0000 order  by  A.BEIZHU, A.DYID00 ");
    // The numbered columns of this table start with GHKS instead of SFXM.
    d.numberedPrefix = S("GHKS");
    d.columns = {{S("GHRQ"), S("项目"), 12, false}, {S("BMMC"), S("科室"), 0, false}, {S("XMHJ00"), S("合计"), 0, false},
                 {S("GHRQ00"), {}, 0, true},        {S("ID0000"), {}, 0, true},       {S("BEIZHU"), {}, 0, true},
                 {S("BEIZH1"), {}, 0, true},        {S("BEIZH2"), {}, 0, true},       {S("BEIZH3"), {}, 0, true},
                 {S("XH0000"), {}, 0, true},        {S("GHKS00"), {}, 0, true}};
    // Every key field ("DYID...") stays hidden.
    d.adjustColumns = [](const ReportInputs&, const StatisticResult&, std::vector<ResultColumn>& columns) {
        for (ResultColumn& c : columns)
            if (c.field.startsWith(S("DYID"), Qt::CaseInsensitive))
                c.visible = false;
    };
    FilterDef payment;
    payment.kind = FilterKind::TypedList;
    payment.objectName = S("edZFLBMC");
    payment.label = S("统计类别");
    // The values repeat the texts because the box accepts typing. No parameter is named here;
    // extraParams converts the text to the code for AS_TJLB00.
    payment.entries = {{QString(), QString()}, {S("现金"), S("现金")}, {S("预交金"), S("预交金")}};
    FilterDef specialty = listFilter(S("edZKMC"), S("专科类别"), S("as_ZKBH00"), S("全部"), S("-1"), S("select ZKMC00, ZKBM00 from VW_BM_ZKMC00"));
    // Rebuilds the list in the old order: payment takes the place of the old payment class,
    // specialty follows ExpandComboBox1, and the item box and the branch filter are dropped. The
    // result is department, payment, fee kind, spread, specialty, time basis.
    std::vector<FilterDef> filters;
    for (FilterDef& f : d.filters) {
        if (f.objectName == u"edZFLBMC")
            filters.push_back(payment);
        else if (f.objectName == u"ExpandComboBox1")
            filters.push_back(f), filters.push_back(specialty);
        else if (f.objectName != u"ExpandComboBox2" && f.objectName != u"edYYJC00")
            filters.push_back(f);
        // back() is the copy of Ra_all pushed just above, so this has to stay behind the branches.
        // Only the displayed text changes; the value sent remains "2".
        if (f.objectName == u"Ra_all")
            filters.back().entries[2].text = S("记帐");
    }
    d.filters = filters;
    // Replaces the inherited hook, whose source box ExpandComboBox2 is no longer among the
    // filters.
    d.extraParams = [](const ReportInputs& in, QHash<QString, QString>& p) {
        p.insert(S("AS_YJHSXM"), S("00"));
        p.insert(S("AS_TJLB00"), typedPaymentClass(in.text(S("edZFLBMC"))));
    };
    d.specialPrint = SpecialPrint::Split;
    d.autoFit = false;
    d.autoFitClickRuns = false;
    d.autoFitSite.clear();
    d.title = [](const ReportInputs& in) { return specialtyTitle(in, "收入汇总报表"); };
    d.specialTitle = [](const ReportInputs& in) { return specialtyTitle(in, "专科工作量报表"); };
    return d;
}

} // namespace

// Built once on the first call from its own copy of the summary description, so the object behind
// deptIncomeSummary is not touched.
const ReportDescription& specialtyWorkload()
{
    static const ReportDescription d = makeSpecialtyWorkload();
    return d;
}

const ReportDescription& deptIncomeSummary()
{
    static const ReportDescription d = makeDeptIncomeSummary();
    return d;
}

// With "预交金" the middle part reads "门诊科室(预交金)收入汇总报表"; an empty payment class drops the parentheses
// as well.
QString deptIncomeSummaryTitle(const ReportInputs& in)
{
    const QString payment = in.text(S("edZFLBMC")).trimmed();
    return branchTitlePart(in) + S("门诊科室") + (payment.isEmpty() ? QString() : S("(") + payment + S(")")) + S("收入汇总报表")
           + in.suffix;
}

} // namespace his::reports
