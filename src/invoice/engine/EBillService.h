#pragma once

#include "platform/core/Ask.h"
#include "session/Operator.h"

#include <QString>
#include <memory>
#include <optional>

namespace his::db {
class Connection;
}

// The electronic-bill service (the library HisCallBillPrint): its mode, the single and batch
// calls, the invoice id of a settlement and the flags of each result. The library is handed no
// database connection and no password: it returns the bill number, and the program records it.
namespace his::invoice {

// How the e-bill of a saved settlement went: the library's result (0 done), the settlement's
// invoice, and whether the paper invoice follows (only when the platform was out of reach).
struct SettlementBill {
    int callResult = -1;
    qint64 invoiceId = 0;
    bool paperInvoiceFollows = false;
    bool issued() const { return callResult == 0; }
};

// What one single call sends.
struct BillCall {
    QString printer, billingPoint;
    int operationCode = 0;
    qint64 operatorId = 0, patientId = 0, settlementNo = 0, invoiceId = 0, receiptBookId = 0;
    QString key;
};

// The library's entry points. present() is false when its file is missing; the calls throw
// std::runtime_error when it cannot be loaded or lacks the entry.
class BillServiceLibrary {
public:
    virtual ~BillServiceLibrary() = default;
    virtual bool present() = 0;
    virtual int connect() = 0;
    // 0 when done; the service's bill number in billNo.
    virtual int call(const BillCall& call, QString& billNo) = 0;
    virtual int batch(const BillCall& call) = 0;
};

// HisCallBillPrint loaded by its full path for each call and unloaded after it.
std::unique_ptr<BillServiceLibrary> makeBillPrintLibrary();
BillServiceLibrary& billServiceLibrary();
// Tests may put another in its place (nullptr restores the library).
void setBillServiceLibrary(std::unique_ptr<BillServiceLibrary> library);

class EBillService {
public:
    // `op`: who issues, as the caller's session gives it.
    EBillService(db::Connection& db, Ask& ask, session::Operator op) : m_db(db), m_ask(ask), m_operator(std::move(op)) {}

    // -1 off, 0 connected, 1 not connected in mode "Y", 2 not connected in mode "M".
    int GetBillServiceMode();
    // The library's result; -1 after telling the operator that the file is missing.
    int ConnectBillService();
    // The library's result (0 done), recorded in SF_PJFSXX after the caller's save.
    int CallBillService(const QString& key, int code, qint64 patientId, qint64 settlementNo, qint64 invoiceId,
                        qint64 receiptBookId);
    int CallBillServiceBatch(const QString& key, int code);
    // The sending flags of a done call, after the caller's save. False when an issue came back
    // without a bill number (told to the operator when it runs at once).
    bool UpdateBillServiceFlags(const QString& key, int code, qint64 patientId, qint64 settlementNo,
                                qint64 invoiceId, qint64 receiptBookId);
    qint64 GetSettlementInvoiceId(qint64 patientId, qint64 settlementNo);

    // The confirm's checks of a cash bill before its save (mode 2, a book not handed to the
    // service); false after the message.
    bool CheckBeforeSave(int mode, const QString& bookSent, const QString& invoiceNo);
    // The e-bill after a saved settlement in mode 0 or 1; a failure is told to the operator.
    SettlementBill IssueSettlementBill(int mode, qint64 patientId, qint64 settlementNo, const QString& invoiceNo);

private:
    bool libraryPresent();
    db::Connection& m_db;
    Ask& m_ask;
    session::Operator m_operator;
};

} // namespace his::invoice
