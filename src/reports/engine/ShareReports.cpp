/*
 * Builds the descriptions of two share windows, one by department and one by doctor, which a
 * StatisticRun executes later. shareBase fills in what they have in common, and each builder then
 * adds its own select, columns, inputs and title. Both selects read BM_YYSFTJ by the batch number
 * bound as :lvID0000, and their slot columns start with numberedPrefix so that resultColumns can
 * caption them from what readCaptions returned. No query runs while a description is built.
 */
#include "ShareReports.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "reports/engine/StatisticRun.h"
#include "session/LoginValues.h"

namespace his::reports {

namespace {

// SFXM01 to SFXM75 and SFXM87 to `last`: the slots the windows read.
QString shareSlotColumns(int last)
{
    // Each piece starts with its comma, so the list can only follow another select column. Numbers
    // are padded to two digits (5 gives SFXM05), and 75 is followed by 87: `last` 98 yields 87
    // columns, 99 yields 88.
    QString sql;
    for (int i = 1; i <= last; ++i)
        if (i < 76 || i > 86)
            sql += QStringLiteral(", A.SFXM%1").arg(i, 2, 10, QLatin1Char('0'));
    return sql;
}

// Needs alias A for the statistic rows and B for a left-joined BM_BMBM00. The two special numbers
// are tested before the name, and the COALESCE covers a number with no match in B.
const QString ShareDeptLabel =
    S("CASE WHEN A.BMBH00 = 999999999 THEN '总 计' WHEN A.BMBH00 = 0 THEN '其 它' ELSE COALESCE(B.BMMC00, '无对应科室') END AS BMMC00");

// What both windows have: the period, department, level and time basis, the prints.
ReportDescription shareBase(const char* kinds)
{
    ReportDescription d;
    d.numberedPrefix = S("SFXM");
    // The slots carry accounting item codes of the chosen level.
    d.readCaptions = [](db::Connection& db, qint64 batch, const QHash<QString, QString>& params) {
        // The level is taken from the inputs the procedure ran with, so the codes in the batch and
        // the names looked up for them belong to the same level.
        return numberedCaptions(db.query(accountingItemCaptionSql(params.value(S("AS_HSLB00"))), {{S("lvID0000"), batch}}));
    };
    FilterDef dept;
    dept.objectName = S("edKDKSMC");
    dept.label = S("科室");
    dept.parameter = S("AS_KSBH00");
    dept.entries = {{S("所有科室"), S("-1")}};
    // `kinds` is pasted into the SQL as it stands, so it must be a ready list of quoted literals
    // such as '1','2'.
    dept.listSql = S("select BMMC00, BMBH00 from BM_BMBM00 where FLAG00 = '1' and COALESCE(CZBZ00, '0') <> '2' and BMXZ00 in (")
                   + QString::fromUtf8(kinds) + S(") order by BMXZ00, BH0000");
    FilterDef level;
    level.objectName = S("ExpandComboBox1");
    level.label = S("统计类别");
    level.parameter = S("AS_HSLB00");
    level.entries = {{S("一级核算项目"), S("1")}, {S("二级核算项目"), S("2")}};
    FilterDef basis;
    basis.kind = FilterKind::Radio;
    basis.objectName = S("ckJZSJ");
    basis.entries = {{S("记账时间"), S("0")}, {S("结算时间"), S("1")}};
    basis.entryNames = {S("ckJZSJ"), S("ckJSSJ")};
    basis.watched = false;
    // The order matters: deptIncomeShare reaches the time basis as filters[2], so a new filter
    // belongs after these three.
    d.filters = {dept, level, basis};
    d.printCaption = S("打印列表(&P)");
    d.specialCaption = S("特殊打印(&T)");
    d.listPrint = ListPrint::GridEh;
    d.specialPrint = SpecialPrint::Split;
    d.exportButton = false;
    return d;
}

ReportDescription makeDoctorBonusShare()
{
    ReportDescription d = shareBase("'0','1','2','3','5','7','9','a'");
    d.className = S("TfrmMZSF_MZYSSRJJBB");
    d.objectName = S("frmMZSF_MZYSSRJJBB");
    d.caption = S("门诊医生奖金收入分配报表");
    d.failureText = S("门诊医生奖金收入分配报表统计失败!");
    d.procedure = S("SP_SF_MZYSJJSRFPBB");
    // SFXM99 holds the doctor's number here and is joined to BM_YGBM00, so the slot list stops at
    // 98; number 0 gives a blank name. The CASE sort keys put departments without PXXH00 last, and
    // within a department the doctors without XKH000 last.
    d.resultSql = S("SELECT A.BMBH00, CASE WHEN A.SFXM99 = 0 THEN '  ' ELSE COALESCE(C.ZWXM00, '无对应医生') END AS ZWXM00, ") + ShareDeptLabel
                  + S(", A.XMHJ00") + shareSlotColumns(98)
                  + S(" FROM BM_YYSFTJ A LEFT JOIN BM_BMBM00 B ON A.BMBH00 = B.BMBH00 LEFT JOIN BM_YGBM00 C ON A.SFXM99 = C.YGBH00 "
                      "WHERE A.ID0000 = :lvID0000 ORDER BY CASE WHEN B.PXXH00 IS NULL THEN 1 ELSE 0 END, B.PXXH00, A.BMBH00 DESC, "
                      "CASE WHEN C.XKH000 IS NULL THEN 1 ELSE 0 END, C.XKH000");
    d.columns = {{S("BMBH00"), {}, 0, true}, {S("ID0000"), {}, 0, true}, {S("ZWXM00"), S("姓  名"), 10, false},
                 {S("BMMC00"), S("科室名称"), 10, false}, {S("XMHJ00"), S("合 计"), 14, false}};
    d.extraParams = [](const ReportInputs&, QHash<QString, QString>& p) { p.insert(S("AS_TJLB00"), S("0")); };
    d.splitLabelFields = {S("ZWXM00")};
    d.title = [](const ReportInputs& in) {
        return session::gHospitalShortName + S("门诊医生奖金收入分配报表") + S("(") + in.text(S("ExpandComboBox1")) + S(")");
    };
    return d;
}

} // namespace

QString deptIncomeShareSql(bool byDoctorGroup)
{
    // The group name is a subselect with MIN, so it gives one value per row and, unlike a join,
    // can't multiply rows. SFXM100 carries the group's number and is the last sort key, which
    // keeps the groups of a department in a fixed order.
    return S("SELECT A.BMBH00, ") + ShareDeptLabel
           + (byDoctorGroup ? S(", (SELECT MIN(g.YSZMC0) FROM ZS_YSZ000 g WHERE g.YSZID0 = A.SFXM100) AS YSZMC0") : QString())
           + S(", A.XMHJ00") + shareSlotColumns(99)
           + S(" FROM BM_YYSFTJ A LEFT JOIN BM_BMBM00 B ON A.BMBH00 = B.BMBH00 WHERE A.ID0000 = :lvID0000 "
               "ORDER BY CASE WHEN B.PXXH00 IS NULL THEN 1 ELSE 0 END, B.PXXH00, A.BMBH00, A.SFXM100");
}

ReportDescription deptIncomeShare(const QString& mode)
{
    const bool bonus = mode == u"奖金收入";
    // An unknown mode text is replaced here and never reaches the caption. The results are
    // "门诊科室奖金收入分配报表" for the bonus mode and "门诊科室收入分成报表" otherwise.
    const QString shown = bonus ? mode : S("科室收入");
    ReportDescription d = shareBase("'1','2','5','7'");
    d.className = S("TfrmMZSF_MZKSSRFCBB");
    d.objectName = S("frmMZSF_MZKSSRFCBB");
    d.caption = bonus ? S("门诊科室") + shown + S("分配报表") : S("门诊") + shown + S("分成报表");
    d.failureText = d.caption + S("统计失败!");
    d.procedure = S("SP_SF_MZKSSRFCBB");
    d.resultSql = deptIncomeShareSql(false);
    // With "按医生组统计" the read adds the doctor-group column.
    d.variant = [failure = d.failureText](db::Connection&, const ReportInputs& in) {
        ReportVariant v;
        v.procedure = S("SP_SF_MZKSSRFCBB");
        v.failureText = failure;
        v.resultSql = deptIncomeShareSql(in.value(S("chbAYSZTJ")) == u"1");
        return v;
    };
    // procedureInputs skips a filter without a parameter name; with this one the chosen time basis
    // reaches the procedure.
    d.filters[2].parameter = S("AS_TJLB00");
    FilterDef groups;
    groups.kind = FilterKind::Check;
    groups.objectName = S("chbAYSZTJ");
    groups.label = S("按医生组统计");
    groups.parameter = S("AS_SFAYSZ");
    // The value "1" is used twice: the variant compares with it to add the group column, and
    // procedureInputs passes it on as AS_SFAYSZ.
    groups.entries = {{QString(), S("0")}, {S("按医生组统计"), S("1")}};
    groups.watched = false;
    d.filters.push_back(groups);
    // Rules are matched against the fields a result really has, so the YSZMC0 rule does nothing
    // when the group column was not read. SFXM99 has a fixed caption here instead of one from the
    // batch.
    d.columns = {{S("BMBH00"), {}, 0, true},           {S("ID0000"), {}, 0, true},         {S("BMMC00"), S("科室名称"), 10, false},
                 {S("YSZMC0"), S("医生组"), 10, false}, {S("XMHJ00"), S("合 计"), 14, false}, {S("SFXM99"), S("挂号人次"), 14, false}};
    d.extraParams = [kind = bonus ? S("1") : S("0")](const ReportInputs&, QHash<QString, QString>& p) { p.insert(S("AS_BBLB00"), kind); };
    d.splitLabelFields = {S("BMMC00")};
    // The time basis of the run, printed with its result.
    d.titleSuffix = [](const ReportInputs& in) { return in.indexes.value(S("ckJZSJ"), 0) == 0 ? S("(记帐)") : S("(结算)"); };
    d.title = [caption = d.caption](const ReportInputs& in) {
        return session::gHospitalShortName + caption + in.suffix + S("(") + in.text(S("ExpandComboBox1")) + S(")");
    };
    return d;
}

const ReportDescription& doctorBonusShare()
{
    // Built once at the first call and kept until the program ends. StatisticRun holds only a
    // reference to its description, so a caller of deptIncomeShare, which returns a new object,
    // must keep that object alive as long as the run.
    static const ReportDescription d = makeDoctorBonusShare();
    return d;
}

} // namespace his::reports
