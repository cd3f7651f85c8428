#pragma once

#include "platform/db/ResultSet.h"

#include <QDate>
#include <QString>
#include <optional>

namespace his::db {
class Connection;
}

// The finance office's read-only queries of receipt books, hand-ins, voids, the settlement
// statement and the POS journal, with the texts of their grid prints.
namespace his::receipts {

struct PrintTexts {
    QString title, subtitle, footer;
};

// Receipt books of the types 0, 1, 2, 5 and 7.
struct BookFilter {
    QString state;                  // "所有" (or blank), "已用", "在用", "未用"
    QString typeNo = QStringLiteral("-1");
    QString hospitalId = QStringLiteral("-1");
    QString holderName;             // trimmed; empty: every holder
    QString start, end;             // current-number range; blank counts as 0, both 0: none
};
struct BookResult {
    std::optional<QString> refusal;
    db::ResultSet rows;
};
db::ResultSet bookHospitals(db::Connection& db);   // YYJC00, YYID00
db::ResultSet bookTypes(db::Connection& db);       // PLMC00, PLBH00
BookResult queryBooks(db::Connection& db, const BookFilter& f);
PrintTexts bookPrintTexts(const QString& hospitalName, bool allHospitals, const QString& hospitalShortName, const QString& type,
                          const QString& holder, const QString& state, const QString& operatorName, const QDate& today);

// Hand-in sheets with their confirmation state.
struct HandInFilter {
    QDate from, to;
    QString fromTime = QStringLiteral("00:00:00"), toTime = QStringLiteral("23:59:59");
    QString cashierName;
    QString state = QStringLiteral("全部");   // or "已确认", "未确认", "已取消"
    QString siteHospitalId, deptHospitalId;   // a site id from "A" on sees its department's hospital only
};
db::ResultSet queryHandIns(db::Connection& db, const HandInFilter& f);
PrintTexts handInPrintTexts(const HandInFilter& f, const QString& hospitalShortName, const QString& operatorName,
                            const QDate& today);

// The void log: receipts voided before printing.
struct VoidFilter {
    bool byDate = false;
    QDate first, second;            // both days included
    QString operatorName, serial, typeName;
};
db::ResultSet voidTypes(db::Connection& db);       // PLMC00 of the types 0, 1, 2, 7
db::ResultSet queryVoids(db::Connection& db, const VoidFilter& f);

// The outpatient settlement statement of a period, computed by SP_SF_MZJSD0 into a batch that
// is read and then rolled back, so nothing stays behind.
struct StatementFilter {
    QDate from, to;
    QString fromTime, toTime;
    QString cashierName;            // empty: every cashier
    QString hospitalId = QStringLiteral("0");
};
struct StatementResult {
    bool ok = true;
    QString message, detail;        // the refusal
    db::ResultSet rows;             // BZSM01 to BZSM08
};
StatementResult runStatement(db::Connection& db, const StatementFilter& f);
// Heading rows among the data rows.
bool isHeadingRow(const db::Row& row);
PrintTexts statementPrintTexts(const StatementFilter& f, const QString& hospitalText, const QString& hospitalShortName,
                               const QString& operatorName, const QDate& today);

// The deposits' POS journal.
struct PosFilter {
    QDate from, to;
    QString fromTime, toTime;
    QString cashierName;
    QString choice = QStringLiteral("全部");
};
// The transaction choices, in their list order.
QStringList posChoices();
db::ResultSet queryPosJournal(db::Connection& db, const PosFilter& f);
Money posTotal(const db::ResultSet& rows);
PrintTexts posPrintTexts(const PosFilter& f, const QString& hospitalShortName, const QString& operatorName, const QDate& today);

} // namespace his::receipts
