/*
 * Describes the outpatient fee statistic by patient, optionally split by day or month, and finds
 * the patient behind a record number for settlement. A run fills BM_GHKSTJ, patientFeeVariant
 * reads it back with the patients' data joined, readCaptions names the numbered item columns by
 * the chosen level, and adjustColumns fits the date column to the chosen mode. The mode filter,
 * rbBR00, steers both the select and the columns, so its values "0", "1" and "2" must mean the
 * same in each. settlementPatient and maySettle work without the statistic.
 */
#include "PatientFees.h"

#include "StatisticRun.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "session/LoginValues.h"
#include "session/ModuleRights.h"
#include "settle/engine/SettlementAccount.h"
#include "session/ChargeParameters.h"

namespace his::reports {

namespace {

ReportVariant patientFeeVariant(db::Connection&, const ReportInputs& in)
{
    // DYID00 9999999999 marks the total row. The left join keeps that row without a matching
    // patient, and the first sort term puts it last, whatever place its empty BRBLH0 would get.
    ReportVariant v;
    v.procedure = S("SP_SF_MZBRFY_TJ0000");
    v.failureText = S("门诊病人费用统计失败!");
    QString items;
    // Two digits with a leading zero, so 7 gives GHKS07. GHKS99 lies outside this range and is
    // selected by name.
    for (int n = 1; n <= 30; ++n)
        items += S(", A.GHKS%1").arg(n, 2, 10, QLatin1Char('0'));
    // The total row shows "合计" as its record number and, per patient, its date text as the name.
    v.resultSql = S("SELECT CASE WHEN A.DYID00 = 9999999999 THEN '合计' ELSE B.BRBLH0 END AS BRBLH0, "
                    "CASE WHEN A.DYID00 = 9999999999 THEN CASE WHEN CAST(:mode AS TEXT) = '0' THEN A.GHRQ00 ELSE ' ' END "
                    "ELSE B.BRXM00 END AS BRXM00, B.BRXB00, B.TYDWMC, A.GHRQ00, A.XMHJ00, A.GHKS99")
                  + items
                  + S(" FROM BM_GHKSTJ A LEFT JOIN BM_BRXXB0 B ON A.DYID00 = B.BRID00 WHERE A.ID0000 = :lvID0000 "
                      "ORDER BY CASE WHEN A.DYID00 = 9999999999 THEN 1 ELSE 0 END, B.BRBLH0, A.GHRQ00");
    // Under "0" (按病人统计) the total row shows its GHRQ00 text in the name column; under "1" and "2"
    // it shows a blank there.
    v.resultBinds.insert(S("mode"), in.value(S("rbBR00")));
    return v;
}

FilterDef valueList(const char* name, const char* label, const char* parameter, std::vector<FilterEntry> entries, bool watched,
                    bool resultPanel)
{
    // Serves filters with a fixed list: no query is set, and the kind stays at FilterDef's
    // default.
    FilterDef f;
    f.objectName = S(name);
    f.label = S(label);
    f.parameter = S(parameter);
    f.entries = std::move(entries);
    f.watched = watched;
    f.inResultPanel = resultPanel;
    return f;
}

ReportDescription makePatientFees()
{
    ReportDescription d;
    d.className = S("TfrmZYSF_ZYBRFY_TJ0000");
    d.objectName = S("frmZYSF_ZYBRFY_TJ0000");
    d.caption = S("门诊病人费用报表");
    d.failureText = S("门诊病人费用统计失败!");
    d.procedure = S("SP_SF_MZBRFY_TJ0000");
    d.scratchTables = {S("BM_GHKSTJ")};
    d.numberedPrefix = S("GHKS");
    d.variant = patientFeeVariant;
    // The entries are not in the order of their values: 记账 is third in the list but has the value
    // "3", and 预交金 after it has "2". The value, not the index, is what the parameter needs.
    FilterDef payClass = valueList("edZFLBMC", "统计类别", "AS_TJLB00",
                                   {{QString(), S("0")}, {S("现金"), S("1")}, {S("记账"), S("3")}, {S("预交金"), S("2")}}, true, false);
    // The value joins the trimmed category and the class number: YBLB00 "A" with FBBH00 3 gives
    // "A3". "-1" stands for all patients.
    FilterDef klass = listFilter(S("edYBLB00"), S("投保类别"), S("AS_YBLB00"), S("所有病人"), S("-1"),
                                 S("select YBMC00, TRIM(YBLB00) || CAST(FBBH00 AS TEXT) from IC_YBBRLB"));
    klass.watched = false;
    FilterDef branch = branchFilter();
    FilterDef mode;
    mode.kind = FilterKind::Radio;
    mode.objectName = S("rbBR00");
    mode.parameter = S("AS_TJFS00");
    mode.entries = {{S("按病人统计"), S("0")}, {S("按病人分天统计"), S("1")}, {S("按病人分月统计"), S("2")}};
    mode.entryNames = {S("rbBR00"), S("rbBRRQ"), S("rbBRYF")};
    mode.watched = false;
    mode.inResultPanel = true;
    FilterDef level = valueList("edJBMC00", "核算级别", "as_JBMC00", {{S("票据项目"), S("0")}, {S("核算项目"), S("1")}}, false, true);
    d.filters = {payClass, klass, branch, mode, level};
    // The operator and the patient's name are inputs without a filter of their own. A blank
    // operator is sent as 所有收费员, a blank name as empty text.
    d.extraParams = [](const ReportInputs& in, QHash<QString, QString>& p) {
        const QString op = in.value(S(PatientOperatorInput)).trimmed();
        p.insert(S("AS_CZYXM0"), op.isEmpty() ? S("所有收费员") : op);
        p.insert(S("AS_BRXM00"), in.value(S(PatientNameInput)).trimmed());
    };
    // Captions of the item columns by the chosen level; GHKS99 is the amount charged to account.
    d.readCaptions = [](db::Connection& db, qint64, const QHash<QString, QString>& inputs) {
        QHash<QString, QString> captions;
        // The inputs are keyed by parameter name here, so the level is looked up as as_JBMC00 and
        // not as edJBMC00.
        const bool accounting = inputs.value(S("as_JBMC00")).trimmed() == u"1";
        // The key is the trimmed item number. When a number comes more than once, the first name
        // read is kept.
        for (const db::Row& r : db.query(accounting ? S("SELECT YJHSBH AS BH, HSXMMC AS MC FROM VW_BM_YJHSXM")
                                                    : S("SELECT BH0000 AS BH, XMMC00 AS MC FROM BM_FPXM00")))
            if (const QString bh = r.str(u"BH").trimmed(); !captions.contains(bh))
                captions.insert(bh, r.str(u"MC").trimmed());
        // Set after the loop, so it replaces the name of an item that might be numbered 99.
        captions.insert(S("99"), S("记账"));
        return captions;
    };
    d.columns = {{S("BRBLH0"), S("病历号"), 10}, {S("BRXM00"), S("姓名"), 10},   {S("BRXB00"), S("性别"), 4, true},
                 {S("TYDWMC"), S("单位名称"), 10}, {S("GHRQ00"), S("日期"), 8}, {S("XMHJ00"), S("合计")}};
    d.adjustColumns = [](const ReportInputs& in, const StatisticResult&, std::vector<ResultColumn>& columns) {
        const QString m = in.value(S("rbBR00"));
        for (ResultColumn& c : columns) {
            c.plain = true;
            if (c.field == u"GHRQ00") {
                // One row per patient has no single date, so the column is hidden in mode "0"; in
                // mode "2" it holds months and is titled so.
                c.visible = m != u"0";
                c.caption = m == u"2" ? S("月份") : S("日期");
            } else if (c.field == u"TYDWMC") {
                // The unit name is shown at one hospital, told by its site id.
                c.visible = session::gSiteHospitalId.trimmed() == u"970976";
            } else if (c.field == u"GHKS99") {
                c.widthChars = 10;
            }
        }
    };
    d.periodLabel = S("记账时间");
    d.listLabel = S("门诊病人费用统计结果列表:");
    d.specialCaption = S("特殊打印(&T)");
    d.exportButton = false;
    d.gridFilter = true;
    // The account column opens the patient's fee lines instead.
    d.gridFilterFields = {S("BRBLH0"), S("BRXM00"), S("BRXB00"), S("TYDWMC"), S("GHRQ00"), S("XMHJ00")};
    // The same GHKS01 to GHKS30 that patientFeeVariant selects; a change to one range has to be
    // made in the other.
    for (int n = 1; n <= 30; ++n)
        d.gridFilterFields << S("GHKS%1").arg(n, 2, 10, QLatin1Char('0'));
    d.title = [](const ReportInputs& in) {
        // Holds the payment class, not the insurance class. 现金 gives "门诊(现金)病人费用统计表" after the
        // branch part, and a blank choice leaves the brackets out.
        const QString klass = in.text(S("edZFLBMC")).trimmed();
        return branchTitlePart(in) + S("门诊") + (klass.isEmpty() ? QString() : u'(' + klass + u')') + S("病人费用统计表");
    };
    return d;
}

} // namespace

const ReportDescription& patientFees()
{
    static const ReportDescription d = makePatientFees();
    return d;
}

SettlementPatient settlementPatient(db::Connection& db, const QString& recordNo, qint64 cardlessClass, const QString& classList)
{
    SettlementPatient out;
    out.recordNo = recordNo.trimmed();
    // A blank number or the total row's label is no patient: the result goes back with the kind it
    // started with, and nothing is queried.
    if (out.recordNo.isEmpty() || out.recordNo == u"合计")
        return out;
    // The cardless class is always in the list, so the IN is never empty even when classList gives
    // nothing. Each further class gets a bind name of its own: two of them make IN
    // (:fb,:fb0,:fb1).
    QStringList classes = {S(":fb")};
    db::Params params{{S("blh"), out.recordNo}, {S("fb"), cardlessClass}};
    int n = 0;
    for (const qint64 feeClass : settle::feeClassList(classList)) {
        const QString name = S("fb%1").arg(n++);
        classes << u':' + name;
        params.emplace_back(name, feeClass);
    }
    const db::ResultSet rows =
        db.query(S("SELECT BRID00 FROM BM_BRXXB0 WHERE BRBLH0 = :blh AND FBBH00 IN (") + classes.join(u',') + S(") ORDER BY BRID00"), params);
    // An unknown record number and a patient of a class not listed both end here as NotAllowed;
    // the query does not tell them apart.
    if (rows.empty()) {
        out.kind = SettlementPatient::Kind::NotAllowed;
        return out;
    }
    out.kind = SettlementPatient::Kind::Found;
    // When several patients share the record number, the one with the lowest BRID00 is taken.
    out.patientId = rows.first().integer(u"BRID00");
    return out;
}

bool maySettle(db::Connection& db, const QString& systemCode, qint64 operatorId)
{
    // The answer rests on the operator's right to Action_FY_FYREG within the given system.
    return session::OperatorHoldsAction(db, systemCode, operatorId, S("Action_FY_FYREG"));
}

} // namespace his::reports
