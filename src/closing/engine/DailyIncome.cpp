/*
 * Describes the outpatient day sheet and computes the fund lines that go with it. The two paths
 * share no data: the report description names a procedure and reads its batch from BM_GHKSTJ,
 * while the summary queries settlements and bills itself, so both need the same inputs to speak of
 * the same period. The site option for unit fees decides the procedure and, with a second option,
 * whether the card insurance column shows. The summary's text methods just format sums already
 * read.
 */
#include "DailyIncome.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "session/Parameter.h"

namespace his::closing {

namespace {

// The fixed GHKS columns get names of their own in the statement, so that d.columns can caption
// them; GHKS06 to GHKS20 keep the prefix and are captioned by number.
reports::ReportDescription makeDailyIncomeReport()
{
    using namespace reports;
    ReportDescription d;
    d.className = S("TFrmMZSF_MZRSRBB");
    d.objectName = S("FrmMZSF_MZRSRBB");
    d.caption = S("门诊日收入报表");
    d.failureText = S("门诊日收入失败,请稍侯再试!");
    d.procedure = S("SP_SF_MZSRTJHSXM");
    d.daySumProcedure = S("SP_SF_SRRHZ0_ADD000");
    d.scratchTables = {S("BM_GHKSTJ"), S("BM_GHKSTJ_KSDY00")};
    // GHKS01 is the sort key as well as the mark of the total row: 99999 puts that row after the
    // ones with smaller keys.
    QString sql = S("select CASE WHEN A.GHKS01 = 99999 THEN '合  计' ELSE A.GHRQ00 END MC0000, A.GHKS02 HJJE00, A.GHKS03 XJJE00,"
                    " A.GHKS04 YJJJE0, A.GHKS05 YBJE00");
    for (int n = 6; n <= 20; ++n)
        sql += S(", A.GHKS%1").arg(n, 2, 10, QLatin1Char('0'));
    sql += S(", A.GHKS99 JMJE00, A.GHKS80 YBYJJ0 from BM_GHKSTJ A where A.ID0000 = :lvID0000 order by A.GHKS01");
    d.resultSql = sql;
    // A site option picks the procedure at each run; the read of the batch stays the same.
    d.variant = [sql, failure = d.failureText](db::Connection&, const ReportInputs&) {
        // d.procedure is fixed when the description is built, so the option is read here instead.
        // The statement and failure text are captured as copies, because d is local to the
        // builder.
        ReportVariant v;
        v.procedure = dailyIncomeProcedure(session::parameterValue(S("SF_MZRBBSFKCDWTJFY"), S("N")));
        v.resultSql = sql;
        v.failureText = failure;
        return v;
    };
    d.numberedPrefix = S("GHKS");
    d.columns = {{S("MC0000"), S("项    目"), 12, false}, {S("HJJE00"), S("合 计"), 14, false},
                 {S("XJJE00"), S("现金结算"), 12, false},  {S("YJJJE0"), S("IC卡结算"), 12, false},
                 {S("YBJE00"), S("医保结算"), 12, false},  {S("JMJE00"), S("减免金额"), 12, false},
                 {S("YBYJJ0"), S("其中IC卡医保"), 12, false}};
    FilterDef items;
    items.objectName = S("ComboBox1");
    items.label = S("财务项目");
    items.parameter = S("AS_TJXMLB");
    items.entries = {{S("发票项目"), S("0")}, {S("一级核算项目"), S("1")}, {S("二级核算项目"), S("2")}};
    items.watched = false;
    FilterDef insurance;
    insurance.objectName = S("EX_YBLB");
    insurance.label = S("医保分类");
    insurance.parameter = S("as_YBFLMC");
    insurance.listSql = S("select MC0000 from BM_TYZD00 where ZDMC00 = '医保分类' and YXBZ00 = '1' order by XSXH00");
    insurance.watched = false;
    d.filters = {items, insurance};
    d.queryCaption = S("统计(&U)");
    d.printCaption = S("打印(&P)");
    d.specialCaption = S("特殊打印(&T)");
    d.listPrint = ListPrint::GridEh;
    d.specialPrint = SpecialPrint::Sheet;
    d.exportButton = false;
    d.columnChooser = false;
    d.autoFit = false;
    return d;
}

// The sums of the view's fund columns over the settlements the condition keeps.
DailyIncomeFunds fundSums(db::Connection& db, const QString& condition, db::Params params)
{
    // The condition is appended to the WHERE clause, so it must start with " AND", and a name it
    // binds must be in params. Sums without GROUP BY yield one row even for no settlements, which
    // is what first() relies on, and COALESCE turns their nulls into zero.
    const db::ResultSet r = db.query(
        S("SELECT COALESCE(SUM(A.GRZHZF), 0) AS GRZHZF, COALESCE(SUM(A.TCJJZF), 0) AS TCJJZF, COALESCE(SUM(A.NHTCJJ), 0) AS NHTCJJ,"
          " COALESCE(SUM(A.SBGRZH), 0) AS SBGRZH, COALESCE(SUM(A.SBTCJJ), 0) AS SBTCJJ, COALESCE(SUM(A.GWYBZ0), 0) AS GWYBZ0,"
          " COALESCE(SUM(A.ZFJE00), 0) AS ZFJE00, COALESCE(SUM(A.YBYL23), 0) AS YBYL23 FROM VW_SF_JSBBXX A"
          " WHERE A.YBDJH0 <> '0' AND A.JZRQ00 >= :d1 AND A.JZRQ00 <= :d2 AND A.JZRQ00 || A.JZSJ00 >= :t1"
          " AND A.JZRQ00 || A.JZSJ00 <= :t2")
            + condition,
        params);
    const db::Row& row = r.first();
    // The values fill DailyIncomeFunds by position. All its members are Money, so a swapped pair
    // would still compile and print under the wrong label.
    return {row.money(u"GRZHZF"), row.money(u"TCJJZF"), row.money(u"NHTCJJ"), row.money(u"SBGRZH"),
            row.money(u"SBTCJJ"), row.money(u"GWYBZ0"), row.money(u"ZFJE00"), row.money(u"YBYL23")};
}

QString yuan(const Money& m) { return m.toString(); }

} // namespace

const reports::ReportDescription& dailyIncomeReport()
{
    static const reports::ReportDescription d = makeDailyIncomeReport();
    return d;
}

// Any value but "N" after trimming, a blank one included, takes the second procedure.
QString dailyIncomeProcedure(const QString& deductUnitFees)
{
    return deductUnitFees.trimmed() == u"N" ? S("SP_SF_MZSRTJHSXM") : S("SP_SF_KCDWFY");
}

bool dailyIncomeShowsCardInsurance(const QString& deductUnitFees, const QString& cardInsuranceApart)
{
    // The first test must stay the opposite of the one in dailyIncomeProcedure, since the column
    // belongs to the second procedure.
    return deductUnitFees.trimmed() != u"N" && cardInsuranceApart.trimmed() == u"Y";
}

QStringList dailyIncomeCaptionSlots(const reports::StatisticResult& result, QStringList earlier)
{
    // Padding to ten makes every index written below valid; a longer list keeps its tail.
    while (earlier.size() < 10)
        earlier << QString();
    for (int slot = 1; slot <= 10; ++slot) {
        // Fee-class columns start at GHKS06: slot 1 looks up "06" and slot 10 looks up "15", so 16
        // to 20 have no slot.
        const QString caption = result.captions.value(QString::number(slot + 5).rightJustified(2, u'0'));
        if (!caption.isEmpty())
            earlier[slot - 1] = caption;
    }
    return earlier;
}

DailyIncomeSummary dailyIncomeSummary(db::Connection& db, const reports::ReportInputs& in, const QString& insuranceClass)
{
    // The bounds are fixed-width text, so comparing them as strings follows time. Date and time
    // form one moment: from 08:00 on one day to 17:00 on the next also takes in 20:00 on the first
    // day.
    const QString d1 = in.fromDate.toString(S("yyyyMMdd")), d2 = in.toDate.toString(S("yyyyMMdd"));
    const QString t1 = d1 + in.fromTime.toString(S("HH:mm:ss")), t2 = d2 + in.toTime.toString(S("HH:mm:ss"));
    const db::Params period{{S("d1"), d1}, {S("d2"), d2}, {S("t1"), t1}, {S("t2"), t2}};
    DailyIncomeSummary s;
    const QString cls = insuranceClass.trimmed();
    if (cls == u"全部") {
        s.all = fundSums(db, {}, period);
    } else {
        // A copy, because the two later queries have no :cls to bind.
        db::Params p = period;
        p.push_back({S("cls"), cls});
        s.all = fundSums(db, S(" AND A.YBFLMC = :cls"), p);
    }
    s.byCard = fundSums(db, S(" AND A.JFLBID = 1"), period);
    s.otherOwnPayments = db.query(S("SELECT COALESCE(SUM(A.ZFJE00), 0) AS JE FROM SF_BRFY00 A WHERE A.CZRQ00 >= :d1 AND A.CZRQ00 <= :d2"
                                    " AND A.CZRQ00 || A.CZSJ00 >= :t1 AND A.CZRQ00 || A.CZSJ00 <= :t2 AND A.BRFB00 NOT IN (1, 3)"),
                                  period)
                              .first()
                              .money(u"JE");
    return s;
}

QString DailyIncomeSummary::fundLine() const
{
    // The rural fund is printed as a part taken out of the pooled fund: 500 pooled with 120 rural
    // gives 380 and 120.
    return S("医保帐户:") + yuan(all.personalAccount) + S(" 统筹基金(医保):") + yuan(all.pooledFund - all.ruralFund) +
           S(" 统筹基金(新农合):") + yuan(all.ruralFund) + S(" 商保帐户:") + yuan(all.commercialAccount) + S(" 商保基金:") +
           yuan(all.commercialFund) + S(" 公务员补助:") + yuan(all.civilServant) + S(" 个人自付:") + yuan(all.ownPayment) +
           S(" 结算误差:") + yuan(all.difference);
}

QString DailyIncomeSummary::cardLine() const
{
    return S("其中：医保帐户IC:") + yuan(byCard.personalAccount) + S(" 统筹基金(医保IC):") + yuan(byCard.pooledFund - byCard.ruralFund) +
           S(" 统筹基金(新农合IC):") + yuan(byCard.ruralFund) + S(" 商保帐户IC:") + yuan(byCard.commercialAccount) + S(" 商保基金IC:") +
           yuan(byCard.commercialFund) + S(" 公务员补助IC:") + yuan(byCard.civilServant) + S(" 个人自付IC:") + yuan(byCard.ownPayment);
}

QString DailyIncomeSummary::text() const
{
    return fundLine() + S("  其他自付:") + yuan(otherOwnPayments) + u' ' + cardLine();
}

QString dailyIncomeTitle(const QString& hospital) { return hospital + S("门诊日收入报表"); }

QString dailyIncomeTemplatePeriod(const reports::ReportInputs& in)
{
    return S("统计时间:") + in.fromDate.toString(S("yyyy.MM.dd")) + u' ' + in.fromTime.toString(S("HH:mm:ss")) + S("至") +
           in.toDate.toString(S("yyyy.MM.dd")) + u' ' + in.toTime.toString(S("HH:mm:ss"));
}

} // namespace his::closing
