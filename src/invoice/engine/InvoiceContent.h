#pragma once

#include "SettlementEnding.h"
#include "platform/core/Ask.h"
#include "platform/core/Money.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace his::db {
class Connection;
}

namespace his::invoice {

// Which of the eight standard invoice layouts is filled: standard or alternative form, old or new
// paper, full preview form or overprint (print) form.
struct InvoiceLayout {
    bool alternative = false;
    bool newFormat = false;
    bool preview = true;

    bool standard() const { return !alternative; }
    // "SOV", "ANP", ...
    QString code() const;
    static InvoiceLayout fromCode(const QString& code);
    bool operator==(const InvoiceLayout&) const = default;
};

// One printed item line.
struct InvoiceItem {
    QString name;
    QString amount;   // "0.00"
};

// What a filled invoice shows: the label texts the rules wrote (labels not named keep the text
// their form gives them), the item lines in print order (the form spreads them over pages of
// `slotsPerPage`), and the page.
struct InvoiceSheet {
    InvoiceLayout layout;
    QMap<QString, QString> labels;
    std::vector<InvoiceItem> items;
    int slotsPerPage = 12;
    bool invoiceNoAbovePage = false;   // qrlbFPH moved off the paper (insurance number shown)
    bool visitTimeShown = false;       // QRLjzsj00 enabled
    bool auditMark = false;            // 稽/核/联 down the side
    QString settleKind;                // "1", "0" or empty: kept for the preview window
    QString title;                     // replaces the form's title when not empty (certificate)
    double widthMm = 0;
    double lengthMm = 0;
    double topMm = 0;
    double leftMm = 0;
    qint64 invoiceNo = 0;
    qint64 settlementNo = 0;
    Money total;
    // Pharmacy queue rows to mark once the invoice has really printed.
    QStringList queueRows;

    QString text(const QString& label) const { return labels.value(label); }
};

// Amount parts of an invoice (kinds "1", "2": invoice number) or a settlement ("3", "4", "5").
Money GetInvoiceShareAmount(db::Connection& db, const QString& kind, qint64 number);
// The text of one insurance fund line of a settlement (SF_SF_YBFPJE).
QString GetInsuranceInvoiceAmount(db::Connection& db, const QString& kind, qint64 settlementNo);
// Marks the settlement's queue rows as printed, in its own short save after any open one.
void MarkPharmacyQueue(db::Connection& db, const QStringList& queueRows);

// The fill of one invoice's labels from its records, for each layout, the full copy on blank paper
// and the charge certificate. Questions and refusals go to the Ask; a refusal gives no sheet.
class InvoiceContent {
public:
    // The card-deposit line of a patient (the caller's look-up).
    using CardDepositLine = std::function<QString(qint64 patientId)>;

    InvoiceContent(db::Connection& db, Ask& ask, CardDepositLine cardDepositLine);

    // `ending`: how the settlement being printed ends, when its own print asks.
    std::optional<InvoiceSheet> fillInvoice(const InvoiceLayout& layout, const QString& serial,
                                            const QString& settleKind, qint64 invoiceNo,
                                            const SettlementEnding& ending = {});
    // Old or new form as the layout says (a preview form); nothing when no copy is due or wanted.
    std::optional<InvoiceSheet> fillFullCopy(bool alternative, bool newFormat, const QString& serial,
                                             const QString& settleKind, qint64 invoiceNo);
    std::optional<InvoiceSheet> fillCertificate(const QString& serial, qint64 settlementNo);
    // The template invoice: the old standard preview's content with the template's own rules; the
    // labels hold only the memos the template takes.
    std::optional<InvoiceSheet> fillTemplateInvoice(const QString& serial, qint64 invoiceNo,
                                                    const SettlementEnding& ending = {});

    // The memos a template invoice writes; those of `TemplateOptionalMemos` are matched by exact
    // name and written only when the template has them.
    static const QStringList& TemplateMemos();
    static const QStringList& TemplateOptionalMemos();

    // The page of a layout for a serial (margins shift for an audit copy on the new paper).
    static void setPage(InvoiceSheet& sheet, const QString& serial, bool shiftForAudit);

private:
    struct Record;
    enum class Kind { Invoice, FullCopy, Certificate, Template };
    std::optional<InvoiceSheet> fill(Kind kind, const InvoiceLayout& layout, const QString& serial,
                                     const QString& settleKind, qint64 invoiceNo, qint64 settlementNo,
                                     const SettlementEnding& ending);
    // The fill, step by step; a step answering false ends it with no sheet.
    struct FillRun;
    void blankLabels(FillRun& f);
    bool readRecord(FillRun& f);
    void queueLabels(FillRun& f);
    bool readPatient(FillRun& f);
    void headerLabels(FillRun& f);
    void amountLabels(FillRun& f);
    void insuredAmountLabels(FillRun& f, bool insuredId);
    bool cashLabels(FillRun& f);
    bool totalLabels(FillRun& f);
    void balanceLabels(FillRun& f);
    void settleKindLabels(FillRun& f);
    bool fillItems(InvoiceSheet& sheet, Kind kind, const Record& r, int patientFeeClass, const QString& regClassName);
    bool writeTotals(InvoiceSheet& sheet, Money capitalsAmount);

    db::Connection& m_db;
    Ask& m_ask;
    CardDepositLine m_cardDepositLine;
};

// The serial label's text by SF_FZFPDYPJXHLX: the serial, or the number ("N0: " + number for an
// audit copy).
QString SerialLabelText(const QString& serial, qint64 number);

// The serial of the invoice the reprint window lists as current, while that window is the active
// one (nothing otherwise): the layouts print it as voided. Set by the window, cleared with it.
using ReprintedSerialSource = std::function<std::optional<QString>()>;
void SetReprintedSerialSource(ReprintedSerialSource source);
// "票据号" + serial + "已作废" with MZSF_SFTSDYZSFP "Y" and a current row whose serial is not "0".
QString VoidedInvoiceNote();
// Settle kind "1" deposit, "0" cash; anything else neither.
QString SettleKindLine(const QString& settleKind);

} // namespace his::invoice
