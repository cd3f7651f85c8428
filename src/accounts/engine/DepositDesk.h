#pragma once

#include "platform/core/Ask.h"
#include "platform/core/Money.h"
#include "session/Operator.h"

#include <QString>
#include <functional>
#include <QStringList>
#include <optional>

namespace his::db {
class Connection;
class Row;
class SaveScope;
}

// The outpatient deposit desk: finding the patient and his deposit account, the pending charges
// and the booking of one deposit receipt or refund through the account procedure.
namespace his::accounts {

// The parameters the desk reads, with their defaults.
struct DepositSettings {
    bool posInterface = false;           // SF_SFQYPOSJK "Y"
    bool walletInUse = false;            // SF_SFQYDZQB "1"
    bool walletForDeposit = true;        // SF_DZQBSFZYJJ not "N"
    QString walletRefundRule = QStringLiteral("0");   // SF_DZQBTKFS
    bool receiptNoFromBook = false;      // SF_PJHSC0 "1"
    bool refundOnBookTwo = true;         // SF_YJJPJ0 "N": refunds on receipt book type 2
    QString refundColour;                // SF_YJJTKQKYSPZSZ
    bool refundCardEditable = true;      // SF_MZYJJTKSFYXSRKH not "N"
    bool receiveByRecordNo = false;      // SF_MZYJJJKSYBLH "Y"
    QString cardlessFeeClass;            // XT_BRBYKFB
    bool refundByRecordNo = false;       // SF_MZTYJJSFKZSYBLH "Y"
    bool occupationAddressCheck = false; // SF_YJJ_ZYJTDZWKSFTS "Y"
    bool refundWholeBalance = false;     // SF_TYJJDYYE "Y"
    bool pendingShownAtOnce = false;     // SF_ZY_SFZDXS "Y"
    QString pendingDays = QStringLiteral("N"); // SF_MZYJJJKJMHQDJZJETS
    bool pendingBySelfPaid = true;       // SF_YJJCLCESFAZFJS not "N"
    bool balanceQuery = false;           // SF_SFQYKYECX "Y"
    QString phoneCheck = QStringLiteral("N"); // SF_BRXXDHHMDY8WKZ, upper case
    Money depositLimit;                  // SF_MZYJJXZ
    bool overLimitAsked = false;         // SF_CGXESFYXQR starts with "Y"
    bool transferRefundAllowed = true;   // SF_SFYXTZZJE "Y"
    bool cashRefundLessTransfer = false; // SF_ZZSRSFNYXJTC "Y"
    Money nonCashMinimum;                // SF_YJJFXJZFZDXE
    bool successShown = true;            // SF_JYJJSFTSJFCG "Y"; "N" confirms the cash first
    QString insuredMove = QStringLiteral("0"); // SF_YBBRFYDJKYJE_PT
    QString todayOrders = QStringLiteral("N"); // SF_WZXYJSFYJJTK
    bool searchReadsCard = true;         // SF_SFSYJZK "Y"
    QString site;                        // the hospital id the site options compare

