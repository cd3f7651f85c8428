#pragma once

#include "ChargeCatalog.h"
#include "FeeBill.h"
#include "FeeImport.h"
#include "FeeSchemePolicy.h"
#include "VisitLoading.h"
#include "platform/core/Money.h"
#include "session/ChargeParameters.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

namespace his {
class Ask;
}
namespace his::db {
class Connection;
}

// The fee entry of one visit without its window: the bill, the visit and the import state, and
// the routines of the fee window that decide on them.
namespace his::charge {

// The row of the insurance-class look-up.
struct InsClassChoice {
    QString BRLBJC, YBMC00, FBMC00, FBBH00, YBZXLB, YBLB00, YBBRLB;
};

// The insurance class of the bill: what the class edits show and the import and pricing read.
struct InsClass {
    QString insName;      // "投保类别"
    QString feeClassNo;   // FBBH00 of the bill's fee class, as the code is written
    QString feeClassName; // FBMC00
    QString centreClass, category, patientClass = QStringLiteral("0");
};

// The visit being charged, as loaded and as the cashier changed it.
struct FeeVisit {
    qint64 PatientId = 0;
    qint64 RegistrationId = 0;
    QString RegistrationNo;   // GHH000
    QString RegKindName;      // the registration class's name
    QString PatientName;
    QString InsuranceRegNo = QStringLiteral("0");
    // The patient's record.
    qint64 FeeClassNo = 0;    // the record's fee class
    QString PatientInsCardNo, PatientInsId;
    QString InsuranceName, PatientStatusText, UnitName, RuralCoopFlag;
    QString InsItemCodePrefix = QStringLiteral("990000000000");
    int CatalogueLimited = 1;
    QString IsClassCPatient = QStringLiteral("N");
    // The bill's insurance class now, and as loaded (restored when a change is abandoned).
    InsClass current, saved;
    // The account the bill is charged to.
    qint64 AccountClassId = 0;
    QString AccountClassName;
    qint64 OpenerAccountClass = 0;
    qint64 ProxyAccountClassId = 0;
    his::Money InsAccountBalance;
    qint64 RegistrationBillNo = 0;
    int RegLinesAdded = 0;

