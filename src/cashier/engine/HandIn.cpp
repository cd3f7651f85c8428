/*
 * Carries a cashier's hand-in from the preset cut-off to the confirmed sheet. openHandIn proposes
 * date and time, listOpenPayments shows what they cover, and the check functions each return a
 * refusal or nothing. The cut-off then goes to a database procedure, which answers with a sheet
 * number or a message; an empty message means success throughout. commitHandIn and previewHandIn
 * share that registration and differ in how they end the save. Cut-offs are compared as
 * fixed-width text, so times must be in "HH:mm:ss" form before they get here.
 */
#include "HandIn.h"

#include "common/engine/SharedRoutines.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"
#include "server/tables/HandIns.h"
#include "server/tables/ReceiptBooks.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcHandIn, "his.cashier.handin")

namespace his::cashier {

using tables::HandIns;

// financeRight is not read here: it stays false until the caller sets it.
HandInSettings HandInSettings::load()
{
    HandInSettings s;
    s.leadText = session::chargeParameters.cashier.xtJktqsj.trimmed();
    bool number = false;
    s.leadMinutes = s.leadText.toInt(&number);
    // Text and number are reset together, so the refusal in checkBeforeServerTime names the same
    // minutes the calculation uses.
    if (!number) {
        s.leadText = S("5");
        s.leadMinutes = 5;
    }
    // The defaults differ by comparison: a switch tested with == needs exactly that value, while
    // one tested with != "N" stays on for anything else.
    s.cashierFixed = session::chargeParameters.cashier.sfyjs0Bz0000 == u"1";
    s.byShiftTime = session::parameterValue(S("SF_JKSFAJJBSJ"), S("N")) == u"Y";
    s.nextDayAfterShift = session::chargeParameters.cashier.jkrqsfgbcxgjkrq == u"Y";
    s.autoSerial = session::chargeParameters.numberBooks.autoReceiptNo == u"1";
    s.previewShown = session::chargeParameters.cashier.sfxmjkyl != u"N";
    s.settleFirst = session::chargeParameters.cashier.jkdjsfzdjs == u"Y";
    s.autoTimeBlocks = session::chargeParameters.cashier.zdjkyxsdjk == u"N";
    s.othersAllowed = session::parameterValue(S("SF_SFYXSFYDJK"), S("Y")) != u"N";
    s.confirmBeforePrint = session::parameterValue(S("SF_SFYJKSFQRHCNDY"), S("N")) == u"Y";
    s.siteVariant = session::gHospitalId.trimmed() == u"970745";
    return s;
}

namespace {

Cashier cashierOf(const db::Row& r)
{
    // Builds the "name_badge" text; the underscore is there even when the badge is blank.
    return {r.integer(u"YGBH00"), r.str(u"ZWXM00").trimmed() + u'_' + r.str(u"XKH000").trimmed()};
}

} // namespace

Cashier cashierById(db::Connection& db, qint64 id)
{
    const db::ResultSet rows = db.query(S("SELECT YGBH00, ZWXM00, XKH000 FROM BM_YGBM00 WHERE YGBH00 = :ygbh"), {{S("ygbh"), id}});
    return rows.empty() ? Cashier{} : cashierOf(rows.first());
}

std::vector<Cashier> cashiersWithOpenPayments(db::Connection& db)
{
    std::vector<Cashier> list;
    // JKBID0 = 0 marks a payment that is on no hand-in sheet yet.
    for (const db::Row& r : db.query(S("SELECT YGBH00, ZWXM00, XKH000 FROM BM_YGBM00 WHERE YGBH00 IN "
                                       "(SELECT JFCZY0 FROM SF_BRJFB0 WHERE JKBID0 = 0) ORDER BY ZWXM00, XKH000")))
        list.push_back(cashierOf(r));
    return list;
}

QString latestCutOff(db::Connection& db, int leadMinutes)
{
    // The date is part of the result because the lead can cross midnight: 00:03:00 less 5 minutes
    // is 23:58:00 of the day before. Zero-padded fields in this order make text order equal time
    // order.
    return db.serverNow().addSecs(-60 * qint64(leadMinutes)).toString(S("yyyyMMddHH:mm:ss"));
}

Opening openHandIn(db::Connection& db, const HandInSettings& s, qint64 operatorId)
{
    Opening o;
    const QDateTime server = db.serverNow();
    o.date = server.date();
    const QString now = server.addSecs(-60 * qint64(s.leadMinutes)).toString(S("HH:mm:ss"));
    const db::ResultSet handover = db.query(S("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 = 'SF_MZSFJJBSJ'"));
    if (handover.empty()) {
        o.time = now;
        o.handoverTime = now;
    } else {
        o.handoverTime = handover.first().str(u"VALUE0").trimmed();
        const std::optional<QString> valid = HandIns::normalTime(o.handoverTime);
        // A kept value that is no time of day leaves the preset at the reduced server time, while
        // handoverTime still holds the text as kept.
        o.time = valid ? *valid : now;
        // now already has the lead taken off. With a hand-over at 17:30:00 and 5 minutes' lead, a
        // server time of 17:33:00 gives 17:28:00 and stays on today; 17:36:00 gives 17:31:00 and
        // moves to tomorrow.
        if (s.nextDayAfterShift && now > o.handoverTime)
            o.date = o.date.addDays(1);
    }
    o.serialReadOnly = s.autoSerial;
    o.serial = s.autoSerial ? tables::ReceiptBooks::current(db, tables::ReceiptBooks::HandInSheets, operatorId) : S("0");
    return o;
}

OpenPayments listOpenPayments(db::Connection& db, qint64 cashier, const QString& date, const QString& time)
{
    OpenPayments list;
    // One condition serves both queries below, so each must name its source A for the list and the
    // sums to cover the same payments.
    const tables::Fragment open = HandIns::openPayments(u"A", cashier, date, time);
    list.rows = db.query(S("SELECT A.DJH000, COALESCE(A.ZFFSMC, F.ZFFSMC) AS ZFFSMC, A.BRBLH0, A.BRXM00, A.BRXB00, A.JFRQ00, "
                           "A.JFSJ00, A.JFJE00, A.CZYXM0, A.ZFFS00 FROM VW_SF_BRJFXX A LEFT JOIN BM_BRZFFS F ON F.ZFFSBH = A.ZFFS00 "
                           "WHERE ") + open.sql + S(" AND A.JFJE00 <> 0 ORDER BY A.JFRQ00 DESC, A.JFSJ00 DESC, A.DJH000 DESC"),
                         open.params);
    if (list.rows.empty())
        return list;
    // Summed by mode number, since the stored mode name may vary between payments; MAX picks one
    // name for the group.
    for (const db::Row& r : db.query(S("SELECT A.ZFFS00, MAX(COALESCE(A.ZFFSMC, F.ZFFSMC)) AS ZFFSMC, SUM(A.JFJE00) AS JE "
                                       "FROM SF_BRJFB0 A LEFT JOIN BM_BRZFFS F ON F.ZFFSBH = A.ZFFS00 WHERE ") +
                                         open.sql + S(" GROUP BY A.ZFFS00 ORDER BY A.ZFFS00"),
                                     open.params)) {
        const Money sum = r.money(u"JE");
        if (r.integer(u"ZFFS00") == 1)
            list.cash = sum;
        // A mode whose payments cancel out, such as 50.00 and -50.00, is left out of the line
        // although its rows are listed.
        if (!sum.isZero())
            list.statusLine += r.str(u"ZFFSMC").trimmed() + S(": ") + sum.toString(2) + S("元; ");
    }
    return list;
}

// Applies only with byShiftTime set. The hand-over text is normalised first, so "8:00" matches
// "08:00:00"; a text that cannot be normalised is compared as it stands.
std::optional<Refusal> checkShiftTime(const HandInSettings& s, const QString& handoverTime, const QString& time)
{
    // Both read as "HH:NN:SS": a hand-over time kept without seconds still matches.
    if (!s.byShiftTime || time == HandIns::normalTime(handoverTime).value_or(handoverTime))
        return std::nullopt;
    return Refusal{S("提示"), S("操作无效,系统要求缴款的截至时间必须是交接班时间(") + time + S(")!")};
}

std::optional<Refusal> checkCashierIsOperator(const HandInSettings& s, qint64 cashier, qint64 operatorId)
{
    // Another's takings: allowed by the setting or to the finance office's right, never by a badge number.
    if (s.othersAllowed || s.financeRight || cashier == operatorId)
        return std::nullopt;
    return Refusal{S("提示"), S("缴款收费员和操作员姓名不一致无法操作!")};
}

// Refuses a manual hand-in that would pass over the automatic one. With an automatic time of
// 16:00:00, a cut-off of 17:00:00 is refused while payments up to 16:00:00 are still open; a
// cut-off of 15:00:00 passes without a query.
std::optional<Refusal> checkAutoHandInTime(db::Connection& db, const HandInSettings& s, qint64 cashier, const QDate& date,
                                           const QString& time)
{
    if (!s.autoTimeBlocks)
        return std::nullopt;
    const QTime automatic = common::HandInTimeOfDay(date);
    // An invalid time means the day has no automatic hand-in to protect.
    if (!automatic.isValid())
        return std::nullopt;
    const QString autoText = automatic.toString(S("HH:mm:ss"));
    if (autoText >= time)
        return std::nullopt;
    // Counts up to the automatic time, not the typed one: later payments do not block. Zero
    // amounts are left out, as in the list.
    const tables::Fragment open = HandIns::openPayments(u"A", cashier, date.toString(S("yyyyMMdd")), autoText);
    if (db.queryValue(S("SELECT COUNT(*) FROM SF_BRJFB0 A WHERE ") + open.sql + S(" AND A.JFJE00 <> 0"), open.params).toInt() == 0)
        return std::nullopt;
    return Refusal{S("提示"), S("系统参数SF_ZDJKYXSDJK设置手动缴款如果在自动缴款时间点之前有数据不允许手动缴款！")};
}

std::optional<Refusal> checkBeforeServerTime(db::Connection& db, const HandInSettings& s, const QDate& date, const QString& time)
{
    // Equality passes: at 10:00:00 with 5 minutes' lead, 09:55:00 is accepted and 09:55:01
    // refused. An unpadded "9:55:00" would sort after "10:00:00" and give a wrong answer.
    if (date.toString(S("yyyyMMdd")) + time <= latestCutOff(db, s.leadMinutes))
        return std::nullopt;
    return Refusal{S("提示"), S("操作无效,缴款的截至时间必须比服务器时间早") + s.leadText + S("分钟")};
}

// Neither commits nor rolls back, so the caller must hold an open save and end it according to
// ok().
Registered registerHandIn(db::Connection& db, const HandInSettings& s, qint64 operatorId, const QString& operatorName,
                          const Cashier& cashier, const QDate& date, const QString& time, const QString& serial)
{
    // The two procedures take the same parameters and answer in the same fields; only the name
    // depends on the site.
    db::StoredProc p(db, s.siteVariant ? S("SP_SF_JKB000_REG000") : S("SP_SF_JKB000_REG000_YJ"));
    p.set(S("AS_JSRQ00"), date.toString(S("yyyyMMdd")));
    p.set(S("AS_JSSJ00"), time);
    p.set(S("AD_CZY000"), operatorId);
    p.set(S("AS_CZYXM0"), operatorName);
    p.set(S("AS_SFY000"), cashier.text);
    p.set(S("AD_SFY000"), cashier.id);
    p.set(S("AS_YJJXH0"), serial.trimmed());
    p.execProc();
    Registered r;
    r.message = p.str(S("AS_YHMSG0"));
    r.detail = p.str(S("AS_SYSMSG"));
    // The number is taken only without a message, so a refused registration never carries a sheet.
    r.sheet = r.message.isEmpty() ? p.str(S("AS_JKDH00")) : QString();
    return r;
}

Registered commitHandIn(db::Connection& db, const HandInSettings& s, qint64 operatorId, const QString& operatorName,
                        const Cashier& cashier, const QDate& date, const QString& time, const QString& serial,
                        bool settleDayFirst)
{
    // Settle and registration share this save, so a refused registration also undoes the settle
    // that ran before it.
    db::SaveScope save(db);
    if (settleDayFirst) {
        db::StoredProc p(db, S("SP_SF_MZMRJZ"));
        // The fixed early start takes in everything still unsettled from that date on, and the end
        // is the hand-in's own cut-off.
        p.set(S("AS_KSRQ00"), S("20000101"));
        p.set(S("AS_JSRQ00"), date.toString(S("yyyyMMdd")));
        p.set(S("AS_KSSJ00"), S("00:00:01"));
        p.set(S("AS_JSSJ00"), time);
        p.set(S("AS_DGSFY0"), S("N"));
        p.set(S("AD_CZY000"), operatorId);
        p.set(S("AS_CZYXM0"), operatorName);
        p.execProc();
        if (!p.str(S("AS_YHMSG0")).isEmpty()) {
            save.rollback();
            Registered failed;
            failed.message = p.str(S("AS_YHMSG0"));
            failed.detail = p.str(S("AS_SYSMSG"));
            // Tells the caller that the settle refused and the registration was never tried.
            failed.settleFailed = true;
            return failed;
        }
    }
    const Registered r = registerHandIn(db, s, operatorId, operatorName, cashier, date, time, serial);
    if (r.ok())
        save.commit();
    else
        save.rollback();
    return r;
}

int sumRecentClosedDays(db::Connection& db)
{
    // The runs below commit on their own, which must not happen inside a save the caller still
    // holds.
    if (db.inSave())
        return 0;
    // Read once, so every run asks for the same window even if midnight passes meanwhile.
    const QDate today = db.serverNow().date();
    const int week = 7;
    int summed = 0;
    // Each run of consecutive days not summed yet in one save; at most a week of runs.
    for (int run = 0; run < week; ++run) {
        try {
            db::SaveScope save(db);
            db::StoredProc p(db, S("SP_SF_SRRHZ0_ADD000"));
            // The window is the seven days before today: on the 8th it runs from the 1st to the
            // 7th, and today, still open, stays out.
            p.set(S("AS_KSRQ00"), today.addDays(-week).toString(S("yyyyMMdd")));
            p.set(S("AS_KSSJ00"), S("00:00:00"));
            p.set(S("AS_JSRQ00"), today.addDays(-1).toString(S("yyyyMMdd")));
            p.set(S("AS_JSSJ00"), S("23:59:59"));
            p.set(S("AD_ZDTS00"), week);
            p.execProc();
            save.commit();
            // An empty AS_RQ0000 means this run found nothing to sum, which ends the loop before
            // its seventh turn.
            if (p.str(S("AS_RQ0000")).trimmed().isEmpty())
                break;
            summed += int(p.integer(S("AD_TS0000")));
        } catch (const db::DbError& e) {
            // The error goes no further, because the hand-in itself is already done; runs
            // committed earlier stay and remain in the returned count.
            qCWarning(lcHandIn) << "the closed days' sums were left to the reports:" << e.text();
            break;
        }
    }
    return summed;
}

Registered previewHandIn(db::Connection& db, const HandInSettings& s, qint64 operatorId, const QString& operatorName,
                         const Cashier& cashier, const QDate& date, const QString& time, const QString& serial,
                         const std::function<void(const QString& sheet)>& build)
{
    db::SaveScope save(db);
    const Registered r = registerHandIn(db, s, operatorId, operatorName, cashier, date, time, serial);
    // build has to run here: the sheet exists only until the rollback below, so it must fetch all
    // it needs before returning.
    if (r.ok())
        build(r.sheet);
    save.rollback();
    return r;
}

Confirmed confirmSheet(db::Connection& db, qint64 sheet, qint64 operatorId, const QString& operatorName, bool cancel)
{
    db::SaveScope save(db);
    db::StoredProc p(db, S("SP_SF_JKQR00"));
    p.set(S("AS_JKDH00"), sheet);
    p.set(S("AS_CZY000"), operatorId);
    p.set(S("AS_CZYXM0"), operatorName);
    p.set(S("AS_CZBZ00"), cancel ? S("2") : S("1"));
    p.execProc();
    // Both messages are copied out before the save ends, and the empty or filled first one decides
    // how it ends.
    Confirmed c{p.str(S("AS_YHMSG0")), p.str(S("AS_SYSMSG"))};
    if (c.ok())
        save.commit();
    else
        save.rollback();
    return c;
}

std::vector<qint64> unconfirmedSheets(db::Connection& db, qint64 cashier, const QString& hospital)
{
    std::vector<qint64> sheets;
    // DISTINCT returns a sheet once even when BM_JKB000 holds several rows for it.
    for (const db::Row& r : db.query(S("SELECT DISTINCT a.JKDH00 FROM BM_JKB000 a WHERE a.SFY000 = :sfy AND NOT EXISTS "
                                       "(SELECT 1 FROM BM_JKQR00 q WHERE q.JKDH00 = a.JKDH00) "
                                       "AND (CAST(:yyid AS TEXT) IS NULL OR TRIM(a.YYID00) = :yyid) ORDER BY a.JKDH00"),
                                     {{S("sfy"), QString::number(cashier)}, {S("yyid"), hospital.trimmed()}}))
        sheets.push_back(r.integer(u"JKDH00"));
    return sheets;
}

QString lastHandInText(db::Connection& db, qint64 cashier)
{
    const std::optional<Money> amount = HandIns::lastHandedIn(db, cashier);
    // A cashier with no earlier sheet is shown 0.00.
    return S("上次缴款金额:") + (amount ? amount->toString(2) : S("0.00")) + S("元");
}

bool MayConfirmHandIns(db::Connection& db, qint64 operatorId)
{
    return tables::HandIns::mayConfirm(db, operatorId);
}

std::optional<QString> NormalHandInTime(const QString& text)
{
    return tables::HandIns::normalTime(text);
}

} // namespace his::cashier
