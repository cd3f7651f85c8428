/*
 * Prepares the daily work report of the departments and the line of summary figures that goes with
 * it. The sheet comes from SP_SF_MZZYKSGZRB through a StatisticRun, which reads BM_GHKSTJ for the
 * batch; the summary comes from a separate procedure and direct counts. Each sheet row carries
 * entries of three independent lists side by side, and dayWorkColumnSums has to respect that.
 */
#include "DayWorkSheet.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"

namespace his::reports {

namespace {

ReportDescription makeDayWorkSheet()
{
    ReportDescription d;
    d.className = S("TFrm_GKSGZRBB");
    d.objectName = S("Frm_GKSGZRBB");
    d.caption = S("各科室工作日报表");
    d.failureText = S("各科室工作日报表!");
    d.procedure = S("SP_SF_MZZYKSGZRB");
    d.scratchTables = {S("BM_GHKSTJ")};
    d.numberedPrefix.clear();
    // The three name columns BMMC00, BMMC01 and MZJCLB each have a code column of their own, where
    // 9999 marks that list's total. One row can therefore be a total in one list and an ordinary
    // entry in another.
    d.resultSql = S("SELECT XMHJ00, GHKS88, CASE WHEN GHKS01 = 9999 THEN '合计' ELSE BEIZH1 END AS BMMC00, GHKS02 AS ZYBRS0, GHKS03 AS NICU00, "
                    "GHKS04 AS ZYYJBL, GHKS13 AS ZYTJBL, GHKS05 AS ZYWZBR, GHKS06 AS ZYSWRS, GHKS07 AS ZYZDCY, "
                    "CASE WHEN GHKS11 = 9999 THEN '合计' ELSE BEIZH2 END AS BMMC01, GHKS08 AS MZGHS0, "
                    "CASE WHEN GHKS10 = 9999 THEN '合计' ELSE BEIZH3 END AS MZJCLB, GHKS09 AS JCSL00 "
                    "FROM BM_GHKSTJ WHERE GHRQ00 = '100' AND ID0000 = :lvID0000 ORDER BY XMHJ00");
    return d;
}

// A value of the summary: trimmed and cut to 20 characters.
QString summaryValue(const db::Value& v)
{
    return v.toString().trimmed().left(20);
}

// "0.##" or "0.00" of a text; empty when it is no number.
QString summaryNumber(const QString& text, bool fixedDecimals)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok)
        return {};
    if (fixedDecimals)
        return QString::number(v, 'f', 2);
    QString s = QString::number(v, 'f', 2);
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s;
}

} // namespace

const ReportDescription& dayWorkSheet()
{
    static const ReportDescription d = makeDayWorkSheet();
    return d;
}

StatisticResult runDayWork(db::Connection& db, const QDate& from, const QDate& to)
{
    StatisticRun run(db, dayWorkSheet());
    return run.run(QHash<QString, QString>{{S("AS_TJRQ00"), from.toString(S("yyyyMMdd"))}, {S("AS_JSRQ00"), to.toString(S("yyyyMMdd"))}});
}

// A failure of the procedure comes back in error, whether thrown or reported in AS_YHMSG0, and the
// counts are then not run. The count queries stand outside the try, so what they throw reaches the
// caller. ok is set only once the whole text is complete.
DayWorkSummary dayWorkSummary(db::Connection& db, const QDate& from, const QDate& to)
{
    DayWorkSummary s;
    const QString d1 = from.toString(S("yyyyMMdd")), d2 = to.toString(S("yyyyMMdd"));
    db::StoredProc proc(db, S("SP_ZH_ZHRBXX"));
    try {
        proc.set(S("V_STARTDATE"), d1);
        proc.set(S("V_STOPDATE"), d2);
        proc.execProc();
    } catch (const std::exception& e) {
        s.error = QString::fromUtf8(e.what());
        return s;
    }
    if (!proc.str(S("AS_YHMSG0")).trimmed().isEmpty()) {
        s.error = proc.str(S("AS_YHMSG0")).trimmed();
        return s;
    }
    s.text = S("入院人数：") + summaryValue(proc.get(S("V_RYRS00"))) + S(" 出院人数：") + summaryValue(proc.get(S("V_CYRS00")))
             + S(" 住院平均费用：") + summaryNumber(summaryValue(proc.get(S("V_ZYHZRZ"))), false) + S(" 门诊平均费用：")
             + summaryNumber(summaryValue(proc.get(S("V_MZPJFY"))), true);
    // Counts distinct brid00, so several rows of one brid00 count once. The text ends inside its
    // WHERE clause, which lets the grade conditions below be appended as further ANDs.
    const QString count = S(" select count(distinct brid00) AS N from vw_ss_yw0000 where ssqsrq between :ksrq00 and :jsrq00 "
                            "and COALESCE(SSJSRQ, ' ') <> ' ' and sszt00 not in ('1', '3') and ssfybz = '2' ");
    const db::Params dates{{S("ksrq00"), d1}, {S("jsrq00"), d2}};
    s.text += S(" 手术例数：") + db.queryValue(count, dates).toString();
    // COALESCE in the last entry puts rows without a grade under "其他"; a plain NOT IN would leave
    // out a NULL.
    const std::pair<const char*, const char*> grades[] = {
        {"其中：特大", " and ssdjmc in ('特大')"},
        {" 大", " and ssdjmc in ('大', '大手术')"},
        {" 中", " and ssdjmc in ('中', '中手术')"},
        {" 小", " and ssdjmc in ('小', '小手术')"},
        // Every grade counted above is left out here, "中手术" too, so no operation counts twice.
        {" 其他", " and COALESCE(ssdjmc, '0') not in ('特大', '大', '大手术', '中', '中手术', '小', '小手术')"}};
    QString byGrade;
    for (const auto& [label, condition] : grades)
        byGrade += QString::fromUtf8(label) + db.queryValue(count + QString::fromUtf8(condition), dates).toString();
    s.text += u' ' + byGrade;
    s.ok = true;
    return s;
}

// Adds up each column without the total rows, which would double the sums. The test uses the name
// column of the column's own list: a row with "合计" in BMMC00 but a department in BMMC01 is skipped
// for ZYBRS0 and still counted for MZGHS0.
QHash<QString, Money> dayWorkColumnSums(const db::ResultSet& rows)
{
    // Each count column and the name column of the list it belongs to.
    static const std::pair<const char*, const char*> lists[] = {
        {"ZYBRS0", "BMMC00"}, {"NICU00", "BMMC00"}, {"ZYYJBL", "BMMC00"}, {"ZYTJBL", "BMMC00"}, {"ZYWZBR", "BMMC00"},
        {"ZYSWRS", "BMMC00"}, {"ZYZDCY", "BMMC00"}, {"MZGHS0", "BMMC01"}, {"JCSL00", "MZJCLB"}};
    QHash<QString, Money> sums;
    for (const auto& [column, name] : lists) {
        Money sum;
        for (const db::Row& r : rows)
            if (r.str(QString::fromLatin1(name)).trimmed() != u"合计")
                sum += r.money(QString::fromLatin1(column));
        // Stored even when nothing was added, so each listed column has an entry for an empty
        // result too.
        sums.insert(QString::fromLatin1(column), sum);
    }
    return sums;
}

// 1 to 31 March 2024 gives "2024年03月01日--2024年03月31日".
QString dayWorkPeriodText(const QDate& from, const QDate& to)
{
    return from.toString(S("yyyy年MM月dd日")) + S("--") + to.toString(S("yyyy年MM月dd日"));
}

} // namespace his::reports
