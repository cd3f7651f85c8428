#pragma once

#include "platform/core/Ask.h"
#include "platform/core/Money.h"
#include "session/Operator.h"

#include <QString>
#include <optional>
#include <functional>
#include <memory>

namespace his::db {
class Connection;
}

// The link to the outside invoicing system (the library KpJk): log-on, state, current number,
// transfer and void of invoices, and the transfer log sf_zrkpqk.
namespace his::invoice {

// The library's entry points, texts in Unicode (the implementation speaks GBK to the library).
// Every call may throw std::runtime_error when the library cannot be reached.
class InvoicingLibrary {
public:
    virtual ~InvoicingLibrary() = default;
    virtual int connect() = 0;
    virtual int advConnect(const QString& user, const QString& password, const QString& taxNo) = 0;
    virtual QString cardNo() = 0;
    virtual QString currentNo(const QString& typeCode) = 0;
    virtual QString transfer(const QString& dataText, int printMode, const QString& typeCode) = 0;
    virtual QString voidInvoice(const QString& typeLine) = 0;
    virtual void disconnect() = 0;
};

// KpJk loaded by its full path in the workstation folder, once, on first use.
std::unique_ptr<InvoicingLibrary> makeKpJkLibrary();

// The program's link; tests may put another in its place (nullptr restores KpJk).
InvoicingLibrary& invoicingLibrary();
void setInvoicingLibrary(std::unique_ptr<InvoicingLibrary> library);

// The mapping row last read: user and tax number stay for the run; the password never does.
struct KpValues {
    QString gKpUser, gKpTaxNo;
    bool operator==(const KpValues&) const = default;
};
extern KpValues kpValues;
inline QString& gKpUser = kpValues.gKpUser;
inline QString& gKpTaxNo = kpValues.gKpTaxNo;
void resetKpValues();

// True when SF_SFQYCZPJKPJK and SF_QYKPXT are both "Y".
bool InvoicingSystemOn();
// PDisConnect where the link is in use (elsewhere the library need not be installed); a failure
// is only logged.
void DisconnectInvoicingSystem();

class InvoicingSystem {
public:
    // `op`: who issues, as the caller's session gives it.
    InvoicingSystem(db::Connection& db, Ask& ask, session::Operator op) : m_db(db), m_ask(ask), m_operator(std::move(op)) {}

    // 1 when connected, 0 after an error or without an active mapping row (account log-on).
    int ConnectInvoicingSystem();
    // The caption text of mode 0 (state), 1 (with the current number) or 2 (with the card number).
    QString ShowInvoicingSystemState(int mode);
    // The current number, empty after telling the operator (also when the reply is no number).
    QString GetInvoicingCurrentNo(const QString& typeCode);
    QString GetInvoicingCardNo();
    // True when the invoicing system issued the invoice. Nothing empty is sent: an empty number or
    // data text is logged as failed, for the re-transfer window.
    // `depositRefund`: what a clearing settlement paid back before its invoice; `insAccountBalance`:
    // what the insurer reported at the end of the save (none: the stored balance).
    bool TransferInvoiceToInvoicingSystem(const QString& typeCode, const QString& invoiceNo, int printMode,
                                          qint64 settlementNo, Money depositRefund = Money(),
                                          std::optional<Money> insAccountBalance = std::nullopt);
    bool VoidInvoiceInInvoicingSystem(const QString& typeCode, const QString& invoiceNo, qint64 settlementNo);
    // One row of sf_zrkpqk, in a save of its own after the caller's.
    void LogInvoicingTransfer(const QString& typeCode, const QString& invoiceNo, const QString& state,
                              qint64 settlementNo, const QString& success, const QString& remark);
    // The invoicing system's number on every used receipt of the settlement's invoice group, after
    // the caller's save.
    void SetSettlementInvoiceSerial(const QString& invoiceNo, qint64 settlementNo);

private:
    db::Connection& m_db;
    Ask& m_ask;
    session::Operator m_operator;
};

} // namespace his::invoice
