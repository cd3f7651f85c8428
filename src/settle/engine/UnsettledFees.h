#pragma once

#include "platform/core/Money.h"
#include "platform/db/ResultSet.h"
#include "platform/db/Value.h"

#include <QString>
#include <optional>
#include <vector>

namespace his::db {
class Connection;
}

// Which open bill lines a settlement covers: one rule that the totals, the invoice-item list, the
// lines and the settlement all read. Open bills are SF_BRFY00 rows with JZDH00 0; a bill dated
// "19990101" counts as dated the last day of the range.
namespace his::settle {

inline const QString PlaceholderBillDate = QStringLiteral("19990101");

struct FeeSelection {
    qint64 patientId = 0;
    qint64 accountType = 0;
    QString fromDate, toDate;   // "YYYYMMDD"
    QString registrationNo;     // blank or "0": every registration
    int mode = 0;               // special-disease selection mode 0-4
    QString diseaseCode;        // the chosen special disease (modes 1-4)
    bool wholeBills = false;    // mode 1: some bill has an '04'/'06' line but not the disease
    // The card-fee item is left out unless SF_ICKSFCYJS says it takes part.
    bool cardFeeExcluded = true;
    qint64 cardFeeItemId = 0;

    bool limitedToRegistration() const;
};

// The selection as the process's parameters set it (card fee, mode), without the patient.
FeeSelection selectionFromParameters();

struct SettleTotals {
    std::optional<Money> total, cash, account, other; // nothing when no line is selected
    Money headerCash, headerAccount;                  // bills marked CXPJR0 '999999'

    // As the window shows them: cash and account parts with the header-only bills added.
    Money cashShown() const { return cash.value_or(Money()) + headerCash; }
    Money accountShown() const { return account.value_or(Money()) + headerAccount; }
};

struct InvoiceItemTotal {
    qint64 itemId = 0;   // FPXMID; 0 for the total row
    QString name;        // XMMC00
    Money amount;        // JE0000
};

class UnsettledFees {
public:
    UnsettledFees(db::Connection& db, FeeSelection selection) : m_db(db), m_sel(std::move(selection)) {}

    const FeeSelection& selection() const { return m_sel; }
    FeeSelection& selection() { return m_sel; }

    // Mode 1: the amount on bills that have an '04'/'06' line but not the disease; 0 in other modes.
    Money specialDiseaseSplitAmount();
    // Works the split out again and sums the selected lines.
    SettleTotals totals();
    // The total row first (with the shown total), then one row per invoice item and part.
    std::vector<InvoiceItemTotal> invoiceItems(Money shownTotal);
    // The lines of one invoice item (0: every selected line), with CZYXM0 and MZH000 of the bill.
    db::ResultSet lines(qint64 invoiceItemId);
    // The open bills of the selection (DJH000), each once.
    std::vector<qint64> billNumbers();
    // Inside the settlement's save: the patient's open bills on the placeholder date (of the
    // registration, when limited to one) take the range's last day, as the selection counted them.
    int redatePlaceholderBills();

private:
    enum class Use { Sum, Items, Lines, Bills };
    struct Part {
        QString conditions;
        bool bare = false; // the sum reads the lines without their item (mode 2, second part)
    };
    std::vector<Part> parts(bool wholeBills) const;
    QString baseConditions() const;
    QString fromClause(Use use, const Part& part) const;
    db::Params params() const;
    // %PART% in `select` is the part's number from 1.
    QString statement(Use use, const QString& select, const QString& tail, bool wholeBills) const;

    db::Connection& m_db;
    FeeSelection m_sel;
};

// PickAmountByMode: mode 0 the total, mode 1 the part, any other mode the total minus the part.
Money PickAmountByMode(int mode, Money part, Money total);

} // namespace his::settle
