/*
 * Describes the outpatient income statistic: a stored procedure run once per patient class, with
 * its rows read back from BM_MZSRTJ by ID0000. The description is built once and shared, so
 * nothing of a single run is kept in it; the choices of a run arrive as ReportInputs, from which
 * incomeVariant makes the select and two of the parameters and incomePatientClasses the classes to
 * repeat over. The title functions read the same inputs, so the headings follow the filters. The
 * visit-card deposit account stands apart: it is summed straight from the fee lines and does not
 * need the statistic to have run.
 */
#include "OutpatientIncome.h"

#include "StatisticRun.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "server/tables/FeeLines.h"
#include "session/LoginValues.h"

namespace his::reports {

namespace {

// Both item halves, unless a fee kind is chosen or both a payment class and an accounting item are.
bool incomeTwoHalves(const ReportInputs& in)
{
    const bool payment = !in.text(S("edZFLBMC")).trimmed().isEmpty();
    const bool item = !in.text(S("edHSXM00")).trimmed().isEmpty();
    // "0" is the value of 全部. So 现金 without an item still gives both halves, 现金 with an item gives
    // one, and 自付 gives one whatever else is chosen.
    return in.value(S("Ra_all")) == u"0" && !(payment && item);
}

ReportVariant incomeVariant(db::Connection&, const ReportInputs& in)
{
    ReportVariant v;
    v.procedure = S("SP_SF_MZFPSR_TJ0000");
    v.failureText = S("门诊收入报表统计失败!");
    v.numbered = false;
    // The one-half select still takes XMBH02, but neither the name nor the amount that go with it.
    v.resultSql = incomeTwoHalves(in) ? S("select ID0000, XMBH01, XMMC01, XMJE01, XMBH02, XMMC02, XMJE02 from BM_MZSRTJ ")
                                      : S("select ID0000, XMBH01, XMMC01, XMJE01, XMBH02 from BM_MZSRTJ ");
    // The null test is needed because a null XMBH01 compared with '-1' is not true in SQL, and
    // such rows would drop out.
    v.resultSql += S("where ID0000 = :lvID0000 and (XMBH01 <> '-1' or XMBH01 is null) order by ID0000, ORDER0, XMBH01, XMBH02");
    const QString item = in.text(S("edHSXM00")).trimmed();
    // Both parameters go by the shown text, not by the entry's value. A blank item is sent as
    // 所有项目. The branch counts as chosen from index 1 on; index 0, the blank entry, is sent as "0",
    // and so is a missing index.
    v.params = {{S("AS_HSXMMC"), item.isEmpty() ? S("所有项目") : item},
                {S("as_YYJC00"), in.indexes.value(S("edYYJC00"), 0) > 0 ? in.text(S("edYYJC00")).trimmed() : S("0")}};
    return v;
}

// The patient classes to run: the rows of the chosen class's name, or "所有病人".
QStringList incomePatientClasses(db::Connection& db, const ReportInputs& in)
{
    const QString cls = in.text(S("edFBMC00")).trimmed();
    if (cls.isEmpty())
        return {S("所有病人")};
    // A name that matches no row of IC_YBBRLB gives an empty list, not 所有病人.
    QStringList out;
    for (const db::Row& r : db.query(S("select YBMC00 from IC_YBBRLB where YBMC00 = :lvYBMC00"), {{S("lvYBMC00"), cls}}))
        out << r.str(u"YBMC00");
    return out;
}

ReportDescription makeOutpatientIncome()
{
    ReportDescription d;
    d.className = S("TfrmMZSF_MZSR00_BB");
    d.objectName = S("frmMZSF_MZSR00_BB");
    d.caption = S("门诊收入报表");
    d.failureText = S("门诊收入报表统计失败!");
    d.procedure = S("SP_SF_MZFPSR_TJ0000");
    d.scratchTables << S("BM_MZSRTJ");
    d.numberedPrefix.clear();
    d.columns = {{S("XMMC01"), S("项目名称"), 14, false}, {S("XMMC02"), S("项目名称"), 30, false}, {S("XMJE01"), S("金额"), 18, false},
                 {S("XMJE02"), S("金额"), 18, false},     {S("ID0000"), {}, 0, true},          {S("XMBH01"), {}, 0, true},
                 {S("XMBH02"), {}, 0, true}};

    // No parameter is named for this filter: its text reaches the procedure through repeatOver and
    // repeatParameter (AS_BRFBMC), one class per run.
    FilterDef patientClass;
    patientClass.objectName = S("edFBMC00");
    patientClass.label = S("病人类别");
    patientClass.entries = {{QString(), QString()}};
    patientClass.listSql = S("select YBMC00 from IC_YBBRLB");
    FilterDef mainCentre;
    mainCentre.kind = FilterKind::Check;
    mainCentre.objectName = S("chk_dzx");
    mainCentre.label = S("按大中心查询");
    mainCentre.parameter = S("AS_SFDZX0");
    mainCentre.entries = {{QString(), S("N")}, {QString(), S("Y")}};
    mainCentre.watched = false;
    FilterDef paymentClass;
    paymentClass.objectName = S("edZFLBMC");
    paymentClass.label = S("统计类别");
    paymentClass.parameter = S("AS_TJLB00");
    paymentClass.entries = {{QString(), S("0")}, {S("现金"), S("1")}, {S("预交金"), S("2")}};
    FilterDef spread;
    spread.kind = FilterKind::Radio;
    spread.objectName = S("ckFPXM");
    spread.parameter = S("AS_XXLB00");
    spread.entries = {{S("按票据项目(&F)"), S("0")}, {S("按核算项目(&S)"), S("1")}};
    spread.entryNames = {S("ckFPXM"), S("ckHSXM00")};
    // The item has no parameter of its own either, since a blank one must be sent as 所有项目;
    // incomeVariant does that with AS_HSXMMC. The branch below is likewise sent by incomeVariant,
    // as as_YYJC00.
    FilterDef item;
    item.objectName = S("edHSXM00");
    item.entries = {{QString(), QString()}};
    item.listSql = S("select TRIM(XMMC00) || '(' || TRIM(BH0000) || ')' from BM_PARAMS order by BH0000");
    item.visible = false;
    FilterDef branch;
    branch.objectName = S("edYYJC00");
    branch.label = S("医 院 简 称");
    branch.entries = {{QString(), S("0")}};
    branch.listSql = S("select YYJC00 from XT_YYXX00");
    FilterDef feeClass = feeClassFilter(S("EX_FB"), S("费别："), S("AS_FBBH00"), S("所有费别"));
    feeClass.watched = false;
    FilterDef feeKind;
    feeKind.kind = FilterKind::Radio;
    feeKind.objectName = S("Ra_all");
    feeKind.parameter = S("AS_FYFSLB");
    feeKind.entries = {{S("全部"), S("0")}, {S("自付"), S("1")}, {S("记账"), S("2")}, {S("减免"), S("3")}};
    feeKind.entryNames = {S("Ra_all"), S("Ra_zf"), S("Ra_jz"), S("Ra_jm")};
    d.filters = {patientClass, mainCentre, paymentClass, spread, item, branch, feeClass, feeKind};
    d.variant = incomeVariant;
    d.repeatOver = incomePatientClasses;
    d.repeatParameter = S("AS_BRFBMC");
    d.printCaption = S("打印(&P)");
    d.specialCaption = S("特殊打印(&T)");
    d.listPrint = ListPrint::PlainGrid;
    d.specialPrint = SpecialPrint::Sheet;
    d.exportButton = false;
    d.columnChooser = false;
    // Index 0 (全部) adds nothing to the title; index 1 gives "(自付)".
    d.titleSuffix = [](const ReportInputs& in) {
        return in.indexes.value(S("Ra_all"), 0) == 0 ? QString() : S("(") + in.text(S("Ra_all")) + S(")");
    };
    d.title = outpatientIncomeTitle;
    return d;
}

QString incomeBranchPart(const ReportInputs& in)
{
    // The chosen branch's name, or the hospital's short name with "(全部)" when the blank first
    // entry stands.
    return in.indexes.value(S("edYYJC00"), 0) > 0 ? in.text(S("edYYJC00")) : session::gHospitalShortName + S("(全部)");
}

} // namespace

const ReportDescription& outpatientIncome()
{
    // Built at the first call and kept until the program ends, so callers may hold the reference.
    static const ReportDescription d = makeOutpatientIncome();
    return d;
}

QString outpatientIncomeTitle(const ReportInputs& in)
{
    const QString payment = in.text(S("edZFLBMC")).trimmed();
    // With no branch chosen and 现金 as the payment class this gives the short name, then
    // "(全部)(现金)门诊收入报表", then the suffix.
    return incomeBranchPart(in) + (payment.isEmpty() ? QString() : S("(") + payment + S(")")) + S("门诊收入报表") + in.suffix;
}

QString outpatientIncomeSheetTitle(const ReportInputs& in) { return incomeBranchPart(in) + S("门诊收入报表") + in.suffix; }

QString outpatientIncomeClassPart(const ReportInputs& in)
{
    const QString cls = in.text(S("edFBMC00")).trimmed();
    return cls.isEmpty() ? S("    所有病人") : S("    费别:") + cls;
}

CardDepositAccount readCardDepositAccount(db::Connection& db, const ReportInputs& in, qint64 cardFeeItem)
{
    // Dates and times are written at fixed width, high part first, so that comparing the joined
    // text CZRQ00 || CZSJ00 orders the lines by time.
    const QString from = in.fromDate.toString(S("yyyyMMdd")), to = in.toDate.toString(S("yyyyMMdd"));
    const db::Params p{{S("lvSFDM"), cardFeeItem},
                       {S("lvKSRQ00"), from},
                       {S("lvJSRQ00"), to},
                       {S("lvKSRQSJ"), from + in.fromTime.toString(S("HH:mm:ss"))},
                       {S("lvJSRQSJ"), to + in.toTime.toString(S("HH:mm:ss"))}};
    // The item's lines of every day up to the end, read day by day, each summed into its part.
    const QString within = S(" AND CZRQ00 >= :lvKSRQ00 AND CZRQ00 <= :lvJSRQ00 AND CZRQ00 || CZSJ00 >= :lvKSRQSJ AND CZRQ00 || CZSJ00 <= :lvJSRQSJ");
    // One pass makes all three sums. days() gets no start because the opening part needs the lines
    // of all earlier days; the end day's later lines are cut by the time test in `within`. With a
    // start at 08:00:00, a line of 07:59:59 on the first day counts as before the period and one
    // of 08:00:00 as inside it.
    const db::ResultSet r = db.query(
        tables::FeeLines::days({}, S("lvJSRQ00"))
            + S("SELECT SUM(CASE WHEN CZRQ00 <= :lvKSRQ00 AND CZRQ00 || CZSJ00 < :lvKSRQSJ THEN HJJE00 END) QQJC00, "
                "SUM(CASE WHEN HJJE00 > 0") + within + S(" THEN HJJE00 END) BQZJ00, "
                "SUM(CASE WHEN HJJE00 < 0") + within + S(" THEN HJJE00 END) BQJS00 "
                "FROM FYRQ D JOIN SF_FYMX00 A ON A.CZRQ00 = D.RQ WHERE A.XMBH00 = :lvSFDM"),
        p);
    CardDepositAccount a;
    if (!r.empty()) {
        const db::Row& row = r.first();
        // A CASE without ELSE is null for lines outside its part, so a part without lines sums to
        // null, not 0, and has to be turned into an empty Money here. The negative lines keep
        // their sign, which is why balance() adds all three parts.
        a.before = row.isNull(u"QQJC00") ? Money() : row.money(u"QQJC00");
        a.added = row.isNull(u"BQZJ00") ? Money() : row.money(u"BQZJ00");
        a.reduced = row.isNull(u"BQJS00") ? Money() : row.money(u"BQJS00");
    }
    return a;
}

QString hashDotZeroZero(const Money& m)
{
    // 0.50 becomes ".50" and -0.05 becomes "-.05", where the zero after the sign is removed. 10.20
    // stays as it is, since it starts with "10." and not "0.".
    QString s = m.toString(2);
    if (s.startsWith(S("0.")))
        s.remove(0, 1);
    else if (s.startsWith(S("-0.")))
        s.remove(1, 1);
    return s;
}

} // namespace his::reports
