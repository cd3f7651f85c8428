#pragma once

#include "TfrmRootModel.h"
#include "charge/engine/RxDesk.h"

#include <QDialog>
#include <optional>

class QListWidget;

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace his::widgets {
class TInputEditBDE;
}

namespace his::charge {

// The fee window for a visit or walk-in with its documents added ("0" prescriptions, "1" a slip):
// an open fee window is reused (when asked) only for the same visit. False when none took them.
bool OpenFeeWindowWith(const RxHandOver& h, const QStringList& docs, const QString& kind, const QString& cardNo,
                       const QStringList& insCard, bool reuseOpen, QWidget* parent);

// "选择挂号科室": one line per visit of the patient; the caller reads the chosen line's index.
class TfrmYF_XZGHKS : public QDialog {
    Q_OBJECT
public:
    explicit TfrmYF_XZGHKS(QWidget* parent = nullptr);
    QListWidget* LBox;
    QPushButton *BtnConfirm, *BtnCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

// "门诊处方划价": a pharmacy prescription written up and priced at the charge desk for a
// registered visit, saved and handed to the fee window. The loose window below is its twin for
// a walk-in without a visit.
class TfrmYF_MZCFGJ : public TfrmOperateModel {
    Q_OBJECT
public:
    explicit TfrmYF_MZCFGJ(QWidget* parent = nullptr, bool loose = false);
    ~TfrmYF_MZCFGJ() override;

    RxDesk& desk() { return m_desk; }

    void FormShow();
    void SetEditMode(int mode);
    void TBtnAddClick();
    void TBtnEditClick();
    void TBtnCancelClick();
    void TBtnDeleteClick();
    void TBtnSaveClick();
    void UEdtGHHEnter();
    void UEdtCFHEnter();
    void edBRBLH0Enter();
    void edICKH00Enter();
    // The card button and F2: a valid card read loads its patient's visit.
    void BitBtn1Click();
    bool cardEditKey(int key);
    void edBMMC00Change();
    void IEdtYPMCTaken();
    void ApplyKind(const QString& kind);

    // Controls by their component names.
    QPushButton *TBtnAdd, *TBtnDelete, *TBtnEdit, *TBtnSave, *TBtnCancel, *TBtnExit, *BitBtn1;
    QRadioButton *RBtnXY, *RBtnCY, *RBtnZY;
    QLineEdit *EdtCFJE, *UEdtCFH, *UEdtGHH, *edBRBLH0, *edICKH00, *EdtXM, *EdtXB, *EdtNL, *EdtKS, *edFBMC00;
    QLineEdit *UEdtTS, *UEdtJS;
    QLabel *LBTS, *LBJS;
    widgets::TInputEditBDE *IEdtYS, *IEdtKS, *IEdtYPMC;
    QComboBox* edBMMC00;
    QCheckBox* ckBoxFJF;
    QTableWidget* DBGridEh1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void FormKeyDown(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void showRows();
    void showRow(int row);
    void showTotalFooter();
    RxForm form() const;
    void refuse(const RxRefusal& r);
    void openDrugLookup(const QString& typed);
    void commitQuantity();
    bool gridKey(QKeyEvent* e);
    void setDrugLookupScope();
    void handOver(const QString& rxNo, his::Money total);
    bool openFeeWindow(const RxHandOver& h, const QStringList& insCard);
    void loadVisitBy(bool byPatient, const QString& key);
    void checkDosesEdit(QLineEdit* edit);
    int column(int logical) const { return logical; }

    bool m_loose;
    bool m_shown = false;
    RxDesk m_desk;
    QString m_typedQuantity;  // the quantity being typed into the current row
    bool m_quantityTyping = false;
};

// "门诊零散处方划价": the loose prescription window.
class TfrmYF_MZLSCFGJ : public TfrmYF_MZCFGJ {
    Q_OBJECT
public:
    explicit TfrmYF_MZLSCFGJ(QWidget* parent = nullptr) : TfrmYF_MZCFGJ(parent, true) {}
};

} // namespace his::charge
