#pragma once

#include "Fragment.h"
#include "Guarantees.h"
#include "platform/db/Connection.h"
#include "platform/db/ResultSet.h"

#include <optional>

namespace his::tables {

// SF_BRZHXX: a patient's account of one class (class 1 is the deposit account). Its one owner:
// nothing else writes the table. Balances move under the row lock, and every limit (stop amount,
// arrears, refund) is checked against the stored row, never against what a window showed.
struct Accounts {
    static constexpr QLatin1String Table{"SF_BRZHXX"};
    static constexpr QLatin1String PatientId{"BRID00"};
    static constexpr QLatin1String ClassId{"JFLBID"};
    static constexpr QLatin1String Total{"ZYE000"};
    static constexpr QLatin1String Cash{"XJYE00"};
    static constexpr QLatin1String Transfer{"ZZYE00"};
    static constexpr QLatin1String ArrearsAllowed{"YXQFJE"};
    static constexpr QLatin1String Frozen{"SFDJ00"};
    static constexpr QLatin1String InsuranceBalance{"YBZHYE"};
    static constexpr QLatin1String SocialCard{"YBSBK0"};
    static constexpr QLatin1String StopAmount{"TYJE00"};  // held back from refunds
    static constexpr QLatin1String OpenDate{"KHRQ00"};
    static constexpr QLatin1String AlarmAmount{"BJJE00"};
    static constexpr QLatin1String AccountStop{"ZHTYJE"};
    static constexpr QLatin1String InsurerPart{"YBYJS0"};
    static constexpr QLatin1String InsuredShare{"YBYZF0"};
    static constexpr qint64 DepositClass = 1;

    struct Row {
        qint64 patientId = 0, classId = 0;
        Money total, cash, transfer, arrearsAllowed, insuranceBalance, stopAmount, alarmAmount, accountStop, insurerPart,
            insuredShare;
        QString frozen, socialCard, openDate;
    };
    static Row read(const db::Row& r);
    static std::optional<Row> find(db::Connection& db, qint64 patientId, qint64 classId);
    // The row locked until the open save ends (FOR UPDATE; SQLite's save holds the write lock).
    static std::optional<Row> lock(db::Connection& db, qint64 patientId, qint64 classId);

    // The limits a new account starts with.
    struct Limits {
        Money arrearsAllowed, stopAmount, alarmAmount;
        std::optional<Money> accountStop;
        QString openDate;
    };
    // A new account holding `cash` and `transfer`; an account that exists already is refused
    // by the key.
    static void open(db::Connection& db, qint64 patientId, qint64 classId, Money cash, Money transfer, const Limits& limits);
    // The account, opened empty with `limits` when missing, locked.
    static Row lockOrOpen(db::Connection& db, qint64 patientId, qint64 classId, const Limits& limits);

    // What a balance column holds (NUMERIC(14,2)), either sign: a booking that would carry a
    // balance past it is refused with OverflowText, never stored.
    static constexpr Money ColumnLimit = Money::fromFen(99999999999999);
    static constexpr const char* OverflowText = "金额溢出.";
    static bool holds(Money amount) { return amount <= ColumnLimit && -ColumnLimit <= amount; }
    // Whether every balance of the stored row still fits once `cash` and `transfer` are added.
    static bool creditFits(const Row& stored, Money cash, Money transfer);

    // Money paid in or given back: added to the cash and transfer balances and the total.
    // Nothing when the account does not exist.
    static std::optional<Row> credit(db::Connection& db, qint64 patientId, qint64 classId, Money cash, Money transfer);

    // A payment from the cash balance. `WithinArrears` refuses (nothing written, nothing returned)
    // when the total and the arrears allowed do not cover it beside what the account's open bills
    // hold; `Unchecked` books it whatever the balance (a settlement of bills already charged to the
    // account).
    enum class DebitRule { Unchecked, WithinArrears };
    static std::optional<Row> debit(db::Connection& db, qint64 patientId, qint64 classId, Money amount, DebitRule rule);
    // The cash part of the account's open (unsettled) bills: their settlement will take it whatever
    // the balance is then, so the balance holds it for them. Never below zero.
    static Money heldByOpenBills(db::Connection& db, qint64 patientId, qint64 classId);
    // The part of `amount` the total covers beside what the open bills hold, taken from the cash
    // balance; 0 when none.
    static Money debitCovered(db::Connection& db, qint64 patientId, qint64 classId, Money amount);

