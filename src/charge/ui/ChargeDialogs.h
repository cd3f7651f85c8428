#pragma once

#include "charge/engine/ChargeCatalog.h"
#include "charge/engine/FeeBill.h"
#include "widgets/ui/TInputEditBDE.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTextEdit;

namespace his::charge {

// "组合项目输入": the package picker of the fee grid's Ctrl key.
class TfrmMZSF_ZHXMMCInput : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMZSF_ZHXMMCInput(QWidget* parent = nullptr);

    QString FeeClassNo;
    QString InsuredCategory;
    QString CentreClass;

    // Chooses the search radio button from the operator's look-up method and lists the packages.
    void LoadGroups(const QString& centreClass);
    void RefreshGroups();
    // Moves in the package list to this row and shows its lines.
    void selectPackage(int row);
    int packageCount() const;
    // What the department and doctor look-up edits hand over when a row is chosen.
    void chooseDepartment(const IdName& department);
    void chooseDoctor(const IdName& doctor);
    // Confirming: the department first, then the doctor, then OK.
    void Confirm();

    const std::vector<PackageLine>& lines() const { return m_lines; }
    IdName department() const;
    // Blank unless a doctor row was chosen in the look-up.
    IdName doctor() const;

    QLineEdit* edSRM = nullptr;
    QRadioButton* CKPYM = nullptr;
    QRadioButton* CKBM = nullptr;
    QRadioButton* CKWBM = nullptr;
    widgets::TInputEditBDE* edZXKSMC = nullptr;
    widgets::TInputEditBDE* edZXYS00 = nullptr;
    QLineEdit* edZHKSID = nullptr;
    QTableWidget* DBGrid1 = nullptr;
    QTableWidget* DBGrid2 = nullptr;
    QLabel* Label6 = nullptr;
    QTextEdit* RichEdit1 = nullptr;
    QPushButton* btnSelectZHXM = nullptr;
    QPushButton* BitBtn2 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The department row the look-up took: its number goes into edZHKSID.
    void takeLookedUpDepartment();
    std::vector<PackageRow> m_packages;
    std::vector<PackageLine> m_lines;
    IdName m_doctor;
};

// The small modal result box: a text and one extra line.
class TfrmmzsfMessage : public QDialog {
    Q_OBJECT
public:
    explicit TfrmmzsfMessage(QWidget* parent = nullptr);
    QLabel* Image1 = nullptr;
    QPlainTextEdit* MemoMsg = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblMsgNo = nullptr;
    QPushButton* btnOK = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace his::charge
