#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableView;

namespace his::printing {
class ResultSetModel;
}

namespace his::accounts {

// The second person's badge and password for a deposit refund without the card; OK once they
// are confirmed (approverId() then names him).
class TfrmMZSF_MMHD : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_MMHD(QWidget* parent = nullptr);
    void btnOKClick();
    qint64 approverId() const { return m_approverId; }

    QLineEdit *edtUser, *edtPasswd;
    QPushButton *btnOK, *btnExit;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qint64 m_approverId = 0;
};

// "待记账明细": the patient's charges not billed yet.
class TFrmMZSF_DJZMXB : public QDialog {
    Q_OBJECT
public:
    explicit TFrmMZSF_DJZMXB(QWidget* parent = nullptr);
    void LoadPatient(qint64 patientId);

    QTableView* grid;
    QPushButton* BtnExit;

private:
    printing::ResultSetModel* m_model;
};

} // namespace his::accounts
