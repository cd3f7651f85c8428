#pragma once

#include "platform/core/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace his::db {
class Connection;
}

// The accounting voucher: its lines (SF_KJPZWH) kept by finance, and the voucher of a period
// computed from them and written to a spreadsheet for the books.
namespace his::closing {

// Put in front of a save error's own text; empty unless a pricing window of this run set it.
extern QString gUpdateErrorText;

struct VoucherBranch {
    QString id, shortName;
};
// The branches that take part in voucher work (all but "970114"), in the table's order.
std::vector<VoucherBranch> VoucherBranches(db::Connection& db);
// A line's branch; nothing when the branch has no row.
std::optional<VoucherBranch> VoucherBranchOf(db::Connection& db, const QString& id);

struct VoucherLine {
    qint64 id = 0;
    QString item, subject, summary, branch, sql;
    int side = 0;    // 0 outpatient, 1 inpatient
    int order = 0;
    int entry = 0;   // 0 debit, 1 credit
};
std::vector<VoucherLine> VoucherLines(db::Connection& db);

// The line window's state word and save mode ("0" browse, "1" insert, "2" update).
struct VoucherEditState {
    bool browsing = true;   // add, delete, edit and refresh enabled; save and cancel not
    QString saveMode = QStringLiteral("0");
    // "Add", "Edit", "Save", "Cancel" without regard to case; false and nothing changed otherwise.
    bool set(const QString& word);
};

// What the operator typed, as the edits hold it.
struct VoucherLineInput {
    QString id, item, subject, summary, order, sql;
    QString branchText, branchValue;
    bool inpatient = false, credit = false;
};
struct VoucherSaveOutcome {
    enum Kind { Saved, Incomplete, Failed } kind = Saved;
    QString errorText;   // Failed: the update error text, CR and the error's own text
};
// Inserts (mode "1") or updates (mode "2") one line in one save; every value is bound. A line
// with an empty field is Incomplete; a failure (an order that is no integer) rolls the save back.
VoucherSaveOutcome SaveVoucherLine(db::Connection& db, const QString& saveMode, const VoucherLineInput& in);
// Deletes the line of that id in one save; false (and nothing deleted) when it fails.
bool DeleteVoucherLine(db::Connection& db, const QString& idText);

struct VoucherEntry {
    QString summary, subject;
    Money debit, credit;
    QString department;
};
// SP_SF_KJPZSJTJ for a branch, a period of whole days and a side; its batch's entries with an
// amount, in order; the batch is deleted in the same save. A refused or failed statistic throws
// and leaves nothing behind.
std::vector<VoucherEntry> ComputeVoucher(db::Connection& db, const QString& branch, const QDate& from, const QDate& to,
                                         bool inpatient);

// The export's proposed file name: branch, side and period.
QString VoucherExportTitle(const QString& branchText, bool inpatient, const QDate& from, const QDate& to);
// The sheet the books read: row 1 the field names, then one row per entry, every value as text;
// the third column (the debit amounts) is written in the text format.
std::vector<QStringList> VoucherSheetRows(const std::vector<VoucherEntry>& entries);
inline constexpr int VoucherTextColumn = 2;

} // namespace his::closing
