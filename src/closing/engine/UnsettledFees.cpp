/*
 * Builds the descriptions of the two unsettled fee reports and the texts that go with them. One
 * maker serves both: it chooses the procedure, SQL and columns by a flag and hangs on the
 * functions that give captions, title and period. The statistic's rows are read from BM_GHKSTJ by
 * batch id, with numbered amount columns whose captions depend on the chosen spread. Captions and
 * columns therefore meet by their two-digit number text.
 */
#include "UnsettledFees.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "session/LoginValues.h"

namespace his::closing {

namespace {

using namespace reports;

// Gives ", B.GHKS01" up to ", B.GHKS99". Each piece starts with its comma, so the text goes
// straight behind the last named field of a select list.
QString numberedFields()
{
    QString s;
    for (int n = 1; n <= 99; ++n)
        s += S(", B.GHKS%1").arg(n, 2, 10, QLatin1Char('0'));
    return s;
}

// GHRQ00 holds a date in the per-patient result but the fee class in the summary, so the class
// name is joined on BEIZH2 in the first and on GHRQ00 in the second. In both, "-1" there marks the
// totals row.
ReportDescription makeUnsettled(bool perPatient)
{
    ReportDescription d;
    d.className = perPatient ? S("TFrmMZSF_WJSFYCX") : S("TFrmMZSF_WJSFYHZ");
    d.objectName = perPatient ? S("FrmMZSF_WJSFYCX") : S("FrmMZSF_WJSFYHZ");
    d.caption = perPatient ? S("门诊病人未结算费用查询") : S("门诊病人未结算费用汇总报表");
    d.failureText = S("门诊病人未结算费用汇总报表!");
    d.procedure = perPatient ? S("SP_SF_WJFYCX") : S("SP_SF_WJFYHZ");
    d.numberedPrefix = S("GHKS");
    d.singleMoment = true;
    if (perPatient) {
        // The totals row ("合计" for its date) after the dates, as the text order puts it.
        d.resultSql = S("select B.BEIZHU BRXM00, B.BEIZH1 BRBLH0, CASE WHEN B.GHRQ00 = '-1' THEN '合计' ELSE B.GHRQ00 END GHRQ00, "
                        "A.YBMC00, B.XMHJ00") +
                      numberedFields() +
                      S(" from BM_GHKSTJ B LEFT JOIN VW_SF_YBLB00 A ON A.YBZXLB = B.BEIZH2 where B.ID0000 = :lvID0000"
                        " order by CASE WHEN B.GHRQ00 = '-1' THEN 1 ELSE 0 END, B.GHRQ00, B.BEIZH1");
        d.columns = {{S("BRXM00"), S("病人姓名"), 20, false}, {S("BRBLH0"), S("病历号"), 15, false}, {S("GHRQ00"), S("日期"), 15, false},
                     {S("YBMC00"), S("费别名称"), 20, false}, {S("XMHJ00"), S("合 计"), 15, false}};
        d.queryCaption = S("查询(&U)");
        d.gridFilter = true;
    } else {
        // The totals row first, then the rows of no named class, as a descending order puts nulls
        // first; then the classes, descending.
        d.resultSql = S("select COALESCE(A.YBMC00, CASE WHEN B.GHRQ00 = '-1' THEN '合计' END) YBMC00, B.ID0000, B.GHRQ00, B.XMHJ00") +
                      numberedFields() +
                      S(" from BM_GHKSTJ B LEFT JOIN VW_SF_YBLB00 A ON A.YBZXLB = B.GHRQ00 where B.ID0000 = :lvID0000"
                        " order by CASE WHEN B.GHRQ00 = '-1' THEN 0 WHEN A.YBZXLB IS NULL THEN 1 ELSE 2 END, A.YBZXLB DESC");
        d.columns = {{S("YBMC00"), S("费别名称"), 20, false}, {S("ID0000"), {}, 0, true}, {S("GHRQ00"), {}, 0, true},
                     {S("XMHJ00"), S("合 计"), 15, false}};
        d.queryCaption = S("统计(&U)");
    }
    FilterDef spread;
    spread.objectName = S("edJBMC00");
    spread.label = S("财务项目：");
    spread.parameter = S("AS_TJLB00");
    spread.entries = {{S("发票项目"), S("0")}, {S("一级核算项目"), S("1")}, {S("二级核算项目"), S("2")}};
    spread.watched = false;
    d.filters = {spread};
    // The captions follow the spread the operator chose, so they are read from the inputs on each
    // call and not fixed here.
    d.readCaptions = [](db::Connection& db, qint64, const QHash<QString, QString>& inputs) {
        return unsettledCaptions(db, inputs.value(S("AS_TJLB00")));
    };
    d.printCaption = S("打印(&P)");
    d.listPrint = ListPrint::GridEh;
    d.specialPrint = SpecialPrint::None;
    d.exportButton = false;
    d.columnChooser = false;
    // The flag is captured by value because the function outlives this call. The chosen spread
    // closes the title, as in "...查询(发票项目)".
    d.title = [perPatient](const ReportInputs& in) {
        return session::gHospitalShortName + (perPatient ? S("门诊病人未结算费用查询(") : S("门诊病人未结算费用汇总报表(")) +
               in.text(S("edJBMC00")) + u')';
    };
    // Only the from side is used, as the report looks at a single moment.
    d.periodText = [](const ReportInputs& in) {
        return S("统计时间:") + in.fromDate.toString(S("yyyy-MM-dd")) + u' ' + in.fromTime.toString(S("HH:mm:ss"));
    };
    return d;
}

} // namespace

const ReportDescription& unsettledFeeQuery()
{
    // Built on the first call and kept for the program's life, so callers may hold its address.
    static const ReportDescription d = makeUnsettled(true);
    return d;
}

const ReportDescription& unsettledFeeSummary()
{
    static const ReportDescription d = makeUnsettled(false);
    return d;
}

QHash<QString, QString> unsettledCaptions(db::Connection& db, const QString& spread)
{
    const QString s = spread.trimmed();
    // Both code lists rename their caption field to GHKSMC, so numberedCaptions can read either.
    if (s == u"0")
        return numberedCaptions(db.query(S("SELECT BH0000, XMMC00 AS GHKSMC FROM BM_FPXM00")));
    if (s == u"1")
        return numberedCaptions(db.query(S("SELECT BH0000, HSXMMC AS GHKSMC FROM BM_YYHSXM")));
    // The id is a number: column "05" is id 5.
    QHash<QString, QString> out;
    // Rows come in BH0000 order and the first caption for an id stays; a later duplicate is passed
    // over.
    for (const db::Row& r : db.query(S("SELECT HSXMID, HSXMMC FROM BM_YYHSXM WHERE HSXMID IS NOT NULL ORDER BY BH0000"))) {
        // Padded to two digits to match the column names: id 5 gives "05", id 12 gives "12".
        const QString number = S("%1").arg(r.integer(u"HSXMID"), 2, 10, QLatin1Char('0'));
        if (!out.contains(number))
            out.insert(number, r.str(u"HSXMMC").trimmed());
    }
    return out;
}

QString unsettledFooter(const QString& operatorName, const QDate& today)
{
    return S("分管院长:       科主任:       制单:") + operatorName + S(" 出纳：      会计：      复核：       制表时间:") +
           today.toString(S("yyyy-MM-dd"));
}

} // namespace his::closing