    bool insured() const
    {
        const QString id = PatientInsId.trimmed();
        return !id.isEmpty() && id != QLatin1String("0");
    }
};

// The parameters the routines read; the window fills them from the charging parameters.
struct FeeEntryOptions {
    int classChangeLimit = 0;           // SF_XZXGTBLBCS
    QString classChangeReasons;         // its remark: the reasons offered
    QString certCheckMode;              // SF_GYZHPDBZ: "N" refuse, "M" ask, "Y" warn
    bool regFeesAsCash = false;         // SF_YJJGHZXJ
    bool ybAsArrears = false;           // SF_YBGRZHZWYXQFJE "Y"
    bool useInsBalance = false;         // SF_MZBRFYDJSFSYYBZHYE "Y"
    qint64 operatorId = 0;
    QString operatorName;
    qint64 operatorDeptId = 0;
    // What the import reads of the parameters.
    QString siteHospitalId;
    QString skinTestNotChecked = QStringLiteral("N");
    QString insuredNoDecoction = QStringLiteral("N");
    QString firstDecoctionItem = QStringLiteral("0");
    QString decoctionSurcharge = QStringLiteral("0");
    QString orderReduction = QStringLiteral("Y");
    // What the item entry, the ceiling and the visit's import read.
    bool restrictByNationalCode = false;  // SF_LSCLSFXZ "Y"
    bool visitSequence = false;           // SF_SFSYJZSX
    bool rxWaitForButton = false;         // SF_FYDJXZCFD
    bool autoSubmitOrders = false;        // SF_SFZDTJYJD
    QString insuredShowsOrders = QStringLiteral("Y"); // SF_YBBRTSBZSFXSYJXM
    // What the load reads.
    bool letteredSite = false;            // the site identifier sorts at or after "A"
    bool itemQueryInterface = false;      // SF_SFQYLXCXJK "Y": the item query interface
    bool insClassLookup = false;          // the insurance class is chosen in a look-up ("Y")
    bool showPartialInsurance = false;    // "不发送医保" shown for every insured patient ("Y")
    bool partialCaseNotSent = true;       // SF_SFXNHBFSYBBDG "N": ticked for a partial case
    qint64 noCardFeeClass = 0;            // XT_BRBYKFB: the fee class of cardless patients found by record
    bool insuredCashOnly = false;         // SF_SFXMYBJK on and SF_XMYBFYDJSFKXZHLX "N"
    bool insuredKeepsClassList = false;   // SF_SFXMYBJK on and SF_XMYBFYDJSFKXZHLX not "Y"
    bool useEWallet = false;              // the citizen card wallet is in use ("1")
    bool allowEWallet = false;            // its balance pays ("Y")
    QString ceilingFeeClasses;            // SF_SFTSJZSX: the fee classes reminded of the ceiling
    bool cashShowsDeposit = false;        // SF_XJJZSFSYYJJ "Y"
    // What the Enter key's walk reads.
    bool ratioColumnsKeyed = false;       // SF_GFBRXJJSSFKXGZFBL "Y": the ratio cells take typing
    bool quantityWalksToDept = false;     // from the quantity to the department (two sites)
};

// The site's identifier sorts at or after "A" (a lettered site).
bool SiteIsLettered(const QString& siteId);
// The options as the session's parameters and the operator set them; `visitSequence` as the
// window decides it. Fields the session does not name keep their values.
void LoadFeeEntryOptions(FeeEntryOptions& o, bool visitSequence, const session::ChargeParameters& params);

// The reason chooser of a change: the chosen reason, nothing when none was chosen.
using ReasonChooser = std::function<std::optional<QString>(const QString& prompt, const QStringList& reasons)>;

enum class ClassChangeResult { Restored, Applied, NoReason };

// A message form the window shows: caption, message and the database's detail.
struct FailureForm {
    QString caption, message, detail;
};

// What a change of the account class came to.
struct AccountClassOutcome {
    std::optional<QString> refusal;        // shown with caption "系统提示"; the class is kept
    std::optional<FailureForm> failure;    // the registration lines could not be prepared
    std::optional<ImportResult> import;    // the registration bill's import, when it ran
    VisitAccount account;                  // the balances of the new class
};

// The visit's unbilled documents: those to add now, in order, and whether some wait behind the
// "添加处方单" or "添加医技单" button.
struct VisitImportPlan {
    struct Document {
        QString docNo, kind;
    };
    std::vector<Document> now;
    bool rxAtOnce = true, ordersAtOnce = true;
    bool rxWaiting = false, ordersWaiting = false;
};

// The password check of the ratio change: the operator's number the password belongs to, below 1
// when it belongs to nobody.
using PasswordCheck = std::function<int(const QString& password)>;

// What a re-pricing came to: a refusal shown as a form, or the documents taken off the bill.
struct RepricingOutcome {
    std::optional<FailureForm> failure;
    bool rxRemoved = false, ordersRemoved = false;
    // The box after a re-pricing: the done text and the kinds to add again.
    QString doneText(const QString& done) const;
};

// What InitChargeMode sets up for a mode: the caption, the account classes the list offers (the
// first selected) and whether the mode is the agency fees' (its document buttons are hidden).
struct ChargeModeSetup {
    bool known = false; // another mode text changes nothing but the mode and the class
    bool agency = false;
    QString caption;
    std::vector<AccountClass> classes;
    qint64 accountClassId = 0, agencyAccountClassId = 0;
};

// What the window shows of a loaded visit.
struct LoadView {
    bool itemQueryButton = false;     // the item query interface's button
    bool hardshipButton = false;      // shown for a hardship class; a load never hides it
    bool insClassLookup = false;      // the look-up edit of the class, else the plain one
    bool ceilingPanel = false;        // the ceiling with the default self-pay ratio
    double defaultSelfPayRatio = 0;
    // "不发送医保", touched only for an insured patient.
    std::optional<bool> partialBoxVisible, partialBoxChecked;
    bool publicMedicalSerial = false; // the city public-medical serial is prepared
};

// The visit's special disease as its chooser left it.
struct VisitDisease {
    bool chosen = false;
    int count = 0;        // document rows carrying one
    QString code;         // the codes to send
};

// What the special disease and the maternity insurance come to after the load.
struct DiseaseOutcome {
    bool partialBoxCleared = false;   // a special disease goes to the insurer
    bool maternityShown = false, maternityChecked = false;
    bool maternityApplies = false;
    bool maternityInterface = false;  // the "sy" interface
    // The special-disease types the visit's documents are imported by, in order; none for a walk-in.
    std::vector<int> importTypes;
    bool byDisease = false;           // by the settlement type of SF_TSBZJSLX
};

// The account a loaded account visit opens on, in the steps the window shows.
struct OpeningAccount {
    std::optional<QString> cashClass;  // insured patients charge to no account: the cash class first
    VisitAccount account;
    std::optional<QString> shownClass; // the account's own class
    bool cardHolderCash = false;       // an own-card insured patient pays the registration in cash
};

// The cell the Enter key walks to, or the words when the bill has no line left.
struct GridStep {
    int row = 0, column = 0;
    std::optional<QString> refusal;
};

// The balances a charge is checked against, as the entry loaded them: the window shows them and
// hands these on, never the texts of the edits that show them.
struct ChargeBalances {
    his::Money account;        // edZHYE00
    his::Money arrearsAllowed; // edYXQF00
    his::Money wallet;         // edDZQB: the citizen card wallet as last read
};

class FeeEntry {
public:
    explicit FeeEntry(db::Connection& db) : m_db(db) {}

