#pragma once

#include "platform/core/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <optional>

// The deposit receipt and refund slip: which layout a code prints, its page adjustment and what
// each of its data labels shows.
namespace his::db {
class Connection;
}

namespace his::slips {

// The first ten slip texts of the last deposit slip, kept for printing it again on pre-printed
// paper from the preview.
extern QString gDepositSlipPayMethod, gDepositSlipPatientName, gDepositSlipRecordNo, gDepositSlipAmount,
    gDepositSlipExtraText, gDepositSlipTransferUnit, gDepositSlipBank, gDepositSlipChequeNo, gDepositSlipDocumentNo,
    gDepositSlipReceiptSerial;
void keepDepositSlipTexts(const QStringList& texts);
void resetDepositSlipValues();

// "top,left,width,length" in millimetres; a number counts only when a comma follows it (except
// the length), reading stops at the first empty or unreadable part, and -1 is not applied.
struct SlipPageAdjust {
    std::optional<double> top, left, width, length;
};
SlipPageAdjust ParseSlipPageAdjust(const QString& text);

// The standard receipt and refund slip (codes "0", "20", "21", "11"); other codes are layouts of
// the receipt-printing library, two-copy and two-part forms and templates.
enum class DepositSlipVariant { Standard, Notice, Eleven, CardBalance, Other };
DepositSlipVariant ReceiptVariant(const QString& code);
DepositSlipVariant RefundVariant(const QString& code);

// The data labels of the standard forms and their values. `preview`: the form with captions on
// blank paper; otherwise the print form over pre-printed paper.
struct DepositSlipInputs {
    QStringList texts;           // the thirteen slip texts
    QString today;               // "yyyy-MM-dd"
    QString operatorName;
    QString balanceText;         // GetBalanceByRecordNo of text 3
    QString moneyFormat = QStringLiteral("0.00");
    bool showsDocumentNo = true; // SF_YJJDSFDYPJH
    bool refundWithMinus = false; // SF_YJJTKJESFXSFS
    // What the library layouts print besides: login name, badge, card fee caption, the time, and
    // the identity number and earlier deposits of the patient of text 3.
    QString loginName, badgeNo, cardDepositLabel, timeNow, identityNo, depositCount;
};
std::map<QString, QString> ReceiptLabels(const DepositSlipInputs& in, DepositSlipVariant variant, bool preview);
std::map<QString, QString> RefundLabels(const DepositSlipInputs& in, DepositSlipVariant variant, bool preview);
// The two-part slip of every other layout code (left part "_01", right part "_02").
std::map<QString, QString> TwoPartLabels(const DepositSlipInputs& in, bool refund, bool preview);
// The two-copy slip of code "4" (left labels "00"/"000", right "01"/"001"); the print form cuts
// a refund's amount in words at 25 bytes.
std::map<QString, QString> TwoCopyLabels(const DepositSlipInputs& in, bool refund, bool preview, const QString& hospitalShortName);
// The library layout a code prints (code "12" is layout 11), 0 for none.
int LibraryDepositLayout(const QString& code);
// The thirteen texts of a library layout.
std::array<QString, 13> LibraryDepositTexts(int layout, bool refund, bool preview, const DepositSlipInputs& in);

// The identity number and id of the patient with that record number and an identity card.
struct DepositSlipPatient {
    QString identityNo;
    qint64 patientId = 0;
};
DepositSlipPatient LookUpDepositSlipPatient(db::Connection& db, const QString& recordNo);
// The patient's deposit payments so far, as layout 11 prints them.
QString DepositPaymentCount(db::Connection& db, qint64 patientId);

// The deposit balance slip printed on the invoice paper after an invoice: the serial, the balance
// line and, where the invoice shows it, the pharmacy queue of the settlement (whose queue rows are
// marked as shown, committed before the slip prints).
struct DepositBalanceSlip {
    QString serial, balanceLine, queueText;
};
DepositBalanceSlip DepositBalanceSlipOf(db::Connection& db, const QString& invoiceSerial, qint64 settlementNo, qint64 patientId,
                                        bool showsQueue);

// The site's report-file receipt: every column of the deposit row of a document (the card number,
// the age and the cash balance besides), and the three texts its memos take. No row (another name,
// a document that is no number) leaves the columns empty and the words those of 0.
struct DepositReceiptFile {
    std::map<QString, QString> fields;   // by column name in upper case
    QString serial, amountWords, balanceWords;
};
DepositReceiptFile DepositReceiptFileOf(db::Connection& db, const QString& documentNo, const QString& serial,
                                        const QString& patientName, const QDate& today);

// The bank refund notice of a refund not paid back in cash.
std::map<QString, QString> BankRefundNoticeLabels(const DepositSlipInputs& in);

} // namespace his::slips