    static DepositSettings load();
};

// The patient group of the window, as shown.
struct DepositPatient {
    qint64 id = 0;
    qint64 feeClassId = 0;
    QString name, sex, birthDate, feeClass, certNo, certKind, recordNo, homePhone, contactPhone, contactAddress;
    QString insuranceKind, occupation, homeAddress;
};

// The five amount edits of the account class shown, and whether its limits may be typed.
struct DepositAccountView {
    QString state;                       // SFDJ00; "9" without a deposit account
    QString cash = QStringLiteral("0"), transfer = QStringLiteral("0");
    QString alarm = QStringLiteral("0"), stop = QStringLiteral("0"), arrears = QStringLiteral("0");
    bool limitsEditable = false;
};

// The pending-charge panel.
struct PendingCharges {
    QString prescriptions = QStringLiteral("0.00"), orders = QStringLiteral("0.00"), difference = QStringLiteral("0.00");
};

// What the window types and shows when the operator presses 交款/退款.
struct DepositEntry {
    QString cardNo, kind, bank, unit, chequeNo, amount, accountClass;
    QString cash, transfer, alarm, stop, arrears;   // as shown before the save
    QString receiptNo = QStringLiteral("0");
    QString pendingPrescriptions = QStringLiteral("0.00");
    QString name, recordNo, certNo, homePhone, contactPhone;
    // A bank-card refund asked at the panel ("刷卡退款"): the terminal refunds inside the booking,
    // once every check of it has passed.
    bool terminalRefund = false;
};

// What the bank's terminal approved for a refund: its reference number and amount.
struct TerminalRefund {
    QString reference;
    his::Money amount;
};

// What the save asks of the window and the devices around it.
class DepositHooks {
public:
    virtual ~DepositHooks() = default;
    // CheckCardMatchesPatient; on false the window reads the card again.
    virtual bool cardMatchesPatient(const QString& cardNo) = 0;
    virtual void rereadCard() = 0;
    // CheckVipModuleRight (fee class id, right); false after its own message.
    virtual bool vipRight(const QString& feeClassId, const QString& right) = 0;
    // The POS dialog for a same-day bank-card refund (transaction type "02"); true on OK.
    virtual bool posRefund(const QString& business, qint64 patientId, const QString& amount) = 0;
    // ShowMessageForm.
    virtual void showForm(const QString& caption, const QString& message, const QString& detail) = 0;
    // The change dialog with both amounts preset.
    virtual void cashChange(const QString& amount) = 0;
    // The deposit receipt (refund false) or refund slip with its thirteen texts; the receipt's
    // balance leaves out the card fee set aside.
    virtual void printSlip(bool refund, const QStringList& texts, const his::Money& cardFeeAside) = 0;
    // The fee search dialog in "收费登记" mode (the site's pending-prescription hand-over).
    virtual void openFeeSearch() = 0;
    // CheckRefundApprover: the employee number of a second person who confirmed a refund without
    // the card and holds the right; 0 when none did.
    virtual qint64 refundApprover() = 0;
    // The last card sale of the POS panel cancelled at the terminal (a booking refused after it).
    virtual void posCancelLastSale() = 0;
    // The refund asked at the panel sent to the terminal, journalled in `save`; nothing when the
    // bank did not approve it (the panel has told the cashier).
    virtual std::optional<TerminalRefund> refundAtTerminal(db::SaveScope& save, his::Money amount)
    {
        (void)save;
        (void)amount;
        return std::nullopt;
    }
    // A part of the desk that this workstation does not have yet.
    virtual void notBuilt(const QString& what) = 0;
};

// The window's "银行刷卡" panel: shown with the POS interface and the right "4POS00", 683 pixels
// wide (580 without it); each button by its right and, but for sign-in and settlement, a loaded
// patient. In refund mode the sale button refunds and there is no cancellation.
struct DepositPosButtons {
    bool shown = false;
    int width = 580;
    bool signIn = false, sale = false, cancel = false, balance = false, reprint = false, settle = false, payIn = false;
    QString saleCaption, payInCaption;
};
DepositPosButtons DepositPosPanel(bool posInterface, bool refund, bool patientLoaded,
                                  const std::function<bool(const QString& right)>& holds);

// What a finished click leaves for the window.
struct DepositClick {
    bool saved = false;
    bool closeWindow = false;     // the modal result OK (after a save, or the site's hand-over)
    bool enableOk = false;        // 交款 enabled again after a refusal
    QString focus;                // the control to focus
    QString amountShown;          // the amount edit after the save turned a refund negative
    bool reread = false;          // the card is read again and the patient looked up
    his::Money cardFee;           // set aside for the caller's card change (ChargeCardFee "1"), else 0
};

// What a search or load leaves for the window.
struct DepositFind {
    bool found = false;
    bool clear = false;           // ClearPatient
    QString focus;
    DepositPatient patient;
    DepositAccountView account;
    QString prefillAmount;        // refund of the whole balance
    bool pending = false;         // the pending panel is ticked afresh
    bool walletPanel = false;
};

class DepositDesk {
public:
    // `op`: who works at the desk, as the window's session gives it.
    DepositDesk(db::Connection& db, Ask& ask, DepositSettings settings, session::Operator op);

