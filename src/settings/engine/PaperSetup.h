#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>
#include <optional>

// The operator's report paper, the overprint papers of every workstation and the operator's
// printers: what the three setup dialogs save and put into effect at once.
namespace his::settings {

// A number in its shortest written form (210, 290.7).
QString ShortestNumber(double v);

// The report paper list: "自定义纸张", "A4", "B4", "默认纸张大小".
const QStringList& PaperNames();
struct PaperSize {
    QString width;
    QString height;
};
// The size a paper of the list gives; nothing for the custom paper (index 0).
std::optional<PaperSize> PaperOf(int index);

struct PaperOutcome {
    bool saved = false;
    QString text;            // a refusal of the window's own (caption "提示")
    QString control;         // the edit to focus for it
    QString userMessage;     // the procedure's refusal ("操作失败")
    QString systemMessage;
};

// The operator's list paper through SP_SF_PAGE00_SETUP0; in effect once committed. Width and
// height must be numbers (a later list print converts them).
PaperOutcome SaveReportPaper(db::Connection& db, qint64 operatorId, const QString& width, const QString& height,
                             bool landscape);

// The overprint sizes as stored now (each replaces its process-wide value when a row exists).
struct OverprintSizes {
    double invoiceWidth = 0, invoiceHeight = 0, slipWidth = 0, slipHeight = 0;
};
OverprintSizes LoadOverprintSizes(db::Connection& db);
// The four texts checked (present, then numbers), stored through SP_SF_FPPAGE_SETUP0 and, once
// committed, put into effect, the slip's sizes too.
PaperOutcome SaveOverprintSizes(db::Connection& db, const QString& invoiceWidth, const QString& invoiceHeight,
                                const QString& slipWidth, const QString& slipHeight);

// The printers as the printer dialog saves them.
struct PrinterChoice {
    QString other;
    QString regSlip;
    bool regSlipOn = false;
    QString invoice;
    bool invoiceOn = false;
    QString insurance;
};
// All four rows of the operator replaced in one save; the process-wide printer names follow the
// dialog's lists only once it is committed, so a failed save changes nothing. Throws DbError.
void SavePrinters(db::Connection& db, qint64 operatorId, const PrinterChoice& p);

} // namespace his::settings
