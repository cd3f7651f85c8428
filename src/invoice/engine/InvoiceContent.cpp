/*
 * Builds the sheet of one invoice, full copy, settlement certificate or template invoice: page
 * size, labels by name and item lines. The four public fill methods choose a kind and a layout and
 * end in fill, which hands one FillRun through fixed steps from the blank labels to the items.
 * Later steps read and overwrite labels that earlier ones set, so the order of the steps is part
 * of the result. A step that returns false ends the run and no sheet comes back. Which labels
 * exist depends on the three-letter layout code, on charge parameters and on the hospital's id.
 */
#include "InvoiceContent.h"

#include "common/engine/MoneyConversions.h"
#include "common/engine/Lookups.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"

#include <QDateTime>
#include <stdexcept>

namespace his::invoice {

namespace {


QString fmt(Money m) { return m.rounded(2).toString(2); }

// The amount written with the money unit's format and read back.
Money roundTo(Money m, const QString& unitFormat) { return m.rounded(unitFormat.trimmed() == u"0.0" ? 1 : 2); }

// The amount written with the money unit's format.
QString fmtUnit(Money m, const QString& unitFormat)
{
    // The format "0.0" means one decimal; any other text, an empty one included, means two.
    // roundTo follows the same rule, so text and amount agree.
    const int places = unitFormat.trimmed() == u"0.0" ? 1 : 2;
    return m.rounded(places).toString(places);
}

// The longest start of a text that fits in a number of GBK bytes.
QString gbkLeft(const QString& text, int bytes)
{
    // Adds one character at a time and stops before the limit is passed, so a two-byte character
    // is not cut in half. Sixteen bytes hold eight Chinese characters or sixteen Latin ones.
    QString out;
    for (const QChar c : text) {
        if (text::gbkLength(out + c) > bytes)
            break;
        out += c;
    }
    return out;
}

// Expects yyyyMMdd: 20240315 becomes 2024.03.15. An empty date leaves the two dots alone.
QString dotted(const QString& ymd)
{
    return ymd.left(4) + u'.' + ymd.mid(4, 2) + u'.' + ymd.mid(6, 2);
}

// The marker inside the serial text is the sole sign of an audit copy, and page shift, audit marks
// and the choice of balance hang on it.
bool isAudit(const QString& serial) { return serial.contains(u"NO:"); }

// The deposit balance as the settlement left it (an audit copy prints that one).
QString balanceAtSettlement(db::Connection& db, qint64 settlementNo)
{
    db::StoredProc f(db, QStringLiteral("SF_SF_GETJZSBRYE"));
    f.set(QStringLiteral("AD_JZDH00"), settlementNo);
    f.execProc();
    return f.money(QStringLiteral("RESULT")).rounded(2).toString(2);
}

// The patient's deposit balance now, with its fen.
QString currentBalanceOnPaper(const QString& patientId)
{
    // A balance that does not parse as an amount is passed on as it came, so whatever the lookup
    // returned is what prints.
    const QString balance = common::GetAccountBalance(patientId);
    const auto m = Money::parse(balance.trimmed());
    return m ? m->rounded(2).toString(2) : balance;
}

const char* const InvoiceSql = "SELECT * FROM VW_SF_FP0000 WHERE PJH000 = :pjh";

} // namespace

// The letters stand for standard or alternative (S, A), new or old format (N, O) and preview or
// print (V, P). The fill steps compare these codes as text, so SNV is the standard new preview and
// AOP the alternative old print.
QString InvoiceLayout::code() const
{
    return QString(alternative ? u'A' : u'S') + QChar(newFormat ? u'N' : u'O') + QChar(preview ? u'V' : u'P');
}

InvoiceLayout InvoiceLayout::fromCode(const QString& code)
{
    // Padding to three characters makes the three reads valid for a short code. A letter that is
    // not A, N or V counts as the other choice, so an empty code gives the same layout as SOP.
    const QString c = code.leftJustified(3);
    return {c.at(0) == u'A', c.at(1) == u'N', c.at(2) == u'V'};
}

namespace {
// Holds the callback in a function-local static, so it exists from the first use and starts out
// empty; VoidedInvoiceNote tests for that.
ReprintedSerialSource& reprintedSerialSource()
{
    static ReprintedSerialSource source;
    return source;
}
} // namespace

void SetReprintedSerialSource(ReprintedSerialSource source) { reprintedSerialSource() = std::move(source); }

// The note needs the paper-invoice setting on Y and a registered source. The source may answer
// with nothing or with 0, and both mean that no earlier invoice was voided.
QString VoidedInvoiceNote()
{
    if (session::chargeParameters.invoicePaper.askPrintPaperInvoice.trimmed() != u"Y" || !reprintedSerialSource())
        return {};
    const std::optional<QString> serial = reprintedSerialSource()();
    if (!serial || serial->trimmed() == u"0")
        return {};
    return S("票据号") + *serial + S("已作废");
}

// With the setting at 1 the label shows the invoice or settlement number instead of the serial.
// The serial is still consulted to give audit copies their prefix.
QString SerialLabelText(const QString& serial, qint64 number)
{
    if (session::chargeParameters.invoice.fzfpdypjxhlx != u"1")
        return serial;
    return isAudit(serial) ? S("N0: ") + QString::number(number) : QString::number(number);
}

// Kind 1 is a settlement from the deposit and 0 one in cash; any other kind gives an empty line.
QString SettleKindLine(const QString& settleKind)
{
    if (settleKind == u"1")
        return S("预交金结算");
    if (settleKind == u"0")
        return S("现金结算");
    return {};
}

// The first character of kind picks both the amount and what number means: 1 and 2 read an
// invoice's lines, 3, 4 and 5 a settlement's. Lines of 100.00 at ratio 0.2 give 20 as the
// self-paid share (1, 3), 80 as the billed share (2, 4) and 100 as the whole (5). An unknown or
// empty kind gives zero.
Money GetInvoiceShareAmount(db::Connection& db, const QString& kind, qint64 number)
{
    const QChar k = kind.isEmpty() ? QChar() : kind.at(0);
    if (k == u'1' || k == u'2') {
        const db::Row r = db.query(S("SELECT COALESCE(SUM(XMJE00 * ZFBL00), 0) AS ZFJE00, "
                                     "COALESCE(SUM(XMJE00 * (1 - ZFBL00)), 0) AS JZJE00 FROM SF_PJSYMX WHERE PJH000 = :no"),
                                   {{S("no"), number}}).first();
        return (k == u'1' ? r.money(u"ZFJE00") : r.money(u"JZJE00")).rounded(2);
    }
    if (k == u'3' || k == u'4' || k == u'5') {
        const db::Row r = db.query(S("SELECT COALESCE(SUM(XMJE00 * ZFBL00), 0) AS ZFJE00, "
                                     "COALESCE(SUM(XMJE00 * (1 - ZFBL00)), 0) AS JZJE00, COALESCE(SUM(XMJE00), 0) AS HJJE00 "
                                     "FROM SF_JZMX00 WHERE JZDH00 = :no"),
                                   {{S("no"), number}}).first();
        return (k == u'3' ? r.money(u"ZFJE00") : k == u'4' ? r.money(u"JZJE00") : r.money(u"HJJE00")).rounded(2);
    }
    return {};
}

QString GetInsuranceInvoiceAmount(db::Connection& db, const QString& kind, qint64 settlementNo)
{
    db::StoredProc f(db, S("SF_SF_YBFPJE"));
    f.set(S("AD_JZDH00"), settlementNo);
    f.set(S("AS_LX0000"), kind);
    f.execProc();
    return f.str(S("XSNR00"));
}

// Registers the update to run after the save instead of running it at once. The row list is
// captured by value because the work runs when the caller's list may be gone.
void MarkPharmacyQueue(db::Connection& db, const QStringList& queueRows)
{
    if (queueRows.isEmpty())
        return;
    db.afterSave(S("pharmacy queue mark"), [queueRows](db::Connection& c) {
        // The condition on PHBZ00 changes just the rows still at 0, so a row that has moved on in
        // the meantime keeps its state.
        for (const QString& row : queueRows)
            c.exec(S("UPDATE YF_CFDL00 SET PHBZ00 = '3' WHERE PHBZ00 = '0' AND DLXH00 = :dl"),
                   {{S("dl"), row.toLongLong()}});
    });
}

// The invoice's view row with the two ids that nearly all steps need. Amounts read through money()
// are already rounded to two decimals, so a test for zero refers to the printed value.
struct InvoiceContent::Record {
    db::Row row;
    qint64 settlementNo = 0;
    qint64 patientId = 0;
    QString str(const char* column) const { return row.str(QString::fromLatin1(column)); }
    Money money(const char* column) const { return row.money(QString::fromLatin1(column)).rounded(2); }
};

InvoiceContent::InvoiceContent(db::Connection& db, Ask& ask, CardDepositLine cardDepositLine)
    : m_db(db), m_ask(ask), m_cardDepositLine(std::move(cardDepositLine))
{
}

// New and old paper have their own width and length but share the margins. The shift moves an
// audit copy 6 mm to the left when the margin is larger than that: 10 becomes 4, while 6 stays 6,
// so the result stays above zero.
void InvoiceContent::setPage(InvoiceSheet& sheet, const QString& serial, bool shiftForAudit)
{
    const bool n = sheet.layout.newFormat;
    sheet.widthMm = n ? session::chargeParameters.invoicePaper.paramNewfpwidth : session::chargeParameters.invoicePaper.invoicePageWidth;
    sheet.lengthMm = n ? session::chargeParameters.invoicePaper.paramNewfpheigh : session::chargeParameters.invoicePaper.invoicePageHeight;
    sheet.topMm = session::chargeParameters.invoicePaper.invoiceTopMargin;
    sheet.leftMm = session::chargeParameters.invoicePaper.invoiceLeftMargin;
    if (n && shiftForAudit && isAudit(serial) && sheet.leftMm > 6)
        sheet.leftMm -= 6;
}

std::optional<InvoiceSheet> InvoiceContent::fillInvoice(const InvoiceLayout& layout, const QString& serial,
                                                        const QString& settleKind, qint64 invoiceNo,
                                                        const SettlementEnding& ending)
{
    return fill(Kind::Invoice, layout, serial, settleKind, invoiceNo, 0, ending);
}

// A full copy is a preview of the whole settlement. It is refused without a message unless the
// form setting is 0 or 1, and also when printing of whole invoices is set to N.
std::optional<InvoiceSheet> InvoiceContent::fillFullCopy(bool alternative, bool newFormat, const QString& serial,
                                                         const QString& settleKind, qint64 invoiceNo)
{
    const QString form = session::chargeParameters.invoice.fpgs00.trimmed();
    if (form != u"0" && form != u"1")
        return std::nullopt;
    if (session::chargeParameters.invoice.dyqbfp == u"N")
        return std::nullopt;
    return fill(Kind::FullCopy, {alternative, newFormat, true}, serial, settleKind, invoiceNo, 0, {});
}

// The invoice number is passed as 0 because the certificate is asked for by settlement;
// blankLabels looks the invoice up. The fixed layout has the code SNV, so conditions on that code
// hold for certificates too.
std::optional<InvoiceSheet> InvoiceContent::fillCertificate(const QString& serial, qint64 settlementNo)
{
    return fill(Kind::Certificate, {false, true, true}, serial, {}, 0, settlementNo, {});
}

// Runs the common fill with the old standard preview, code SOV, and afterwards removes the labels
// that the template has no memo for.
std::optional<InvoiceSheet> InvoiceContent::fillTemplateInvoice(const QString& serial, qint64 invoiceNo,
                                                                const SettlementEnding& ending)
{
    std::optional<InvoiceSheet> sheet = fill(Kind::Template, {false, false, true}, serial, {}, invoiceNo, 0, ending);
    if (!sheet)
        return sheet;
    const QStringList& memos = TemplateMemos();
    const QStringList& optional = TemplateOptionalMemos();
    // erase returns the entry after the removed one, so the iterator is advanced by hand just when
    // the label is kept.
    for (auto it = sheet->labels.begin(); it != sheet->labels.end();) {
        if (memos.contains(it.key()) || optional.contains(it.key()))
            ++it;
        else
            it = sheet->labels.erase(it);
    }
    return sheet;
}

// These names must match the memos in the template and the label names used in the fill steps; a
// label missing from both lists is dropped from the template's sheet.
const QStringList& InvoiceContent::TemplateMemos()
{
    static const QStringList memos = {
        S("qrlbFPXH00"), S("qrlbGRZH"),   S("qrlbTCZF"),   S("qrlbGRZF"),   S("QRLabel25"), S("QRFYCK00"),
        S("qrlbickje"),  S("qrlbTSBZ00"), S("qrlbBD"),     S("qrlbName"),   S("qrlbGHH"),   S("qrlbFPH"),
        S("qrlbSBTCJJ"), S("qrlbSBZFE0"), S("qrlbBJZFE0"), S("qrlbYBZHYE"), S("qrlbXJJE"),  S("qrlbHJDXJE"),
        S("qrlbHJJE"),   S("qrlbSFY"),    S("QRLjzsj00"),  S("qrlbZHYE00"), S("QRLBRFB"),   S("qrlbFYRQ00"),
        S("qrlbJECSTS"), S("qrlbYHJE00"),
    };
    return memos;
}

// Kept apart from the main list so that a caller can treat these memos as ones a template may
// lack.
const QStringList& InvoiceContent::TemplateOptionalMemos()
{
    static const QStringList memos = {S("MemoCZRQ00"), S("MemoCZYXM0"), S("qrlbYear"), S("qrlbY"), S("qrlbR")};
    return memos;
}

// One invoice fill's working values, handed from step to step.
struct InvoiceContent::FillRun {
    // Derives the kind flags and the layout code once, so the steps test short booleans. The
    // member order matters: code and the flags are initialised from the layout argument, not from
    // the sheet, which is filled in the body.
    FillRun(Kind k, const InvoiceLayout& layout, const QString& serialText, const QString& kindOfSettlement, qint64 invoice,
            qint64 certificateSettlement, const SettlementEnding& settlementEnding)
        : kind(k), invoice(k == Kind::Invoice), certificate(k == Kind::Certificate), fullCopy(k == Kind::FullCopy),
          tmpl(k == Kind::Template), std_(layout.standard()), preview(layout.preview), print(!layout.preview),
          code(layout.code()), audit(isAudit(serialText)), serial(serialText), settleKind(kindOfSettlement),
          invoiceNo(invoice), certSettlementNo(certificateSettlement), ending(settlementEnding)
    {
        sheet.layout = layout;
        // A page of the full copy holds ten item lines, the other kinds twelve.
        sheet.slotsPerPage = fullCopy ? 10 : 12;
    }
    // Setting a label again replaces its text, and the steps use this to refine defaults set
    // earlier.
    void set(const char* label, const QString& text) { sheet.labels[QString::fromLatin1(label)] = text; }
    // A label that was not set reads as an empty text, so steps can test or copy labels without
    // checking whether they exist.
    QString get(const char* label) const { return sheet.labels.value(QString::fromLatin1(label)); }

