#pragma once

#include "FeeEntry.h"
#include "InsuredCharge.h"
#include "platform/core/Money.h"

#include "session/ChargeParameters.h"
#include "session/Operator.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace his {
class Ask;
}
namespace his::db {
class SaveScope;
}

// Confirming and saving a charge (F12): the checks of the entries and the account, the bill
// written in one save, and what follows it (payment, printing, the settlement window, the next
// patient). The window gives what it shows and a desk for the windows the routine opens.
namespace his::charge {

// What the fee window shows that the confirm and the save read besides the bill and the visit.
struct ChargeForm {
    QString mode = QStringLiteral("收费登记");
    QString patientName, sex;     // edBRXM00, edXB0000
    QString recordNo;             // edBRBLH0
    QString registrationNo;       // edMZH000
    QString refundMark;           // edTHBZ00
    QString registrationDeptName; // edGHKS00
    QString accountClassName;     // edYJJZH0
    qint64 visitDeptId = 0;       // edJZKS00
    qint64 visitDoctorId = 0;     // edJZYS00
    QString invoiceNo = QStringLiteral("0"); // edFPXH00
    QString invoiceBookIssued;    // FSJKBZ of the operator's current invoice book
    his::Money walletBalance;     // edDZQB
    his::Money accountBalance;    // edZHYE00
    his::Money arrearsAllowed;    // edYXQF00
    bool notSendToInsurer = false; // chkBFSYB
    bool maternity = false;        // CBSFSYJS
    QString looseRxFlag;           // "1": a loose prescription is being charged
    QString specialDiseaseCode;    // the visit's special disease, when chosen
    QString checkupDiseaseCode;
    QString deptHospitalId;        // the login department's hospital
    QString publicMedicalSerial, publicMedicalSerialIsNew;
    bool visitSequence = false;    // the visit-sequence mode with its account ceiling
    // Who charges and where: the login's operator (whose invoice book the bill draws on), the
    // operator's department and the cashier window ("0" when none is chosen).
    qint64 operatorId = 0;
    QString operatorName;
    qint64 operatorDeptId = 0;
    QString operatorBadgeNo;
    QString cashierWindowNo;
    // What the insured steps read.
    QString feeClassName;          // edFBMC00
    QString regClassText;          // edGHLB00
    bool overLimit = false;        // cxzbox1 "超限制"
    bool preSettleShown = false;   // btnYJS000 visible
    QString walletCardFlag = QStringLiteral("0");
    QString insuranceCardName;     // edXMING0