    db::Connection& db() { return m_db; }
    FeeBill& bill() { return m_bill; }
    const FeeBill& bill() const { return m_bill; }
    FeeVisit& visit() { return m_visit; }
    const FeeVisit& visit() const { return m_visit; }
    ImportState& importState() { return m_import; }
    FeeEntryOptions options;

    // The working values the routines leave for the save.
    QString InsClassChangeReason, RatioChangeReason, CertCheckMessage;
    QString PublicMedicalCertNo = QStringLiteral("0");

    // A scheme's window: its policy, and whether the visit (by its insurance name) falls under it.
    void setSchemePolicy(const FeeSchemePolicy& policy, const QString& visitInsName);
    const FeeSchemePolicy& schemePolicy() const { return m_policy; }
    // An imported line under the scheme's item mapping (by the scheme's fee class name and the
    // visit's centre): its insurance code, attribute, invoice item and flag; unmapped lines keep
    // their document's codes.
    void mapSchemeLine(FeeLine& line);
    // RepriceListedPrescriptions: whether the re-read prescription lines are wholly cash and self-paid.
    bool repricesWhollyCash() const;

    // LoadPatientAccounts: the patient's record and classes; the loaded class is the one kept
    // when a change is abandoned.
    const VisitPatient& load(qint64 openerAccountClass);
    const VisitPatient& patient() const { return m_patient; }
    // The account of a class with its balances; InsAccountBalance follows it.
    VisitAccount readAccount(qint64 accountClassId);

    // edYBMC00Exit: the class chosen in the look-up, or none when it was left without a row.
    ClassChangeResult changeInsClass(const std::optional<InsClassChoice>& chosen, Ask& ask, const ReasonChooser& chooseReason);
    void restoreInsClass();
    // SP_SF_BRGHXX_YZ0000 on the certificate; its refusal is kept in CertCheckMessage.
    bool checkPublicMedicalCert(const QString& certNo);

    // chkBFSYBClick: the account class the box selects ("门诊预交金" ticked, "现金结算" cleared);
    // nothing when the patient's case takes no swap.
    std::optional<QString> notSendToInsurerClass(bool ticked);

