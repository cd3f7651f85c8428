#pragma once

#include "RegistrationUi.h"
#include "registration/engine/WebBookings.h"

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QFrame;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace his::registration {

// The web bookings of a range of clinic dates. The registration window runs it modally to take a
// booking over (it reads current() after OK); from the main window it is an ordinary window in
// which the clerk checks a patient in ("报到").
class TfrmMZSF_IKYYGHHB : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_IKYYGHHB(QWidget* parent = nullptr);

    QLineEdit *EdtYYH, *EdtDHHM, *edBRSRM, *EdtZJHM, *edtYSSRM, *edICKH00;
    QDateEdit *GHQSRQ, *GHJZRQ;
    QCheckBox* CheckBox1;
    QPushButton *BitBtn1, *BitBtn3, *btnCancel;
    QRadioButton *CKBM, *CKPYM, *CKWBM, *CKXM, *CKYSBM, *CKYSPYM, *CKYSWBM;
    QFrame *Panel2, *Panel3;
    QPlainTextEdit* Memo1;
    QTableView* DBGrid1;
    ListModel* model;

    void SetCardNo(const QString& cardNo);
    void SetPatientSearchText(const QString& text);
    void RefreshList();
    // The booking under the cursor (the registration window's qryGetGHHB00 row).
    const db::Row* current() const { return currentRow(*DBGrid1, *model); }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choose();
    void checkIn();
    void datesLeft();
    void rowChanged();
    QString m_cardNo, m_patientText;
    bool m_filling = false;
};

} // namespace his::registration
