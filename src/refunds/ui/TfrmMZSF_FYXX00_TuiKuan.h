/*
 * Declares a refund window that is both a widget and a CommandWindow, so it can be given a
 * SetupCall, told to load a patient's fees, or driven through its public click methods. Refund
 * state sits in the RefundDesk the window owns, while the widgets are exposed as plain pointers.
 */
#pragma once

#include "refunds/engine/RefundDesk.h"
#include "widgets/engine/CommandWindow.h"

#include <QWidget>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace his::refunds {

// The refund window: settled items of a visit approved into one settlement's refund.
class TfrmMZSF_FYXX00_TuiKuan : public QWidget, public widgets::CommandWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_FYXX00_TuiKuan(QWidget* parent = nullptr);
    ~TfrmMZSF_FYXX00_TuiKuan() override;

    bool applySetup(const widgets::SetupCall& call) override;
    void SetTKSFBXZBR_Tuikuan(const QString& flag);
    void LoadSettledFees(qint64 patientId);
    void btnShengPiClick();
    void btnOKClick();
    void BitBtn2Click();
    // Look-up mode: the visit by registration number, record number, name or invoice number.
    void btnFidnByTwoClick();
    // The window keeps ownership, so the reference is good only while the window lives.
    RefundDesk& desk() { return *m_desk; }

    QGroupBox* Panel_xx = nullptr;
    QGroupBox* Panel_look = nullptr;
    // These pointers start without a value, unlike the panels above, so they must be assigned
    // before anything reads them.
    QLineEdit *edBRXM00, *edXB0000, *edCSRQ00, *edFBMC00, *edFBBH00, *edBRBLH0, *edMZH000, *edBRLB00, *edGHKS00, *edGHLB00,
        *edJFLBID, *edICKH01, *edGHKSBH;
    QLineEdit *edFPH000, *edTKJEHJ;
    QLineEdit *edICKH00, *edMZH001, *edBRBLH01, *edBRXM01, *edtPJXH;
    QPushButton* btnFidnByTwo = nullptr;
    QPushButton *btnShengPi, *btnOK, *BitBtn2;
    QCheckBox *cbYBCX, *ChBBFSYB, *chkcxzbox1;
    QTabWidget* PageControl1 = nullptr;
    QTableWidget *DBGridEh1, *DBGridEh2, *DBGridEh3, *SGridSFXM00;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void refreshGrids();
    void pageChanged();
    void takeOpenerValues();
    void fillPatientPanel(const db::Row& visit);
    QTableWidget* masterGrid(RefundPage page) const;

    // Members are destroyed in reverse order, so standing ahead of m_desk makes this outlive the
    // desk.
    std::unique_ptr<Ask> m_ask;
    std::unique_ptr<RefundDesk> m_desk;
    bool m_shown = false;
    bool m_closing = false;
};

} // namespace his::refunds
