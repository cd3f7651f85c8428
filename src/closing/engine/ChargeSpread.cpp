/*
 * Describes the daily charge distribution as data for the report frame and supplies its column
 * captions. The description is built once and shared, so what depends on the inputs sits in
 * callbacks: the variant picks the procedure, the caption reader names the item columns, and the
 * column step shows or hides the payment columns. The date mode, read through one helper, steers
 * both the procedure and the transfer column. The statement reads one batch of BM_YYSFTJ by
 * :lvID0000.
 */
#include "ChargeSpread.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "session/LoginValues.h"

namespace his::closing {

namespace {

using namespace reports;

// Stands for no item chosen. The caption reader compares with the same literal and turns it back
// into an empty item, so both texts must change together.
constexpr const char* AllAccountingItems = "所有项目";

QString spreadResultSql()
{
    QString s = S("select A.BMBH00, A.BMMC00, CASE WHEN A.BMBH00 = 9999999999 THEN ' 合计 ' ELSE B.ZWXM00 END ZWXM00, A.YPHJ00, "
                  "A.SFXM97, A.SFXM98, A.SFXM99, A.XMHJ00");
    // SFXM97 to SFXM99 are the payment columns and already selected above, so the loop stops at
    // 96; n = 7 gives ", A.SFXM07".
    for (int n = 1; n <= 96; ++n)
        s += S(", A.SFXM%1").arg(n, 2, 10, QLatin1Char('0'));
    // The total row's caption begins with a blank: first, as the name order puts it.
    return s + S(" from BM_YYSFTJ A LEFT JOIN BM_YGBM00 B ON A.BMBH00 = B.YGBH00 where A.ID0000 = :lvID0000"
                 " order by CASE WHEN A.BMBH00 = 9999999999 THEN 0 ELSE 1 END, B.ZWXM00");
}

QString spreadAccountingItem(const ReportInputs& in)
{
    const QString item = in.text(S("edHSXM00")).trimmed();
    return item.isEmpty() ? S(AllAccountingItems) : item;
}

// By hand-in the item parameter is left out; looking up a missing AS_HSXMMC gives the caption
// reader an empty item, which stands for all items.
ReportVariant spreadVariant(db::Connection&, const ReportInputs& in)
{
    ReportVariant v;
    v.failureText = S("门诊收费分布日报表统计失败!");
    v.resultSql = spreadResultSql();
    if (spreadByHandIn(in)) {
        v.procedure = S("SP_SF_SFJKMX_BB0000");
    } else {
        v.procedure = S("SP_SF_SFYMX0_BB0000");
        v.params.insert(S("AS_HSXMMC"), spreadAccountingItem(in));
    }
    return v;
}

void spreadColumns(const ReportInputs& in, const StatisticResult&, std::vector<ResultColumn>& columns)
{
    const bool shown = spreadPaymentColumnsShown(session::gHospitalId);
    for (ResultColumn& c : columns) {
        // Upper case makes the match independent of the letter case the field name came in. At
        // site "A01" by charge date the first three columns show and SFXM99 does not; at site
        // "0101" all four are hidden.
        const QString f = c.field.toUpper();
        if (f == u"YPHJ00" || f == u"SFXM97" || f == u"SFXM98")
            c.visible = shown;
        else if (f == u"SFXM99")
            c.visible = shown && spreadByHandIn(in);
    }
}

ReportDescription makeChargeSpread()
{
    ReportDescription d;
    d.className = S("TfrmMZSF_SFYMX0_BB");
    d.objectName = S("frmMZSF_SFYMX0_BB");
    d.caption = S("门诊收费分布日报表");
    d.failureText = S("门诊收费分布日报表统计失败!");
    d.procedure = S("SP_SF_SFYMX0_BB0000");
    d.resultSql = spreadResultSql();
    d.columns = {{S("BMBH00"), {}, 0, true},         {S("ZWXM00"), S("操作员"), 10, false}, {S("XMHJ00"), S("合计"), 0, false},
                 {S("BMMC00"), S("所属科室"), 0, false}, {S("YPHJ00"), S("四舍五入"), 0, false}, {S("SFXM97"), S("现金"), 0, false},
                 {S("SFXM98"), S("银行卡"), 0, false},   {S("SFXM99"), S("转帐"), 0, false}};

    FilterDef cashier = cashierFilter();
    FilterDef payClass;
    payClass.objectName = S("edZFLBMC");
    payClass.label = S("统计类别");
    payClass.parameter = S("AS_TJLB00");
    // The texts start in the charge-date wording; the values "0" to "2" are paired with them by
    // position, so the order of the list matters.
    const QStringList texts = spreadClassTexts(false);
    payClass.entries = {{texts[0], S("0")}, {texts[1], S("1")}, {texts[2], S("2")}};
    FilterDef feeClass = feeClassFilter(S("EC_BRFB"), S("费别"), S("AS_BRFB00"), S("全部病人"));
    feeClass.watched = false;
    FilterDef department = departmentFilter(S("edZXKSMC"), S("as_KSMC00"));
    department.listSql = S("select BMMC00 from BM_BMBM00 order by BMBH00");
    FilterDef branch = listFilter(S("edYYJC00"), S("分院"), S("as_YYID00"), S("全 部"), S("%"), S("select YYJC00, YYID00 from XT_YYXX00"));
    branch.watched = false;
    // The mode has no procedure parameter of its own: the variant turns it into the choice of
    // procedure.
    FilterDef mode;
    mode.kind = FilterKind::Radio;
    mode.objectName = S("ckSFRQ00");
    mode.entries = {{S("按收费日期"), S("0")}, {S("按缴款确认日期(&B)"), S("1")}};
    mode.entryNames = {S("ckSFRQ00"), S("RadioButton2")};
    mode.watched = false;
    FilterDef display;
    display.kind = FilterKind::Radio;
    display.objectName = S("ckFPXM");
    display.parameter = S("AS_XXLB00");
    display.entries = {{S("按票据项目显示(&F)"), S("0")}, {S("按核算项目显示(&H)"), S("1")}};
    display.entryNames = {S("ckFPXM"), S("ckHSXM")};
    display.watched = false;
    FilterDef item;
    item.objectName = S("edHSXM00");
    item.entries = {{QString(), QString()}};
    // The text has the form "name(code)", and spreadCaptions rebuilds the same expression to find
    // the item again, so the two formats must agree.
    item.listSql = S("select TRIM(XMMC00) || '(' || TRIM(BH0000) || ')' from BM_PARAMS order by BH0000");
    item.visible = false;
    item.watched = false;
    d.filters = {cashier, payClass, feeClass, department, branch, mode, display, item};
    d.variant = spreadVariant;
    d.extraParams = [](const ReportInputs& in, QHash<QString, QString>& p) {
        const QString who = in.text(S("edCZY000")).trimmed();
        p.insert(S("AS_CZYXM0"), who.isEmpty() ? S("0") : who);
    };
    d.readCaptions = [](db::Connection& db, qint64, const QHash<QString, QString>& inputs) {
        const QString item = inputs.value(S("AS_HSXMMC"));
        return spreadCaptions(db, inputs.value(S("AS_XXLB00")) == u"1", item == u"所有项目" ? QString() : item);
    };
    d.adjustColumns = spreadColumns;
    d.printCaption = S("打印(&P)");
    d.specialCaption = S("特殊打印(&T)");
    d.listPrint = ListPrint::GridEh;
    d.specialPrint = SpecialPrint::Sheet;
    d.exportButton = false;
    d.chooserCaption = S("显示设置");
    // Both titles capture this helper by value, because they outlive this function. "现金" gives
    // "(现金)", and a blank class gives nothing instead of an empty pair of brackets.
    const auto classPart = [](const ReportInputs& in) {
        const QString cls = in.text(S("edZFLBMC")).trimmed();
        return cls.isEmpty() ? QString() : u'(' + cls + u')';
    };
    d.title = [classPart](const ReportInputs& in) {
        return session::gHospitalShortName + S("门诊收费分布") + classPart(in) + S("日报表(") + in.text(S("EC_BRFB")) + u')';
    };
    d.specialTitle = [classPart](const ReportInputs& in) {
        return session::gHospitalShortName + S("门诊收费分布") + classPart(in) + S("日报表 (") + in.text(S("EC_BRFB")) + u')';
    };
    return d;
}

} // namespace

const ReportDescription& chargeSpreadReport()
{
    static const ReportDescription d = makeChargeSpread();
    return d;
}

bool spreadByHandIn(const ReportInputs& in) { return in.value(S("ckSFRQ00")) == u"1"; }

QStringList spreadClassTexts(bool byHandIn) { return {QString(), S("现金"), byHandIn ? S("记账") : S("预交金")}; }

QHash<QString, QString> spreadCaptions(db::Connection& db, bool byAccounting, const QString& accountingItem)
{
    if (!byAccounting)
        return numberedCaptions(db.query(S("SELECT BH0000, XMMC00 AS GHKSMC FROM BM_FPXM00")));
    if (accountingItem.trimmed().isEmpty())
        return numberedCaptions(db.query(S("SELECT XLH000 AS BH0000, XMMC00 AS GHKSMC FROM BM_PARAMS")));
    // The item's code serves as a prefix: "西药(01)" finds code 01, and LIKE '01%' also takes 0101.
    // MIN keeps the inner select to one row when several rows carry the same text.
    return numberedCaptions(db.query(S("SELECT XLH000 AS BH0000, XMMC00 AS GHKSMC FROM BM_PARAMS WHERE BH0000 LIKE "
                                       "(SELECT MIN(TRIM(BH0000)) FROM BM_PARAMS WHERE TRIM(XMMC00) || '(' || TRIM(BH0000) || ')' = :item) || '%'"),
                                     {{S("item"), accountingItem.trimmed()}}));
}

// The first byte usually decides: "0" (0x30) lies before "A" (0x41), so "0101" gives false, "B1"
// gives true, and an empty id gives false.
bool spreadPaymentColumnsShown(const QString& hospitalId) { return hospitalId.toUtf8() >= QByteArray("A"); }

} // namespace his::closing
