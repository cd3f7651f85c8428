#pragma once

#include "platform/core/Ask.h"
#include "platform/core/Money.h"
#include "platform/db/ResultSet.h"
#include "session/Operator.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

namespace his::db {
class Connection;
}

namespace his::receipts {

// The kinds of receipt the audit tells apart, and their colours: one table for the grid and its
// legend.
enum class AuditKind { Valid, Voided, VoidedUnprinted, Virtual, Merged, Split, Reversal, Other };
struct AuditColour {
    AuditKind kind;
    const char* colour;    // a colour name
    const char* legend;    // the legend's caption; nullptr when the legend has none
};
const std::vector<AuditColour>& auditColours();
// The legend in the order the window shows it.
const std::vector<AuditColour>& auditLegend();
AuditKind auditKind(const db::Row& usage);
// The colour of a row: an audited hand-in receipt is fuchsia over any kind.
QString auditColour(const db::Row& usage);
// A row of a settlement (JZDH00 not 0) lies on aqua.
bool auditOnSettlement(const db::Row& usage);

// What "详细信息(&R)" opens for one receipt, with the "(稽核)" or "(作废)" mark; worked out here,
// printed by the routine that printed the receipt.
struct ReceiptDetail {
    enum Kind { Nothing, Refused, Invoice, GuangzhouInvoice, DepositSlips, HandInReport, RegistrationSlip } kind = Nothing;
    QString caption, message;      // Refused
    QString serialText;            // the printed serial with its mark
    QString accountClass, usageId; // Invoice
    qint64 settlementNo = 0, patientId = 0;
    struct Slip {
        bool receipt = true;       // a deposit receipt; false a refund slip
        QStringList texts;         // the 13 texts
    };
    std::vector<Slip> slips;       // DepositSlips, cash first
    QString sheetNo;               // HandInReport
    QStringList slipValues;        // RegistrationSlip: serial, reg no, record no, name, sex, birth, class, dept, doctor,
                                   // reg date, registrar, insurance no, fee text, remark, fee amount, other amount
};

class ReceiptAudit {
public:
    ReceiptAudit(db::Connection& db, Ask& ask, session::Operator op) : m_db(db), m_ask(ask), m_operator(std::move(op)) {}

    struct Filter {
        QString typeName;             // "所有票据" or empty: every type
        QDateTime from, to;
        QString cardNo, operatorName, recordNo, registrationNo;
        QString branchId = QStringLiteral("0");
        int state = 0;                // 0 any, 1 valid, 2 voided, 3 merged, 4 split, 5 reversal
        bool newestFirst = false;     // SF_GHDLX0 "9"
        bool forPrint = false;        // the print list: no branch, merged and split unfiltered by amount
    };
    db::ResultSet QueryUsage(const Filter& f);

    struct Totals {
        int count = 0;
        Money cash, transfer, card;
    };
    // Rows whose serial begins with "-" stay listed and count nowhere.
    static Totals totals(const db::ResultSet& rows);

    ReceiptDetail ShowReceiptDetail(const db::Row& usage);
    // "清单明细(&Q)": the refusals, then the settlement whose day list would show; 0 after a message.
    qint64 FeeListSettlement(const db::Row& usage);
    // "显示结账详细信息...": the settlement number, 0 after a message.
    qint64 SettlementOf(const db::Row& usage);
    // "审核" / "取消审核" of a hand-in receipt; false after the refusal.
    bool SetAudited(const db::Row& usage, bool audited);

private:
    ReceiptDetail refused(const QString& caption, const QString& message);
    db::Connection& m_db;
    Ask& m_ask;
    session::Operator m_operator;
};

} // namespace his::receipts
