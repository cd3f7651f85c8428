#pragma once

#include "interfaces/engine/EmployeeBridge.h"
#include "platform/core/Ask.h"
#include "platform/core/Money.h"
#include "platform/db/ResultSet.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace his::db {
class Connection;
class SaveScope;
} // namespace his::db

// The Panyu schemes' item fee summaries handed in to the centre: a summary number the bridge
// makes up to a cut-off date (2201), its declaration and detail rows fetched and stored by the
// reply's column names, the summary cancelled at the centre and here (2204), and the texts of
// the export and of the chronic-disease declaration sheet.
namespace his::schemes {

enum class PanyuSummaryKind { ResidentsChronic, ResidentsSpecial, EmployeeChecks };

// One grid column: its title and the field it shows (empty: a column no field fills).
struct SummaryColumn {
    QString title, field;
};

// What tells the three summary windows apart.
struct PanyuSummaryPolicy {
    PanyuSummaryKind kind;
    QString caption, firstPage, fetchAgainCaption, fetchAgainDone;
    bool residents;                  // the residents' bridge, else the employees'
    QString classCode;               // JZLB00 of the summary numbers
    QString numbersTable;            // SF_PYJMYJ or SF_PYJJXX
    QString declarationTable, detailTable;
    QStringList declarationColumns, detailColumns; // the insert statements' columns
    int declarationPosition, detailPosition;       // function-table entries of the row calls
    QStringList declarationCall, detailCall;       // the calls' values before the number's place
    QString declarationCallFailed, declarationStoreFailed, detailCallFailed, detailStoreFailed;
    QString declarationTitle, detailTitle;         // the export's titles
    std::vector<SummaryColumn> declarationGrid, detailGrid;
    QStringList declarationMoney, detailMoney;     // grid fields shown "#,##0.00"
};

const PanyuSummaryPolicy& panyuSummaryPolicy(PanyuSummaryKind kind);

// Function-table entries of the summaries (both bridges).
inline constexpr int SummaryFnNew = 19;    // 2201
inline constexpr int SummaryFnCancel = 20; // 2204

// The rows of one fetch, as the centre sent them: a row's columns up to `columns`.
struct SummaryReply {
    std::vector<interfaces::BridgeRow> rows;
    int columns = 0;
};

class PanyuSummaryBook {
public:
    // `operatorId` records who made a summary.
    PanyuSummaryBook(db::Connection& db, PanyuSummaryKind kind, qint64 operatorId);

    const PanyuSummaryPolicy& policy() const { return m_policy; }

    // The summary numbers of the window's class, the newest first.
    db::ResultSet numbers() const;
    db::ResultSet declarationRows(const QString& number) const;
    db::ResultSet detailRows(const QString& number) const;

    // A new summary up to the cut-off date the operator types (asked through `ask`): the number
    // stored with the rows fetched for it in one save; a number whose rows could not be fetched
    // or stored is kept alone for fetching again. The number stored, or nothing.
    std::optional<QString> newSummary(Ask& ask);
    // The rows of a summary fetched anew; the stored ones are replaced only when both fetches
    // and the whole store succeed. True when the new rows are stored (and said so).
    bool fetchAgain(Ask& ask, const QString& number);
    // The summary cancelled at the centre, then its number and rows here in one save; a failing
    // delete is told and offered again. True when nothing of it is left here.
    bool cancel(Ask& ask, const QString& number);

    // The cut-off date as typed: a real "yyyymmdd" not after `today`.
    static bool validCutOff(const QString& text, const QDate& today);

    // Export texts of a page (Part of the window: the declaration page or the detail page).
    struct ExportTexts {
        QString title, subtitle, bottom;
    };
    ExportTexts exportTexts(const QString& number, bool declarationPage, const QString& hospitalName, const QDate& today) const;

private:
    bool prepareBridge(Ask& ask);
    interfaces::BridgeReply call(Ask& ask, int position, const QStringList& values);
    // Both fetches of a number; nothing when one failed (told).
    std::optional<std::pair<SummaryReply, SummaryReply>> fetch(Ask& ask, const QString& number);
    void insertNumber(db::SaveScope& save, const QString& number, const QString& cutOff);
    // The rows into their tables; the failing step's message when one raised.
    std::optional<QString> storeRows(db::SaveScope& save, const QString& number, const SummaryReply& declaration,
                                     const SummaryReply& detail);
    void deleteRows(db::SaveScope& save, const QString& number);

    db::Connection& m_db;
    const PanyuSummaryPolicy& m_policy;
    qint64 m_operatorId;
};

// One reply row bound by its column names into an insert of `columns`: the `fixed` values
// first, then the row's first `count` columns (a later one of a name wins), then `last`. A reply
// column the statement has no parameter for, a parameter nothing fills, or an amount or count
// that is no plain number fails as the data layer fails (DbError).
db::Params bindReplyRow(const QStringList& columns, const db::Params& fixed, const interfaces::BridgeRow& row, int count,
                        const db::Params& last, const QStringList& moneyColumns, const QStringList& countColumns);

// The residents' chronic-disease declaration sheet: its labels, rows and total.
struct DeclarationSheet {
    QString hospital, yearMonth, number, capitalTotal, madeOn, madeBy;
    db::ResultSet rows;
};
// Throws std::invalid_argument when characters 5 and 6 of the cut-off date are no number.
DeclarationSheet declarationSheet(db::Connection& db, const QString& number, const QString& cutOff, const QDate& today,
                                  const QString& hospitalName, const QString& operatorName);

} // namespace his::schemes
