#pragma once

#include "platform/db/ResultSet.h"

#include <QString>

namespace his::db {
class Connection;
}

// The read-only detail behind another window's figure: one settlement with its invoice items and
// receipt, and the fee lines of a settlement or a patient. A narrowing is given as criteria, never
// as statement text.
namespace his::accounts {

struct FeeCriteria {
    QString invoiceItem;                // the lines' invoice item name (FPXMMC)
    QString fromDate, toDate;           // "YYYYMMDD" of the lines' date
    QString fromDateTime, toDateTime;   // "YYYYMMDD" + "HH:NN:SS" of the lines' date and time
};

class SettlementViews {
public:
    explicit SettlementViews(db::Connection& db) : m_db(db) {}

    struct Settlement {
        db::ResultSet settlement;   // with the settling operator and the receipt's serial and type
        qint64 patientId = 0, visitId = 0;
        QString name, sex, birthYmd, recordNo;
    };
    // Nothing (empty rows and header) for 0 or a number without a settlement.
    Settlement LoadSettlement(qint64 settlementNo);
    db::ResultSet invoiceItems(qint64 settlementNo);
    db::ResultSet receipt(qint64 usageId);

    struct Visit {
        QString regNo, name, sex;
    };
    Visit visit(qint64 visitId, qint64 patientId);
    // Day totals (CZRQ00, AMOUNT) of a settlement's lines, and the lines of one day.
    db::ResultSet dayTotals(qint64 settlementNo, const FeeCriteria& c);
    db::ResultSet settlementLines(qint64 settlementNo, const FeeCriteria& c, const QString& day);
    // A patient's lines within the criteria, each with its invoice item (FPXM00).
    db::ResultSet patientLines(qint64 patientId, const FeeCriteria& c);

private:
    db::Connection& m_db;
};

} // namespace his::accounts
