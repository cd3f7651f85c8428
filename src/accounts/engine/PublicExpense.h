#pragma once

#include "platform/core/Money.h"
#include "platform/db/ResultSet.h"

#include <QString>
#include <vector>

namespace his::db {
class Connection;
}

// A contracted unit's public-expense fees settled in one summary settlement, and the split of a
// public-medical cost row.
namespace his::accounts {

// ---- Summary settlement (SF_TYBRJZ, SF_TYJZMX)

// The unit's unsettled fee lines of a charge-date range: bills with JZDH00 0, patients of fee
// classes other than 1 and 3, not the card fee item.
struct UnitFeeRange {
    qint64 unit = 0;
    QString from, to;       // "YYYYMMDD"
    qint64 cardFeeItem = 0;
};
db::ResultSet UnitFeeLines(db::Connection& db, const UnitFeeRange& r);
struct UnitFeeTotals {
    Money total, self, account, reduction;
};
UnitFeeTotals SumUnitFees(const db::ResultSet& lines);
// FPXMID, XMMC00, JE0000: the total row "合计" (FPXMID 0), then one row per invoice item.
db::ResultSet UnitItemSummary(db::Connection& db, const UnitFeeRange& r, Money total);

struct UnitSettlement {
    qint64 number = 0;      // 0: nothing was settled
    UnitFeeTotals totals;
};
// In one save: the lines read again, each of their bills marked settled (JZDH00 set to minus the
// settlement's number) only while still unsettled, the settlement and its item lines written from
// what was read. A bill settled meanwhile (another station) refuses the whole save: throws.
// Nothing to settle gives number 0.
UnitSettlement SettleUnitFees(db::Connection& db, const UnitFeeRange& r, qint64 operatorId);

// What the receipt prints, read from the database alone.
struct SummaryReceipt {
    QString unitName;
    qint64 number = 0;
    Money total, self, account, reduction;
    QString from, to;
    struct Item {
        QString name;
        Money amount;
    };
    std::vector<Item> items;   // by TYXMBH, zero lines included (they leave their slot empty)
};
SummaryReceipt ReadSummarySettlement(db::Connection& db, qint64 number);

// ---- Public-medical cost rows (SF_GYBB00)

struct CostRowFilter {
    QString sheet, serial;      // beginnings, typed
    QString cashier;            // the cashier's number; blank: any
    bool showZero = false, onlyN = false;
    QString prefixes;           // "A,B"
    QString branch;             // YYID00; blank: all
    bool byHandInTime = true;
    QString fromDate, fromTime, toDate, toTime;
};
db::ResultSet CostRows(db::Connection& db, const CostRowFilter& f);

struct FeeSplit {
    QString refusal;       // the box's text; nothing written
    QString newSerial;     // the row written
};
// Moves the amounts out of the row `serial` into a new row with the next serial of its day and
// cashier (taken under the serials' lock), pointing back through YSXH00; the update and the
// insert in one save. Amounts above the row's, or negative, are refused.
FeeSplit SplitCostRow(db::Connection& db, const QString& serial, Money chinese, Money western);

} // namespace his::accounts
