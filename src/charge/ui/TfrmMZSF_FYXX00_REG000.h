#pragma once

#include "charge/engine/ChargeCatalog.h"
#include "charge/engine/FeeBill.h"
#include "charge/engine/ChargeSave.h"
#include "charge/engine/FeeEntry.h"
#include "charge/engine/FeeImport.h"
#include "FeeGridModel.h"
#include "FeePickers.h"
#include "common/engine/Lookups.h"
#include "widgets/ui/WindowHost.h"
#include "widgets/engine/CommandWindow.h"
#include "widgets/ui/TInputEditBDE.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <span>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace his::db {
class SaveScope;
class StoredProc;
} // namespace his::db

namespace his::charge {

class TfrmMZSF_ZHXMMCInput;

// What the window asks of the pickers it opens from its grid. The defaults run the real
// windows where they exist and say "not built yet" where they do not.
struct FeeWindowPickers {
    // "选择收费项目名称": the typed character as search text; nothing when cancelled.
    // The visit and the bill's rows narrow the list when items are restricted by national code.
    struct Visit {
        qint64 registrationId = 0;
        QList<PickerGridRow> rows;
    };
    std::function<std::optional<PricedItem>(QWidget* parent, const QString& searchText, const PriceClasses& classes,
                                            const Visit& visit)>
        item;
    // "选择部门名称" for "执行科室".
    std::function<std::optional<IdName>(QWidget* parent, const QString& searchText)> department;
    // "辅助输入医生信息": the doctor and his department.
    struct Doctor {
        IdName doctor;
        IdName department;
    };
    std::function<std::optional<Doctor>(QWidget* parent, const QString& searchText, const QString& deptFilter)> doctor;
    // "组合项目输入": runs the package picker modally (the caller has set it up).
    std::function<int(TfrmMZSF_ZHXMMCInput& dialog)> package;
};
// Installs the pickers for every fee window opened afterwards; an empty member keeps its default.
void setFeeWindowPickers(FeeWindowPickers pickers);

// The working values of the window that the Parts name; the visit's are the entry's.
struct FeeWindowState {
    double DefaultSelfPayRatio = 0;
    QString ChargeMode;
    QString EntryKind;
    QString CardNoForLoad;
    his::Money WalletPayAmount;
    int RegKindLimit = 0;
    int SpecialDiseaseSettleType = 0;
    QString LooseRxFlag;
    QString WalletCardFlag = QStringLiteral("0");
    QStringList RequestLines; // lines of an insurance request being written
    QString CurrentBookIssued; // FSJKBZ of the operator's current invoice book
    bool SpecialDiseaseChosen = false; // the cashier chose a special disease for the visit
    int SpecialDiseaseCount = 0;       // the visit's pending special-disease documents
    his::common::PublicMedicalSerial PublicMedical; // the city public-medical patient's cost list
    bool MaternityInsApplies = false;  // maternity insurance applies to the loaded patient
};

// What the dispatcher hands the fee window for a chosen visit, before the load.
struct FeeWindowSetup {
    int regKindLimit = 0;
    QString mode;                  // InitChargeMode
    qint64 registrationId = 0;     // GHID00
    qint64 patientId = 0;          // BRID00
    qint64 accountClass = 0;       // LBBH00: the opener's account class, for the load
    qint64 registrationBillNo = 0; // DJH000
    QString insuranceRegNo;        // YBGHH0
    // The insurance card read before, and the card the search was made with.
    QString insCardNo, insCardName, insVisitSerialNo, insRegDeptName, insAccountBalance;
    QString searchCardNo;
    // The visit as the search lists it.
    QString feeClassNo, feeClassName, insClassName, registrationNo, returnFlag, patientName, sex, birthDate, recordNo;
    QString regDeptId, regDeptName, regKindName, accountClassName, visitDeptId, visitDeptName, visitDoctorId, visitDoctorName;
};

// "门诊病人费用登记": the base outpatient fee registration window.
class TfrmMZSF_FYXX00_REG000 : public QWidget, public widgets::CommandWindow, public widgets::ChildCloseCheck {
    Q_OBJECT
public:
    explicit TfrmMZSF_FYXX00_REG000(QWidget* parent = nullptr);
    ~TfrmMZSF_FYXX00_REG000() override;

