/*
 * Declares the window that corrects charged fees before settlement, together with a factory for
 * its dialog form. Openers drive it through applySetup(), ending with the load; the user drives it
 * through the search and confirm handlers, and both work on one engine.
 */
#pragma once

#include "refunds/engine/FeeCorrection.h"
#include "widgets/engine/CommandWindow.h"

#include <QWidget>
#include <memory>

class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace his::refunds {

// The correction window inside a dialog, for the settlement window's modal show.
QWidget* createCorrectionDialog(QWidget* parent);

// Corrections of charged fees not yet settled.
class TfrmMZSF_FYXX00_TuiFei : public QWidget, public widgets::CommandWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_FYXX00_TuiFei(QWidget* parent = nullptr);
    ~TfrmMZSF_FYXX00_TuiFei() override;

    bool applySetup(const widgets::SetupCall& call) override;
    void LoadUnsettledFees(qint64 patientId);
    void btnOKClick();
    void btnFidnByTwoClick();
    void BitBtn1Click();
    FeeCorrection& engine() { return *m_engine; }

    // Public, and assigned in the constructor; the dialog wrapper rewires two of the buttons from
    // outside.
    QGroupBox *Panel_xx, *Panel_look;
    QLineEdit *edBRXM00, *edXB0000, *edCSRQ00, *edFBMC00, *edFBBH00, *edBRBLH0, *edMZH000, *edBRLB00, *edGHKS00, *edGHLB00, *edICKH01;
    QLineEdit *edICKH00, *edMZH001, *edBRBLH01, *edBRXM01;
    QDateEdit *edFromDate, *edToDate;
    QPushButton *BitBtn1, *btnFidnByTwo, *btnOK, *BitBtn2;
    QTabWidget* PageControl1 = nullptr;
    QTableWidget *DBGrid1, *DBGrid6, *DBGrid5, *DBGrid3, *DBGrid2;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void showDetail();
    void takePanel();
    void showFound(const CorrectionSearch& found);
    QTableWidget* master() const;

    // Must stay declared before m_engine: the engine is constructed with a reference to it, and
    // members are built in declaration order and destroyed in reverse.
    std::unique_ptr<Ask> m_ask;
    std::unique_ptr<FeeCorrection> m_engine;
    // Set by the first show event, so that the initial layout is done once.
    bool m_shown = false;
};

} // namespace his::refunds
