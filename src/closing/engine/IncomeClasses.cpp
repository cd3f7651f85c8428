/*
 * Describes two income reports over BM_GHKSTJ, one by cashier and one by patient class, and holds
 * the lookups and texts that serve the second. For the second, the variant resolves fee class and
 * patient class to one centre class and passes it to the procedure. The settlement state starts as
 * a radio value and ends as a print suffix. The total is taken from the result's own total row.
 */
#include "IncomeClasses.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "session/LoginValues.h"

namespace his::closing {

namespace {

using namespace reports;

ReportDescription makeClassSummary()
{
    ReportDescription d;
    d.className = S("TfrmMZSF_SRFLHZ_TJ0000");
    d.objectName = S("frmMZSF_SRFLHZ_TJ0000");
    d.caption = S("门诊收入分类汇总统计");
    d.failureText = S("门诊收入分类汇总统计失败,请稍侯再试!");
    d.procedure = S("SP_SF_SFYTJ0_MXSR00");
    d.resultSql = S("select * from BM_GHKSTJ A where ID0000 = :lvID0000 order by GHRQ00");
    d.numberedPrefix = S("GHKS");
    d.columns = {{S("ID0000"), {}, 0, true}, {S("XH0000"), {}, 0, true}, {S("GHRQ00"), S("操作员"), 12, false},
                 {S("XMHJ00"), S("合计"), 0, false}};
    // The statement selects every field of the batch table, so fields not meant for the grid are
    // hidden here by prefix, in any letter case.
    d.adjustColumns = [](const ReportInputs&, const StatisticResult&, std::vector<ResultColumn>& columns) {
        for (ResultColumn& c : columns)
            if (c.field.startsWith(S("BEIZH"), Qt::CaseInsensitive) || c.field.startsWith(S("DYID"), Qt::CaseInsensitive))
                c.visible = false;
    };
    FilterDef cashier = cashierFilter();
    FilterDef category;
    category.objectName = S("edTJLBMC");
    category.label = S("统计类别");
    category.parameter = S("AS_TJLB00");
    category.entries = {{QString(), QString()}, {S("现金"), S("现金")}, {S("银行卡"), S("银行卡")}, {S("记账单"), S("记账单")}};
    d.filters = {cashier, category};
    // The cashier goes out by displayed text, and a blank one as the words for all cashiers.
    d.extraParams = [](const ReportInputs& in, QHash<QString, QString>& p) {
        const QString who = in.text(S("edCZY000")).trimmed();
        p.insert(S("AS_CZYXM0"), who.isEmpty() ? S("所有收费员") : who);
    };
    d.printCaption = S("打印(&P)");
    d.specialCaption = S("特殊打印(&T)");
    d.listPrint = ListPrint::PlainGrid;
    d.specialPrint = SpecialPrint::Sheet;
    d.exportButton = false;
    d.columnChooser = false;
    d.title = [](const ReportInputs&) { return session::gHospitalShortName + S("门诊收入分类汇总统计表"); };
    return d;
}

// The statement names its columns itself, so numbered captions are turned off. Rows that share
// GHRQ00 and BEIZHU are merged by the sums.
ReportVariant patientClassVariant(db::Connection& db, const ReportInputs& in)
{
    ReportVariant v;
    v.procedure = S("SP_SF_MZBRLBSRTJB");
    v.failureText = S("门诊分病人类别收入统计报表失败!");
    v.numbered = false;
    v.resultSql = S("select A.GHRQ00, A.BEIZHU, SUM(A.XMHJ00) XMHJ00, SUM(A.GHKS01) GHKS01, SUM(A.GHKS02) GHKS02 from BM_GHKSTJ A "
                    "where A.ID0000 = :lvID0000 group by A.GHRQ00, A.BEIZHU order by A.GHRQ00");
    v.params.insert(S("AS_YBZXLB"), patientCentreClass(db, in.value(S("exbBRFB")), in.value(S("exbBRLB")), in.text(S("exbBRLB"))));
    return v;
}

ReportDescription makePatientClass()
{
    ReportDescription d;
    d.className = S("TfrmMZSF_BRLBSRTJB");
    d.objectName = S("frmMZSF_BRLBSRTJB");
    d.caption = S("门诊分病人类别收入统计表");
    d.failureText = S("门诊分病人类别收入统计报表失败!");
    d.procedure = S("SP_SF_MZBRLBSRTJB");
    d.numberedPrefix.clear();
    d.variant = patientClassVariant;
    FilterDef feeClass = feeClassFilter(S("exbBRFB"), S("病人费别"), S("AD_FBBH00"), S("所有"));
    FilterDef patientClass;
    patientClass.objectName = S("exbBRLB");
    patientClass.label = S("病人类别");
    patientClass.parameter = S("AS_YBBRLB");
    // The filter starts with the entry for all. patientClassesOf puts the same entry first in the
    // list for a fee class, so text and value must agree in both places.
    patientClass.entries = {{S("所有"), S("-1")}};
    FilterDef cashier = listFilter(S("exbSFY"), S("收 费 员"), S("AD_SFY000"), S("所有"), S("-1"),
                                   S("select ZWXM00, YGBH00 from BM_YGBM00 where YGXZ00 LIKE '%3%' order by XKH000"));
    cashier.visible = false;
    FilterDef state;
    state.kind = FilterKind::Radio;
    state.objectName = S("ckYJS");
    state.parameter = S("AD_TJLB00");
    // The values run against the button order, 2, 1, 0, so code must go by value and not by
    // position.
    state.entries = {{S("已结算"), S("2")}, {S("未结算"), S("1")}, {S("全  部"), S("0")}};
    state.entryNames = {S("ckYJS"), S("ckWJS"), S("ckALL")};
    state.initial = 2;
    state.watched = false;
    d.filters = {feeClass, patientClass, cashier, state};
    d.printCaption = S("打印列表(&P)");
    d.specialCaption = S("特殊打印(&T)");
    d.listPrint = ListPrint::GridEh;
    d.specialPrint = SpecialPrint::Sheet;
    d.exportButton = false;
    d.columnChooser = false;
    d.title = [](const ReportInputs& in) { return S("门诊分病人类别收入统计表(") + in.text(S("exbBRFB")) + u')'; };
    // The state printed is the last run's, whatever the buttons show now.
    d.titleSuffix = [](const ReportInputs& in) { return patientClassStateSuffix(patientClassState(in)); };
    // Takes the suffix carried by the inputs instead of reading the buttons: with "--未结算" and both
    // classes at 所有 the title ends in "(所有--所有--未结算)".
    d.specialTitle = [](const ReportInputs& in) {
        return session::gHospitalShortName + S("门诊分病人类别收入统计表(") + in.text(S("exbBRFB")) + S("--") + in.text(S("exbBRLB")) +
               in.suffix + u')';
    };
    return d;
}

} // namespace

const ReportDescription& incomeClassSummary()
{
    static const ReportDescription d = makeClassSummary();
    return d;
}

const ReportDescription& incomeByPatientClass()
{
    static const ReportDescription d = makePatientClass();
    return d;
}

// Code and short name must both match, while fee class -1 lifts the fee class condition. Of
// several matches the first by YBZXLB is used, and no match gives "-1".
QString patientCentreClass(db::Connection& db, const QString& feeClass, const QString& patientClass, const QString& patientClassText)
{
    const db::ResultSet r = db.query(S("SELECT TRIM(YBZXLB) AS ZX FROM BM_YBBRLB WHERE (FBBH00 = :fb OR :fb = -1) AND TRIM(YBBRLB) = :lb "
                                       "AND TRIM(BRLBJC) = :mc ORDER BY YBZXLB"),
                                     {{S("fb"), feeClass.trimmed().toLongLong()}, {S("lb"), patientClass.trimmed()}, {S("mc"), patientClassText.trimmed()}});
    return r.empty() ? S("-1") : r.first().str(u"ZX");
}

// Unlike in patientCentreClass, -1 is no wildcard here: it is compared as a fee class number. The
// list holds at least the entry for all.
std::vector<FilterEntry> patientClassesOf(db::Connection& db, const QString& feeClass)
{
    std::vector<FilterEntry> out{{S("所有"), S("-1")}};
    for (const db::Row& r : db.query(S("SELECT BRLBJC, YBBRLB FROM BM_YBBRLB WHERE FBBH00 = :fb ORDER BY YBZXLB, YBBRLB"),
                                     {{S("fb"), feeClass.trimmed().toLongLong()}}))
        out.push_back({r.str(u"BRLBJC").trimmed(), r.str(u"YBBRLB").trimmed()});
    return out;
}

// The row marked "99" already holds the total, so adding up the rows would count the income twice.
// Without such a row the result is a default Money.
Money patientClassTotal(const StatisticResult& result)
{
    for (const db::Row& r : result.rows)
        if (r.str(u"GHRQ00").trimmed() == u"99")
            return r.money(u"XMHJ00");
    return Money();
}

// A missing or non-numeric value converts to 0, the value for all.
int patientClassState(const ReportInputs& in) { return in.value(S("ckYJS")).toInt(); }

QString patientClassStateText(int state)
{
    return state == 1 ? S(" (未结算) ") : state == 2 ? S(" (已结算) ") : QString();
}

// Same cases as patientClassStateText, in the form joined to a title; a new state has to be added
// to both. State 0 adds nothing.
QString patientClassStateSuffix(int state)
{
    return state == 1 ? S("--未结算") : state == 2 ? S("--已结算") : QString();
}

} // namespace his::closing
