#pragma once

#include "RegistrationUi.h"
#include "registration/engine/NumberTablePicker.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QFrame;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace his::registration {

// The day the picker last checked, so choosing it again asks nothing; cleared when the picker shows.
extern QString gPickerLastDate;
// "Y": the picker starts in the department search.
extern QString gPickerDepartmentFirst;
void resetPickerValues();

// The number-table picker: the open number tables of a doctor or department that a registration
// may take now. Callers fill the searches, combos, date and MinEndTime, call SetPatientId and
// SetMode (which lists), run it, and after OK read current() (GHHBID, GHKSBH, GHKSMC, GHLBMC,
// GHYSBH, YSXM00, MRXHS0, YYXHS0, GHYGHS, GHYYHS, SFZJGH, YSZJHM).
class TfrmMZSF_ShowGHHB : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_ShowGHHB(QWidget* parent = nullptr);

    QLineEdit* edSRM;
    QRadioButton* CKBM;
    QRadioButton* CKPYM;
    QRadioButton* CKWBM;
    QLineEdit* edKSM;
    QRadioButton* CKKSBM;
    QRadioButton* CKKSPYM;
    QRadioButton* CKKSWBM;
    QFrame* Panel2;
    QFrame* Panel3;
    QComboBox* edSFXMLB;
    QComboBox* edGHLBMC;
    QDateEdit* GHRQ00;
    QPushButton* BitBtn2;
    QTableView* DBGrid1;
    ListModel* model;

    QString MinEndTime;
    QString PatientId;
    QString Mode;

    void SetPatientId(const QString& id) { PatientId = id; }
    void SetMode(const QString& mode);
    void RefreshList();
    const db::Row* current() const { return currentRow(*DBGrid1, *model); }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choose();
    void dateChanged();
    PickerFilter filter() const;
    bool m_filling = false;
};

} // namespace his::registration
