/*
 * Describes five reports on registrations and doctors' work: procedure, result statement, columns,
 * filters and titles. Four name a stored procedure and read the rows of one batch, :lvID0000, from
 * BM_YYSFTJ or BM_GHKSTJ; the report by fee class queries the registration list view directly.
 * Statements, captions and column settings refer to the same field names, such as GHKS07, and have
 * to be changed together. The report by class has two layouts, and monthlyLayout decides between
 * them for the procedure, the title and the columns alike.
 */
#include "RegistrationVolumes.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "reports/engine/StatisticRun.h"
#include "server/tables/HandIns.h"
#include "session/LoginValues.h"

namespace his::reports {

namespace {

// The counts are whole numbers kept in amount columns: read back as integers.
QString countsOf(const char* prefix, int from, int to, int digits = 2)
{
    QString sql;
    for (int i = from; i <= to; ++i) {
        // The number is padded to at least two digits and never cut: 7 gives SFXM07 and 199 gives
        // SFXM199. Each column brings its own leading comma, so the list has to follow another
        // column.
        const QString name = S(prefix) + QString::number(i).rightJustified(digits, u'0');
        sql += S(", CAST(") + name + S(" AS BIGINT) AS ") + name;
    }
    return sql;
}

void showCountsPlain(const ReportInputs&, const StatisticResult&, std::vector<ResultColumn>& columns)
{
    for (ResultColumn& c : columns)
        c.amount = false;
}

ReportDescription makeByDepartment()
{
    ReportDescription d;
    d.className = S("TfrmMZSF_GHKS00_TJ0000");
    d.objectName = S("frmMZSF_GHKS00_TJ0000");
    d.caption = S("门诊挂号科室统计");
    d.failureText = S("门诊挂号科室统计失败!");
    d.procedure = S("SP_SF_GHTJ00_RBB000");
    d.resultSql = S("SELECT BMMC00, CAST(XMHJ00 AS BIGINT) AS XMHJ00") + countsOf("SFXM", 1, 200)
                  + S(" FROM BM_YYSFTJ WHERE ID0000 = :lvID0000 ORDER BY BMMC00");
    d.columns = {{S("BMMC00"), S("挂号日期"), 12}, {S("XMHJ00"), S("合计")}, {S("SFXM199"), S("初诊")}, {S("SFXM200"), S("复诊")}};
    d.adjustColumns = showCountsPlain;
    d.periodLabel = S("挂号时间");
    d.listLabel = S("门诊挂号科室统计信息列表:");
    d.printCaption = S("打印统计列表(&P)");
    d.exportButton = false;
    // The description is built once and kept, so the hospital name is read inside the function,
    // when a title is asked for, instead of being fixed at the time of building.
    d.title = [](const ReportInputs&) { return session::gHospitalShortName + S("挂号科室统计表"); };
    d.specialTitle = [](const ReportInputs&) { return session::gHospitalShortName + S("门诊挂号科室统计表"); };
    return d;
}

// One weekday column of the calendar as the Part's layout pads it, in portable SQL: `pad`
// blanks before the number (the day with "日" after it), cut to the width, then `after` blanks.
QString calendarCell(const QString& column, const QString& suffix, int width, int after)
{
    // For width 7 and the day 5 the text is "5日", 2 characters. Seven blanks and the text make 9,
    // and SUBSTR from position 3 leaves the last 7: five blanks and "5日". A text longer than the
    // width loses its front.
    const QString number = S("CAST(CAST(") + column + S(" AS BIGINT) AS TEXT)");
    const QString text = suffix.isEmpty() ? number : number + S(" || '") + suffix + u'\'';
    QString sql = S("SUBSTR('") + QString(width, u' ') + S("' || ") + text + S(", LENGTH(") + text + S(") + 1)");
    if (after > 0)
        sql += S(" || '") + QString(after, u' ') + u'\'';
    return sql;
}

// Sunday comes first: index 0 is GHKS01 in calendarPart and 日 in the captions of makeByClass. All
// uses of the array rely on this order.
const char* const WeekdayFields[] = {"ZTIAN0", "ZYI000", "ZER000", "ZSAN00", "ZSI000", "ZWU000", "ZLIU00"};

QString calendarPart(const QString& suffix, int width, int after, const char* where)
{
    QString sql = S("SELECT GHRQ00, XMHJ00, DYID00");
    for (int i = 0; i < 7; ++i)
        sql += S(", ") + calendarCell(S("GHKS0%1").arg(i + 1), suffix, width, after) + S(" AS ") + S(WeekdayFields[i]);
    return sql + S(" FROM BM_GHKSTJ WHERE ID0000 = :lvID0000") + S(where);
}

QString monthlySql()
{
    // In the row with XMHJ00 = 13, GHKS01 is read as three one-digit weekdays packed into one
    // number: 246 becomes 星期2,4,6. The text goes into the first weekday column and the other six
    // are NULL, so that this part has as many columns as the rest.
    const QString digits = S("CAST(CAST(GHKS01 AS BIGINT) AS TEXT)");
    QString busiest = S("SELECT GHRQ00, XMHJ00, DYID00, '星期' || SUBSTR(") + digits + S(", 1, 1) || ',' || SUBSTR(") + digits
                      + S(", 2, 1) || ',' || SUBSTR(") + digits + S(", 3, 1) AS ZTIAN0");
    for (int i = 1; i < 7; ++i)
        busiest += S(", CAST(NULL AS TEXT) AS ") + S(WeekdayFields[i]);
    // The conditions do not overlap, so no row comes twice: below 13, DYID00 = 1 goes to the first
    // part, and other rows go to the second up to 9 and to the third from 10. An XMHJ00 of 11 with
    // DYID00 2 is thus padded to 10 characters. The closing ORDER BY applies to the whole union,
    // not just to its last part.
    return calendarPart(S("日"), 7, 5, " AND XMHJ00 < 13 AND DYID00 = 1") + S(" UNION ALL ")
           + calendarPart({}, 6, 6, " AND XMHJ00 < 10 AND DYID00 <> 1") + S(" UNION ALL ")
           + calendarPart({}, 10, 0, " AND XMHJ00 >= 10 AND XMHJ00 < 13 AND DYID00 <> 1") + S(" UNION ALL ") + busiest
           + S(" FROM BM_GHKSTJ WHERE ID0000 = :lvID0000 AND XMHJ00 = 13 ORDER BY XMHJ00, DYID00");
}

QString classSql(bool byClerk)
{
    // BEIZHU is selected only for the layout by clerk, where GHKS97 orders the rows within one
    // GHRQ00.
    return S("SELECT GHRQ00") + (byClerk ? S(", BEIZHU") : QString()) + countsOf("GHKS", 61, 63) + countsOf("GHKS", 1, 39)
           + S(", CAST(XMHJ00 AS BIGINT) AS XMHJ00 FROM BM_GHKSTJ WHERE ID0000 = :lvID0000")
           + (byClerk ? S(" ORDER BY GHRQ00, GHKS97") : S(" ORDER BY GHRQ00"));
}

FilterDef option(const char* name, const char* caption, bool inResultPanel)
{
    FilterDef f;
    f.kind = FilterKind::Check;
    f.objectName = S(name);
    f.label = S(caption);
    f.entries = {{S("0"), S("0")}, {S("1"), S("1")}};
    f.inResultPanel = inResultPanel;
    return f;
}

ReportDescription makeByClass()
{
    ReportDescription d;
    d.className = S("TfrmMZSF_GHLBTJ");
    d.objectName = S("frmMZSF_GHLBTJ");
    d.caption = S("门诊挂号类别统计");
    d.failureText = S("门诊挂号类别统计失败!");
    d.procedure = S("SP_SF_GHLBTJ_RBB000");
    d.resultSql = classSql(false);
    d.numberedPrefix = S("GHKS");
    d.filters = {option(MonthlyOption, "按月份", false), option(ClerkOption, "显示挂号医生", true)};
    // Chooses procedure, statement and parameters for each run. The monthly layout is decided
    // first and returns at once, so the clerk option has no effect on it.
    d.variant = [](db::Connection&, const ReportInputs& in) {
        ReportVariant v;
        if (monthlyLayout(in)) {
            v.procedure = S("SP_SF_YFMZZLLQK");
            v.failureText = S("门诊挂号按月份统计失败!");
            v.resultSql = monthlySql();
            v.numbered = false;
            v.periodInputs = false;
            v.params.insert(S("AD_GHRQ00"), in.fromDate.toString(S("yyyyMMdd")));
            return v;
        }
        const bool byClerk = in.value(S(ClerkOption)) == u"1";
        v.procedure = S("SP_SF_GHLBTJ_RBB000");
        v.failureText = S("门诊挂号类别统计失败!");
        v.resultSql = classSql(byClerk);
        v.params.insert(S("AS_SFXSYS"), byClerk ? S("1") : S("0"));
        return v;
    };
    // A class column is captioned with the class of its number; 61 to 63 are never looked up.
    d.readCaptions = [](db::Connection& db, qint64, const QHash<QString, QString>&) {
        QHash<QString, QString> out;
        // The keys are padded to two digits to match the column numbers made by countsOf: class 7
        // is stored as "07" for GHKS07. The limit of 39 is the last class column that classSql
        // selects.
        for (const db::Row& r : db.query(S("SELECT LBBH00, LBMC00 FROM BM_GHLBB0 WHERE LBBH00 >= 1 AND LBBH00 <= 39 ORDER BY LBBH00")))
            out.insert(QString::number(r.integer(u"LBBH00")).rightJustified(2, u'0'), r.str(u"LBMC00").trimmed());
        return out;
    };
    d.columns = {{S("GHRQ00"), S("科室名称"), 30}, {S("BEIZHU"), S("挂号员"), 20}, {S("GHKS61"), S("初诊")},
                 {S("GHKS62"), S("复诊")},         {S("GHKS63"), S("合计")},        {S("XMHJ00"), S("合计")}};
    d.adjustColumns = [](const ReportInputs& in, const StatisticResult& r, std::vector<ResultColumn>& columns) {
        showCountsPlain(in, r, columns);
        // The layout is taken from the inputs kept with the result, as those belong to the run
        // that produced the columns.
        if (!monthlyLayout(r.inputs))
            return;
        for (ResultColumn& c : columns) {
            // Of the monthly fields only the weekdays begin with Z, so XMHJ00 and DYID00
            // disappear; GHRQ00 is hidden here too and shown again further down.
            c.visible = c.field.startsWith(u'Z', Qt::CaseInsensitive);
            for (int i = 0; i < 7; ++i)
                if (c.field.compare(S(WeekdayFields[i]), Qt::CaseInsensitive) == 0) {
                    // The character at i matches WeekdayFields[i]: 0 gives 星期日 for ZTIAN0 and 3
                    // gives 星期三 for ZSAN00.
                    c.caption = S("星期") + S("日一二三四五六").mid(i, 1);
                    c.widthChars = 10;
                }
            if (c.field.compare(S("GHRQ00"), Qt::CaseInsensitive) == 0) {
                c.caption = S(" ");
                c.widthChars = 32;
                c.visible = true;
            }
        }
    };
    d.printCaption = S("打印列表(&P)");
    d.periodLabel = S("挂号时间");
    d.listLabel = S("信息列表:");
    d.exportButton = false;
    d.title = [](const ReportInputs& in) {
        return monthlyLayout(in) ? monthlyTitle(in.fromDate) : session::gHospitalShortName + S("门诊挂号类别统计表");
    };
    // The monthly title already names the month, so no period line is given for that layout.
    d.listPeriodText = [](const ReportInputs& in) { return monthlyLayout(in) ? QString() : periodLine(in); };
    d.specialPeriodText = d.listPeriodText;
    return d;
}

ReportDescription makeByDoctor()
{
    ReportDescription d;
    d.className = S("TfrmMZSF_ysyxghtj");
    d.objectName = S("frmMZSF_ysyxghtj");
    d.caption = S("医生有效挂号统计");
    d.failureText = S("门诊挂号类别统计失败!");
    d.procedure = S("SP_SF_YSYXGH_TJ");
    // GHKS70 and GHKS72 only order the rows and are not part of the result.
    d.resultSql = S("SELECT GHRQ00") + countsOf("GHKS", 4, 9) + countsOf("GHKS", 71, 71)
                  + S(" FROM BM_GHKSTJ WHERE ID0000 = :lvID0000 ORDER BY GHKS70, GHKS72");
    d.numberedPrefix.clear();
    d.columns = {{S("GHRQ00"), S("医生名称")}, {S("GHKS04"), S("普通")}, {S("GHKS05"), S("副主任")}, {S("GHKS06"), S("主任")},
                 {S("GHKS07"), S("急诊")},     {S("GHKS08"), S("专科号")},  {S("GHKS09"), S("其它")},   {S("GHKS71"), S("合计")}};
    d.adjustColumns = showCountsPlain;
    FilterDef department;
    department.objectName = S(DoctorDepartmentFilter);
    department.label = S("科室名称：");
    department.parameter = S("AS_KSID00");
    department.entries = {{S("所有科室"), S("-1")}};
    department.listSql = S("select BMMC00, BMBH00 from BM_BMBM00");
    department.inResultPanel = true;
    d.filters = {department};
    d.periodLabel = S("挂号时间");
    d.listLabel = S("门诊挂号类别统计信息列表:");
    d.printCaption = S("打印统计列表(&P)");
    d.exportButton = false;
    d.columnChooser = false;
    d.title = [](const ReportInputs&) { return session::gHospitalShortName + S("医生有效挂号统计"); };
    d.periodText = [](const ReportInputs& in) { return periodLine(in) + S("   科室 ：") + in.text(S(DoctorDepartmentFilter)); };
    return d;
}

// Registrations per registering department of self-paying (fee class 1) and insured (3) patients,
// as the registration list view nets them.
QString byFeeClassQuery(const ReportInputs& in, QHash<QString, QString>& binds)
{
    const tables::Fragment period = tables::HandIns::within({in.fromDate.toString(S("yyyyMMdd")), in.fromTime.toString(S("HH:mm:ss")),
                                                             in.toDate.toString(S("yyyyMMdd")), in.toTime.toString(S("HH:mm:ss"))},
                                                            S("CZRQ00"), S("CZSJ00"), S("fb"));
    for (const auto& [name, value] : period.params)
        binds.insert(name, value.toString());
    // There is no condition on FBBH00 itself: a department whose registrations are all of other
    // classes still gets a row, with 0 in both columns.
    return S("SELECT GHKSMC AS BMMC00, SUM(CASE WHEN FBBH00 = 1 THEN GHCS00 ELSE 0 END) AS NUM1, "
             "SUM(CASE WHEN FBBH00 = 3 THEN GHCS00 ELSE 0 END) AS NUM2 FROM VW_SF_GHLSXX WHERE ")
           + period.sql + S(" GROUP BY GHKSMC ORDER BY GHKSMC");
}

ReportDescription makeByFeeClass()
{
    ReportDescription d = queryReport(S("TFrmMZSF_BB_ksghstj"), S("FrmMZSF_BB_ksghstj"), S("科室挂号数统计"), byFeeClassQuery);
    d.columns = {{S("BMMC00"), S("科室名称")}, {S("NUM1"), S("自费病人")}, {S("NUM2"), S("医保病人")}};
    d.adjustColumns = showCountsPlain;
    d.periodLabel = S("挂号时间");
    d.printCaption = S("打 印(&P)");
    d.exportButton = false;
    d.columnChooser = false;
    d.title = [](const ReportInputs&) { return session::gHospitalShortName + S("挂号科室统计表"); };
    d.specialTitle = [](const ReportInputs&) { return session::gHospitalShortName + S("门诊挂号科室统计表"); };
    return d;
}

QString workloadSql()
{
    // Two department numbers are reserved: 999999999 is the grand total and 0 the group 其它. SFXM99
    // holds the doctor's number, not an item; 0 there marks a row that belongs to no single doctor
    // and shows a blank name.
    QString sql = S("SELECT A.BMBH00, CASE A.BMBH00 WHEN 999999999 THEN '总 计' WHEN 0 THEN '其 它' ELSE COALESCE(B.BMMC00, '无对应科室') END "
                    "AS BMMC00, CASE WHEN A.SFXM99 = 0 THEN '  ' ELSE COALESCE(C.ZWXM00, '无对应医生') END AS ZWXM00, A.XMHJ00");
    // Items 76 to 86 are left out, and the loop ends at 98 because SFXM99 is the doctor's number.
    // That makes 87 item columns.
    for (int n = 1; n <= 98; ++n)
        if (n <= 75 || n >= 87)
            sql += S(", A.SFXM") + QString::number(n).rightJustified(2, u'0');
    // Within a department the row without a doctor sorts after the doctors, its key being 1
    // against their 0. The grand total follows the departments because 999999999 is the highest
    // nine-digit number.
    return sql + S(" FROM BM_YYSFTJ A LEFT JOIN BM_BMBM00 B ON A.BMBH00 = B.BMBH00 LEFT JOIN BM_YGBM00 C ON A.SFXM99 = C.YGBH00 "
                   "WHERE A.ID0000 = :lvID0000 ORDER BY A.BMBH00, CASE WHEN A.SFXM99 = 0 THEN 1 ELSE 0 END, C.XKH000");
}

ReportDescription makeDoctorWorkload()
{
    ReportDescription d;
    d.className = S("TfrmMZSF_MZYSBFGZLTJ");
    d.objectName = S("frmMZSF_MZYSBFGZLTJ");
    d.caption = S("门诊医生部分工作量统计");
    d.failureText = S("门诊医生部分工作量统计失败!");
    d.procedure = S("SP_SF_MZYSBFGZLTJ");
    d.resultSql = workloadSql();
    FilterDef department;
    department.objectName = S("edKDKSMC");
    department.label = S("科   室");
    department.parameter = S("AS_KSBH00");
    department.entries = {{S("所有科室"), S("-1")}};
    department.listSql = S("select BMMC00, BMBH00 from BM_BMBM00 where BMXZ00 IN ('0','1','2','3','5','7','9','a') AND FLAG00 = '1' "
                           "AND COALESCE(CZBZ00, '0') <> '2' order by BMXZ00, BH0000");
    FilterDef level;
    level.objectName = S(WorkloadLevelFilter);
    level.label = S("统计类别");
    level.parameter = S("AS_HSLB00");
    level.entries = {{S("一级核算项目"), S("1")}, {S("二级核算项目"), S("2")}};
    d.filters = {department, level};
    d.readCaptions = [](db::Connection& db, qint64 batch, const QHash<QString, QString>& inputs) {
        return numberedCaptions(db.query(accountingItemCaptionSql(inputs.value(S("AS_HSLB00"))), {{S("lvID0000"), batch}}));
    };
    d.columns = {{S("BMBH00"), {}, 0, true}, {S("XMHJ00"), {}, 0, true}, {S("BMMC00"), S("开单科室"), 10}, {S("ZWXM00"), S("开单医生"), 10}};
    // Drug items never show; the others are 14 characters wide.
    d.adjustColumns = [](const ReportInputs&, const StatisticResult&, std::vector<ResultColumn>& columns) {
        for (ResultColumn& c : columns)
            if (c.field.startsWith(S("SFXM"), Qt::CaseInsensitive)) {
                // The test reads the caption, not the item number, so the captions have to be
                // filled in before this runs. A column that was hidden already stays hidden.
                c.visible = c.visible && !c.caption.contains(u'药');
                c.widthChars = 14;
            }
    };
    d.listLabel = S("统计结果列表:");
    d.specialCaption = S("特殊打印(&T)");
    d.exportButton = false;
    d.title = [](const ReportInputs& in) {
        return session::gHospitalShortName + S("门诊医生部分工作量统计(") + in.text(S(WorkloadLevelFilter)) + u')';
    };
    d.periodText = [](const ReportInputs& in) { return periodLine(in); };
    return d;
}

} // namespace

bool monthlyLayout(const ReportInputs& in)
{
    return in.value(S(MonthlyOption)) == u"1";
}

// The month is written without a leading zero: 15 March 2024 gives the hospital name followed by
// 2024年3月门诊诊疗量情况表.
QString monthlyTitle(const QDate& fromDate)
{
    return session::gHospitalShortName + QString::number(fromDate.year()) + S("年") + QString::number(fromDate.month())
           + S("月门诊诊疗量情况表");
}

const ReportDescription& registrationsByDepartment()
{
    // Built on the first call and shared from then on, so callers get a reference to one object
    // that lasts as long as the program. The four functions below work the same way.
    static const ReportDescription d = makeByDepartment();
    return d;
}

const ReportDescription& registrationsByFeeClass()
{
    static const ReportDescription d = makeByFeeClass();
    return d;
}

const ReportDescription& doctorWorkload()
{
    static const ReportDescription d = makeDoctorWorkload();
    return d;
}

const ReportDescription& registrationsByDoctor()
{
    static const ReportDescription d = makeByDoctor();
    return d;
}

const ReportDescription& registrationsByClass()
{
    static const ReportDescription d = makeByClass();
    return d;
}

} // namespace his::reports
