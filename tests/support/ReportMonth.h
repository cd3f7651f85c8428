#pragma once

#include "platform/core/Clock.h"
#include "platform/core/Money.h"
#include "platform/db/Connection.h"
#include "support/MonthData.h"

#include <QString>
#include <functional>
#include <vector>

namespace his::test {

// A small month (November 2026) for the report statistics, saved through the program's own
// routines: the catalogue of generateMonth() with departments of two hospitals, invoice and
// accounting items (with their column order), patient and fee classes; then each charge made by
// F12 through the fee window's save (ChargeSave, paid as offered at the payment-modes dialog) by
// one of two cashiers at the moment the clock is set to, paid in cash or charged to the patient's
// deposit account (left unsettled); registrations at the desk through the registration save,
// two of them giving out a card whose deposit is billed (the card fee item of IC_SFDM); a line of
// a cash charge refunded at the refund window days later; then the
// cashiers' hand-ins over cut-off periods and their confirmation by finance; a deposit charge left unsettled and reduced the next
// day (so its self-paid and reduced parts differ from its total). The reports' tests sum the stored lines themselves
// (lines()) and compare every cell of a statistic with that sum.
struct ReportMonth {
    static constexpr qint64 CashierA = 11, CashierB = 12, Finance = 21;
    static constexpr qint64 DeptInternal = 101, DeptSurgery = 102, DeptLab = 103, DeptBranchClinic = 201;
    static constexpr qint64 FeeClassSelf = 1, FeeClassPublic = 2;
    static const char* const BranchMain;   // XT_YYXX00.YYID00 of the main hospital (departments 1xx)
    static const char* const BranchSouth;  // of the branch (departments 2xx)
    static QString cashierName(qint64 cashier);
    static QString deptName(qint64 dept);

    // One charge: its visit, moment, cashier, ordering (visit) department, fee class, and its lines'
    // items (catalogue numbers), quantities and executing departments.
    struct Charge {
        qint64 visit;
        QDateTime at;
        qint64 cashier;
        qint64 orderingDept;
        qint64 feeClass;
        bool deposit;   // charged to the patient's deposit account and left unsettled, else paid in cash
        std::vector<std::tuple<qint64, int, qint64>> lines;   // item, quantity, executing department
    };
    // A hand-in: the cashier's open payments up to the cut-off become one sheet, confirmed or not;
    // with settleFirst, every open account bill up to the cut-off is settled first (the day's
    // settlement of the hand-in window), so those bills are settled later than charged.
    struct HandIn {
        qint64 cashier;
        QDateTime cutOff;
        bool confirmed;
        bool settleFirst = false;
    };

    // A reduction of one line of a charge's unsettled deposit bill through the reduction
    // window's engine (FeeReduction), found by the visit's registration number, approved by finance.
    struct Reduction {
        qint64 visit;
        QDateTime at;
        qint64 item;     // the line's item
        Money amount;
    };

    // A registration at the desk through the registration save (SP_SF_BRGHXX), its fee paid in
    // cash or from the deposit account; a card issued with it bills the card's deposit too.
    struct Registration {
        qint64 patient;
        QDateTime at;
        qint64 clerk;   // a cashier
        qint64 dept;
        Money fee;      // the registration fee (item RegistrationFeeItem)
        bool deposit = false;
        const char* card = nullptr;   // IC_YHXX00.ICKH00 of a stock card given out, carrying CardFee
    };
    // A refund at the refund window (RefundDesk) of one line of a cash charge's settled bill by the
    // cashier who charged it: the old settlement is negated and the rest settled anew.
    struct Refund {
        qint64 visit;
        QDateTime at;
        qint64 cashier;
        qint64 item;   // the line's item
    };

    // The registration fee's and the card deposit's items (IC_SFDM), beside the catalogue.
    static constexpr qint64 CardFeeItem = 25, RegistrationFeeItem = 26;
    static Money cardFee() { return Money::fromFen(1000); }

    MonthSize size{.items = 24, .visits = 60, .feeLines = 0, .linesPerBill = 1};
    std::vector<Charge> charges;
    std::vector<Registration> registrations;
    std::vector<Refund> refunds;
    std::vector<Reduction> reductions;
    std::vector<HandIn> handIns;
    std::vector<qint64> sheets;   // the sheets made, in handIns' order

    // The month's charges and hand-ins (deterministic).
    static ReportMonth standard();
    // Seeds the reference rows, saves every charge and hand-in, each at its moment on `clock`
    // (left at the month's end). Fails the test (gtest) when a save is refused.
    void build(db::Connection& c, FixedClock& clock);
    // One more charge saved as build() saves them, at the clock's moment (a test's late one).
    void save(db::Connection& c, const Charge& ch) const;

    // A stored fee line with what the statistics group it by.
    struct Line {
        qint64 bill = 0, item = 0, orderingDept = 0, execDept = 0, feeClass = 0, accountClass = 0;
        qint64 patient = 0, settlement = 0;   // the bill's patient and the settlement that settled it (0: none)
        QString itemName, invoiceCode, invoiceName, accountingCode, date, time, cashierName;
        Money total, selfPaid, charged, reduced, quantity;
        QString stamp() const { return date + time; }
    };
    // Every fee line as stored, read back whole.
    static std::vector<Line> lines(db::Connection& c);
    // The sum of `value` over the lines that `keep` keeps.
    static Money sum(const std::vector<Line>& lines, const std::function<bool(const Line&)>& keep,
                     const std::function<Money(const Line&)>& value);

    // The accounting items: code, name and column number (BM_PARAMS.XLH000).
    struct AccountingItem {
        const char* code;
        const char* name;
        const char* column;
    };
    static std::vector<AccountingItem> accountingItems();
    // Accounting code of a catalogue item; empty for an item outside the order table.
    static QString accountingCodeOf(qint64 item);
};

} // namespace his::test