    session::Operator cashier() const { return {operatorId, operatorName, operatorDeptId, operatorBadgeNo}; }
};

// Where the window puts the cursor after a refusal.
enum class ChargeFocus { None, Name, Sex, AccountClass, Grid };

// The patient fields every charge needs first (name, sex, account class): the refusal shown for the
// first one missing, and where the focus goes.
struct PatientFieldRefusal {
    QString caption, text;
    ChargeFocus focus = ChargeFocus::None;
};
std::optional<PatientFieldRefusal> patientFieldsRefusal(const QString& name, const QString& sex, const QString& accountClassName);

// What the payment-modes dialog is opened with (the amounts are already rounded as shown).
// Cash under a tenth of a fen is nothing to take or to give back.
inline bool isDue(Money cash) { return cash > Money::fromUnits(10); }

struct PaymentRequest {
    qint64 patientId = 0;
    qint64 paymentDocNo = 0;
    his::Money total, due, account;
    struct Row {
        QString mode, currency = QStringLiteral("人民币");
        his::Money amount;
        int decimals = 2; // "0.0" when cash rows carry one decimal
    };
    std::vector<Row> rows;
    QString depositMayPay;      // edYJJZF0: "Y" when the deposit account may pay
    bool showCancel = false;
    int cancelWidth = 0;        // 0 keeps the button's own width
    bool pressWallet = false;
};

// What the settlement window is handed for the bills left open.
struct SettlementHandOver {
    qint64 accountClassId = 0;
    qint64 patientId = 0;
    bool withRegistration = false; // the registration number (and refund mark) go with it
    bool registrationOnly = false; // the registration number alone
    QString registrationNo, refundMark;
    QString specialDiseaseCode;
    QString rxList, orderList;
    bool maternity = false;
    // The wallet money of an account bill left for the settlement window (TopUpFromEWallet)
    // and the deposit balance before the charge.
    his::Money walletAmount, balanceBeforeCharge;
};

// The windows the confirm and the save open, and the forms they show.
class ChargeDesk {
public:
    virtual ~ChargeDesk() = default;
    // The error form: caption, message and details.
    virtual void showForm(const FailureForm& form) = 0;
    // The deposit window for the patient, modal: true when it ended with OK.
    virtual bool takeDeposit(qint64 patientId) = 0;
    // The payment-modes dialog, modal; it ends `scope` (commit on confirmation, rollback on
    // cancel): true when the payment was confirmed.
    virtual bool pay(const PaymentRequest& request, db::SaveScope& scope) = 0;
    // The cash change dialog for the amount.
    virtual void showCashChange(his::Money cash) = 0;
    // The invoice of a settlement, the settlement statement, the prescription and fee lists; may throw.
    // `insAccountBalance`: what the insurer reported at the end of the save, for the invoice to show
    // (none: the balance stored with the settlement).
    virtual void printInvoices(qint64 settlementNo, const std::optional<his::Money>& insAccountBalance) = 0;
    // The invoice row of a split settlement that the invoice values name as the current one.
    virtual void printInvoiceRow(qint64 settlementNo) { (void)settlementNo; }
    virtual void printSettlementStatement(qint64 settlementNo) = 0;
    virtual void printPrescriptionList(qint64 settlementNo, const QString& registrationNo) = 0;
    virtual void printFeeList(qint64 settlementNo) = 0;
    virtual void printTreatmentSlips(qint64 billNo, qint64 patientId) = 0;
    virtual void healthRecordOptions(qint64 patientId, qint64 registrationId, qint64 settlementNo) = 0;
    virtual void openSettlement(const SettlementHandOver& handOver) = 0;
    // The fee search dialog for the next patient.
    virtual void nextPatient() = 0;
    // A path that a later part of the program builds.
    virtual void notBuiltYet(const QString& what) = 0;
    // The wait for the insurance client's reply of a request just written: the wait dialog's
    // modal result (1 taken).
    // The reply read goes into `reply`.
    virtual int waitInsurance(interfaces::SplashTimer timer, interfaces::InsuranceReply& reply)
    {
        (void)timer, (void)reply;
        return 2;
    }
    // The item selection "收费项目选择": prepares its run and shows modally; true on OK.
    virtual bool selectItems(const interfaces::ItemSelectionSetup& setup, qint64& newRunId)
    {
        (void)setup, (void)newRunId;
        return false;
    }
    // ShowProcMessage: the result dialog with caption, message and label.
    virtual void showProcMessage(const QString& caption, const QString& message, const QString& label)
    {
        (void)caption, (void)message, (void)label;
    }
    // PromptInsertCard with kind 2 (the insurance card).
    virtual void promptInsertCard() {}
    // InputSpecialDiseaseName: the special disease the cashier enters for the visit (empty when
    // none or cancelled).
    virtual QString inputSpecialDisease(const QString& registrationNo, const QString& insuranceClass,
                                        const QString& presetCode)
    {
        (void)registrationNo, (void)insuranceClass, (void)presetCode;
        return {};
    }
};

// How a confirm ended, for the window.
struct ChargeOutcome {
    bool saved = false;          // the bill was written
    bool okEnabled = true;       // btnOK afterwards
    bool closeWindow = false;    // the charge is complete: the fee window closes
    ChargeFocus focus = ChargeFocus::None;
    int row = -1, column = -1;   // the grid cell for ChargeFocus::Grid
    qint64 settlementNo = 0, billNo = 0;
    // The totals the database booked (a cash bill after its commit).
    std::optional<Totals> booked;
};

// A scheme's part of a cash save: the bill number the scheme settled it under, and its record
// written inside the save after the settlement (a refusal in `message`, `detail` rolls it back).
struct SchemeSaveStep {
    qint64 billNo = 0;
    std::function<bool(db::Connection& db, qint64 settlementNo, qint64 fundDocNo, qint64 paymentDocNo, QString& message,
                       QString& detail)>
        record;
    // The same, for a scheme that books the personal-account document too.
    std::function<bool(db::Connection& db, qint64 settlementNo, qint64 fundDocNo, qint64 accountDocNo, qint64 paymentDocNo,
                       QString& message, QString& detail)>
        recordWithAccount;
    // The same on an account bill (no settlement), before its commit.
    std::function<bool(db::Connection& db, QString& message, QString& detail)> recordAccount;
    // After the treatment slips of a settled save; false ends it there (the window stays open).
    std::function<bool(qint64 settlementNo)> afterSlips;
    // The scheme's insurer settled the visit apart (its own client): no exchange with the
    // insurance client in the save and none before the insurer's invoice.
    bool insurerApart = false;
    // The scheme settles every account class: an account bill gets its settlement and the
    // scheme's record too (without payment dialog or invoice), so a refund can reverse it.
    bool settlesEveryClass = false;
};

class ChargeSave {
public:
    // The parameters are the session's, as loaded at login.
    ChargeSave(FeeEntry& entry, ChargeForm& form, Ask& ask, ChargeDesk& desk, const session::ChargeParameters& params);
    // The window's insured values (kept between F1 and F12); the save keeps its own otherwise.
    void setInsuredState(InsuredState& state) { m_insured = &state; }
    void setSchemeStep(SchemeSaveStep step) { m_scheme = std::move(step); }

