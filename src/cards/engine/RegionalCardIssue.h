#pragma once

#include "CardIssue.h"

#include <QStringList>
#include <optional>

// The regional card window's new patient: its checks in their order, the staff-card number rule,
// the age and nation helpers, and the save, which is the card desk's one save with the regional
// window's values.
namespace his::cards {

struct RegionalCardForm {
    CardIssueForm base;          // the patient, account and card values as the save passes them
    QString cardNo;              // the visit card number field
    bool cardSwiped = true;      // the number was swiped, not typed
    QString age;                 // the age field (years)
    QStringList feeClasses;      // the valid fee classes the window loaded
    QStringList accountClasses;  // the account classes the window loaded
};

struct RegionalCardSettings {
    bool manualCardNo = true;        // XT_SGLRKH not "N"
    bool autoRecordNo = false;       // SF_BLHSFZDSC
    bool insuranceInterface = true;  // XT_YBFSJK "Y"
    bool staffCardPrefix = false;    // SF_ZGFBJLKKHXZ "Y"
    QString yearlyRecordNo = QStringLiteral("N");
    static RegionalCardSettings load();
};

// The checks of "确定(&Q)"; questions go through the Ask. On a pass the form's blank defaults are
// filled in (record number, category, certificate kind, receipt serial, limits, deposit).
CheckOutcome CheckRegionalCardIssue(db::Connection& db, Ask& ask, const RegionalCardSettings& settings, RegionalCardForm& form);

// The insurance categories of a fee class, in the list's order.
QStringList CategoriesOfFeeClass(db::Connection& db, const QString& feeClass);
// The refusal when a staff fee class goes with a card number outside the "888" range; empty when
// the number is allowed.
QString StaffCardNoRefusal(const RegionalCardSettings& settings, const QString& feeClass, const QString& cardNo);
// The nation of an identity card's code; "汉族" for a code the dictionary does not know.
QString NationNameFromCode(db::Connection& db, const QString& code);
// The 56 nation names in the national code list's order (崩龙族 in the place of 德昂族).
const QStringList& NationNames();
// That many years before today, same month and day (the 28th when the day does not exist there).
QDate BirthDateYearsBack(int years, const QDate& today);

// The regional save: the card desk's save with the cash-settlement class, the window's public-fee
// number and priority, and "Y" for PCOMMIT (the save scope commits; a refusal rolls all back).
CardIssueOutcome SaveRegionalCardIssue(db::Connection& db, Ask& ask, const RegionalCardForm& form, const CardIssueInput& input,
                                       const session::Operator& op);

// A deposit paid by transfer names its amount and its account class; without either the payment
// goes back to cash.
bool TransferPayable(const QString& deposit, const QString& accountClass);

// The amount the cashier collects for the card fee the save settled; nothing for a settlement 0
// or an amount 0.
std::optional<Money> CardFeeToCollect(db::Connection& db, qint64 settlementNo);
// "恭喜,门诊病人建卡登记操作成功! 请向病人收取现金: 5.00 元"
QString CardFeeCollectText(const Money& amount);

} // namespace his::cards
