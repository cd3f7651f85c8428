#pragma once

#include "platform/core/Ask.h"
#include "platform/core/Money.h"
#include "platform/db/ResultSet.h"
#include "session/Operator.h"

#include <QString>
#include <optional>
#include <vector>

namespace his::db {
class Connection;
}

// Reductions (减免) and discounts (优惠) of a patient's unsettled fee lines before settlement:
// per line or on several lines at once, and on the patient's self-paid total.
namespace his::refunds {

// The employee who approves a reduction, confirmed in the auditor dialog.
struct ReductionApprover {
    qint64 id = 0;
    QString name;
};

class ReductionHooks {
public:
    virtual ~ReductionHooks() = default;
    virtual bool cardMatchesPatient(const QString& cardNo) = 0;
    // The approver confirms in the auditor dialog; nothing when he did not.
    virtual std::optional<ReductionApprover> approver() = 0;
    virtual void showForm(const QString& caption, const QString& message, const QString& detail) = 0;
    virtual void showDbError(const QString& caption, const QString& message, const QString& error) = 0;
};

// What the per-line dialog is given.
struct LineReductionSetup {
    QString kindFlag;  // "1" reduction, "2" discount
    QString reason;
    QString itemName;
    Money total, prior, selfPayLimit;
    qint64 feeLineId = 0;
};

// What the per-line dialog hands back when closed with OK.
struct LineReductionEntry {
    bool byRatio = false;
    Money amount;
    int percent = 100;
    ReductionApprover approver;
    QString reason, approvalDate;
};

struct TotalReductionSetup {
    QString operationFlag;
    Money available;
    qint64 feeLineId = 0;
};

class FeeReduction {
public:
    FeeReduction(db::Connection& db, Ask& ask, session::Operator op);

    void SetMode(const QString& mode);
    const QString& mode() const { return m_mode; }
    bool reducing() const { return m_mode != u"优惠"; }
    QString caption() const;
    QString lineButton() const;
    QString totalButton() const;
    bool totalButtonShown() const;

    // LoadPatientFees: false after a box (nothing to list).
    bool LoadPatientFees(const QString& cardNo, const QString& registrationNo);
    const db::Row& patient() const { return m_patient; }
    qint64 patientId() const { return m_patientId; }
    const std::vector<db::Row>& lines() const { return m_lines; }
    Money ReducibleTotal() const { return m_reducible; }
    Money SelfPayTotal() const { return m_selfPay; }
    void reload();

    // The per-line button up to the dialog: nothing after a box, or when the current line is
    // already reduced or discounted.
    std::optional<LineReductionSetup> startLineReduction(int current, const std::vector<int>& selected);
    // The dialog's checks on "确定", in order; true when it may close with OK.
    bool checkLineEntry(const LineReductionSetup& setup, const QString& cardNo, const QString& amountText, ReductionHooks& hooks);
    // The selected lines reduced in one save, all or none; the list reloads.
    bool runLineReduction(const std::vector<int>& selected, const LineReductionEntry& entry, ReductionHooks& hooks);
    // One line's reduction: the amount, or its total times the ratio rounded to the fen.
    static Money lineReduction(Money lineTotal, const LineReductionEntry& entry);
    static Money ratioOf(Money total, int percent);

    // The by-total button up to the dialog: nothing after a box.
    std::optional<TotalReductionSetup> startTotalReduction(int current, bool reductionButton, ReductionHooks& hooks);
    // The by-total dialog's "确定": true when the reduction is saved and the dialog closes.
    bool confirmTotalReduction(const TotalReductionSetup& setup, const QString& cardNo, const QString& amountText,
                               const QString& reason, const QDateTime& approvalTime, ReductionHooks& hooks);

private:
    db::Connection& m_db;
    Ask& m_ask;
    session::Operator m_op;
    QString m_mode = QStringLiteral("减免");
    db::Row m_patient;
    qint64 m_patientId = 0;
    std::vector<db::Row> m_lines;
    Money m_reducible, m_selfPay;
};

} // namespace his::refunds