    // btnOKClick: the checks, the save and what follows it.
    ChargeOutcome confirm();

    // LoadRefundableDeposit and AdjustRefundableDeposit.
    his::Money loadRefundableDeposit();
    his::Money adjustRefundableDeposit(bool add, qint64 patientId);

    // The payment dialog's opening values for a cash due.
    PaymentRequest paymentRequest(his::Money cashDue, qint64 paymentDocNo) const;

    // Values of the last save.
    qint64 SettlementNo = 0;
    int BillServiceMode = -1;   // GetBillServiceMode at the confirm
    qint64 PaymentDocNo = 0;
    his::Money CashDue;
    his::Money RefundableDeposit;
    bool BalanceAdjusted = false;
    // The wallet reserve of an account bill: the wallet balance held back on the deposit account
    // during the save, and the deposit balance before it.
    his::Money WalletAmountAtSave, AccountBalanceAtSave;
    QString LastUserMessage, LastSystemMessage;

private:
    // ApplyAccountCeiling: the account parts lowered to the ceiling before the save.
    void applyAccountCeiling();
    bool checkEntries(ChargeOutcome& out);
    bool checkAccount();
    bool insuredAccountCarries();
    his::Money refundableAfterRelease(qint64 patientId);
    bool insuredVisit() const;
    bool settlementAsked(bool& asked);
    // The save, step by step; a step that refuses has ended the save and answers false.
    void save(ChargeOutcome& out, bool settlementAgreed);
    struct SaveRun;
    bool specialDiseaseDrugsAllowed(SaveRun& run);
    bool registerWalkIn(SaveRun& run);
    bool settleInsuredRegistrationCash(SaveRun& run);
    void holdWalletBalance();
    bool registerLines(SaveRun& run);
    bool chargeDocumentLines(SaveRun& run, const QString& no, const char* kind, int& lastRow);
    bool letteredDocumentSteps(SaveRun& run, const QString& no, const char* kind, const char* drugFlag);
    bool chargePrescriptions(SaveRun& run);
    bool chargeOrders(SaveRun& run);
    bool registerBill(SaveRun& run);
    bool accountCarriesOpenBills(qint64 billNo);
    bool writeSettlement(SaveRun& run);
    bool settleCash(SaveRun& run);
    bool settleAccount(SaveRun& run, bool settlementAgreed);
    bool refused(db::SaveScope& scope, ChargeOutcome& out, const QString& message = {});
    bool runProc(class ProcRun& run);
    bool walletHandedOver(bool settlementAgreed) const;
    bool payWalletShare(db::SaveScope& scope, ChargeOutcome& out, QString& record);
    void followUp(ChargeOutcome& out, qint64 billNo, bool settlementAgreed, const QString& rxList,
                  const QString& orderList);
    bool question(const QString& text, const QString& caption, bool noByDefault = false);
    void tell(const QString& text, const QString& caption);
    bool letteredSite() const;

    FeeEntry& m_entry;
    ChargeForm& m_form;
    Ask& m_ask;
    ChargeDesk& m_desk;
    const session::ChargeParameters& m_params;
    const session::ChargeSettings& m_settings;
    InsuredState m_ownInsured;
    InsuredState* m_insured = &m_ownInsured;
    bool m_releaseReserve = false; // the deposit reserve is released in the save (step 18)
    std::optional<his::Money> m_insAccountBalance; // what the insurer reported last in this save
    SchemeSaveStep m_scheme;
};

} // namespace his::charge
