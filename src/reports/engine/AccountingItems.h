#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace his::db {
class Connection;
}

namespace his::reports {

// The serial of the n-th accounting statistic item (from 1): "01" ... "09", then "10", "100".
QString accountingSerial(int n);

// What the rebuild of BM_PARAMS did.
struct RebuildOutcome {
    bool rebuilt = false;   // the table was stale and has been written again
    bool failed = false;    // the rewrite failed and was undone whole
    QString errorText;      // "执行添加表BM_PARAMS操作失败," + the error's own text
};

// SF_SF_CHECKHSXM: whether BM_PARAMS still matches the accounting item dictionary.
bool accountingItemsCurrent(db::Connection& db);

// RebuildAccountingItemParams: when the check reports the table stale, BM_PARAMS is written again
// from BM_YYHSXM in its display order (XSXLH0, BH0000), numbered by accountingSerial, in one
// save of its own: a failure leaves the table as it was. Runs outside any save.
RebuildOutcome RebuildAccountingItemParams(db::Connection& db);

// BM_PARAMS as the order dialog lists it: in serial order.
struct AccountingItemEntry {
    QString text;   // trimmed XMMC00 + "(" + trimmed BH0000 + ")"
    QString code;   // BH0000 as stored
};
std::vector<AccountingItemEntry> readAccountingItemOrder(db::Connection& db);

// The order saved: BM_PARAMS emptied and each code written in list order with its serial, from
// the dictionary row(s) of that code (a vanished code writes nothing and leaves a gap), in one
// save that commits.
void SaveAccountingItemOrder(db::Connection& db, const QStringList& codes);

// The order dialog's list: moves of the selected entry, each keeping the entry selected.
class AccountingItemOrder {
public:
    explicit AccountingItemOrder(std::vector<AccountingItemEntry> entries = {}) : m_entries(std::move(entries)) {}
    const std::vector<AccountingItemEntry>& entries() const { return m_entries; }
    QStringList codes() const;
    // Each returns the entry's new position (the same when it cannot move; -1 for no entry).
    int moveUp(int index);
    int moveDown(int index);
    int moveTop(int index);
    int moveBottom(int index);
    // Dropped on the entry at `target` (the entries between shift by one); past the end: last.
    int moveTo(int index, int target);

private:
    std::vector<AccountingItemEntry> m_entries;
};

} // namespace his::reports
