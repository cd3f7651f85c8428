/*
 * Describes the statistic of one charge item, or all items of a level, by department, and supplies
 * the texts for its prints. The description is built once and shared; the level and item chosen
 * for a run come in through ReportInputs, which the title and period texts read as well. The item
 * list depends on the level, and particularItemListSql gives the query for each. splitCountRefusal
 * checks the typed column and row counts of the split print.
 */
#include "ParticularItems.h"

#include "platform/core/Text.h"
#include "session/LoginValues.h"

#include <QRegularExpression>

namespace his::reports {

namespace {

ReportDescription makeParticularItems()
{
    ReportDescription d;
    d.className = S("TfrmZYSF_TDXMTJ_JSBB000");
    d.objectName = S("frmZYSF_TDXMTJ_JSBB000");
    d.caption = S("门诊收入特定项目统计报表");
    d.failureText = S("门诊收入特定项目统计报表统计失败!");
    d.procedure = S("SP_SF_TDXMTJ_JSBB00");
    // DYID00 doubles as a row mark: 1 is the total row and 0 a row with a blank label; other
    // values are looked up as departments, and the left join keeps a row even when none is found.
    // Within a date, rows without a PXXH00 come after those with one, as the CASE sorts them 1
    // against 0.
    d.resultSql = S("SELECT CASE WHEN A.DYID00 = 1 THEN '合计' WHEN A.DYID00 = 0 THEN ' ' ELSE B.BMMC00 END AS BMMC, A.* "
                    "FROM BM_GHKSTJ A LEFT JOIN BM_BMBM00 B ON A.DYID00 = B.BMBH00 WHERE A.ID0000 = :lvID0000 "
                    "ORDER BY A.GHRQ00, CASE WHEN B.PXXH00 IS NULL THEN 1 ELSE 0 END, B.PXXH00, A.DYID00");
    d.numberedPrefix = S("GHKS");
    d.columns = {{S("BMMC"), S("执行/开单"), 0, false}, {S("XMHJ00"), S("合计"), 0, false}, {S("GHRQ00"), {}, 0, true},
                 {S("ID0000"), {}, 0, true},          {S("XH0000"), {}, 0, true},     {S("BEIZHU"), {}, 0, true},
                 {S("BEIZH1"), {}, 0, true},          {S("BEIZH2"), {}, 0, true},     {S("BEIZH3"), {}, 0, true},
                 {S("DYID00"), {}, 0, true}};
    FilterDef level;
    level.objectName = S("ExpandComboBox1");
    level.label = S("项目级别");
    level.parameter = S("AS_TJLB00");
    level.entries = {{S("发票项目"), S("01")}, {S("一级核算项目"), S("02")}, {S("二级核算项目"), S("03")}};
    FilterDef item;
    item.objectName = S("ExpandComboBox2");
    item.label = S("核算项目");
    item.parameter = S("AS_BH0000");
    item.entries = {{S("所有项目"), S("00")}};
    // Starts with the list of level "01", to agree with 发票项目, the first entry of the level filter.
    item.listSql = particularItemListSql(S("01"));
    d.filters = {level, item};
    // No filter stands for AS_JSJZ00, so it is added here with the same value for every run.
    d.extraParams = [](const ReportInputs&, QHash<QString, QString>& p) { p.insert(S("AS_JSJZ00"), S("1")); };
    d.printCaption = S("打印列表(&P)");
    d.specialCaption = S("特殊打印(&T)");
    d.listPrint = ListPrint::GridEh;
    d.specialPrint = SpecialPrint::Split;
    d.exportButton = false;
    d.autoFit = false;
    d.splitLabelFields = {S("BMMC")};
    d.title = particularItemsTitle;
    return d;
}

} // namespace

const ReportDescription& particularItems()
{
    static const ReportDescription d = makeParticularItems();
    return d;
}

QString particularItemListSql(const QString& level)
{
    // All three queries name their columns XMMC00 and BH0000, so the list is read the same way at
    // each level. "order by 2" sorts by the number, not the name.
    if (level == u"02")
        return S("select DISTINCT HSXMMC AS XMMC00, YJHSBH AS BH0000 from VW_BM_YJHSXM order by 2");
    if (level == u"03")
        return S("select DISTINCT HSXMMC AS XMMC00, EJHSBH AS BH0000 from VW_BM_EJHSXM order by 2");
    // Any level other than "02" and "03" gets the invoice items.
    return S("select XMMC00, BH0000 from BM_FPXM00 order by BH0000");
}

std::optional<SplitCountRefusal> splitCountRefusal(const QString& columns, const QString& rows)
{
    static const QRegularExpression whole(S("^[0-9]+$"));
    const QString texts[2] = {columns.trimmed(), rows.trimmed()};
    const char* const names[2] = {"拆分列数", "拆分行数"};
    // Columns are checked before rows, so when both are wrong the refusal names the columns (edit
    // 0). A digit string too large for int is refused too, because toInt() gives 0 for it.
    for (int i = 0; i < 2; ++i) {
        if (texts[i].isEmpty())
            return SplitCountRefusal{QString::fromUtf8(names[i]) + S("不能为空，请重新输入！"), i};
        // A count must be a positive whole number: "0", "1.5" or " 2 3" are refused.
        if (!whole.match(texts[i]).hasMatch() || texts[i].toInt() == 0)
            return SplitCountRefusal{QString::fromUtf8(names[i]) + S("不能为0，请重新输入！"), i};
    }
    return std::nullopt;
}

QString particularItemsTitle(const ReportInputs& in)
{
    // With the item left at its first entry, the short name is followed by "(所有项目)门诊记帐收入分科报表".
    return session::gHospitalShortName + S("(") + in.text(S("ExpandComboBox2")).trimmed() + S(")门诊") + S("记帐") + S("收入分科报表");
}

QString particularItemsPeriod(const ReportInputs& in)
{
    // Adds the level's shown text to the period, as in "(按发票项目)统计".
    return periodLine(in) + S("   (按") + in.text(S("ExpandComboBox1")) + S(")统计");
}

QString particularItemsFooter(const QString& operatorName, const QDate& today)
{
    // The operator and the date are filled in; the other titles are left open for signatures.
    return S("分管院长:      科主任:      制单人:") + operatorName + S("  出纳：      会计：     复核：    制表时间:")
           + today.toString(S("yyyy-MM-dd"));
}

} // namespace his::reports
