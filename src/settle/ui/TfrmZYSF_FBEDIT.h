#pragma once

#include "platform/ui/Dialogs.h"
#include "settle/engine/FeeClassChange.h"
#include "widgets/engine/CommandWindow.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace his::settle {

// "门诊病人费别修改": a patient found by card, name, sex or record number gets a new fee class;
// the class "医保" is saved only with the insurance card read through the client.
class TfrmZYSF_FBEDIT : public QDialog, public widgets::CommandWindow {
    Q_OBJECT
public:
    explicit TfrmZYSF_FBEDIT(QWidget* parent = nullptr);

    // SetMode.
    bool applySetup(const widgets::SetupCall& call) override;
    void SetMode(const QString& mode);
    void FindPatient();
    void BitBtn1Click();
    void NewClassChanged(const QString& name);
    void NewClassLeft();
    void btnSaveClick();

    QLineEdit *edICKH00, *edMRN000, *edBRXM00, *edBRBLH0;
    QComboBox* edBRXB00;
    QPushButton *BitBtn1, *BtnQuery, *SpeedButton2, *btnSave, *BtnCancel;
    QTableWidget* DBGrid1;
    QComboBox *edFBMC00_NEW, *edYBZXMC_NEW, *edYBZXMC_NEWord;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qint64 currentPatientId() const;
    QString currentPatientName() const;

    ui::DialogAsk m_ask{this};
    FeeClassChange m_change{m_ask, session::loggedInOperator()};
    qint64 m_foundPatientId = 0;
    bool m_shown = false;
};

} // namespace his::settle
