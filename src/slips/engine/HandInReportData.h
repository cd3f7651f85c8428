#pragma once

#include "platform/core/Money.h"
#include "platform/db/ResultSet.h"

#include <QString>
#include <map>
#include <utility>
#include <optional>
#include <vector>

namespace his::db {
class Connection;
}

// What the cashier daily report of a hand-in sheet and the lists beside it read and compute. The
// sheet number is BM_JKB000.JKDH00 (JKBID0 on payments, JKDID0 on receipts), always bound.
namespace his::slips {

// The period text of the last daily report of formats "2", "4", "5" and "6"; the low-income
// hand-in report printed next takes it.
inline QString gHandInDateText;

// The sheet number of a caller's text ("501", "501.0"); nothing for a text that is not a whole number.
std::optional<qint64> HandInSheetNo(const QString& text);

// Amount texts: "0.00" without grouping, "#,##0.00" with; words are the Chinese capitals followed
// by "(￥", the amount and ")".
enum class AmountMask { Plain, Grouped };
QString AmountText(Money amount, AmountMask mask);
QString AmountInWords(Money amount, AmountMask mask);

// The first and last payment of the sheet ("date time"), and "KSSJ至JSSJ" of them ("至" alone
// without payments).
std::pair<QString, QString> HandInPaymentBounds(db::Connection& db, qint64 sheet);
QString HandInPaymentSpan(db::Connection& db, qint64 sheet);
// Start "至" end: from the cashier's latest earlier outpatient sheet (kind "0") to this one, or
// from this sheet's first payment when there is none.
QString GetHandInPeriodText(db::Connection& db, qint64 sheet);
// The daily reports' period since the cashier's previous sheet (kinds "0" and "9" with a receipt
// book), the same on the direct and the preview path: start + "至 " + end; a first sheet starts at
// its first payment.
QString HandInPeriodSincePrevious(db::Connection& db, qint64 sheet);
// The voided-invoice list's "交款日期:" line: a first sheet starts at its own time.
QString VoidedListPeriod(db::Connection& db, qint64 sheet);

// The cashier number (SFY000) of the sheet, and the trimmed cashier name of its first line.
QString HandInCashierNo(db::Connection& db, qint64 sheet);

// The sheet's lines by receipt kind (VW_SF_JKB000), in receipt-name order when ordered.
db::ResultSet HandInSheetLines(db::Connection& db, qint64 sheet, bool ordered);

// The summed figures of the sheet's lines; `any` is false for a sheet without lines.
struct HandInTotals {
    bool any = false;
    Money received, receivedAlt, cash, transfer, card, account, receivedAccount, other, insurance, voidedAmount,
        refundCash, dueCash, refundCard, wallet, refundSubtotal, dueCard, refundAccount;
    qint64 voidedCount = 0, refundCount = 0;
};
HandInTotals HandInSheetTotals(db::Connection& db, qint64 sheet);

// The voided receipts' texts: registration slips and invoices ("票据序号:N(-A元);" each). The
// direct path of formats "2" and "4" also lists rows whose cash is negative; the low-income
// report lists every row with the amounts it took and the serial as stored.
struct VoidedReceiptTexts {
    QString registration;
    QString invoice;
};
enum class VoidedListing { NonNegativeCash, AllRows, AsTaken };
VoidedReceiptTexts HandInVoidedReceipts(db::Connection& db, qint64 sheet, VoidedListing listing);

// The low-income report's batch (VW_SF_SFYJKB) in receipt-name order, with the daily report's
// columns it has no figures for left empty, and its totals.
db::ResultSet LowIncomeBatchLines(db::Connection& db, qint64 batch);
HandInTotals LowIncomeBatchTotals(db::Connection& db, qint64 batch);
// The patient-category note ("公医病人次:..."); empty without categories.
QString HandInCategoryNote(db::Connection& db, qint64 sheet);
// The invoice number range of the sheet (SF_SF_GETJKDYPJXH), blank when a line of kind 1 asks
// for none.
QString HandInInvoiceRange(db::Connection& db, qint64 sheet);

// Format "0": the line of registration receipts taken back ("" when none), and the income items.
QString HandInTakenBackLine(db::Connection& db, qint64 sheet);
struct HandInItem {
    QString name;
    Money amount;
};
std::vector<HandInItem> HandInIncomeItems(db::Connection& db, qint64 sheet);

// Format "0"'s income grid: deposit-account row (0) and cash row (1); cash (ZFFS00 1) and
// transfer (2 to 4) columns; other classes and modes count nowhere in the grid. The bank-card
// takings of both classes (mode 8, refunds included) stand beside the totals, as the hand-in
// window names them.
struct HandInGrid {
    struct Row {
        Money cashIn, transferIn, cashBackRegistration, cashBackOther, transferBack;
        bool cashInSeen = false, transferInSeen = false, cashBackSeen = false, transferBackSeen = false;
        Money cashNet() const { return cashIn + cashBackRegistration + cashBackOther; }
        Money transferNet() const { return transferIn + transferBack; }
    };
    Row rows[2];
    Money card;
};
// `byReceiptClass` splits cash refunds by the receipt's class ("0" registration slips).
HandInGrid HandInIncomeGrid(db::Connection& db, qint64 sheet, bool byReceiptClass);
// The grid's cell labels: with `registrationColumn` the registration refunds stand in their own
// cells, else inside the cash refunds; nets only when not zero; `blankZeros` empties "0" cells
// (the overlay). Also the totals in words "qrlbXJJE00", "qrlbZZJE00" and the card's "qrlbYHKJE00"
// (each only when not zero).
std::map<QString, QString> HandInGridLabels(const HandInGrid& grid, bool registrationColumn, bool blankZeros);

// The voided-invoice list's rows (VW_SF_ZFFPQD, newest print first) and its "合计" row.
db::ResultSet VoidedInvoiceRows(db::Connection& db, qint64 sheet);

// The public-medical ("0") or insurance ("1") account detail text of a sheet's payments taken by
// the cashier.
QString AccountDetailText(db::Connection& db, qint64 sheet, const QString& cashierNo, const QString& kind);

// The city public-medical cost rows of the sheet.
db::ResultSet CityPublicMedicalRows(db::Connection& db, qint64 sheet);

// The template daily report's figures: cash paid (cash + taken-back cash) and the notes of
// receipt kinds "1", "7" and "2" (the last line of each kind wins).
struct Fr3DailyFigures {
    Money paidCash;
    QString notes[3];
};
Fr3DailyFigures Fr3DailyFiguresOf(const db::ResultSet& lines);

} // namespace his::slips
