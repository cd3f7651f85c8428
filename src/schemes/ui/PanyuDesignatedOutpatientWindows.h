#pragma once

#include "SchemeFeeWindow.h"
#include "platform/db/ResultSet.h"
#include "schemes/engine/SchemeWindowPolicies.h"
#include "schemes/engine/PanyuDesignatedOutpatient.h"

#include <memory>

class QPushButton;

namespace his::schemes {

// The two Panyu special-outpatient fee windows: the base fee window under the scheme's policy,
// submitting (btnPYYB) or pre-estimating (btnYJ) through the scheme's bridge before the charge is
// stored.
class PanyuDesignatedOutpatientWindow : public SchemeFeeWindow {
    Q_OBJECT
public:
    PanyuDesignatedOutpatientWindow(SchemeWindow window, QWidget* parent);
    ~PanyuDesignatedOutpatientWindow() override;

    // The opener's set-up, the policy applied for the visit's insurance name.
    void setUpScheme(const charge::FeeWindowSetup& setup);

    QPushButton* btnYJ = nullptr;
    void btnPYYBClick() { SubmitMode = QStringLiteral("N"); SubmitToInsurance(); }
    void btnYJClick() { SubmitMode = QStringLiteral("Y"); SubmitToInsurance(); }
    void btnCXTJClick();
    void btnOKClick() override;
    void SubmitToInsurance();

    PanyuDesignatedSubmission& submission() { return *m_submission; }
    const PanyuDesignatedInsured& insuredCopy() const { return m_insured; }
    QString SubmitMode = QStringLiteral("N");
    QString DoctorLicenceNo, PatientAddress, PatientPhone;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void totalsChanged();
    void showFigures(bool estimate);
    bool printSettlementSlip(qint64 settlementNo);
    SchemeWindow m_window;
    PanyuDesignatedScheme m_scheme;
    PanyuDesignatedInsured m_insured;
    std::unique_ptr<Ask> m_ask;
    std::unique_ptr<PanyuDesignatedSubmission> m_submission;
};

// "门诊病人费用登记(番禺居民门特)".
class TfrmMZSF_FYXX00_REG000_pyjmmt : public PanyuDesignatedOutpatientWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_FYXX00_REG000_pyjmmt(QWidget* parent = nullptr) : PanyuDesignatedOutpatientWindow(SchemeWindow::pyjmmt, parent) {}
};

// "门诊病人费用登记(番禺门特)".
class TfrmMZSF_FYXX00_REG000_pymtnew : public PanyuDesignatedOutpatientWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_FYXX00_REG000_pymtnew(QWidget* parent = nullptr) : PanyuDesignatedOutpatientWindow(SchemeWindow::pymtnew, parent) {}
};

} // namespace his::schemes