    // The set-up calls of the main window's rows: InitChargeMode, SetEntryKind,
    // PrepareSpecialEntryCard, SetRegistrationId, SetPatientId, SetInsuranceRegNo,
    // PrepareSpecialEntryPatient, LoadPatientAccounts, SetProxyFeeEntry.
    bool applySetup(const widgets::SetupCall& call) override;

    // The opener's contract.
    void InitChargeMode(const QString& mode);
    // The visit's values into the window, in the order the load expects them; the load follows apart.
    void setUp(const FeeWindowSetup& setup);
    void SetEntryKind(const QString& kind) { m_state.EntryKind = kind; }
    // Loads the patient, the visit, its account and its unbilled documents.
    void LoadPatientAccounts(qint64 accountClass);
    // Imports the visit's unbilled prescriptions and orders; the type selects them by special
    // disease (0 all, 1 and 3 the chosen one, 2 the chosen one and those without, 4 those without).
    virtual void AutoImportVisitOrders(int type);
    // A change of the account-class list: the bill's account class, its account and balances.
    void edYJJZH0Change();
    // F12: the charge confirmed, saved and followed up (payment, printing, the next window).
    virtual void btnOKClick();
    void btnYJS000Click();
    void BtLXJKCXClick();
    void sptZHLBMCClick();
    // Wallet balance through the card routines; true when it was read.
    bool ShowWalletBalance();

    // The buttons around the grid.
    virtual void SpeedButton1Click();
    virtual void SpeedButton2Click();
    void btnYJDLClick();
    void btnYJXGClick();
    // Leaving the insurance-class look-up, with its chosen row or none.
    void edYBMC00Exit(const std::optional<InsClassChoice>& chosen);
    void chkBFSYBClick();
    // "优惠单价处理" and "特困特殊处理": the documents re-priced in the database, then added again.
    void btnYHDJCLClick();
    void btnTKTSCLClick();
    // The reason chooser: true when confirmed, the chosen reason in `reason`.
    bool ChooseReason(const QString& prompt, const QStringList& reasons, QString& reason);
    bool CheckPublicMedicalCert(const QString& certNo);
    // "修改公医自付比例": the self-pay ratio of the whole bill.
    void btnXGGYZFBLClick();
    // The cash flag of the bill's prescriptions after a change of the account class, and its
    // clearing at close: recorded for the charge's save, never written here.
    void ApplyRxCashFlags();
    void ResetRxCashFlags();

    // The special-patient entry: the card-number edit, the card button and the record number.
    void edMZH000Change();
    void edMZH000KeyDown(int key);
    void BitBtn1Click();
    void LoadPatientByCard();
    QString NewTempRecordNo();
    // Enter in the record-number edit: a new temporary record number when the name can be keyed.
    void edBRBLH0KeyPress(int key);
    void edMZH000KeyPress(int key);
    void edBRXM00KeyDown(int key);
    void edBRXM001KeyDown(int key);
    void edXB0000KeyDown(int key);
    void edYBMC00KeyDown(int key);

    // Adds a prescription, order or bill to the grid; the documents' marks wait for the save.
    void AddPrescriptionsAndOrders(const QString& docNo, const QString& kind);
    ImportState& importState() { return m_entry.importState(); }

    // Entering an item into the current line as the item picker does on OK (the entry path of
    // the look-up edit and of tests). False when no item of that id or code is priced for the
    // patient's classes, or the line takes no item.
    bool enterItem(const QString& itemId);
    bool enterItemByCode(const QString& code);
    // The entry of a priced item into the current line, with defaults, pricing and totals.
    bool enterPricedItem(const PricedItem& item);

