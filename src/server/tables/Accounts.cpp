/*
 * Reads and changes patient account rows in SF_BRZHXX, keyed by patient and class. A balance
 * change follows one path: lock the row inside the caller's save, test it, alter the copy in
 * memory, then write cash, transfer and total back together. The arrears allowed takes another
 * path: the own limit is fixed if it was unset, the guarantee rows change, and the sum is
 * recomputed. Refusals come back as text, an empty optional, false or zero, while calling a
 * locking or writing method outside a save throws.
 */
#include "Accounts.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace his::tables {

namespace {

// Balances move only inside the caller's save, where the row lock holds until its end.
void requireAccountSave(db::Connection& db, const char* what)
{
    // Thrown before any SQL runs, since this is a mistake in the calling code and not a refusal to
    // show at a desk.
    if (!db.inSave())
        throw std::logic_error(std::string("SF_BRZHXX ") + what + " outside a save scope");
}

// Writes absolute values, not increments, so the row must come from lock() in the same save. With
// a row read earlier without the lock, a booking made in between would be overwritten.
void writeAccountBalances(db::Connection& db, const Accounts::Row& row)
{
    const Fragment where = Accounts::byAccount(row.patientId, row.classId);
    db::Params p = where.params;
    p.push_back({u"cash"_s, row.cash});
    p.push_back({u"transfer"_s, row.transfer});
    p.push_back({u"total"_s, row.total});
    db.exec(u"UPDATE SF_BRZHXX SET XJYE00 = :cash, ZZYE00 = :transfer, ZYE000 = :total WHERE "_s + where.sql, p);
}

// An account whose arrears allowed was written before it had an own limit keeps what it allows:
// its own limit is fixed from it before its guarantee rows change.
void fixOwnArrears(db::Connection& db, qint64 patientId, qint64 classId)
{
    // With 500 allowed and valid rows of 200, the own limit becomes 300, and a later recomputation
    // gives 500 again. The IS NULL test makes a repeated call harmless, because a limit once fixed
    // is not touched.
    const Fragment where = Accounts::byAccount(patientId, classId);
    db::Params p = where.params;
    p.push_back({u"rows"_s, Guarantees::validSum(db, patientId, classId)});
    db.exec(u"UPDATE SF_BRZHXX SET JCQFJE = COALESCE(YXQFJE, 0) - :rows WHERE JCQFJE IS NULL AND "_s + where.sql, p);
}

} // namespace

// The own limit JCQFJE is not carried in Row; refreshArrears queries it separately.
Accounts::Row Accounts::read(const db::Row& r)
{
    Row a;
    a.patientId = intOf(r, PatientId);
    a.classId = intOf(r, ClassId);
    a.total = moneyOf(r, Total);
    a.cash = moneyOf(r, Cash);
    a.transfer = moneyOf(r, Transfer);
    a.arrearsAllowed = moneyOf(r, ArrearsAllowed);
    a.insuranceBalance = moneyOf(r, InsuranceBalance);
    a.stopAmount = moneyOf(r, StopAmount);
    a.alarmAmount = moneyOf(r, AlarmAmount);
    a.accountStop = moneyOf(r, AccountStop);
    a.insurerPart = moneyOf(r, InsurerPart);
    a.insuredShare = moneyOf(r, InsuredShare);
    a.frozen = textOf(r, Frozen);
    a.socialCard = textOf(r, SocialCard);
    a.openDate = textOf(r, OpenDate);
    return a;
}

// Takes no lock and needs no save, so the row may be out of date by the time it is used. Decisions
// about money go through lock().
std::optional<Accounts::Row> Accounts::find(db::Connection& db, qint64 patientId, qint64 classId)
{
    const Fragment where = byAccount(patientId, classId);
    const db::ResultSet rows = db.query(u"SELECT * FROM SF_BRZHXX WHERE "_s + where.sql, where.params);
    if (rows.empty())
        return std::nullopt;
    return read(rows.first());
}

// Locking the same row again within one save is fine, and debitCovered relies on that when it
// calls debit. An empty result means there is no such account.
std::optional<Accounts::Row> Accounts::lock(db::Connection& db, qint64 patientId, qint64 classId)
{
    requireAccountSave(db, "lock");
    const Fragment where = byAccount(patientId, classId);
    const db::ResultSet rows = db.query(u"SELECT * FROM SF_BRZHXX WHERE "_s + where.sql + db.dialect().forUpdate(), where.params);
    if (rows.empty())
        return std::nullopt;
    return read(rows.first());
}