    // edYJJZH0Change: the account class by its name; the cash flags, registration lines and balances follow it.
    AccountClassOutcome changeAccountClass(const QString& name, int& currentRow);
    // Its steps. The class of that name; the refusal's words when there is none.
    std::optional<QString> selectAccountClass(const QString& name);
    // With registration fees in cash, the registration lines of an insured visit leave the bill and
    // come back as cash lines when the bill is a cash bill. False when they could not be prepared.
    bool followRegistrationLines(int& currentRow, std::optional<FailureForm>& failure, std::optional<ImportResult>& import);
    // The cash flag of the bill's prescriptions for the account class, recorded for the save.
    void applyRxCashFlags();
    void resetRxCashFlags();
    // The registration fee of an insured deposit patient charged as cash: its bill onto the grid.
    bool addRegistrationAccountLines(int& currentRow, std::optional<FailureForm>& failure,
                                     std::optional<ImportResult>& import);

    // The registration's open fee lines onto the bill from the current row (cash visits).
    void addOpenRegistrationLines(int& currentRow);
    // AutoImportVisitOrders: which of the visit's unbilled documents come onto the bill now. The
    // prescriptions wait when SF_FYDJXZCFD is on; the orders as ordersImportAtOnce decides.
    VisitImportPlan planVisitImport(int type, bool diseaseChosen, const QString& chosenDisease);

    // An item into line `row` as the picker gives it: the defaults, its price and the totals.
    // False when the line takes no item (a document's or a registration account line).
    bool enterItem(int row, const PricedItem& item, const LineDefaults& defaults);
    bool lineTakesItem(int row) const;
    // A package's lines from line `row` on, `row` left at the last line written; the words to show
    // when the bill's lines ran out before its end.
    std::optional<QString> enterPackage(int& row, const std::vector<PackageLine>& lines, const IdName& dept,
                                        const IdName& doctor, const LineDefaults& defaults);
    // The item of that id or code priced for the bill's classes, when there is one.
    std::optional<PricedItem> itemById(const QString& itemId, const QString& hospitalId) const;
    std::optional<PricedItem> itemByCode(const QString& code, const QString& hospitalId) const;

    // ApplyAccountCeiling: with the visit sequence on, a ceiling above 0 below the account part of a
    // patient of neither fee class 1 nor 3 without insurance lowers the account part. Nothing when
    // it does not apply; otherwise the notices of the ratio groups that stay above it.
    std::optional<QStringList> applyAccountCeiling(his::Money ceiling);
    // The cashier's ceiling ("记账上限") as typed: blank or not a number is no ceiling. The save and
    // the window's own run of the ceiling both take this one.
    void setAccountCeiling(const QString& typed);
    his::Money accountCeiling() const { return m_accountCeiling; }
    std::optional<QStringList> applyAccountCeiling() { return applyAccountCeiling(m_accountCeiling); }

    // btnXGGYZFBLClick: the self-pay ratio of the whole bill, asked, with its reason and the
    // operator's password. True when the bill took the new ratio.
    bool changeSelfPayRatio(Ask& ask, const ReasonChooser& chooseReason, const PasswordCheck& checkPassword);

    // AddPrescriptionsAndOrders without the window.
    ImportResult importDocument(int& currentRow, const QString& docNo, const QString& kind);

    // btnYHDJCLClick and btnTKTSCLClick: the bill's documents re-priced in one save, then taken
    // off the bill to be added again.
    RepricingOutcome repriceDiscount(const QString& disease, qint64 deptId, qint64 doctorId);
    RepricingOutcome repriceHardship();

    PriceClasses priceClasses(const QString& hospitalId) const;

