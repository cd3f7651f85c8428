#include "InvoiceContent.h"

#include "common/MoneyConversions.h"
#include "common/Lookups.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "interfaces/engine/InsuranceReply.h"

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
    const int places = unitFormat.trimmed() == u"0.0" ? 1 : 2;
    return m.rounded(places).toString(places);
}

// The longest start of a text that fits in a number of GBK bytes.
QString gbkLeft(const QString& text, int bytes)
{
    QString out;
    for (const QChar c : text) {
        if (text::gbkLength(out + c) > bytes)
            break;
        out += c;
    }
    return out;
}

QString dotted(const QString& ymd)
{
    return ymd.left(4) + u'.' + ymd.mid(4, 2) + u'.' + ymd.mid(6, 2);
}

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
    const QString balance = common::GetAccountBalance(patientId);
    const auto m = Money::parse(balance.trimmed());
    return m ? m->rounded(2).toString(2) : balance;
}

const char* const InvoiceSql = "SELECT * FROM VW_SF_FP0000 WHERE PJH000 = :pjh";

} // namespace

QString InvoiceLayout::code() const
{
    return QString(alternative ? u'A' : u'S') + QChar(newFormat ? u'N' : u'O') + QChar(preview ? u'V' : u'P');
}

InvoiceLayout InvoiceLayout::fromCode(const QString& code)
{
    const QString c = code.leftJustified(3);
    return {c.at(0) == u'A', c.at(1) == u'N', c.at(2) == u'V'};
}

namespace {
ReprintedSerialSource& reprintedSerialSource()
{
    static ReprintedSerialSource source;
    return source;
}
} // namespace

void SetReprintedSerialSource(ReprintedSerialSource source) { reprintedSerialSource() = std::move(source); }

QString VoidedInvoiceNote()
{
    if (session::gAskPrintPaperInvoice.trimmed() != u"Y" || !reprintedSerialSource())
        return {};
    const std::optional<QString> serial = reprintedSerialSource()();
    if (!serial || serial->trimmed() == u"0")
        return {};
    return S("票据号") + *serial + S("已作废");
}

QString SerialLabelText(const QString& serial, qint64 number)
{
    if (session::gParamFzfpdypjxhlx != u"1")
        return serial;
    return isAudit(serial) ? S("N0: ") + QString::number(number) : QString::number(number);
}

QString SettleKindLine(const QString& settleKind)
{
    if (settleKind == u"1")
        return S("预交金结算");
    if (settleKind == u"0")
        return S("现金结算");
    return {};
}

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

void MarkPharmacyQueue(db::Connection& db, const QStringList& queueRows)
{
    if (queueRows.isEmpty())
        return;
    db.afterSave(S("pharmacy queue mark"), [queueRows](db::Connection& c) {
        for (const QString& row : queueRows)
            c.exec(S("UPDATE YF_CFDL00 SET PHBZ00 = '3' WHERE PHBZ00 = '0' AND DLXH00 = :dl"),
                   {{S("dl"), row.toLongLong()}});
    });
}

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

void InvoiceContent::setPage(InvoiceSheet& sheet, const QString& serial, bool shiftForAudit)
{
    const bool n = sheet.layout.newFormat;
    sheet.widthMm = n ? session::gParamNewfpwidth : session::gInvoicePageWidth;
    sheet.lengthMm = n ? session::gParamNewfpheigh : session::gInvoicePageHeight;
    sheet.topMm = session::gInvoiceTopMargin;
    sheet.leftMm = session::gInvoiceLeftMargin;
    if (n && shiftForAudit && isAudit(serial) && sheet.leftMm > 6)
        sheet.leftMm -= 6;
}

std::optional<InvoiceSheet> InvoiceContent::fillInvoice(const InvoiceLayout& layout, const QString& serial,
                                                        const QString& settleKind, qint64 invoiceNo,
                                                        const SettlementEnding& ending)
{
    return fill(Kind::Invoice, layout, serial, settleKind, invoiceNo, 0, ending);
}

