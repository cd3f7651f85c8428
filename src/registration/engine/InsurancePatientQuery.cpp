/*
 * Talks to the insurance client for two tasks, reading an insured person's card and registering a
 * visit at a fee of "0", and keeps the hospital's records in step. QueryInsuredCard produces the
 * trimmed view that SyncPatientRecord compares with the patient's row in BM_BRXXB0.
 * RegisterAtZeroFee takes a patient built by patientOfRow and marks the insurer's serial on
 * today's rows of SF_BRXXB0. Both exchanges put their folder into
 * session::loginIni.insuranceClient.exchangeDir beforehand, a setting shared by the session. Their
 * answer has three states: no value when the request was not written, false when no reply came,
 * true when the reply is filled.
 */
#include "InsurancePatientQuery.h"

#include "common/engine/DateConversions.h"
#include "common/engine/Lookups.h"
#include "interfaces/engine/InsuranceExchange.h"
#include "interfaces/engine/InsuranceReply.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"
#include "session/Parameter.h"

#include <QDir>
#include <QSaveFile>

namespace his::registration {

using interfaces::SplashTimer;

namespace {

const QString InterfaceFileFailed = S("医保接口文件生成失败,医保操作失败!");

// Callers assign the result before each exchange, for railway and ordinary patients alike;
// otherwise the folder of the previous patient would still be in force.
QString exchangeFolderFor(bool railway)
{
    return railway ? session::gRailwayInsuranceDir : session::loginIni.insuranceClient.defaultDir;
}

// Expects the six columns of PatientColumns, so a column added to one must be added to the other.
ZeroFeePatient patientOfRow(const db::Row& r)
{
    ZeroFeePatient p;
    p.patientId = r.integer(u"BRID00");
    p.name = r.str(u"BRXM00").trimmed();
    p.recordNo = r.str(u"BRBLH0").trimmed();
    p.cardNo = r.str(u"YBKH00").trimmed();
    p.personId = r.str(u"YBID00").trimmed();
    p.insClass = r.str(u"YBLB00").trimmed();
    return p;
}

// Ends in a space because the callers append their WHERE clause directly.
const QString PatientColumns = S("SELECT BRID00, BRXM00, BRBLH0, YBKH00, YBID00, YBLB00 FROM BM_BRXXB0 ");

} // namespace

QString InsuredSexText(const QString& code, bool railway, bool ownCard, const QString& ruralFlag)
{
    // Two answers are possible, so an empty or unknown code still gets one: "男" for a railway
    // patient, "女" otherwise unless it equals the configured male code.
    const QString c = code.trimmed();
    if (railway)
        return c == u"2" ? S("女") : S("男");
    const QString male = ownCard && ruralFlag.trimmed() != u"1" ? session::parameterValue(S("SF_YBBRXB"), S("0")).trimmed()
                                                                 : session::parameterValue(S("ZY_NBBRXB"), S("0")).trimmed();
    // A setting stored as blank counts as "0", like a missing one: code "0" then gives "男" and
    // code "1" gives "女".
    return c == (male.isEmpty() ? S("0") : male) ? S("男") : S("女");
}

InsuredCardQuery QueryInsuredCard(db::Connection& db, Ask& ask, const interfaces::InsuranceWaitFn& wait,
                                  const QDate& today)
{
    Q_UNUSED(db);
    InsuredCardQuery out;
    // Anything but "Y" stops here with the result still at its initial NoLink, before the operator
    // is asked to insert a card.
    if (session::parameterValue(S("XT_YBFSJK")).trimmed() != u"Y") {
        ask.message(S("系统提示"), S("对不起,由于本系统设置的原因,无法连接到医保中心的数据库!请与系统管理员联系!"), Icon::Warning);
        return out;
    }
    if (!ask.yes(S("读卡确认"), S("确认已将医保病人的医保卡放入医保读卡器中,确认吗?"))) {
        out.result = InsuredCardQuery::Result::Declined;
        return out;
    }
    // The question appears just where the session has category Z; elsewhere the && skips it and
    // the patient counts as not railway.
    const bool railway = session::gHasInsCategoryZ && ask.yes(S("医保确认"), S("是否铁路医保病人,确认吗?"));
    session::loginIni.insuranceClient.exchangeDir = exchangeFolderFor(railway);
    interfaces::InsuranceRequest request;
    interfaces::InsuranceReply reply;
    const std::optional<bool> read = interfaces::ExchangeWithClient(ask, S("门诊挂号_刷卡"), request, reply, QString(), 0,
                                                                    SplashTimer::Timer_GouKa, InterfaceFileFailed, wait);
    if (!read) {
        out.result = InsuredCardQuery::Result::NotWritten;
        return out;
    }
    if (!*read) {
        out.result = InsuredCardQuery::Result::NoReply;
        return out;
    }
    InsuredCardView& v = out.view;
    v.cardNo = reply.cardNo.trimmed();
    v.personId = reply.personId.trimmed();
    v.centreName = reply.centreName.trimmed();
    v.name = reply.name.trimmed();
    // Needs cardNo, personId and centreName already trimmed above: stray blanks would make equal
    // numbers look different and choose the other male code.
    v.sex = InsuredSexText(reply.sex, railway, v.cardNo != v.personId, common::GetRuralCoopFlag(v.centreName));
    // A birth date in the reply outranks its age text, which serves when the date is blank.
    v.age = reply.birthDate.trimmed().isEmpty() ? reply.age.trimmed()
                                                : common::GetAgeTextShort(reply.birthDate.trimmed(), today).trimmed();
    v.employerName = reply.employerName.trimmed();
    v.workState = reply.workState.trimmed();
    v.areaName = reply.areaName.trimmed();
    v.valid = reply.valid.trimmed();
    v.cardStateName = reply.cardStateName.trimmed();
    // Balances are shown only as the numbers they are.
    const auto amount = [](const QString& text, const QString& blank) {
        // A blank balance takes the caller's choice: the account balance stays empty while the
        // health account shows "0".
        const QString t = text.trimmed();
        if (t.isEmpty())
            return blank;
        const interfaces::ReplyNumber n = interfaces::ReadReplyNumber(t);
        // Returns the insurer's own text rather than the parsed value, so its digits are not
        // reformatted; a text that is no amount becomes empty.
        return n.kind == interfaces::ReplyNumber::Amount ? t : QString();
    };
    v.accountBalance = amount(reply.accountBalance, QString());
    v.healthAccountBalance = amount(reply.healthAccountBalance, S("0"));
    out.result = InsuredCardQuery::Result::Read;
    return out;
}

bool SyncPatientRecord(db::Connection& db, Ask& ask, qint64 patientId, const InsuredCardView& view)
{
    // The inner join yields no row when the patient is unknown or his class and FBBH00 pair is
    // absent from IC_YBBRLB; the left join cannot drop him.
    const db::ResultSet rows = db.query(
        S("SELECT a.YBKH00, a.BRXM00, c.YBZXLB, a.YBBRLB, a.YBLB00, a.BRZTQK, a.FBBH00 FROM BM_BRXXB0 a "
          "JOIN IC_YBBRLB c ON c.YBLB00 = a.YBLB00 AND c.FBBH00 = a.FBBH00 "
          "LEFT JOIN BM_YBBRLB b ON b.YBZXLB = c.YBZXLB AND b.YBBRLB = a.YBBRLB AND b.FBBH00 = a.FBBH00 "
          "WHERE a.BRID00 = :id LIMIT 1"),
        {{S("id"), patientId}});
    if (rows.empty())
        return false;
    const db::Row& r = rows.first();
    const QString feeClass = r.str(u"FBBH00").trimmed();
    // The names must match exactly apart from outer blanks on the record's side, so that another
    // person's card cannot overwrite this record.
    if (r.str(u"BRXM00").trimmed() != view.name) {
        ask.message(S("提示"), S("该病人本院卡姓名与医保返回姓名不一致，不能同步！"), Icon::Warning);
        return false;
    }
    QString insClass, centreClass;
    // The centre is sought by its own name within the patient's FBBH00; the second lookup below
    // takes the name as a sub-centre's (FZXMC0) and does not filter by FBBH00.
    const db::ResultSet byName = db.query(S("SELECT YBLB00, YBZXLB FROM IC_YBBRLB WHERE YBMC00 = :mc AND FBBH00 = :fb LIMIT 1"),
                                          {{S("mc"), view.centreName}, {S("fb"), r.value(u"FBBH00")}});
    if (!byName.empty()) {
        insClass = byName.first().str(u"YBLB00").trimmed();
        centreClass = byName.first().str(u"YBZXLB").trimmed();
    }
    // Class and centre class are used as a pair. If either is blank, the second lookup replaces
    // both, so they come from one row.
    if (insClass.isEmpty() || centreClass.isEmpty()) {
        const db::ResultSet bySub =
            db.query(S("SELECT c.YBLB00, c.YBZXLB FROM IC_YBBRLB c JOIN BM_FZXDY0 f ON f.FBBH00 = c.FBBH00 AND f.YBLB00 = c.YBLB00 "
                       "WHERE f.FZXMC0 = :mc LIMIT 1"),
                     {{S("mc"), view.centreName}});
        if (!bySub.empty()) {
            insClass = bySub.first().str(u"YBLB00").trimmed();
            centreClass = bySub.first().str(u"YBZXLB").trimmed();
        }
    }
    if (insClass.isEmpty() || centreClass.isEmpty()) {
        ask.message(S("提示"), S("根据医保返回的信息,在表中没有找到对应的医保中心类别"), Icon::Warning);
        return false;
    }
    // The insurer's work state is matched as a category name inside the centre class just found;
    // without a match the record keeps its present category.
    QString category = db.queryValue(S("SELECT YBBRLB FROM BM_YBBRLB WHERE BRLBMC = :mc AND YBZXLB = :zx LIMIT 1"),
                                     {{S("mc"), view.workState}, {S("zx"), centreClass}})
                           .toString()
                           .trimmed();
    if (category.isEmpty())
        category = r.str(u"YBBRLB").trimmed();
    // Compares the same four fields the UPDATE below writes. A field added there belongs here too,
    // or a difference in it alone would be reported as already consistent.
    const bool differs = r.str(u"YBKH00").trimmed() != view.cardNo || r.str(u"YBBRLB").trimmed() != category ||
                         r.str(u"YBLB00").trimmed() != insClass || r.str(u"BRZTQK").trimmed() != view.workState;
    if (!differs) {
        ask.message(S("提示"), S("该病人本院卡信息与医保返回信息一致，无需同步！"), Icon::Information);
        return false;
    }
    const QString breaks = S("\n\r\n\r");
    if (!ask.yes(S("确认"), S("该病人本院卡信息为: ") + breaks + S("姓名:") + view.name + S("  医保卡号:") + view.cardNo +
                                 S(" 医保病人类别:") + category + breaks + S(" 与医保返回卡号信息不一致,确定要改为一致吗？")))
        return false;
    Q_UNUSED(feeClass);
    db::SaveScope save(db);
    save.exec(S("UPDATE BM_BRXXB0 SET YBKH00 = :kh, YBBRLB = :lb, YBLB00 = :yb, BRZTQK = :zt WHERE BRID00 = :id"),
              {{S("kh"), view.cardNo}, {S("lb"), category}, {S("yb"), insClass}, {S("zt"), view.workState}, {S("id"), patientId}});
    // The commit comes before the success box and the true result, so neither is given for a save
    // that has not gone through.
    save.commit();
    ask.message(QString(), S("数据同步成功！"), Icon::Information);
    return true;
}

PatientLookup FindInsuredPatientByRecordNo(db::Connection& db, const QString& recordNo)
{
    PatientLookup out;
    if (recordNo.trimmed().isEmpty()) {
        out.message = S("请先输入病人病历号!");
        return out;
    }
    // Two rows are enough to tell a unique record number from an ambiguous one, without loading
    // the rest.
    const db::ResultSet rows = db.query(PatientColumns + S("WHERE BRBLH0 = :blh LIMIT 2"), {{S("blh"), recordNo}});
    if (rows.empty())
        out.message = S("系统未找到病人的信息,请重新输入病人病历号!");
    else if (rows.size() > 1)
        out.message = S("系统无法定位病人的信息,请重新输入病人病历号!");
    else
        out.patient = patientOfRow(rows.first());
    return out;
}

ZeroFeePatient ZeroFeePatientOfRow(db::Connection& db, qint64 patientId)
{
    const db::ResultSet rows = db.query(PatientColumns + S("WHERE BRID00 = :id"), {{S("id"), patientId}});
    // An unknown id gives a default patient with patientId 0 instead of an error, so callers have
    // to check for that.
    return rows.empty() ? ZeroFeePatient{} : patientOfRow(rows.first());
}

QString ZeroFeeCaption(const ZeroFeePatient& p)
{
    return S("医保病人费用预结算 [本次预结算病历号:") + p.recordNo + S(",姓名:") + p.name + S("]");
}

ZeroFeeOutcome RegisterAtZeroFee(db::Connection& db, Ask& ask, const ZeroFeePatient& patient,
                                 const std::function<std::optional<QString>()>& chooseDepartment,
                                 const interfaces::InsuranceWaitFn& wait)
{
    ZeroFeeOutcome out;
    // Taken once from the database server and used both for the check and for the marking, so an
    // exchange that runs past midnight still marks the day that was checked.
    const QString today = db.serverNow().date().toString(S("yyyyMMdd"));
    // A registration of today that the insurer already numbered: whatever its bills.
    const int numbered =
        db.queryValue(S("SELECT COUNT(*) FROM SF_BRXXB0 WHERE BRID00 = :id AND GHRQ00 = :today "
                        "AND COALESCE(NULLIF(TRIM(YBGHH0), ''), '0') <> '0'"),
                      {{S("id"), patient.patientId}, {S("today"), today}})
            .toInt();
    // NULL, blank and "0" all count as not numbered: a YBGHH0 of two spaces trims to '', turns to
    // NULL and then to '0', and is skipped, while "12345" is counted.
    if (numbered > 0) {
        ask.message(S("提示"), S("此病人已挂号不能再挂号！"), Icon::Warning);
        out.result = ZeroFeeOutcome::Result::AlreadyRegistered;
        return out;
    }
    const QString ruralFlag =
        db.queryValue(S("SELECT c.SFXNH0 FROM BM_BRXXB0 a JOIN IC_YBBRLB c ON c.FBBH00 = a.FBBH00 AND c.YBLB00 = a.YBLB00 "
                        "WHERE a.BRID00 = :id LIMIT 1"),
                      {{S("id"), patient.patientId}})
            .toString()
            .trimmed();
    // A missing callback, a cancelled choice and a blank name end alike: the result stays
    // NoDepartment and nothing has been sent.
    const std::optional<QString> dept = chooseDepartment ? chooseDepartment() : std::nullopt;
    if (!dept || dept->trimmed().isEmpty())
        return out;
    interfaces::InsuranceRequest request;
    request.regDeptName = dept->trimmed();
    request.regFee = S("0");
    request.cardNo = patient.cardNo;
    request.personId = patient.personId;
    // Here the railway client is chosen from the stored insurance class, not by asking the
    // operator as the card query does.
    session::loginIni.insuranceClient.exchangeDir = exchangeFolderFor(patient.insClass.trimmed().toUpper() == u"Z");
    interfaces::InsuranceReply reply;
    const std::optional<bool> done =
        interfaces::ExchangeWithClient(ask, S("门诊挂号_挂号"), request, reply, ruralFlag, patient.patientId,
                                       SplashTimer::Timer_GH00, InterfaceFileFailed, wait);
    if (!done) {
        out.result = ZeroFeeOutcome::Result::NotWritten;
        return out;
    }
    if (!*done) {
        out.result = ZeroFeeOutcome::Result::NoReply;
        return out;
    }
    out.serialNo = reply.regSerialNo.trimmed();
    // A serial of "0" or none would mark nothing the check above could ever find again.
    if (out.serialNo.isEmpty() || out.serialNo == u"0" || out.serialNo.size() > 50) {
        // The limit of 50 characters is checked here as well. Returning before the save leaves
        // SF_BRXXB0 untouched, and serialNo still carries the text that was refused.
        ask.message(S("提示"), S("医保返回的挂号号无效,本次挂号未标记!"), Icon::Warning);
        out.result = ZeroFeeOutcome::Result::BadReply;
        return out;
    }
    db::SaveScope save(db);
    // The count can be 0, since the patient need not have a registration of today in SF_BRXXB0;
    // the outcome is Registered all the same, because the insurer has accepted the visit.
    out.marked = save.exec(S("UPDATE SF_BRXXB0 SET YBGHH0 = :no, BXLB00 = :kind, DBLB00 = :cat, DBLBMC = :catName "
                             "WHERE BRID00 = :id AND GHRQ00 = :today"),
                           {{S("no"), out.serialNo}, {S("kind"), request.visitKind}, {S("cat"), reply.benefitCategoryCode.trimmed()},
                            {S("catName"), reply.benefitCategoryName.trimmed()}, {S("id"), patient.patientId},
                            {S("today"), today}});
    save.commit();
    out.result = ZeroFeeOutcome::Result::Registered;
    ask.message(S("提示"), S("恭喜! 医保病人零挂号费的挂号操作成功!医保挂号号:") + out.serialNo + S("\r\n") +
                             S("提示:本次挂号信息在医院数据库中不保存!"),
                Icon::Information);
    return out;
}

QString ZeroFeeMemoHeader(const QString& hospitalShortName, const QDate& today)
{
    return hospitalShortName + S("医保病人费用预结算(") + today.toString(S("yyyy-MM-dd")) + S(")");
}

bool SaveZeroFeeMemo(const QString& text)
{
    // QSaveFile writes to a temporary file and replaces the target at commit(), so a failure
    // leaves the earlier memo intact.
    QSaveFile f(QDir(workstation::folder()).filePath(S("预结算情况.txt")));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(text.toUtf8());
    // Also reports an error of the write above, which is why that call's own result is not
    // examined.
    return f.commit();
}

} // namespace his::registration
