/*
 * Saves settings as name and value rows, per operator in XT_YHCS00 and system-wide in XT_XTCS00,
 * and rebuilds the invoice lines of a hand-in sheet. Each procedure reads its parameters from the
 * call and makes its checks before its first write, so a refusal leaves the tables as they were.
 * The small helpers hold the SQL and the number check, and the registration at the end ties the
 * procedure names and parameter lists to the functions.
 */
#include "Procedures.h"

#include "platform/db/StoredProc.h"
#include "platform/registry/Registry.h"
#include "server/tables/HandIns.h"

#include <utility>
#include <vector>

namespace his::server {

namespace {

// Only the presence of a BM_YGBM00 row under the number counts; no other column of the operator is
// looked at.
bool settingsOperatorKnown(db::Connection& db, qint64 operatorId)
{
    return !db.query(QStringLiteral("SELECT YGBH00 FROM BM_YGBM00 WHERE YGBH00 = :ygbh"),
                     {{QStringLiteral("ygbh"), operatorId}})
                .empty();
}

// One row per operator and name: the old row goes, the new one comes with its description.
void settingsWriteOperatorRow(db::Connection& db, qint64 operatorId, const QString& name, const QString& value,
                          const QString& description)
{
    // The delete matches nothing on a first save, which is fine. The insert must follow it in the
    // same save, or the operator is left without this setting.
    db.exec(QStringLiteral("DELETE FROM XT_YHCS00 WHERE YGBH00 = :ygbh AND NAME00 = :name"),
            {{QStringLiteral("ygbh"), operatorId}, {QStringLiteral("name"), name}});
    db.exec(QStringLiteral("INSERT INTO XT_YHCS00 (YGBH00, NAME00, VALUE0, BZ0000) VALUES (:ygbh, :name, :value, :bz)"),
            {{QStringLiteral("ygbh"), operatorId},
             {QStringLiteral("name"), name},
             {QStringLiteral("value"), value},
             {QStringLiteral("bz"), description}});
}

// Unlike the operator rows, an existing system row is updated in place, so its other columns keep
// their contents. A change count of 0 means the name has no row yet, and only then is one
// inserted.
void settingsWriteSystemRow(db::Connection& db, const QString& name, const QString& value)
{
    const int changed = db.exec(QStringLiteral("UPDATE XT_XTCS00 SET VALUE0 = :value WHERE NAME00 = :name"),
                                {{QStringLiteral("name"), name}, {QStringLiteral("value"), value}});
    if (changed == 0)
        db.exec(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0) VALUES (:name, :value)"),
                {{QStringLiteral("name"), name}, {QStringLiteral("value"), value}});
}

// An empty text fails the conversion and is no number, while "210" and "210.5" pass. Blanks around
// the number are ignored here, but the caller's text keeps them.
bool settingsIsNumber(const QString& text)
{
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}

// The operator's own settings. The four system values it is handed (registration days, insured
// invoice, record page, receipt numbers) are shown to him only: they stay as the system has them.
void settingsParamsSetup(db::ProcCall& call)
{
    const qint64 operatorId = call.integer(QStringLiteral("AD_YGBH00"));
    if (!settingsOperatorKnown(call.db(), operatorId)) {
        call.refuse(QStringLiteral("操作员不存在,不能保存参数!"), QStringLiteral("YGBH00=%1").arg(operatorId));
        return;
    }
    // Stored name on the left, parameter that carries its value on the right. The two often
    // differ, as with RTNRUM, which is filled from AS_FHJLS0, so a pair can't be derived from one
    // side alone.
    const std::vector<std::pair<const char*, const char*>> rows{
        {"HZSRF0", "AS_HZSRF0"},     {"FZSRF0", "AS_FZSRF0"},       {"IPTDRT", "AS_XHPP00"},
        {"RTNRUM", "AS_FHJLS0"},     {"XSTBAR", "AS_TBAR00"},       {"MZFP00", "AS_MZFP00"},
        {"MZGHD0", "AS_MZGHD0"},     {"MZYJJD", "AS_MZYJJD"},       {"MZRQD0", "AS_MZRQD0"},
        {"SF_MZBLDY", "as_MZBLDY"},  {"MZJSD0", "as_JSDDY0"},       {"SF_SFDYJSD", "as_DYJSD0"},
        {"SF_SFDYYJJTK", "as_YJJTK0"}, {"SF_SFDYJSD_TK", "as_DYJSTK"}, {"NEWFPGS", "AS_NEWFPGS"},
        {"SF_QYKPXT", "AS_QYKPXT"}};
    // Values are stored as passed, without a check of their content, and the rows get an empty
    // description.
    for (const auto& [name, param] : rows)
        settingsWriteOperatorRow(call.db(), operatorId, QString::fromLatin1(name), call.str(QString::fromLatin1(param)),
                             QString());
}

// The operator's list paper: width, height and direction.
void settingsPageSetup(db::ProcCall& call)
{
    const qint64 operatorId = call.integer(QStringLiteral("AD_YGBH00"));
    const QString width = call.str(QStringLiteral("AS_PWIDTH"));
    const QString height = call.str(QStringLiteral("AS_PHEIGH"));
    if (!settingsOperatorKnown(call.db(), operatorId)) {
        call.refuse(QStringLiteral("操作员不存在,不能保存参数!"), QStringLiteral("YGBH00=%1").arg(operatorId));
        return;
    }
    // Both sizes are checked before the first row is written, so a bad height can't leave a new
    // width beside the old height.
    if (!settingsIsNumber(width) || !settingsIsNumber(height)) {
        call.refuse(QStringLiteral("纸张的宽度和高度必须是数值!"), width + QLatin1Char(',') + height);
        return;
    }
    settingsWriteOperatorRow(call.db(), operatorId, QStringLiteral("SF_USER_PageWidth"), width, QStringLiteral("报表纸张宽度"));
    settingsWriteOperatorRow(call.db(), operatorId, QStringLiteral("SF_USER_PageHeigh"), height, QStringLiteral("报表纸张高度"));
    settingsWriteOperatorRow(call.db(), operatorId, QStringLiteral("SF_USER_PageDirect"), call.str(QStringLiteral("AS_PDIREC")),
                         QStringLiteral("报表纸张方向"));
}

// The overprint papers of the invoice and the registration slip, for every workstation.
void settingsOverprintSetup(db::ProcCall& call)
{
    const std::vector<std::pair<const char*, const char*>> sizes{
        {"SF_FPWidth", "AS_PWIDTH"}, {"SF_FPHeigh", "AS_PHEIGH"}, {"SF_GHDWidth", "AS_GHDKD0"}, {"SF_GHDHeigh", "AS_GHDGD0"}};
    // A pass over the four sizes before anything is written: a bad third value would otherwise
    // leave the first two already changed. The refusal detail names the setting, such as
    // SF_GHDWidth, and not the parameter.
    for (const auto& [name, param] : sizes)
        if (!settingsIsNumber(call.str(QString::fromLatin1(param)))) {
            call.refuse(QStringLiteral("纸张的宽度和高度必须是数值!"), QString::fromLatin1(name));
            return;
        }
    // The number check lets blanks around a value through, so they are cut off here: " 210 " is
    // stored as "210".
    for (const auto& [name, param] : sizes)
        settingsWriteSystemRow(call.db(), QString::fromLatin1(name), call.str(QString::fromLatin1(param)).trimmed());
}

// Rebuilds the invoice-item lines of a hand-in sheet from the invoices it covers; the deposit
// line stays as the hand-in wrote it.
void settingsRecheckHandIn(db::ProcCall& call)
{
    const QString text = call.str(QStringLiteral("AS_JKDH00")).trimmed();
    bool ok = false;
    const qint64 sheet = text.toLongLong(&ok);
    // A text that is no number stops at the first half of the condition, so the sheet table is
    // never asked for the 0 a failed conversion returns.
    if (!ok || call.db().query(QStringLiteral("SELECT JKDH00 FROM BM_JKB000 WHERE JKDH00 = :jkdh"),
                               {{QStringLiteral("jkdh"), sheet}}).empty()) {
        call.refuse(QStringLiteral("缴款单号[%1]不存在!").arg(text), QStringLiteral("JKDH00=%1").arg(text));
        return;
    }
    // The earlier lines have to go before the new ones are added, otherwise a second run would
    // double the sheet's items.
    tables::HandIns::clearReportLines(call.db(), sheet, QStringLiteral("预交金"));
    // One line per item name, summed over the sheet's invoices in state '0'. Two such invoices
    // with 30 and 20 under the same item give a single line of 50.
    for (const db::Row& r : call.db().query(
             QStringLiteral("SELECT m.XMMC00, SUM(m.XMJE00) AS XMJE00 FROM SF_PJSYMX m JOIN SF_PJSYQK q ON q.PJH000 = m.PJH000 "
                            "WHERE q.JKDID0 = :jkdh AND q.PJZT00 = '0' GROUP BY m.XMMC00 ORDER BY m.XMMC00"),
             {{QStringLiteral("jkdh"), sheet}}))
        tables::HandIns::addReportLine(call.db(), sheet, r.str(u"XMMC00"), r.money(u"XMJE00"));
}

db::ProcParam settingsIn(const char* name)
{
    return {QString::fromLatin1(name), db::ParamDir::In, {}};
}

db::ProcParam settingsOut(const char* name)
{
    return {QString::fromLatin1(name), db::ParamDir::Out, {}};
}

} // namespace

