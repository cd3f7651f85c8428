#pragma once

#include "platform/db/StoredProc.h"
#include "server/tables/FeeLines.h"
#include "server/tables/InvoiceUsage.h"
#include "server/tables/PaymentModes.h"
#include "server/tables/Payments.h"
#include "server/tables/ReceiptBooks.h"

#include <QString>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

// What the procedures that write a settlement share: their parameter lists' conventions, the
// invoice items of a settlement and the invoice taken from the operator's receipt book.
namespace his::server {

inline QString Utf8(const char* text) { return QString::fromUtf8(text); }
inline db::ProcParam inParam(const char* name, db::Value def = {}) { return {Utf8(name), db::ParamDir::In, std::move(def)}; }
inline db::ProcParam outParam(const char* name) { return {Utf8(name), db::ParamDir::Out, {}}; }
// The list with AS_YHMSG0 / AS_SYSMSG at its end.
std::vector<db::ProcParam> withMessages(std::vector<db::ProcParam> params);
db::Params Binds(std::initializer_list<std::pair<const char*, db::Value>> values);
// The registrar, departments, doctor, linked registration and receipt numbers, in the order both
// registration saves declare them.
inline void appendVisitStaffParams(std::vector<db::ProcParam>& p)
{
    p.push_back(inParam("AD_GHY000", 0));
    p.push_back(inParam("AS_GHYXM0"));
    for (const char* name : {"AD_CZYKS0", "AD_GHKS00", "AD_JZYS00"})
        p.push_back(inParam(name, 0));
    p.push_back(inParam("AS_JZYSXM"));
    p.push_back(inParam("AD_GHHBID", 0));
    for (const char* name : {"AS_YJJXH0", "AS_FPXH00"})
        p.push_back(inParam(name, Utf8("0")));
}

// One number of the dated number table taken under its lock (refused on the call when the table
// is stopped or full); the registration save's rule, shared by a registration's change.
bool takeRegistrationNumber(db::ProcCall& call, qint64 tableId, bool appointment);

// The trimmed value of a system parameter (XT_XTCS00), `fallback` when missing or blank.
QString systemParameter(db::Connection& db, const char* name, const QString& fallback);

struct Stamp {
    QString date, time;
};
Stamp stampNow(db::Connection& db);

// A bill's keyed lines as SP_SF_FYMX00_REG000 writes each, stamped now. Written all or none: a line
// of an item the catalogue lacks refuses with the line procedure's messages (user, system).
std::optional<std::pair<QString, QString>> addBillLines(db::Connection& db, qint64 bill,
                                                        const std::vector<tables::FeeLines::New>& lines);

// The settlement's invoice items (SF_JZMX00) summed again from its bills' lines.
void bookSettlementItems(db::Connection& db, qint64 settlementNo);

// The negation of settlement `old` as settlement `negation` (CXJZDH names `old`): each amount
// negated, its patient, visit, class and insurance kept; on receipt-usage row `receiptRow` (0 for
// none), stamped `at` and signed by the operator.
void negateSettlement(db::Connection& db, qint64 negation, qint64 old, qint64 receiptRow, const Stamp& at, qint64 operatorId,
                      const QString& operatorName);

// The next number of the operator's book of the type, taken at the save (ReceiptBooks::take).
// Nothing and a refusal on the call when it is used up, or when he has none and `noBook` is given;
// nothing and no refusal when he has none and `noBook` is empty.
std::optional<tables::ReceiptBooks::Taken> takeFromBook(db::ProcCall& call, QLatin1String type, qint64 operatorId,
                                                       const QString& noBook, const QString& usedUp);

// The receipt number of a document saved now (AS_YJJXH0, as_ZDQH00): with as_ZDQH00 "Y" the
// next of the operator's book of the type, taken here; else the number typed, refused when his
// book has moved past it. Nothing and a refusal on the call when refused.
std::optional<QString> receiptAtSave(db::ProcCall& call, QLatin1String type, qint64 operatorId, const QString& usedUp);

// ZFFS00 of a deposit payment row by its payment kind's name, in the one coding of modes: a name
// it does not know is a transfer.
int depositKindCode(const QString& kind);

// The receipt-usage row (SF_PJSYQK) of a deposit receipt or refund slip, valid and printed; its id,
// which the payment row keeps in PJH000. Cash goes to the cash amount, any other kind to the
// transfer amount (a bank card's also to the card amount, a wallet's to the wallet amount).
struct DepositReceiptUse {
    QLatin1String type;
    QString serial;
    qint64 patientId = 0, operatorId = 0;
    QString operatorName;
    Money amount;
    int kindCode = 1;   // the payment mode (tables::PayMode)
    Stamp at;
    qint64 department = 0;   // where it was printed
};
qint64 recordDepositReceipt(db::Connection& db, const DepositReceiptUse& use);

// The payment row of a deposit taken on a receipt (JZDH00 0), under the document number given, by
// its kind's name and mode; the caller sets what else its desk fills.
tables::PaymentRow depositPayment(qint64 document, qint64 patientId, qint64 accountClass, Money amount, const QString& kind,
                                  qint64 operatorId, const QString& operatorName, const Stamp& at, const QString& receiptNo,
                                  qint64 receiptId, qint64 department);

// The cash payment row of a settlement (account class 0) under the document number given; money
// paid back is flagged so.
tables::PaymentRow cashPayment(qint64 document, qint64 patientId, Money amount, qint64 settlement, qint64 operatorId,
                               const QString& operatorName, const Stamp& at, std::optional<qint64> department);

// The receipt-usage row of a hand-in sheet's paper serial, valid and printed, on that sheet.
tables::InvoiceUsage::Paper handInSheetPaper(const QString& serial, qint64 operatorId, const QString& operatorName, const Stamp& at,
                                             qint64 sheet);

// The department a deposit is taken in: the one the caller names, else the operator's own; 0
// when neither is known.
qint64 depositDepartment(db::Connection& db, qint64 named, qint64 operatorId);
qint64 recordDepositReceipt(db::Connection& db, const DepositReceiptUse& use);

// The invoice of a settlement: the next number of the operator's book (locked and advanced in
// the caller's save, so desks sharing a book get gapless, unique numbers) with the settlement's
// items. Nothing and a refusal on the call when the operator has no number left.
std::optional<qint64> issueInvoice(db::ProcCall& call, qint64 settlementNo, qint64 operatorId, const QString& name,
                                   qint64 patientId);

// SP_SF_TSBZWMLTS for one prescription (as_CFLSH0): its drugs the special disease's insurance
// does not pay for.
void prescriptionSpecialDiseaseDrugs(db::ProcCall& call);

} // namespace his::server
