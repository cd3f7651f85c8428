#pragma once

#include "cards/engine/PatientEditor.h"
#include "interfaces/engine/InsuranceReply.h"
#include "platform/db/ResultSet.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace his::cards {

// "修改病人基本信息": an outpatient's master record corrected; opened by the patient search and the
// registration list for a chosen patient.
class TfrmMZSF_ShowPsnInfo : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_ShowPsnInfo(QWidget* parent = nullptr);

    qint64 PatientId = 0;
    qint64 InsuranceFeeClassNo = 0;
    QString LoadedName;
    qint64 LinkedPatientId = 0;
    QString LinkedFeeClassNo = QStringLiteral("-1");

    // The fields as the patient search fills them from a row of VW_SF_BRXX00, then LoadInsuranceInfo.
    void FillFrom(const db::Row& row);
    void LoadInsuranceInfo(const QString& classCode);
    void BtnConfirmClick();
    // "获取医保信息": the insured patient's identity from the insurance client.
    void FetchInsuranceInfo();
    void LockInsuredFields(const QString& centreName);

    QLineEdit *edBRXM00, *edBRLL00_2, *edBRYY00_2, *edBRBLH0, *edMRN000, *edYBICKH, *edYBH000, *edGFZH00, *edBRZJBH, *edBRGJ00,
        *edJG0000, *edBRDH00, *edBRJTDZ, *edBRDZSF, *edBRDZS0, *edBRDZZ0, *edBRSZC0, *edBRYB00, *edTYDWID, *edTYDWMC, *edBRLXXM,
        *edBRLXGX, *edBRLXDH, *edBRLXDZ, *edBRJKQK, *edICKH00_1;
    QComboBox *edBRXB00, *edBRFBMC, *edYBZXMC, *edBRZJLX, *edBRHYZK, *edBRXX00, *edBRZY00, *edBRMZ00, *edBRDYFW, *edBRZTQK,
        *edBRLX00, *edTSSXLB;
    QDateEdit* edBRCSRQ;
    QCheckBox *ChkboxYD, *CheckBox_YX, *CBSFSY, *CBHMDBR;
    QGroupBox* cardPanel;
    QPushButton *BitBtn1, *BtnZFZHDY, *btnHK, *btnEDZ, *BtnConfirm, *BtnCancel;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void enableConfirm();
    void readCard();
    void linkAccount();
    void replaceInsuranceCard();
    void readIdCard();
    PatientEditForm form() const;
    void pickUnit();
    // Leaving an age field: the birth date follows the age (false: the text is no number).
    bool ageLeft(QLineEdit* field);
    bool m_shown = false;
    bool m_railway = false;
    interfaces::InsuranceReply m_reply;
    QByteArray m_photo;
};

} // namespace his::cards
