#pragma once

#include "registration/engine/InsurancePatientQuery.h"
#include "platform/report/Page.h"

#include <QDialog>
#include <QWidget>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace his::widgets {
class TInputEditBDE;
}

namespace his::registration {

// "医保病人信息查询和账户查询": the insured person's card read through the insurance client,
// printed, and the hospital record brought in line with it.
class TfrmMZSF_YBBRZH_CIR000 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_YBBRZH_CIR000(QWidget* parent = nullptr);

    QLineEdit *edYBICKH, *edYBH000, *edYBZXMC, *edBRXM00, *edBRXB00, *edBRNL00, *edTYDWMC, *edBRZTQK, *edBRDYFW,
        *edvalid0, *edicztmc, *edgrzhye, *edjkzhye;
    QPushButton *BtnQuery, *BtnPrint, *btnTBKXX, *BtnExit;

    void BtnQueryClick();
    void BtnPrintClick();
    void btnTBKXXClick();

private:
    void show(const InsuredCardView& v);
    InsuredCardView m_view;
};

// The print layout of the card query: one band of captioned labels.
class TFrmMZSF_YbbrcxPrint {
public:
    struct Values {
        QString YBKH00, KZT000, XM0000, IDKH00, XB0000, NL0000, DWMC00, YXJZ00, GZZTMC, DQMC00, YBZHYE, YBZXMC;
    };
    static report::Document QuickRep1(const Values& v);
};

// "医保病人费用预结算": an insured patient registered with the insurer at no registration fee.
class TfrmZYSF_YBBRYJS : public QWidget {
    Q_OBJECT
public:
    explicit TfrmZYSF_YBBRYJS(QWidget* parent = nullptr);
    ~TfrmZYSF_YBBRYJS() override;

    QLineEdit *edBRBLH0, *edBRXM00;
    QDateEdit *edFromDate, *edToDate;
    QPushButton *btnYBBGH, *BtnExit;
    QPlainTextEdit* Memo1;

    void btnYBBGHClick();
    void ClearMemo();
    const ZeroFeePatient& patient() const { return m_patient; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void found(const ZeroFeePatient& p);
    void pickPatient();
    void findByRecordNo();
    ZeroFeePatient m_patient;
    QString m_serialNo;
};

// "请输入挂号科室名称": the department a zero-fee registration is made at.
class TfrmMZSF_GHKS00_INPUT0 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_GHKS00_INPUT0(QWidget* parent = nullptr);
    widgets::TInputEditBDE* edGHKSMC;
    QPushButton *BtnConfirm, *BtnCancel;
};

} // namespace his::registration