    // Grid actions by key, for the keyboard and for tests.
    void SGridSFXM00KeyDown(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void SGridSFXM00KeyPress(QChar character);
    // Runs after a typed cell was stored: SGridSFXM00KeyUp.
    void SGridSFXM00KeyUp();
    void SelectCell(int row, int column);
    void RecalcGridTotals();
    void PriceCurrentRow();
    void ApplyAccountCeiling();
    void DeleteGridRow(int row);

    FeeBill& bill() { return m_entry.bill(); }
    FeeWindowState& state() { return m_state; }
    FeeEntry& entry() { return m_entry; }
    InsuredState& insured() { return m_insured; }
    FeeVisit& visit() { return m_entry.visit(); }
    int currentRow() const { return m_currentRow; }
    int currentCol() const { return m_currentCol; }
    PriceClasses priceClasses() const;

    // Controls by their component names.
    widgets::TInputEditBDE* edYBMC00;
    QLineEdit *edMZH000, *edBRXM00, *edBRXM001, *edCSRQ00, *edYBMC00_1, *edBRBLH0, *edBRLB00, *edGHKS00,
        *edGHKS01, *edGHLB00, *edFBMC00, *edFBBH00, *edJZKS00, *edJZKSMC, *edJZYS00, *edJZYSxm, *edTHBZ00, *edcardno, *edXMING0,
        *edMZLSH0, *edGHKSMC, *edGRZHYE, *edBRICKH;
    QComboBox* edXB0000;
    QLabel *Label7, *Label1, *Label14, *Label20;
    QPushButton *BitBtn1, *SpeedButton1, *SpeedButton2, *btnYJDL, *btnYJXG, *btnYJCX, *btnXGGYZFBL, *btnYHDJCL, *btnTKTSCL;
    QCheckBox *chkBFSYB, *CBSFSYJS, *cxzbox1;
    QTableView* SGridSFXM00;
    QLineEdit *edHJJE00, *edZFJE00, *edJZJE00, *edGFJE00, *EdYBZF00;
    QPushButton* sptZHLBMC;
    QComboBox* edYJJZH0;
    QWidget* Panel10;
    QLineEdit* Edit1;
    QLineEdit *edZHYE00, *edYXQF00, *edFPXH00, *edJZSX, *edDZQB;
    QLabel *LbJZSX, *sptFPXH00;
    QPushButton *btnYJS000, *btnOK, *BitBtn2, *BtLXJKCX;
    QGroupBox* GroupBox1;

protected:
    // The charge's confirm and save, with what a scheme's window adds to the save first.
    ChargeOutcome runChargeSave(const std::function<void(ChargeSave&)>& prepare);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

public:
    // Asked before the main window closes it for another operator or at exit: a bill with items
    // is not dropped without the cashier's word.
    bool FormCloseQuery() override;

private:
    bool m_shown = false;
    void buildControls();
    void FormCreate();
    ChargeForm chargeForm() const;
    void showChargeOutcome(const ChargeOutcome& outcome, const ChargeForm& form);
    void FormShow();
    void FormActivate();
    void BitBtn2Click();
    void edHJJE00Change();
    void showTotals();
    void setCurrentCell(int row, int column);
    void moveToLastRow(int column);
    LineDefaults lineDefaults() const;
    void enterPackage();
    void enterWalk();
    void notBuiltYet(const QString& what);
    bool visitSequenceOn() const;
    void selectAccountClassName(const QString& name);
    void restoreInsClass();
    void addOpenRegistrationLines();
    // The registration fee of an insured deposit patient charged as cash: its bill onto the grid.
    bool addRegistrationAccountLines();
    // A new empty last row after a filled current last row, and the cursor to column 1.
    void gridHousekeeping();
    void markAddButton(QPushButton* button, bool documentsWaiting);
    void setupInsClassLookup();
    // The registration class's refusal of prescriptions or orders, shown; true when refused.
    bool refusedByRegKind(bool orders);
    // The slips the order windows hand back.
    void addReturnedSlips(std::span<const QString> slips);
    // A re-pricing's refusal shown, or the documents asked for again.
    void showRepricing(const RepricingOutcome& outcome, const QString& doneText);
    // The import's refusal shown; true when the document was added.
    bool showImportResult(const ImportResult& r);
    // The entry's parameters from the charging parameters and the login.
    void fillEntryOptions();
    // The class edits show the bill's insurance class.
    void showInsClass();
    void setEditable(QLineEdit* edit, bool editable);

    FeeEntry m_entry;
    FeeBill& m_bill;
    FeeVisit& m_visit;
    FeeGridModel* m_model = nullptr;
    FeeWindowState m_state;
    InsuredState m_insured;
    std::vector<int> m_accountClassIds;
    int m_currentRow = 0;
    int m_currentCol = 1;
    FeeWindowPickers m_pickers;
    std::optional<InsClassChoice> m_insChoice; // the row the class look-up returned, until it is left
};

} // namespace his::charge
