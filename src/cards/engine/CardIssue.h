#pragma once

#include "platform/core/Ask.h"
#include "platform/core/Money.h"
#include "session/Operator.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace his::db {
class Connection;
}

// The card desk's new patient: the checks of the entries, the record number, the age and the one
// save that writes the insurance card's stock row, the patient, his card, account and deposit and
// the wallet's journal together.
namespace his::cards {

// The age edits from the birth date, and back (texts that are no number count 0).
struct AgeParts {
    int years = 0, months = 0, days = 0;
};
AgeParts BirthDateToAge(const QDate& birth, const QDate& today);
QDate AgeToBirthDate(const QString& years, const QString& months, const QString& days, const QDate& today);

// NewRecordNo: "*" + the next record number; with "Y" in SF_MZJKSZDSCDBLHSFMNYGDL the yearly
// series ("*" + two-digit year + the number in n digits, n after ";", 5 by default) counted in
// its counter row, which never restarts. Runs in a save of its own (or joins the open one).
QString NewRecordNo(db::Connection& db, const QString& yearlySetting, const QDate& today);

// The card password as stored: a random salt and a one-way hash ("pbkdf2$<rounds>$<salt>$<hash>",
// base64); an empty password gives an empty text, stored as "no password".
QString HashCardPassword(const QString& password);
// True when the typed password matches the stored form (an empty one for a card without password).
bool VerifyCardPassword(const QString& stored, bool noPassword, const QString& typed);

enum class PayKind { Cash, Transfer, BankCard, Wallet };
QString payKindName(PayKind kind); // "现金", "转账", "银行卡", "电子钱包"

// The entries of the card issue window as it shows them.
struct CardIssueForm {
    bool insuredKind = false;         // "医保初诊病人(&F)"
    QString insuredFlag = QStringLiteral("N"); // InsuredFlag
    std::array<QString, 6> insuranceExtras; // care level, area code, identity code and name, flag, 16-digit card
    int staffTag = 0;                 // Tag: a staff member's number, else -1 or 0
    bool selfPayInsuredPending = false;

    QString name, sex = QStringLiteral("男");
    QDate birthDate, openedDate;
    QString years, months, days;
    bool monthsShown = true;
    QString recordNo, caseRecordNo;
    QString feeClass = QStringLiteral("自费");
    bool feeClassListed = true;       // the text is one of the list's entries
    qint64 feeClassId = 1;
    QString insuranceCategory;
    QString certKind = QStringLiteral("身份证"), certNo;
    QString nation = QStringLiteral("汉族"), nationality = QStringLiteral("中国"), occupation, marital, workState;
    QString area = QStringLiteral("本市");
    QString province, city, town, detail, postcode, homePhone;
    QString unitName, unitId;
    QString contactName, contactPhone, contactAddress, contactRelation;
    QString bloodType, health, patientType = QStringLiteral("初诊");
    QString insCardNo, insPersonId;
    QString otherAttribute = QStringLiteral("普通"), nativePlace;
    bool preferential = false, specialDisease = false, specialDiseaseShown = false, specialDiseaseRight = false;

    QString accountClass = QStringLiteral("门诊预交金");
    bool accountClassListed = true;
    QString deposit;
    PayKind payKind = PayKind::Cash;
    QString accountNo, bank, transferUnit;
    bool waiveCardFee = false;
    QString warningLimit, stopLimit, arrears;
    QString receiptSerial = QStringLiteral("0");
    bool buyCard = true, buyCardVisible = true, buyCardEnabled = true;
    bool useInsuranceCard = false, recordBookFee = true, blacklist = false;
    QString walletBalance;
    QString publicFeeNo;              // AS_GFZH00 ("0" when blank)
    QString priorityFlag;             // AS_SFYXJB; not passed when blank
    QString commitFlag = QStringLiteral("N"); // PCOMMIT: the save scope commits either way
    QString requiredEmpty;            // the captions mzjksetfocus.INI requires and the window found empty
};

// The parameters the checks and the save read.
struct CardIssueSettings {
    bool ageRequired = false;           // SF_JKDJNLSFBT
    bool noDefaultArea = false;         // SF_SFMRDYFW
    Money depositLimit;                 // SF_MZYJJXZ
    QString addressRule;                // SF_BRJKSFYXXDZ: Y, YN, YNN
    QString phoneCheck;                 // SF_BRXXDHHMDY8WKZ, upper case
    bool contactForMinors = false;      // SF_NLXDYSBSFXTLXR
    Money nonCashMinimum;               // SF_YJJFXJZFZDXE
    bool areaFromDictionary = false;    // SF_JKDYFWSFYZTYZDZ
    bool noOpeningDeposit = false;      // SF_MZBRJKYJJW0
    QString depositFreeFeeClasses;      // SF_LSTDBRFB
    bool cardWithoutDeposit = false;    // SF_KFSFKQ
    QString unitPatientsDeposit = QStringLiteral("Y"); // SF_TYDWBRSFJYJJJK
    QString unitRequiredFeeClasses = QStringLiteral("-1"); // SF_BRJKDWMCSFWK
    QString site;                       // gSiteHospitalId
    bool autoRecordNo = false;          // SF_BLHSFZDSC
    QString yearlyRecordNo = QStringLiteral("N"); // SF_MZJKSZDSCDBLHSFMNYGDL
    bool citizenCardRefused = false;    // SF_SFXSSMKJK with the railway exchange off
    QString healthCardPrefix = QStringLiteral("N");
    int healthCardPrefixLen = 0;
    bool walletInUse = false;           // SF_SFQYDZQB "1"
    bool fillFromExistingRecord = false; // SF_MZZYBRXXSFYZ
    // What the card desk shows when it opens.
    bool recordBookPrintOffered = true; // SF_SFDYMZBL not "N": the box that prints the record book
    bool receiptFromBook = false;       // SF_PJHSC0 "1": the deposit receipt number from the book, not typed
    bool ageInParts = false;            // SF_BRNLSFXSDY "Y": the age in years, months and days
    bool otherPlaceCardOffered = false; // SF_JK_YDSBK "Y": the other place's social card button
    bool blacklistOffered = false;      // SF_BRJKSFQYHMD "Y": the blacklisted-patient box
    bool idCardReader = false;          // SFSYEDZ "Y": the identity card reader's button
    bool staffInsuredOffered = true;    // SF_MZJKSFXSBYZGJK not "N": the box of staff insured elsewhere

