#pragma once

#include "interfaces/engine/CitizenCards.h"
#include "platform/core/Ask.h"
#include "platform/core/Money.h"
#include "session/Operator.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace his::db {
class Connection;
}

// The patient account desk: finding a patient's outpatient account by card or record number,
// changing its state and limits, and closing it by a clearing or a card return, whose balances are
// paid back with refund slips. Two windows use it: the maintenance window and the forced clearing
// window, whose differences are the `forced` variant's data.
namespace his::accounts {

enum class AccountOperation { Edit = 0, Clear = 1, ReturnCard = 2 };

// The parameters the desk reads, with their defaults.
struct MaintenanceSettings {
    bool receiptNoFromBook = false;      // SF_PJHSC0 "1"
    bool refundOnBookTwo = true;         // SF_YJJPJ0 "N": deposit refunds on book type 2
    QString rights = QStringLiteral("0"); // SF_ZHWHQX: badge numbers who may change state and limits
    bool closingAllowed = true;          // SF_FYJSQZGNSFQY not "N"
    bool closingBlocked = false;         // SF_MZZHWHJMSFBYXQZTK "Y"
    bool passwordUnchecked = false;      // SF_MZBRZHWHTKMM "Y"
    QString openItemMode = QStringLiteral("N"); // SF_SFKYQZTKCZ: "N", "Y" or "M"
    bool transferRefundAllowed = true;   // SF_SFYXTZZJE "Y"
    QString citizenPrefix = QStringLiteral("N"); // JK_JMJKKHQZ before its ";"
    int citizenPrefixLen = 0;
    qint64 cardFeeItem = 0;              // IC_SFDM
    Money cardFee;
    QString hospitalId, siteId;

    static MaintenanceSettings load();
};

// What tells the two windows apart.
struct MaintenanceVariant {
    bool forced = false;   // the forced clearing and card return window
    static MaintenanceVariant maintenance() { return {false}; }
    static MaintenanceVariant forcedRefund() { return {true}; }
};

struct MaintenancePatient {
    qint64 id = 0, feeClassId = 0;
    QString name, sex, birthDate, feeClass, recordNo, certKind, certNo, homePhone, contactPhone;
};

// The account edits as the desk shows them (the database's text of each figure).
struct MaintenanceAccount {
    bool loaded = false;
    qint64 classId = 0;
    QString loadedState, state;
    QString cash = QStringLiteral("0"), transfer = QStringLiteral("0"), alarm = QStringLiteral("0"),
            stop = QStringLiteral("0"), arrears = QStringLiteral("0");
};

// What the window asks of the card reader, the rights and the citizen-card service.
class MaintenanceHooks {
public:
    virtual ~MaintenanceHooks() = default;
    // CheckCardMatchesPatient; false after its own message.
    virtual bool cardMatchesPatient(const QString& cardNo) = 0;
    // CheckVipModuleRight (fee class id, module); false after its own message.
    virtual bool vipRight(const QString& feeClassId, const QString& module) = 0;
    // ShowMessageForm.
    virtual void showForm(const QString& caption, const QString& message, const QString& detail) = 0;
    // The citizen-card service's renumbering of the card (number without its prefix).
    virtual interfaces::CitizenAnswer changeCitizenCard(const QString& rest) = 0;
};

// What the window typed and shows when "保存(&Q)" is pressed.
struct MaintenanceEntry {
    AccountOperation op = AccountOperation::Edit;
    bool noneChosen = false;          // the forced window with neither button selected
    QString cardNo, className, stateText, alarm, stop, arrears, receiptSerial;
    QStringList classItems;           // the class list's items
};

struct MaintenanceSaveOutcome {
    bool saved = false;
    bool enableOk = false;
    QString focus;                    // control name to focus after a refusal
    std::vector<QStringList> slips;   // the refund slips' thirteen texts, cash first
};

// The seven lists of recent open work (prescriptions, medical-technology orders) of a patient.
// Day counts left blank in XT_XTCS00 take `DefaultDays` and are named in `missing`.
struct RecentOpenItems {
    QString general, blocking;   // blocking: uncorrected work when it blocks (mode "M", forced window)
    QStringList missing;         // day-count parameters with no value
    static constexpr int DefaultDays = 3;
};
RecentOpenItems CollectRecentOpenItems(db::Connection& db, qint64 patientId, bool undispensed, bool uncorrectedBlock);

// The second check's lists, with no time limit: the general list P and, in mode "M", the blocking
// list Q; `unsettled` the unsettled fees of the account class (the card fee left out).
struct AccountOpenItems {
    QString general, blocking;
    Money unsettled;
};
AccountOpenItems FindAccountOpenItems(db::Connection& db, qint64 patientId, qint64 classId, qint64 cardFeeItem,
                                      bool undispensed, bool byRegistration);

// True when the badge number is one of the rights list's entries (any separator), or the list is "0".
bool MayMaintainLimits(const QString& rights, const QString& badgeNo);

// How much of each balance a clearing or card return pays back: what the account holds in all
// (cash and transfer together, a debt in one part taken from the other), less `hold` for a
// clearing, paid from the cash first and the rest from the transfer; never below 0.
struct RefundPlan {
    Money cash, transfer;
};
RefundPlan PlanBalanceRefunds(AccountOperation op, Money cash, Money transfer, Money hold);

// A citizen-card renumbering whose save never ended: the old number and, once the service answered,
// the new one.
struct PendingRenumbering {
    qint64 id = 0;
    QString oldNo, newNo, operatorName, date, time;
};
std::vector<PendingRenumbering> PendingRenumberings(db::Connection& db);

class AccountMaintenance {
public:
    AccountMaintenance(db::Connection& db, Ask& ask, MaintenanceSettings settings, MaintenanceVariant variant,
                       session::Operator op);

