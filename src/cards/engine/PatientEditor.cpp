/*
 * Reads and stores what a clerk changes in a patient's record. The smaller functions answer one
 * question each, from the database or from their arguments alone, and keep no state between calls.
 * SavePatientRecord is the long path: it works on its own copy of the form, fills blanks and asks
 * its questions, and only then opens the save scope for the record, the photo and the blacklist
 * entry. Its early returns leave saved false, with an empty message when the clerk merely answered
 * no. LinkSelfPayAccount writes on its own, in a separate save scope.
 */
#include "PatientEditor.h"

#include "common/engine/DictionaryEntries.h"
#include "platform/core/Text.h"
#include "platform/db/StoredProc.h"

namespace his::cards {

namespace {

// Gives "0" for a blank value and the trimmed text otherwise. SavePatientRecord relies on this: it
// tests the centre against "0" to see whether one was chosen.
QString zeroIfBlank(const QString& v) { return v.trimmed().isEmpty() ? S("0") : v.trimmed(); }

} // namespace

// Both the class code and the fee class name must match, so a patient whose centre does not belong
// to his fee class gets the empty result. The number returned is the one InsuredFieldsLocked and
// SavePatientRecord compare with 3.
InsuranceInfo LoadPatientInsuranceInfo(db::Connection& db, const QString& classCode, const QString& feeClassName)
{
    const db::ResultSet rows = db.query(S("  select  A.*  from  ic_ybbrlb A, bm_brfbb0 B  where  A.FBBH00 = B.FBBH00 and A.YBLB00 = :lvYBLB00 "
                                          "and B.FBMC00 = :lvFBMC00"),
                                        {{S("lvYBLB00"), classCode.trimmed()}, {S("lvFBMC00"), feeClassName.trimmed()}});
    if (rows.empty())
        return {};
    return {rows.first().str(u"YBMC00"), rows.first().integer(u"FBBH00")};
}

QStringList CentresOfFeeClass(db::Connection& db, const QString& feeClassName)
{
    QStringList names;
    for (const db::Row& r : db.query(S("select A.YBMC00 from ic_ybbrlb A, bm_brfbb0 B  where A.fbbh00 = B.fbbh00 and B.FBMC00 = :lvFBMC00"),
                                     {{S("lvFBMC00"), feeClassName.trimmed()}}))
        names << r.str(u"YBMC00").trimmed();
    return names;
}

// Works from the inside out: the operator's groups, the modules granted to those groups, then the
// module's own row. A grant alone is not enough, because a row with BZ0000 '0' or null drops out
// of the result.
bool HoldsCardPanelModule(db::Connection& db, qint64 operatorId)
{
    // Held through the operator's groups only: operator 0 is no pass of its own.
    return !db.query(S(" select MKDM00 from XT_XTMK00 where XTDM00 = '4' and MKDM00 = '4I6' and BZ0000 <> '0' and MKDM00 in "
                       "(select MKDM00 from XT_ZBQX00 where XTDM00 = '4' and ZBDM00 in (select ZBDM00 from VW_XT_YHZB00 where "
                       "YGBH00 = :op))"),
                     {{S("op"), operatorId}})
                .empty();
}

// Example: today 2024-03-15, birth day 20, 5 years and 4 months. The month comes to 3 - 4 = -1,
// which borrows a year and becomes 11, so the result is 2018-11-20.
QDate BirthDateFromAge(const QDate& today, const QDate& birth, int years, int months)
{
    int year = today.year() - years;
    int month = today.month() - months;
    if (month <= 0 && year != 0) {
        month += 12;
        --year;
    }
    // One borrow adds only 12 months, so a larger month count can still leave the month below 1:
    // in March, 20 months give -17, then -5, and 1 here. The bound also catches the year 0 case,
    // which skips the borrow.
    month = qBound(1, month, 12);
    // Without a valid birth date there is no day to keep, so today's day is used.
    const int day = birth.isValid() ? birth.day() : today.day();
    const QDate exact(year, month, day);
    // Day 28 exists in every month: a birth day of 31 with month 4 gives 28 April.
    return exact.isValid() ? exact : QDate(year, month, 28);
}

// Unknown codes fall to different sides. With the railway client all but "2" is male; otherwise
// all but the male code is female, so a blank reply reads as male in the first case and as female
// in the second, unless the male code is blank too.
QString InsuranceReplySex(const QString& code, bool railway, bool ownCard, bool rural, const QString& insurerMaleCode,
                          const QString& hospitalMaleCode)
{
    if (railway)
        return code.trimmed() == u"2" ? S("女") : S("男");
    const QString male = ownCard && !rural ? insurerMaleCode : hospitalMaleCode;
    return code.trimmed() == male.trimmed() ? S("男") : S("女");
}

bool InsuredFieldsLocked(qint64 insuranceFeeClassNo, const QString& setting, const QString& ruralFlag)
{
    if (insuranceFeeClassNo != 3)
        return false;
    const QString s = setting.trimmed();
    const bool rural = ruralFlag.trimmed() == u"1";
    // Example: with the rural flag "1", "M" locks and "P" does not; with any other flag it is the
    // reverse. A blank or unknown setting locks nothing.
    return s == u"N" || (s == u"P" && !rural) || (s == u"M" && rural);
}

// An empty result means the link was stored. The three checks on the arguments come first and need
// no database; the two queries then look for a link that is still current, once from each side.
std::optional<QString> LinkSelfPayAccount(db::Connection& db, qint64 patientId, qint64 linkedId, const QString& linkedFeeClass)
{
    if (linkedId == 0)
        return S("没有有效的自费账户，请重新读卡!");
    if (linkedId == patientId)
        return S("不能将相同的两个账户进行对应，请重新读卡!");
    if (linkedFeeClass.trimmed() != u"1")
        return S("只能对应自费账户，请重新读卡!");
    // One server time serves both queries and the insert, so a link is tested and dated by the
    // same clock reading.
    const QDateTime now = db.serverNow();
    const QString day = now.toString(S("yyyyMMdd")), at = now.toString(S("yyyyMMddHH:mm:ss"));
    // Dates are compared as yyyyMMdd text, which sorts in time order, then again with the time
    // appended, as in 2024050109:30:00. Both ends count as inside the period.
    const QString current = S(" and :day >= b.QYRQ00 and :at >= b.QYRQ00 || b.QYSJ00 and b.TZRQ00 >= :day and b.TZRQ00 || b.TZSJ00 >= :at");
    // Looks from the patient's side: he may have one current link at most.
    if (!db.query(S("Select a.brid00 from BM_BRXXB0 a, BM_BRXTB0 b WHERE a.BRID00 = :BRID00 and a.BRID00 = b.BRID00 ") + current,
                  {{S("BRID00"), patientId}, {S("day"), day}, {S("at"), at}})
             .empty())
        return S("自费账户已经对应,不能对应多个自费账户!");
    // Looks from the self-pay side, through ZFBRID: the account may not already serve a patient.
    if (!db.query(S("Select a.brid00 from BM_BRXXB0 a, BM_BRXTB0 b WHERE a.BRID00 = :BRID00 and a.BRID00 = b.ZFBRID ") + current,
                  {{S("BRID00"), linkedId}, {S("day"), day}, {S("at"), at}})
             .empty())
        return S("一个自费帐户只能被对应一次，不能被多个帐户对应!");
    try {
        db::SaveScope save(db);
        // The end date 99991231 keeps the link open. It starts at the moment the checks used, so
        // the same period test finds it from then on.
        db.exec(S("insert into BM_BRXTB0 (BRID00, ZFBRID, QYRQ00, QYSJ00, TZRQ00, TZSJ00) VALUES (:brid, :zf, :day, :time, '99991231', "
                  "'23:59:59')"),
                {{S("brid"), patientId}, {S("zf"), linkedId}, {S("day"), day}, {S("time"), now.toString(S("HH:mm:ss"))}});
        save.commit();
    } catch (const std::exception&) {
        // Only failures of the save scope, the insert or the commit end here. An exception from
        // the queries above passes on to the caller.
        return S("自费账户对应失败，请将情况反馈给管理员！");
    }
    return std::nullopt;
}

PatientSaveOutcome SavePatientRecord(db::Connection& db, Ask& ask, PatientEditForm f, qint64 insuranceFeeClassNo,
                                     const QString& loadedName, const QString& replyName, qint64 operatorId,
                                     const QString& operatorName, bool blacklistInUse, const PatientSaveHooks& hooks)
{
    PatientSaveOutcome out;
    // These are changes to the local copy, so the caller's form keeps its blanks even when the
    // save goes through.
    f.insCardNo = zeroIfBlank(f.insCardNo);
    f.insPersonId = zeroIfBlank(f.insPersonId);
    f.centre = zeroIfBlank(f.centre);
    if (f.certKind.trimmed().isEmpty())
        f.certKind = S("身份证");
    if (f.visitKind.trimmed() != u"初诊" && f.visitKind.trimmed() != u"复诊") {
        out.caption = S("提示");
        out.message = S("您所选择的初复诊不是有效的名称,请重新输入!");
        out.focus = S("edBRLX00");
        ask.tell(out.caption, out.message);
        return out;
    }
    // The names are compared only when both are known. A yes puts the name from the insurance
    // reply into the record, over whatever the form holds; a no ends the save with nothing
    // written.
    if (insuranceFeeClassNo == 3 && !replyName.trimmed().isEmpty() && !loadedName.trimmed().isEmpty() &&
        replyName.trimmed() != loadedName.trimmed()) {
        if (!ask.yes(S("确认"), S("该病人原姓名 \"") + loadedName.trimmed() + S("\" 与此医保卡姓名\"") + replyName.trimmed() +
                                  S("\"不符,是否继续?如果继续,系统将变更患者姓名!")))
            return out;
        f.name = replyName.trimmed();
    }
    QString classCode;
    // With centre "0" the class code stays empty and goes to the procedure that way. A named
    // centre must exist, since its code is taken from the table.
    if (f.centre != u"0") {
        const db::ResultSet centre =
            db.query(S("  select  *  from  ic_ybbrlb  where  YBMC00 = :lvYBMC00"), {{S("lvYBMC00"), f.centre.trimmed()}});
        if (centre.empty()) {
            out.caption = S("信息提示");
            out.message = S("病人的医保中心的名称不存在!");
            ask.tell(out.caption, out.message);
            return out;
        }
        classCode = centre.first().str(u"YBLB00").trimmed();
    }
    f.publicNo = zeroIfBlank(f.publicNo);
    // The auditor is asked before the inpatient question and before any write; a refusal ends the
    // save without a message from here.
    if (!hooks.checkAuditor())
        return out;
    // A stay without a discharge date CYRQ00 counts as current. The answer is used twice: for the
    // question below and, after the commit, to decide on the citizen data.
    const bool inHospital =
        db.queryValue(S("select count(*) from ZY_BRXXB0 where BRID00 = :brid and CYRQ00 is null"), {{S("brid"), f.patientId}}).toInt() > 0;
    if (inHospital &&
        !ask.yes(S("提示"), S("所修改的门诊病人存在当前在院的住院信息，请问是否要继续修改病人的门诊相关信息？点击是进行修改，点击否不进行操作！"),
                 Answer::No))
        return out;
    {
        // The enclosing block ends the save scope before the citizen data goes out.
        db::SaveScope save(db);
        db::StoredProc p(db, S("SP_SF_BRXXB0_EDIT00"));
        const std::pair<const char*, QString> values[] = {
            {"AS_MRN000", f.mrn},          {"AS_BRBLH0", f.recordNo},        {"AS_BRGFZH", f.publicNo},
            {"AS_BRXM00", f.name.trimmed()}, {"AS_BRXB00", f.sex},           {"AS_BRXX00", f.blood},
            {"AS_BRCSRQ", f.birthDate.toString(S("yyyyMMdd"))},              {"AS_BRHYZK", f.marital},
            {"AS_BRZY00", f.occupation},   {"AS_BRMZ00", f.nation},          {"AS_BRGJ00", f.nationality},
            {"AS_BRZJLX", f.certKind},     {"AS_BRZJBH", f.certNo},          {"AS_FBMC00", f.feeClass},
            {"AS_BRDYFW", f.region},       {"AS_BRDH00", f.phone},           {"AS_BRJTDZ", f.address},
            {"AS_BRYB00", f.postCode},     {"AD_TYDWID", f.unitId.trimmed()}, {"AS_TYDWMC", f.unitName},
            {"AS_BRLXGX", f.contactRelation}, {"AS_BRLXXM", f.contactName},  {"AS_BRLXDZ", f.contactAddress},
            {"AS_BRLXDH", f.contactPhone}, {"AS_BRZTQK", f.workState},       {"AS_BRJKQK", f.health},
            // the operator's name goes with his number
            {"AS_CZYXM0", operatorName},   {"AS_BRLX00", f.visitKind},       {"AS_YBICKH", f.insCardNo},
            {"AS_YBID00", f.insPersonId},  {"AS_YBLB00", classCode},         {"AS_SFMZ00", S("Y")},
            {"AD_SFYD00", f.privileged ? S("1") : S("0")},                   {"AS_SFYXJB", f.priority ? S("1") : S("0")},
            {"AS_BRSZSF", f.province.trimmed()}, {"AS_BRSZS0", f.city.trimmed()}, {"AS_BRSZZ0", f.town.trimmed()},
            {"AS_BRSZC0", f.village.trimmed()}, {"AS_TSSXMC", f.specialCategory.trimmed()},
            {"as_SFSY00", f.maternity ? S("1") : S("0")},                    {"as_JG0000", f.nativePlace.trimmed()}};
        p.set(S("AD_BRID00"), f.patientId);
        p.set(S("AD_CZY000"), operatorId);
        for (const auto& [name, value] : values)
            p.set(QString::fromLatin1(name), value);
        p.execProc();
        // The procedure reports a refusal as text, not as an exception. Returning here skips the
        // commit, and no box has been shown yet: the caller has the caption, message and detail to
        // show.
        if (!p.str(S("AS_YHMSG0")).trimmed().isEmpty()) {
            out.caption = S("操作失败");
            out.message = p.str(S("AS_YHMSG0"));
            out.detail = p.str(S("AS_SYSMSG"));
            return out;
        }
        // The photo of this editor's identity-card read, stored when the patient has none yet.
        if (!f.photo.isEmpty() &&
            db.query(S(" select JLID00 from BM_BRZPXX where brid00 = :brid00"), {{S("brid00"), f.patientId}}).empty())
            db.exec(S("insert into BM_BRZPXX (brid00, ephoto, JLID00) values (:brid00, :ephoto, :id)"),
                    {{S("brid00"), f.patientId}, {S("ephoto"), QString::fromLatin1(f.photo.toBase64())},
                     {S("id"), db.nextValue(S("SQ_BM_BRZPXX_JLID00"))}});
        // An unticked patient is passed on as well, with "0", so the call does not depend on the
        // tick.
        if (blacklistInUse)
            common::WriteBlacklistEntry(db, QString::number(f.patientId), f.name.trimmed(), f.sex.trimmed(),
                                        f.blacklisted ? S("1") : S("0"));
        save.commit();
    }
    // The upload follows the commit, so it only concerns a record already stored. It is skipped
    // for inpatients and for patients without a card in state '1'.
    if (!inHospital) {
        const db::ResultSet card = db.query(S("select ICKH00 from IC_YHXX00 where BRID00 = :BRID00 and ZT0000 = '1'"),
                                            {{S("BRID00"), f.patientId}});
        if (!card.empty())
            hooks.submitCitizenInfo(card.first().str(u"ICKH00"));
    }
    out.saved = true;
    return out;
}

} // namespace his::cards
