#pragma once

#include "invoice/engine/InvoiceValues.h"
#include "platform/core/Ask.h"
#include "platform/db/Connection.h"
#include "session/Operator.h"

#include <QDate>
#include <QString>
#include <optional>

// The invoice reprint: the list of issued invoices, the serial the reprint will take, and the
// reprint itself (the refusals, the registration under a new number, the e-bill calls).
namespace his::receipts {

// Which window lists: the reprint, the self-service first print, the cancelled settlements or the
// certificates. Each reads its own view and keeps its own rows; the conditions are shared.
enum class InvoiceList { Reprint, SelfService, Cancelled, Certificate };

struct InvoiceSearch {
    InvoiceList list = InvoiceList::Reprint;
    QString cardNo, invoiceId, recordNo, registrationNo, operatorName, patientName;
    bool unprintedOnly = false;
    int selfServiceKind = 0;   // above 0: valid invoices only
    QDate from, to;
};
// The listed invoices newest first; every value bound. The reprint lists valid invoices with a
// total other than zero, the certificates those above zero, the self-service window every valid
// one, the cancelled list every cancelled settlement.
db::ResultSet SearchInvoices(db::Connection& db, const InvoiceSearch& search);

struct CurrentReceiptNo {
    QString number = QStringLiteral("0");
    QString bookSent;   // FSJKBZ of the book in use
    bool readOnly = false;
};
// With automatic numbers (SF_PJHSC0 "1") the current number of the operator's invoice book.
CurrentReceiptNo LoadCurrentReceiptNo(db::Connection& db, qint64 operatorId, bool automatic);

struct ReprintSettings {
    bool ownerOnly = true;          // SF_MZFPPDSFXYBR "Y"
    bool voidFiscalBill = true;     // CBCXQQ checked
    QString bookSent;               // of the book in use
    // The self-service window's first print: only unprinted invoices, one e-bill issue (the
    // registration carries the settlement statements over to a new invoice).
    bool firstPrint = false;
    // With the invoicing system in use (SF_SFQYCZPJKPJK and SF_QYKPXT "Y").
    bool invoicingSystem = false;
    QString invoicingTypeCode;      // SF_KP_MZFPDYPLBH
    int invoicingPrintMode = 0;     // SF_KP_FPZRDYMS
};

struct ReprintDone {
    qint64 invoiceId = 0;   // the row to print
    QString serial;
    bool printPaper = true;
    // Printed by the invoicing system (transferred) instead of on the program's layout.
    bool transferred = false;
};

class InvoiceReprint {
public:
    InvoiceReprint(db::Connection& db, Ask& ask, session::Operator op) : m_db(db), m_ask(ask), m_operator(std::move(op)) {}

    // The reprint of a listed row under `serial`: nothing after a refusal (told to the operator),
    // the database untouched; the registration is committed only after the e-bill calls agree.
    std::optional<ReprintDone> reprint(const db::Row& row, const QString& serial, const ReprintSettings& settings);
    // The refusals and the question before a reprint or first print (true: refused, told).
    bool refused(const db::Row& row, bool selfService, const ReprintSettings& settings);
    // Every check before a reprint in any format: the refusals and question above, then the e-bill
    // service mode (2 refused), the book not sent to the platform and the invoicing system out of
    // reach. Clears the insurance balance text so that no stale balance prints. The service mode
    // when it may go on; nothing after a refusal (told), the database untouched.
    std::optional<int> checked(const db::Row& row, bool selfService, const QString& serial, const ReprintSettings& settings);
    // Only the registration, committed at once (the Guangzhou template invoice printed directly):
    // the id of the invoice to print and the number it took; nothing after a refusal (told).
    std::optional<qint64> registerOnly(const db::Row& row, const QString& serial, QString& taken);

private:
    std::optional<qint64> registerReprint(const db::Row& row, bool selfService, const QString& serial, QString& taken);
    // The voids of the invoice an earlier reprint sent without an answer (interrupted), shown to the
    // cashier, who says from the party's records whether the invoice is void: kept as voided, or
    // withdrawn so that this reprint voids again.
    void recoverVoids(const db::Row& row);

    db::Connection& m_db;
    Ask& m_ask;
    session::Operator m_operator;
};

// A voided e-bill of the invoice the platform already accepted (a reprint whose reissue failed):
// a retry sends only the reissue.
bool FiscalBillVoided(db::Connection& db, qint64 invoiceId);

// The print log of a settlement statement: one receipt row of type 11 pointing to the invoice.
// Refused (false, told) for an invoice already printed.
bool RecordStatementReprint(db::Connection& db, Ask& ask, const session::Operator& op, const db::Row& row);
// The statement print log of an invoice, newest first.
db::ResultSet StatementPrintLog(db::Connection& db, qint64 invoiceId);

// The merge's candidate line of a listed invoice: id_name_date_合计金额:total元.
QString MergeCandidateText(const db::Row& row);
// The invoice id a candidate line starts with.
qint64 MergeCandidateId(const QString& text);
// True when every listed row carries the first row's (trimmed) name.
bool OnePatientListed(const db::ResultSet& rows);

struct MergeDone {
    qint64 invoiceId = 0;
    QString serial;
    invoice::MergedInvoiceTotals totals;
};
// The chosen invoices folded into one new invoice in one save (SP_SF_FPHBDY per invoice): nothing
// after a refusal (told to the operator), the database untouched.
std::optional<MergeDone> MergeInvoices(db::Connection& db, Ask& ask, const session::Operator& op, const std::vector<qint64>& ids,
                                       const QString& serial);

} // namespace his::receipts
