#pragma once

#include "charge/ui/TfrmMZSF_FYXX00_REG000.h"
#include "schemes/engine/RailwayVisit.h"

class QPushButton;

namespace his::schemes {

// The railway card's values and the chosen special disease as the opener found them: the
// window's own copy, never the session's values a later search overwrites.
struct RailwayWindowCopy {
    RailwayPerson person;
    QString diseaseCode, diseaseName;
};

// "门诊病人费用登记(广铁医保)": the base fee window under the railway scheme's policy.
class TfrmMZSF_FYXX00_REG000_gtyb : public charge::TfrmMZSF_FYXX00_REG000 {
    Q_OBJECT
public:
    explicit TfrmMZSF_FYXX00_REG000_gtyb(QWidget* parent = nullptr);

    // The opener's set-up in its order: card values, visit, InitChargeMode, SetRailwayKind.
    void setUpRailway(const charge::FeeWindowSetup& setup, const RailwayWindowCopy& copy, const QString& kind);
    void SetRailwayKind(const QString& kind);
    // LoadPatientAccounts with the railway's own steps: the chronic kind's disease, the doctor and
    // the diagnosis in the railway catalogue.
    void LoadRailwayAccounts(qint64 accountClass);

    QString RailwayKind, MedicalTypeCode, DiagnosisCode, DoctorBadgeNo, DoctorName;
    const RailwayWindowCopy& copy() const { return m_copy; }

    QLineEdit *edGRSFZH, *edGRBXH0, *edCBDWMC, *edTSBZBM, *edTSBZMC;
    shell::TInputEditBDE* InpEdtJbzd;
    QPushButton *btnPYYB, *btnCXTJ;

private:
    void totalsChanged();
    RailwayWindowCopy m_copy;
};

} // namespace his::schemes
