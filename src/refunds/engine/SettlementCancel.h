#pragma once

#include "InsurerReversal.h"
#include "platform/core/Ask.h"
#include "platform/db/ResultSet.h"
#include "session/Operator.h"

#include <QString>

namespace his::db {
class Connection;
}

// The cancel window's rules: the printed settlements of a period found by card, number,
// registration and operator, and the cancel of one: the database reversal, the insurer's
// reversal and the invoice void in the outside invoicing system or the e-bill service.
namespace his::refunds {

struct CancelFilter {
    QString cardNo, settlementNo, fromDate, toDate, registrationNo, operatorText;
};

class CancelDesk : public InsurerDesk {
public:
    virtual void showForm(const QString& caption, const QString& message, const QString& detail) = 0;
};

enum class CancelResult { Refused, Failed, Cancelled };

class SettlementCancel {
public:
    SettlementCancel(db::Connection& db, Ask& ask, session::Operator op);

    CancelFilter filter;
    bool noInsuranceReversal = false;   // cbYBCX
    bool voidFiscalInvoice = false;     // ChBSFZYFP
    QString RegistrationDeptName, RegistrationNo;

    // FindSettlements: the box when none.
    db::ResultSet FindSettlements();
    db::ResultSet details(qint64 settlementNo) const;
    // The current row changed: its registration's department and number.
    void settlementChosen(const db::Row& settlement);
    // BtnPrintClick on the current settlement.
    CancelResult cancel(const db::Row& settlement, CancelDesk& desk);

private:
    db::Connection& m_db;
    Ask& m_ask;
    session::Operator m_op;
};

} // namespace his::refunds
