/*
 * Declares one shared window for reduction work and three subclasses that add nothing but a
 * constructor. The base takes an approval kind and a form name, owns the engine that does the
 * work, and offers the find, load, grant, cancel and adjust actions.
 */
#pragma once

#include "refunds/engine/ReductionApproval.h"
#include "widgets/engine/CommandWindow.h"

#include <QWidget>
#include <memory>

class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace his::refunds {

// The layout the approval and adjustment windows share: a visit found by card, its invoice items
// and details (approval windows), and its reduced items.
class ReductionApprovalWindow : public QWidget, public widgets::CommandWindow {
public:
    ReductionApprovalWindow(QWidget* parent, ApprovalKind kind, const char* formName);
    ~ReductionApprovalWindow() override;
    // No setup call is taken here: each one is answered with false, whatever its name.
    bool applySetup(const widgets::SetupCall&) override { return false; }

    void FindPatientVisits();
    void LoadVisitFees();
    void grant(GrantBasis basis);
    void cancelReduction();
    void adjustReduction();
    ReductionApproval& engine() { return *m_engine; }

    QLineEdit* edICKH00;
    QPushButton *SpeedButton1, *BtnRefresh, *BtnExit;
    QDateEdit *edFromDate, *edToDate;
    // Pointers that start as null need a test before use; those without an initializer hold no
    // valid value until the constructor assigns them.
    QTableWidget *DBGrid1, *DBGrid2 = nullptr, *DBGrid3 = nullptr, *DBGrid4;
    QLineEdit *edHJJE00 = nullptr, *edXJJE00 = nullptr, *edJZJE00 = nullptr, *edGFJE00 = nullptr, *edHJJMJE;
    QPushButton *BtnJMallJE, *BtnJMFPJE = nullptr, *BtnJMFPBL = nullptr, *btnCancelJM = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showVisit();
    void showDetail();
    void enableButtons();

    // Declared ahead of m_engine, so it is built first and destroyed last.
    std::unique_ptr<Ask> m_ask;
    std::unique_ptr<ReductionApproval> m_engine;
    bool m_shown = false;
};

class TfrmMZSF_FYJMSP : public ReductionApprovalWindow {
public:
    explicit TfrmMZSF_FYJMSP(QWidget* parent = nullptr);
};

class TfrmMZSF_WJZFYJMSP : public ReductionApprovalWindow {
public:
    explicit TfrmMZSF_WJZFYJMSP(QWidget* parent = nullptr);
};

class TfrmMZSF_WJZFYJMTZ : public ReductionApprovalWindow {
public:
    explicit TfrmMZSF_WJZFYJMTZ(QWidget* parent = nullptr);
};

} // namespace his::refunds