    // Occupation and province are marked as required where the address rule is "YNN".
    bool occupationAndProvinceMarked() const { return addressRule == QLatin1String("YNN"); }

    static CardIssueSettings load();
};

// Where a failed check puts the focus (the window's control names).
struct CheckOutcome {
    bool passed = true;
    QString caption, text;
    Icon icon = Icon::Question;
    QString focus;
    bool shown = false;   // the message was already shown through the Ask (a question answered No)
};

// What the checks ask of the window: the rights and the wallet balance.
class CardIssueDesk {
public:
    virtual ~CardIssueDesk() = default;
    // CheckVipModuleRight (fee class id, "4VIPJK"); false after its own message.
    virtual bool vipModuleRight(qint64 feeClassId) = 0;
    // ReadWalletBalance (1): the balance, or nothing after the reader's message.
    virtual std::optional<Money> walletBalance() = 0;
};

// The checks of "确定(&Q)" in their order; questions go through the Ask. On a pass the form's
// blank defaults are filled in (certificate kind, receipt serial, limits, age edits, deposit).
CheckOutcome CheckCardIssue(db::Connection& db, Ask& ask, CardIssueDesk& desk, const CardIssueSettings& settings,
                            CardIssueForm& form);

// An insurance card read to serve as the visit card, put into the stock inside the save.
struct InsuranceCardIntoStock {
    QString cardNo, innerNo, kind;
};

// The hospital reader's insurance card when the insured kind is chosen: put into the stock at once
// in a save of its own, its face number the chip's number from its first digit on; a card already
// in stock is asked about ("已入库登记,是否继续?"). `go` false ends the kind's read: after a No
// (message empty) or a refusal of the procedure (message and detail for "操作失败").
struct InsuranceCardStocking {
    bool go = false;
    QString message, detail;
};
InsuranceCardStocking StockInsuranceCardNow(db::Connection& db, Ask& ask, const InsuranceCardIntoStock& card,
                                            const session::Operator& op);

// The patient already recorded under the insured id and name, whose details a new insured
// patient's card issue takes over.
struct ExistingRecord {
    QString certKind, certNo, nation, nationality, marital, occupation, homePhone;
    QString province, city, town, detail, postcode, unitName;
    QString contactRelation, contactName, contactAddress, contactPhone;
};
std::optional<ExistingRecord> FindExistingRecord(db::Connection& db, const QString& insuredId, const QString& name);

// What the save was given after the card reads and the card number dialog.
struct CardIssueInput {
    QString cardNo = QStringLiteral("0");
    QString password;
    std::optional<InsuranceCardIntoStock> insuranceCard;
    QByteArray photo;                    // the identity card's photo (JPEG) of this patient
    qint64 oneCardRecord = 0;            // the one-card service's answer this save gives out (IC_YKTFK0)
    // How the card above enters the stock: P_YWCZ00 ("8" insurance, "9" outside, "B" city health
    // card), P_KMH000 (blank: the insurance card number, else the inner number) and P_SFDM00.
    QString stockOperation = QStringLiteral("8");
    QString stockFaceNo;
    qint64 stockFeeItem = 0;
};

struct CardIssueOutcome {
    bool saved = false;
    qint64 patientId = 0;
    qint64 depositDocNo = 0;
    qint64 settlementNo = 0;             // AD_JZDH00: the card fee settled at once (cash-settlement class)
    QString receiptNo;                   // the deposit receipt's number, taken at the save
    // A refusal of a procedure: shown with ShowMessageForm under "操作失败".
    QString message, detail;
    // Shown through the Ask already (the wallet's refusal).
    bool shown = false;
};

// The save: one transaction; every refusal or error rolls everything back. The wallet's debit is
// recorded durably before the card is touched and the record dropped only after the commit. `op`
// issues the card, as the window's session gives it.
CardIssueOutcome SaveCardIssue(db::Connection& db, Ask& ask, const CardIssueForm& form, const CardIssueInput& input,
                               const session::Operator& op);

// The opening deposit's receipt texts; with a card, its account balance and the card deposit taken
// out of the deposit.
QStringList CardIssueReceiptTexts(db::Connection& db, const CardIssueForm& form, const CardIssueOutcome& out,
                                  const QString& cardNo);

// What "确定(&Q)" asks of the card issue window beyond the checks: the cards it reads, the dialogs
// it opens, the lists and prints it makes. The rules decide when; the window shows and reads.
class CardIssueWindowDesk : public CardIssueDesk {
public:
    // The form as the checks left it (their defaults filled in) and their outcome, before anything else.
    virtual void showChecked(const CardIssueForm& form, const CheckOutcome& check) { (void)form, (void)check; }
    // ReadIcCard of the insurance kind ("2"): the card's number and the chip's inner number; false
    // when no card was read.
    virtual bool readInsuranceCard(QString& cardNo, QString& innerNo) = 0;
    struct BoughtCard {
        QString cardNo, password;
    };
    // The card sale dialog "TfrmZYSF_CardBuy"; nothing when it was cancelled.
    virtual std::optional<BoughtCard> buyCard() = 0;
    // The error form ("操作失败") and the database error form.
    virtual void showForm(const QString& caption, const QString& message, const QString& detail) = 0;
    virtual void showDbError(const QString& caption, const QString& message, const QString& detail) = 0;
    // The patient lists, each its own save after the card's.
    virtual void addToBlacklist(qint64 patientId, const QString& name, const QString& sex) = 0;
    virtual void addToSelfPayInsured(qint64 patientId, const QString& name, const QString& sex) = 0;
    // The opening deposit's receipt; a failure is the desk's to tell.
    virtual void printDepositReceipt(const QStringList& texts) = 0;
    // The record book's first page: from its template, or overprinted in the book.
    virtual void printFirstPageTemplate(const QString& recordNo) = 0;
    virtual void printFirstPageOverprint(const QStringList& fields) = 0;
    // The record-book label (its cover) and the first page from "MZBLSY.fr3".
    virtual void printRecordCover(const QStringList& fields) = 0;
    virtual void printFirstPageFr3(const QString& recordNo) = 0;
    // SubmitCitizenInfo of the issued insured card (mode 0).
    virtual void submitCitizenInfo(const QString& cardNo) = 0;
};

// What the window knows of this issue besides the form.
struct CardIssueRun {
    bool readInsuranceCardAtSave = true;  // SF_YBJKSFXDYNK is not "Y"
    QString stockedInsuranceCardNo;        // read and stocked when the insured kind was chosen
    bool railway = false;                  // the railway insurance exchange was chosen
    QByteArray photo;                      // the identity card's photo of this read
    bool recordBookTicked = false;         // the record book's print box as the window shows it
};

struct CardIssueConfirmation {
    CheckOutcome check;                    // a failed check: its words (shown or not) and the focus
    bool saved = false;
    // What the card number edit shows now: "0" after a card read that failed or a cancelled sale.
    QString cardNo;
    bool cardNoChanged = false;
    bool passwordCleared = false;
    CardIssueOutcome outcome;
    bool selfPayInsuredListed = false;     // the pending self-pay entry went into its list
};

// What a card issue prints of the record book after its save, by SF_MZBLH0, SF_PRINTBLSYZDY and
// SF_MZBLSYGS; the overprint and the first-page file only when the record-book box is ticked.
enum class RecordBookPrint { None, Template, Overprint, Cover, FirstPageFile };
// The record-book formats a desk knows: all, or all but the first page from its file (a desk
// without it prints the record-book label for that format as for any unknown one).
enum class RecordBookFormats { All, NoFirstPageFile };
RecordBookPrint ChooseRecordBookPrint(bool recordBookTicked, RecordBookFormats formats = RecordBookFormats::All);

// "确定(&Q)": the checks (the form's blank defaults filled in as CheckCardIssue does), the visit
// card (the insurance card read at the save and its stock, or the card sold), the one save and what
// follows it (the patient lists, the receipt, the record book, the citizen information). Questions
// and messages go through the Ask, windows and prints through the desk.
CardIssueConfirmation ConfirmCardIssue(db::Connection& db, Ask& ask, CardIssueWindowDesk& desk,
                                       const CardIssueSettings& settings, CardIssueForm& form, const CardIssueRun& run,
                                       const session::Operator& op);

// The operator's current deposit receipt number (empty without an open book).
QString CurrentDepositReceiptNo(db::Connection& db, qint64 operatorId);

} // namespace his::cards
