#pragma once

#include "platform/core/Money.h"
#include "platform/db/ResultSet.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace his::db {
class Connection;
}

namespace his::slips {

// The criteria of the day-list query window; blank texts do not count.
struct DayListCriteria {
    QString listNo;
    QString name;
    QString recordNo;
    QString operatorName;
    QString cardNo;   // untrimmed, as the edit holds it
    QDate from;
    QDate to;
    bool exact = false;   // SF_RQDCXXZCXDGBRXX "Y": exact matches, record number padded to 30
};

// The condition of a query as bound SQL: its text and values; kept by the window for the
// print-all of the same lists.
struct DayListCondition {
    QString sql;
    std::vector<std::pair<QString, QString>> values;
};

DayListCondition DayListConditionOf(const DayListCriteria& c);
// The lists (VW_SF_RQD000) under a condition, by list number and patient.
db::ResultSet QueryDayLists(db::Connection& db, const DayListCondition& condition);
// The item lines of one list as the detail panel shows them.
db::ResultSet DayListDetail(db::Connection& db, const db::Row& list);

// Why "查询(&U)" or Enter in the operator edit may not run under the restriction (empty: it may).
QString DayListQueryRefusal(const DayListCriteria& c, bool fromOperatorEdit);

// Which layout prints for which button and value of SF_RQDZZ0_SETUP0.
// Invoice: the day list of an issued invoice's settlement, from the invoice windows.
enum class DayListButton { Current, All, Summary, Invoice };
struct DayListLayout {
    QString form;       // layout form class, empty for a template
    QString report;     // its report (QuickRep, QuickRep1, QuickRep_xp)
    QString templateFile;
    QString setup;      // the layout code the print follows ("Y", "NY", "YN", "RASKEN", "FYQD" or "N")
};
DayListLayout ChooseDayListLayout(const QString& setup, DayListButton button, const QString& hospitalId,
                                  const QString& siteHospitalId);

// The settlements a settlement reverses, followed along CXJZDH, the settlement itself first.
std::vector<qint64> SettlementChain(db::Connection& db, qint64 settlementNo);

// "YYYYMMDD" as "YYYY年MM月DD日"; a range as both joined by " 至 ".
QString DayListDateText(const QString& yyyymmdd);
QString DayListRangeText(const QString& from, const QString& to);
// Money as "0.00" followed by " 元".
QString DayListTotalText(Money amount);

// The self-pay parts print unless the fee class is 1 or 3.
bool DayListShowsSelfPay(qint64 feeClass);

// Totals of item lines: the amount and the self-pay part (amount × ratio, the ratio a fraction).
struct DayListTotals {
    Money total;
    Money selfPay;
};
DayListTotals DayListTotalsOf(const db::ResultSet& lines, const QString& ratioColumn = QStringLiteral("ZFBL00"));
// A ratio fraction as the "%" column prints it ("0.20" -> "20").
QString RatioPercentText(Money fraction);

// Rows of two item slots per printed line; -1 is an empty slot.
struct SlotLines {
    std::vector<std::pair<int, int>> lines;
    int footLeft = -1;
    int footRight = -1;
};
// The two-up list: with n <= 2 one line of the first two rows; else pairs, the last one or two
// rows on the summary line, the last on the left.
SlotLines TwoUpSlots(int n);
// The two-column list: the same pairs, the last one or two items on the footer in list order.
SlotLines TwoColumnSlots(int n);

// A space after every `step` characters, counted from the end of the text.
QString BreakEvery(const QString& text, int step);

// The bar and space widths (in modules) of a Code 128 C symbol of an even digit string, with the
// start code, the check digit and the stop pattern; empty when the text is not digits. An odd
// count gets a leading "0".
std::vector<int> Code128CWidths(const QString& digits);

// The day-list special print: one row per visit over its lines of the period.
struct SpecialListCriteria {
    QString name, recordNo, outpatientNo, cardNo;
    QDate from, to;
};
db::ResultSet QuerySpecialDayLists(db::Connection& db, const SpecialListCriteria& c);
// The patient classes of the class box: BRLBMC (shown) and YBZXLB.
db::ResultSet PatientClasses(db::Connection& db);
// The lines of one visit's special list (a row of QuerySpecialDayLists). With `otherClass` the
// ratio (a fraction, column ZFBL00) is the one `className` pays for the item, blank when it has
// none; PRICE_TEXT is the price with four decimals and the ratio in brackets.
db::ResultSet SpecialListLines(db::Connection& db, const db::Row& visit, bool otherClass, const QString& className);

// The invoice day-list special print: printed invoices, voided ones (PJZT00 "1") never listed.
struct InvoiceListCriteria {
    QString cardNo, receiptNo, recordNo, regNo, cashier;
    QDate from, to;
};
db::ResultSet QueryListInvoices(db::Connection& db, const InvoiceListCriteria& c);
// The settlement's lines: with `splitInvoices` only those with a ratio of their own; otherwise
// every line with the class's ratio (ZFBL00, blank when none) and PRICE_TEXT "price[ratio]".
db::ResultSet InvoiceListLines(db::Connection& db, qint64 settlementNo, bool splitInvoices, const QString& className);
// The first or last fee date of a settlement as "YYYY-MM-DD"; empty without fee records.
QString SettlementFeeDate(db::Connection& db, qint64 settlementNo, bool last);

// The total of the patient's deposit account; nothing without one.
std::optional<Money> DepositAccountTotal(db::Connection& db, qint64 patientId);

} // namespace his::slips
