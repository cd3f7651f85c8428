/*
 * Prints outpatient day lists and fee lists either through a report template or through a
 * DayListForm. The four Print functions pick their layout with ChooseDayListLayout from one setup
 * parameter and the button pressed, while PreviewFeeList names its form itself. On the form path a
 * function sets the paper, queries the item lines for the layout's setup code, fills the labels
 * and hands the form to output, which prints or previews it. Labels that a layout lacks are
 * skipped, so one function can fill labels for several layouts. Session values supply the paper,
 * hospital and operator, and afterPrint comes last so that it runs once the output call has
 * returned.
 */
#include "DayListPrinting.h"

#include "DayListLayouts.h"
#include "ReportLayout.h"
#include "interfaces/engine/Evaluation.h"
#include "slips/engine/DayLists.h"
#include "platform/core/Host.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "platform/report/Preview.h"
#include "platform/report/Template.h"
#include "platform/ui/Dialogs.h"
#include "printing/ui/LayoutForm.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"

#include <QFileInfo>

namespace his::slips {

namespace {

// These four columns together pick out one list. The text starts with AND, so it has to follow an
// existing condition, which is why the queries begin with WHERE 1 = 1. The placeholder names must
// stay in step with listKeysOf.
const char* const ListKeys = " AND QDH000 = :qdh AND MZID00 = :mzid AND XM0000 = :xm AND GHID00 = :ghid";

// Binds the four placeholders of ListKeys from a list row. The two text keys are passed untrimmed,
// so they are compared exactly as the row holds them.
db::Params listKeysOf(const db::Row& list)
{
    return {{S("qdh"), list.str(u"QDH000")}, {S("mzid"), list.integer(u"MZID00")}, {S("xm"), list.str(u"XM0000")},
            {S("ghid"), list.integer(u"GHID00")}};
}

// The "YN" lists print each item's insurance class before its ratio.
bool classedRatios()
{
    // On unless the parameter is exactly "N", so a blank value counts as on. The switches tested
    // against "Y" in this code work the other way round: blank leaves them off.
    return session::chargeParameters.slips.rqdzfblsftxnjyy.trimmed() != u"N";
}

// Item lines of one list for a layout code.
db::ResultSet listItems(db::Connection& db, const QString& setup, const db::Row& list)
{
    // The order of the tests matters: the third branch sees "YN" only when classedRatios() is
    // false. A "YN" list with classes reads VW_SF_RQDMX4, without them VW_SF_RQDMX2; setup "N", or
    // "Y" with its parameter off, falls through to VW_SF_RQDMX0 in MXID00 order.
    QString sql;
    if (setup == u"Y" && session::parameterValue(S("SF_FYRQDSFXSCXSJ"), S("N")) == u"Y")
        sql = S("SELECT * FROM VW_SF_RQDMX2 WHERE 1 = 1") + S(ListKeys) + S(" ORDER BY XMBH00, HJJE00 DESC");
    else if (setup == u"YN" && classedRatios())
        sql = S("SELECT * FROM VW_SF_RQDMX4 WHERE 1 = 1") + S(ListKeys) + S(" ORDER BY GJBM01, MXID00");
    else if (setup == u"YN" || setup == u"RASKEN")
        sql = S("SELECT * FROM VW_SF_RQDMX2 WHERE 1 = 1") + S(ListKeys) + S(" ORDER BY GJBM01, MXID00");
    else
        sql = S("SELECT * FROM VW_SF_RQDMX0 WHERE 1 = 1") + S(ListKeys) + S(" ORDER BY MXID00");
    return db.query(sql, listKeysOf(list));
}

// Applies the operator's paper to a form. Without margins, setPage receives zeros for all four and
// the layout keeps its own.
void setPaper(DayListForm& form, bool withMargins)
{
    const double w = session::chargeParameters.operatorPrinting.userPageWidth.trimmed().toDouble();
    const double l = session::chargeParameters.operatorPrinting.userPageHeight.trimmed().toDouble();
    // Only "0" means portrait; any other value, blank included, passes false.
    const bool portrait = session::chargeParameters.operatorPrinting.userPageOrientation.trimmed() == u"0";
    if (withMargins)
        form.setPage(w, l, portrait, session::chargeParameters.slips.dailyListTopLeft1, session::chargeParameters.slips.dailyListTopLeft2, session::chargeParameters.slips.dailyListBottomRight1,
                     session::chargeParameters.slips.dailyListBottomRight2);
    else
        form.setPage(w, l, portrait);
}

// The account balance line of the "YN" and "RASKEN" layouts.
QString balanceText(db::Connection& db, qint64 patientId)
{
    // An empty result blanks the balance label. That happens when the switch is not "Y" and also
    // when DepositAccountTotal has no total to give, so a missing total is not shown as zero.
    if (session::chargeParameters.slips.mzrqdsfxszhye.trimmed() != u"Y")
        return {};
    const std::optional<Money> total = DepositAccountTotal(db, patientId);
    return total ? S("账户余额:") + total->plainText() : QString();
}

// Saves an evaluation record for the finished operation, or does nothing when evaluation is
// disabled for this code. A failed save is reported to the user but not passed on, so the callers
// carry on as if it had worked.
void afterPrint(const QString& operation, qint64 patientId)
{
    db::Connection& db = hisDb();
    if (!interfaces::EvaluationEnabled(db, S("08")))
        return;
    if (const auto failed = interfaces::SaveEvaluationRecord(db, host::GetLocalIpAddress(), operation, patientId,
                                                             session::gOperatorId, 0))
        ui::ShowMessageForm(S("插入评价数据失败"), failed->message, failed->detail, true);
}

// Uses the database server's date, so a wrong workstation clock does not reach the paper. Month
// and day are padded, as in 2024年03月05日.
QString todayText()
{
    return hisDb().serverNow().date().toString(S("yyyy年MM月dd日"));
}

// The session setting printDailyListDirect is handed over to choose between printing at once and
// previewing.
void output(DayListForm& form, QWidget* parent)
{
    form.printOrPreview({session::chargeParameters.operatorPrinting.printDailyListDirect, {}, parent});
}

// The fee-class rule on a one-patient layout.
void feeClassLabels(DayListForm& form, qint64 feeClass, Money selfPay, bool plainYuanHeader, const QString& suffix = {})
{
    // One decision drives both labels, so the amount and the "/自付" in the price header appear or
    // disappear together. With suffix "_xp" the amount goes to qrlbzfje00_xp and the header to
    // QRLabelZFJE_XP; without a suffix they go to qrlbzfje00 and QRLabel8.
    const bool shows = DayListShowsSelfPay(feeClass);
    form.setLabel(S("qrlbzfje00") + suffix, shows ? S("自付金额:") + selfPay.toString(2) + S("元") : QString());
    const QString header = plainYuanHeader ? (shows ? S("单价(元)/自付") : S("单价(元)")) : (shows ? S("单价/自付") : S("单价"));
    form.setLabel(suffix.isEmpty() ? S("QRLabel8") : S("QRLabelZFJE_XP"), header);
}

// Template prints: the header rows' first row as the template's values, the items as its rows.
void printTemplate(const QString& file, const QString& missing, const QString& title, const std::vector<std::pair<QString, QString>>& memos,
                   const db::ResultSet& header, const db::ResultSet& items, QWidget* parent)
{
    // The callers test for the file with templateMissing first and pass an empty missing text, so
    // this throw is reached only when the file disappears between the two checks.
    const QString path = DayListTemplatePath(file);
    if (!QFileInfo::exists(path))
        throw std::runtime_error(missing.toStdString());
    report::Template t = report::Template::load(path);
    // Objects the template does not contain are skipped, so a template may leave out any of these
    // memos.
    for (const auto& [name, text] : memos)
        if (report::TemplateObject* o = t.find(name))
            o->text = text;
    // Columns and values are filled in parallel and match by position. Only the first header row
    // is used; an empty header leaves the parameters empty.
    ReportParamRow params;
    if (!header.empty())
        for (const QString& c : header.columns()) {
            params.columns << c;
            params.values << header[0].str(c);
        }
    report::PrintJob job;
    job.printerName = printing::jobPrinter({});
    report::showPreview(buildReportDocument(t, title, items, params), job, parent);
}

// Tells the user and returns true when the file is absent. The callers then return at once, so
// nothing is printed and no evaluation record is saved.
bool templateMissing(const QString& file, const QString& message)
{
    if (QFileInfo::exists(DayListTemplatePath(file)))
        return false;
    ui::message(nullptr, QString(), message, ui::Icon::Information);
    return true;
}

} // namespace

// Both the existence check and the load go through this function, which keeps them looking at the
// same file in the workstation folder.
QString DayListTemplatePath(const QString& fileName)
{
    return workstation::folder() + S("/") + fileName;
}

// Prints the one list that the given row identifies. The row supplies just the keys and the
// patient number; the printed header values are read again from the database.
void PrintCurrentDayList(const db::Row& list, QWidget* parent)
{
    db::Connection& db = hisDb();
    // The setup code is trimmed because layout codes are compared exactly, and padding would make
    // a code match none of them.
    const DayListLayout layout = ChooseDayListLayout(session::chargeParameters.slips.rqdzz0Setup0.trimmed(), DayListButton::Current,
                                                     session::gHospitalId, session::gSiteHospitalId);
    const db::ResultSet header = db.query(S("SELECT * FROM VW_SF_RQD000 WHERE 1 = 1") + S(ListKeys), listKeysOf(list));
    if (!layout.templateFile.isEmpty()) {
        if (templateMissing(layout.templateFile, S("门诊日清单打印模板不存在，请和管理员联系！")))
            return;
        // Lines of the same item, price and ratio are merged into one. HAVING drops those whose
        // quantities cancel out: +2 and -2 sum to 0 and do not print.
        const db::ResultSet items = db.query(
            S("SELECT GJBM00, XMMC00, XMGG00, XMDW00, XMDJ00, SUM(XMSL00) AS XMSL00, SUM(HJJE00) AS HJJE00, FPXMMC, BH0000 AS FPXMBH, ZFBL00 "
              "FROM VW_SF_RQDMX2 WHERE 1 = 1") + S(ListKeys) +
                S(" GROUP BY GJBM00, XMMC00, XMGG00, XMDW00, XMDJ00, ZFBL00, FPXMMC, BH0000 HAVING SUM(XMSL00) <> 0 ORDER BY BH0000, XMMC00"),
            listKeysOf(list));
        printTemplate(layout.templateFile, {}, S("门诊费用日清单"),
                      {{S("Memo17"), session::gHospitalFullName + S("门诊费用日清单")}, {S("MemoCZYXM"), S("操作员:") + session::gOperatorName}},
                      header, items, parent);
        afterPrint(S("门诊清单打印"), list.integer(u"MZID00"));
        return;
    }
    DayListForm form(layout.form, layout.report);
    setPaper(form, true);
    const db::ResultSet items = listItems(db, layout.setup, list);
    form.setItems(items);
    // The default row stands in when the view returns nothing, so header[0] is never read from an
    // empty result.
    const db::Row h = header.empty() ? db::Row() : header[0];
    // On QuickRep1 the name, record number, total and operator labels end in "1", giving qrlbName1
    // for example. The labels set without n have no such variant here.
    const QString n = layout.report == u"QuickRep1" ? S("1") : QString();
    form.setLabel(S("qrlbName") + n, h.str(u"XM0000").trimmed());
    form.setLabel(S("qrlbBRXB"), h.str(u"XB0000").trimmed());
    form.setLabel(S("qrlbMZH") + n, h.str(u"BRBLH0").trimmed());
    form.setLabel(S("qrlbDate"), DayListDateText(h.str(u"CZRQ00")));
    form.setLabel(S("qrlbSumAmount") + n, DayListTotalText(h.money(u"HJJE00")));
    form.setLabel(S("qrlbCZYXM") + n, session::gOperatorName);
    // The setup code decides which extra labels are filled. "YN" and "RASKEN" get a title and the
    // balance line; the rest get the hospital name and the self-pay rule, with "(元)" in the price
    // header for "N" only.
    if (layout.setup == u"YN") {
        form.setLabel(S("QRLabel1"), session::gHospitalFullName + S("门诊费用日清单"));
        form.setLabel(S("QrlbZHYE"), balanceText(db, h.integer(u"MZID00")));
    } else if (layout.setup == u"RASKEN") {
        form.setLabel(S("QRLabel17"), S("芸台省") + session::gHospitalFullName + S("门诊费用日清单"));
        form.setLabel(S("qrlbDate1"), todayText());
        form.setLabel(S("QrlbZHYE1"), balanceText(db, h.integer(u"MZID00")));
    } else {
        form.setLabel(S("qrlbYYMC"), session::gHospitalFullName);
        feeClassLabels(form, h.integer(u"FBBH00"), h.money(u"ZFJE00"), layout.setup == u"N");
        if (layout.setup == u"N") {
            // The keys change columns in this table: the list's MZID00 is matched with BRID00, its
            // GHID00 with MZID00, and its QDH000 with the fee date CZRQ00. The result is the
            // earliest and latest fee time of that day.
            const db::ResultSet span = db.query(S("SELECT MIN(CZSJ00) AS CZSJ00, MAX(CZSJ00) AS CZSJ01 FROM SF_BRFY00 "
                                                  "WHERE CZRQ00 = :qdh AND BRID00 = :mzid AND MZID00 = :ghid"),
                                                {{S("qdh"), list.str(u"QDH000")}, {S("mzid"), list.integer(u"MZID00")},
                                                 {S("ghid"), list.integer(u"GHID00")}});
            form.setLabel(S("qrlbSJD"), span.empty() ? QString() : span[0].str(u"CZSJ00") + S("至") + span[0].str(u"CZSJ01"));
        }
    }
    output(form, parent);
    afterPrint(S("门诊清单打印"), list.integer(u"MZID00"));
}

// Prints all lists that meet the condition as one job. The patient number comes as a parameter
// because there is no single list row to take it from; it is used for the evaluation record.
void PrintAllDayLists(const DayListCondition& condition, qint64 patientId, QWidget* parent)
{
    db::Connection& db = hisDb();
    const DayListLayout layout = ChooseDayListLayout(session::chargeParameters.slips.rqdzz0Setup0.trimmed(), DayListButton::All,
                                                     session::gHospitalId, session::gSiteHospitalId);
    const db::ResultSet lists = QueryDayLists(db, condition);
    if (!layout.templateFile.isEmpty()) {
        if (templateMissing(layout.templateFile, S("门诊费用日清单打印模板不存在，请和管理员联系！")))
            return;
        // The lines of all lists are joined into one set for the template. Setup "N" is forced
        // here, so they come from VW_SF_RQDMX0 in MXID00 order whatever the configured setup is.
        // The first result is assigned and later ones are appended to it.
        db::ResultSet items;
        for (int i = 0; i < lists.size(); ++i) {
            if (i == 0)
                items = listItems(db, S("N"), lists[i]);
            else
                items.appendRows(listItems(db, S("N"), lists[i]));
        }
        // The lists serve as the header set, and printTemplate reads its first row only, so the
        // template's header values are those of the first list.
        printTemplate(layout.templateFile, {}, S("门诊费用日清单"),
                      {{S("Memo17"), session::gHospitalFullName + S("门诊费用日清单")}, {S("MemoCZYXM"), S("操作员:") + session::gOperatorName}},
                      lists, items, parent);
        afterPrint(S("门诊汇总清单打印"), patientId);
        return;
    }
    DayListForm form(layout.form, layout.report);
    setPaper(form, true);
    // One query per list, pushed in the order of lists. setLists pairs the two by position, so
    // neither may be sorted or filtered alone.
    std::vector<db::ResultSet> items;
    for (const db::Row& l : lists)
        items.push_back(listItems(db, layout.setup, l));
    form.setLists(lists, items);
    // Both operator labels are set without looking at the layout, since setLabel ignores the one
    // it does not have.
    form.setLabel(S("qrlbCZYXM"), session::gOperatorName);
    form.setLabel(S("qrlbCZYXM1"), session::gOperatorName);
    form.setLabel(S("qrlbYYMC"), session::gHospitalFullName);
    if (layout.setup == u"YN")
        form.setLabel(S("QRLabel1"), session::gHospitalFullName.trimmed() + S("门诊费用日清单"));
    if (layout.setup == u"RASKEN") {
        form.setLabel(S("QRLabel17"), S("芸台省") + session::gHospitalFullName.trimmed() + S("门诊费用日清单"));
        form.setLabel(S("qrlbDate1"), todayText());
    }
    output(form, parent);
    afterPrint(S("门诊汇总清单打印"), patientId);
}

// Adds up one patient's lists over a range of days, both ends included, into a single list.
void PrintSummaryDayList(const db::Row& list, const QDate& from, const QDate& to, QWidget* parent)
{
    db::Connection& db = hisDb();
    const DayListLayout layout = ChooseDayListLayout(session::chargeParameters.slips.rqdzz0Setup0.trimmed(), DayListButton::Summary,
                                                     session::gHospitalId, session::gSiteHospitalId);
    // GHID00 is left out on purpose of the range: lists that differ only in it are merged. The
    // dates are bound as yyyyMMdd, for example 20240305, whose fixed width makes text order equal
    // to date order.
    const QString common = S(" AND QDH000 >= :qdh0 AND QDH000 <= :qdh1 AND MZID00 = :mzid AND XM0000 = :xm");
    const db::Params p = {{S("qdh0"), from.toString(S("yyyyMMdd"))}, {S("qdh1"), to.toString(S("yyyyMMdd"))},
                          {S("mzid"), list.integer(u"MZID00")}, {S("xm"), list.str(u"XM0000")}};
    // Aggregates without GROUP BY return one row even when nothing matches, with nulls in it. An
    // empty MINRQ0 is therefore the sign of no lists, and it is tested below before the range text
    // is built.
    const db::ResultSet header = db.query(
        S("SELECT MAX(MZID00) AS MZID00, MAX(XM0000) AS XM0000, MAX(XB0000) AS XB0000, MAX(BRBLH0) AS BRBLH0, SUM(HJJE00) AS HJJE00, "
          "MAX(CZYXM0) AS CZYXM0, MAX(CZRQ00) AS MAXRQ0, MIN(CZRQ00) AS MINRQ0, SUM(ZFJE00) AS ZFJE00, MAX(FBBH00) AS FBBH00, "
          "MAX(QDHZYH) AS QDHZYH FROM VW_SF_RQD000 WHERE 1 = 1") + common,
        p);
    const db::Row h = header.empty() ? db::Row() : header[0];
    if (!layout.templateFile.isEmpty()) {
        if (templateMissing(layout.templateFile, S("[门诊汇总清单.fr3]打印模板不存在，请和管理员联系！")))
            return;
        // Merges lines as the current-day template query does and drops quantities that sum to 0,
        // but trims the texts and sorts by FPXMMC.
        const db::ResultSet items = db.query(
            S("SELECT TRIM(GJBM00) AS GJBM00, TRIM(XMMC00) AS XMMC00, TRIM(XMGG00) AS XMGG00, TRIM(XMDW00) AS XMDW00, XMDJ00, "
              "SUM(XMSL00) AS XMSL00, SUM(HJJE00) AS HJJE00, TRIM(FPXMMC) AS FPXMMC, TRIM(BH0000) AS FPXMBH, ZFBL00 "
              "FROM VW_SF_RQDMX2 WHERE 1 = 1") + common +
                S(" GROUP BY GJBM00, XMMC00, XMGG00, XMDW00, XMDJ00, ZFBL00, FPXMMC, BH0000 HAVING SUM(XMSL00) <> 0 ORDER BY FPXMMC, XMMC00"),
            p);
        printTemplate(layout.templateFile, {}, S("门诊费用汇总清单"),
                      {{S("Memo17"), session::gHospitalFullName + S("门诊费用汇总清单")}, {S("M_czy"), session::gOperatorName}},
                      header, items, parent);
        afterPrint(S("门诊汇总清单打印"), list.integer(u"MZID00"));
        return;
    }
    db::ResultSet items;
    const bool xp = layout.report == u"QuickRep_xp";
    // The grouping decides how many lines an item takes. With classes, YBLB00 and ZFBL00 are group
    // keys, so one item charged at two ratios gives two lines; otherwise MAX(ZFBL00) folds them
    // into one. Only "YN" drops amounts that sum to 0, while "RASKEN" keeps them. The QuickRep_xp
    // report also groups by QDH000, so an item used on two days stays on two lines.
    if (layout.setup == u"YN" && classedRatios())
        items = db.query(S("SELECT GJBM00, GJBM01, XMMC00, XMGG00, XMDW00, XMDJ00, YBLB00, ZFBL00, SUM(XMSL00) AS XMSL00, "
                           "SUM(HJJE00) AS HJJE00 FROM VW_SF_RQDMX4 WHERE 1 = 1") + common +
                             S(" GROUP BY GJBM00, GJBM01, XMMC00, XMGG00, XMDW00, XMDJ00, YBLB00, ZFBL00 HAVING SUM(HJJE00) <> 0 ORDER BY GJBM01"),
                         p);
    else if (layout.setup == u"YN" || layout.setup == u"RASKEN")
        items = db.query(S("SELECT GJBM00, GJBM01, XMMC00, XMGG00, XMDW00, XMDJ00, MAX(ZFBL00) AS ZFBL00, SUM(XMSL00) AS XMSL00, "
                           "SUM(HJJE00) AS HJJE00 FROM VW_SF_RQDMX2 WHERE 1 = 1") + common +
                             S(" GROUP BY GJBM00, GJBM01, XMMC00, XMGG00, XMDW00, XMDJ00") +
                             (layout.setup == u"YN" ? S(" HAVING SUM(HJJE00) <> 0") : QString()) + S(" ORDER BY GJBM01"),
                         p);
    else if (xp)
        items = db.query(S("SELECT TRIM(QDH000) AS QDH000, TRIM(GJBM00) AS GJBM00, TRIM(XMMC00) AS XMMC00, TRIM(XMGG00) AS XMGG00, "
                           "TRIM(XMDW00) AS XMDW00, XMDJ00, SUM(XMSL00) AS XMSL00, SUM(HJJE00) AS HJJE00 FROM VW_SF_RQDMX2 WHERE 1 = 1") +
                             common + S(" GROUP BY QDH000, GJBM00, GJBM01, XMMC00, XMGG00, XMDW00, XMDJ00 ORDER BY QDH000, GJBM01"),
                         p);
    else
        items = db.query(S("SELECT FPXMMC, XMMC00, XMGG00, XMDW00, XMDJ00, SUM(XMSL00) AS XMSL00, SUM(HJJE00) AS HJJE00 "
                           "FROM VW_SF_RQDMX0 WHERE 1 = 1") + common + S(" GROUP BY FPXMMC, XMMC00, XMGG00, XMDW00, XMDJ00 ORDER BY FPXMMC, XMMC00"),
                         p);
    DayListForm form(layout.form, layout.report);
    // No margins are passed here, unlike the current and print-all lists, so the layout's own
    // apply.
    setPaper(form, false);
    // Wrapping stays on only for "Y"; a blank setting turns it off. The other prints never call
    // setWrapping and keep the default, which is on.
    if (layout.setup == u"YN")
        form.setWrapping(session::chargeParameters.slips.zyQddysfgjnrcdzdhh.trimmed() == u"Y");
    form.setItems(items);
    // At most one of the two suffixes is non-empty, as both depend on the same report name:
    // qrlbName_xp for QuickRep_xp, qrlbName1 for QuickRep1, plain qrlbName otherwise.
    const QString sfx = xp ? S("_xp") : QString();
    const QString n = layout.report == u"QuickRep1" ? S("1") : QString();
    form.setLabel(S("qrlbName") + sfx + n, h.str(u"XM0000").trimmed());
    form.setLabel(S("qrlbMZH") + sfx + n, h.str(u"BRBLH0").trimmed());
    form.setLabel(S("qrlbSumAmount") + sfx + n, DayListTotalText(h.money(u"HJJE00")));
    form.setLabel(S("qrlbCZYXM") + sfx + n, session::gOperatorName);
    const QString range = h.str(u"MINRQ0").isEmpty() ? QString() : DayListRangeText(h.str(u"MINRQ0"), h.str(u"MAXRQ0"));
    if (layout.setup == u"YN") {
        form.setLabel(S("QRLabel1"), session::gHospitalFullName.trimmed() + S("门诊费用清单"));
        form.setLabel(S("qrlbDate"), range);
        form.setLabel(S("QrlbZHYE"), balanceText(db, h.integer(u"MZID00")));
        // This sum covers all matching payments of the patient and is not limited to the printed
        // range. SUM over no rows gives null, so the null test leaves the label untouched when
        // there are no payments.
        if (session::chargeParameters.slips.mzrqdsfxsjfje.trimmed() == u"Y") {
            const db::ResultSet paid = db.query(S("SELECT SUM(JFJE00) AS JFJE00 FROM SF_BRJFB0 WHERE ZFFS00 = 1 AND BRID00 = :brid"),
                                                {{S("brid"), h.integer(u"MZID00")}});
            if (!paid.empty() && !paid[0].isNull(u"JFJE00"))
                form.setLabel(S("qrlbJFJE"), S("交款金额:") + paid[0].money(u"JFJE00").plainText());
        }
    } else if (layout.setup == u"RASKEN") {
        form.setLabel(S("QRLabel17"), S("芸台省") + session::gHospitalFullName + S("门诊费用日清单"));
        form.setLabel(S("qrlbDate1"), todayText());
        form.setLabel(S("QrlbZHYE1"), balanceText(db, h.integer(u"MZID00")));
    } else {
        form.setLabel(S("qrlbBRXB") + sfx, h.str(u"XB0000").trimmed());
        form.setLabel(S("qrlbDate") + sfx, range);
        form.setLabel(S("qrlbYYMC") + sfx, session::gHospitalFullName);
        feeClassLabels(form, h.integer(u"FBBH00"), h.money(u"ZFJE00"), true, sfx);
    }
    output(form, parent);
    afterPrint(S("门诊汇总清单打印"), list.integer(u"MZID00"));
}


namespace {

// The invoice day list's lines and self-pay: with SF_SFCFFP "Y" only lines with a ratio.
db::ResultSet invoiceListLines(db::Connection& db, const std::vector<qint64>& settlements)
{
    // Builds one numbered placeholder per settlement; two of them give "IN (:jz0, :jz1)" with jz0
    // and jz1 bound in the same order. At least one settlement is needed, otherwise the IN list is
    // empty.
    QString in;
    db::Params p;
    for (size_t i = 0; i < settlements.size(); ++i) {
        in += (i ? S(", :jz") : S(":jz")) + QString::number(i);
        p.push_back({S("jz") + QString::number(i), settlements[i]});
    }
    QString sql = S("SELECT * FROM VW_SF_RQDMX1 WHERE JZDH00 IN (") + in + S(")");
    // COALESCE makes a null ratio count as 0, so lines without a ratio are dropped together with
    // zero ones.
    if (session::chargeParameters.invoicePaper.splitInvoices.trimmed().toUpper() == u"Y")
        sql += S(" AND COALESCE(ZFBL00, 0) <> 0");
    return db.query(sql + S(" ORDER BY JZDH00, MXID00"), p);
}

// The self-pay line of the invoice lists: none for fee class 1.
void invoiceSelfPay(DayListForm& form, bool shows, Money selfPay, const QStringList& priceHeaders)
{
    // The caller decides shows: the invoice print by fee class, the fee-list preview by the
    // insured flag. When it is false the amount is blanked and every listed header falls back to
    // the plain price text.
    form.setLabel(S("qrlbzfje00"), shows ? S("自付金额:") + selfPay.toString(2) + S(" 元") : QString());
    for (const QString& h : priceHeaders)
        form.setLabel(h, shows ? S("单价/自付") : S("单价"));
}

// The server's date again, but unpadded: 2024年3月5日 where todayText gives 2024年03月05日.
QString todayNoZeros()
{
    return hisDb().serverNow().date().toString(S("yyyy年M月d日"));
}

} // namespace

// Returns false, with nothing printed, when the chosen layout is a template; true once the form
// has been output. The caller must check the result to know whether a list came out.
bool PrintInvoiceDayList(const db::Row& invoice, QWidget* parent)
{
    db::Connection& db = hisDb();
    const DayListLayout layout = ChooseDayListLayout(session::chargeParameters.slips.rqdzz0Setup0.trimmed(), DayListButton::Invoice,
                                                     session::gHospitalId, session::gSiteHospitalId);
    if (!layout.templateFile.isEmpty())
        return false;
    const qint64 settlement = invoice.integer(u"JZDH00");
    const QString hospital = session::gHospitalFullName;
    const QString printed = invoice.str(u"FPDYRQ").trimmed();
    DayListForm form(layout.form, layout.report);
    setPaper(form, true);
    const QString n = layout.report == u"QuickRep1" ? S("1") : QString();
    const bool trimmedNames = layout.setup == u"YNY";
    // The names, sex and operator are trimmed for "YNY" only; other setups print them as stored.
    const auto text = [&](QStringView c) { return trimmedNames ? invoice.str(c).trimmed() : invoice.str(c); };
    form.setLabel(S("qrlbCZYXM") + n, text(u"CZYXM0"));
    form.setLabel(S("qrlbName") + n, text(u"BRXM00"));
    form.setLabel(S("qrlbBRXB"), text(u"BRXB00"));
    form.setLabel(S("qrlbMZH") + n, layout.setup == u"N" || trimmedNames ? invoice.str(u"BRBLH0").trimmed() : invoice.str(u"BRBLH0"));
    // The total comes from a different column by setup: HJJE00 for "YNY", BRZJE0 for the others.
    form.setLabel(S("qrlbSumAmount") + n, DayListTotalText(layout.setup == u"YNY" ? invoice.money(u"HJJE00") : invoice.money(u"BRZJE0")));
    // Any fee class but "1" shows the self-pay line, a blank one included.
    const bool selfPay = invoice.str(u"FBBH00").trimmed() != u"1";
    if (layout.setup == u"YN" || layout.setup == u"RASKEN") {
        // This query does not go through invoiceListLines, so these two setups list all lines of
        // the settlement even when invoices are split.
        form.setItems(db.query(S("SELECT * FROM VW_SF_RQDMX1 WHERE JZDH00 = :jz ORDER BY GJBM00, MXID00"), {{S("jz"), settlement}}));
        if (layout.setup == u"RASKEN") {
            form.setLabel(S("QRLabel17"), S("福建省") + hospital.trimmed() + S("门诊费用日清单"));
            form.setLabel(S("qrlbDate1"), todayNoZeros());
        } else {
            form.setLabel(S("QRLabel1"), hospital.trimmed() + S("门诊费用结算清单"));
            // With the parameter at its default "N" the invoice's print date is shown. With "Y"
            // the whole span is written into QRLabel4, which is widened first to hold it: 240
            // pixels at 96 per inch are 63.5 mm.
            if (session::parameterValue(S("SF_FPBDJSRQSFXSQSRQ"), S("N")).trimmed() != u"Y") {
                form.setLabel(S("QRLabel4"), S("结算日期:"));
                form.setLabel(S("qrlbDate"), DayListDateText(printed));
            } else {
                // The span from the first fee to the settlement; the date label is left blank.
                form.label(S("QRLabel4")).rect.setWidth(240 * 25.4 / 96.0);
                form.setLabel(S("qrlbDate"), {});
                const QString first = db.queryValue(S("SELECT MIN(CZRQ00) FROM SF_BRFY00 WHERE JZDH00 = :jz"), {{S("jz"), settlement}}).toString();
                QString caption = S("结算日期：") + DayListDateText(first.trimmed());
                const db::ResultSet end = db.query(S("SELECT JZRQ00 FROM SF_JZB000 WHERE JZDH00 = :jz"), {{S("jz"), settlement}});
                // The end date is added only if the settlement record is found; without it the
                // caption holds the first fee date alone.
                if (!end.empty())
                    caption += S("--") + DayListDateText(end[0].str(u"JZRQ00").trimmed());
                form.setLabel(S("QRLabel4"), caption);
            }
        }
    } else {
        // The lines are kept in a variable because the self-pay total further down is computed
        // from the same rows that are printed.
        const db::ResultSet lines = invoiceListLines(db, {settlement});
        form.setItems(lines);
        if (layout.setup == u"YNY") {
            const QString birth = db.queryValue(S("SELECT BRCSRQ FROM BM_BRXXB0 WHERE BRID00 = :br"), {{S("br"), invoice.integer(u"BRID00")}})
                                      .toString()
                                      .trimmed();
            form.setLabel(S("QRLabel1"), hospital.trimmed() + S("门诊费用结算清单"));
            form.setLabel(S("qrlbDYRQ"), S("打印日期:") + db.serverNow().date().toString(S("yyyy-MM-dd")));
            form.setLabel(S("qrlbYYMC"), S("结算日期:") + DayListDateText(printed) + S(" ") + invoice.str(u"FPDYSJ"));
            // Calendar years only; blank without a birth date.
            form.setLabel(S("qrlbNL"), birth.size() >= 4 ? QString::number(db.serverNow().date().year() - birth.left(4).toInt()) : QString());
        } else {
            form.setLabel(S("QRLabel1"), hospital.trimmed() + S("门诊费用结算清单"));
            form.setLabel(S("qrlbYYMC"), hospital);
            if (layout.setup == u"N" && session::gHospitalId.trimmed() == u"970809") {
                form.setLabel(S("QRLabel4"), S("费用时间段:"));
                // Date and time are joined before MIN and MAX so that they order as one moment.
                // Taken apart, 08:00 on the second day would count as earlier than 15:00 on the
                // first.
                const db::ResultSet span = db.query(S("SELECT MAX(CZRQ00 || CZSJ00) AS MAXRQ0, MIN(CZRQ00 || CZSJ00) AS MINRQ0 FROM SF_BRFY00 "
                                                      "WHERE JZDH00 = :jz"),
                                                    {{S("jz"), settlement}});
                form.setLabel(S("qrlbDate"), span.empty() ? QString() : span[0].str(u"MINRQ0") + S("~") + span[0].str(u"MAXRQ0"));
                form.setLabel(S("qrlbFYRQ00"), S("结算日期:") + DayListDateText(printed));
            } else {
                form.setLabel(S("QRLabel4"), S("结算日期:"));
                form.setLabel(S("qrlbDate"), DayListDateText(printed));
            }
            // Called for the setups other than "YNY". Both price headers are passed, and a layout
            // with just one of them skips the other.
            invoiceSelfPay(form, selfPay, DayListTotalsOf(lines).selfPay, {S("QRLabel8"), S("QRLabel8_2")});
        }
    }
    output(form, parent);
    afterPrint(S("门诊清单打印"), invoice.integer(u"BRID00"));
    return true;
}

// Shows a fee list for a used invoice as a preview only. It calls neither output nor afterPrint,
// so the direct-print setting has no effect and no evaluation record is saved.
void PreviewFeeList(const db::Row& usage, qint64 settlementNo, QWidget* parent)
{
    db::Connection& db = hisDb();
    // The items and the self-pay total cover every settlement in this chain, whereas the fee date
    // span below uses settlementNo alone.
    const std::vector<qint64> chain = SettlementChain(db, settlementNo);
    DayListForm form(S("TfrmMZSF_PreviewRQD"));
    setPaper(form, false);
    QString in;
    db::Params p;
    for (size_t i = 0; i < chain.size(); ++i) {
        in += (i ? S(", :jz") : S(":jz")) + QString::number(i);
        p.push_back({S("jz") + QString::number(i), chain[i]});
    }
    form.setItems(db.query(S("SELECT * FROM VW_SF_RQDMX8 WHERE JZDH00 IN (") + in + S(") ORDER BY JZDH00, XMBH00"), p));
    const QString hospital = session::gHospitalFullName;
    form.setLabel(S("QRLabel1"), hospital.trimmed() + S("门诊费用清单"));
    form.setLabel(S("QRLabel4"), S("结算日期:"));
    form.setLabel(S("qrlbPJXH"), S("票据序号:") + usage.str(u"PJXH00").trimmed());
    form.setLabel(S("qrlbYYMC"), hospital);
    form.setLabel(S("qrlbCZYXM"), usage.str(u"CZYXM0"));
    form.setLabel(S("qrlbName"), usage.str(u"XM0000"));
    form.setLabel(S("qrlbBRXB"), usage.str(u"XB0000"));
    form.setLabel(S("qrlbMZH"), usage.str(u"BLH000"));
    form.setLabel(S("qrlb1"), {});
    form.setLabel(S("qrlbSJD"), {});
    form.setLabel(S("qrlbDate"), DayListDateText(usage.str(u"DYRQ00").trimmed()));
    // The total is the sum of three amounts on the usage row, not a sum over the listed items.
    form.setLabel(S("qrlbSumAmount"), DayListTotalText(usage.money(u"XJJE00") + usage.money(u"ZZJE00") + usage.money(u"YHKJE0")));
    // Both an empty flag and "0" mean no self-pay line; any other value shows it.
    const QString insured = usage.str(u"SFYBBZ").trimmed();
    const bool shows = !insured.isEmpty() && insured != u"0";
    // The self-pay total is taken from the invoice lines, with their split-invoice filter, and not
    // from the rows shown. The query is skipped when the line is hidden.
    invoiceSelfPay(form, shows, shows ? DayListTotalsOf(invoiceListLines(db, chain)).selfPay : Money(), {S("QRLabel8")});
    const db::ResultSet dates =
        db.query(S("SELECT MIN(CZRQ00) AS QSRQ, MAX(CZRQ00) AS ZZRQ FROM SF_BRFY00 WHERE JZDH00 = :jz"), {{S("jz"), settlementNo}});
    // Cuts a yyyyMMdd text by position: "20240305" becomes "2024.03.05". Callers trim first, since
    // a leading space would shift all three parts.
    const auto dotted = [](const QString& d) { return d.left(4) + S(".") + d.mid(4, 2) + S(".") + d.mid(6, 2); };
    if (!dates.empty())
        form.setLabel(S("qrlbFYRQ00"), S("费用日期：") + dotted(dates[0].str(u"QSRQ").trimmed()) + S("--") + dotted(dates[0].str(u"ZZRQ").trimmed()));
    form.preview(parent);
}

} // namespace his::slips