std::optional<InvoiceSheet> InvoiceContent::fillFullCopy(bool alternative, bool newFormat, const QString& serial,
                                                         const QString& settleKind, qint64 invoiceNo)
{
    const QString form = session::gParamFpgs00.trimmed();
    if (form != u"0" && form != u"1")
        return std::nullopt;
    if (session::gParamDyqbfp == u"N")
        return std::nullopt;
    return fill(Kind::FullCopy, {alternative, newFormat, true}, serial, settleKind, invoiceNo, 0, {});
}

std::optional<InvoiceSheet> InvoiceContent::fillCertificate(const QString& serial, qint64 settlementNo)
{
    return fill(Kind::Certificate, {false, true, true}, serial, {}, 0, settlementNo, {});
}

std::optional<InvoiceSheet> InvoiceContent::fillTemplateInvoice(const QString& serial, qint64 invoiceNo,
                                                                const SettlementEnding& ending)
{
    std::optional<InvoiceSheet> sheet = fill(Kind::Template, {false, false, true}, serial, {}, invoiceNo, 0, ending);
    if (!sheet)
        return sheet;
    const QStringList& memos = TemplateMemos();
    const QStringList& optional = TemplateOptionalMemos();
    for (auto it = sheet->labels.begin(); it != sheet->labels.end();) {
        if (memos.contains(it.key()) || optional.contains(it.key()))
            ++it;
        else
            it = sheet->labels.erase(it);
    }
    return sheet;
}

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

const QStringList& InvoiceContent::TemplateOptionalMemos()
{
    static const QStringList memos = {S("MemoCZRQ00"), S("MemoCZYXM0"), S("qrlbYear"), S("qrlbY"), S("qrlbR")};
    return memos;
}