// The total is computed from the two parts, so the three balances agree from the start. The same
// limit goes into YXQFJE and JCQFJE, so the own limit is never null on an account opened here and
// fixOwnArrears leaves it alone.
void Accounts::open(db::Connection& db, qint64 patientId, qint64 classId, Money cash, Money transfer, const Limits& limits)
{
    requireAccountSave(db, "open");
    db.exec(u"INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, YXQFJE, JCQFJE, SFDJ00, TYJE00, KHRQ00, BJJE00, "
            "ZHTYJE) VALUES (:brid, :lb, :zye, :xj, :zz, :qf, :qf, '0', :ty, :rq, :bj, :zhty)"_s,
            {{u"brid"_s, patientId},
             {u"lb"_s, classId},
             {u"zye"_s, cash + transfer},
             {u"xj"_s, cash},
             {u"zz"_s, transfer},
             {u"qf"_s, limits.arrearsAllowed},
             {u"ty"_s, limits.stopAmount},
             {u"rq"_s, limits.openDate},
             {u"bj"_s, limits.alarmAmount},
             {u"zhty"_s, limits.accountStop ? db::Value(*limits.accountStop) : db::Value()}});
}

Accounts::Row Accounts::lockOrOpen(db::Connection& db, qint64 patientId, qint64 classId, const Limits& limits)
{
    if (auto row = lock(db, patientId, classId))
        return *row;
    open(db, patientId, classId, Money(), Money(), limits);
    // Read back after the insert so that the caller gets the row as stored, just as for an account
    // that was already there.
    return *lock(db, patientId, classId);
}

// All three sums are tested because one can overflow while the others fit: with cash at the limit
// and transfer at -1.00, adding 0.01 cash breaks the cash column although the total still fits.
// credit does not run this test itself, so it has to be asked beforehand.
bool Accounts::creditFits(const Row& stored, Money cash, Money transfer)
{
    return holds(stored.cash + cash) && holds(stored.transfer + transfer) && holds(stored.total + cash + transfer);
}

std::optional<Accounts::Row> Accounts::credit(db::Connection& db, qint64 patientId, qint64 classId, Money cash, Money transfer)
{
    auto row = lock(db, patientId, classId);
    if (!row)
        return std::nullopt;
    row->cash += cash;
    row->transfer += transfer;
    row->total += cash + transfer;
    writeAccountBalances(db, *row);
    return row;
}

// An empty result means either no account or a refusal. With total 100, arrears 50 and open bills
// of 30, a debit of 120 just passes (150 against 150) and 121 is refused. Only cash is reduced, so
// cash may go negative while transfer keeps the total up.
std::optional<Accounts::Row> Accounts::debit(db::Connection& db, qint64 patientId, qint64 classId, Money amount, DebitRule rule)
{
    auto row = lock(db, patientId, classId);
    if (!row)
        return std::nullopt;
    if (rule == DebitRule::WithinArrears && !carries(*row, amount + heldByOpenBills(db, patientId, classId)))
        return std::nullopt;
    row->cash -= amount;
    row->total -= amount;
    writeAccountBalances(db, *row);
    return row;
}

Money Accounts::heldByOpenBills(db::Connection& db, qint64 patientId, qint64 classId)
{
    // JZDH00 = 0 picks the unsettled bills, and COALESCE turns the null sum of an account without
    // any into 0.
    const Money held = db.queryValue(u"SELECT COALESCE(SUM(m.ZFJE00), 0) FROM SF_BRFY00 b JOIN SF_FYMX00 m ON m.DJH000 = b.DJH000 "
                                     "WHERE b.BRID00 = :id AND b.JFLBID = :lb AND b.JZDH00 = 0"_s,
                                     {{u"id"_s, patientId}, {u"lb"_s, classId}})
                           .toMoney();
    // A negative sum counts as nothing held; otherwise it would raise what debit and debitCovered
    // let through.
    return held < Money() ? Money() : held;
}