    // A refund of `amount` (positive) from the cash or the transfer balance.
    enum class RefundFrom { Cash, Transfer, CardPayments };
    struct Refund {
        RefundFrom from = RefundFrom::Cash;
        Money amount;
        bool cashIncludesTransfer = false;  // SF_ZZSRSFNYXJTC "Y": transfer income refunded in cash
        bool wholeBalance = false;          // the account closes (card return): no amount is held back
    };
    // The refusal the stored row gives to a refund, in the system's words; empty when it passes.
    static QString refundRefusal(const Row& stored, const Refund& refund);
    // The refund checked against the locked row and booked; its refusal (nothing written) or empty.
    static QString refund(db::Connection& db, qint64 patientId, qint64 classId, const Refund& refund);

    // An insured patient's transfer pays his cash debt first: cash and transfer become one
    // transfer balance (the total is unchanged).
    static void moveCashToTransfer(db::Connection& db, qint64 patientId, qint64 classId);
    // The deposit account's amount held back, moved by `delta`; the stored amount after it.
    static std::optional<Money> addStopAmount(db::Connection& db, qint64 patientId, Money delta);
    // The arrears allowed (YXQFJE) is one sum, kept here: the account's own limit (JCQFJE, the
    // insurer's) plus its valid guarantee and arrears rows (SF_BRDB00). Every change of either
    // recomputes it under the account's row lock in the same save.
    // The own limit on every account of the patient.
    static void setArrearsAllowed(db::Connection& db, qint64 patientId, Money limit);
    // The sum recomputed on the locked account; nothing when it does not exist.
    static std::optional<Money> refreshArrears(db::Connection& db, qint64 patientId, qint64 classId);
    // A guarantee or allowed debt on the account (opened empty when missing): the new row's id.
    static qint64 grantArrears(db::Connection& db, const Guarantees::Grant& grant);
    // A valid row cancelled; false (nothing written) when it is missing or no longer valid.
    static bool withdrawArrears(db::Connection& db, qint64 rowId, qint64 operatorId, const QString& operatorName);
    // The valid rows ending before `today` made invalid, account by account; how many.
    static int expireArrears(db::Connection& db, const QString& today);
    // Whether the total and the arrears allowed cover `owed` (what the account's open bills will take).
    static bool carries(const Row& stored, Money owed) { return owed <= stored.total + stored.arrearsAllowed; }
    // What the cash balance lacks beyond the arrears allowed; zero when they cover it.
    static Money shortfall(const Row& stored);
    // The insurer's account balance on the patient's accounts (all classes, or one).
    static void setInsuranceBalance(db::Connection& db, qint64 patientId, Money balance,
                                    std::optional<qint64> classId = std::nullopt);
    // The pre-settlement figures of an insured patient on his deposit account.
    static void setInsuranceShares(db::Connection& db, qint64 patientId, Money insurerPart, Money insuredShare);

    // The desk's upkeep of an account: its state and its alarm and stop limits changed (never
    // the arrears allowed, which its guarantees own), or the account closed by a clearing or a
    // card return, which then holds what is to be paid back.
    enum class Upkeep { Edit, Clear, ReturnCard };
    static constexpr QLatin1String ClearedState{"2"};
    static constexpr QLatin1String ReturnedState{"3"};
    struct Maintenance {
        Upkeep op = Upkeep::Edit;
        QString state;      // "0" or "1", for an edit
        Money alarm, stop;  // for an edit
    };
    // Done under the row lock against the stored state: a second clearing, a card return of an
    // account closed by one already, or a missing account is refused (nothing written). The
    // refusal in the system's words, or empty with `after` holding the row as it now stands.
    static QString maintain(db::Connection& db, qint64 patientId, qint64 classId, const Maintenance& m, Row* after);

    static Fragment byAccount(qint64 patientId, qint64 classId, QStringView alias = {});
};

} // namespace his::tables
