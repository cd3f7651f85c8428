/*
 * Describes two windows over the same department income procedure, a full one and a reduced one,
 * and supplies their captions, income line and print texts. The extra parameters turn the inputs
 * into an item code, the statement reads the batch from BM_YYSFTJ, and the caption reader names
 * the numbered columns by the chosen level. The income line is computed separately from the fee
 * bills. A reduced flag selects the window's behaviour in the captions, the split print and the
 * title.
 */
#include "DeptItemIncome.h"

#include <algorithm>

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "session/LoginValues.h"

namespace his::closing {

namespace {

using namespace reports;

// The chosen value goes out as AS_TJLB00 and comes back to deptItemCaptions as the level, so the
// codes here must match the ones tested there.
FilterDef levelFilter(const char* label)
{
    FilterDef f;
    f.objectName = S("edJBMC00");
    f.label = S(label);
    f.parameter = S("AS_TJLB00");
    f.entries = {{S("票据项目"), S("0")}, {S("一级核算"), S("1")}, {S("二级核算"), S("2")}};
    return f;
}

FilterDef patientClassFilter()
{
    // "-1" for all patients is also the value deptIncomeLine treats as no restriction.
    FilterDef f = listFilter(S("ECB_brlb"), S("病人类别："), S("AS_BRLB00"), S("所有病人"), S("-1"), S("select YBMC00, YBLB00 from IC_YBBRLB"));
    return f;
}

QString numberedColumns()
{
    QString s;
    // Columns 76 to 86 are left out, which leaves 75 + 12 = 87 numbered columns.
    for (int n = 1; n <= 98; ++n)
        if (n <= 75 || n >= 87)
            s += S(", A.SFXM%1").arg(n, 2, 10, QLatin1Char('0'));
    return s;
}

// The LEFT JOIN keeps rows whose code has no department: 0 reads '其 它', 999999999 is the total,
// and others read '无对应科室'. These sort by code after the departments that have an order number, so
// the total follows the smaller codes.
ReportDescription makeFull()
{
    ReportDescription d;
    d.className = S("TFrmZYSF_KSHSXMSR");
    d.objectName = S("FrmZYSF_KSHSXMSR");
    d.caption = S("门诊科室收入报表");
    d.failureText = S("门诊科室收入统计失败!");
    d.procedure = S("SP_SF_KSSRTJ");
    d.daySumProcedure = S("SP_SF_SRRHZ0_ADD000");
    // Departments in their order, the rows of no department after them (Oracle's nulls last).
    d.resultSql = S("select A.BMBH00, CASE WHEN A.BMBH00 = 999999999 THEN '总 计' WHEN A.BMBH00 = 0 THEN '其 它' "
                    "ELSE COALESCE(B.BMMC00, '无对应科室') END BMMC00, A.XMHJ00, A.YPHJ00") +
                  numberedColumns() +
                  S(" from BM_YYSFTJ A LEFT JOIN BM_BMBM00 B ON A.BMBH00 = B.BMBH00 where A.ID0000 = :lvID0000"
                    " order by CASE WHEN B.PXXH00 IS NULL THEN 1 ELSE 0 END, B.PXXH00, A.BMBH00");
    d.columns = {{S("BMBH00"), {}, 0, true}, {S("BMMC00"), S("科  室"), 20, false}, {S("XMHJ00"), S("合 计"), 15, false},
                 {S("YPHJ00"), S("人 次"), 15, false}};
    FilterDef item;
    item.objectName = S("ExpandComboBox2");
    item.label = S("核算项目:");
    item.labelName = S("Label7");
    item.entries = {{S(" "), S("00")}};
    item.listSql = S("select  DISTINCT HSXMMC XMMC00,YJHSBH BH0000 from VW_BM_YJHSXM ");
    item.enabled = false;
    item.watched = false;
    FilterDef branch = branchFilter();
    branch.label = S("医院简称:");
    FilterDef mode;
    mode.kind = FilterKind::Radio;
    mode.objectName = S("RBQB");
    mode.parameter = S("as_XSFS00");
    mode.entries = {{S("显示所有项目"), S("0")}, {S("显示有费用项目"), S("1")}};
    mode.entryNames = {S("RBQB"), S("RBBF")};
    mode.initial = 1;
    mode.watched = false;
    FilterDef level = levelFilter("核算级别：");
    level.watched = false;
    FilterDef patients = patientClassFilter();
    patients.watched = false;
    d.filters = {level, item, patients, branch, mode};
    d.extraParams = [](const ReportInputs& in, QHash<QString, QString>& p) {
        // At the invoice level the item box is ignored and "00" is sent, the same code its blank
        // entry carries.
        p.insert(S("AS_HSXMBH"), in.value(S("edJBMC00")) == u"0" ? S("00") : in.value(S("ExpandComboBox2")));
    };
    d.readCaptions = [](db::Connection& db, qint64 batch, const QHash<QString, QString>& inputs) {
        return deptItemCaptions(db, batch, inputs.value(S("AS_TJLB00")), false);
    };
    d.printCaption = S("打印(&P)");
    d.specialCaption = S("特殊打印(&T)");
    d.listPrint = ListPrint::GridEh;
    d.specialPrint = SpecialPrint::Sheet;
    d.exportButton = false;
    d.columnChooser = false;
    d.splitLabelFields = {S("BMMC00")};
    d.title = [](const ReportInputs& in) { return deptItemPrintTitle(in, false); };
    return d;
}

// Shares the procedure with the full window but reads all 98 numbered columns, sorts by department
// kind and offers no special print.
ReportDescription makeReduced()
{
    ReportDescription d;
    d.className = S("TFrmMZSF_KSHSXMSR_TD");
    d.objectName = S("FrmMZSF_KSHSXMSR_TD");
    d.caption = S("特定门诊科室收入报表");
    d.failureText = S("科室核算项目统计失败!");
    d.procedure = S("SP_SF_KSSRTJ");
    d.daySumProcedure = S("SP_SF_SRRHZ0_ADD000");
    QString b;
    for (int n = 1; n <= 98; ++n)
        b += S(", B.SFXM%1").arg(n, 2, 10, QLatin1Char('0'));
    // Departments by kind and code, both descending; the rows of no department ("合计") last.
    d.resultSql = S("select COALESCE(A.BMMC00, '合计') BMMC00, COALESCE(A.BMXZ00, '-1') BMXZSX, B.ID0000, B.BMBH00, B.XMHJ00, B.YPHJ00") + b +
                  S(" from BM_YYSFTJ B LEFT JOIN BM_BMBM00 A ON A.BMBH00 = B.BMBH00 where B.ID0000 = :lvID0000"
                    " order by BMXZSX DESC, CASE WHEN A.BMBH00 IS NULL THEN 0 ELSE 1 END DESC, A.BMBH00 DESC");
    d.columns = {{S("BMBH00"), {}, 0, true},     {S("ID0000"), {}, 0, true},          {S("BMXZSX"), {}, 0, true},
                 {S("BMMC00"), S("科  室"), 20, false}, {S("XMHJ00"), S("合 计"), 15, false}, {S("YPHJ00"), S("人 次"), 15, false}};
    FilterDef level = levelFilter("核算级别:");
    level.watched = false;
    FilterDef patients = patientClassFilter();
    patients.watched = false;
    FilterDef item;
    item.objectName = S("edhsxm00");
    item.label = S("核算项目:");
    item.visible = false;
    item.watched = false;
    d.filters = {level, patients, item};
    d.extraParams = [](const ReportInputs& in, QHash<QString, QString>& p) {
        // A missing index reads as -1, the same as no selection, so "00" is sent until an item is
        // chosen.
        const int at = in.indexes.value(S("edhsxm00"), -1);
        p.insert(S("AS_HSXMBH"), at < 0 ? S("00") : in.value(S("edhsxm00")));
    };
    d.readCaptions = [](db::Connection& db, qint64 batch, const QHash<QString, QString>& inputs) {
        return deptItemCaptions(db, batch, inputs.value(S("AS_TJLB00")), true);
    };
    d.printCaption = S("打印(&P)");
    d.listPrint = ListPrint::GridEh;
    d.specialPrint = SpecialPrint::None;
    d.exportButton = false;
    d.columnChooser = false;
    d.splitLabelFields = {S("BMMC00")};
    d.title = [](const ReportInputs& in) { return deptItemPrintTitle(in, true); };
    return d;
}

// The statement must name its sum JE and return a row even when nothing matches, as an aggregate
// without GROUP BY does.
Money sumOf(db::Connection& db, const QString& sql, const db::Params& params)
{
    return db.query(sql, params).first().money(u"JE");
}

} // namespace

const ReportDescription& deptItemIncomeReport()
{
    static const ReportDescription d = makeFull();
    return d;
}

const ReportDescription& deptItemIncomeReportTD()
{
    static const ReportDescription d = makeReduced();
    return d;
}

// Levels "1" and "2" read the accounting items of the batch. For other levels the reduced window
// takes the invoice items by code, while the full window follows the batch's map in
// BM_GHKSTJ_KSDY00, whose GHKSMC holds an item code that the join replaces with the name.
QHash<QString, QString> deptItemCaptions(db::Connection& db, qint64 batch, const QString& level, bool reduced)
{
    const QString lv = level.trimmed();
    // The shared read knows the accounting levels only (any other level reads as "1"), so the
    // invoice items are read here.
    if (lv == u"1" || lv == u"2")
        return numberedCaptions(db.query(accountingItemCaptionSql(lv), {{S("lvID0000"), batch}}));
    QHash<QString, QString> out;
    if (reduced) {
        // Column numbers are two characters long, so a code such as "7" or "101" could name no
        // column and is skipped. Reading by FPXMID and testing contains keeps the first item of a
        // code.
        for (const db::Row& r : db.query(S("SELECT BH0000, XMMC00 FROM BM_FPXM00 ORDER BY FPXMID")))
            if (const QString code = r.str(u"BH0000").trimmed(); code.size() == 2 && !out.contains(code))
                out.insert(code, r.str(u"XMMC00").trimmed());
        return out;
    }
    // Two invoice items of one code: the first by id names the column.
    return numberedCaptions(db.query(S("SELECT b.BH0000, a.XMMC00 AS GHKSMC FROM BM_GHKSTJ_KSDY00 b JOIN BM_FPXM00 a ON a.BH0000 = TRIM(b.GHKSMC) "
                                       "WHERE b.ID0000 = :lvID0000 ORDER BY a.FPXMID"),
                                     {{S("lvID0000"), batch}}));
}

QString DeptIncomeLine::text() const
{
    // Up to 15 significant digits without trailing zeros: 1234.50 prints as 1234.5 and 100.00 as
    // 100.
    const auto general = [](const Money& m) { return QString::number(m.toDouble(), 'g', 15); };
    return S("现金收入：") + general(cash) + S("        持卡收入：") + general(card) + S("      医保收入:") + general(insurance);
}

// The patient and period conditions go into all three queries alike; the card figure is a
// remainder, so a condition added to one query must be added to the others.
DeptIncomeLine deptIncomeLine(db::Connection& db, const ReportInputs& in, const QString& patientClass)
{
    const QString d1 = in.fromDate.toString(S("yyyyMMdd")), d2 = in.toDate.toString(S("yyyyMMdd"));
    db::Params p{{S("d1"), d1},
                 {S("d2"), d2},
                 {S("t1"), d1 + in.fromTime.toString(S("HH:mm:ss"))},
                 {S("t2"), d2 + in.toTime.toString(S("HH:mm:ss"))}};
    const QString period = S(" AND A.CZRQ00 >= :d1 AND A.CZRQ00 <= :d2 AND A.CZRQ00 || A.CZSJ00 >= :t1 AND A.CZRQ00 || A.CZSJ00 <= :t2");
    QString patient;
    // Blank and "-1" add no condition. :cls is bound together with the text that uses it, so
    // statement and parameters stay matched. IN tests membership, so a bill counts once.
    if (patientClass.trimmed() != u"-1" && !patientClass.trimmed().isEmpty()) {
        patient = S(" AND A.BRID00 IN (SELECT BRID00 FROM BM_BRXXB0 WHERE YBLB00 = :cls)");
        p.push_back({S("cls"), patientClass.trimmed()});
    }
    DeptIncomeLine l;
    l.cash = sumOf(db, S("SELECT COALESCE(SUM(A.HJJE00), 0) AS JE FROM SF_BRFY00 A WHERE A.JFLBID = 0 AND A.JZDH00 <> 0") + patient + period, p);
    l.insurance = sumOf(db,
                        S("SELECT COALESCE(SUM(A.HJJE00), 0) AS JE FROM SF_BRFY00 A JOIN SF_JZB000 B ON A.JZDH00 = B.JZDH00 "
                          "WHERE B.YBDJH0 <> '0'") + patient + period,
                        p);
    // 1 = 1 gives the appended " AND" fragments a clause to follow.
    const Money all = sumOf(db, S("SELECT COALESCE(SUM(A.HJJE00), 0) AS JE FROM SF_BRFY00 A WHERE 1 = 1") + patient + period, p);
    // With 1000 in all, 300 cash and 450 insurance, card is 250.
    l.card = all - l.cash - l.insurance;
    return l;
}

// Each column starts as empty and is cleared by its first non-blank text; "0" is text and keeps a
// column. With no rows, every column but the first stays marked.
std::vector<bool> emptyResultFields(const db::ResultSet& rows)
{
    std::vector<bool> empty(size_t(rows.columns().size()), true);
    for (const db::Row& r : rows)
        for (int i = 0; i < rows.columns().size(); ++i)
            if (empty[size_t(i)] && !r.at(i).toString().trimmed().isEmpty())
                empty[size_t(i)] = false;
    // The test guards a result without columns, where index 0 would be out of range.
    if (!empty.empty())
        empty[0] = false;
    return empty;
}

// With 11 shown columns and 5 a page, the full window counts 10 and needs (10 + 4) / 5 = 2 groups;
// the reduced one counts 11 and needs 3.
int deptSplitColumnGroups(int shownColumns, int columnsPerPage, bool reduced)
{
    const int columns = reduced ? shownColumns : shownColumns - 1;
    // Keeps a page size of zero out of the division below.
    if (columnsPerPage <= 0)
        return 1;
    return std::max(1, (columns + columnsPerPage - 1) / columnsPerPage);
}

QString deptItemPrintTitle(const ReportInputs& in, bool reduced)
{
    // The reduced window has no branch filter, so it takes the hospital's short name.
    const QString hospital = reduced ? session::gHospitalShortName : branchTitlePart(in);
    return hospital + S("门诊科室收入报表(") + in.text(S("ECB_brlb")) + S(")(") + in.text(S("edJBMC00")) + u')';
}

QString deptItemPrintFooter(const QDate& today)
{
    return S("制单：       出纳：       会计：        复核：       制表时间:") + today.toString(S("yyyy-MM-dd"));
}

QString deptItemSplitFooter(const QDate& today)
{
    return S("分管领导:       科主任:       制单:       出纳:       会计:        复核:       制表时间:") + today.toString(S("yyyy-MM-dd"));
}

} // namespace his::closing
