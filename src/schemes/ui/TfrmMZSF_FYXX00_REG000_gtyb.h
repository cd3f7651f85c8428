#pragma once

#include "SchemeFeeWindow.h"
#include "schemes/engine/RailwaySettlement.h"
#include "schemes/engine/RailwayVisit.h"

#include <memory>

class QPushButton;

namespace his::schemes {

// The railway card's values and the chosen special disease as the opener found them: the
// window's own copy, never the session's values a later search overwrites.
struct RailwayWindowCopy {
    RailwayPerson person;
    QString diseaseCode, diseaseName;
};

// "门诊病人费用登记(广铁医保)": the base fee window under the railway scheme's policy.
class TfrmMZSF_FYXX00_REG000_gtyb : public SchemeFeeWindow {
    Q_OBJECT
public:
    explicit TfrmMZSF_FYXX00_REG000_gtyb(QWidget* parent = nullptr);
    ~TfrmMZSF_FYXX00_REG000_gtyb() override;

    // The opener's set-up in its order: card values, visit, InitChargeMode, SetRailwayKind.
    void setUpRailway(const charge::FeeWindowSetup& setup, const RailwayWindowCopy& copy, const QString& kind);
    void SetRailwayKind(const QString& kind);
    // LoadPatientAccounts with the railway's own steps: the chronic kind's disease, the doctor and
    // the diagnosis in the railway catalogue.
    void LoadRailwayAccounts(qint64 accountClass);

    QString RailwayKind, MedicalTypeCode, DiagnosisCode, DoctorBadgeNo, DoctorName;
    const RailwayWindowCopy& copy() const { return m_copy; }

    QLineEdit *edGRSFZH, *edGRBXH0, *edCBDWMC, *edTSBZBM, *edTSBZMC;
    widgets::TInputEditBDE* InpEdtJbzd;

    // "提交广铁医保(&W)", "撤消提交" and "费用登记".
    void btnPYYBClick();
    void btnCXTJClick();
    void btnOKClick() override;
    RailwaySettlement& settlement() { return *m_settlement; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void totalsChanged();
    RailwayExchangeInput exchangeInput();
    void afterWithdrawal(bool done);
    RailwayWindowCopy m_copy;
    std::unique_ptr<Ask> m_ask;
    std::unique_ptr<RailwaySettlement> m_settlement;
    std::vector<QStringList> m_rows; // the dataset the submission built; the save sends it again
    bool m_submitted = false;
};

} // namespace his::schemes
