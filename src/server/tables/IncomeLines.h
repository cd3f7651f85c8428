#pragma once

#include "Fragment.h"
#include "HandIns.h"
#include "platform/db/Connection.h"

namespace his::tables {

// The outpatient income the income reports count, in one place: every fee line (SF_FYMX00 as
// `m`) of every bill (SF_BRFY00 as `b`), counted at the line's own charge time (CZRQ00, CZSJ00),
// so a refund's negated lines and a reduction's lines fall into the period they were made in and
// a bill settled later counts when it was charged. A registration's fee counts through the fee
// lines of its cash document; the visit row (SF_BRXXB0) is never summed, so an insured
// registration's fee is counted once. Asked by settlement time, a line counts when the settlement
// (SF_JZB000) that settled its bill falls in the period; a bill not settled yet does not count.
struct IncomeLines {
    // "0" all, "1" self-paid (ZFJE00), "2" charged to a payer (JZJE00 + GFJE00), "3" reduced (JMJE00).
    enum class FeeKind { All, SelfPaid, Charged, Reduced };
    // "0" every bill, "1" cash bills (account class 0), "2" deposit-account bills (class 1).
    enum class PayClass { All, Cash, Deposit };
    // "0" the ordering department (KDKS00), "1" the executing one (ZXKS00), "2" the ordering one
    // except lines a non-clinical department executed, which count at that department.
    enum class DeptBasis { Ordering, Executing, MedTechExecuting };

    static FeeKind feeKind(const QString& code);
    static PayClass payClass(const QString& code);
    static DeptBasis deptBasis(const QString& code);

    // The SQL amount of a line of that kind, over `m`.
    static QString amount(FeeKind kind);
    // The SQL department number of a line, over `m` (and `x`, the executing department, joined by from()).
    static QString department(DeptBasis basis);
    // "SF_FYMX00 m JOIN SF_BRFY00 b ... LEFT JOIN BM_BMBM00 x (the executing department)".
    static QString from();
    // The lines of settled bills only: from() with the settlement as `j`, and the condition on `b`.
    static QString settledFrom() { return from() + QStringLiteral(" JOIN SF_JZB000 j ON j.JZDH00 = b.JZDH00"); }
    static QString settled() { return QStringLiteral("b.JZDH00 <> 0"); }
    // How a settled line's bill was paid, over `b` and `j`: 2 by an insurer (an insurer's
    // registration on the settlement), 1 from the IC card's deposit account, 0 in cash.
    static QString settledBy();
    // 1 when the bill was paid from the deposit account (account class 1), else 0.
    static QString paidFromAccount();

    // Which lines: the period, and each filter that is set.
    struct Filter {
        HandIns::Period period;
        PayClass pay = PayClass::All;
        DeptBasis basis = DeptBasis::Ordering;
        std::optional<qint64> feeClass;     // the bill's fee class BRFB00
        QString feeClassName;               // or the fee class by its name (BM_BRFBB0.FBMC00)
        QString patientClass;               // an insurance patient class (IC_YBBRLB.YBMC00) by its fee class
        bool mainCentre = false;            // the class with every class of its centre
        std::optional<qint64> dept;         // the line's department by the basis
        QString deptName;                   // or the departments of that name
        QString branch;                     // the department's hospital YYID00
        QString cashierName;                // the bill's cashier by name
        bool drugsLeftOut = false;          // item numbers from 9999999990 up left out
        bool bySettlement = false;          // the period holds the bill's settlement, not the line's charge
        std::optional<qint64> specialty;    // the visit's specialty: its number table's GHZKBH
    };
    // Its values are bound under names starting with `tag`.
    static Fragment where(const Filter& f, const QString& tag = QStringLiteral("inc"));
    // The filter's conditions on the bill's account class and the department, over the given
    // columns: the part of where() the per-day sums (IncomeDays) answer too; "1 = 1" when unset.
    static Fragment keys(const Filter& f, const QString& accountClass, const QString& dept, const QString& tag);

    // The charge item's invoice item code (BM_FPXM00.BH0000, two digits) and its accounting item
    // code (BM_YYHSXMMX.BH0000); joined by from() as `fp` and `hs`.
    static QString invoiceCode() { return QStringLiteral("fp.BH0000"); }
    static QString accountingCode() { return QStringLiteral("hs.BH0000"); }
};

} // namespace his::tables
