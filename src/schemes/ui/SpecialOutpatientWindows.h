#pragma once

#include "SchemeFeeWindow.h"
#include "platform/db/ResultSet.h"
#include "schemes/engine/SchemeWindowPolicies.h"
#include "schemes/engine/SpecialOutpatient.h"

#include <memory>

class QPushButton;

namespace his::schemes {

// The two Panyu special-outpatient fee windows: the base fee window under the scheme's policy,
// submitting (btnPYYB) or pre-estimating (btnYJ) through the scheme's bridge before the charge is
// stored.
class SpecialOutpatientWindow : public SchemeFeeWindow {
    Q_OBJECT
public:
    SpecialOutpatientWindow(SchemeWindow window, QWidget* parent);
    ~SpecialOutpatientWindow() override;

    // The opener's set-up, the policy applied for the visit's insurance name.
    void setUpScheme(const charge::FeeWindowSetup& setup);

    QPushButton* btnYJ = nullptr;
    void btnPYYBClick() { SubmitMode = QStringLiteral("N"); SubmitToInsurance(); }
    void btnYJClick() { SubmitMode = QStringLiteral("Y"); SubmitToInsurance(); }
    void btnCXTJClick();
    void btnOKClick() override;
    void SubmitToInsurance();

    SpecialSubmission& submission() { return *m_submission; }
    const SpecialInsured& insuredCopy() const { return m_insured; }
    QString SubmitMode = QStringLiteral("N");
    QString DoctorLicenceNo, PatientAddress, PatientPhone;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void totalsChanged();
    void showFigures(bool estimate);
    bool printSettlementSlip(qint64 settlementNo);
    SchemeWindow m_window;
    SpecialScheme m_scheme;
    SpecialInsured m_insured;
    std::unique_ptr<Ask> m_ask;
    std::unique_ptr<SpecialSubmission> m_submission;
};

// "门诊病人费用登记(番禺居民门特)".
class TfrmMZSF_FYXX00_REG000_pyjmmt : public SpecialOutpatientWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_FYXX00_REG000_pyjmmt(QWidget* parent = nullptr) : SpecialOutpatientWindow(SchemeWindow::pyjmmt, parent) {}
};

// "门诊病人费用登记(番禺门特)".
class TfrmMZSF_FYXX00_REG000_pymtnew : public SpecialOutpatientWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_FYXX00_REG000_pymtnew(QWidget* parent = nullptr) : SpecialOutpatientWindow(SchemeWindow::pymtnew, parent) {}
};

// The way the scheme search dialogs open these windows (their openers too): the bridge checks the
// insured person, the cashier picks the disease, then the window opens on the visit; nothing when
// the scheme stopped or the class is not one of the two.
QWidget* OpenSpecialOutpatientWindow(const QString& className, const db::Row& row, const charge::FeeWindowSetup& setup,
                                     QWidget* parent);

} // namespace his::schemes
