/*
 * Lists insurance payments, sums them by payment mode and turns result rows into chart points. The
 * list and the sums are separate queries, but both take their period, modes and typed filters from
 * paymentConditions, which keeps the totals in step with the list. That helper writes the
 * conditions and fills the binds together, so a query's text must travel with the binds produced
 * for it. The chart helpers work on any result set and know nothing of the payments.
 */
#include "InsurancePayments.h"

#include <QDateTime>

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "session/LoginValues.h"

namespace his::reports {

namespace {

// The modes, amount and period every read of the payments shares; the type and mode when given.
QString paymentConditions(const char* typeTable, const QDate& from, const QDate& to, const QString& type, const QString& mode,
                          QHash<QString, QString>& binds)
{
    // Days are compared as "yyyyMMdd" text, both ends included; the time of day plays no part.
    binds.insert(S("lvKSRQ00"), from.toString(S("yyyyMMdd")));
    binds.insert(S("lvJSRQ00"), to.toString(S("yyyyMMdd")));
    QString sql = S("  and  A.ZFFS00 in (3,4,5,6)   and  A.JFJE00 <> 0   and  A.JFRQ00 >= :lvKSRQ00  and  A.JFRQ00 <= :lvJSRQ00 ");
    if (!type.trimmed().isEmpty()) {
        // typeTable is the alias IC_YBBRLB has in the calling query, "B" in the list and "C" in
        // the sums. It is pasted into the SQL, so pass only a literal; the operator's text goes
        // through a bind.
        sql += S("  and  ") + S(typeTable) + S(".YBMC00 = :lvYBMC00 ");
        binds.insert(S("lvYBMC00"), type.trimmed());
    }
    // The placeholder and its bind are added together, so a blank filter leaves neither behind.
    if (!mode.trimmed().isEmpty()) {
        sql += S("  and  A.ZFFSMC = :lvZFFSMC ");
        binds.insert(S("lvZFFSMC"), mode.trimmed());
    }
    return sql;
}

ReportDescription makeInsurancePayments()
{
    // The lambda looks up the texts by "edTJLB00" and "edZFFSMC", the object names given to the
    // filters below; the names must stay the same in both places.
    ReportDescription d = queryReport(S("TfrmZYSF_YBLBTJ"), S("frmZYSF_YBLBTJ"), S("医保支付情况查询"),
                                      [](const ReportInputs& in, QHash<QString, QString>& binds) {
                                          return insurancePaymentQuery(in.fromDate, in.toDate, in.text(S("edTJLB00")),
                                                                       in.text(S("edZFFSMC")), binds);
                                      });
    // Widths from the designed pixels, at about six pixels a character.
    d.columns = {{S("YBMC00"), S("医保类别"), 13}, {S("DJH000"), S("单据号"), 8},    {S("JFRQ00"), S("交费日期"), 10},
                 {S("JFSJ00"), S("交费时间"), 10}, {S("YBKH00"), S("医保卡号"), 16}, {S("BRXM00"), S("姓名"), 8},
                 {S("BRBLH0"), S("门诊号"), 9},    {S("ZFFSMC"), S("支付方式"), 15}, {S("JFJE00"), S("交费金额"), 11},
                 {S("CZYXM0"), S("操作员"), 10},   {S("PJH000"), S("票据内部号"), 12}};
    const auto typed = [](const char* name, const char* label, const char* sql) {
        FilterDef f;
        f.kind = FilterKind::TypedList;
        f.objectName = S(name);
        f.label = S(label);
        f.listSql = S(sql);
        f.initial = -1;
        // A change of the text runs the statistic again rather than closing the list.
        f.watched = false;
        return f;
    };
    d.filters = {typed("edTJLB00", "医保类别", " select  YBMC00  from  IC_YBBRLB "),
                 typed("edZFFSMC", "支付方式", " select ZFFSMC from  bm_brzffs  where  zffsbh > 2 ")};
    d.periodTimes = false;
    d.printCaption = S("打印列表(&P)");
    d.specialCaption = S("特殊打印(&T)");
    d.exportButton = false;
    d.listPrint = ListPrint::GridEh;
    d.specialPrint = SpecialPrint::Sheet;
    d.gridFilter = true;
    d.title = [](const ReportInputs&) { return session::gHospitalShortName + S("门诊医保支付情况统计表"); };
    d.periodText = [](const ReportInputs& in) {
        return S("统计时间:") + in.fromDate.toString(S("yyyy-MM-dd")) + S(" 至 ") + in.toDate.toString(S("yyyy-MM-dd"));
    };
    return d;
}

} // namespace

QString insurancePaymentQuery(const QDate& from, const QDate& to, const QString& type, const QString& mode,
                              QHash<QString, QString>& binds)
{
    // RTRIM takes the trailing blanks off ZPZH00 before it is matched with the type code. Both
    // joins are inner, so a payment without a matching insurance type or patient is not listed.
    return S("select B.YBMC00, A.DJH000, A.JFRQ00, A.JFSJ00, C.YBKH00, C.BRXM00, C.BRBLH0, A.ZFFSMC, A.JFJE00, A.CZYXM0, A.PJH000 "
             " from  SF_BRJFB0 A, IC_YBBRLB B, BM_BRXXB0 C  where  A.BRID00 = C.BRID00 and RTRIM(A.ZPZH00) = B.YBLB00  ")
           + paymentConditions("B", from, to, type, mode, binds);
}

db::ResultSet insurancePaymentSums(db::Connection& db, const ReportInputs& in)
{
    QHash<QString, QString> binds;
    // Grouping is by name, so mode numbers sharing a name become one line. MIN(ZFFSBH) is there
    // because the number is not a grouping column and can be ordered by only as an aggregate.
    const QString sql = S(" select B.ZFFSMC, SUM(A.JFJE00) AS JFJE00 from  SF_BRJFB0 A, BM_BRZFFS B, IC_YBBRLB C "
                          " where  A.ZFFS00 = B.ZFFSBH  and  RTRIM(A.ZPZH00) = C.YBLB00  ")
                        + paymentConditions("C", in.fromDate, in.toDate, in.text(S("edTJLB00")), in.text(S("edZFFSMC")), binds)
                        + S(" group by  B.ZFFSMC  order by MIN(B.ZFFSBH) ");
    db::Params params;
    // The hash has no fixed order, which does no harm because each value carries its placeholder's
    // name.
    for (auto it = binds.begin(); it != binds.end(); ++it)
        params.push_back({it.key(), it.value()});
    return db.query(sql, params);
}

QString modeSumText(const db::ResultSet& sums)
{
    QString text;
    for (const db::Row& r : sums)
        text += r.str(u"ZFFSMC").trimmed() + u':' + r.money(u"JFJE00").plainText() + u' ';
    return text;
}

bool isSeriesKind(int kind)
{
    // The numbers have a gap at 5, so a plain range test would let through a value SeriesKind does
    // not name.
    return kind >= 0 && kind <= 7 && kind != 5;
}

std::optional<double> chartDateTime(const QString& text)
{
    const QString t = text.trimmed();
    // A form must match the whole text, so a date alone fails the two forms with a time and
    // reaches "yyyyMMdd" or "yyyy-MM-dd", which give midnight. Text matching none of the four
    // gives nullopt.
    for (const char* form : {"yyyyMMddHH:mm:ss", "yyyy-MM-dd HH:mm:ss", "yyyyMMdd", "yyyy-MM-dd"}) {
        // Local time, as the chart's date axis shows it.
        const QDateTime when = QDateTime::fromString(t, QString::fromLatin1(form));
        if (when.isValid())
            return double(when.toMSecsSinceEpoch());
    }
    return std::nullopt;
}

std::vector<ChartPoint> chartPoints(const db::ResultSet& rows, const QString& labelField, const QString& xField,
                                    const QString& yField, bool xDateTime, bool yDateTime)
{
    std::vector<ChartPoint> points;
    for (const db::Row& r : rows) {
        // Dates and numbers both end up as an optional double, so one test covers any mix of
        // marked and unmarked axes.
        const std::optional<double> x = xDateTime ? chartDateTime(r.str(xField)) : r.number(xField);
        const std::optional<double> y = yDateTime ? chartDateTime(r.str(yField)) : r.number(yField);
        if (x && y)
            points.push_back({r.str(labelField).trimmed(), *x, *y});
    }
    return points;
}

const ReportDescription& insurancePayments()
{
    static const ReportDescription d = makeInsurancePayments();
    return d;
}

} // namespace his::reports
