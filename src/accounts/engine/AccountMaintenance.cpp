/*
 * Looks up a patient and one of the patient's accounts, then edits that account's state and limits
 * or closes it and pays its balances back through stored procedures. Control runs from findPatient
 * to loadAccount to save: the search fills the patient, the load fills the account and keeps the
 * typed password, and save refuses when either is absent. save applies the entry checks and turns
 * exceptions into a message form, while saveAccount validates the figures, repeats the open-item
 * and password checks and books the whole change in one SaveScope. Returning a citizen card adds a
 * repair record committed outside that scope, because the external service's renumbering cannot be
 * rolled back with the booking.
 */
#include "AccountMaintenance.h"

#include "cards/engine/CardIssue.h"
#include "cards/engine/CardLife.h"
#include "common/engine/DateConversions.h"
#include "interfaces/engine/OneCardService.h"
#include "platform/core/TypedAmount.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "server/tables/Accounts.h"
#include "server/tables/ReceiptBooks.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "settle/engine/PendingWork.h"

#include <QRegularExpression>

#include <algorithm>

namespace his::accounts {

namespace {

// The state texts are compared with the window's text in saveAccount as well as shown by
// stateText, so a new wording has to agree with what the window offers.
const char* const NormalText = "正常";
const char* const FrozenText = "冻结";
const char* const StoppedText = "停用";
const char* const WrongPasswordText = "你所输入的就诊卡的密码不对，请重新输入密码!";
const char* const NotFoundText = "系统查找不到该病人的账户的信息!";

// The look-back of a day-count parameter read as the checks read it; blank or missing: the default.
int upkeepDays(db::Connection& db, const char* name, QStringList& missing)
{
    const QString value =
        db.queryValue(S("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 = :name"), {{S("name"), QString::fromLatin1(name)}})
            .toString()
            .trimmed();
    bool ok = false;
    const int days = value.toInt(&ok);
    // A count of 0 is accepted as it is; "-1" or text that is no number is named in `missing` and
    // replaced by 3.
    if (!ok || days < 0) {
        missing << QString::fromLatin1(name);
        return RecentOpenItems::DefaultDays;
    }
    return days;
}

// The search's conditions on the patient id column `column`, each with its bound value.
QString upkeepSearch(const QString& column, const QString& cardNo, const QString& recordNo, db::Params& params)
{
    // Each condition starts with AND, so the caller's statement needs a WHERE already, which is
    // why the callers write WHERE 1 = 1. When both numbers are given, both conditions must hold.
    QString sql;
    if (!cardNo.isEmpty()) {
        // Cards count in state '1' only, so an old number that saveAccount files with state '0'
        // after a renumbering no longer leads to the patient.
        sql += S(" AND %1 IN (SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00 = :kh AND ZT0000 = '1')").arg(column);
        params.push_back({S("kh"), cardNo});
    }
    if (!recordNo.isEmpty()) {
        sql += S(" AND %1 IN (SELECT BRID00 FROM BM_BRXXB0 WHERE BRBLH0 = :blh)").arg(column);
        params.push_back({S("blh"), recordNo});
    }
    return sql;
}

// A figure typed into a limit edit: blank is 0; anything else not a number ends the save.
Money upkeepAmount(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return Money();
    const auto m = typedAmount(t);
    if (!m)
        throw std::runtime_error(("'" + t + "' is not a valid floating point value").toStdString());
    return *m;
}

// The account's password verified against its stored one-way form.
bool upkeepPasswordOpens(db::Connection& db, qint64 patientId, qint64 classId, const QString& typed)
{
    // Read from the database at each call instead of being kept from loadAccount, so the second
    // check in saveAccount sees a password changed in the meantime.
    const QString stored = db.queryValue(S("SELECT KL0000 FROM SF_BRZHXX WHERE BRID00 = :id AND JFLBID = :lb"),
                                          {{S("id"), patientId}, {S("lb"), classId}})
                               .toString()
                               .trimmed();
    return cards::VerifyCardPassword(stored, stored.isEmpty(), typed);
}

// The repair record's own save: written before the card service is called.
qint64 beginRenumbering(db::Connection& db, const QString& oldNo, qint64 patientId, const session::Operator& op)
{
    // A separate scope makes the row survive a rollback of the booking, and also a program that
    // ends between the service call and the final commit.
    db::SaveScope save(db);
    const qint64 id = db.nextValue(S("SQ_IC_SMKHHJL_JLID00"));
    // Date and time come from one reading of the server clock, so the two columns cannot fall on
    // different sides of midnight.
    const QDateTime now = db.serverNow();
    // XICKH0 is left out here; endRenumbering fills it if the service gave a new number and the
    // booking then failed.
    db.exec(S("INSERT INTO IC_SMKHHJL (JLID00, ICKH00, BRID00, CZY000, CZYXM0, CZRQ00, CZSJ00) "
              "VALUES (:id, :kh, :brid, :czy, :xm, :rq, :sj)"),
            {{S("id"), id},
             {S("kh"), oldNo},
             {S("brid"), patientId},
             {S("czy"), op.id},
             {S("xm"), op.name},
             {S("rq"), now.toString(S("yyyyMMdd"))},
             {S("sj"), now.toString(S("HH:mm:ss"))}});
    save.commit();
    return id;
}

// After a save that did not commit: a renumbering the service never made leaves no record; one
// it made keeps its record with the new number, to be looked at.
void endRenumbering(db::Connection& db, qint64 id, const QString& newNo)
{
    // Id 0 means that no repair record was begun, as in a save that returns no citizen card.
    if (id == 0)
        return;
    db::SaveScope save(db);
    if (newNo.isEmpty())
        db.exec(S("DELETE FROM IC_SMKHHJL WHERE JLID00 = :id"), {{S("id"), id}});
    else
        db.exec(S("UPDATE IC_SMKHHJL SET XICKH0 = :new WHERE JLID00 = :id"), {{S("id"), id}, {S("new"), newNo}});
    save.commit();
}

} // namespace

MaintenanceSettings MaintenanceSettings::load()
{
    using session::parameterValue;
    MaintenanceSettings s;
    s.receiptNoFromBook = parameterValue(S("SF_PJHSC0"), S("0")).trimmed() == u"1";
    s.refundOnBookTwo = session::chargeParameters.numberBooks.paramYjjpj0.trimmed() == u"N";
    s.rights = parameterValue(S("SF_ZHWHQX"), S("0")).trimmed();
    // The direction of each comparison decides what an unexpected value does: closing stays
    // allowed unless the text is exactly "N", while transferRefundAllowed below turns false for
    // anything but "Y".
    s.closingAllowed = parameterValue(S("SF_FYJSQZGNSFQY"), S("Y")).trimmed() != u"N";
    s.closingBlocked = parameterValue(S("SF_MZZHWHJMSFBYXQZTK"), S("N")).trimmed() == u"Y";
    s.passwordUnchecked = parameterValue(S("SF_MZBRZHWHTKMM"), S("N")).trimmed() == u"Y";
    s.openItemMode = parameterValue(S("SF_SFKYQZTKCZ"), S("N")).trimmed();
    s.transferRefundAllowed = parameterValue(S("SF_SFYXTZZJE"), S("Y")).trimmed() == u"Y";
    s.citizenPrefix = session::gHealthCardPrefix;
    s.citizenPrefixLen = session::gHealthCardPrefixLen;
    s.cardFeeItem = session::chargeParameters.patients.cardFeeItemId;
    s.cardFee = session::gCardFeeAmount;
    s.hospitalId = session::gHospitalId.trimmed();
    s.siteId = session::gSiteHospitalId.trimmed();
    return s;
}

bool MayMaintainLimits(const QString& rights, const QString& badgeNo)
{
    const QString list = rights.trimmed();
    // This test comes before the badge is looked at, so with a blank list or "0" an operator
    // without a badge number passes too.
    if (list.isEmpty() || list == u"0")
        return true;
    const QString badge = badgeNo.trimmed();
    if (badge.isEmpty())
        return false;
    // Entries are compared whole after splitting: in "12, 305；7" badge 305 is found, but 30 is
    // not.
    static const QRegularExpression separators(S("[\\s,;，；|/]+"));
    return list.split(separators, Qt::SkipEmptyParts).contains(badge);
}

RefundPlan PlanBalanceRefunds(AccountOperation op, Money cash, Money transfer, Money hold)
{
    RefundPlan plan;
    // A card return holds nothing back. A negative hold would raise the payout, so it is taken as
    // 0.
    if (op == AccountOperation::ReturnCard || hold < Money())
        hold = Money();
    if (op == AccountOperation::Edit)
        return plan;
    // The parts are added before the test, so a debt in one reduces the other: cash -20 and
    // transfer 50 without a hold owe 30, and cash -50 with transfer 20 owes nothing.
    const Money owed = cash + transfer - hold;
    if (owed <= Money())
        return plan;
    // The hold is taken out of the cash first: cash 100, transfer 50 and hold 120 owe 30, all of
    // it from the transfer. The cap at `owed` serves a negative transfer: cash 100 and transfer
    // -30 pay 70 in cash and leave 0 for the transfer part.
    plan.cash = std::min(std::max(cash - hold, Money()), owed);
    plan.transfer = owed - plan.cash;
    return plan;
}

RecentOpenItems CollectRecentOpenItems(db::Connection& db, qint64 patientId, bool undispensed, bool uncorrectedBlock)
{
    RecentOpenItems out;
    settle::PendingListsQuery q;
    q.patientId = patientId;
    // The server's date, not the workstation's, is the end of the look-back.
    q.today = db.serverNow().date();
    // Both day counts add to the same list, so the caller can name all unset parameters in one
    // warning.
    q.prescriptionDays = upkeepDays(db, "YF_MZCFBLTS", out.missing);
    q.slipDays = upkeepDays(db, "YJ_XMYXTS", out.missing);
    q.uncorrectedBlock = uncorrectedBlock;
    q.undispensed = undispensed;
    const settle::PendingLists lists = settle::FindPendingLists(db, q);
    out.general = lists.warning;
    out.blocking = lists.blocking;
    return out;
}

AccountOpenItems FindAccountOpenItems(db::Connection& db, qint64 patientId, qint64 classId, qint64 cardFeeItem,
                                      bool undispensed, bool byRegistration)
{
    AccountOpenItems out;
    // When undispensed work is not asked for, `unsettled` keeps its zero and the fee query is not
    // run.
    if (undispensed)
        out.unsettled = db.queryValue(S("SELECT SUM(B.HJJE00) FROM SF_FYMX00 B JOIN SF_BRFY00 A ON A.DJH000 = B.DJH000 "
                                        "WHERE B.XMBH00 <> :card AND A.JFLBID = :lb AND A.JZDH00 = 0 AND A.BRID00 = :brid"),
                                      {{S("card"), cardFeeItem}, {S("lb"), classId}, {S("brid"), patientId}})
                            .toMoney();
    settle::PendingItemsQuery q;
    q.patientId = patientId;
    q.kind = settle::SettleKind::ReturnCard;   // every item named with its day
    q.undispensed = undispensed;
    q.datesByRegistration = byRegistration;
    if (undispensed) {
        // The first check of this save already told the cashier of a missing day count.
        QStringList missing;
        const int days = upkeepDays(db, "YF_MZCFBLTS", missing);
        // This search alone gets a lower bound: a count of 3 starts it three days before the
        // server's date.
        q.undispensedSince = db.serverNow().date().addDays(-days).toString(S("yyyyMMdd"));
    }
    const settle::PendingItems items = settle::FindPendingItems(db, q);
    out.general = items.pending;
    // The dates by registration serve as the blocking list, which is what refuses a card return in
    // mode "M".
    out.blocking = items.registrationDates;
    return out;
}

// A row listed here can also belong to a save still running elsewhere, since the record is
// committed before the service is called. An empty new number means that no answer was recorded.
std::vector<PendingRenumbering> PendingRenumberings(db::Connection& db)
{
    std::vector<PendingRenumbering> out;
    for (const db::Row& r : db.query(S("SELECT JLID00, ICKH00, XICKH0, CZYXM0, CZRQ00, CZSJ00 FROM IC_SMKHHJL ORDER BY JLID00")))
        out.push_back({r.integer(u"JLID00"), r.str(u"ICKH00"), r.str(u"XICKH0"), r.str(u"CZYXM0"), r.str(u"CZRQ00"),
                       r.str(u"CZSJ00")});
    return out;
}

// The connection and the Ask are held by reference, so both must outlive this object.
AccountMaintenance::AccountMaintenance(db::Connection& db, Ask& ask, MaintenanceSettings settings, MaintenanceVariant variant,
                                       session::Operator op)
    : m_db(db), m_ask(ask), m_settings(std::move(settings)), m_variant(variant), m_op(std::move(op))
{
}

bool AccountMaintenance::closingAtShow() const
{
    // The forced window disregards closingBlocked; the maintenance window needs both parameters in
    // its favour.
    if (m_variant.forced)
        return m_settings.closingAllowed;
    return m_settings.closingAllowed && !m_settings.closingBlocked;
}

bool AccountMaintenance::limitsEditable() const
{
    // save refuses a plain edit in the forced window, so the limits are not opened there whatever
    // the rights list says.
    return !m_variant.forced && MayMaintainLimits(m_settings.rights, m_op.badgeNo);
}

QString AccountMaintenance::depositReceiptNo()
{
    // saveAccount passes this same setting to SP_SF_BRZHXX as as_ZDQH00, so the "0" returned here
    // goes together with an "N" there.
    if (!m_settings.receiptNoFromBook)
        return S("0");
    const QLatin1String type = m_settings.refundOnBookTwo ? tables::ReceiptBooks::DepositRefunds
                                                          : tables::ReceiptBooks::DepositReceipts;
    return tables::ReceiptBooks::current(m_db, type, m_op.id);
}

QString AccountMaintenance::stateText(const QString& code)
{
    const QString c = code.trimmed();
    if (c == u"0")
        return S(NormalText);
    if (c == u"1")
        return S(FrozenText);
    // Every code other than "0" and "1", an empty one included, is shown as stopped.
    return S(StoppedText);
}

// Fresh records make found() false and mark the account as not loaded, so save refuses until a
// search and a load have succeeded. The remembered search numbers are not touched.
void AccountMaintenance::clearPatient()
{
    m_patient = MaintenancePatient();
    m_account = MaintenanceAccount();
}

QStringList AccountMaintenance::findPatient(const QString& cardNo, const QString& cardPassword, const QString& recordNo)
{
    m_account.state = S("0");
    const QString card = cardNo.trimmed(), record = recordNo.trimmed();
    db::Params params;
    // The account classes are looked up first: a patient without an account in a class marked
    // SFMZ00 = 'Y' counts as not found, and the patient query is then skipped.
    const QString where = upkeepSearch(S("BRID00"), card, record, params);
    QStringList classes;
    for (const db::Row& r : m_db.query(S("SELECT JFLBMC FROM BM_BRJFLB WHERE SFMZ00 = 'Y' AND JFLBID IN "
                                         "(SELECT JFLBID FROM SF_BRZHXX WHERE 1 = 1") + where + S(") ORDER BY JFLBID"),
                                       params))
        classes << r.str(u"JFLBMC");
    // upkeepSearch appends to the list it is given, so a second statement needs its own list, or
    // its names would be bound twice.
    db::Params patientParams;
    const db::ResultSet patients =
        classes.isEmpty() ? db::ResultSet()
                          : m_db.query(S("SELECT A.*, B.FBMC00 FROM BM_BRXXB0 A JOIN BM_BRFBB0 B ON A.FBBH00 = B.FBBH00 WHERE 1 = 1")
                                           + upkeepSearch(S("A.BRID00"), card, record, patientParams) + S(" ORDER BY A.BRID00"),
                                       patientParams);
    if (patients.empty()) {
        m_ask.message(S("提示"), S(NotFoundText), Icon::Question);
        clearPatient();
        return {};
    }
    // If the search matches several patients, the ordering makes this the one with the lowest
    // BRID00.
    const db::Row& p = patients.first();
    m_patient = MaintenancePatient();
    m_patient.id = p.integer(u"BRID00");
    m_patient.feeClassId = p.integer(u"FBBH00");
    m_patient.name = p.str(u"BRXM00");
    m_patient.sex = p.str(u"BRXB00");
    m_patient.birthDate = common::YmdToChineseDate(p.str(u"BRCSRQ"));
    m_patient.feeClass = p.str(u"FBMC00");
    m_patient.certNo = p.str(u"BRZJBH");
    m_patient.certKind = p.str(u"BRZJLX");
    m_patient.recordNo = p.str(u"BRBLH0");
    m_patient.homePhone = p.str(u"BRDH00");
    m_patient.contactPhone = p.str(u"BRLXDH");
    // Kept for the forced window, whose save repeats this search before it writes.
    m_searchCard = card;
    m_searchRecord = record;
    // A new search unloads the account, even for the same patient, so loadAccount has to follow
    // before save accepts anything.
    m_account = MaintenanceAccount();
    m_account.state = S("0");

    // A patient holding a valid card: closing needs that card read and its password.
    const QString validCard = m_db.queryValue(S("SELECT MIN(ICKH00) FROM IC_YHXX00 WHERE BRID00 = :id AND ZT0000 = '1'"),
                                              {{S("id"), m_patient.id}})
                                  .toString()
                                  .trimmed();
    // A card number of "0" is treated as no card. The branches below lower m_closingOpen and none
    // raises it, so a failed check also holds for later searches.
    if (!validCard.isEmpty() && validCard != u"0") {
        if (card.isEmpty())
            m_closingOpen = false;
        else if (!cards::CardPasswordMatches(m_db, validCard, cardPassword, {}))
            m_closingOpen = false;
    }
    // save can switch this check off for a clearing in the maintenance window, and the next search
    // switches it on again. The forced window never switches it off.
    if (!m_variant.forced)
        m_checkUnbilled = true;
    return classes;
}

bool AccountMaintenance::loadAccount(const QString& className, const QString& typedPassword)
{
    // Dropped first, so every early return below leaves an account that save will refuse.
    m_account.loaded = false;
    if (m_patient.id == 0)
        return false;
    const db::ResultSet rows = m_db.query(S("SELECT * FROM SF_BRZHXX WHERE BRID00 = :id AND JFLBID IN "
                                            "(SELECT JFLBID FROM BM_BRJFLB WHERE JFLBMC = :mc)"),
                                          {{S("id"), m_patient.id}, {S("mc"), className}});
    if (rows.empty())
        return false;
    const db::Row& r = rows.first();
    // passwordUnchecked waives the password in the maintenance window only; the forced window asks
    // for it regardless.
    const bool checked = m_variant.forced || !m_settings.passwordUnchecked;
    if (checked && !upkeepPasswordOpens(m_db, m_patient.id, r.integer(u"JFLBID"), typedPassword)) {
        m_ask.message(S("系统提示"), S(WrongPasswordText), Icon::Warning);
        return false;
    }
    m_account.loaded = true;
    m_account.classId = r.integer(u"JFLBID");
    m_account.state = r.str(u"SFDJ00").trimmed();
    // This copy stays as read, so saveAccount can tell whether the operator chose another state.
    m_account.loadedState = m_account.state;
    m_account.cash = r.str(u"XJYE00");
    m_account.transfer = r.str(u"ZZYE00");
    m_account.alarm = r.str(u"BJJE00");
    m_account.stop = r.str(u"TYJE00");
    m_account.arrears = r.str(u"YXQFJE");
    // saveAccount needs the typed password twice: to load the account again in the forced window
    // and to verify it once more just before booking.
    m_typedPassword = typedPassword;
    return true;
}

bool AccountMaintenance::checkRecentOpenItems()
{
    const RecentOpenItems items = CollectRecentOpenItems(m_db, m_patient.id, m_checkUnbilled, false);
    // The warning does not end the check, because the lists were already gathered with the default
    // number of days.
    if (!items.missing.isEmpty())
        m_ask.tell(S("提示"), S("系统参数") + items.missing.join(S("、")) + S("未设置,按") + QString::number(RecentOpenItems::DefaultDays)
                                + S("天查找未完成的处方和医技单!"),
                   Icon::Warning);
    const QString text = items.general + items.blocking;
    if (text.isEmpty())
        return true;
    const QString mode = m_settings.openItemMode;
    if (mode == u"N") {
        m_ask.message(S("提示"), S("该病人还有") + text + S("请找相关医生解决,然后再进行操作"), Icon::Question);
        return false;
    }
    // The question defaults to No, so the save goes on only after a deliberate answer.
    if (mode == u"Y")
        return m_ask.yes(S("提示信息"), S("该病人") + text + S("是否继续?"), Answer::No);
    // Mode "M", like any value other than "N" and "Y", passes here even with open items; its own
    // rule is applied later by checkAccountOpenItems.
    return true;
}

bool AccountMaintenance::transferRule(MaintenanceSaveOutcome& out)
{
    if (m_settings.transferRefundAllowed)
        return true;
    // The amount is the text read by loadAccount. A positive transfer balance refuses; zero or a
    // debt passes.
    const Money transfer = Money::parse(m_account.transfer.trimmed()).value_or(Money());
    if (transfer > Money()) {
        m_ask.tell(S("警告"), S("该病人还有转帐余额,系统不允许进行清帐或退卡"), Icon::Warning);
        out.enableOk = true;
        return false;
    }
    return true;
}

bool AccountMaintenance::checkAccountOpenItems(const MaintenanceEntry& entry, MaintenanceSaveOutcome& out)
{
    const bool modeM = m_settings.openItemMode == u"M";
    const AccountOpenItems items =
        FindAccountOpenItems(m_db, m_patient.id, m_account.classId, m_settings.cardFeeItem, m_checkUnbilled, modeM);
    // Unsettled fees end the save without a question, for a clearing and a card return alike and
    // in every mode.
    if (m_checkUnbilled && items.unsettled > Money()) {
        m_ask.tell(S("系统提示"), S("病人还有费用未结算,请先结清所有的费用后,再进行本操作！"));
        out.focus = S("edJFLBMC");
        return false;
    }
    const QString p = items.general, q = items.blocking.trimmed();
    if (!p.trimmed().isEmpty() || !q.isEmpty()) {
        const bool cardReturn = entry.op == AccountOperation::ReturnCard;
        // Open items refuse a card return outright: in mode "N" through either list, in mode "M"
        // through the blocking list alone. A clearing, and what remains of the card returns, gets
        // a question that defaults to Yes.
        if (cardReturn && m_settings.openItemMode == u"N") {
            m_ask.tell(S("警告"), S("该病人还有") + p + u' ' + q, Icon::Warning);
            return false;
        }
        if (cardReturn && modeM && !q.isEmpty()) {
            m_ask.tell(S("警告"), S("该病人还有") + items.blocking, Icon::Warning);
            return false;
        }
        if (!m_ask.yes(S("提示"), S("该病人还有") + p + u' ' + q + S(",是否要清算!"), Answer::Yes))
            return false;
    }
    // The transfer balance is judged last, once the open items are absent or accepted.
    return transferRule(out);
}

bool AccountMaintenance::checkForcedOpenItems(const MaintenanceEntry& entry)
{
    const bool modeM = m_settings.openItemMode == u"M";
    // Undispensed work is always included here, and the blocking list is asked for in mode "M"
    // only.
    const RecentOpenItems items = CollectRecentOpenItems(m_db, m_patient.id, true, modeM);
    if (!items.missing.isEmpty())
        m_ask.tell(S("提示"), S("系统参数") + items.missing.join(S("、")) + S("未设置,按") + QString::number(RecentOpenItems::DefaultDays)
                                + S("天查找未完成的处方和医技单!"),
                   Icon::Warning);
    if (items.general.isEmpty() && items.blocking.isEmpty())
        return true;
    const bool cardReturn = entry.op == AccountOperation::ReturnCard;
    // The refusals follow the same order as in checkAccountOpenItems, but the question left for
    // the other cases defaults to No.
    if (cardReturn && m_settings.openItemMode == u"N") {
        m_ask.tell(S("警告"), S("该病人") + items.general + S("请找相关医生解决"), Icon::Warning);
        return false;
    }
    if (cardReturn && modeM && !items.blocking.isEmpty()) {
        m_ask.tell(S("警告"), S("该病人") + items.blocking + S("请找相关医生解决"), Icon::Warning);
        return false;
    }
    return m_ask.yes(S("提示信息"), S("该病人") + items.general + S("是否继续?"), Answer::No);
}

bool AccountMaintenance::citizenCard(const QString& cardNo) const
{
    const int n = m_settings.citizenPrefixLen;
    const QString prefix = m_settings.citizenPrefix.trimmed();
    // Without this test a length of 0 with an empty prefix would match every card, because left(0)
    // is empty as well.
    if (n <= 0 || prefix.isEmpty() || prefix == u"N")
        return false;
    // With prefix "AB" and length 2, card "AB1234" matches, and saveAccount later hands "1234" to
    // the service.
    return cardNo.trimmed().left(n) == prefix;
}

MaintenanceSaveOutcome AccountMaintenance::save(MaintenanceEntry entry, MaintenanceHooks& hooks)
{
    MaintenanceSaveOutcome out;
    const bool closing = entry.op != AccountOperation::Edit;
    const QString card = entry.cardNo.trimmed();
    // This has to stand before checkRecentOpenItems and checkAccountOpenItems, since both read the
    // flag. It stays off until the next search.
    if (!m_variant.forced && m_settings.hospitalId == u"970517" && entry.op == AccountOperation::Clear)
        m_checkUnbilled = false;
    // Nothing is saved for a patient whose account was not loaded (a refused password, a new search).
    if (m_patient.id == 0 || !m_account.loaded) {
        m_ask.message(S("提示"), S("请先选择正确的账户类别!"), Icon::Information);
        out.focus = S("edJFLBMC");
        return out;
    }
    if (!hooks.cardMatchesPatient(entry.cardNo))
        return out;
    if (m_variant.forced) {
        if (closing && !hooks.vipRight(QString::number(m_patient.feeClassId), S("4VQZTK"))) {
            out.focus = S("btnOK");
            return out;
        }
        // `op` holds a value even when neither button is selected, so noneChosen has to be tested
        // as well.
        if (entry.noneChosen || !closing) {
            m_ask.message(S("提示"), S("请选择一个你想要操作的!"), Icon::Information);
            return out;
        }
    } else if (closing) {
        // The maintenance window checks recent work here. The forced window leaves its check to
        // saveAccount, after the patient and account have been read again.
        if (!checkRecentOpenItems())
            return out;
        if (!hooks.vipRight(QString::number(m_patient.feeClassId), S("4VQZTK"))) {
            out.focus = S("btnOK");
            return out;
        }
        if (card.isEmpty()) {
            m_ask.tell(session::appTitle(), S("不能无读卡状态进行清帐退卡操作！请读卡先!"), Icon::Warning);
            return out;
        }
    }
    if (entry.op == AccountOperation::ReturnCard && !card.isEmpty()) {
        const db::ResultSet rows = m_db.query(S("SELECT ICKLB0 FROM IC_YHXX00 WHERE ICKH00 = :kh"), {{S("kh"), card}});
        // A number absent from IC_YHXX00 is refused like a card of another kind. Citizen cards
        // pass through the same test before they are renumbered.
        if (rows.empty() || rows.first().str(u"ICKLB0").trimmed() != u"0") {
            m_ask.message(S("提示"), S("该病人所使用的卡不是本院卡,系统无法进行退卡操作!"), Icon::Information);
            return out;
        }
    }
    try {
        return saveAccount(entry, hooks);
    } catch (const std::exception& e) {
        // Mistyped amounts, database errors and whatever saveAccount rethrows end here. The outer
        // `out` is returned, so `saved` stays false and no slips are handed on.
        hooks.showForm(S("操作失败"), S("系统操作失败!"), QString::fromUtf8(e.what()));
        out.enableOk = true;
        return out;
    }
}

MaintenanceSaveOutcome AccountMaintenance::saveAccount(const MaintenanceEntry& entry, MaintenanceHooks& hooks)
{
    MaintenanceSaveOutcome out;
    const bool closing = entry.op != AccountOperation::Edit;
    const bool cardReturn = entry.op == AccountOperation::ReturnCard;
    if (!entry.classItems.contains(entry.className)) {
        m_ask.message(S("提示"), S("请先选择正确的账户类别!"), Icon::Information);
        out.focus = S("edJFLBMC");
        return out;
    }
    const QString stateShown = entry.stateText.trimmed();
    if (stateShown == S(StoppedText) && !cardReturn) {
        m_ask.message(S("操作非法"), S("本处操作不允许病人的账户状态为停用状态,非法操作！"), Icon::Warning);
        return out;
    }
    if (stateShown != S(NormalText) && stateShown != S(FrozenText) && !cardReturn) {
        m_ask.message(S("提示"), S("请先选择正确的账户状态!"), Icon::Information);
        out.focus = S("edSFDJ00");
        return out;
    }
    // A card return skips the two state checks above, so a stopped or blank state text can reach
    // this line and is sent as "0".
    const QString stateCode = stateShown == S(FrozenText) ? S("1") : S("0");
    // Parsed before any write or service call, so a mistyped figure ends the save by exception
    // with nothing to undo.
    const Money alarm = upkeepAmount(entry.alarm), stop = upkeepAmount(entry.stop), arrears = upkeepAmount(entry.arrears);
    // The comparison with loadedState still lets the limits be edited: fee class 2 loaded as "0"
    // and shown as normal passes, but shown as frozen it gives "1" and is refused.
    if (!m_variant.forced && m_settings.siteId == u"970305" && m_patient.feeClassId != 1 && m_patient.feeClassId != 3
        && stateCode != m_account.loadedState) {
        m_ask.message(S("提示"), S("公费病人账户状态不能修改，需要改变请登陆公费管理系统！!"), Icon::Information);
        out.focus = S("edSFDJ00");
        return out;
    }
    if (m_variant.forced) {
        // The patient and account read again before anything is written.
        const QString className = entry.className;
        // findPatient unloads the account, so loadAccount must follow it. The search uses the
        // remembered numbers, and the booking below then works with the values just read.
        if (findPatient(m_searchCard, m_typedPassword, m_searchRecord).isEmpty() || !loadAccount(className, m_typedPassword)) {
            out.enableOk = true;
            return out;
        }
        // The questions to the operator are put before the booking scope opens, so no open
        // transaction waits for an answer. transferRule is called separately because
        // checkForcedOpenItems, unlike checkAccountOpenItems, does not end with it.
        if (!checkForcedOpenItems(entry) || !transferRule(out))
            return out;
    } else if (closing) {
        if (!checkAccountOpenItems(entry, out))
            return out;
    }
    // The password is verified again against the account as stored.
    if ((m_variant.forced || !m_settings.passwordUnchecked)
        && !upkeepPasswordOpens(m_db, m_patient.id, m_account.classId, m_typedPassword)) {
        m_ask.message(S("系统提示"), S(WrongPasswordText), Icon::Warning);
        // Unloading the account makes the operator load it again with the right password before
        // another save is accepted.
        m_account.loaded = false;
        return out;
    }

    const bool citizen = cardReturn && citizenCard(entry.cardNo);
    const qint64 repair = citizen ? beginRenumbering(m_db, entry.cardNo.trimmed(), m_patient.id, m_op) : 0;
    // newNo and serviceActed live outside the lambda so that the catch below can still see what
    // the service did after an exception has left it.
    QString newNo;
    bool serviceActed = false;
    struct Refunded {
        QString kind;
        Money amount;
        qint64 document = 0;
        QString serial;
    };
    std::vector<Refunded> refunds;
    // After a save that did not commit, the repair record says what the service did.
    QString leftNewNo;
    // False means that the booking was rolled back and the reason already shown; true is returned
    // only after the commit. Exceptions pass through to the catch below.
    const auto book = [&]() -> bool {
        db::SaveScope save(m_db);
        db::StoredProc edit(m_db, S("SP_SF_MZBRZH_EDIT00"));
        edit.set(S("AD_JFLBID"), m_account.classId);
        edit.set(S("AD_BRID00"), m_patient.id);
        edit.set(S("AD_BRFB00"), m_patient.feeClassId);
        edit.set(S("AD_CZY000"), m_op.id);
        edit.set(S("AS_CZYXM0"), m_op.name);
        edit.set(S("AD_CZYKS0"), m_op.departmentId);
        edit.set(S("AS_XM0000"), m_patient.name);
        edit.set(S("AS_XB0000"), m_patient.sex);
        edit.set(S("AS_FPXH00"), entry.receiptSerial.trimmed().isEmpty() ? S("0") : entry.receiptSerial.trimmed());
        edit.set(S("AS_SFDJ00"), stateCode);
        edit.set(S("AD_BJJE00"), alarm);
        edit.set(S("AD_TYJE00"), stop);
        edit.set(S("AD_YXQFJE"), arrears);
        // The enum's numbers are the procedure's operation codes, 0 to 2, so reordering
        // AccountOperation would change what is booked.
        edit.set(S("AS_CZBZ00"), QString::number(static_cast<int>(entry.op)));
        edit.execProc();
        // The procedure reports a refusal as text in AS_YHMSG0, so a call that returns normally
        // must still be tested.
        if (!edit.str(S("AS_YHMSG0")).trimmed().isEmpty()) {
            save.rollback();
            hooks.showForm(S("操作失败"), edit.str(S("AS_YHMSG0")), edit.str(S("AS_SYSMSG")));
            return false;
        }
        if (closing) {
            // The forced window holds nothing back. Elsewhere the figure is read after the edit
            // procedure, in the same scope, and PlanBalanceRefunds ignores it for a card return.
            const Money hold = m_variant.forced ? Money()
                                                : m_db.queryValue(S("SELECT TYJE01 FROM VW_SF_BRZHXX WHERE BRID00 = :id AND JFLBID = :lb"),
                                                                  {{S("id"), m_patient.id}, {S("lb"), m_account.classId}})
                                                      .toMoney();
            // The balances are the ones the edit procedure returned, not the texts held in
            // m_account, which may be older.
            const RefundPlan plan = PlanBalanceRefunds(entry.op, edit.money(S("AD_XJYE00")), edit.money(S("AD_ZZYE00")), hold);
            // Each kind of money is a refund of its own with its own document, cash first, which
            // also sets the order of the slips. A part of 0 makes no call.
            for (const auto& [kind, amount] : {std::pair{S("现金"), plan.cash}, std::pair{S("转账"), plan.transfer}}) {
                if (amount <= Money())
                    continue;
                // Asked for inside the loop, so the second refund reads the book after the first
                // one has been processed.
                const QString serial = depositReceiptNo();
                db::StoredProc refund(m_db, S("SP_SF_BRZHXX"));
                refund.set(S("AD_BRID00"), m_patient.id);
                refund.set(S("AD_CZY000"), m_op.id);
                refund.set(S("AS_CZYXM0"), m_op.name);
                refund.set(S("AS_JFLBMC"), entry.className);
                // A payout goes in as a negative figure in this field for both kinds: 30 is sent
                // as -30. AS_ZFFSMC tells cash from transfer, so the transfer field stays 0.
                refund.set(S("AD_XJYE00"), Money() - amount);
                refund.set(S("AD_ZZYE00"), Money());
                refund.set(S("AS_ZFFSMC"), kind);
                refund.set(S("AS_YJJXH0"), serial);
                refund.set(S("as_ZDQH00"), m_settings.receiptNoFromBook ? S("Y") : S("N"));
                // "Y" goes out for a card return and for every closing in the forced window, a
                // clearing included.
                refund.set(S("as_XHZH00"), cardReturn || m_variant.forced ? S("Y") : S("N"));
                refund.set(S("AS_CZBZ00"), S("1"));
                refund.set(S("AD_CZYKS0"), m_op.departmentId);
                refund.execProc();
                if (!refund.str(S("AS_YHMSG0")).trimmed().isEmpty()) {
                    save.rollback();
                    hooks.showForm(S("病人退款操作失败,请稍侯再试!"), refund.str(S("AS_YHMSG0")), refund.str(S("AS_SYSMSG")));
                    return false;
                }
                // The number the procedure reports takes precedence over the one read beforehand,
                // so the slip shows what was booked; a blank answer falls back to the earlier
                // number.
                const QString taken = refund.str(S("AS_PJXH00")).trimmed();
                refunds.push_back({kind, amount, refund.integer(S("AD_PJH000")), taken.isEmpty() ? serial : taken});
            }
        }
        if (citizen) {
            // The service is called last: after it nothing of the save can be refused but the card rows.
            interfaces::CitizenAnswer answer;
            try {
                answer = hooks.changeCitizenCard(entry.cardNo.trimmed().mid(m_settings.citizenPrefixLen));
            } catch (const interfaces::CitizenCardError& e) {
                // The exception is folded into an ordinary answer, so the one refusal test below
                // handles it together with the service's own replies.
                answer.called = true;
                answer.text = QString::fromUtf8(e.what()) + S(" error");
            }
            newNo = answer.text.trimmed();
            if (answer.refused() || newNo.isEmpty()) {
                // This also undoes the account edit and the refunds booked above. leftNewNo stays
                // empty, so the repair record is deleted afterwards.
                save.rollback();
                m_ask.tell(session::appTitle(), S("提交数据中心失败，请重试！") + answer.text, Icon::Warning);
                return false;
            }
            // From here on the renumbering exists at the service and no rollback can take it back,
            // so a failure has to keep the new number.
            serviceActed = true;
            const QString old = entry.cardNo.trimmed();
            const bool moved = m_db.attempt([&] {
                // The rename must come first, because the insert below copies from the row under
                // the new number. The old number then comes back as a second row with state '0'.
                m_db.exec(S("UPDATE IC_YHXX00 SET ICKH00 = :new, ICKNBH = :new WHERE ICKH00 = :old"), {{S("new"), newNo}, {S("old"), old}});
                // The forced window copies the card kind and KMH000 and takes the fee item and
                // amount from the settings; the maintenance window writes kind '0' and copies the
                // fee columns.
                if (m_variant.forced)
                    m_db.exec(S("INSERT INTO IC_YHXX00 (ICKH00, ICKMM0, YGBH00, KLDH00, ICKLB0, ICKSX0, ZT0000, SFDM00, ICKJE0, ICKNBH, "
                                "KMH000) SELECT :old, ICKMM0, YGBH00, KLDH00, ICKLB0, ICKSX0, '0', :fee, :amount, :old, KMH000 "
                                "FROM IC_YHXX00 WHERE ICKH00 = :new"),
                              {{S("old"), old}, {S("new"), newNo}, {S("fee"), m_settings.cardFeeItem}, {S("amount"), m_settings.cardFee}});
                else
                    m_db.exec(S("INSERT INTO IC_YHXX00 (ICKH00, ICKMM0, YGBH00, KLDH00, ICKLB0, ICKSX0, ZT0000, SFDM00, ICKJE0, ICKNBH) "
                                "SELECT :old, ICKMM0, YGBH00, KLDH00, '0', ICKSX0, '0', SFDM00, ICKJE0, :old FROM IC_YHXX00 "
                                "WHERE ICKH00 = :new"),
                              {{S("old"), old}, {S("new"), newNo}});
            });
            if (!moved) {
                // Fetched before the rollback, since a further database call could replace the
                // error text.
                const QString error = m_db.lastError();
                save.rollback();
                // Set on this path alone: the service has renumbered the card but the card rows
                // failed, so endRenumbering stores the new number instead of deleting the record.
                leftNewNo = newNo;
                hooks.showForm(S("更新回收卡号失败！"), error, QString());
                return false;
            }
            // Deleted in the booking's own scope, so the record goes only if the commit succeeds.
            m_db.exec(S("DELETE FROM IC_SMKHHJL WHERE JLID00 = :id"), {{S("id"), repair}});
        }
        save.commit();
        return true;
    };
    bool committed = false;
    try {
        committed = book();
    } catch (...) {
        // serviceActed decides here, not newNo, because newNo can also hold the text of a refused
        // answer.
        endRenumbering(m_db, repair, serviceActed ? newNo : QString());
        throw;
    }
    if (!committed) {
        endRenumbering(m_db, repair, leftNewNo);
        out.enableOk = true;
        return out;
    }

    // Slips are built only after the commit, so none is handed out for a refund that was rolled
    // back. The positions are fixed, and the empty strings keep the later fields in place.
    for (const Refunded& r : refunds)
        out.slips.push_back({r.kind, m_patient.name, m_patient.recordNo, r.amount.toString(2), m_patient.certNo, QString(), QString(),
                             QString(), QString::number(r.document), r.serial, S("0"), QString(), QString()});
    // Recycling waits for the commit too. A citizen card is left out, as the booking has already
    // retired its old number.
    if (cardReturn && !entry.cardNo.trimmed().isEmpty() && !citizen)
        interfaces::RecycleIcCard(m_ask, m_db, entry.cardNo.trimmed(), m_op.id);
    out.saved = true;
    return out;
}

} // namespace his::accounts
