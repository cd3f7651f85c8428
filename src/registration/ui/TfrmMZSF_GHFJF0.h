#pragma once

#include "RegistrationUi.h"

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace his::registration {

// "门诊挂号附加费": the surcharges of each visit kind, class and department, queried and printed.
class TfrmMZSF_GHFJF0 : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMZSF_GHFJF0(QWidget* parent = nullptr);

    QComboBox* edBRLBMC;
    QComboBox* edLBMC00;
    QLineEdit* edBMMC00;
    QTableView* DBGrid1;
    ListModel* model;
    QPushButton* btnQuery;
    QPushButton* btnExit;
    QPushButton* btnAdd;
    QPushButton* btnEdit;
    QPushButton* btnDelete;
    QPushButton* btnPrint;

    void QueryClick();
    // Opens the edit dialog in "添加", "修改" or "删除"; on OK the list is queried again.
    void EditClick(const QString& mode);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void enableByRows();
};

// "门诊挂号附加费->" + mode: adds, changes or deletes one surcharge definition.
class TfrmMZSF_GHFJF0_EDIT00 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_GHFJF0_EDIT00(QWidget* parent = nullptr);

    QComboBox* edBRLBMC;
    QComboBox* edLBMC00;
    QLineEdit* edBMMC00;
    QLineEdit* edFJGHKS;
    QLineEdit* edXMMC00;
    QLineEdit* edFJFFBH;
    QLabel* lblYYID00;
    QComboBox* edYYID00;
    QCheckBox* CheckBox1;
    QLineEdit* edFJID00;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QString Flag = QStringLiteral("1");

    void SetMode(const QString& mode);
    void btnOKClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace his::registration
