#pragma once

#include "platform/core/Ask.h"
#include "platform/core/Money.h"
#include "charge/engine/ChargeSave.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace his::charge {
class FeeBill;
}

// The Guangzhou schemes meet the insurer's client in the exchange database: the client writes
// the visit registrations and the settlements, the workstation the charge items, and each row's
// DRBZ tells who has it (0 new, 1 taken, 2 given back or voided). The exchange commits each
// statement by itself: nothing here writes it while a save of "His_DB" is open.
namespace his::schemes {

enum class GuangzhouScheme { Outpatient, Special }; // gdyb (HIS_MZ*), gdmt (HIS_ZYDJ, HIS_CFXM, HIS_FYJS)

struct GuangzhouTables {
    QString registrations, items, settlements, itemProcedure;
};
const GuangzhouTables& guangzhouTables(GuangzhouScheme scheme);

// ---- matching a registration to the insurer's visit ----

// The insurer's registrations of that number, whatever their state.
db::ResultSet exchangeRegistrationsByNumber(db::Connection& ex, GuangzhouScheme scheme, const QString& number);
// The patient's registrations still free (0 or 2) with a visit date in the range, by number, or
// by name and number for the picker.
db::ResultSet freeExchangeRegistrations(db::Connection& ex, GuangzhouScheme scheme, const QString& name, const QDate& from,
                                        const QDate& to, bool pickerOrder = false);

// The registration row of the search list being matched.
struct MatchTarget {
    QString registrationNo; // GHH000
    QString patientName;    // XM0000
    QString currentNumber;  // YBGHH0, "0" while not matched
};

// btnYBDYClick: the number typed or picked, checked, and stored. The picker gets the name and the
// dates and gives the chosen number (empty for none). True when a match was stored.
bool MatchRegistration(Ask& ask, db::Connection& his, db::Connection& ex, GuangzhouScheme scheme, const MatchTarget& target,
                       const QDate& from, const QDate& to, const QString& operatorName,
                       const std::function<QString(const QString& name, const QDate& from, const QDate& to)>& pick);

// ---- submitting the charge's items ----

// One item row of the exchange, numbered.
struct ExchangeItem {
    int no = 0;
    QString code, name, spec;
    his::Money price, quantity, amount;
};

// JZLB of the visit's registration in state 1 (trimmed); nothing when there is none.
std::optional<QString> matchedVisitCategory(db::Connection& ex, GuangzhouScheme scheme, const QString& visitNo);
// The highest XMXH of the visit over every state, plus 1.
int nextExchangeItemNo(db::Connection& ex, GuangzhouScheme scheme, const QString& visitNo);
// The bill's rows with an item as the exchange takes them from `first` on: a drug of a cabinet
// package uploaded as its parts becomes the parts, after which one number is skipped.
std::vector<ExchangeItem> exchangeItemsOf(db::Connection& his, const charge::FeeBill& bill, int first, int rounding);
// CheckItemMapping: the names of the bill's items and drugs without a code at the insurer.
QStringList itemsWithoutExchangeCode(db::Connection& his, const charge::FeeBill& bill);
// One item procedure call per item, each committed by itself; a failure voids the visit's
// untaken rows (0 -> 2) and is thrown on.
void writeExchangeItems(db::Connection& ex, GuangzhouScheme scheme, const QString& visitNo, const std::vector<ExchangeItem>& items);
// WithdrawSubmittedItems: the visit's rows in 0 or 2 deleted; the count deleted.
int withdrawExchangeItems(db::Connection& ex, GuangzhouScheme scheme, const QString& visitNo);

// The residents' upload limits of the system parameters.
struct ResidentUploadLimits {
    int minDays = 2;          // SF_JMYBSCJG
    his::Money maxAmount;     // SF_JMYBSCJEXZ
    int maxCount = 0;         // SF_JMYBMYYSCCSXZ
    his::Money maxYearTotal;  // SF_JMYBMNJEXZ
    int firstDay = 26, lastDay = 25; // SF_JMYBYFCS "26-25"
    static ResidentUploadLimits fromParameters();
};
// The first limit the resident's charge of `total` today breaks, as its message; nothing when none.
// Days are counted as dates; the upload month starts on the first day (this month's from that
// day on, else last month's).
std::optional<QString> residentUploadRefusal(db::Connection& his, const QString& idNumber, const QDate& today, his::Money total,
                                             const ResidentUploadLimits& limits);

// ---- the insurer's settlement and the save ----

struct GuangzhouSettlement {
    qint64 batch = 0; // FYPC
    his::Money total, fund, self, hospital; // ZYZJE, SBZFJE, GRZFJE3, YYFDJE
    QString date;     // JSRQ as "YYYYMMDD"
};
// The visit's latest settlement still free (0 or 2): the highest FYPC.
std::optional<GuangzhouSettlement> latestSettlement(db::Connection& ex, GuangzhouScheme scheme, const QString& visitNo);
// The visit's latest refund batch still free (a negative total, 0 or 2) of HIS_MZJS.
std::optional<GuangzhouSettlement> latestRefundBatch(db::Connection& ex, const QString& visitNo);
// The check before the save: the message (caption "错误") when there is no settlement or its total
// is not within 0.05 of the window's; nothing when it passes.
std::optional<QString> settlementRefusal(const std::optional<GuangzhouSettlement>& latest, his::Money windowTotal,
                                         const QString& windowTotalText);
bool settlesTotal(his::Money insurer, his::Money ours);

// Claims the batch for the save of bill `billNo`: the exchange row 0/2 -> 1, then the local mark
// in its own save. False when another save took the row first.
bool claimSettlement(db::Connection& his, db::Connection& ex, GuangzhouScheme scheme, const QString& visitNo, qint64 batch,
                     qint64 billNo, qint64 operatorId);
// The charge was committed: the mark goes, the row stays taken.
void keepSettlement(db::Connection& his, qint64 billNo);
// The charge was not saved: the row given back (1 -> 2) and the mark gone.
void giveBackSettlement(db::Connection& his, db::Connection& ex, GuangzhouScheme scheme, const QString& visitNo, qint64 batch,
                        qint64 billNo);
// Marks of the operator a stopped run left: a committed bill keeps its row, none gives it back.
// The lines tell the cashier what was found and done.
QStringList reconcileSettlementClaims(db::Connection& his, const std::function<db::Connection*()>& exchange, qint64 operatorId);

// The insurer's figures recorded with the settlement (SP_SF_GDYBSF00_BCREG0), or with bill
// `billNo` alone when it is an account bill (settlement 0); false with the procedure's messages.
// A refund batch is recorded with the settlement of what remains.
bool recordInsurerSettlement(db::Connection& his, const GuangzhouSettlement& s, qint64 settlementNo, QString& message,
                             QString& detail, qint64 billNo = 0, bool refund = false);

// The insurer's figures settlement `settlementNo` was saved with (SF_GDYBJS), when it has them.
std::optional<GuangzhouSettlement> recordedSettlement(db::Connection& his, qint64 settlementNo);

// The total check against the settled bill (gdyb): the two-line message when HJJE00 of the
// settlement differs from the insurer's total by 0.05 or more.
std::optional<QString> settledBillMismatch(db::Connection& his, qint64 settlementNo, his::Money insurerTotal);

// Thrown out of the save when the settled bill is not the insurer's: the save rolls back, the
// window withdraws the items and closes.
struct SettledBillMismatch {
    QString message;
};

// The residents' charge record of the Guangzhou window (SP_SF_JMYBFY00_REG000), written with the
// settlement when the patient's category is "1" or "2" under fee class 3.
struct ResidentChargeRecord {
    qint64 patientId = 0, operatorId = 0;
    QString patientName, visitNo, cardNo, operatorName, visitCategory;
    his::Money total;
};

// The scheme's part of the charge's save under bill `billNo`, on the cash path and the account
// path alike: the settled bill rechecked (gdyb, cash), the insurer's figures and the residents'
// record written.
charge::SchemeSaveStep guangzhouSaveStep(GuangzhouScheme scheme, const GuangzhouSettlement& settlement, qint64 billNo,
                                         std::optional<ResidentChargeRecord> residents);

} // namespace his::schemes