    const Kind kind;
    const bool invoice, certificate, fullCopy, tmpl, std_, preview, print;
    const QString code;
    const bool audit;
    const QString serial, settleKind;
    // Not const like its neighbours, because a certificate learns its invoice number in the first
    // step.
    qint64 invoiceNo;
    const qint64 certSettlementNo;
    // A reference to the caller's object, valid since the run lives no longer than the call to
    // fill.
    const SettlementEnding& ending;
    InvoiceSheet sheet;

    // The invoice record and what the steps read of it.
    std::optional<Record> r;
    // fphText is the number printed on the sheet: the settlement's for a certificate, the
    // invoice's otherwise.
    QString fphText, pid;
    bool zeroTotal = false;
    Money invoiceTotal;
    // The patient.
    QString unitName, feeClassName, insClassName, regClassName;
    // Stays 0 when the patient query finds no row, and 0 matches none of the class tests below.
    int patientFeeClass = 0;
    // The amounts.
    Money reduction, total, capitalsAmount;
    // Set when the capitals are written from the self-paid amount; totalLabels then makes the
    // figure beside them match.
    bool capitalsFromSelfPay = false;
};

// The order is fixed by what the steps hand on. blankLabels finds a certificate's invoice before
// readRecord loads it; readPatient supplies the insurance id and fee class that amountLabels
// judges by; cashLabels copies the self-paid label; balanceLabels adds to the number set by
// headerLabels; settleKindLabels clears balances again for cash. The operator may be asked or told
// something on the way, and a false ends the run.
std::optional<InvoiceSheet> InvoiceContent::fill(Kind kind, const InvoiceLayout& layout, const QString& serial,
                                                 const QString& settleKind, qint64 invoiceNo, qint64 certSettlementNo,
                                                 const SettlementEnding& ending)
{
    FillRun f(kind, layout, serial, settleKind, invoiceNo, certSettlementNo, ending);
    setPage(f.sheet, serial, f.invoice);
    blankLabels(f);
    if (!readRecord(f))
        return std::nullopt;
    queueLabels(f);
    if (!readPatient(f))
        return std::nullopt;
    headerLabels(f);
    amountLabels(f);
    if (!cashLabels(f) || !totalLabels(f))
        return std::nullopt;
    balanceLabels(f);
    settleKindLabels(f);
    if (!fillItems(f.sheet, kind, *f.r, f.patientFeeClass, f.regClassName))
        return std::nullopt;
    return f.sheet;
}

// The certificate's title and the labels every layout starts blank or at zero.
void InvoiceContent::blankLabels(FillRun& f)
{
    using namespace session;
    const InvoiceLayout& layout = f.sheet.layout;
    if (f.certificate) {
        const db::ResultSet first = m_db.query(S("SELECT PJH000 FROM VW_SF_FP0000 WHERE JZDH00 = :jz ORDER BY PJH000"),
                                               {{S("jz"), f.certSettlementNo}});
        // A settlement can have several invoices, and the lowest number supplies the heading. With
        // none the number becomes 0, and readRecord then finds no record and throws.
        f.invoiceNo = first.empty() ? 0 : first.first().integer(u"PJH000");
        f.sheet.title = parameterValue(S("SF_FPZMBTMC"), S("门诊收费证明"));
        f.set("QR_FPDYXS", {});
    }
    f.sheet.invoiceNo = f.invoiceNo;

    for (const char* l : {"qrlbYBZHYE", "qrlbFYRQ00", "qrlbBD"})
        f.set(l, {});
    for (const char* l : {"qrlbGRZH", "qrlbTCZF", "qrlbGRZF"})
        f.set(l, S("0.00"));
    // Blanks the labels of the standard layouts. A label set to an empty text is present in the
    // sheet, which differs from one that was not set at all.
    if (f.std_) {
        f.set("qrlbGWYBZ", {});
        f.set("QRLDYRQ", {});
        if (!layout.newFormat) {
            f.set("QRFYCK00", {});
            f.set("QRFYCK01", {});
        }
        // SNP alone gets no blank special-disease label here; readPatient may still set it.
        if (f.code != u"SNP")
            f.set("qrlbTSBZ00", {});
    }
    if (f.print) {
        f.set("QRLabel14", {});
        if (!layout.newFormat)
            f.set("QRLjzsj00", {});
    }
    if (layout.newFormat) {
        // The invoicing card number appears on the alternative new layouts, while the standard
        // ones keep that place empty.
        if (f.std_) {
            f.set("qrlbKPKH", {});
            if (f.preview)
                f.set("QRLabel25", {});
        } else {
            f.set("qrlbKPKH", gInvoicingCardNo);
        }
        // The three characters that mark an audit copy are set just for invoices on the new format
        // whose serial carries the audit marker.
        if (f.invoice && f.audit) {
            f.sheet.auditMark = true;
            f.set("qrlbJI", S("稽"));
            f.set("qrlbHE", S("核"));
            f.set("qrlbLIAN", S("联"));
        }
    }
    if (f.preview)
        f.set("QRLabel29", gInvoicePeriod.trimmed().isEmpty() ? S(" ") : gInvoicePeriod);
    // The label that carries the note depends on the layout: QRLabel27 on a new preview, QRLabel25
    // on an old preview, QRLabel1 on the standard prints. The two alternative print layouts show
    // no note.
    if (!(f.code == u"AOP" || f.code == u"ANP"))
        f.set(layout.newFormat ? (f.preview ? "QRLabel27" : "QRLabel1") : (f.preview ? "QRLabel25" : "QRLabel1"), VoidedInvoiceNote());
}

// The invoice record; false when there is none or a zero invoice is not to be printed.
bool InvoiceContent::readRecord(FillRun& f)
{
    const db::ResultSet rec = m_db.query(S(InvoiceSql), {{S("pjh"), f.invoiceNo}});
    // A missing record is treated by kind: a certificate throws, a full copy ends silently, and
    // the other kinds tell the operator.
    if (rec.empty()) {
        if (f.certificate)
            throw std::runtime_error("no invoice of the settlement");
        if (!f.fullCopy)
            m_ask.message(S("系统提示"), S("系统查找不到满足条件的发票信息!"), Icon::Question);
        return false;
    }
    f.r = Record{rec.first(), rec.first().integer(u"JZDH00"), rec.first().integer(u"BRID00")};
    const Record& r = *f.r;
    f.sheet.settlementNo = f.certificate ? f.certSettlementNo : r.settlementNo;
    f.fphText = f.certificate ? QString::number(f.certSettlementNo) : QString::number(f.invoiceNo);
    f.set("qrlbFPXH00", SerialLabelText(f.serial, f.certificate ? f.certSettlementNo : f.invoiceNo));
    // Comes after the general line so that a full copy shows the serial as given, whatever the
    // label setting says.
    if (f.fullCopy)
        f.set("qrlbFPXH00", f.serial);
    // Judged on the invoice's own total even for a certificate; the questions about printing a
    // zero invoice use it.
    f.zeroTotal = r.money("BRZJE0").isZero();
    // An invoice totals its own items; a certificate stands for the whole settlement.
    f.invoiceTotal = f.certificate
        ? m_db.queryValue(S("SELECT COALESCE(BRZJE0, 0) FROM SF_JZB000 WHERE JZDH00 = :jz"), {{S("jz"), f.certSettlementNo}})
              .toMoney()
              .rounded(2)
        : r.money("BRZJE0");
    // Just the invoice and the template ask here. The full copy asks the same in readPatient,
    // after its own question, and the certificate does not ask.
    if ((f.invoice || f.tmpl) && f.zeroTotal && !m_ask.yes(S("系统提示"), S("发票的合计金额为零,是否打印该发票?")))
        return false;
    // The callback is optional; without it the label is present and blank.
    f.set("qrlbickje", m_cardDepositLine ? m_cardDepositLine(r.patientId) : QString());
    f.pid = QString::number(r.patientId);
    return true;
}

// Pharmacy queue; the rows are marked only once the invoice has printed.
void InvoiceContent::queueLabels(FillRun& f)
{
    // Limited to the old standard layouts and to the setting. The template uses the old standard
    // preview, so it takes part as well.
    if (!((f.invoice || f.tmpl) && (f.code == u"SOV" || f.code == u"SOP") && session::chargeParameters.invoicePaper.paramMzfpsfxsqyxx == u"Y"))
        return;
    db::StoredProc q(m_db, S("SF_SF_FPXSPDXH"));
    q.set(S("AD_JZDH00"), f.r->settlementNo);
    q.execProc();
    f.set("QRFYCK00", q.str(S("PDXLMC")));
    // Goes from the settlement's bills to their prescriptions and on to the queue entries. The ids
    // are merely collected on the sheet; MarkPharmacyQueue takes such a list and later changes
    // those still at 0.
    const db::ResultSet rows = m_db.query(
        S("SELECT C.DLXH00 FROM SF_BRFY00 A, YF_MZCF00 B, YF_CFDL00 C WHERE A.DJH000 = B.DJH000 "
          "AND B.CFLSH0 = C.CFLSH0 AND C.PHBZ00 IN ('0', '2', '3') AND A.JZDH00 = :jz"),
        {{S("jz"), f.r->settlementNo}});
    for (const db::Row& row : rows)
        f.sheet.queueRows << row.str(u"DLXH00");
}

// The patient's unit, classes and registration class; false when the patient gets no invoice here.
bool InvoiceContent::readPatient(FillRun& f)
{
    using namespace session;
    const Record& r = *f.r;
    if (f.std_) {
        f.unitName = m_db.queryValue(S("SELECT B.DWMC00 FROM BM_BRXXB0 A, BM_TYDWB0 B WHERE A.TYDWID = B.DWID00 "
                                       "AND A.BRID00 = :brid"), {{S("brid"), r.patientId}}).toString();
        const QString disease = m_db.queryValue(S("SELECT MC0000 FROM BM_TSBZB0 WHERE BH0000 = :bh"),
                                                {{S("bh"), r.str("TSBZBH").trimmed()}}).toString();
        if (!disease.isEmpty() && chargeParameters.invoice.mzfpsfxstsbz == u"Y")
            f.set("qrlbTSBZ00", S("特殊病种:") + disease);
        // The template invoice reads the patient without the insurance-category join.
        const bool withInsClass = f.invoice;
        // These are inner joins, so a patient without a matching fee or insurance class returns no
        // row. The insurance id then stays blank and the fee class 0, and amountLabels judges from
        // that.
        const db::ResultSet p = withInsClass
            ? m_db.query(S("SELECT A.YBID00, A.FBBH00, B.FBMC00, C.YBMC00 FROM BM_BRXXB0 A, BM_BRFBB0 B, IC_YBBRLB C "
                           "WHERE A.FBBH00 = C.FBBH00 AND A.YBLB00 = C.YBLB00 AND A.FBBH00 = B.FBBH00 AND A.BRID00 = :brid"),
                         {{S("brid"), r.patientId}})
            : m_db.query(S("SELECT A.YBID00, A.FBBH00, B.FBMC00 FROM BM_BRXXB0 A, BM_BRFBB0 B "
                           "WHERE A.FBBH00 = B.FBBH00 AND A.BRID00 = :brid"),
                         {{S("brid"), r.patientId}});
        if (!p.empty()) {
            f.set("qrlbBD", p.first().str(u"YBID00"));
            f.patientFeeClass = int(p.first().integer(u"FBBH00"));
            f.feeClassName = p.first().str(u"FBMC00");
            if (withInsClass)
                f.insClassName = p.first().str(u"YBMC00");
        }
        // Needed by fillItems, which recognises a check-up by the name of the registration class.
        f.regClassName = m_db.queryValue(S("SELECT B.LBMC00 FROM SF_BRXXB0 A, BM_GHLBB0 B WHERE A.GHLB00 = B.LBBH00 "
                                           "AND A.GHID00 = :ghid AND A.BRID00 = :brid"),
                                         {{S("ghid"), r.row.integer(u"MZID00")}, {S("brid"), r.patientId}})
                             .toString();
    } else {
        // The alternative layouts print no class names, so the insurance id and the fee class are
        // enough.
        const db::ResultSet p = m_db.query(S("SELECT YBID00, FBBH00 FROM BM_BRXXB0 WHERE BRID00 = :brid"),
                                           {{S("brid"), r.patientId}});
        if (!p.empty()) {
            f.set("qrlbBD", p.first().str(u"YBID00"));
            f.patientFeeClass = int(p.first().integer(u"FBBH00"));
        }
    }
    // Fee classes 1 and 3 get no full copy, and the operator is not told; the test precedes the
    // questions so that none is asked in vain.
    if (f.fullCopy && (f.patientFeeClass == 1 || f.patientFeeClass == 3))
        return false;

    // Medical-aid patients get no invoice at that site.
    if (f.std_ && gHospitalId == u"970263" && f.patientFeeClass == 22) {
        // A full copy ends silently for these patients too, in line with its other refusals.
        if (!f.fullCopy)
            m_ask.message(S("系统提示"), S("医疗救助病人不打印发票!"), Icon::Question);
        return false;
    }
    if (f.fullCopy) {
        // The operator first agrees to the copy itself and is then asked about a zero total;
        // either refusal ends the run.
        if (!m_ask.yes(S("系统提示"), S("是否要打印该病人的全部发票(用空白纸)")))
            return false;
        if (f.zeroTotal && !m_ask.yes(S("系统提示"), S("发票的合计金额为零,是否打印该发票?")))
            return false;
    }
    return true;
}

// Name, numbers and dates.
void InvoiceContent::headerLabels(FillRun& f)
{
    using namespace session;
    const Record& r = *f.r;
    f.set("qrlbName", r.str("BRXM00"));
    // Gives the form record(visit), for example 1234(5678). balanceLabels may append a cash mark
    // to it and, for a long name, move it behind the name.
    f.set("qrlbGHH", r.str("BRBLH0").trimmed() + u'(' + r.str("GHH000").trimmed() + u')');
    f.set("qrlbFPH", f.fphText);
    if (f.std_ && !f.certificate && !f.tmpl) {
        const db::ResultSet ins = m_db.query(
            S("SELECT A.YBDJH0, C.YBKH00 FROM SF_PJSYQK B, SF_JZB000 A, BM_BRXXB0 C WHERE A.BRID00 = C.BRID00 "
              "AND B.FZPJH0 = A.PJH000 AND B.PJH000 = :pjh"),
            {{S("pjh"), f.invoiceNo}});
        // The registration number replaces or joins the invoice number just for a patient with an
        // insurance card; an empty card number and 0 both count as none.
        const QString card = ins.empty() ? QString() : ins.first().str(u"YBKH00").trimmed();
        if (!card.isEmpty() && card != u"0" && parameterValue(S("SF_FPDYYBDJH"), S("N")) == u"Y") {
            // The preview has a label of its own for the number and asks for the invoice number
            // above the page. The print has one place, so the registration number overwrites the
            // invoice number there.
            if (f.preview) {
                f.set("qrlbYBDJH", ins.first().str(u"YBDJH0"));
                f.sheet.invoiceNoAbovePage = true;
            } else {
                f.set("qrlbFPH", ins.first().str(u"YBDJH0"));
            }
        }
    }
    // The settlement date is taken as yyyyMMdd and cut by position.
    const QString ymd = r.str("JZRQ00");
    f.set("qrlbYear", ymd.left(4));
    f.set("qrlbY", ymd.mid(4, 2));
    f.set("qrlbR", ymd.mid(6, 2));
    if (f.tmpl) {
        f.set("MemoCZRQ00", ymd.left(4) + S("年") + ymd.mid(4, 2) + S("月") + ymd.mid(6, 2) + S("日"));
        f.set("MemoCZYXM0", gOperatorName);
    }
}

// The amount parts, the total and the amount written in capitals.
void InvoiceContent::amountLabels(FillRun& f)
{
    using namespace session;
    const Record& r = *f.r;
    f.set("qrlbXJJE", {});
    f.set("qrlbZZJE", {});
    // A default for all cases; the branches below overwrite it when another source for the
    // self-paid share applies.
    f.set("qrlbGRZF", fmt(r.money("ZFJE00")));
    f.reduction = r.money("GFJE00");
    // total is a reference to the run's field. insuredAmountLabels changes f.total, and the lines
    // after that call see the new value through this name.
    const Money& reduction = f.reduction;
    Money& total = f.total;
    if (f.fullCopy) {
        if (!reduction.isZero())
            f.set("qrlbTCZF", fmt(reduction) + S("(减免)"));
        total = roundTo(GetInvoiceShareAmount(m_db, S("5"), r.settlementNo), chargeParameters.rounding.moneyRoundFormat);
        if (!r.money("JZJE00").isZero()) {
            f.set("QRLabel14", S("记         账:"));
            // With splitting on, one invoice is just a part of the settlement, so both shares are
            // summed over the settlement's lines. Otherwise the record's own amounts are taken.
            if (chargeParameters.invoicePaper.splitInvoices.trimmed() != u"Y") {
                f.set("qrlbGRZH", fmt(r.money("JZJE00")));
                f.set("qrlbGRZF", fmt(r.money("ZFJE00")));
            } else {
                f.set("qrlbGRZH", fmt(GetInvoiceShareAmount(m_db, S("4"), r.settlementNo)));
                f.set("qrlbGRZF", fmt(GetInvoiceShareAmount(m_db, S("3"), r.settlementNo)));
            }
        } else {
            f.set("QRLabel14", S("个人医疗帐户支付:"));
        }
        f.capitalsAmount = total;
    } else {
        // On the new standard layouts and the certificate the reduction takes the fund's place
        // just when a setting allows it; the others show it there whenever it is not zero.
        const bool newStd = f.code == u"SNV" || f.code == u"SNP" || f.certificate;
        if (!reduction.isZero() && (!newStd || chargeParameters.insurance.paramSfxybfsjmje == u"Y"))
            f.set("qrlbTCZF", fmt(reduction) + S("(减免)"));
        total = roundTo(f.invoiceTotal, chargeParameters.rounding.moneyRoundFormat);
        // An insurance id of 0 counts as none, like an empty one.
        const QString bd = f.get("qrlbBD").trimmed();
        const bool insuredId = !bd.isEmpty() && bd != u"0";
        // The template judges by the insurance id alone.
        const bool insured = insuredId || (!f.tmpl && r.str("FBBH00").trimmed() == u"3");
        // An uninsured patient has no funds to list, so the account place shows the amount put on
        // account, and the caption of a preview changes accordingly.
        if (!insured) {
            if (!r.money("JZJE00").isZero()) {
                if (f.preview)
                    f.set("QRLabel14", S("记         账:"));
                if (chargeParameters.invoicePaper.splitInvoices.trimmed() != u"Y") {
                    f.set("qrlbGRZH", fmt(r.money("JZJE00")));
                    f.set("qrlbGRZF", fmt(r.money("ZFJE00")));
                } else {
                    f.set("qrlbGRZH", fmt(GetInvoiceShareAmount(m_db, S("2"), f.invoiceNo)));
                    f.set("qrlbGRZF", fmt(GetInvoiceShareAmount(m_db, S("1"), f.invoiceNo)));
                }
            } else if (f.preview) {
                f.set("QRLabel14", S("个人医疗帐户支付:"));
            }
        } else {
            insuredAmountLabels(f, insuredId);
        }
        // Read after the insured branch, which may have replaced the total with the self-paid
        // amount.
        f.capitalsAmount = total;
        // For fee classes other than 1 and 3 the capitals state what the patient pays. With a
        // total of 100.00 and a self-paid label of 20.00, the capitals are written for 20.00. The
        // amount is read back from the label so that capitals and label cannot differ except by
        // rounding.
        if (f.patientFeeClass != 1 && f.patientFeeClass != 3 && chargeParameters.invoice.dyqbfp != u"N") {
            f.capitalsAmount = roundTo(common::SafeStrToMoney(f.get("qrlbGRZF")), chargeParameters.insurance.moneyRoundFormat);
            f.capitalsFromSelfPay = true;
        }
    }
    f.sheet.total = total;
}

// An insured patient's funds, account balance and total.
void InvoiceContent::insuredAmountLabels(FillRun& f, bool insuredId)
{
    using namespace session;
    const Record& r = *f.r;
    if (f.preview)
        f.set("QRLabel14", S("个人医疗帐户支付:"));
    Money personal = r.money("GRZHZF");
    // The second personal account is always added on the alternative layouts and on the standard
    // ones by a setting.
    if (!f.std_ || chargeParameters.insurance.paramGrzfsfbhsb == u"Y")
        personal = personal + r.money("SBGRZH");
    f.set("qrlbGRZH", fmt(personal));
    // The template reads the fund from the invoice record, while the other kinds ask the database
    // function by settlement.
    f.set("qrlbTCZF", f.tmpl ? fmt(r.money("TCJJZF")) : GetInsuranceInvoiceAmount(m_db, S("1"), r.settlementNo));
    f.set("qrlbGRZF", fmt(r.money("ZFJE00")));
    if (f.tmpl) {
        // A fund that paid nothing gets no label at all, so its caption does not appear beside a
        // zero.
        const auto fund = [&](const char* label, const char* caption, const char* column) {
            if (!r.money(column).isZero())
                f.set(label, S(caption) + fmt(r.money(column)) + S("元"));
        };
        fund("qrlbSBTCJJ", "商保基金支付:", "SBTCJJ");
        fund("qrlbSBZFE0", "商保基金:", "SBZFE0");
        fund("qrlbBJZFE0", "保健基金:", "BJZFE0");
    } else if (f.std_) {
        f.set("qrlbSBZFE0", {});
        f.set("qrlbBJZFE0", {});
        f.set("qrlbSBTCJJ", GetInsuranceInvoiceAmount(m_db, S("3"), r.settlementNo));
        f.set("qrlbGWYBZ", GetInsuranceInvoiceAmount(m_db, S("4"), r.settlementNo));
    } else {
        f.set("qrlbSBTCJJ", GetInsuranceInvoiceAmount(m_db, S("2"), r.settlementNo));
    }
    if (insuredId && chargeParameters.invoice.invoicePrintsInsAccountBalance) {
        // The balance reported at the end of the settlement comes first; the one stored in the
        // view is the fallback when no such value was handed over.
        const QString balance = fmt(f.ending.insAccountBalance.value_or(r.money("YBZHYE")));
        bool show = true;
        // On standard layouts the setting N shows the balance, Y shows it for patients whose card
        // number differs from their insurance id, and any other value hides it. The alternative
        // layouts skip this test.
        if (show && f.std_ && chargeParameters.invoice.xnhbrbxsybzhje != u"N") {
            show = false;
            if (chargeParameters.invoice.xnhbrbxsybzhje == u"Y") {
                const db::ResultSet p = m_db.query(S("SELECT YBKH00, YBID00 FROM BM_BRXXB0 WHERE BRID00 = :brid"),
                                                   {{S("brid"), r.patientId}});
                show = !p.empty() && p.first().str(u"YBKH00") != p.first().str(u"YBID00");
            }
        }
        if (show && !f.certificate)
            f.set("qrlbYBZHYE", S("医保账户余额:") + balance);
    }
    f.set("qrlbXJJE", {});
    f.set("qrlbZZJE", {});
    // Replaces the total computed in amountLabels, because insured patients have a rounding format
    // of their own.
    f.total = roundTo(f.invoiceTotal, chargeParameters.insurance.moneyRoundFormat);
    // On these previews and the certificate the total becomes the self-paid amount: an invoice of
    // 100.00 with 20.00 self-paid states 20.00. The template has the code SOV and keeps the full
    // total.
    if ((f.code == u"SNV" || f.code == u"ANV" || f.certificate) && f.patientFeeClass != 1 && f.patientFeeClass != 3
        && chargeParameters.invoice.dyqbfp != u"N")
        f.total = roundTo(r.money("ZFJE00"), chargeParameters.insurance.moneyRoundFormat);
}

// Print defaults, cash and transfer; false for a zero invoice over the paper.
bool InvoiceContent::cashLabels(FillRun& f)
{
    using namespace session;
    const Record& r = *f.r;
    // Printed forms show 0.00 in a blank amount place. This comes before the cash label is copied,
    // so that the copy receives the 0.00 as well.
    if (f.print)
        for (const char* l : {"qrlbGRZH", "qrlbTCZF", "qrlbGRZF", "qrlbXJJE", "qrlbZZJE"})
            if (f.get(l).trimmed().isEmpty())
                f.set(l, S("0.00"));

    // Cash is taken to be the self-paid amount unless one of the two site rules below knows
    // better.
    f.set("qrlbXJJE", f.get("qrlbGRZF"));
    // At this site fee class 99 shows the real cash and transfer payments, written with the
    // insurance money unit.
    if (f.std_ && !f.tmpl && gSiteHospitalId == u"970925" && f.patientFeeClass == 99) {
        f.set("qrlbXJJE", fmtUnit(r.money("XJFKJE"), chargeParameters.insurance.moneyRoundFormat));
        f.set("qrlbZZJE", fmtUnit(r.money("ZZFK00"), chargeParameters.insurance.moneyRoundFormat));
    }
    // Here the transferred part is added in brackets behind the self-paid amount, so one label
    // carries both.
    if (gHospitalId == u"970871" && !r.money("ZZFK00").isZero())
        f.set("qrlbXJJE", f.get("qrlbGRZF") + S("(转") + fmt(r.money("ZZFK00")) + u')');

    // A zero invoice is never printed over the paper.
    if (f.invoice && f.print && f.total.isZero()) {
        // This holds even if the operator agreed to a zero invoice earlier, as the earlier
        // question looks at the record's total and this test at the total after rounding and
        // replacement.
        m_ask.message(S("发票提示"), S("结账单号:") + QString::number(f.invoiceNo) + S("该发票的合计金额为零,系统自动不打印该发票"),
                      Icon::Question);
        return false;
    }
    return true;
}

// The totals, the cashier and the visit time; false when the capitals cannot be written.
bool InvoiceContent::totalLabels(FillRun& f)
{
    using namespace session;
    const Record& r = *f.r;
    // The template goes on without the capitals when they cannot be written.
    if (!writeTotals(f.sheet, f.capitalsAmount) && !f.tmpl)
        return false;
    // writeTotals has put the full total into this label. When the capitals stand for the
    // self-paid amount, the figure is changed to match them.
    if (!f.fullCopy && f.capitalsFromSelfPay)
        f.set("qrlbHJJE", f.get("qrlbGRZF"));
    // The reduction is appended after the figure is final, since the step above replaces the whole
    // text. It is skipped when the setting already shows the reduction in the fund's place.
    if (!f.fullCopy && f.std_ && chargeParameters.insurance.paramSfxybfsjmje != u"Y" && !f.reduction.isZero())
        f.set("qrlbHJJE", f.get("qrlbHJJE") + S("(减免:") + fmt(f.reduction) + u')');
    // An item discount is added behind whatever the label holds by now, so it can follow a
    // reduction already appended.
    if (!f.fullCopy && (f.code == u"SNV" || f.code == u"SNP" || f.certificate) && chargeParameters.feeDesk.useItemDiscounts == u"Y"
        && !r.money("JMJE00").isZero())
        f.set("qrlbHJJE", f.get("qrlbHJJE") + S("(减免:") + fmt(r.money("JMJE00")) + u')');

    // Cashier.
    QString cashier = f.std_ && gHospitalId == u"970218" ? r.str("XKH000") : r.str("CZYXM0");
    // The name is trimmed for print, while the preview keeps the stored text with its blanks.
    f.set("qrlbSFY", f.print ? cashier.trimmed() : cashier);

    // Visit time on the old layouts.
    if ((f.invoice || f.tmpl) && !f.sheet.layout.newFormat && chargeParameters.invoice.fpdyghrq == u"Y") {
        // The flag tells the sheet's user that the visit-time line is in use on this old layout.
        db::StoredProc v(m_db, S("sf_js_dyghrq"));
        v.set(S("AD_JZDH00"), r.settlementNo);
        v.execProc();
        f.set("QRLjzsj00", S("就诊时间:") + v.str(S("GHRQ00")));
        f.sheet.visitTimeShown = true;
    }
    return true;
}

// Account class and deposit balance, the public-medical site and long names.
void InvoiceContent::balanceLabels(FillRun& f)
{
    using namespace session;
    const Record& r = *f.r;
    // A printed invoice looks at the settlement's bills, the other cases at its payments. The
    // highest account class wins, so 0 comes out just when no row has a higher one, and no rows at
    // all count as 1.
    const db::Value classValue = f.print && f.invoice
        ? m_db.queryValue(S("SELECT COALESCE(MAX(JFLBID), 1) FROM SF_BRFY00 WHERE MZH000 = :mzh AND JZDH00 = :jz"),
                          {{S("mzh"), r.str("GHH000")}, {S("jz"), r.settlementNo}})
        : m_db.queryValue(S("SELECT COALESCE(MAX(JFLBID), 1) FROM SF_BRJFB0 WHERE JZDH00 = :jz"),
                          {{S("jz"), r.settlementNo}});
    // Class 0 is treated below as a cash settlement, and an absent value must not be mistaken for
    // it.
    const qint64 accountClass = classValue.isNull() ? 1 : classValue.toInt();
    if (f.fullCopy) {
        // A cash settlement gets a mark behind the visit number in place of a balance, unless a
        // setting asks for the balance anyway.
        if (accountClass == 0 && !chargeParameters.invoice.xjjssfdyzhye) {
            f.set("qrlbGHH", f.get("qrlbGHH").trimmed() + S("(现金结算)"));
        } else if (chargeParameters.invoice.mzfpsfdyyjjye == u"Y") {
            // The deposit line follows below, as for an invoice.
            const QString balance = f.audit ? balanceAtSettlement(m_db, r.settlementNo)
                                            : currentBalanceOnPaper(f.pid);
            f.set("qrlbZHYE00", S("预交金账户余额:") + balance);
        }
    } else if (accountClass == 0 && !chargeParameters.invoice.xjjssfdyzhye && f.patientFeeClass == 3) {
        f.set("qrlbGHH", f.get("qrlbGHH").trimmed() + S("(现)"));
    } else if (!f.certificate && chargeParameters.invoice.mzfpsfdyyjjye == u"Y") {
        // A card return printed after its refunds shows the emptied account, not what it held.
        if (f.ending.returnsCard && chargeParameters.invoicePaper.showDepositBalanceOnInvoice == u"N") {
            f.set("qrlbZHYE00", S("预交金账户余额:0.00元"));
        } else {
            // An audit copy repeats a past invoice and so shows the balance as the settlement left
            // it; a fresh one shows the present balance.
            const QString balance = f.audit ? balanceAtSettlement(m_db, r.settlementNo)
                                            : currentBalanceOnPaper(f.pid);
            f.set("qrlbZHYE00", S("预交金账户余额:") + balance + f.ending.balanceSuffix);
        }
    }

    // The public-medical site.
    if (f.std_ && !f.tmpl && gSiteHospitalId == u"970437" && f.patientFeeClass == 15) {
        // Overwrites the account caption with the patient's unit; the fixed text remains when no
        // unit is known. The cut at 16 bytes is eight Chinese characters.
        f.set("QRLabel14", S("财政厅公医办"));
        if (!f.unitName.trimmed().isEmpty())
            f.set("QRLabel14", gbkLeft(f.unitName, 16));
    }

    // Long names on the standard forms.
    if (f.std_ && !f.tmpl && text::gbkLength(f.get("qrlbName").trimmed()) > 30) {
        // A name above 30 bytes, fifteen Chinese characters, needs the neighbouring places. The
        // visit number is read before its label is blanked, so it moves along with any cash mark
        // appended above, and the serial label gives way too.
        f.set("qrlbName", f.get("qrlbName").trimmed() + S(" 门诊号:") + f.get("qrlbGHH"));
        f.set("qrlbGHH", {});
        f.set("qrlbFPXH00", {});
        if (f.preview)
            f.set("QRLabel4", {});
    }
}

// The settlement-kind lines, the fee and print dates and one site's deposit and discount lines.
void InvoiceContent::settleKindLabels(FillRun& f)
{
    using namespace session;
    const Record& r = *f.r;
    const QString& settleKind = f.settleKind;
    if (f.tmpl) {
        f.set("QRLBRFB", gSiteHospitalId == u"970437" ? S("方式:") + f.feeClassName : QString());
    } else if (f.std_ && !f.certificate) {
        // The setting combines two choices: Y prints the settlement kind, M the insurance class
        // and YM both.
        const QString mode = chargeParameters.invoice.fpdyxs;
        const bool kindLine = mode == u"Y" || mode == u"YM";
        f.set("QR_FPDYXS", kindLine ? SettleKindLine(settleKind) : QString());
        // The sheet learns the kind just when a line was printed for it, so an unknown kind leaves
        // the field at its default.
        if (kindLine && (settleKind == u"1" || settleKind == u"0"))
            f.sheet.settleKind = settleKind;
        if (!f.fullCopy)
            f.set("QRLBRFB", mode == u"YM" || mode == u"M" ? f.insClassName : QString());
        // Comes after the general rule so that this site's fee class replaces the insurance class.
        if ((f.code == u"SOP" || f.fullCopy) && gSiteHospitalId == u"970437")
            f.set("QRLBRFB", S("方式:") + f.feeClassName);
    } else if (f.code == u"AOP") {
        const bool kindLine = chargeParameters.invoice.fpdyxs == u"Y" || chargeParameters.invoice.fpdyxs == u"YM";
        f.set("QR_FPDYXS", kindLine ? SettleKindLine(settleKind) : QString());
    }

    // A cash settlement prints no balances.
    if (settleKind == u"0" && !f.certificate) {
        // Both labels were filled by earlier steps, so clearing them has to come after those. An
        // insurance balance and a deposit balance disappear alike.
        f.set("qrlbYBZHYE", {});
        f.set("qrlbZHYE00", {});
    }

    // Fee dates.
    if (!f.fullCopy) {
        // The template's prefixes end in a full-width colon.
        const QString colon = f.tmpl ? S("：") : S(":");
        // Y gives the first and last fee date, YN the first fee date and the settlement date. For
        // any other value the label keeps the blank text from the start.
        const QString dates = chargeParameters.invoice.fzfpsfdyfyqzrq.trimmed();
        if (dates == u"Y") {
            // An aggregate query returns one row even without bills, so first() has something to
            // read.
            const db::Row d = m_db.query(S("SELECT MIN(CZRQ00) AS QSRQ, MAX(CZRQ00) AS ZZRQ FROM SF_BRFY00 WHERE JZDH00 = :jz"),
                                         {{S("jz"), r.settlementNo}}).first();
            f.set("qrlbFYRQ00", S("费用日期") + colon + dotted(d.str(u"QSRQ")) + S("--") + dotted(d.str(u"ZZRQ")));
        } else if (dates == u"YN") {
            const QString first = m_db.queryValue(S("SELECT MIN(CZRQ00) FROM SF_BRFY00 WHERE JZDH00 = :jz"),
                                                  {{S("jz"), r.settlementNo}}).toString();
            const QString last = m_db.queryValue(S("SELECT JZRQ00 FROM SF_JZB000 WHERE JZDH00 = :jz"),
                                                 {{S("jz"), r.settlementNo}}).toString();
            f.set("qrlbFYRQ00", S("结算日期") + colon + dotted(first) + S("--") + dotted(last));
        }
    }

    // Print date.
    if (f.std_ && !f.fullCopy && !f.tmpl && chargeParameters.invoice.fpsfxsdyrq == u"Y") {
        // The time is taken from the workstation, not from the database, so a reprint shows its
        // own moment.
        const QDateTime now = QDateTime::currentDateTime();
        f.set("QRLDYRQ", S("打印日期:") + now.toString(S("yyyyMMdd")) + u' ' + now.toString(S("HH:mm:ss")));
    }

    // The deposit and discount lines of one site's template.
    if (f.tmpl && gSiteHospitalId == u"970641") {
        db::StoredProc excess(m_db, S("SF_SF_GETJZSYJECSJE"));
        excess.set(S("AD_JZDH00"), r.settlementNo);
        excess.execProc();
        f.set("qrlbJECSTS", excess.str(S("RESULT")));
        // Sums the settlement's discount lines and drops the sign, because the label states the
        // discount as a positive amount.
        const Money discount =
            m_db.queryValue(S("SELECT COALESCE(ABS(SUM(a.HJJE00)), 0) FROM SF_FYMX00 a, SF_BRFY00 b WHERE a.DJH000 = b.DJH000 "
                              "AND b.JZDH00 = :jz AND a.JMBZ00 = '2' AND a.CXBZ00 = 'Z'"),
                            {{S("jz"), r.settlementNo}})
                .toMoney();
        // The test is on the rounded value, so a sum that would print as 0.00 leaves the line out.
        if (!discount.rounded(2).isZero())
            f.set("qrlbYHJE00", S("优惠:") + fmt(discount) + S("元"));
    }
}

// Writes the capitals and the figure from two amounts: the capitals from capitalsAmount, which may
// be the self-paid share, and the figure from the sheet's total. totalLabels adjusts the figure
// afterwards if they stand for different things.
bool InvoiceContent::writeTotals(InvoiceSheet& sheet, Money capitalsAmount)
{
    const Money total = sheet.total;
    // The capitals are written for the size of the amount, and the sign becomes a refund mark. A
    // total of -50.00 prints the capitals of 50.00 followed by (退款), while the figure stays
    // -50.00.
    const Money magnitude = capitalsAmount < Money() ? -capitalsAmount : capitalsAmount;
    const std::optional<QString> capitals = common::MoneyToChinese(magnitude);
    // Nothing goes out with a blank amount.
    if (!capitals) {
        // An amount that the capitals cannot express stops here with a message and no label
        // written; the template alone carries on without them.
        m_ask.message(session::appTitle(), QString::fromUtf8(common::MoneyOverflowText), Icon::Critical);
        return false;
    }
    const bool refund = total < Money::fromUnits(-1);   // below -0.0001
    sheet.labels[QStringLiteral("qrlbHJDXJE")] = *capitals + (refund ? QStringLiteral("(退款)") : QString());
    sheet.labels[QStringLiteral("qrlbHJJE")] = fmt(total);
    return true;
}

bool InvoiceContent::fillItems(InvoiceSheet& sheet, Kind kind, const Record& r, int patientFeeClass,
                               const QString& regClassName)
{
    // The source of the lines follows the kind. The full copy lists the settlement's items with a
    // self-pay ratio of 0, the certificate adds up equal item numbers over all invoices of the
    // settlement, and the template reads a view instead of the table.
    db::ResultSet rows;
    if (kind == Kind::FullCopy)
        rows = m_db.query(S("SELECT XMMC00, XMJE00 FROM SF_JZMX00 WHERE XMJE00 <> 0 AND JZDH00 = :jz AND ZFBL00 = 0 "
                            "ORDER BY XMBH00"),
                          {{S("jz"), r.settlementNo}});
    else if (kind == Kind::Certificate)
        // A certificate states what the whole settlement charged: the items of all its invoices.
        rows = m_db.query(S("SELECT MIN(m.XMMC00) AS XMMC00, SUM(m.XMJE00) AS XMJE00 FROM SF_PJSYMX m "
                            "JOIN VW_SF_FP0000 f ON f.PJH000 = m.PJH000 WHERE f.JZDH00 = :jz AND m.XMJE00 <> 0 "
                            "GROUP BY m.XMBH00 ORDER BY m.XMBH00"),
                          {{S("jz"), sheet.settlementNo}});
    else if (kind == Kind::Template)
        rows = m_db.query(S("SELECT XMMC00, XMJE00 FROM VW_SF_PJSYMX WHERE XMJE00 <> 0 AND PJH000 = :pjh ORDER BY XMBH00"),
                          {{S("pjh"), sheet.invoiceNo}});
    else
        rows = m_db.query(S("SELECT XMMC00, XMJE00 FROM SF_PJSYMX WHERE XMJE00 <> 0 AND PJH000 = :pjh ORDER BY XMBH00"),
                          {{S("pjh"), sheet.invoiceNo}});
    // Previews and the special kinds are refused without lines. A printed plain invoice goes on
    // and comes out with its labels and no items.
    if (rows.empty() && (sheet.layout.preview || kind != Kind::Invoice)) {
        m_ask.message(S("发票显示"), S("系统无法找到该发票对应的项目的信息!"), Icon::Question);
        return false;
    }
    // Check-ups are recognised by fee class 1 together with a registration class named 体检, or by
    // fee class 99 alone. The setting must be on, and the layout must be a standard one.
    const bool checkUp = sheet.layout.standard() && kind != Kind::FullCopy && kind != Kind::Template
                         && session::chargeParameters.invoice.tjpjdysftsxs == u"Y"
                         && ((patientFeeClass == 1 && regClassName.trimmed().contains(S("体检"))) || patientFeeClass == 99);
    // The check-up's items are replaced by a single line with their sum, so the amounts are added
    // before rounding. Its name comes from the system parameters.
    if (checkUp) {
        Money sum;
        for (const db::Row& row : rows)
            sum = sum + row.money(u"XMJE00");
        const QString name = m_db.queryValue(S("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 = 'SF_TJPJDYXSFPMC'")).toString();
        sheet.items.push_back({name, fmt(sum)});
        return true;
    }
    for (const db::Row& row : rows) {
        // The query already leaves out amounts of exactly zero. This test also drops those that
        // round to it, so 0.004 does not print as a line of 0.00.
        const Money amount = row.money(u"XMJE00").rounded(2);
        if (!amount.isZero())
            sheet.items.push_back({row.str(u"XMMC00"), fmt(amount)});
    }
    return true;
}

} // namespace his::invoice