Money Accounts::debitCovered(db::Connection& db, qint64 patientId, qint64 classId, Money amount)
{
    const auto row = lock(db, patientId, classId);
    if (!row || amount <= Money())
        return Money();
    // Arrears allowed are left out here, unlike in debit. With total 100 and 30 held, 70 is free,
    // so a request for 90 takes 70 and the caller has to find the other 20.
    const Money free = row->total - heldByOpenBills(db, patientId, classId);
    if (free <= Money())
        return Money();
    const Money taken = free < amount ? free : amount;
    // Unchecked because coverage was just settled under the lock this save still holds.
    debit(db, patientId, classId, taken, DebitRule::Unchecked);
    return taken;
}

QString Accounts::refundRefusal(const Row& stored, const Refund& r)
{
    const Money held = r.wholeBalance ? Money() : stored.stopAmount;
    switch (r.from) {
    case RefundFrom::Cash: {
        // With cash 100, transfer 50 and 20 held back, the most is 80, or 130 when transfer income
        // may be refunded in cash.
        const Money allowed = stored.cash - held + (r.cashIncludesTransfer ? stored.transfer : Money());
        if (r.amount > allowed)
            return u"您所输入的退款金额超过病人的现金余额与停用限额差,请重新输入!"_s;
        return {};
    }
    case RefundFrom::Transfer:
        // The amount held back burdens the transfer balance only when cash is exactly zero. With
        // transfer 50 and 20 held back, up to 50 may go while cash is 10, but only 30 once cash is
        // 0.
        if (!stored.cash.isZero() || r.wholeBalance) {
            if (r.amount > stored.transfer)
                return u"您所输入的退款金额超过病人的转账余额,请重新输入!"_s;
        } else if (r.amount > stored.transfer - held) {
            return u"您所输入的退款金额超过病人的转账余额与停用限额差,请重新输入!"_s;
        }
        return {};
    case RefundFrom::CardPayments:
        if (r.amount > stored.cash + stored.transfer - held)
            return u"您所输入的退款金额超过病人的转账余额与停用限额差,请重新输入!"_s;
        return {};
    }
    return {};
}

QString Accounts::refund(db::Connection& db, qint64 patientId, qint64 classId, const Refund& r)
{
    if (r.amount <= Money())
        return u"退款金额必须大于0!"_s;
    auto row = lock(db, patientId, classId);
    if (!row)
        return u"病人账户不存在,不能退款!"_s;
    const QString refusal = refundRefusal(*row, r);
    if (!refusal.isEmpty())
        return refusal;
    // The limit may count both balances, but the booking goes to one of them. A CardPayments
    // refund of 40 from cash 30 and transfer 20 leaves transfer at -20 and cash at 30, with the
    // total correct at 10.
    if (r.from == RefundFrom::Cash)
        row->cash -= r.amount;
    else
        row->transfer -= r.amount;
    row->total -= r.amount;
    writeAccountBalances(db, *row);
    return {};
}

QString Accounts::maintain(db::Connection& db, qint64 patientId, qint64 classId, const Maintenance& m, Row* after)
{
    auto row = lock(db, patientId, classId);
    if (!row)
        return u"系统查找不到该病人的账户的信息!"_s;
    // Trimmed so that padding around the stored state cannot defeat the comparisons with the
    // one-character states below.
    const QString stored = row->frozen.trimmed();
    const Fragment where = byAccount(patientId, classId);
    db::Params p = where.params;
    switch (m.op) {
    case Upkeep::Edit:
        if (m.state != u"0" && m.state != u"1")
            return u"请先选择正确的账户状态!"_s;
        p.push_back({u"state"_s, m.state});
        p.push_back({u"alarm"_s, m.alarm});
        p.push_back({u"stop"_s, m.stop});
        db.exec(u"UPDATE SF_BRZHXX SET SFDJ00 = :state, BJJE00 = :alarm, TYJE00 = :stop WHERE "_s + where.sql, p);
        row->frozen = m.state;
        row->alarmAmount = m.alarm;
        row->stopAmount = m.stop;
        break;
    case Upkeep::Clear:
        // A clearing is refused in state 2 or 3, so the check it falls into can only stop a card
        // return. A card return is still accepted after a clearing, moving state 2 to 3. Neither
        // touches the balances.
        if (stored == ClearedState || stored == ReturnedState)
            return u"该病人的账户已经清账,不能重复清账!"_s;
        [[fallthrough]];
    case Upkeep::ReturnCard:
        if (stored == ReturnedState)
            return u"该病人的账户已经退卡,不能重复退卡!"_s;
        row->frozen = m.op == Upkeep::Clear ? QString(ClearedState) : QString(ReturnedState);
        p.push_back({u"state"_s, row->frozen});
        db.exec(u"UPDATE SF_BRZHXX SET SFDJ00 = :state WHERE "_s + where.sql, p);
        break;
    }
    if (after)
        *after = *row;
    return {};
}

