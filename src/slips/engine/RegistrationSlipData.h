#pragma once

#include "platform/core/Ask.h"
#include "session/Operator.h"
#include "slips/engine/RegistrationSlipValues.h"

#include <QDate>
#include <QString>
#include <array>
#include <optional>

namespace his::db {
class Connection;
}

// What the registration slips read from the database, and the report of a registration to the
// outside invoicing system. Every value is bound; nothing is written.
namespace his::slips {

class RegistrationSlipData {
public:
    explicit RegistrationSlipData(db::Connection& db) : m_db(db) {}

    // Library slip kind 3: the fee text of the bill, `today` as "YYYY  MM  DD", the three amounts
    // from the bill's items, and the record-book fee line in place of the queue text.
    void FillLibrarySlip3(RegistrationSlipValues& slip, const QDate& today);
    // Library slip kind 9: the cash paid on the receipt as fee text and the three amounts from the
    // settlement items; returns the visit note ("(" note ")" or empty).
    QString FillLibrarySlip9(RegistrationSlipValues& slip);
    // "今日第<n>人次": the registrations of the department today up to this one.
    QString VisitCountText(const RegistrationSlipValues& slip);

private:
    db::Connection& m_db;
};

// The fifteen texts Print_MZGHD receives for a slip of `kind`.
std::array<QString, 15> LibrarySlipTexts(const RegistrationSlipValues& slip, int kind, const QString& visitNote);
// Hands a slip to the receipt-printing library and raises the print count. Throws on failure.
void HandSlipToLibrary(RegistrationSlipValues& slip, int kind, const QString& visitNote, int last);

// The consultation field of the Guangzhou receipt.
QString GuangzhouConsultation(const RegistrationSlipValues& slip);

// The invoicing system's text of one registration; nothing when the registration is not found.
// Database errors reach the caller.
std::optional<QString> BuildRegistrationInvoicingText(db::Connection& db, const QString& regNo);

// Reports a registration to the outside invoicing system; every failure is told through `ask`.
void TransferRegistrationToInvoicingSystem(db::Connection& db, Ask& ask, const QString& regNo, const session::Operator& op);

} // namespace his::slips
