/*
 * Changes or cancels a saved registration, builds the list it is chosen from, and carries out the
 * insurer's reversal and the bank card refunds that a cancellation brings. A RegistrationChange is
 * given its mode, patient and entry values; RegistrationNumberChanged and Show then work out what
 * was paid, and Save checks, calls the insurer, writes locally and words the cash prompt. Calls to
 * the insurer and the card terminal cannot be undone by a database rollback, so a mark is
 * committed before each one, in SF_GHCXBJ and SF_GHYHKTK. The two FinishPending functions read
 * those marks to complete or report what an earlier run left behind.
 */
#include "RegistrationChange.h"
#include "SaveRun.h"

#include "platform/core/Text.h"
#include "platform/db/StoredProc.h"
#include "server/tables/Registrations.h"
#include "interfaces/engine/InsuranceCall.h"
#include "settle/engine/PosPanel.h"

namespace his::registration {

namespace {

// Record numbers are compared as 30-character keys, registration numbers as 12.
QString changeListKey(const QString& typed, int width) { return typed.trimmed().leftJustified(width, QLatin1Char(' ')); }

// Accepts one or two ASCII digits, so 0 to 99. QChar::isDigit is also true for digits of other
// scripts, hence the second test on the code.
bool validityDigitsOnly(const QString& text)
{
    if (text.isEmpty() || text.size() > 2)
        return false;
    for (const QChar c : text)
        if (!c.isDigit() || c.unicode() > 0x7f)
            return false;
    return true;
}

} // namespace

// Goes from the registration number to its visits, from those to their settlements, and from those
// to the payment documents with ZFFS00 = 1. Save calls it before and after a cancellation and
// takes the difference as the cash to hand back.
Money registrationCashPaid(db::Connection& db, const QString& regNo)
{
    // A payment document split by the payment-modes dialog counts its cash rows; any other its amount.
    const db::Row r =
        db.query(S("SELECT COALESCE(SUM(CASE WHEN EXISTS (SELECT 1 FROM SF_BRZFMX m WHERE m.DJH000 = j.DJH000) THEN "
                   "(SELECT COALESCE(SUM(m.ZFJE00), 0) FROM SF_BRZFMX m WHERE m.DJH000 = j.DJH000 AND TRIM(m.ZFFSMC) = '现金') "
                   "ELSE COALESCE(j.JFJE00, 0) END), 0) AS XJ FROM SF_BRJFB0 j WHERE j.ZFFS00 = 1 AND j.JZDH00 IN (SELECT s.JZDH00 "
                   "FROM SF_JZB000 s WHERE s.MZID00 IN (SELECT GHID00 FROM SF_BRXXB0 WHERE GHH000 = :no))"),
                 {{S("no"), regNo}})
            .first();
    return r.money(u"XJ");
}

// Adds up the bank card rows by reference number and keeps only sums above zero, so a card payment
// already offset by a negative row is left out. A payment of 50.00 with a row of -20.00 under the
// same reference gives one part of 30.00.
std::vector<RegistrationCardPart> registrationCardParts(db::Connection& db, const QString& regNo)
{
    std::vector<RegistrationCardPart> parts;
    for (const db::Row& r : db.query(S("SELECT m.YHKH00, SUM(m.ZFJE00) AS JE FROM SF_BRZFMX m JOIN SF_BRJFB0 j ON j.DJH000 = m.DJH000 "
                                       "WHERE TRIM(m.ZFFSMC) = '银行卡' AND j.JZDH00 IN (SELECT s.JZDH00 FROM SF_JZB000 s WHERE s.MZID00 IN "
                                       "(SELECT GHID00 FROM SF_BRXXB0 WHERE GHH000 = :no)) GROUP BY m.YHKH00 ORDER BY m.YHKH00"),
                                     {{S("no"), regNo}}))
        if (r.money(u"JE") > Money())
            parts.push_back({r.str(u"YHKH00").trimmed(), r.money(u"JE")});
    return parts;
}

namespace {

// The states used here: '0' still to be sent, '2' sent with no result recorded yet, '1' paid back,
// '3' sent but with no journal entry found, left to the clerk. This writes inside the caller's
// save and commits nothing.
void markCardRefund(db::Connection& db, const QString& regNo, const QString& reference, const char* state)
{
    db.exec(S("UPDATE SF_GHYHKTK SET ZT0000 = :zt WHERE GHH000 = :no AND XTCKH0 = :ck"),
            {{S("zt"), S(state)}, {S("no"), regNo}, {S("ck"), reference}});
}

// The state change is committed by itself, so it holds even if the step that follows fails or the
// program stops.
void markCardRefundAlone(db::Connection& db, const QString& regNo, const QString& reference, const char* state)
{
    db::SaveScope s(db);
    markCardRefund(db, regNo, reference, state);
    s.commit();
}

QString cardRefundHead(const db::Row& mark)
{
    return S("挂号号 ") + mark.str(u"GHH000").trimmed() + S(": 银行卡(参考号") + mark.str(u"XTCKH0").trimmed() + S(")退款") +
           mark.money(u"TKJE00").toString(2) + S("元");
}

} // namespace

// Works through the marks in state '0', for one registration or, with a blank number, for all of
// them. The returned lines name the refunds that did not go through; an empty list means that
// every one was paid back or that there were none.
QStringList SendRegistrationCardRefunds(db::Connection& db, Ask& ask, const session::Operator& op, const QString& cashDesk,
                                        const QString& regNo)
{
    QStringList left;
    QString sql = S("SELECT GHH000, XTCKH0, BRID00, TKJE00 FROM SF_GHYHKTK WHERE ZT0000 = '0'");
    db::Params p;
    if (!regNo.isEmpty()) {
        sql += S(" AND GHH000 = :no");
        p.push_back({S("no"), regNo});
    }
    for (const db::Row& mark : db.query(sql + S(" ORDER BY GHH000, XTCKH0"), p)) {
        const QString no = mark.str(u"GHH000").trimmed();
        const QString reference = mark.str(u"XTCKH0").trimmed();
        const qint64 patient = mark.integer(u"BRID00");
        // The refund has to name the card sale it belongs to, so that sale is looked up by patient
        // and reference; with several matches the first in descending XTGZH0 is taken.
        const db::ResultSet sale =
            db.query(S("SELECT MISLSH, JYRQ00, BRXM00 FROM VW_SF_POSLSZ WHERE BRID00 = :brid AND XTCKH0 = :ck AND JYLX00 = '00' "
                       "ORDER BY XTGZH0 DESC"),
                     {{S("brid"), patient}, {S("ck"), reference}});
        const std::optional<QString> digits = interfaces::FormatPosAmount(mark.money(u"TKJE00").toString(2), 12);
        if (sale.empty() || !digits) {
            // The mark stays at '0' here, since nothing was sent; the refund is tried and reported
            // again at the next call.
            left << cardRefundHead(mark) + S("未能发送:找不到该笔刷卡交易,请在POS机上退款!");
            continue;
        }
        // Marked sent before the terminal is called: a run stopped during the call never sends it again.
        markCardRefundAlone(db, no, reference, "2");
        settle::PosPanel pos(db, op);
        pos.setPatient(patient, sale.first().str(u"BRXM00"));
        pos.setCashDesk(cashDesk);
        settle::PosEntry entry;
        entry.amount = *digits;
        entry.misSerialNo = sale.first().str(u"MISLSH").trimmed();
        entry.origSerialNo = sale.first().str(u"JYRQ00").trimmed();
        entry.referenceNo = reference;
        bool paidBack = false;
        {
            db::SaveScope save(db);
            // The callback sets the mark to '1' within the same save as the terminal run, so the
            // paid-back state and whatever that run writes through the save are committed
            // together.
            const settle::PosOutcome out = pos.RunPosTransaction(ask, save, S("02"), entry, [&](Money, const interfaces::PosReply&) {
                markCardRefund(db, no, reference, "1");
                paidBack = true;
            });
            // Both conditions are needed: the callback may have run and the save still have been
            // rolled back, and then the '1' is gone with it.
            if (paidBack && !out.saveRolledBack)
                save.commit();
            else
                paidBack = false;
        }
        if (paidBack)
            continue;
        // The bank refused (or the library is missing): nothing was paid back; it may be sent again.
        markCardRefundAlone(db, no, reference, "0");
        left << cardRefundHead(mark) + S("未成功,请稍后重新退号完成银行卡退款或在POS机上退款!");
    }
    return left;
}

// Marks in state '2' are settled first, because sending the '0' marks below puts each of those
// through state '2' as well. The returned lines tell the clerk what became of every refund that
// was still open.
QStringList FinishPendingCardRefunds(db::Connection& db, Ask& ask, const session::Operator& op, const QString& cashDesk)
{
    QStringList found;
    for (const db::Row& mark : db.query(S("SELECT GHH000, XTCKH0, BRID00, TKJE00 FROM SF_GHYHKTK WHERE ZT0000 = '2' ORDER BY GHH000, XTCKH0"))) {
        const QString no = mark.str(u"GHH000").trimmed();
        const QString reference = mark.str(u"XTCKH0").trimmed();
        // A refund entry (JYLX00 '02') in the terminal journal is the proof that the bank paid.
        // The journal's SKCKH0 is compared with the first 12 characters of the reference only.
        const bool journalled = db.queryValue(S("SELECT COUNT(*) FROM VW_SF_POSLSZ WHERE BRID00 = :brid AND SKCKH0 = :ck AND JYLX00 = '02'"),
                                              {{S("brid"), mark.integer(u"BRID00")}, {S("ck"), reference.left(12)}})
                                   .toInt() > 0;
        // Without a journal entry the outcome is unknown, so the mark becomes '3', which neither
        // this function nor the sending one picks up again. That way a refund the bank may have
        // made is not sent twice.
        markCardRefundAlone(db, no, reference, journalled ? "1" : "3");
        found << cardRefundHead(mark) +
                     (journalled ? S("已由银行退回。") : S("已发往POS机但没有得到应答,请在POS机上查询该笔退款,未退的请在POS机上退款!"));
    }
    // Counted beforehand because an empty result from the sending function could also mean that
    // there was nothing to send, and then no message should appear.
    const int toSend = db.queryValue(S("SELECT COUNT(*) FROM SF_GHYHKTK WHERE ZT0000 = '0'")).toInt();
    if (toSend > 0) {
        const QStringList left = SendRegistrationCardRefunds(db, ask, op, cashDesk);
        found << S("上次退号未完成的银行卡退款已重新发送,") + (left.isEmpty() ? S("全部退回。") : S("其中:")) << left;
    }
    return found;
}

// Builds the statement and its parameters side by side: a criterion left blank adds neither a
// condition nor a value. What the clerk typed is bound and does not enter the statement text. Both
// ends of the date range are included.
std::pair<QString, db::Params> registrationListQuery(const RegistrationListCriteria& c)
{
    // LBBH00: the payment class the registration was saved with (1 the deposit account, 0 cash).
    QString sql = S(" select v.* from  VW_SF_BRGH00 v  where  SFYY00 = 'N' and  GHRQ00 >= :lvGHRQ00 and  GHRQ00 <= :lvGHRQ01");
    db::Params p{{S("lvGHRQ00"), c.from.toString(S("yyyyMMdd"))}, {S("lvGHRQ01"), c.to.toString(S("yyyyMMdd"))}};
    if (!c.cardNo.trimmed().isEmpty()) {
        sql += S("  and  BRID00 in ( select BRID00 from ic_yhxx00 where ICKH00 = :lvICKH00 and ZT0000 = '1' ) ");
        p.push_back({S("lvICKH00"), c.cardNo.trimmed()});
    }
    // RTRIM on both sides makes the padding irrelevant, so a number matches whether the table
    // keeps it padded to full width or not.
    if (!c.recordNo.trimmed().isEmpty()) {
        sql += S("  and  RTRIM(BRBLH0) = RTRIM(:lvBRBLH0)");
        p.push_back({S("lvBRBLH0"), changeListKey(c.recordNo, 30)});
    }
    if (!c.regNo.trimmed().isEmpty()) {
        sql += S("  and  RTRIM(GHH000) = RTRIM(:lvGHH000)");
        p.push_back({S("lvGHH000"), changeListKey(c.regNo, 12)});
    }
    if (!c.name.trimmed().isEmpty()) {
        sql += S("  and  XM0000 = :lvXM0000");
        p.push_back({S("lvXM0000"), c.name.trimmed()});
    }
    if (!c.sex.trimmed().isEmpty()) {
        sql += S("  and  XB0000 = :lvXB0000");
        p.push_back({S("lvXB0000"), c.sex.trimmed()});
    }
    sql += S(" and  ") + tables::Registrations::notCancelled() + S(" ORDER BY GHRQ00, GHSJ00, GHH000");
    return {sql, p};
}

// The first rule that applies decides, and nullopt means the row may be used. The card rule holds
// in every mode; the insurance and operator rules hold for a change only, so a cancellation passes
// them.
std::optional<ListRefusal> listChoiceRefusal(const QString& mode, qint64 paymentClass, const QString& insuranceRegNo,
                                             qint64 registeredBy, const QString& cardBox, const QString& validCard,
                                             qint64 operatorId, bool onlyRegisteringOperator)
{
    // A registration not paid in cash needs the patient's card: the number in the box must equal
    // the card last accepted as valid, apart from outer blanks.
    if (paymentClass != 0 && cardBox.trimmed() != validCard.trimmed())
        return ListRefusal{S("提示"), S("请先读卡后,再进行本操作!"), true};
    if (mode != ChangeMode)
        return std::nullopt;
    const QString ins = insuranceRegNo.trimmed();
    // An insurer's registration number that is neither blank nor "0" marks an insured
    // registration. Paid in cash, it may not be changed in place; it has to be cancelled and
    // registered anew.
    if (!ins.isEmpty() && ins != u"0" && paymentClass == 0)
        return ListRefusal{S("程序入口不对"),
                           S("您所选择的病人是是现金医保病人，不能直接修改医保病人的挂号信息,请先退号后再重新挂号！")};
    if (onlyRegisteringOperator && registeredBy != operatorId)
        return ListRefusal{S("程序入口不对"), S("挂号修改只能由原操作员进行修改!您只能将该病人退号后,再进行重新挂号！")};
    return std::nullopt;
}

// Bad input and a failed update both come back as false with a text to show; no exception from the
// update leaves this function.
DaysOutcome SaveValidityDays(db::Connection& db, qint64 regId, const QString& typed)
{
    // "1.5" or "." would have been stored as 0 days and reported as done.
    if (!validityDigitsOnly(typed.trimmed()))
        return {false, S("有效天数只能输入整数,请重新输入!")};
    try {
        runUpdate(db, S("update sf_brxxb0 set ghyxts = :days where ghid00 = :ghid"),
                  {{S("days"), typed.trimmed().toInt()}, {S("ghid"), regId}});
    } catch (const std::exception&) {
        return {false, S("  修改不成功!")};
    }
    return {true, S("  修改成功!")};
}

// Offers all classes unless the department has KSGHDY '1'; then only the classes linked to it in
// BM_KSGHDY are offered. A blank or unreadable department number is looked up as 0.
QStringList changeClassNames(db::Connection& db, const QString& deptNo)
{
    const db::ResultSet dept =
        db.query(S("select KSGHDY from vw_sf_mzghks where BMBH00 = :ks"), {{S("ks"), deptNo.trimmed().toLongLong()}});
    QString sql = S("select LBMC00 from VW_BM_GHLBB0");
    db::Params p;
    if (!dept.empty() && dept.first().str(u"KSGHDY").trimmed() == u"1") {
        sql += S(" WHERE LBBH00 IN (SELECT LBBH00 FROM BM_KSGHDY WHERE BMBH00 = :ks)");
        p.push_back({S("ks"), deptNo.trimmed().toLongLong()});
    }
    QStringList names;
    for (const db::Row& r : db.query(sql + S(" ORDER BY XSXH00"), p))
        names << r.str(u"LBMC00");
    return names;
}

// State '0' is a card still in stock; a card in any other state, or an unknown number, gives
// false.
bool BlankCardInStock(db::Connection& db, const QString& cardNo)
{
    return !db.query(S(" select ICKH00 from ic_yhxx00 where ickh00 = :no and zt0000 = '0'"), {{S("no"), cardNo.trimmed()}}).empty();
}

// An empty table still yields one choice, the same "普通" that Save fills in for a blank priority.
QStringList priorityNames(db::Connection& db)
{
    QStringList names;
    for (const db::Row& r : db.query(S(" select HZLBMC from BM_HZLB00 ORDER BY HZLB00")))
        names << r.str(u"HZLBMC");
    if (names.isEmpty())
        names << S("普通");
    return names;
}

RegistrationChange::RegistrationChange(db::Connection& db, Ask& ask, const RegistrationSettings& settings)
    : m_db(db)
    , m_ask(ask)
    , m_settings(settings)
{
}

// Call this before changing entry.sendReversal, because it resets that choice: on for a
// cancellation, off otherwise. OperationFlag goes to the save procedure as "0" for a cancellation
// and "1" for a change.
void RegistrationChange::SetMode(const QString& mode)
{
    Mode = mode;
    entry.sendReversal = mode == CancelMode;
    OperationFlag = mode == CancelMode ? S("0") : S("1");
}

// The insurance class and the extra amount are reset first, so those of the patient before do not
// carry over. LoadCardFee and RecomputeFees depend on HasCardRecord, which is set here, so this
// has to run before them.
void RegistrationChange::LoadPatient(qint64 id)
{
    PatientId = id;
    InsuranceClass = S("0");
    ExtraPaid = Money();
    const db::ResultSet p = m_db.query(S("  select  *  from  bm_brxxb0   where  BRID00=:lvBRID00 "), {{S("lvBRID00"), id}});
    if (!p.empty()) {
        InsuranceClass = p.first().str(u"YBLB00").trimmed();
        FeeClassId = p.first().integer(u"FBBH00");
        InsuranceCardNo = p.first().str(u"YBKH00").trimmed();
        InsurancePersonId = p.first().str(u"YBID00").trimmed();
        const db::ResultSet rural = m_db.query(S("select SFXNH0 from ic_ybbrlb where YBLB00 = :yblb and FBBH00 = :fb"),
                                               {{S("yblb"), InsuranceClass}, {S("fb"), FeeClassId}});
        RuralCoopFlag = rural.empty() ? QString() : rural.first().str(u"SFXNH0").trimmed();
    }
    // The card count is queried only where the site issues cards with the registration; elsewhere
    // the flag is false at once, and no card fee is loaded or added.
    HasCardRecord = m_settings.cardWithRegistration &&
                    m_db.queryValue(S(" select  count(*) NUM  from  IC_YHXX00  where  BRID00 =:lvBRID00 "), {{S("lvBRID00"), id}}).toInt() > 0;
}

// Sums the settlements of the registration number now in the entry, so that number must be filled
// in first. Save calls it again after a change to see how far the sum has moved.
void RegistrationChange::RegistrationNumberChanged()
{
    SettledCash = m_db.query(S(" select  COALESCE(sum(ZFJE00), 0) AS JE0000  from  sf_jzb000  where  mzid00 in (select GHID00  from  "
                               "sf_brxxb0 where GHH000 = :no ) "),
                             {{S("no"), entry.regNo.trimmed()}})
                      .first()
                      .money(u"JE0000");
}

// Works out what the patient paid beyond the plain registration fee. With 15.00 paid and a
// computed fee of 12.00, ExtraPaid becomes 3.00, and the next RecomputeFees adds that to the
// surcharge. ExtraPaid has to be zero during the computation here, or an earlier surplus would
// count as part of the fee.
void RegistrationChange::Show()
{
    ExtraPaid = Money();
    NumberTableId = 0;
    SlipType = m_settings.regSlipType;
    const QString no = entry.regNo.trimmed();
    // Bills with a reversing document (CXDJH0) are left out. COALESCE turns the sums of a
    // registration without bills into 0, so the single row can be read without a check.
    const db::Row bills = m_db.query(S(" select  COALESCE(sum(HJJE00), 0) ZFJE00, COALESCE(min(DJH000), 0) DJH000  from  sf_brfy00  "
                                       "where COALESCE(CXDJH0, 0) = 0 and  MZH000 = :no"),
                                     {{S("no"), no}})
                              .first();
    const Money orders = m_db.query(S("select COALESCE(sum(ZJE000), 0) ZFJE00 from yj_yw0000 where ZYHGHH = :no and "
                                      "(FJDJBZ = '3' or FJDJBZ = '4')"),
                                    {{S("no"), no}})
                             .first()
                             .money(u"ZFJE00");
    PaidAtRegistration = bills.money(u"ZFJE00") + orders;
    // The record-book tick is not stored as such; it is read off the bill, by whether the
    // record-book item is among its lines. It must be set before RecomputeFees, which prices it.
    entry.recordBook = m_db.queryValue(S(" select  count(*) NUM  from  sf_fymx00  where xmbh00 = (SELECT CAST(VALUE0 AS BIGINT) from "
                                         "XT_XTCS00 where name00 = 'SF_BLGBFSFXMBH') and DJH000 = :djh"),
                                       {{S("djh"), bills.integer(u"DJH000")}})
                           .toInt() > 0;
    RecomputeFees();
    // This may be negative when less was paid than the fee now comes to; RecomputeFees then
    // ignores it, as it adds only amounts above zero.
    ExtraPaid = PaidAtRegistration - total();
}

// Starts from an empty PageFee, so parts whose inputs are blank come out as zero and not as the
// amounts of an earlier choice. The surplus and the card fee are added afterwards, because
// RecomputeFee knows nothing of them.
void RegistrationChange::RecomputeFees()
{
    FeeInput in;
    in.className = entry.className;
    in.departmentNo = entry.deptNo;
    in.visitKind = entry.visitKind;
    in.preferential = entry.preferential == u"是";
    in.recordBook = entry.recordBook;
    fee = RecomputeFee(m_db, m_settings, in, PageFee{});
    // What the registration was charged beyond its fee (orders charged with it) stays charged.
    if (ExtraPaid > Money())
        fee.surcharge += ExtraPaid;
    if (entry.replacementCard && HasCardRecord)
        fee.classFee += CardFee;
}

// Both card values are cleared first, so without a card record or a configured item the fee is
// zero and the item number 0.
void RegistrationChange::LoadCardFee()
{
    CardFee = Money();
    CardFeeItemId = 0;
    if (!HasCardRecord)
        return;
    const db::ResultSet item = m_db.query(S("select SFJE00, SFXMID from bm_yysfxm where CAST(sfxmid AS TEXT) in (select TRIM(value0) "
                                            "from xt_xtcs00 where name00 = 'IC_SFDM')"));
    if (item.empty())
        return;
    CardFee = item.first().money(u"SFJE00");
    CardFeeItemId = item.first().integer(u"SFXMID");
}

// The texts are not trimmed, so a single blank counts as filled in. The doctor is not among the
// required fields; a registration may be for the department alone.
bool RegistrationChange::okEnabled() const
{
    for (const QString* s : {&entry.recordNo, &entry.name, &entry.sex, &entry.feeClass, &entry.visitKind, &entry.className,
                             &entry.deptName})
        if (s->isEmpty())
            return false;
    return true;
}

// Records the refusal, shows it and returns false, so a check in Save can end with "return
// refuse(...)". The focus argument names the field to go back to and may be left out.
bool RegistrationChange::refuse(const QString& caption, const QString& text, const QString& focus)
{
    lastRefusal = Refusal{caption, text, focus, {}};
    m_ask.message(caption, text, Icon::Warning);
    return false;
}

slips::RegistrationSlipValues RegistrationChange::ChangeSlipValues(const QString& operatorName, const QDate& today) const
{
    slips::RegistrationSlipValues v;
    v.gRegSlipSerialNo = entry.slipNo;
    v.gRegSlipRegNo = entry.regNo.trimmed();
    v.gRegSlipRecordNo = entry.recordNo;
    v.gRegSlipPatientName = entry.name;
    v.gRegSlipSex = entry.sex;
    // A full date such as "20040901" prints as "2004-09-01". Anything that is not a complete date,
    // such as a year and month alone, prints as it is stored.
    const QDate birth = QDate::fromString(entry.birthDate, S("yyyyMMdd"));
    v.gRegSlipBirthDate = birth.isValid() ? birth.toString(S("yyyy-MM-dd")) : entry.birthDate;
    v.gRegSlipRegTypeName = entry.className;
    v.gRegSlipDeptName = entry.deptName;
    v.gRegSlipDoctorName = entry.doctorName;
    v.gRegSlipDate = today.toString(S("yyyy-MM-dd"));
    v.gRegSlipOperator = operatorName;
    v.gRegSlipInsuranceNo = InsuranceCardNo;
    v.gRegSlipRemark = fee.surchargeText;
    v.gRegSlipFeeText2 = fee.classFee.toString(2) + S("元");
    v.gRegSlipFeeText = total().toString(2);
    return v;
}

// The insurer is called only when a cancellation has the sending choice on and a registration
// number from the insurer that is neither blank nor "0". The hospital id is compared as text: one
// starting with a digit sorts before "A" and qualifies, one starting with a letter does not.
bool RegistrationChange::reversalWanted() const
{
    const QString serial = InsuranceRegNo.trimmed();
    return (Mode == CancelMode || PaymentClass == 0) && !serial.isEmpty() && serial != u"0" && HospitalId < QStringLiteral("A") &&
           entry.sendReversal && Mode == CancelMode;
}

// Shown when the insurer has already confirmed and the local save then fails: the clerk should
// cancel again, and the mark prevents a second request.
QString RegistrationChange::reversalLeftText() const
{
    return S("医保挂号已冲销,本院退号未完成,请重新退号!(不会再次发送医保冲销)");
}

// Returns true once the insurer's reversal is certain, with its number in NewInsuranceRegNo and
// the insurer's amount in selfPaid; on false the caller's amount is unchanged. The mark goes from
// '0' (asked) to '1' (confirmed), and a '1' found at the start replaces the whole exchange.
bool RegistrationChange::reverseAtInsurer(Money& selfPaid)
{
    const QString no = entry.regNo.trimmed();
    const db::ResultSet mark = m_db.query(S("SELECT ZT0000, YBCXLS, YBGHFY FROM SF_GHCXBJ WHERE GHH000 = :no"), {{S("no"), no}});
    if (!mark.empty() && mark.first().str(u"ZT0000").trimmed() == u"1") {
        // The insurer confirmed this reversal before; the local save finishes it.
        NewInsuranceRegNo = mark.first().str(u"YBCXLS").trimmed();
        selfPaid = mark.first().money(u"YBGHFY");
        return true;
    }
    {
        // Any older unconfirmed mark is replaced, and the new one is committed before the request
        // goes out. If the program stops while waiting, the '0' mark remains and
        // FinishPendingReversals reports it.
        db::SaveScope s(m_db);
        m_db.exec(S("DELETE FROM SF_GHCXBJ WHERE GHH000 = :no"), {{S("no"), no}});
        m_db.exec(S("INSERT INTO SF_GHCXBJ (GHH000, ZT0000, YBGHH0) VALUES (:no, '0', :ghh)"),
                  {{S("no"), no}, {S("ghh"), InsuranceRegNo.trimmed()}});
        s.commit();
    }
    interfaces::InsuranceRequest request;
    request.cardNo = InsuranceCardNo;
    request.personId = InsurancePersonId;
    request.regSerialNo = InsuranceRegNo.trimmed();
    interfaces::InsuranceReply reply;
    // The checkup department has its own request name and timer and sends a blank rural flag; all
    // others use the outpatient request with the patient's flag.
    const bool checkup = entry.deptName.trimmed() == u"职工体检";
    const std::optional<bool> done =
        interfaces::ExchangeWithClient(m_ask, checkup ? S("体检挂号_冲销") : S("门诊挂号_冲销"), request, reply,
                                       checkup ? QString() : RuralCoopFlag, 0,
                                       checkup ? interfaces::SplashTimer::Timer_TJGHCX : interfaces::SplashTimer::Timer_GHCX,
                                       S("医保接口文件生成失败,医保操作失败!"), wait);
    // No result at all is treated like a refusal.
    if (!done.value_or(false)) {
        // Refused or not written: nothing was reversed and nothing is written.
        clearReversalMark();
        return false;
    }
    NewInsuranceRegNo = reply.regSerialNo.trimmed();
    selfPaid = interfaces::ReadReplyNumber(reply.regFee).amount;
    // The number and amount are kept with the confirmation, so a later attempt can finish the
    // local save with the same values and without the reply.
    db::SaveScope s(m_db);
    m_db.exec(S("UPDATE SF_GHCXBJ SET ZT0000 = '1', YBCXLS = :ls, YBGHFY = :fy WHERE GHH000 = :no"),
              {{S("ls"), NewInsuranceRegNo}, {S("fy"), selfPaid}, {S("no"), no}});
    s.commit();
    return true;
}

void RegistrationChange::clearReversalMark()
{
    db::SaveScope s(m_db);
    m_db.exec(S("DELETE FROM SF_GHCXBJ WHERE GHH000 = :no"), {{S("no"), entry.regNo.trimmed()}});
    s.commit();
}

// The statement must contain :no, which is bound to the entry's registration number. A grouped
// statement whose HAVING matches nothing returns no row, and that comes back as nullopt, not as 0.
std::optional<int> RegistrationChange::firstCount(const QString& sql)
{
    const db::ResultSet rows = m_db.query(sql, {{S("no"), entry.regNo.trimmed()}});
    if (rows.empty())
        return std::nullopt;
    return int(rows.first().at(0).toInt());
}

// The order matters: first the checks and questions, which write nothing, then the insurer, then
// the local save, then the card refunds, and the cash prompt last. False means the local save was
// not made; the reason is in lastRefusal unless the clerk declined a question or the insurer's
// step failed. True can still come with card refunds left open, which are shown as a warning.
bool RegistrationChange::Save(qint64 operatorId, const QString& operatorName, qint64 departmentId)
{
    lastRefusal.reset();
    cashPrompt.clear();
    if (entry.preferential.trimmed().isEmpty())
        entry.preferential = S("否");
    if (entry.priority.trimmed().isEmpty())
        entry.priority = S("普通");
    if (entry.visitKind != u"初诊" && entry.visitKind != u"复诊")
        return refuse(S("提示"), S("是否初诊只能填写初诊或复诊！"), S("edSFCZ00_2"));
    // A cancellation skips the card checks and the new fee, since it sets the total to zero.
    if (Mode != CancelMode) {
        if (entry.replacementCard && entry.replacementCardNo.trimmed().isEmpty())
            return refuse(S("卡号未输入"), S("您所输入的数据不完整,请输入卡号!"), S("edICKH00_2"));
        const auto param = [this](const char* name) {
            return m_db.queryValue(S("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 = :n"), {{S("n"), S(name)}}).toString().trimmed();
        };
        // A typed card number is refused only when both parameters are "N"; a card that was swiped
        // passes in any case.
        if (entry.replacementCard && !entry.cardSwiped && !entry.replacementCardNo.trimmed().isEmpty() && param("XT_SGLRKH") == u"N" &&
            param("SF_SFSYICK") == u"N")
            return refuse(S("非法卡号"), S("您所输入的卡号非法,系统要求从读卡器中读取!"), S("edICKH00_2"));
        RecomputeFees();
    }
    const Money newTotal = Mode == CancelMode ? Money() : total();
    // A registration that cost nothing may only become one that costs nothing.
    if (Mode != CancelMode && PaidAtRegistration.isZero() && !(SlipType == u"9" && FeeClassId == 9) && !newTotal.isZero())
        return refuse(S("非法操作"), S("非法操作:原挂号费用为零的,变动后的新挂号费只能也为零!\n\r请重新输入正确数据!"), S("edGHLBMC_2"));

    // These amounts have to be read before the save alters the rows behind them: SettledCash is
    // reloaded after a change, and the cash and card sums are offset by the cancellation.
    const Money oldCash = SettledCash;
    const Money cashBefore = registrationCashPaid(m_db, entry.regNo.trimmed());
    const std::vector<RegistrationCardPart> cardParts =
        Mode == CancelMode ? registrationCardParts(m_db, entry.regNo.trimmed()) : std::vector<RegistrationCardPart>{};
    // The visit's drugs and orders are checked, and the clerk asked, before anything is written.
    const auto drugs = firstCount(S("select count(1) from yf_mzcf00 a, yf_mzcfmx b where a.cflsh0 = b.cflsh0 and a.GHH000 = :no "
                                    "and ((b.ypzsl0 > 0 and a.cfzt00 not in ('0','3','4')) or (b.ypzsl0 < 0 and a.cfzt00 not in "
                                    "('3'))) group by b.ypnm00 having sum(b.ypzsl0) > 0"));
    // The quantities are added up per drug, and only a drug with something left over gives a row:
    // 3 dispensed and 3 returned make 0 and pass, 3 dispensed and 2 returned leave 1 and stop the
    // save. This check and the next one hold for a change as well as for a cancellation.
    if (drugs && *drugs > 0)
        return refuse(S("警告"), S("有处方未退药，不能退号!"));
    const auto orders = firstCount(S("select count(1) from yj_yw0000 where mzzybz = '0' and ZYHGHH = :no and ((sl0000 > 0 and "
                                     "xmzt00 not in ('0','1','6')) or (sl0000 < 0 and xmzt00 not in ('6'))) group by zlxmid "
                                     "having sum(sl0000) > 0"));
    if (orders && *orders > 0)
        return refuse(S("警告"), S("有医技单未冲，不能退号!"));
    // Voiding unbilled items is allowed when the parameter is blank or "Y"; any other value
    // refuses the save as soon as such items exist.
    const QString voidAllowed = m_db.queryValue(S("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 = 'SF_WJZCFSFYXTH'")).toString().trimmed();
    const bool mayVoid = voidAllowed.isEmpty() || voidAllowed == u"Y";
    const auto unbilledOrders = firstCount(S("select count(*) from yj_yw0000 where mzzybz = '0' and ZYHGHH = :no and sl0000 > 0 "
                                             "and xmzt00 in ('0','1')"));
    if (unbilledOrders && *unbilledOrders > 0) {
        if (!mayVoid)
            return refuse(S("提示"), S("参数[SF_WJZCFSFYXTH]未启用，含有未记帐的医技单无法退号!"));
        if (!m_ask.yes(S("作废确认"), S("该挂号含有未记帐的医技单，是否作废？")))
            return false;
    }
    const auto unbilledRx = firstCount(S("select count(*) from yf_mzcf00 where GHH000 = :no and cfzje0 > 0 and cfzt00 in ('0','4')"));
    if (unbilledRx && *unbilledRx > 0) {
        if (!mayVoid)
            return refuse(S("提示"), S("参数[SF_WJZCFSFYXTH]未启用，含有未记帐的处方单无法退号!"));
        if (!m_ask.yes(S("作废确认"), S("该挂号含有未记帐的处方单，是否作废？")))
            return false;
    }

    // The insurer's reversal comes before the local save, under a mark committed before the
    // request: only the reply's success counts, and a reversal the insurer confirmed is not sent again.
    NewInsuranceRegNo = S("0");
    // Without a reversal the self-paid amount is the new total, so zero for a cancellation; a
    // reversal replaces it with the insurer's amount.
    Money selfPaid = newTotal;
    const bool reversal = reversalWanted();
    if (reversal && !reverseAtInsurer(selfPaid))
        return false;
    {
        db::SaveScope save(m_db);
        if (HasCardRecord && entry.replacementCard)
            m_db.exec(S(" update  ic_yhxx00  set  SFDM00=:lvSFDM00,ICKJE0=:lvICKJE0  where ICKH00 = :card"),
                      {{S("lvSFDM00"), QString::number(CardFeeItemId)}, {S("lvICKJE0"), CardFee}, {S("card"), entry.replacementCardNo.trimmed()}});
        // Voids the unbilled orders and prescriptions counted above, under the same conditions.
        // The clerk has agreed to this by now, or there are none and the updates change nothing.
        const db::Params no{{S("no"), entry.regNo.trimmed()}};
        m_db.exec(S("Update yj_yw0000 set xmzt00 = '6' where ZYHGHH = :no and mzzybz = '0' and sl0000 > 0 and xmzt00 in ('0','1')"), no);
        m_db.exec(S("Update yf_mzcf00 set cfzt00 = '3' where GHH000 = :no and cfzje0 > 0 and cfzt00 in ('0','4')"), no);

        db::StoredProc p(m_db, S("SP_SF_BRGHXX_EDIT00"));
        p.set(S("AS_SFNLYD"), entry.preferential == u"是" ? S("Y") : S("N"));
        p.set(S("AS_HZLB00"), entry.priority.trimmed());
        p.set(S("AS_ICKH00"), entry.replacementCard && !entry.replacementCardNo.trimmed().isEmpty() ? entry.replacementCardNo : S("0"));
        p.set(S("AS_GHH000"), entry.regNo.trimmed());
        p.set(S("AS_YBGHH0"), InsuranceRegNo.trimmed());
        p.set(S("AS_BRBLH0"), entry.recordNo);
        p.set(S("AS_GHLBMC"), entry.className);
        p.set(S("AS_SFCZ00"), entry.visitKind == u"初诊" ? S("0") : S("1"));
        p.set(S("AS_XM0000"), entry.name);
        p.set(S("AS_XB0000"), entry.sex);
        p.set(S("AS_CSRQ00"), entry.birthDate);
        p.set(S("AS_FBMC00"), entry.feeClass);
        p.set(S("AD_GHY000"), operatorId);
        p.set(S("AS_GHYXM0"), operatorName);
        p.set(S("AD_CZYKS0"), departmentId);
        p.set(S("AD_GHKS00"), entry.deptNo.trimmed().toLongLong());
        // The doctor's number counts only together with a name, so a number left over beside a
        // cleared name is sent as 0.
        p.set(S("AD_JZYS00"), entry.doctorName.trimmed().isEmpty() ? 0 : entry.doctorNo.trimmed().toLongLong());
        p.set(S("AS_JZYSXM"), entry.doctorName.trimmed());
        p.set(S("AD_GHHBID"), NumberTableId);
        p.set(S("AS_YJJXH0"), entry.slipNo);
        p.set(S("AD_GHF000"), newTotal);
        p.set(S("AD_GRZHZF"), Money());
        p.set(S("AD_TCJJZF"), Money());
        p.set(S("AD_ZFJE00"), selfPaid);
        p.set(S("AS_ZPZH00"), InsuranceClass.trimmed());
        p.set(S("AS_CZBZ00"), OperationFlag);
        p.set(S("AS_SFSBLF"), entry.recordBook ? S("Y") : S("N"));
        p.execProc();
        // The procedure reports a failure through its message text. Returning here skips the
        // commit, so the voided orders and prescriptions and the card update are not kept either.
        if (!p.str(S("AS_YHMSG0")).trimmed().isEmpty()) {
            lastRefusal = Refusal{S("操作失败"), p.str(S("AS_YHMSG0")), {}, p.str(S("AS_SYSMSG"))};
            if (reversal)
                m_ask.tell(S("提示"), reversalLeftText());
            return false;
        }
        // This second procedure takes the document numbers that the first one returned, so it can
        // only run after it. Both are in the same save, and a failure here also gives up what the
        // first one did.
        if (reversal) {
            db::StoredProc y(m_db, S("SP_SF_BRGHXX_YBEDIT"));
            y.set(S("AS_GHH000"), entry.regNo.trimmed());
            y.set(S("AS_YBGHH0"), NewInsuranceRegNo);
            y.set(S("AD_ZFDJH0"), p.integer(S("AD_ZFDJH0")));
            y.set(S("AD_ZFJE00"), selfPaid);
            y.set(S("AD_TJDJH0"), p.integer(S("AD_TJDJH0")));
            y.set(S("AD_GRDJH0"), p.integer(S("AD_GRDJH0")));
            y.execProc();
            if (!y.str(S("AS_YHMSG0")).trimmed().isEmpty()) {
                lastRefusal = Refusal{S("操作失败"), y.str(S("AS_YHMSG0")), {}, y.str(S("AS_SYSMSG"))};
                m_ask.tell(S("提示"), reversalLeftText());
                return false;
            }
        }
        // The card parts are paid back at the terminal once the cancellation is committed; the
        // marks commit with it, so a stopped run leaves them to be sent.
        for (const RegistrationCardPart& part : cardParts)
            m_db.exec(S("INSERT INTO SF_GHYHKTK (GHH000, XTCKH0, BRID00, TKJE00, ZT0000) VALUES (:no, :ck, :brid, :je, '0')"),
                      {{S("no"), entry.regNo.trimmed()}, {S("ck"), part.reference}, {S("brid"), PatientId}, {S("je"), part.amount}});
        save.commit();
    }
    // The mark is removed only after the commit. If the program stops in between,
    // FinishPendingReversals finds no valid registration for the mark and clears it then.
    if (reversal)
        clearReversalMark();
    if (!cardParts.empty()) {
        // Only this registration's marks are sent. The cancellation is already committed, so a
        // refund that fails is shown to the clerk but does not undo it.
        const QStringList left =
            SendRegistrationCardRefunds(m_db, m_ask, session::Operator{operatorId, operatorName, departmentId, {}}, CashDesk,
                                        entry.regNo.trimmed());
        if (!left.isEmpty())
            m_ask.message(S("银行卡退款"), left.join(u'\n'), Icon::Warning);
    }
    // What the cashier gives back or collects: the cash part only; cards and the account were
    // paid back by their own rows.
    if (PaymentClass != 0)
        return true;
    if (Mode == CancelMode) {
        // The cash still counted after the cancellation is taken off the cash counted before:
        // 20.00 before and 0.00 after means 20.00 to hand back.
        const Money back = cashBefore - registrationCashPaid(m_db, entry.regNo.trimmed());
        cashPrompt = S("请退还病人的挂号现金支付金额:") + back.toString(2) + S("元");
        cashPromptCaption = S("提示");
        return true;
    }
    RegistrationNumberChanged();
    const Money diff = SettledCash - oldCash;
    // Differences below one cent give no prompt. Going from 12.00 to 15.00 asks the patient for
    // 3.00, and going from 15.00 to 12.00 returns 3.00.
    if (diff > *Money::parse(S("0.009"))) {
        cashPrompt = S("请向病人补收现金金额: ") + diff.toString(2) + S("元");
        cashPromptCaption = S("收款提示");
    } else if (-diff > *Money::parse(S("0.009"))) {
        cashPrompt = S("请退还病人现金金额: ") + (-diff).toString(2) + S("元");
        cashPromptCaption = S("退款提示");
    }
    return true;
}

// Takes up every reversal mark left by an earlier run and returns one line about each. A confirmed
// one has its local cancellation repeated; an unanswered one is only reported, because whether the
// insurer acted on it is not known.
QStringList FinishPendingReversals(db::Connection& db, Ask& ask, const RegistrationSettings& settings, const QString& hospitalId,
                                   qint64 operatorId, const QString& operatorName, qint64 departmentId)
{
    QStringList found;
    for (const db::Row& mark : db.query(S("SELECT GHH000, ZT0000 FROM SF_GHCXBJ ORDER BY GHH000"))) {
        const QString no = mark.str(u"GHH000").trimmed();
        const QString head = S("挂号号 ") + no + S(": ");
        const db::ResultSet reg = db.query(S("SELECT * FROM VW_SF_BRGH00 WHERE GHH000 = :no AND ") + tables::Registrations::notCancelled(),
                                           {{S("no"), no}});
        // No uncancelled registration is left under this number, so the local part was completed
        // and only the mark remained.
        if (reg.empty()) {
            db::SaveScope s(db);
            db.exec(S("DELETE FROM SF_GHCXBJ WHERE GHH000 = :no"), {{S("no"), no}});
            s.commit();
            found << head + S("退号已完成,医保冲销标记已清除。");
            continue;
        }
        // The mark is kept, so the same line appears at every call until the registration is
        // cancelled or a new attempt replaces the mark.
        if (mark.str(u"ZT0000").trimmed() != u"1") {
            found << head + S("医保冲销已发送但未收到医保结果,该挂号仍有效。请向医保核实后再退号!");
            continue;
        }
        const db::Row& r = reg.first();
        // A RegistrationChange is set up from the stored registration as the window would do it
        // and then saved as a cancellation. The entry must be complete before
        // RegistrationNumberChanged and Show, which look up the amounts by its registration
        // number.
        RegistrationChange c(db, ask, settings);
        c.HospitalId = hospitalId;
        c.SetMode(CancelMode);
        c.LoadPatient(r.integer(u"BRID00"));
        c.PaymentClass = r.integer(u"LBBH00");
        c.InsuranceRegNo = r.str(u"YBGHH0").trimmed();
        ChangeEntry& e = c.entry;
        e.recordNo = r.str(u"BRBLH0");
        e.name = r.str(u"XM0000");
        e.sex = r.str(u"XB0000");
        e.birthDate = r.str(u"CSRQ00").trimmed();
        e.feeClass = r.str(u"FBMC00");
        e.visitKind = r.str(u"SFCZMC").trimmed();
        e.className = r.str(u"GHLBMC");
        e.deptNo = r.str(u"GHKS00");
        e.deptName = r.str(u"GHKSMC");
        e.doctorNo = r.str(u"JZYS00");
        e.doctorName = r.str(u"JZYSXM");
        e.preferential = r.str(u"NLYDMC");
        e.priority = r.str(u"HZLBMC");
        e.regNo = no;
        // The reversal must count as wanted, or Save would not read the confirmed mark and the
        // insurer's number and amount would not reach the procedures.
        e.sendReversal = true;
        c.RegistrationNumberChanged();
        c.Show();
        // The insurer's confirmed reversal is in the mark: nothing goes to the insurer again.
        c.wait = [](interfaces::SplashTimer, interfaces::InsuranceReply&) { return 0; };
        bool saved = false;
        QString why;
        // An exception ends only this registration's attempt; its text goes into the report and
        // the loop carries on with the next mark.
        try {
            saved = c.Save(operatorId, operatorName, departmentId);
            // A refused question leaves lastRefusal empty, and the line below then appears without
            // a reason in brackets.
            if (!saved && c.lastRefusal)
                why = c.lastRefusal->text.trimmed();
        } catch (const std::exception& error) {
            why = QString::fromUtf8(error.what());
        }
        if (saved)
            found << head + S("医保挂号已冲销,本院退号已补做完成。") + (c.cashPrompt.isEmpty() ? QString() : c.cashPrompt);
        else
            found << head + S("医保挂号已冲销,本院退号仍未完成") + (why.isEmpty() ? QString() : S("(") + why + S(")")) +
                         S(",请重新退号!(不会再次发送医保冲销)");
    }
    return found;
}

} // namespace his::registration