// With cash -30 and transfer 80 the result is cash 0 and transfer 50. A missing account is passed
// over silently.
void Accounts::moveCashToTransfer(db::Connection& db, qint64 patientId, qint64 classId)
{
    auto row = lock(db, patientId, classId);
    if (!row)
        return;
    row->transfer += row->cash;
    row->cash = Money();
    writeAccountBalances(db, *row);
}

// A negative `delta` releases part of the amount held back. The new value is computed from the
// locked row, so two changes at once cannot lose one another.
std::optional<Money> Accounts::addStopAmount(db::Connection& db, qint64 patientId, Money delta)
{
    auto row = lock(db, patientId, DepositClass);
    if (!row)
        return std::nullopt;
    const Fragment where = byAccount(patientId, DepositClass);
    db::Params p = where.params;
    p.push_back({u"stop"_s, row->stopAmount + delta});
    db.exec(u"UPDATE SF_BRZHXX SET TYJE00 = :stop WHERE "_s + where.sql, p);
    return row->stopAmount + delta;
}

void Accounts::setArrearsAllowed(db::Connection& db, qint64 patientId, Money limit)
{
    requireAccountSave(db, "arrears");
    // Locks the patient's accounts in class order before the update, so that two saves doing this
    // take the rows in the same sequence and do not deadlock on each other.
    const db::ResultSet classes =
        db.query(u"SELECT JFLBID FROM SF_BRZHXX WHERE BRID00 = :brid ORDER BY JFLBID"_s + db.dialect().forUpdate(),
                 {{u"brid"_s, patientId}});
    db.exec(u"UPDATE SF_BRZHXX SET JCQFJE = :limit WHERE BRID00 = :brid"_s, {{u"limit"_s, limit}, {u"brid"_s, patientId}});
    for (const db::Row& r : classes)
        refreshArrears(db, patientId, r.integer(u"JFLBID"));
}

// A null own limit counts as 0 here, so it must be fixed beforehand: an account allowing 500 with
// no guarantee rows would otherwise drop to 0. With an own limit of 300 and valid rows of 250 the
// sum is 550.
std::optional<Money> Accounts::refreshArrears(db::Connection& db, qint64 patientId, qint64 classId)
{
    if (!lock(db, patientId, classId))
        return std::nullopt;
    const Fragment where = byAccount(patientId, classId);
    const Money own = db.queryValue(u"SELECT COALESCE(JCQFJE, 0) FROM SF_BRZHXX WHERE "_s + where.sql, where.params).toMoney();
    const Money sum = own + Guarantees::validSum(db, patientId, classId);
    db::Params p = where.params;
    p.push_back({u"qf"_s, sum});
    db.exec(u"UPDATE SF_BRZHXX SET YXQFJE = :qf WHERE "_s + where.sql, p);
    return sum;
}

qint64 Accounts::grantArrears(db::Connection& db, const Guarantees::Grant& grant)
{
    lockOrOpen(db, grant.patientId, grant.classId, Limits{});
    // Must come before the insert. With 500 allowed and a new grant of 200, fixing afterwards
    // would set the own limit to 300 and the sum would stay at 500, so the grant would add
    // nothing.
    fixOwnArrears(db, grant.patientId, grant.classId);
    // Read once, so that the date and time stored for the row belong to the same moment even
    // around midnight.
    const QDateTime now = db.serverNow();
    const qint64 id = Guarantees::insert(db, grant, now.toString(u"yyyyMMdd"_s), now.toString(u"HH:mm:ss"_s));
    refreshArrears(db, grant.patientId, grant.classId);
    return id;
}

