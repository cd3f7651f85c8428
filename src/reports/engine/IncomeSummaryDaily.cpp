/*
 * Describes one daily income report as data: its procedure, scratch table, grid columns and
 * filters, and the query that reads the batch back. The filters' object names are the keys by
 * which the extra parameters, the title and its suffix find the operator's choices, so renaming
 * one means changing its readers as well. The title is put together from the same inputs each time
 * it is asked for.
 */
#include "IncomeSummaryDaily.h"

#include "platform/core/Text.h"
#include "session/LoginValues.h"

namespace his::reports {

namespace {

ReportDescription makeIncomeSummaryDaily()
{
    ReportDescription d;
    d.className = S("TfrmMZSF_MZSRHZ_RBB000");
    d.objectName = S("frmMZSF_MZSRHZ_RBB000");
    d.caption = S("门诊收入汇总日报表");
    d.failureText = S("门诊收入汇总日报表统计失败!");
    d.procedure = S("SP_SF_KSSRHZ_RBB000");
    d.scratchTables << S("BM_MZSRTJ");
    d.resultSql = incomeSummaryDailySql();
    d.numberedPrefix.clear();
    d.columns = {{S("XMMC00"), S("项目"), 0, false}, {S("XMMC01"), S("科室"), 0, false}, {S("XMJE01"), S("金额"), 0, false}};

    FilterDef department;
    department.kind = FilterKind::TypedList;
    department.objectName = S("edZXKSMC");
    department.label = S("科室名称");
    department.parameter = S("AS_KSMC00");
    department.blankText = S("所有科室");
    FilterDef paymentClass;
    paymentClass.objectName = S("edZFLBMC");
    paymentClass.label = S("统计类别");
    paymentClass.parameter = S("AS_TJLB00");
    // The blank first entry sends "0", so no payment class chosen still gives the procedure a
    // value.
    paymentClass.entries = {{QString(), S("0")}, {S("现金"), S("1")}, {S("预交金"), S("2")}};
    FilterDef cashier;
    cashier.kind = FilterKind::TypedList;
    cashier.objectName = S("edCZY000");
    cashier.label = S("收费员");
    cashier.listSql = S("select ZWXM00 from BM_YGBM00 order by YGBH00");
    FilterDef basis;
    basis.kind = FilterKind::Radio;
    basis.objectName = S("ckKDKS");
    basis.parameter = S("AS_KSLB00");
    // Entries and entryNames pair up by position: ckKDKS sends "0", ckZXKS sends "1".
    basis.entries = {{S("按处方科室(&K)"), S("0")}, {S("按执行科室(&Z)"), S("1")}};
    basis.entryNames = {S("ckKDKS"), S("ckZXKS")};
    FilterDef feeKind;
    feeKind.kind = FilterKind::Radio;
    feeKind.objectName = S("Ra_all");
    feeKind.parameter = S("AS_FYFSLB");
    feeKind.entries = {{S("全部"), S("0")}, {S("自付"), S("1")}, {S("记账"), S("2")}, {S("减免"), S("3")}};
    feeKind.entryNames = {S("Ra_all"), S("Ra_zf"), S("Ra_jz"), S("Ra_jm")};
    feeKind.inResultPanel = true;
    d.filters = {department, paymentClass, cashier, basis, feeKind};
    // An empty cashier look-up is every cashier.
    d.extraParams = [](const ReportInputs& in, QHash<QString, QString>& p) {
        const QString who = in.text(S("edCZY000")).trimmed();
        p.insert(S("AS_CZYXM0"), who.isEmpty() ? S("0") : who);
    };
    d.listPrint = ListPrint::GridEh;
    d.specialPrint = SpecialPrint::Sheet;
    d.exportButton = false;
    d.columnChooser = false;
    d.titleSuffix = [](const ReportInputs& in) {
        // Index 0 is 全部 and adds nothing; choosing 自付 adds "(自付)".
        return in.indexes.value(S("Ra_all"), 0) == 0 ? QString() : S("(") + in.text(S("Ra_all")) + S(")");
    };
    d.title = incomeSummaryDailyTitle;
    return d;
}

} // namespace

const ReportDescription& incomeSummaryDaily()
{
    // Built on the first call and shared afterwards, so callers hold a reference that stays valid.
    static const ReportDescription d = makeIncomeSummaryDaily();
    return d;
}

QString incomeSummaryDailyTitle(const ReportInputs& in)
{
    // With 现金 chosen the middle reads "门诊收入(现金)汇总日报表"; with a blank class the brackets are left
    // out as well.
    const QString payment = in.text(S("edZFLBMC")).trimmed();
    return session::gHospitalShortName + S("门诊收入") + (payment.isEmpty() ? QString() : S("(") + payment + S(")")) + S("汇总日报表")
           + in.suffix;
}

QString incomeSummaryDailySql()
{
    // A line is the subtotal when XMMC01 is exactly ' 小计', leading blank included. The LEFT JOIN
    // keeps batch lines whose XMBH01 has no match in BM_FPXM00. ID0000 limits the read to one
    // batch.
    return S("select CASE WHEN A.XMMC01 = ' 小计' THEN B.XMMC00 ELSE ' ' END XMMC00, A.XMMC01, A.XMJE01 "
             "from BM_MZSRTJ A LEFT JOIN BM_FPXM00 B ON A.XMBH01 = B.BH0000 where A.ID0000 = :lvID0000 "
             "order by A.XMBH01, A.XMMC01");
}

} // namespace his::reports
