#pragma once

#include "FeeReduction.h"

#include <QDate>

// The approver's reductions of a visit's unsettled charges by invoice item: on charged fee lines
// (reduction lines), on uncharged order lines, and the adjustment of uncharged reductions.
namespace his::refunds {

enum class ApprovalKind { Charged, Uncharged, Adjust };

class ApprovalHooks {
public:
    virtual ~ApprovalHooks() = default;
    virtual std::optional<ReductionApprover> approver() = 0;
    virtual void showForm(const QString& caption, const QString& message, const QString& detail) = 0;
};

enum class GrantBasis { Total, ItemAmount, ItemRatio };

class ReductionApproval {
public:
    ReductionApproval(db::Connection& db, Ask& ask, session::Operator op, ApprovalKind kind);

    ApprovalKind kind() const { return m_kind; }
    QString caption() const;
    // SF_SFXYBFSJMJE "Y": gross figures.
    bool grossFigures() const;
    QDate firstDay() const;

    // FindPatientVisits: false after the box.
    bool FindPatientVisits(const QString& cardNo, const QDate& from, const QDate& to);
    const std::vector<db::Row>& visits() const { return m_visits; }
    // LoadVisitFees of the registration listed at `row` (none: the lists empty).
    void LoadVisitFees(int row);
    const std::vector<db::Row>& invoiceItems() const { return m_items; }
    const std::vector<db::Row>& reducedItems() const { return m_reduced; }
    std::vector<db::Row> itemDetail(int itemRow) const;
    Money VisitTotal() const { return m_visitTotal; }
    const db::Row& visitTotals() const { return m_totals; }
    Money reducedTotal() const { return m_reducedTotal; }

    // The grant buttons: the number asked, checked, and ApproveReduction. True when saved.
    bool grant(GrantBasis basis, int itemRow, ApprovalHooks& hooks);
    bool cancelReduction(int reducedRow, ApprovalHooks& hooks);
    bool adjustReduction(int reducedRow, ApprovalHooks& hooks);

private:
    void warn(const QString& text);
    bool ApproveReduction(qint64 itemId, Money amount, ApprovalHooks& hooks);

    db::Connection& m_db;
    Ask& m_ask;
    session::Operator m_op;
    ApprovalKind m_kind;
    std::vector<db::Row> m_visits, m_items, m_reduced;
    int m_visitRow = -1;
    db::Row m_totals;
    Money m_visitTotal, m_reducedTotal;
};

} // namespace his::refunds
