/*
 * Describes the statistic of clinic items by specialty, whose result has up to 80 numbered amount
 * columns. A run names the procedure SP_SF_MZZKSR_TJRBB0, and its rows are then read back from
 * BM_YYSFTJ by the batch number lvID0000. The chosen item class selects one of three reads in
 * specialtySql, and the variant must bind the class name for exactly the read that uses it.
 * Captions for the numbered columns come from the same batch.
 */
#include "ClinicDisciplineItems.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "reports/engine/StatisticRun.h"
#include "session/LoginValues.h"

namespace his::reports {

namespace {

// Repeats the pattern for SFXM01 to SFXM80. arg() replaces every %1 in the pattern, so ",
// SUM(A.%1) AS %1" becomes ", SUM(A.SFXM07) AS SFXM07" for i = 7; the padding to two digits keeps
// the names equal to the table's columns.
QString specialtyColumns(const char* pattern)
{
    QString sql;
    for (int i = 1; i <= 80; ++i)
        sql += QString::fromUtf8(pattern).arg(QStringLiteral("SFXM%1").arg(i, 2, 10, QLatin1Char('0')));
    return sql;
}

// Builds the read for an item class. In both UNION ALL forms the two halves must list the same
// columns in the same order, so a column added to one half has to be added to the other.
QString specialtySql(const QString& itemClass)
{
    // The LEFT JOIN keeps the batch row whose BMBH00 has no charge item. Its missing name becomes
    // " 总 计", and the CASE sorts it after the items, whose BH0000 is set.
    if (itemClass == u"所有项目")
        return S("SELECT A.BMBH00, COALESCE(B.XMMC00, ' 总 计') AS XMMC00, B.SFJE00, A.XMHJ00") + specialtyColumns(", A.%1")
               + S(" FROM BM_YYSFTJ A LEFT JOIN BM_YYSFXM B ON A.BMBH00 = B.SFXMID WHERE A.ID0000 = :lvID0000 "
                   "ORDER BY CASE WHEN B.BH0000 IS NULL THEN 1 ELSE 0 END, B.BH0000");
    // Charge items are summed up to their invoice item. The total is not summed here but taken
    // from the batch's own row 999999999, which the inner joins of the first half drop when no
    // charge item has that number.
    if (itemClass == u"发票项目")
        return S("SELECT C.XMMC00, SUM(B.SFJE00) AS SFJE00, SUM(A.XMHJ00) AS XMHJ00") + specialtyColumns(", SUM(A.%1) AS %1")
               + S(" FROM BM_YYSFTJ A JOIN BM_YYSFXM B ON A.BMBH00 = B.SFXMID JOIN BM_FPXM00 C ON B.MZFPID = C.FPXMID "
                   "WHERE A.ID0000 = :lvID0000 GROUP BY C.XMMC00 UNION ALL SELECT ' 总 计' AS XMMC00, B.SFJE00, A.XMHJ00")
               + specialtyColumns(", A.%1")
               + S(" FROM BM_YYSFTJ A LEFT JOIN BM_YYSFXM B ON A.BMBH00 = B.SFXMID WHERE A.BMBH00 = 999999999 AND A.ID0000 = :lvID0000");
    // Both halves share this text, so the total covers exactly the rows listed above it. As an
    // aggregate without GROUP BY, the second half returns its one row even when no item matches.
    const QString join = S(" FROM BM_YYSFTJ A JOIN BM_YYSFXM B ON A.BMBH00 = B.SFXMID JOIN BM_FPXM00 C ON B.MZFPID = C.FPXMID "
                           "WHERE C.XMMC00 = :AS_XMLB00 AND A.ID0000 = :lvID0000");
    return S("SELECT B.XMMC00, B.SFJE00, A.XMHJ00") + specialtyColumns(", A.%1") + join
           + S(" UNION ALL SELECT ' 总 计' AS XMMC00, SUM(B.SFJE00) AS SFJE00, SUM(A.XMHJ00) AS XMHJ00") + specialtyColumns(", SUM(A.%1) AS %1")
           + join;
}

ReportDescription makeSpecialtyItems()
{
    ReportDescription d;
    d.className = S("TfrmMZSF_MZZKXM_BB");
    d.objectName = S("frmMZSF_MZZKXM_BB");
    d.caption = S("门诊专科项目统计");
    d.failureText = S("门诊专科项目统计失败!");
    d.procedure = S("SP_SF_MZZKSR_TJRBB0");
    d.resultSql = specialtySql(S("发票项目"));
    // The item class chooses the read of the batch; one invoice item is bound by its name.
    d.variant = [](db::Connection&, const ReportInputs& in) {
        ReportVariant v;
        v.procedure = S("SP_SF_MZZKSR_TJRBB0");
        v.failureText = S("门诊专科项目统计失败!");
        const QString itemClass = in.value(S("edXMLB"));
        v.resultSql = specialtySql(itemClass);
        // These two names must stay the same as those tested in specialtySql: only the remaining
        // case has the placeholder :AS_XMLB00 in its SQL.
        if (itemClass != u"所有项目" && itemClass != u"发票项目")
            v.resultBinds.insert(S("AS_XMLB00"), itemClass);
        return v;
    };
    // The captions are looked up by batch because the specialty behind a column number is stored
    // per run in BM_GHKSTJ_KSDY00, not fixed in the code.
    d.readCaptions = [](db::Connection& db, qint64 batch, const QHash<QString, QString>&) {
        return numberedCaptions(db.query(S("SELECT A.BH0000, TRIM(B.ZKMC00) AS GHKSMC FROM BM_GHKSTJ_KSDY00 A JOIN BM_ZKMC00 B ON A.GHKSBH = B.ZKBM00 "
                                           "WHERE A.ID0000 = :lvID0000"),
                                         {{S("lvID0000"), batch}}));
    };
    d.columns = {{S("BMBH00"), {}, 0, true}, {S("ID0000"), {}, 0, true}, {S("XMMC00"), S("项目名称"), 20, false},
                 {S("SFJE00"), S("单价"), 8, true}, {S("XMHJ00"), S("合计"), 0, false}};
    // Counted quantities show as whole numbers; the unit price stays an amount.
    d.adjustColumns = [](const ReportInputs& in, const StatisticResult&, std::vector<ResultColumn>& columns) {
        // "0" is the value of the quantity choice below; with any other value the columns keep
        // showing amounts.
        if (in.value(S("ckSLTJ")) != u"0")
            return;
        for (ResultColumn& c : columns)
            if (c.amount && c.field.compare(S("SFJE00"), Qt::CaseInsensitive) != 0)
                c.count = true;
    };
    FilterDef specialty = listFilter(S("edZXKSMC"), S("专科"), S("AS_GHZKBH"), S("所有专科"), S("-1"),
                                     S("select TRIM(ZKMC00), TRIM(CAST(ZKBM00 AS TEXT)) from BM_ZKMC00 order by ZKBM00"));
    FilterDef feeClass = feeClassFilter(S("edFBMC00"), S("费别"), S("AS_FBBH00"), S("所有病人"));
    // No procedure parameter is set for this filter: its text is read by the variant through the
    // name edXMLB and only changes how the finished batch is read.
    FilterDef itemClass;
    itemClass.objectName = S("edXMLB");
    itemClass.label = S("项目类别");
    itemClass.entries = {{S("发票项目"), S("发票项目")}};
    itemClass.listSql = S("select TRIM(XMMC00) from BM_FPXM00 order by BH0000");
    FilterDef kind;
    kind.kind = FilterKind::Radio;
    kind.objectName = S("ckSLTJ");
    kind.parameter = S("AS_TJLB00");
    kind.entries = {{S("数量(&S)"), S("0")}, {S("收入(&R)"), S("1")}};
    kind.entryNames = {S("ckSLTJ"), S("ckSRTJ")};
    kind.initial = 1;
    d.filters = {specialty, feeClass, itemClass, kind};
    d.printCaption = S("打印(&P)");
    d.specialCaption = S("特殊打印(&V)");
    d.listPrint = ListPrint::GridEh;
    d.specialPrint = SpecialPrint::Sheet;
    d.exportButton = false;
    d.columnChooser = false;
    d.gridFilter = true;
    // With the fee text "自费" the title ends in "门诊专科(自费)项目报表"; with a blank one the brackets are
    // left out too.
    d.title = [](const ReportInputs& in) {
        const QString fee = in.text(S("edFBMC00")).trimmed();
        return session::gHospitalShortName + S("门诊专科") + (fee.isEmpty() ? QString() : S("(") + fee + S(")")) + S("项目报表");
    };
    return d;
}

} // namespace

const ReportDescription& clinicDisciplineItems()
{
    static const ReportDescription d = makeSpecialtyItems();
    return d;
}


} // namespace his::reports
