/*
 * Describes and queries the outpatient fee audits: fee changes by reason, charge items, contract
 * units' fees and the income recheck. The descriptions are built once on first call; their lambdas
 * turn the inputs of a run into SQL, with conditions carried as Fragments that hold text and
 * parameters together and are joined with &&. The charge item functions query the connection
 * directly from their criteria. The recheck goes furthest: it groups the lines in the database,
 * then sorts where needed and merges the subtotal rows in memory. Input names read by the queries
 * have to match the filters' object names.
 */
#include "FeeAudits.h"

#include "OrderKey.h"
#include "StatisticRun.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "server/tables/HandIns.h"
#include "server/tables/RecheckDays.h"
#include "session/LoginValues.h"

#include <algorithm>
#include <optional>

namespace his::reports {

namespace {

using tables::Fragment;

// Fixed-width digits make text comparison follow the calendar, which the period conditions rely
// on.
QString ymd(const QDate& d) { return d.toString(S("yyyyMMdd")); }
// Zero-padded 24-hour text, so that "09:05:00" sorts before "10:00:00".
QString hms(const QTime& t) { return t.toString(S("HH:mm:ss")); }

// The four period conditions on a date and a time column, bound.
Fragment periodOf(const ReportInputs& in, const QString& date, const QString& time)
{
    // The four texts are taken by position: from date, from time, to date, to time. They share one
    // type, so the compiler would not notice a swap.
    return tables::HandIns::within({ymd(in.fromDate), hms(in.fromTime), ymd(in.toDate), hms(in.toTime)}, date, time, S("p"));
}

// Whole days: the date column between the two dates.
Fragment daysOf(const ReportInputs& in, const QString& date)
{
    // Both end days are included. The column name is pasted into the text twice; only the dates
    // are bound.
    return {date + S(" >= :p_d AND ") + date + S(" <= :p_e"), {{S("p_d"), ymd(in.fromDate)}, {S("p_e"), ymd(in.toDate)}}};
}

// Copies the parameters by name, each as text. A name already in the hash is overwritten, so
// conditions joined in one query need names of their own, as p_d, yy and czy are here.
void bindAll(const Fragment& f, QHash<QString, QString>& binds)
{
    for (const auto& [name, value] : f.params)
        binds.insert(name, value.toString());
}

QString dashed(const QDate& d) { return d.toString(S("yyyy-MM-dd")); }

// The select of a change reason's view under the period, the branch and the operator; the reason
// was checked by the window (an unknown one reads nothing).
QString feeChangeQuery(const ReportInputs& in, QHash<QString, QString>& binds, bool daily)
{
    // The reason only looks up a view in a fixed list; the typed text itself does not get into the
    // SQL.
    const QString view = feeChangeView(in.text(S("edBDYY00")).trimmed());
    // This select keeps the columns of a change view but yields no rows, and needs nothing bound.
    if (view.isEmpty())
        return S("SELECT * FROM VW_SF_BRXMTK WHERE 1 = 0");
    // The daily report cuts the period by date and time, the audit by whole days, in line with the
    // periodTimes setting each gets in makeFeeChange.
    Fragment w = daily ? periodOf(in, S("CZRQ00"), S("CZSJ00")) : daysOf(in, S("CZRQ00"));
    // The position in the list decides, not the value: 0 is the entry for all branches, and a
    // missing index is read as 0, so neither restricts the rows. TRIM on the column and trimmed()
    // on the input let padded values meet.
    if (!daily && in.indexes.value(S("edYYJC00"), 0) > 0)
        w = w && Fragment{S("TRIM(YYID00) = :yy"), {{S("yy"), in.value(S("edYYJC00")).trimmed()}}};
    if (const QString op = in.value(S(OperatorInput)).trimmed(); !op.isEmpty())
        w = w && Fragment{S("CZYXM0 = :czy"), {{S("czy"), op}}};
    // The parameters are copied out here, so a condition joined to w after this line would stay
    // unbound.
    bindAll(w, binds);
    return S("SELECT * FROM ") + view + S(" WHERE ") + w.sql + S(" ORDER BY CZRQ00, CZSJ00");
}

// The initial choice is a position in feeChangeReasons, counted from 0: 1 is "费用退款", and -1
// matches no entry. With no reason given, feeChangeQuery returns no rows.
FilterDef reasonFilter(int initial)
{
    FilterDef f;
    f.kind = FilterKind::TypedList;
    f.objectName = S("edBDYY00");
    f.label = S("变动原因");
    // Caption and value are the same text, because feeChangeView looks the reason up by its name.
    for (const QString& r : feeChangeReasons())
        f.entries.push_back({r, r});
    f.initial = initial;
    f.watched = false;
    return f;
}

// One builder serves both reports, so shared settings stand before the branch and a change there
// affects both. Each query lambda has its own fixed true or false for the daily flag, which must
// agree with the one given here.
ReportDescription makeFeeChange(bool daily)
{
    ReportDescription d = daily ? queryReport(S("TfrmMZSF_FYBD00_RBB000"), S("frmMZSF_FYBD00_RBB000"), S("门诊费用变动日报表"),
                                              [](const ReportInputs& in, QHash<QString, QString>& b) { return feeChangeQuery(in, b, true); })
                                : queryReport(S("TfrmZYSF_FYYHTJ"), S("frmZYSF_FYYHTJ"), S("门诊费用变动稽核"),
                                              [](const ReportInputs& in, QHash<QString, QString>& b) { return feeChangeQuery(in, b, false); });
    d.failureText = d.caption;
    d.periodLabel = S("操作日期");
    d.listLabel = S("查询结果列表:");
    d.exportButton = false;
    d.columnChooser = false;
    // The footer label goes under the first column of the respective list.
    d.footerTextField = daily ? S("BRXM00") : S("CZRQ00");
    d.footerText = S("合计:");
    d.footerSums = {S("HJJE00")};
    if (daily) {
        d.filters = {reasonFilter(1)};
        d.footerCountField = S("GHH000");
        d.printCaption = S("打印(&P)");
        d.specialCaption = S("特殊打印(&T)");
        d.columns = {{S("BRXM00"), S("病人姓名"), 10}, {S("GHH000"), S("挂号号"), 10}, {S("CZRQ00"), S("操作日期")},
                     {S("CZSJ00"), S("操作时间"), 10}, {S("CZYXM0"), S("操作员"), 10}, {S("XMMC00"), S("项目名称"), 22},
                     {S("XMSL00"), S("数量"), 6}, {S("HJJE00"), S("金额"), 13}, {S("JMSHR0"), S("审批人"), 10},
                     {S("JMYY00"), S("审批原因"), 12}, {S("ZXRQ00"), S("审批日期")}};
        d.title = [](const ReportInputs&) { return session::gHospitalShortName + S("门诊费用变动日报表"); };
    } else {
        d.periodTimes = false;
        d.queryCaption = S("查询(&U)");
        // The object name is the key under which feeChangeQuery finds both the index and the value
        // of the branch; the daily report has no such filter.
        FilterDef branch = listFilter(S("edYYJC00"), S("分院简称"), QString(), S("全 部"), S("-1"),
                                      S(" select YYJC00, YYID00 from XT_YYXX00 where 1=1"));
        branch.inResultPanel = true;
        branch.watched = false;
        d.filters = {reasonFilter(-1), branch};
        d.specialCaption = S("特殊打印(&P)");
        d.columns = {{S("CZRQ00"), S("操作日期")},        {S("CZSJ00"), S("操作时间")},        {S("CZYXM0"), S("操作员"), 10},
                     {S("BRXM00"), S("病人姓名"), 12},    {S("BRBLH0"), S("病历号"), 12},      {S("XMMC00"), S("项目名称"), 27},
                     {S("XMSL00"), S("数量"), 7},         {S("HJJE00"), S("金额"), 13},        {S("KDKSMC"), S("申请部门"), 13},
                     {S("KDYSXM"), S("申请人"), 13},      {S("JMSHR0"), S("审批人"), 10},      {S("JMYY00"), S("审批原因"), 12},
                     {S("ZXRQ00"), S("审批日期")}};
        // The list print names the reason; its period line is the period queried (not today).
        d.title = [](const ReportInputs& in) {
            return session::gHospitalShortName + S("费用变动") + in.text(S("edBDYY00")).trimmed() + S("统计表");
        };
        // Like the title above, this reads the reason from the inputs on each call, as the
        // description itself is shared by all runs and cannot hold it.
        d.specialTitle = [](const ReportInputs& in) {
            return session::gHospitalShortName + S("门诊费用变动(") + in.text(S("edBDYY00")) + S(")统计表");
        };
        d.periodText = [](const ReportInputs& in) { return S("统计时间:") + dashed(in.fromDate) + S(" 至 ") + dashed(in.toDate); };
    }
    // The columns keep the views' own values: the quantity and amount as stored.
    d.adjustColumns = [](const ReportInputs&, const StatisticResult&, std::vector<ResultColumn>& columns) {
        for (ResultColumn& c : columns)
            if (c.field != u"HJJE00")
                c.plain = true;
    };
    return d;
}

// The charge item audit's conditions: the period on the bill, the operator and department typed.
Fragment chargeItemConditions(const ChargeItemCriteria& c)
{
    // The conditions name the aliases B for the department and C for the bill, so a select that
    // uses them has to join BM_BMBM00 as B and SF_BRFY00 as C.
    Fragment w = tables::HandIns::within({c.fromDate, c.fromTime, c.toDate, c.toTime}, S("C.CZRQ00"), S("C.CZSJ00"), S("p"));
    if (!c.operatorName.trimmed().isEmpty())
        w = w && Fragment{S("C.CZYXM0 = :czy"), {{S("czy"), c.operatorName.trimmed()}}};
    // A blank department means the same as "所有科室". Any other text has to equal the department's
    // name in full, since it is compared with BMMC00 and not with a number.
    const QString dept = c.department.trimmed().isEmpty() ? S("所有科室") : c.department.trimmed();
    if (dept != u"所有科室")
        w = w && Fragment{S("B.BMMC00 = :ks"), {{S("ks"), dept}}};
    return w;
}

// The unit reports' select: by settlement (SF_JZB000) or by charge (SF_BRFY00) time.
QString unitQuery(const ReportInputs& in, QHash<QString, QString>& binds, bool detail)
{
    // The check box decides which table stands behind the alias C, so the period columns and the
    // FROM clause must be chosen by the same flag.
    const bool bySettlement = in.value(S("ckbsfjz")) == u"1";
    const Fragment period = bySettlement ? periodOf(in, S("C.JZRQ00"), S("C.JZSJ00")) : periodOf(in, S("C.CZRQ00"), S("C.CZSJ00"));
    Fragment w = period;
    // Only the detail report narrows to one unit; a blank unit leaves all of them in. The inner
    // join to BM_TYDWB0 drops patients without a unit in either case.
    if (const QString unit = in.value(S(UnitInput)).trimmed(); detail && !unit.isEmpty())
        w = w && Fragment{S("B.DWMC00 = :dw"), {{S("dw"), unit}}};
    bindAll(w, binds);
    if (!detail) {
        // The total is BRZJE0 in a settlement and HJJE00 in a charge. Both come out as AMOUNT, so
        // columns, footer and unitTotalText need not know the basis.
        if (bySettlement)
            return S("SELECT A.TYDWID, B.DWMC00, SUM(C.BRZJE0) AS AMOUNT, SUM(C.JZJE00) AS JZJE00, SUM(C.ZFJE00) AS ZFJE00, "
                     "SUM(C.GFJE00) AS JMJE00 FROM BM_BRXXB0 A JOIN BM_TYDWB0 B ON A.TYDWID = B.DWID00 JOIN SF_JZB000 C ON "
                     "A.BRID00 = C.BRID00 WHERE C.JFLBID IN (0, 1) AND ")
                   + w.sql + S(" GROUP BY A.TYDWID, B.DWMC00 ORDER BY A.TYDWID");
        return S("SELECT A.TYDWID, B.DWMC00, SUM(C.HJJE00) AS AMOUNT, SUM(C.JZJE00) AS JZJE00, SUM(C.ZFJE00) AS ZFJE00, "
                 "SUM(C.GFJE00) AS JMJE00 FROM BM_BRXXB0 A JOIN BM_TYDWB0 B ON A.TYDWID = B.DWID00 JOIN SF_BRFY00 C ON "
                 "A.BRID00 = C.BRID00 WHERE C.JFLBID IN (0, 1) AND ")
               + w.sql + S(" GROUP BY A.TYDWID, B.DWMC00 ORDER BY A.TYDWID");
    }
    if (bySettlement)
        // One row per settlement of a member whose receipt is in state "0".
        return S("SELECT B.DWMC00, A.BRBLH0, A.BRXM00, A.BRXB00, F.ZWXM00, E.PJXH00, C.BRZJE0 AS AMOUNT, C.JZJE00, C.ZFJE00, "
                 "C.GFJE00 AS JMJE00, C.JZRQ00, C.JZSJ00 FROM BM_BRXXB0 A JOIN BM_TYDWB0 B ON A.TYDWID = B.DWID00 "
                 "JOIN SF_JZB000 C ON A.BRID00 = C.BRID00 JOIN SF_PJSYQK E ON E.FZPJH0 = C.PJH000 "
                 "LEFT JOIN BM_YGBM00 F ON F.YGBH00 = C.JZY000 WHERE ")
               + w.sql + S(" AND E.PJZT00 = '0' ORDER BY B.DWMC00, A.BRBLH0, A.BRXM00, A.BRXB00, E.PJXH00");
    // Charges are summed per patient, so there is no single cashier, receipt or settlement time to
    // show. The NULLs keep the same twelve columns as the settlement select, and the casts give
    // them a type.
    return S("SELECT B.DWMC00, A.BRBLH0, A.BRXM00, A.BRXB00, CAST(NULL AS TEXT) AS ZWXM00, CAST(NULL AS TEXT) AS PJXH00, "
             "SUM(C.HJJE00) AS AMOUNT, SUM(C.JZJE00) AS JZJE00, SUM(C.ZFJE00) AS ZFJE00, SUM(C.GFJE00) AS JMJE00, "
             "CAST(NULL AS TEXT) AS JZRQ00, CAST(NULL AS TEXT) AS JZSJ00 FROM BM_BRXXB0 A JOIN BM_TYDWB0 B ON "
             "A.TYDWID = B.DWID00 JOIN SF_BRFY00 C ON A.BRID00 = C.BRID00 WHERE C.JFLBID IN (0, 1) AND ")
           + w.sql + S(" GROUP BY A.TYDWID, B.DWMC00, A.BRBLH0, A.BRXM00, A.BRXB00 ORDER BY B.DWMC00, A.BRBLH0");
}

ReportDescription makeUnitReport(bool detail)
{
    ReportDescription d = detail ? queryReport(S("TfrmMZSF_TYDWFY_MXBB"), S("frmMZSF_TYDWFY_MXBB"), S("特约单位费用明细报表"),
                                               [](const ReportInputs& in, QHash<QString, QString>& b) { return unitQuery(in, b, true); })
                                 : queryReport(S("TfrmMZSF_TYDWFY_BB"), S("frmMZSF_TYDWFY_BB"), S("特约单位费用报表"),
                                               [](const ReportInputs& in, QHash<QString, QString>& b) { return unitQuery(in, b, false); });
    FilterDef settled;
    settled.kind = FilterKind::Check;
    settled.objectName = S("ckbsfjz");
    settled.label = S("显示结账后费用");
    // These values are what unitQuery compares: "1" reads settlements, "0" charges. The detail
    // report starts ticked, the summary unticked.
    settled.entries = {{QString(), S("0")}, {QString(), S("1")}};
    settled.initial = detail ? 1 : 0;
    settled.watched = false;
    d.filters = {settled};
    d.periodLabel = detail ? S("操作日期") : S("开始时间");
    d.chooserCaption = S("显示设置");
    d.printCaption = S("打印(&P)");
    d.specialCaption = S("特殊打印(&T)");
    d.exportButton = false;
    // The caption is captured by value because d is a local variable; a reference to it would be
    // dead by the time a title is asked for.
    d.title = [caption = d.caption](const ReportInputs&) { return session::gHospitalShortName + caption; };
    d.specialTitle = [detail](const ReportInputs&) {
        return session::gHospitalShortName + (detail ? S("门诊特约单位费用明细报表") : S("门诊特约单位费用报表"));
    };
    if (detail) {
        d.columns = {{S("DWMC00"), S("特约单位名称"), 19}, {S("BRBLH0"), S("门诊病历号"), 12}, {S("BRXM00"), S("病人姓名"), 10},
                     {S("BRXB00"), S("性别"), 6},          {S("ZWXM00"), S("收费员"), 10},     {S("PJXH00"), S("票据序号"), 10},
                     {S("AMOUNT"), S("病人总金额"), 14},   {S("JZJE00"), S("记账金额"), 14},   {S("ZFJE00"), S("自付金额"), 13},
                     {S("JMJE00"), S("减免金额"), 12},     {S("JZRQ00"), S("结算日期")},       {S("JZSJ00"), S("结算时间")}};
        // The settlement's columns show with the check box ticked.
        d.adjustColumns = [](const ReportInputs& in, const StatisticResult&, std::vector<ResultColumn>& columns) {
            // Without the tick these four columns hold nothing but the NULLs of unitQuery, so they
            // are hidden rather than shown blank.
            const bool settled = in.value(S("ckbsfjz")) == u"1";
            for (ResultColumn& c : columns) {
                if (c.field == u"ZWXM00" || c.field == u"PJXH00" || c.field == u"JZRQ00" || c.field == u"JZSJ00")
                    c.visible = settled;
                if (c.field == u"PJXH00")
                    c.plain = true;
            }
        };
    } else {
        d.columns = {{S("TYDWID"), QString(), 0, true},          {S("DWMC00"), S("特约单位名称"), 25},
                     {S("AMOUNT"), S("金额（元）"), 16},         {S("JZJE00"), S("记账金额（元）"), 18},
                     {S("ZFJE00"), S("自费金额（元）"), 19},     {S("JMJE00"), S("减免金额（元）"), 21}};
        d.footerTextField = S("DWMC00");
        d.footerText = S("合计");
        d.footerSums = {S("AMOUNT"), S("JZJE00"), S("ZFJE00"), S("JMJE00")};
    }
    return d;
}

// The recheck's department condition, by its basis; none for all departments.
Fragment recheckDepartment(const ReportInputs& in)
{
    // The value "-1" is the list's entry for all departments and, like a blank, adds no condition.
    const QString dept = in.value(S("ksComboBox")).trimmed();
    if (dept.isEmpty() || dept == u"-1")
        return {};
    // The column name is one of two fixed texts; the department itself is bound as a number.
    const QString column = in.value(S("kdKS00")) == u"1" ? S("ZXKS00") : S("KDKS00");
    bool number = false;
    const qint64 id = dept.toLongLong(&number);
    // A value that is not a number matches nothing. Dropping the condition instead would show
    // every department under the name of one. For example, "12" by executing department gives
    // ZXKS00 = 12.
    return number ? Fragment{column + S(" = :ks"), {{S("ks"), id}}} : Fragment{S("1 = 0"), {}};
}

// Where a recheck row goes: its invoice item and name as GBK bytes, and its price; nothing where
// the value is missing.
struct RecheckPlace {
    // Missing and empty differ here: an empty text sorts before all others, a missing one after
    // them.
    std::optional<QByteArray> code, name;
    std::optional<Money> price;
};

// The grouped rows' columns, in the order recheckRows selects them: read by place, as finding a
// column by its name costs more than the rest on a month's rows.
enum RecheckColumn : int { Code, CodeName, Name, Unit, Price, Quantity, Amount };

// Works for the grouped rows and the sum rows alike, as both have the columns in the RecheckColumn
// order. The conversion to GBK happens here once per row, so later comparisons work on bytes.
RecheckPlace recheckPlace(const db::Row& r)
{
    RecheckPlace p;
    if (const db::Value v = r.at(Code); !v.isNull())
        p.code = text::toGbk(v.toString());
    if (const db::Value v = r.at(Name); !v.isNull())
        p.name = text::toGbk(v.toString());
    if (const db::Value v = r.at(Price); !v.isNull())
        p.price = v.toMoney();
    return p;
}

// Below 0 when `a` comes first; a missing value after any other.
template <class T>
int compareMissingLast(const std::optional<T>& a, const std::optional<T>& b)
{
    // Two missing values are equal; with one missing, the result is -1 if a is present and 1 if b
    // is.
    if (!a || !b)
        return a.has_value() == b.has_value() ? 0 : (a ? -1 : 1);
    // Uses < alone, so it fits byte arrays and strings without needing any other comparison.
    return *a < *b ? -1 : (*b < *a ? 1 : 0);
}

// By invoice item and name (in GBK order, the missing last), then price.
bool recheckBefore(const RecheckPlace& a, const RecheckPlace& b)
{
    // The name is looked at only when the codes are equal, and the price only when both are.
    for (const auto field : {&RecheckPlace::code, &RecheckPlace::name})
        if (const int c = compareMissingLast(a.*field, b.*field); c != 0)
            return c < 0;
    // A missing price counts as a default Money here.
    return a.price.value_or(Money()) < b.price.value_or(Money());
}

// The grouped rows in the recheck's order as SQLite's own sort gave it: invoice item, name and
// price as recheckBefore orders them, a missing price first, then the remaining keys. Each row's
// key is made once: SQLite's collation converted the names to GBK at every compare.
std::vector<int> recheckOrder(const db::ResultSet& grouped, const std::vector<RecheckPlace>& places)
{
    // One key per row, in row order, since the sort below finds keys by row number.
    std::vector<OrderKey> keys;
    keys.reserve(size_t(grouped.size()));
    for (const RecheckPlace& p : places) {
        OrderKey& k = keys.emplace_back(p.code.value_or(QByteArray()).size() + p.name.value_or(QByteArray()).size() + 20);
        // The order of these adds is the order of importance: the code decides before the name,
        // the name before the price.
        k.add(p.code);
        k.add(p.name);
        k.add(p.price, false);
    }
    // Rows equal so far (rare: one name and price under two units, say) by their other keys.
    const auto plain = [&grouped](int row, int column) {
        // A NULL becomes an absent value, so that compareMissingLast can tell it from an empty
        // text.
        const db::Value v = grouped[row].at(column);
        return v.isNull() ? std::optional<QString>() : std::optional<QString>(v.toString());
    };
    // Row numbers are sorted instead of rows, which leaves grouped and places untouched and still
    // matching by index.
    std::vector<int> order(size_t(grouped.size()));
    for (int i = 0; i < grouped.size(); ++i)
        order[size_t(i)] = i;
    std::stable_sort(order.begin(), order.end(), [&](int l, int r) {
        const int c = keys[size_t(l)].bytes().compare(keys[size_t(r)].bytes());
        if (c != 0)
            return c < 0;
        // The key covers the code, name and price; these four texts bring in the remaining
        // grouping columns, so all five have been compared before two rows count as equal. The
        // texts are compared as they are here, not as GBK bytes.
        for (const int column : {Code, CodeName, Name, Unit})
            if (const int t = compareMissingLast(plain(l, column), plain(r, column)); t != 0)
                return t < 0;
        // Equal rows must give false in both directions, as the sort requires; being stable, it
        // then keeps the order the database returned.
        return false;
    });
    return order;
}

// The grouped rows in order (`inOrder`: as the database gave them, else ordered here) with the
// subtotal and total rows put in their places: every row counts with the same amount in the
// lines, the subtotals and the total, so that they add up.
db::ResultSet withRecheckSums(const db::ResultSet& grouped, bool inOrder)
{
    // The flag tells a sum of 0 from no amount at all: the first is shown as 0, the second as
    // NULL.
    struct Sum {
        const char* code;
        const char* caption;
        Money amount;
        bool any = false;
    };
    // The codes are positions, not just labels: the merge below puts each sum where its code
    // belongs, so the drug subtotal heads code 01, the medical one code 04, and the total follows
    // the codes up to 99.
    Sum drugs{"01", " 药品小计", {}}, medical{"04", " 医疗小计", {}}, total{"99", " 总计", {}};
    // Codes 01 to 03 count as drugs and any other code as medical, so every amount lands in
    // exactly one of the two subtotals.
    static const QStringList drugCodes{S("01"), S("02"), S("03")};
    std::vector<RecheckPlace> places;
    places.reserve(size_t(grouped.size()));
    for (const db::Row& r : grouped) {
        // The place is stored before the check for a missing amount: places has to have one entry
        // per grouped row, and a row without an amount is still listed.
        places.push_back(recheckPlace(r));
        const db::Value amount = r.at(Amount);
        if (amount.isNull())
            continue;
        Sum& part = drugCodes.contains(r.at(Code).toString().trimmed()) ? drugs : medical;
        // The same value goes to the subtotal and the total in one step. Amounts 10 under 01, 5
        // under 02 and 3 under 04 give 15, 3 and 18.
        for (Sum* sum : {&part, &total}) {
            sum->amount += amount.toMoney();
            sum->any = true;
        }
    }
    db::ResultSet sums = grouped.withoutRows();
    // The values follow the RecheckColumn order: the caption goes in CodeName, and Name gets two
    // blanks, which sort before ordinary names and so lift the sum above the items of its code.
    // The list must stay in ascending code order, because the merge walks through it once.
    for (const Sum* sum : {&drugs, &medical, &total})
        sums.append({QString::fromLatin1(sum->code), QString::fromUtf8(sum->caption), S("  "), db::Value(), qint64(0), qint64(0),
                     sum->any ? db::Value(sum->amount) : db::Value()});
    // Made by the same function as the rows' places, so that both sides compare in the same form.
    std::vector<RecheckPlace> sumPlaces;
    for (const db::Row& r : sums)
        sumPlaces.push_back(recheckPlace(r));
    db::ResultSet out = grouped.withoutRows();
    out.reserve(grouped.size() + sums.size());
    const auto copy = [&out](const db::Row& r) {
        std::vector<db::Value> values;
        values.reserve(size_t(r.columnCount()));
        for (int i = 0; i < r.columnCount(); ++i)
            values.push_back(r.at(i));
        out.append(std::move(values));
    };
    std::vector<int> order;
    // Rows the database has already sorted keep their numbers as they are; the order has to be the
    // one of recheckBefore, or the sums would land between the wrong rows.
    if (inOrder) {
        order.resize(size_t(grouped.size()));
        for (int i = 0; i < grouped.size(); ++i)
            order[size_t(i)] = i;
    } else {
        order = recheckOrder(grouped, places);
    }
    // A merge of two ordered lists: before each row, the sums it does not precede are written.
    // With rows under 01, 02 and 04 the output is drug subtotal, 01, 02, medical subtotal, 04,
    // total.
    int next = 0;
    for (const int i : order) {
        for (; next < sums.size() && !recheckBefore(places[size_t(i)], sumPlaces[size_t(next)]); ++next)
            copy(sums[next]);
        copy(grouped[i]);
    }
    // Writes the sums that come after the last row. With no rows at all, this writes all three,
    // each with a NULL amount.
    for (; next < sums.size(); ++next)
        copy(sums[next]);
    return out;
}

db::ResultSet recheckRows(db::Connection& db, const ReportInputs& in)
{
    const tables::HandIns::Period p{ymd(in.fromDate), hms(in.fromTime), ymd(in.toDate), hms(in.toTime)};
    const db::Dialect& dialect = db.dialect();
    // On PostgreSQL one sort serves the grouping and the order, the byte keys leading the grouping;
    // SQLite groups by the plain keys and the rows are ordered here, as its GBK collation converts
    // the texts at every compare.
    const bool pg = dialect.isPostgres();
    // The one sort over a month's items beats hashing them and sorting the groups again, which the
    // planner picks once it knows the month's size: hashing is off for this statistic's save.
    if (pg && db.inScratch())
        db.queryValue(S("SELECT set_config('enable_hashagg', 'off', true)"));
    const QString code = dialect.gbkOrder(S("FPXMBH"));
    // The leading byte keys on PostgreSQL are derived from FPXMBH and XMMC00, which are grouped as
    // well, so they do not split a group further; they only make the ORDER BY keys the first part
    // of the grouping keys.
    const QString group = pg ? code + S(", ") + dialect.gbkOrder(S("XMMC00")) + S(", DJ0000, FPXMBH, FPXMMC, XMMC00, DW0000")
                             : S("FPXMBH, FPXMMC, XMMC00, DW0000, DJ0000");
    // NULLS LAST agrees with compareMissingLast, which the merge of the sum rows uses on the same
    // code and name.
    const QString order = pg ? S(" ORDER BY ") + code + S(" NULLS LAST, ") + dialect.gbkOrder(S("XMMC00")) + S(" NULLS LAST, DJ0000") : QString();
    // The callback wraps the lines it is handed in the grouping select. Their parameters are
    // passed on with them, since the wrapped text still refers to them. A new column belongs at
    // the end, or RecheckColumn has to change too.
    const db::ResultSet grouped = tables::RecheckDays::read(db, p, recheckDepartment(in), [&](const Fragment& lines) {
        return Fragment{S("SELECT FPXMBH, FPXMMC, XMMC00, DW0000, DJ0000, SUM(SL0000) AS ZSL000, SUM(JE0000) AS ZJE000 FROM ") + lines.sql +
                            S(" l GROUP BY ") + group + order,
                        lines.params};
    });
    // Only the PostgreSQL select carries an ORDER BY, so the flag tells whether the sort still has
    // to be done in memory.
    return withRecheckSums(grouped, pg);
}

ReportDescription makeIncomeRecheck()
{
    // The query is left empty because the rows come from the variant's readRows, which needs
    // several steps on the connection.
    ReportDescription d = queryReport(S("TfrmMZSF_SRFH00_TJ0000"), S("frmMZSF_SRFH00_TJ0000"), S("门诊收入稽核统计"), {});
    // The inputs are captured by value, as readRows is called after this function has returned and
    // its reference may be gone.
    d.variant = [](db::Connection&, const ReportInputs& in) {
        ReportVariant v;
        v.failureText = S("门诊收入稽核统计");
        v.numbered = false;
        v.readRows = [in](db::Connection& c) { return recheckRows(c, in); };
        return v;
    };
    FilterDef dept = listFilter(S("ksComboBox"), S("科室名称"), QString(), S("所有科室"), S("-1"),
                                S("select BMMC00, BMBH00 from VW_SF_KSSRMC order by BMBH00"));
    dept.watched = false;
    FilterDef basis;
    basis.kind = FilterKind::Radio;
    basis.objectName = S("kdKS00");
    // recheckDepartment takes "1" as the executing department and anything else as the prescribing
    // one.
    basis.entries = {{S("按开单科室"), S("0")}, {S("按执行科室"), S("1")}};
    basis.entryNames = {S("kdKS00"), S("ZXKS00")};
    basis.watched = false;
    d.filters = {dept, basis};
    d.periodLabel = S("日期");
    d.periodDisablesPrint = true;
    // Whole closed days are read from their day sums.
    d.daySumProcedure = S("SP_SF_SRRHZ0_ADD000");
    d.listPrint = ListPrint::None;
    d.exportButton = false;
    d.columnChooser = false;
    d.specialCaption = S("特殊打印(&T)");
    d.columns = {{S("FPXMBH"), QString(), 0, true},     {S("FPXMMC"), S("项目类别"), 12}, {S("XMMC00"), S("项目名称"), 24},
                 {S("DW0000"), S("单位"), 6},            {S("DJ0000"), S("收费标准"), 10}, {S("ZSL000"), S("数量"), 8},
                 {S("ZJE000"), S("金额"), 12}};
    d.adjustColumns = [](const ReportInputs&, const StatisticResult&, std::vector<ResultColumn>& columns) {
        for (ResultColumn& c : columns)
            if (c.field == u"ZSL000")
                c.plain = true;
    };
    d.title = [](const ReportInputs&) { return session::gHospitalShortName + S("门诊收入复核表"); };
    return d;
}

} // namespace

// The order matters: feeChangeView finds a view by the position of its reason, and makeFeeChange
// preselects by position.
QStringList feeChangeReasons() { return {S("费用更正"), S("费用退款"), S("费用减免"), S("费用优惠")}; }

QString feeChangeView(const QString& reason)
{
    // One view per reason, in the same order: "费用退款" is at index 1 and gives VW_SF_TK0000. A
    // reason added to the list needs its view here, or the index would run past the array. A blank
    // or unknown reason gives an empty string, which callers have to check.
    static const char* const views[] = {"VW_SF_BRXMTK", "VW_SF_TK0000", "VW_SF_BRXMJM", "VW_SF_BRXMYH"};
    const qsizetype i = feeChangeReasons().indexOf(reason.trimmed());
    return i < 0 ? QString() : S(views[i]);
}

const ReportDescription& feeChangeAudit()
{
    static const ReportDescription d = makeFeeChange(false);
    return d;
}

const ReportDescription& feeChangeDaily()
{
    static const ReportDescription d = makeFeeChange(true);
    return d;
}

db::ResultSet chargeItemSummary(db::Connection& db, const ChargeItemCriteria& c)
{
    const Fragment w = chargeItemConditions(c);
    // The CASE is repeated in the GROUP BY so that lines are summed by the label shown: marks
    // other than '1' and '2', NULL included, fall together into one ' ' row per item. The 5 in the
    // ORDER BY is that label, the fifth column. Lines whose department is not in BM_BMBM00 are
    // left out by the inner join.
    return db.query(S("SELECT A.XMBH00, A.XMMC00, SUM(A.XMSL00) AS SL0000, SUM(A.HJJE00) AS HJJE00, "
                      "CASE A.JMBZ00 WHEN '1' THEN '减免' WHEN '2' THEN '优惠' ELSE ' ' END AS JMBZ00 FROM SF_FYMX00 A JOIN BM_BMBM00 B ON A.KDKS00 = B.BMBH00 "
                      "JOIN SF_BRFY00 C ON A.DJH000 = C.DJH000 WHERE ")
                        + w.sql
                        + S(" GROUP BY A.XMBH00, A.XMMC00, CASE A.JMBZ00 WHEN '1' THEN '减免' WHEN '2' THEN '优惠' ELSE ' ' END "
                            "ORDER BY ")
                        + db.dialect().gbkOrder(S("A.XMMC00")) + S(", A.XMBH00, 5"),
                    w.params);
}

db::ResultSet chargeItemLines(db::Connection& db, const ChargeItemCriteria& c)
{
    // The same conditions as in chargeItemSummary, so the lines meet the criteria the sums were
    // made by.
    const Fragment w = chargeItemConditions(c);
    // One row per fee line, not summed; bills stay together, with their lines in MXID00 order.
    return db.query(S("SELECT B.BMMC00, D.BRBLH0, D.BRXM00, D.BRXB00, A.XMMC00, A.XMDJ00, A.XMSL00, A.HJJE00, C.CZYXM0, A.CZRQ00, "
                      "A.CZSJ00, A.JMJE00, A.JMSHR0, A.JMYY00, A.CXBZ00, A.XMBH00, A.JMBZ00, A.DJH000 FROM SF_FYMX00 A "
                      "JOIN BM_BMBM00 B ON A.KDKS00 = B.BMBH00 JOIN SF_BRFY00 C ON A.DJH000 = C.DJH000 "
                      "JOIN BM_BRXXB0 D ON C.BRID00 = D.BRID00 WHERE ")
                        + w.sql + S(" ORDER BY A.DJH000, A.MXID00"),
                    w.params);
}

const ReportDescription& unitFees()
{
    static const ReportDescription d = makeUnitReport(false);
    return d;
}

const ReportDescription& unitFeeDetails()
{
    static const ReportDescription d = makeUnitReport(true);
    return d;
}

QString unitTotalText(const db::ResultSet& rows)
{
    Money sum;
    // Reads the alias AMOUNT, which the selects of unitQuery share, so the text works for either
    // basis. Rows of 12.50 and 7.50 add up to 20.00.
    for (const db::Row& r : rows)
        sum += r.money(u"AMOUNT");
    return S("合计:") + sum.toString(2) + S(" 元");
}

const ReportDescription& incomeRecheck()
{
    static const ReportDescription d = makeIncomeRecheck();
    return d;
}

} // namespace his::reports