std::optional<InvoiceSheet> InvoiceContent::fill(Kind kind, const InvoiceLayout& layout, const QString& serial,
                                                 const QString& settleKind, qint64 invoiceNo, qint64 certSettlementNo,
                                                 const SettlementEnding& ending)
{
    using namespace session;
    const bool invoice = kind == Kind::Invoice;
    const bool certificate = kind == Kind::Certificate;
    const bool fullCopy = kind == Kind::FullCopy;
    const bool tmpl = kind == Kind::Template;
    const bool std_ = layout.standard();
    const bool preview = layout.preview;
    const bool print = !preview;
    const QString code = layout.code();
    const bool audit = isAudit(serial);

    InvoiceSheet sheet;
    sheet.layout = layout;
    sheet.slotsPerPage = fullCopy ? 10 : 12;
    setPage(sheet, serial, invoice);
    auto set = [&](const char* label, const QString& text) { sheet.labels[QString::fromLatin1(label)] = text; };
    auto get = [&](const char* label) { return sheet.labels.value(QString::fromLatin1(label)); };

    if (certificate) {
        const db::ResultSet first = m_db.query(S("SELECT PJH000 FROM VW_SF_FP0000 WHERE JZDH00 = :jz ORDER BY PJH000"),
                                               {{S("jz"), certSettlementNo}});
        invoiceNo = first.empty() ? 0 : first.first().integer(u"PJH000");
        sheet.title = parameterValue(S("SF_FPZMBTMC"), S("门诊收费证明"));
        set("QR_FPDYXS", {});
    }
    sheet.invoiceNo = invoiceNo;

    // Blank labels.
    for (const char* l : {"qrlbYBZHYE", "qrlbFYRQ00", "qrlbBD"})
        set(l, {});
    for (const char* l : {"qrlbGRZH", "qrlbTCZF", "qrlbGRZF"})
        set(l, S("0.00"));
    if (std_) {
        set("qrlbGWYBZ", {});
        set("QRLDYRQ", {});
        if (!layout.newFormat) {
            set("QRFYCK00", {});
            set("QRFYCK01", {});
        }
        if (code != u"SNP")
            set("qrlbTSBZ00", {});
    }
    if (print) {
        set("QRLabel14", {});
        if (!layout.newFormat)
            set("QRLjzsj00", {});
    }
    if (layout.newFormat) {
        if (std_) {
            set("qrlbKPKH", {});
            if (preview)
                set("QRLabel25", {});
        } else {
            set("qrlbKPKH", gInvoicingCardNo);
        }
        if (invoice && audit) {
            sheet.auditMark = true;
            set("qrlbJI", S("稽"));
            set("qrlbHE", S("核"));
            set("qrlbLIAN", S("联"));
        }
    }
    if (preview)
        set("QRLabel29", gInvoicePeriod.trimmed().isEmpty() ? S(" ") : gInvoicePeriod);
    if (!(code == u"AOP" || code == u"ANP"))
        set(layout.newFormat ? (preview ? "QRLabel27" : "QRLabel1") : (preview ? "QRLabel25" : "QRLabel1"), VoidedInvoiceNote());

    // The invoice record.
    const db::ResultSet rec = m_db.query(S(InvoiceSql), {{S("pjh"), invoiceNo}});
    if (rec.empty()) {
        if (certificate)
            throw std::runtime_error("no invoice of the settlement");
        if (!fullCopy)
            m_ask.message(S("系统提示"), S("系统查找不到满足条件的发票信息!"), Icon::Question);
        return std::nullopt;
    }
    Record r{rec.first(), rec.first().integer(u"JZDH00"), rec.first().integer(u"BRID00")};
    sheet.settlementNo = certificate ? certSettlementNo : r.settlementNo;
    const QString fphText = certificate ? QString::number(certSettlementNo) : QString::number(invoiceNo);
    set("qrlbFPXH00", SerialLabelText(serial, certificate ? certSettlementNo : invoiceNo));
    if (fullCopy)
        set("qrlbFPXH00", serial);
    const bool zeroTotal = r.money("BRZJE0").isZero();
    // An invoice totals its own items; a certificate stands for the whole settlement.
    const Money invoiceTotal = certificate
        ? m_db.queryValue(S("SELECT COALESCE(BRZJE0, 0) FROM SF_JZB000 WHERE JZDH00 = :jz"), {{S("jz"), certSettlementNo}})
              .toMoney()
              .rounded(2)
        : r.money("BRZJE0");
    if ((invoice || tmpl) && zeroTotal && !m_ask.yes(S("系统提示"), S("发票的合计金额为零,是否打印该发票?")))
        return std::nullopt;
    set("qrlbickje", m_cardDepositLine ? m_cardDepositLine(r.patientId) : QString());
    const QString pid = QString::number(r.patientId);

    // Pharmacy queue; the rows are marked only once the invoice has printed.
    if ((invoice || tmpl) && (code == u"SOV" || code == u"SOP") && gParamMzfpsfxsqyxx == u"Y") {
        db::StoredProc q(m_db, S("SF_SF_FPXSPDXH"));
        q.set(S("AD_JZDH00"), r.settlementNo);
        q.execProc();
        set("QRFYCK00", q.str(S("PDXLMC")));
        const db::ResultSet rows = m_db.query(
            S("SELECT C.DLXH00 FROM SF_BRFY00 A, YF_MZCF00 B, YF_CFDL00 C WHERE A.DJH000 = B.DJH000 "
              "AND B.CFLSH0 = C.CFLSH0 AND C.PHBZ00 IN ('0', '2', '3') AND A.JZDH00 = :jz"),
            {{S("jz"), r.settlementNo}});
        for (const db::Row& row : rows)
            sheet.queueRows << row.str(u"DLXH00");
    }

    // Patient look-ups.
    QString unitName, feeClassName, insClassName, regClassName;
    int patientFeeClass = 0;
    if (std_) {
        unitName = m_db.queryValue(S("SELECT B.DWMC00 FROM BM_BRXXB0 A, BM_TYDWB0 B WHERE A.TYDWID = B.DWID00 "
                                     "AND A.BRID00 = :brid"), {{S("brid"), r.patientId}}).toString();
        const QString disease = m_db.queryValue(S("SELECT MC0000 FROM BM_TSBZB0 WHERE BH0000 = :bh"),
                                                {{S("bh"), r.str("TSBZBH").trimmed()}}).toString();
        if (!disease.isEmpty() && gParamMzfpsfxstsbz == u"Y")
            set("qrlbTSBZ00", S("特殊病种:") + disease);
        // The template invoice reads the patient without the insurance-category join.
        const bool withInsClass = invoice;
        const db::ResultSet p = withInsClass
            ? m_db.query(S("SELECT A.YBID00, A.FBBH00, B.FBMC00, C.YBMC00 FROM BM_BRXXB0 A, BM_BRFBB0 B, IC_YBBRLB C "
                           "WHERE A.FBBH00 = C.FBBH00 AND A.YBLB00 = C.YBLB00 AND A.FBBH00 = B.FBBH00 AND A.BRID00 = :brid"),
                         {{S("brid"), r.patientId}})
            : m_db.query(S("SELECT A.YBID00, A.FBBH00, B.FBMC00 FROM BM_BRXXB0 A, BM_BRFBB0 B "
                           "WHERE A.FBBH00 = B.FBBH00 AND A.BRID00 = :brid"),
                         {{S("brid"), r.patientId}});
        if (!p.empty()) {
            set("qrlbBD", p.first().str(u"YBID00"));
            patientFeeClass = int(p.first().integer(u"FBBH00"));
            feeClassName = p.first().str(u"FBMC00");
            if (withInsClass)
                insClassName = p.first().str(u"YBMC00");
        }
        regClassName = m_db.queryValue(S("SELECT B.LBMC00 FROM SF_BRXXB0 A, BM_GHLBB0 B WHERE A.GHLB00 = B.LBBH00 "
                                         "AND A.GHID00 = :ghid AND A.BRID00 = :brid"),
                                       {{S("ghid"), r.row.integer(u"MZID00")}, {S("brid"), r.patientId}})
                           .toString();
    } else {
        const db::ResultSet p = m_db.query(S("SELECT YBID00, FBBH00 FROM BM_BRXXB0 WHERE BRID00 = :brid"),
                                           {{S("brid"), r.patientId}});
        if (!p.empty()) {
            set("qrlbBD", p.first().str(u"YBID00"));
            patientFeeClass = int(p.first().integer(u"FBBH00"));
        }
    }
    if (fullCopy && (patientFeeClass == 1 || patientFeeClass == 3))
        return std::nullopt;

    // Medical-aid patients get no invoice at that site.
    if (std_ && gHospitalId == u"970263" && patientFeeClass == 22) {
        if (!fullCopy)
            m_ask.message(S("系统提示"), S("医疗救助病人不打印发票!"), Icon::Question);
        return std::nullopt;
    }
    if (fullCopy) {
        if (!m_ask.yes(S("系统提示"), S("是否要打印该病人的全部发票(用空白纸)")))
            return std::nullopt;
        if (zeroTotal && !m_ask.yes(S("系统提示"), S("发票的合计金额为零,是否打印该发票?")))
            return std::nullopt;
    }

    // Header.
    set("qrlbName", r.str("BRXM00"));
    set("qrlbGHH", r.str("BRBLH0").trimmed() + u'(' + r.str("GHH000").trimmed() + u')');
    set("qrlbFPH", fphText);
    if (std_ && !certificate && !tmpl) {
        const db::ResultSet ins = m_db.query(
            S("SELECT A.YBDJH0, C.YBKH00 FROM SF_PJSYQK B, SF_JZB000 A, BM_BRXXB0 C WHERE A.BRID00 = C.BRID00 "
              "AND B.FZPJH0 = A.PJH000 AND B.PJH000 = :pjh"),
            {{S("pjh"), invoiceNo}});
        const QString card = ins.empty() ? QString() : ins.first().str(u"YBKH00").trimmed();
        if (!card.isEmpty() && card != u"0" && parameterValue(S("SF_FPDYYBDJH"), S("N")) == u"Y") {
            if (preview) {
                set("qrlbYBDJH", ins.first().str(u"YBDJH0"));
                sheet.invoiceNoAbovePage = true;
            } else {
                set("qrlbFPH", ins.first().str(u"YBDJH0"));
            }
        }
    }
    const QString ymd = r.str("JZRQ00");
    set("qrlbYear", ymd.left(4));
    set("qrlbY", ymd.mid(4, 2));
    set("qrlbR", ymd.mid(6, 2));
    if (tmpl) {
        set("MemoCZRQ00", ymd.left(4) + S("年") + ymd.mid(4, 2) + S("月") + ymd.mid(6, 2) + S("日"));
        set("MemoCZYXM0", gOperatorName);
    }

    // Amount parts.
    set("qrlbXJJE", {});
    set("qrlbZZJE", {});
    set("qrlbGRZF", fmt(r.money("ZFJE00")));
    const Money reduction = r.money("GFJE00");
    Money total;
    Money capitalsAmount;
    bool capitalsFromSelfPay = false;
    if (fullCopy) {
        if (!reduction.isZero())
            set("qrlbTCZF", fmt(reduction) + S("(减免)"));
        total = roundTo(GetInvoiceShareAmount(m_db, S("5"), r.settlementNo), gMoneyRoundFormat);
        if (!r.money("JZJE00").isZero()) {
            set("QRLabel14", S("记         账:"));
            if (gSplitInvoices.trimmed() != u"Y") {
                set("qrlbGRZH", fmt(r.money("JZJE00")));
                set("qrlbGRZF", fmt(r.money("ZFJE00")));
            } else {
                set("qrlbGRZH", fmt(GetInvoiceShareAmount(m_db, S("4"), r.settlementNo)));
                set("qrlbGRZF", fmt(GetInvoiceShareAmount(m_db, S("3"), r.settlementNo)));
            }
        } else {
            set("QRLabel14", S("个人医疗帐户支付:"));
        }
        capitalsAmount = total;
    } else {
        const bool newStd = code == u"SNV" || code == u"SNP" || certificate;
        if (!reduction.isZero() && (!newStd || gParamSfxybfsjmje == u"Y"))
            set("qrlbTCZF", fmt(reduction) + S("(减免)"));
        total = roundTo(invoiceTotal, gMoneyRoundFormat);
        const QString bd = get("qrlbBD").trimmed();
        const bool insuredId = !bd.isEmpty() && bd != u"0";
        // The template judges by the insurance id alone.
        const bool insured = insuredId || (!tmpl && r.str("FBBH00").trimmed() == u"3");
        if (!insured) {
            if (!r.money("JZJE00").isZero()) {
                if (preview)
                    set("QRLabel14", S("记         账:"));
                if (gSplitInvoices.trimmed() != u"Y") {
                    set("qrlbGRZH", fmt(r.money("JZJE00")));
                    set("qrlbGRZF", fmt(r.money("ZFJE00")));
                } else {
                    set("qrlbGRZH", fmt(GetInvoiceShareAmount(m_db, S("2"), invoiceNo)));
                    set("qrlbGRZF", fmt(GetInvoiceShareAmount(m_db, S("1"), invoiceNo)));
                }
            } else if (preview) {
                set("QRLabel14", S("个人医疗帐户支付:"));
            }
        } else {
            if (preview)
                set("QRLabel14", S("个人医疗帐户支付:"));
            Money personal = r.money("GRZHZF");
            if (!std_ || gParamGrzfsfbhsb == u"Y")
                personal = personal + r.money("SBGRZH");
            set("qrlbGRZH", fmt(personal));
            set("qrlbTCZF", tmpl ? fmt(r.money("TCJJZF")) : GetInsuranceInvoiceAmount(m_db, S("1"), r.settlementNo));
            set("qrlbGRZF", fmt(r.money("ZFJE00")));
            if (tmpl) {
                const auto fund = [&](const char* label, const char* caption, const char* column) {
                    if (!r.money(column).isZero())
                        set(label, S(caption) + fmt(r.money(column)) + S("元"));
                };
                fund("qrlbSBTCJJ", "商保基金支付:", "SBTCJJ");
                fund("qrlbSBZFE0", "商保基金:", "SBZFE0");
                fund("qrlbBJZFE0", "保健基金:", "BJZFE0");
            } else if (std_) {
                set("qrlbSBZFE0", {});
                set("qrlbBJZFE0", {});
                set("qrlbSBTCJJ", GetInsuranceInvoiceAmount(m_db, S("3"), r.settlementNo));
                set("qrlbGWYBZ", GetInsuranceInvoiceAmount(m_db, S("4"), r.settlementNo));
            } else {
                set("qrlbSBTCJJ", GetInsuranceInvoiceAmount(m_db, S("2"), r.settlementNo));
            }
            if (insuredId && gInvoicePrintsInsAccountBalance) {
                if (interfaces::gInsAccountBalance.trimmed().isEmpty())
                    interfaces::gInsAccountBalance = fmt(r.money("YBZHYE"));
                const QString balance = interfaces::gInsAccountBalance.trimmed();
                bool show = !balance.isEmpty();
                if (show && std_ && gParamXnhbrbxsybzhje != u"N") {
                    show = false;
                    if (gParamXnhbrbxsybzhje == u"Y") {
                        const db::ResultSet p = m_db.query(S("SELECT YBKH00, YBID00 FROM BM_BRXXB0 WHERE BRID00 = :brid"),
                                                           {{S("brid"), r.patientId}});
                        show = !p.empty() && p.first().str(u"YBKH00") != p.first().str(u"YBID00");
                    }
                }
                if (show && !certificate)
                    set("qrlbYBZHYE", S("医保账户余额:") + balance);
            }
            set("qrlbXJJE", {});
            set("qrlbZZJE", {});
            total = roundTo(invoiceTotal, gInsMoneyRoundFormat);
            if ((code == u"SNV" || code == u"ANV" || certificate) && patientFeeClass != 1 && patientFeeClass != 3
                && gParamDyqbfp != u"N")
                total = roundTo(r.money("ZFJE00"), gInsMoneyRoundFormat);
        }
        capitalsAmount = total;
        if (patientFeeClass != 1 && patientFeeClass != 3 && gParamDyqbfp != u"N") {
            capitalsAmount = roundTo(common::SafeStrToMoney(get("qrlbGRZF")), gInsMoneyRoundFormat);
            capitalsFromSelfPay = true;
        }
    }
    sheet.total = total;

    // Print defaults.
    if (print)
        for (const char* l : {"qrlbGRZH", "qrlbTCZF", "qrlbGRZF", "qrlbXJJE", "qrlbZZJE"})
            if (get(l).trimmed().isEmpty())
                set(l, S("0.00"));

    // Cash and transfer.
    set("qrlbXJJE", get("qrlbGRZF"));
    if (std_ && !tmpl && gSiteHospitalId == u"970925" && patientFeeClass == 99) {
        set("qrlbXJJE", fmtUnit(r.money("XJFKJE"), gInsMoneyRoundFormat));
        set("qrlbZZJE", fmtUnit(r.money("ZZFK00"), gInsMoneyRoundFormat));
    }
    if (gHospitalId == u"970871" && !r.money("ZZFK00").isZero())
        set("qrlbXJJE", get("qrlbGRZF") + S("(转") + fmt(r.money("ZZFK00")) + u')');

    // A zero invoice is never printed over the paper.
    if (invoice && print && total.isZero()) {
        m_ask.message(S("发票提示"), S("结账单号:") + QString::number(invoiceNo) + S("该发票的合计金额为零,系统自动不打印该发票"),
                      Icon::Question);
        return std::nullopt;
    }

    // Totals.
    // The template goes on without the capitals when they cannot be written.
    if (!writeTotals(sheet, capitalsAmount) && !tmpl)
        return std::nullopt;
    if (!fullCopy && capitalsFromSelfPay)
        set("qrlbHJJE", get("qrlbGRZF"));
    if (!fullCopy && std_ && gParamSfxybfsjmje != u"Y" && !reduction.isZero())
        set("qrlbHJJE", get("qrlbHJJE") + S("(减免:") + fmt(reduction) + u')');
    if (!fullCopy && (code == u"SNV" || code == u"SNP" || certificate) && gUseItemDiscounts == u"Y"
        && !r.money("JMJE00").isZero())
        set("qrlbHJJE", get("qrlbHJJE") + S("(减免:") + fmt(r.money("JMJE00")) + u')');

    // Cashier.
    QString cashier = std_ && gHospitalId == u"970218" ? r.str("XKH000") : r.str("CZYXM0");
    set("qrlbSFY", print ? cashier.trimmed() : cashier);

    // Visit time on the old layouts.
    if ((invoice || tmpl) && !layout.newFormat && gParamFpdyghrq == u"Y") {
        db::StoredProc v(m_db, S("sf_js_dyghrq"));
        v.set(S("AD_JZDH00"), r.settlementNo);
        v.execProc();
        set("QRLjzsj00", S("就诊时间:") + v.str(S("GHRQ00")));
        sheet.visitTimeShown = true;
    }

    // Account class and deposit balance.
    const db::Value classValue = print && invoice
        ? m_db.queryValue(S("SELECT COALESCE(MAX(JFLBID), 1) FROM SF_BRFY00 WHERE MZH000 = :mzh AND JZDH00 = :jz"),
                          {{S("mzh"), r.str("GHH000")}, {S("jz"), r.settlementNo}})
        : m_db.queryValue(S("SELECT COALESCE(MAX(JFLBID), 1) FROM SF_BRJFB0 WHERE JZDH00 = :jz"),
                          {{S("jz"), r.settlementNo}});
    const qint64 accountClass = classValue.isNull() ? 1 : classValue.toInt();
    if (fullCopy) {
        if (accountClass == 0 && !gParamXjjssfdyzhye) {
            set("qrlbGHH", get("qrlbGHH").trimmed() + S("(现金结算)"));
        } else if (gParamMzfpsfdyyjjye == u"Y") {
            // The deposit line follows below, as for an invoice.
            const QString balance = audit ? balanceAtSettlement(m_db, r.settlementNo)
                                          : currentBalanceOnPaper(pid);
            set("qrlbZHYE00", S("预交金账户余额:") + balance);
        }
    } else if (accountClass == 0 && !gParamXjjssfdyzhye && patientFeeClass == 3) {
        set("qrlbGHH", get("qrlbGHH").trimmed() + S("(现)"));
    } else if (!certificate && gParamMzfpsfdyyjjye == u"Y") {
        // A card return printed after its refunds shows the emptied account, not what it held.
        if (ending.returnsCard && gShowDepositBalanceOnInvoice == u"N") {
            set("qrlbZHYE00", S("预交金账户余额:0.00元"));
        } else {
            const QString balance = audit ? balanceAtSettlement(m_db, r.settlementNo)
                                          : currentBalanceOnPaper(pid);
            set("qrlbZHYE00", S("预交金账户余额:") + balance + ending.balanceSuffix);
        }
    }

    // The public-medical site.
    if (std_ && !tmpl && gSiteHospitalId == u"970437" && patientFeeClass == 15) {
        set("QRLabel14", S("财政厅公医办"));
        if (!unitName.trimmed().isEmpty())
            set("QRLabel14", gbkLeft(unitName, 16));
    }

    // Long names on the standard forms.
    if (std_ && !tmpl && text::gbkLength(get("qrlbName").trimmed()) > 30) {
        set("qrlbName", get("qrlbName").trimmed() + S(" 门诊号:") + get("qrlbGHH"));
        set("qrlbGHH", {});
        set("qrlbFPXH00", {});
        if (preview)
            set("QRLabel4", {});
    }

    // Settlement-kind lines.
    if (tmpl) {
        set("QRLBRFB", gSiteHospitalId == u"970437" ? S("方式:") + feeClassName : QString());
    } else if (std_ && !certificate) {
        const QString mode = gParamFpdyxs;
        const bool kindLine = mode == u"Y" || mode == u"YM";
        set("QR_FPDYXS", kindLine ? SettleKindLine(settleKind) : QString());
        if (kindLine && (settleKind == u"1" || settleKind == u"0"))
            sheet.settleKind = settleKind;
        if (!fullCopy)
            set("QRLBRFB", mode == u"YM" || mode == u"M" ? insClassName : QString());
        if ((code == u"SOP" || fullCopy) && gSiteHospitalId == u"970437")
            set("QRLBRFB", S("方式:") + feeClassName);
    } else if (code == u"AOP") {
        const bool kindLine = gParamFpdyxs == u"Y" || gParamFpdyxs == u"YM";
        set("QR_FPDYXS", kindLine ? SettleKindLine(settleKind) : QString());
    }

    // A cash settlement prints no balances.
    if (settleKind == u"0" && !certificate) {
        set("qrlbYBZHYE", {});
        set("qrlbZHYE00", {});
    }

    // Fee dates.
    if (!fullCopy) {
        // The template's prefixes end in a full-width colon.
        const QString colon = tmpl ? S("：") : S(":");
        const QString dates = gParamFzfpsfdyfyqzrq.trimmed();
        if (dates == u"Y") {
            const db::Row d = m_db.query(S("SELECT MIN(CZRQ00) AS QSRQ, MAX(CZRQ00) AS ZZRQ FROM SF_BRFY00 WHERE JZDH00 = :jz"),
                                         {{S("jz"), r.settlementNo}}).first();
            set("qrlbFYRQ00", S("费用日期") + colon + dotted(d.str(u"QSRQ")) + S("--") + dotted(d.str(u"ZZRQ")));
        } else if (dates == u"YN") {
            const QString first = m_db.queryValue(S("SELECT MIN(CZRQ00) FROM SF_BRFY00 WHERE JZDH00 = :jz"),
                                                  {{S("jz"), r.settlementNo}}).toString();
            const QString last = m_db.queryValue(S("SELECT JZRQ00 FROM SF_JZB000 WHERE JZDH00 = :jz"),
                                                 {{S("jz"), r.settlementNo}}).toString();
            set("qrlbFYRQ00", S("结算日期") + colon + dotted(first) + S("--") + dotted(last));
        }
    }

    // Print date.
    if (std_ && !fullCopy && !tmpl && gParamFpsfxsdyrq == u"Y") {
        const QDateTime now = QDateTime::currentDateTime();
        set("QRLDYRQ", S("打印日期:") + now.toString(S("yyyyMMdd")) + u' ' + now.toString(S("HH:mm:ss")));
    }

    // The deposit and discount lines of one site's template.
    if (tmpl && gSiteHospitalId == u"970641") {
        db::StoredProc excess(m_db, S("SF_SF_GETJZSYJECSJE"));
        excess.set(S("AD_JZDH00"), r.settlementNo);
        excess.execProc();
        set("qrlbJECSTS", excess.str(S("RESULT")));
        const Money discount =
            m_db.queryValue(S("SELECT COALESCE(ABS(SUM(a.HJJE00)), 0) FROM SF_FYMX00 a, SF_BRFY00 b WHERE a.DJH000 = b.DJH000 "
                              "AND b.JZDH00 = :jz AND a.JMBZ00 = '2' AND a.CXBZ00 = 'Z'"),
                            {{S("jz"), r.settlementNo}})
                .toMoney();
        if (!discount.rounded(2).isZero())
            set("qrlbYHJE00", S("优惠:") + fmt(discount) + S("元"));
    }

    // Items.
    if (!fillItems(sheet, kind, r, patientFeeClass, regClassName))
        return std::nullopt;
    return sheet;
}

