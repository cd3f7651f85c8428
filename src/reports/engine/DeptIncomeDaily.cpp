/*
 * Describes a daily outpatient income report and adapts it to the options chosen for each run. A
 * static description holds the filters, default SQL and texts. At run time dailyVariant turns the
 * options into a procedure, its parameters and the select that reads the scratch rows back.
 * dailyColumns then sets captions and visibility from the same options and the returned rows. Both
 * hooks share dailyByItem and dailyByAccounting, so the select and the column setup agree on the
 * layout; a new layout has to be added to both.
 */
#include "DeptIncomeDaily.h"

#include "StatisticRun.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "session/Parameter.h"

namespace his::reports {

namespace {

// BMBH00 of the total line in the department layout. dailyColumns looks that line up to decide
// which item columns are empty.
constexpr qint64 DailyTotalKey = 999999999;

// A radio group is read under its first button's name, so CK_KS holds "1" when the second button,
// "显示项目", is chosen.
bool dailyByItem(const ReportInputs& in) { return in.value(S("CK_KS")) == u"1"; }
bool dailyByAccounting(const ReportInputs& in) { return in.value(S("CB_TJLB")) == u"1"; }

// Item number '0' in XMBH02 becomes NULL, which leaves the department number blank on that line.
// The cast sorts the numbers by value, so 2 comes before 10; as text 10 would come first.
// dailyColumns addresses these four fields by name.
QString dailyItemSql()
{
    return S(" select XMMC01, CASE WHEN XMBH02 = '0' THEN NULL ELSE XMBH02 END BMBH00, XMMC02, XMJE01 from BM_MZSRTJ A "
             "where A.ID0000 = :lvID0000 order by A.XMBH01, CAST(A.XMBH02 AS INTEGER)");
}

// The layout the options choose, with the inputs of its procedure.
ReportVariant dailyVariant(db::Connection& db, const ReportInputs& in)
{
    // AS_TJLB00 changes its meaning between the two branches: with SP_SF_KSSRSX_RBB000 it carries
    // the item kind and AS_KSLB00 the department basis, while the department procedures receive
    // the basis in AS_TJLB00 itself. Do not merge the two parameter lists.
    ReportVariant v;
    v.failureText = S("门诊科室收入日报表统计失败!");
    QString dept = in.text(S("edZXKSMC")).trimmed();
    if (dept.isEmpty())
        dept = S("所有科室");
    const QString basis = in.value(S("ckCFKS00"));
    const QString feeKind = in.value(S("Ra_all"));
    if (dailyByItem(in)) {
        v.procedure = S("SP_SF_KSSRSX_RBB000");
        v.resultSql = dailyItemSql();
        v.numbered = false;
        // This procedure takes a department number, so the name is looked up first. A name without
        // a row is sent as -1, and with several rows of the same name the first one counts.
        const db::ResultSet found = db.query(S("select BMBH00 from BM_BMBM00 where BMMC00 = :lvBMMC00"), {{S("lvBMMC00"), dept}});
        v.params = {{S("AS_KSBH00"), found.empty() ? S("-1") : QString::number(found.first().integer(u"BMBH00"))},
                    {S("AS_TJLB00"), dailyByAccounting(in) ? S("1") : S("0")},
                    {S("AS_KSLB00"), basis},
                    {S("AS_JZLB00"), feeKind}};
    } else {
        // Procedure, select and caption source change together: the select must offer the SFXM
        // columns that the caption source names.
        v.procedure = dailyByAccounting(in) ? S("SP_SF_MZHSSR_RBB000") : S("SP_SF_MZKSSR_RBB000");
        v.resultSql = deptIncomeDailySql(dailyByAccounting(in));
        v.captionSource = dailyByAccounting(in) ? CaptionSource::AccountingItems : CaptionSource::InvoiceItems;
        v.params = {{S("AS_KSMC00"), dept},
                    {S("AS_SFYB00"), in.value(S("edZFLBMC")).isEmpty() ? S("0") : in.value(S("edZFLBMC"))},
                    {S("AS_TJLB00"), basis},
                    {S("AS_FYFSLB"), feeKind}};
    }
    // Both layouts need these two. They are inserted after the branches because each branch
    // assigns v.params as a whole and would discard earlier entries.
    v.params.insert(S("AS_YBMC00"), in.text(S("edYBLB00")).trimmed());
    v.params.insert(S("AS_YYID00"), in.value(S("edYYJC00")).isEmpty() ? S("0") : in.value(S("edYYJC00")));
    return v;
}

// Changes each column whose field matches, ignoring case. A field that is not in the result is
// skipped silently, so callers may name columns that only one of the selects returns.
void dailySetColumn(std::vector<ResultColumn>& columns, const char* field, const QString& caption, int width, bool visible)
{
    for (ResultColumn& c : columns)
        if (c.field.compare(S(field), Qt::CaseInsensitive) == 0) {
            c.caption = caption;
            c.widthChars = width;
            c.visible = visible;
        }
}

// Works in two passes for the department layout: the loop hides item columns without income, then
// the fixed columns are set by name. The second pass has the last word, so "挂号人次" (SFXM99) stays
// visible even when the loop has just hidden it for a zero total.
void dailyColumns(const ReportInputs& in, const StatisticResult& r, std::vector<ResultColumn>& columns)
{
    const bool numbers = in.value(S("CheckBox1")) == u"1";
    if (dailyByItem(in)) {
        dailySetColumn(columns, "XMMC01", S("项目"), 15, true);
        dailySetColumn(columns, "BMBH00", S("科室编号"), 10, numbers);
        dailySetColumn(columns, "XMMC02", S("科室"), 15, true);
        dailySetColumn(columns, "XMJE01", S("金额"), 15, true);
        for (ResultColumn& c : columns)
            c.plain = true;
        return;
    }
    const bool accounting = dailyByAccounting(in);
    const bool everyItem = in.value(S("CBQBXM")) == u"1";
    // Stays null when the result has no total line. Every SFXM column then counts as zero and is
    // hidden, unless "显示全部项目" is ticked.
    const db::Row* total = nullptr;
    for (const db::Row& row : r.rows)
        if (row.integer(u"BMBH00") == DailyTotalKey)
            total = &row;
    for (ResultColumn& c : columns) {
        if (!c.field.startsWith(S("SFXM"), Qt::CaseInsensitive))
            continue;
        // mid(4) drops the "SFXM" prefix, so this matches SFXM80 in the accounting layout. It is
        // made visible before the zero test below, which can still hide it.
        if (accounting && c.field.mid(4) == u"80") {
            c.caption = S("其它");
            c.visible = true;
        }
        // Without "显示全部项目" a column whose total is zero is left out.
        if (c.visible && !everyItem && (!total || total->money(c.field).isZero()))
            c.visible = false;
    }
    dailySetColumn(columns, "BMBH00", S("科室编号"), 10, numbers);
    dailySetColumn(columns, "BMMC00", S("科室名称"), 10, true);
    dailySetColumn(columns, "XMHJ00", S("合计"), 0, true);
    dailySetColumn(columns, "SFXM99", S("挂号人次"), 10, true);
    // In the invoice layout SFXM98 gets this caption only for the executing department basis and
    // with the parameter set to Y. In the accounting layout SFXM98 is one of the ordinary item
    // columns and must keep its own caption.
    if (!accounting && session::parameterValue(S("SF_YFZXTJKD"), S("N")).trimmed() == u"Y" && in.value(S("ckCFKS00")) == u"1")
        dailySetColumn(columns, "SFXM98", S("卫 材"), 10, true);
}

ReportDescription makeDeptIncomeDaily()
{
    ReportDescription d;
    d.className = S("TfrmZYSF_KDBQ00_RBB000");
    d.objectName = S("frmZYSF_KDBQ00_RBB000");
    d.caption = S("门诊科室收入日报表");
    d.failureText = S("门诊科室收入日报表统计失败!");
    // Procedure, select and caption source given here are those of the department layout by
    // invoice item; dailyVariant chooses them anew from the options.
    d.procedure = S("SP_SF_MZKSSR_RBB000");
    d.scratchTables << S("BM_MZSRTJ");
    d.resultSql = deptIncomeDailySql(false);
    d.captionSource = CaptionSource::InvoiceItems;
    d.periodDisablesPrint = true;

    FilterDef department = departmentFilter(S("edZXKSMC"), QString());
    department.label = S("科室名称");
    department.listSql = S("select BMMC00 from VW_SF_KSSRMC order by BMBH00");
    FilterDef paymentClass;
    paymentClass.objectName = S("edZFLBMC");
    paymentClass.label = S("支付方式");
    paymentClass.entries = {{QString(), S("0")}, {S("现金"), S("1")}, {S("预交金"), S("2")}};
    // Not shown, but it must stay in the filter list because dailyVariant reads its value for
    // AS_SFYB00.
    paymentClass.visible = false;
    FilterDef insurance;
    insurance.objectName = S("edYBLB00");
    insurance.label = S("投保类别");
    insurance.entries = {{S("所有病人"), S("所有病人")}};
    insurance.listSql = S("select YBMC00 from IC_YBBRLB");
    insurance.watched = false;
    FilterDef branch = branchFilter(S("edYYJC00"), QString());
    FilterDef items;
    items.objectName = S("CB_TJLB");
    items.label = S("统计类别");
    items.entries = {{S("发票项目"), S("0")}, {S("核算项目"), S("1")}};
    items.watched = false;
    FilterDef basis;
    basis.kind = FilterKind::Radio;
    basis.objectName = S("ckCFKS00");
    basis.entries = {{S("按开单科室"), S("0")}, {S("按执行科室"), S("1")}};
    // The first name repeats objectName, the key under which dailyVariant, dailyColumns and the
    // title read the group: "0" for the ordering department, "1" for the executing one.
    basis.entryNames = {S("ckCFKS00"), S("ckZXKS00")};
    basis.watched = false;
    FilterDef feeKind;
    feeKind.kind = FilterKind::Radio;
    feeKind.objectName = S("Ra_all");
    feeKind.entries = {{S("全部"), S("0")}, {S("自付"), S("1")}, {S("记账"), S("2")}, {S("减免"), S("3")}};
    feeKind.entryNames = {S("Ra_all"), S("Ra_zf"), S("Ra_jz"), S("Ra_jm")};
    FilterDef layout;
    layout.kind = FilterKind::Radio;
    layout.objectName = S("CK_KS");
    layout.entries = {{S("显示科室"), S("0")}, {S("显示项目"), S("1")}};
    layout.entryNames = {S("CK_KS"), S("CK_XM")};
    layout.watched = false;
    layout.inResultPanel = true;
    FilterDef numbers;
    numbers.kind = FilterKind::Check;
    numbers.objectName = S("CheckBox1");
    numbers.label = S("显示科室编号");
    numbers.entries = {{QString(), S("0")}, {QString(), S("1")}};
    numbers.watched = false;
    numbers.inResultPanel = true;
    // Copies the check box setup with its "0" and "1" entries; name, label and initial state are
    // then replaced. It starts at entry 1, so columns with a zero total are shown at first.
    FilterDef every = numbers;
    every.objectName = S("CBQBXM");
    every.label = S("显示全部项目");
    every.initial = 1;
    d.filters = {department, paymentClass, insurance, branch, items, basis, feeKind, layout, numbers, every};
    d.variant = dailyVariant;
    d.adjustColumns = dailyColumns;
    d.queryCaption = S("统计(&U)");
    d.printCaption = S("打印列表");
    d.specialCaption = S("特殊打印");
    d.listPrint = ListPrint::GridEh;
    d.specialPrint = SpecialPrint::Sheet;
    d.exportButton = false;
    d.columnChooser = false;
    // "全部" at index 0 adds nothing; index 1 gives "(自付)".
    d.titleSuffix = [](const ReportInputs& in) {
        return in.indexes.value(S("Ra_all"), 0) == 0 ? QString() : S("(") + in.text(S("Ra_all")) + S(")");
    };
    d.title = deptIncomeDailyTitle;
    return d;
}

} // namespace

// Built on the first call and kept until the program ends, so callers may hold the reference.
const ReportDescription& deptIncomeDaily()
{
    static const ReportDescription d = makeDeptIncomeDaily();
    return d;
}

// With "所有病人", the executing department and "自付" this gives the branch part followed by
// "门诊科室收入日报表(所有病人,按执行科室统计)(自付)".
QString deptIncomeDailyTitle(const ReportInputs& in)
{
    const QString basis = in.value(S("ckCFKS00")) == u"1" ? S("按执行科室统计") : S("按开单科室统计");
    return branchTitlePart(in) + S("门诊科室收入日报表(") + in.text(S("edYBLB00")).trimmed() + S(",") + basis + S(")") + in.suffix;
}

// Numbers are padded to two digits, so 1 becomes SFXM01. By invoice item the loop stops at 30 and
// SFXM98 is added by hand; by accounting item the loop itself reaches 98, and adding it by hand as
// well would select it twice.
QString deptIncomeDailySql(bool byAccounting)
{
    QString sql = S("select A.BMBH00, COALESCE(B.BMMC00, ' 总 计') BMMC00, A.XMHJ00");
    if (!byAccounting)
        sql += S(", A.SFXM98");
    sql += S(", A.SFXM99");
    for (int i = 1; i <= (byAccounting ? 98 : 30); ++i)
        sql += QStringLiteral(", A.SFXM%1").arg(i, 2, 10, QLatin1Char('0'));
    // The left join keeps the total line, which has no department row and is named by COALESCE.
    // Lines without a PXXH00 sort behind all others, which puts the total at the end.
    sql += S(" from BM_YYSFTJ A LEFT JOIN BM_BMBM00 B ON A.BMBH00 = B.BMBH00 where A.ID0000 = :lvID0000 "
             "order by CASE WHEN B.PXXH00 IS NULL THEN 1 ELSE 0 END, B.PXXH00, A.BMBH00");
    return sql;
}

} // namespace his::reports
