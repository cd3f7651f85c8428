#pragma once

#include "FeeBill.h"
#include "platform/core/Money.h"

#include <QString>
#include <optional>
#include <vector>

namespace his::db {
class Connection;
}

// Loading the patient and the visit into the fee window, and the fee-class change rules:
// plain routines the window calls, read-only on the database.
namespace his::charge {

// The patient record with its insurance class and class rules.
struct VisitPatient {
    bool found = false;
    qint64 feeClassNo = 0;
    QString insCardNo, insId, insCategory, insPatientClass = QStringLiteral("0"), statusText, unitName;
    bool maternityFlag = false; // SFSY00 "1"
    QString insuranceName, insCentreClass, ruralCoopFlag;
    QString itemCodePrefix = QStringLiteral("990000000000");
    int catalogueLimited = 1; // SFMLXZ
    QString isClassC = QStringLiteral("N");

    bool insured() const { return !insId.isEmpty() && insId != QLatin1String("0"); }
    bool ownInsCard() const { return insCardNo != insId; }
    bool rural() const { return ruralCoopFlag == QLatin1String("1"); }
};
VisitPatient loadVisitPatient(db::Connection& c, qint64 patientId);

// MRZFBL of the insurance class of a fee class and category; 0 when there is none.
double defaultSelfPayRatio(db::Connection& c, qint64 feeClassNo, const QString& insCategory);

// The account of one account class and what the window shows of it.
struct VisitAccount {
    bool found = false;
    QString className;          // JFLBMC
    his::Money balance;         // ZZYE00 + XJYE00
    his::Money total;           // ZYE000, the account's whole balance
    his::Money allowedArrears;  // YXQFJE, plus YBZHYE when the insurance balance counts as arrears
    his::Money insBalance;      // YBZHYE
};
// ybAsArrears: SF_YBGRZHZWYXQFJE "Y".
VisitAccount loadVisitAccount(db::Connection& c, qint64 patientId, qint64 accountClassId, bool ybAsArrears);
// What InsAccountBalance takes: YBZHYE when SF_MZBRFYDJSFSYYBZHYE is "Y" and the insurance balance
// is not counted as arrears; otherwise 0.
his::Money insAccountBalanceFor(const VisitAccount& account, bool useInsBalance, bool ybAsArrears);

// Open registration fee lines of a cash visit (bill not settled, account class 0), as grid lines.
std::vector<FeeLine> openRegistrationFeeLines(db::Connection& c, const QString& registrationNo);
inline const QString RegAccountDocText = QStringLiteral("挂号记账");

// YBSBK0 of the patient's account extras; "0" when there is none.
QString walletCardFlag(db::Connection& c, qint64 patientId);

// The reminder box text when the visit's fee class is one of the listed classes and has an
// outpatient ceiling; nothing otherwise.
std::optional<QString> ceilingReminder(db::Connection& c, const QString& feeClassList, qint64 registrationId);

// How many times the patient's insurance class was changed before.
int insClassChangeCount(db::Connection& c, qint64 patientId);

// The first check of an insurance-class change on a cash bill.
struct ClassChangeCheck {
    bool refused = false;
    QString warning; // shown with caption "警告" when not empty
};
ClassChangeCheck checkInsClassChange(int earlierChanges, int limit, bool cashBill);

// The reasons offered for a change: the parameter remark split at ",", each part trimmed.
QStringList changeReasons(const QString& remark);

} // namespace his::charge