    const MaintenanceSettings& settings() const { return m_settings; }
    const MaintenanceVariant& variant() const { return m_variant; }
    const MaintenancePatient& patient() const { return m_patient; }
    const MaintenanceAccount& account() const { return m_account; }
    bool found() const { return m_patient.id != 0; }
    // False when a search found a valid card that was not read or whose password differs: no
    // clearing or card return until the window is opened anew.
    bool closingOpen() const { return m_closingOpen; }
    bool closingAtShow() const;
    bool limitsEditable() const;
    bool checksUnbilledPrescriptions() const { return m_checkUnbilled; }

    // GetDepositReceiptNo: the current number of the operator's deposit book, "0" without one.
    QString depositReceiptNo();

    // FindPatient: the account classes of the patient, empty (with the message shown) when none.
    QStringList findPatient(const QString& cardNo, const QString& cardPassword, const QString& recordNo);
    // LoadAccount: false (with the message shown) when the account password differs.
    bool loadAccount(const QString& className, const QString& typedPassword);
    // ShowAccountState's text.
    static QString stateText(const QString& code);

    MaintenanceSaveOutcome save(MaintenanceEntry entry, MaintenanceHooks& hooks);

    // CheckRecentOpenItems of the maintenance window: false to stop.
    bool checkRecentOpenItems();

private:
    void clearPatient();
    bool checkAccountOpenItems(const MaintenanceEntry& entry, MaintenanceSaveOutcome& out);
    bool checkForcedOpenItems(const MaintenanceEntry& entry);
    bool transferRule(MaintenanceSaveOutcome& out);
    MaintenanceSaveOutcome saveAccount(const MaintenanceEntry& entry, MaintenanceHooks& hooks);
    bool citizenCard(const QString& cardNo) const;
    bool renumber(const QString& cardNo, MaintenanceHooks& hooks, qint64 repairId);

    db::Connection& m_db;
    Ask& m_ask;
    MaintenanceSettings m_settings;
    MaintenanceVariant m_variant;
    session::Operator m_op;
    MaintenancePatient m_patient;
    MaintenanceAccount m_account;
    QString m_searchCard, m_searchRecord, m_typedPassword;
    bool m_closingOpen = true;
    bool m_checkUnbilled = true;
};

} // namespace his::accounts