    // SetMode: "收预交金" or "退预交金".
    void setMode(const QString& modeText);
    bool refund() const { return m_modeFlag == u"1"; }
    const QString& modeText() const { return m_modeText; }
    const QString& modeFlag() const { return m_modeFlag; }
    // The window's caption of its mode.
    QString caption() const;
    // The deposit receipt (or refund slip) number of the operator's open book, "0" when none.
    QString receiptNumber() const;

    QStringList banks() const;
    // vw_sf_brjflb; empty: the window cannot be used.
    QStringList accountClasses() const;
    // vw_bm_brzffs without the wallet where it is not offered.
    QStringList paymentKinds() const;
    QStringList transferUnits() const;

    // LoadPatient: nothing when the patient is not recorded (after the message).
    DepositFind loadPatient(qint64 patientId);
    // FindPatient by the typed card number and record number.
    DepositFind findPatient(const QString& cardNo, const QString& recordNo, DepositHooks& hooks);
    // The account class change: the account of that class, or a new one whose limits may be typed.
    DepositAccountView accountOfClass(const QString& className);
    // "账户有效" ... "新增加账户".
    QString accountStateText() const;
    PendingCharges pendingCharges(const QString& cashShown, const QString& transferShown) const;

    // 交款/退款.
    DepositClick confirm(DepositEntry& entry, DepositHooks& hooks);

    // The window's contract.
    void setCallerContext(const QString& context) { m_callerContext = context; }
    QString ChargeCardFee = QStringLiteral("0");
    int CardDepositCheck = 0;
    Money CardDeposit;

    qint64 patientId() const { return m_patientId; }
    void clearPatient() { m_patientId = 0; m_approverId = 0; }
    void resetAccountState() { m_accountState = QStringLiteral("0"); }
    qint64 documentNo() const { return m_documentNo; }
    const QString& socialCardFlag() const { return m_socialCardFlag; }
    const DepositSettings& settings() const { return m_settings; }

private:
    DepositAccountView accountView(const db::Row& row);
    DepositAccountView depositAccount(qint64 patientId);
    void readAccountView(qint64 patientId);
    QString insuranceKind(qint64 patientId) const;
    bool checkPhones(const DepositEntry& entry);
    bool CheckTodayOrders();
    bool CheckBankCardRefund(const DepositEntry& entry, Money amount);
    // SF_DZQBTKFS: a refund within the wallet's payments, or split from them; sets m_walletRefundable.
    bool CheckWalletRefund(const DepositEntry& entry, Money amount);
    DepositClick SaveDeposit(DepositEntry& entry, DepositHooks& hooks);
    QStringList slipTexts(const DepositEntry& entry, Money amount) const;
    QString pendingVisitsFilter() const;

    db::Connection& m_db;
    Ask& m_ask;
    DepositSettings m_settings;
    session::Operator m_operator;
    QString m_modeText, m_modeFlag, m_callerContext;
    qint64 m_patientId = 0;
    QString m_accountState;
    qint64 m_loadedFeeClassId = 0, m_foundFeeClassId = 0;
    Money m_stopAmount;
    Money m_walletRefundable;
    QString m_socialCardFlag, m_accountCardNo;
    qint64 m_documentNo = 0;
    qint64 m_approverId = 0;      // who confirmed the refund of the patient found without his card
};

// A character typed into the deposit amount: digits and one point, and no digit behind the
// point when two decimals already follow it there.
bool DepositAmountCharAllowed(const QString& text, int cursor, QChar c);

// The patient's balance (cash plus transfer) split into the part paid otherwise and the part paid
// by the marked payment kind (8 bank card, 18 wallet), newest payment first: "other|marked".
QString SplitBalanceByKind(db::Connection& db, Money balance, qint64 patientId, int markedKind);
inline QString SplitBalanceByBankCard(db::Connection& db, Money balance, qint64 patientId)
{
    return SplitBalanceByKind(db, balance, patientId, 8);
}
inline QString SplitBalanceByWallet(db::Connection& db, Money balance, qint64 patientId)
{
    return SplitBalanceByKind(db, balance, patientId, 18);
}

} // namespace his::accounts
