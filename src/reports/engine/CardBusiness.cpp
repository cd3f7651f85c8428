/*
 * Describes the card business report and totals its rows. The description carries cardVariant,
 * which turns the inputs of a run into one SELECT on VW_SF_ICYWLS with its binds: either one
 * card's whole history or a period narrowed by the filters. cardFooter works apart from that, on
 * rows already fetched.
 */
#include "CardBusiness.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "reports/engine/StatisticRun.h"
#include "server/tables/HandIns.h"
#include "session/LoginValues.h"

namespace his::reports {

namespace {

// Ends in WHERE, so the first condition follows bare and each later one brings its own AND.
const char* const CardColumns = "SELECT ICKH00, KMH000, BRBLH0, XM0000, CZRQ00, CZSJ00, ZWXM00, FSJE00, YWCZBZ FROM VW_SF_ICYWLS WHERE ";

// The period's rows under the chosen filters; every typed or chosen value is bound.
ReportVariant cardVariant(db::Connection&, const ReportInputs& in)
{
    ReportVariant v;
    v.numbered = false;
    v.failureText = S("就诊卡业务信息统计失败!");
    // The key's presence decides, not its value: an empty card number still takes this branch and
    // is bound as it is, so the run does not fall back to the period's rows.
    if (in.values.contains(S(CardHistoryInput))) {
        // A card's history: whatever the period and filters say.
        v.resultSql = S(CardColumns) + S("ICKH00 = :ickh ORDER BY YWID00");
        v.resultBinds.insert(S("ickh"), in.value(S(CardHistoryInput)).trimmed());
        return v;
    }
    const tables::HandIns::Period p{in.fromDate.toString(S("yyyyMMdd")), in.fromTime.toString(S("HH:mm:ss")),
                                    in.toDate.toString(S("yyyyMMdd")), in.toTime.toString(S("HH:mm:ss"))};
    const tables::Fragment period = tables::HandIns::within(p, S("CZRQ00"), S("CZSJ00"), S("ic"));
    QString sql = S(CardColumns) + period.sql;
    for (const auto& [name, value] : period.params)
        v.resultBinds.insert(name, value.toString());
    // Adds a condition together with its bind, so a placeholder is not left without a value. Calls
    // must come before the ORDER BY is appended.
    const auto exact = [&](const QString& condition, const QString& name, const QString& value) {
        sql += S(" AND ") + condition;
        v.resultBinds.insert(name, value);
    };
    if (const QString op = in.value(S(CardOperatorInput)); !op.trimmed().isEmpty())
        exact(S("ZWXM00 = :czy"), S("czy"), op.trimmed());
    // The operation as typed or chosen, unchanged (a trailing blank is part of it).
    if (const QString operation = in.value(S("edCZLB00")); !operation.trimmed().isEmpty())
        exact(S("YWCZBZ = :ywcz"), S("ywcz"), operation);
    // toLongLong only tests the text; the text itself is bound and cast in the SQL. "12" binds
    // :fbbh to "12", while "12a" adds AND 1 = 0 and gives an empty list instead of a cast that
    // could fail in the database.
    if (const QString feeClass = in.value(S(CardFeeClassInput)).trimmed(); !feeClass.isEmpty()) {
        bool number = false;
        feeClass.toLongLong(&number);
        // A fee class is a number; any other text matches nothing.
        if (number)
            exact(S("FBBH00 = CAST(:fbbh AS INTEGER)"), S("fbbh"), feeClass);
        else
            sql += S(" AND 1 = 0");
    }
    // The card kind "ALL", in any case, is every kind.
    if (const QString kind = in.value(S(CardKindInput)).trimmed(); !kind.isEmpty() && kind.toUpper() != u"ALL")
        exact(S("TRIM(KLDH00) = :kldh"), S("kldh"), kind);
    // Has to be appended last, after every condition. In the newest-first order YWID00 decides
    // between operations with the same date and time.
    sql += in.value(S(CardNewestFirstInput)) == u"1" ? S(" ORDER BY CZRQ00 DESC, CZSJ00 DESC, YWID00 DESC") : S(" ORDER BY YWID00");
    v.resultSql = sql;
    return v;
}

ReportDescription makeCardBusiness()
{
    ReportDescription d;
    d.className = S("TfrmMZSF_CardTJ");
    d.objectName = S("frmMZSF_CardTJ");
    d.caption = S("就诊卡业务信息统计");
    d.failureText = S("就诊卡业务信息统计失败!");
    d.numberedPrefix.clear();
    d.scratchTables.clear();
    d.variant = cardVariant;
    FilterDef operation;
    operation.kind = FilterKind::TypedList;
    operation.objectName = S("edCZLB00");
    operation.label = S("操作类别");
    for (const char* text : {"售病人卡", "售员工卡", "挂失", "作废", "退卡", "换卡退卡", "取消挂失", "入库", "重制空白卡", "医保卡登记",
                             "外院卡登记 ", "失效卡回收"})
        operation.entries.push_back({S(text), S(text)});
    d.filters = {operation};
    d.columns = {{S("ICKH00"), S("就诊卡号")}, {S("KMH000"), S("卡面号")}, {S("BRBLH0"), S("病历号")}, {S("XM0000"), S("姓名")},
                 {S("CZRQ00"), S("操作日期")}, {S("CZSJ00"), S("操作时间")}, {S("ZWXM00"), S("操作员")}, {S("FSJE00"), S("金额")},
                 {S("YWCZBZ"), S("操作类别")}};
    // No display format on the fields.
    d.adjustColumns = [](const ReportInputs&, const StatisticResult&, std::vector<ResultColumn>& columns) {
        for (ResultColumn& c : columns)
            c.plain = true;
    };
    d.periodLabel = S("操作日期");
    d.listLabel = S("统计信息列表:");
    d.printCaption = S("打印列表(&P)");
    d.exportButton = false;
    d.columnChooser = false;
    // The hospital's name is read each time a title is asked for. The description is built only
    // once, so a name stored in it would keep the value of that moment.
    d.title = [](const ReportInputs&) { return session::gHospitalShortName + S("就诊卡业务信息统计表"); };
    d.specialTitle = [](const ReportInputs&) { return session::gHospitalShortName + S("就诊卡业务信息统计"); };
    return d;
}

} // namespace

// Built at the first call and shared by later ones; the reference stays valid until the program
// ends.
const ReportDescription& cardBusiness()
{
    static const ReportDescription d = makeCardBusiness();
    return d;
}

// Counts and adds up exactly the rows passed in, so the footer agrees with the grid only when both
// get the same result set. No rows give a count of 0.
CardFooter cardFooter(const db::ResultSet& rows)
{
    CardFooter f;
    for (const db::Row& r : rows) {
        ++f.count;
        f.amount += r.money(u"FSJE00");
    }
    return f;
}

} // namespace his::reports