    // The rest of LoadPatientAccounts, after load().
    LoadView loadView();
    // The caption of a "收费登记" window; the insurance balance as the opener showed it.
    QString chargeCaption(const QString& insBalanceText);
    // The self-paid year of a lettered site's insured patient: the last one read stays.
    QString PtResultText;
    // InitChargeMode: the mode's caption and account classes under the window's policy; the
    // visit's account class becomes the first one offered (the agency class in "代办费录入").
    ChargeModeSetup initChargeMode(const QString& mode, bool cardHolder, const QString& feeClassNo, qint64 noCardFeeClass,
                                   const QString& regSlipType);
    // InitChargeMode's account classes: the ids the list offers for a mode ("收费登记": the cash
    // class, with the deposit account for a card holder or the no-card fee class unless the
    // registration slips are of type 9; "特约病人费用登记": cash, deposit and contract).
    static std::vector<int> chargeModeAccountClasses(const QString& mode, bool cardHolder, const QString& feeClassNo,
                                                     qint64 noCardFeeClass, const QString& regSlipType);
    // Whether the opener's account class stands: a card holder, or the no-card class is set.
    bool keepsOpenersClass(bool cardHolder) const { return cardHolder || options.noCardFeeClass != 0; }
    // The account opens on the opener's class: always for contract patients, for a charge where
    // the opener's class stands.
    bool opensOnOpenersClass(const QString& mode, bool cardHolder) const
    {
        return mode == QStringLiteral("特约病人费用登记") || (mode == QStringLiteral("收费登记") && keepsOpenersClass(cardHolder));
    }
    // The special disease and maternity of a fee class 3 visit; `applies` and `maternityDisease`
    // are asked only when they decide.
    static DiseaseOutcome diseaseOutcome(bool feeClass3, bool walkIn, const VisitDisease& disease,
                                         const QString& interfaceKindUpper, const QString& settleType,
                                         const std::function<bool()>& applies,
                                         const std::function<bool(const QString&)>& maternityDisease);
    // The account class of an account visit after its load; the id turns to cash where it says.
    OpeningAccount openAccount(qint64 accountClass, bool byOpener);
    // A checkup disease of a partial case not sent to the insurer is charged as cash.
    bool checkupTurnsToCash(const QString& checkupDisease, bool partialBoxChecked) const;
    // A cash bill of fee class 3 takes the registration's account lines once.
    bool registrationLinesDue() const;
    // "1" when the patient's card carries a wallet (read only while the wallet is in use).
    QString walletCardFlag();
    // The reminder of the ceiling for the visit's fee class.
    std::optional<QString> ceilingReminder();
    // The deposit shown on a cash visit.
    std::optional<his::Money> cashVisitDeposit();

    // The Enter key in the grid: the next cell, a line added after a filled last one.
    GridStep enterStep(int row, int column);
    // After documents came onto the bill: the row the cursor goes to at the first column, a line
    // added after a filled last one; nothing when the cursor stays.
    std::optional<int> rowAfterImport(int row);

    // The balances of the account the bill is charged to, set by the load and the account reads.
    ChargeBalances balances;
    // The visit's department and doctor as the opener handed them (0: none).
    qint64 VisitDeptId = 0, VisitDoctorId = 0;
    // The department and doctor a discount re-pricing of line `row` goes to: the visit's, else
    // the line's own.
    std::pair<qint64, qint64> repricingDoctor(int row) const;

    // The registration class forbids prescriptions (limit 1), orders (2) or both (3): the words
    // that refuse adding them.
    static std::optional<QString> regKindRefusal(int regKindLimit, bool orders);
    // The special entry's patient: a name is chosen, the sex is "男" or "女".
    static std::optional<QString> patientNameRefusal(const QString& name);
    static bool sexAccepted(const QString& sex);
    // The patient's name and sex are typed only on an unregistered visit with temporary
    // prescription names on ("Y").
    static bool patientNamesLocked(qint64 registrationId, const QString& tempRxNameEntry);
    // The hardship re-pricing is offered at hospital "A" to a hardship ("特困") fee class.
    static bool hardshipRepricingOffered(const QString& deptHospitalId, const QString& feeClassName);
    // A class changed into the city's public medical care ("市公医") from another takes a new serial.
    static bool publicMedicalSerialDue(const QString& newFeeClassName, const QString& oldFeeClassName);

private:
    void applyClass(const InsClass& c);
    RepricingOutcome takeDocumentsOff();

    db::Connection& m_db;
    FeeBill m_bill;
    FeeVisit m_visit;
    ImportState m_import;
    VisitPatient m_patient;
    FeeSchemePolicy m_policy;
    his::Money m_accountCeiling;
};

} // namespace his::charge
