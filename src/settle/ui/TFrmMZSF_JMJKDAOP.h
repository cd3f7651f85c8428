#pragma once

#include "settle/engine/HealthRecordUpload.h"
#include "widgets/engine/CommandWindow.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace his::settle {

// "居民健康档案选项": after a settlement, what of the visit goes to the residents' health-record
// system: the patient's data, this settlement's data and, line by line, the settled items.
class TFrmMZSF_JMJKDAOP : public QDialog, public widgets::CommandWindow {
    Q_OBJECT
public:
    explicit TFrmMZSF_JMJKDAOP(QWidget* parent = nullptr);

    // PatientId, SettlementNo, RegistrationId (kept, not used).
    bool applySetup(const widgets::SetupCall& call) override;
    void LoadSettlementDetail();
    void ChkBoxBRXXClick();
    void ChkBoxJZFYClick();
    void BtnOKClick();
    void BtnExitClick();
    // The grid's marks into the lines ("Y" upload, "N" not).
    void setLineMark(int row, bool upload);

    QCheckBox *ChkBoxBRXX, *ChkBoxJZFY;
    QLabel* Label1;
    QTableWidget *DBGridEh1, *DBGridEh2;
    QPushButton *BtnOK, *BtnExit;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void paintLines();
    std::unique_ptr<HealthRecordUpload> m_upload;
    qint64 m_patientId = 0;
    QString m_settlementNo, m_registrationNo;
    bool m_loaded = false;
};

} // namespace his::settle