void registerSettingsProcedures(Registry& r)
{
    // The list is built in two loops because the last three inputs are declared after the two
    // message outputs.
    std::vector<db::ProcParam> params;
    for (const char* name : {"AD_YGBH00", "AD_GHYXTS", "AS_HZSRF0", "AS_FZSRF0", "AS_DYYBFP", "AS_MZBLH0", "AS_PJHSC0",
                             "AS_MZFP00", "AS_MZGHD0", "AS_MZYJJD", "AS_MZRQD0", "as_MZBLDY", "AS_TBAR00", "AS_NEWFPGS",
                             "AS_QYKPXT", "AS_XHPP00", "AS_FHJLS0", "as_DYJSD0"})
        params.push_back(settingsIn(name));
    params.push_back(settingsOut("AS_YHMSG0"));
    params.push_back(settingsOut("AS_SYSMSG"));
    for (const char* name : {"as_JSDDY0", "as_YJJTK0", "as_DYJSTK"})
        params.push_back(settingsIn(name));
    r.procedure({QStringLiteral("SP_SF_PARAMS_SETUP0"), params, settingsParamsSetup});
    r.procedure({QStringLiteral("SP_SF_PAGE00_SETUP0"),
                 {settingsIn("AD_YGBH00"), settingsIn("AS_PDIREC"), settingsIn("AS_PHEIGH"), settingsIn("AS_PWIDTH"), settingsOut("AS_YHMSG0"), settingsOut("AS_SYSMSG")},
                 settingsPageSetup});
    r.procedure({QStringLiteral("SP_SF_FPPAGE_SETUP0"),
                 {settingsIn("AS_PHEIGH"), settingsIn("AS_PWIDTH"), settingsIn("AS_GHDGD0"), settingsIn("AS_GHDKD0"), settingsOut("AS_YHMSG0"), settingsOut("AS_SYSMSG")},
                 settingsOverprintSetup});
    r.procedure({QStringLiteral("SP_SF_JKMXB0_UPDATE_ADD"),
                 {settingsIn("AS_JKDH00"), settingsOut("AS_YHMSG0"), settingsOut("AS_SYSMSG")},
                 settingsRecheckHandIn});
}

} // namespace his::server