bool Accounts::withdrawArrears(db::Connection& db, qint64 rowId, qint64 operatorId, const QString& operatorName)
{
    requireAccountSave(db, "arrears");
    // This read only tells which account to lock; whether the row is still valid is decided by
    // cancel, under that lock.
    const auto row = Guarantees::find(db, rowId);
    if (!row)
        return false;
    // The account's lock first: a second station cancelling the same row waits, then finds it invalid.
    lock(db, row->patientId, row->classId);
    fixOwnArrears(db, row->patientId, row->classId);
    const QDateTime now = db.serverNow();
    if (!Guarantees::cancel(db, rowId, operatorId, operatorName, now.toString(u"yyyyMMdd"_s), now.toString(u"HH:mm:ss"_s)))
        return false;
    refreshArrears(db, row->patientId, row->classId);
    return true;
}

int Accounts::expireArrears(db::Connection& db, const QString& today)
{
    requireAccountSave(db, "arrears");
    int expired = 0;
    const std::vector<Guarantees::Row> rows = Guarantees::expiring(db, today);
    for (size_t i = 0; i < rows.size(); ++i) {
        const Guarantees::Row& r = rows[i];
        // Account borders are found by comparing neighbours, so the rows of one account must stand
        // next to each other. For rows A, A, B, account A is locked and fixed before its first row
        // and recomputed after its second, then B gets the same. Fixing has to precede the first
        // expiry, while the old rows still count in the sum.
        const bool firstOfAccount = i == 0 || rows[i - 1].patientId != r.patientId || rows[i - 1].classId != r.classId;
        if (firstOfAccount) {
            lock(db, r.patientId, r.classId);
            fixOwnArrears(db, r.patientId, r.classId);
        }
        expired += Guarantees::expire(db, r.id) ? 1 : 0;
        const bool lastOfAccount =
            i + 1 == rows.size() || rows[i + 1].patientId != r.patientId || rows[i + 1].classId != r.classId;
        if (lastOfAccount)
            refreshArrears(db, r.patientId, r.classId);
    }
    return expired;
}

// Looks at cash only, so a transfer balance does not help. With cash -80 and arrears of 50 the
// result is 30; with cash -40 it is zero.
Money Accounts::shortfall(const Row& stored)
{
    const Money covered = stored.cash + stored.arrearsAllowed;
    return covered < Money() ? -covered : Money();
}

// The new balance does not depend on the stored one, so the row is not read or locked first. If no
// account matches, nothing is written and the caller is not told.
void Accounts::setInsuranceBalance(db::Connection& db, qint64 patientId, Money balance, std::optional<qint64> classId)
{
    requireAccountSave(db, "insurance balance");
    if (classId) {
        const Fragment where = byAccount(patientId, *classId);
        db::Params p = where.params;
        p.push_back({u"ye"_s, balance});
        db.exec(u"UPDATE SF_BRZHXX SET YBZHYE = :ye WHERE "_s + where.sql, p);
        return;
    }
    db.exec(u"UPDATE SF_BRZHXX SET YBZHYE = :ye WHERE BRID00 = :brid"_s, {{u"ye"_s, balance}, {u"brid"_s, patientId}});
}

void Accounts::setInsuranceShares(db::Connection& db, qint64 patientId, Money insurerPart, Money insuredShare)
{
    requireAccountSave(db, "insurance shares");
    const Fragment where = byAccount(patientId, DepositClass);
    db::Params p = where.params;
    p.push_back({u"bx"_s, insurerPart});
    p.push_back({u"zf"_s, insuredShare});
    db.exec(u"UPDATE SF_BRZHXX SET YBYJS0 = :bx, YBYZF0 = :zf WHERE "_s + where.sql, p);
}

// The parameter names carry a prefix so that callers can append their own, such as :cash or :stop,
// without a clash. `alias` qualifies both columns for use in a join.
Fragment Accounts::byAccount(qint64 patientId, qint64 classId, QStringView alias)
{
    return {qualified(alias, PatientId) + u" = :account_patient AND "_s + qualified(alias, ClassId) + u" = :account_class"_s,
            {{u"account_patient"_s, patientId}, {u"account_class"_s, classId}}};
}

} // namespace his::tables
