#pragma once

#include "refunds/engine/FeeReduction.h"
#include "widgets/engine/CommandWindow.h"

#include <QDialog>
#include <QWidget>
#include <memory>

class QDateEdit;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace his::refunds {

// The hooks the reduction windows give the engine: the card re-read, the approver's confirmation
// in the auditor dialog, the error form and the database error.
class ReductionWindowHooks : public ReductionHooks {
public:
    explicit ReductionWindowHooks(QString caption) : m_caption(std::move(caption)) {}
    bool cardMatchesPatient(const QString& cardNo) override;
    std::optional<ReductionApprover> approver() override;
    void showForm(const QString& caption, const QString& message, const QString& detail) override;
    void showDbError(const QString& caption, const QString& message, const QString& error) override;

private:
    QString m_caption;
};

// The per-line or batch reduction dialog.
class TfrmZYSF_JianMian_REG000 : public QDialog {
public:
    TfrmZYSF_JianMian_REG000(QWidget* parent, FeeReduction& engine, LineReductionSetup setup, const QString& cardNo);
    void SetKind(const QString& kind);
    void BtnConfirmClick();
    // The values of the closed dialog.
    LineReductionEntry entry() const;

    QLineEdit *edXMMC00, *edHJJE00, *edLJJM00, *edJMJE00, *edJMR000, *edJMYY00, *edPZR000, *edICKH01;
    QDateEdit* edPZSJ00;
    QRadioButton *RadioButton2, *rbBL;
    QLabel* lbBL;
    QSpinBox* edBL;
    QPushButton *BtnConfirm, *BtnCancel;

private:
    void amountChanged();
    FeeReduction& m_engine;
    LineReductionSetup m_setup;
    ReductionApprover m_approver;
};

// The reduction of the patient's total.
class TfrmZYSF_FYXX00_ZJEJM0 : public QDialog {
public:
    TfrmZYSF_FYXX00_ZJEJM0(QWidget* parent, FeeReduction& engine, TotalReductionSetup setup, const QString& cardNo);
    void BtnConfirmClick();

    QLineEdit *edKJMJE0, *edSJJM00, *edJMYY00, *edPZR000, *edICKH01;
    QDateTimeEdit* edPZSJ00;
    QPushButton *BtnConfirm, *BtnCancel;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FeeReduction& m_engine;
    TotalReductionSetup m_setup;
};

// The patient's unsettled fee lines, reduced or discounted per line, in a batch or on the total.
class TfrmZYSF_FYXX00_JianMian : public QWidget, public widgets::CommandWindow {
public:
    explicit TfrmZYSF_FYXX00_JianMian(QWidget* parent = nullptr);
    ~TfrmZYSF_FYXX00_JianMian() override;

    bool applySetup(const widgets::SetupCall& call) override;
    void SetMode(const QString& mode);
    void LoadPatientFees();
    void btnJianMianClick();
    void btnZJEJM0Click();
    FeeReduction& engine() { return *m_engine; }

    QLineEdit *BRCSRQ, *BRBLH0, *BRXM00, *BRXB00, *TYDWMC, *BRZTQK, *BRLXDH, *BRZJBH, *YBMC00;
    QLineEdit *edICKH00, *edGHH000;
    QPushButton *BitBtn1, *BtnExit, *btnJianMian, *btnZJEJM0;
    QLabel *Label12, *StatusBar;
    QTableWidget* DBGrid1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showLines();

    std::unique_ptr<Ask> m_ask;
    std::unique_ptr<FeeReduction> m_engine;
};

} // namespace his::refunds