bool InvoiceContent::writeTotals(InvoiceSheet& sheet, Money capitalsAmount)
{
    const Money total = sheet.total;
    const Money magnitude = capitalsAmount < Money() ? -capitalsAmount : capitalsAmount;
    const std::optional<QString> capitals = common::MoneyToChinese(magnitude);
    // Nothing goes out with a blank amount.
    if (!capitals) {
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
    if (rows.empty() && (sheet.layout.preview || kind != Kind::Invoice)) {
        m_ask.message(S("发票显示"), S("系统无法找到该发票对应的项目的信息!"), Icon::Question);
        return false;
    }
    const bool checkUp = sheet.layout.standard() && kind != Kind::FullCopy && kind != Kind::Template
                         && session::gParamTjpjdysftsxs == u"Y"
                         && ((patientFeeClass == 1 && regClassName.trimmed().contains(S("体检"))) || patientFeeClass == 99);
    if (checkUp) {
        Money sum;
        for (const db::Row& row : rows)
            sum = sum + row.money(u"XMJE00");
        const QString name = m_db.queryValue(S("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 = 'SF_TJPJDYXSFPMC'")).toString();
        sheet.items.push_back({name, fmt(sum)});
        return true;
    }
    for (const db::Row& row : rows) {
        const Money amount = row.money(u"XMJE00").rounded(2);
        if (!amount.isZero())
            sheet.items.push_back({row.str(u"XMMC00"), fmt(amount)});
    }
    return true;
}

} // namespace his::invoice
