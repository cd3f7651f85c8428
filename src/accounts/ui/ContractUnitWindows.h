#pragma once

#include "platform/db/ResultSet.h"

#include <QDialog>
#include <QWidget>
#include <map>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace his::printing {
class ResultSetModel;
class TDbGridEhFilter;
}

namespace his::accounts {

class UnitRowsModel;

// "查询病人信息": the patient picker, narrowed by its opener.
class TfrmZYSF_ShowBRXX00 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmZYSF_ShowBRXX00(QWidget* parent = nullptr);
    // " and  TYDWID is  null  " leaves patients of no unit; any other condition is not taken.
    void SetFilter(const QString& condition);
    QString InsuredOnly;
    void RefreshList();
    // The current row; empty when the list is.
    db::Row currentRow() const;

    QLineEdit* edSRM;
    QRadioButton *CKPYM, *CKBM, *CKWBM;
    QTableView* DBGrid1;
    QPushButton* BitBtn2;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_noUnit = false;
    printing::ResultSetModel* m_model;
};

// "记账病人信息设置": one account patient of a unit added, changed or deleted.
class TfrmMZSF_JZBRXX_EDIT00 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_JZBRXX_EDIT00(QWidget* parent = nullptr);
    void SetMode(const QString& mode);
    void setUnit(qint64 unitId, const QString& unitName);
    // Edit and delete: the list row's values.
    void fillFromRow(const db::Row& row);
    void LoadPatientByCard();
    void FindPatient();
    void BtnOKClick();

    qint64 AccountPatientId = 0, PatientId = 0, UnitId = 0;
    QString Flag = QStringLiteral("1");
    QLineEdit *edICKH00, *edBRGFZH, *edJZSX00, *edBRXM00, *edBRBLH0, *edBRZY00, *edBRMZ00, *edBRZJBH, *edBRDH00, *edBRJTDZ,
        *edBRYB00, *edBRLXDH, *edBEIZHU, *edTYDWMC, *edDBRXM0;
    QComboBox *edFBMC00, *edBRXB00, *edBRHYZK, *edBRZTQK, *edYBMC00, *edBRLBMC;
    QDateEdit *edKSRQ00, *edJSRQ00, *edBRCSRQ;
    QPushButton *btnReadCard, *btnFind, *BtnOK, *BtnCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillPatient(const db::Row& row);
    void updateOk();
    void feeClassChanged();
    void insuranceClassChanged();
    void pickGuarantor();
    std::map<QString, QString> m_hidden;
    bool m_chaining = false;   // the values the dialog carries without showing them
};

// "特约单位管理": the units and, below, the account patients of the current unit.
class TfrmMZSF_TYDW00 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_TYDW00(QWidget* parent = nullptr);
    void QueryUnits();
    void LoadUnitPatients();
    void openUnitDialog(const QString& mode);
    void openPatientDialog(const QString& mode);

    QLineEdit *edDWBH00, *edDWMC00, *edYHZH00;
    QPushButton *BitBtn1, *BitBtn2, *btnDetail, *btnAdd, *btnEdit, *btnDel, *btnQY, *btnAdd_1, *btnEdit_1, *btnDel_1;
    QCheckBox *CKZY, *ckTY, *ckShowInUse;
    QTableView *DBGrid1, *DBGrid2;
    QWidget* patientPanel;
    printing::TDbGridEhFilter* DBGrid2Filter;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateButtons();
    const db::Row* currentUnit() const;
    UnitRowsModel *m_units, *m_patients;
    bool m_shown = false;
};

// The unit dialog: "添加", "修改", "删除" (stop) or "查询".
class TfrmMZSF_TYDW00_Edit : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_TYDW00_Edit(QWidget* parent = nullptr);
    void SetMode(const QString& mode);
    void fillFromRow(const db::Row& row);
    void SaveUnit();

    qint64 UnitId = 0;
    QString Flag = QStringLiteral("0");
    std::map<QString, QLineEdit*> edits;   // by column: DWBH00, DWMC00, DWQC00, PY0000, ...
    QComboBox* edDWZL00;
    QDateEdit* edDWQYRQ;
    QPushButton *BtnOK, *BtnCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateOk();
};

} // namespace his::accounts
