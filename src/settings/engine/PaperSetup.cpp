/*
 * Checks paper sizes and printer choices, stores them in the database and then copies them into
 * the process-wide session values. The two paper saves take the same path: a refusal for bad text
 * before the database is touched, a stored procedure inside a save scope, a commit only when the
 * procedure gives no user message, and the session values last. That order keeps the session in
 * step with what is stored. The printers are replaced row by row with plain SQL instead, and
 * LoadOverprintSizes goes the other way, from stored rows into the session.
 */
#include "PaperSetup.h"

#include "platform/db/StoredProc.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"

#include <tuple>

namespace his::settings {

namespace {

bool paperIsNumber(const QString& text)
{
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}

// Adds a row without looking for an old one, so SavePrinters must delete the operator's rows
// first. The name is Latin-1 text, while the Chinese description comes as a QString.
void insertPrinterRow(db::Connection& db, qint64 operatorId, const char* name, const QString& printer,
                      const QString& description)
{
    db.exec(QStringLiteral("INSERT INTO XT_YHCS00 (YGBH00, NAME00, VALUE0, BZ0000) VALUES (:ygbh, :name, :value, :bz)"),
            {{QStringLiteral("ygbh"), operatorId},
             {QStringLiteral("name"), QString::fromLatin1(name)},
             {QStringLiteral("value"), printer},
             {QStringLiteral("bz"), description}});
}

} // namespace

QString ShortestNumber(double v)
{
    // Fifteen significant digits are what a double holds reliably, so 290.7 comes out as "290.7"
    // without a binary rounding tail, and the 'g' format drops trailing zeros, so 210.0 gives
    // "210".
    return QString::number(v, 'g', 15);
}

const QStringList& PaperNames()
{
    static const QStringList names{QStringLiteral("自定义纸张"), QStringLiteral("A4"), QStringLiteral("B4"),
                                   QStringLiteral("默认纸张大小")};
    return names;
}

std::optional<PaperSize> PaperOf(int index)
{
    // The case numbers are positions in PaperNames: 2 is "B4" there and gives 250.7 by 360.4.
    // Change the order of both together. An index outside the list, such as -1 for no selection,
    // gives nothing, just as the custom paper does.
    switch (index) {
    case 1:
        return PaperSize{QStringLiteral("210"), QStringLiteral("290.7")};
    case 2:
        return PaperSize{QStringLiteral("250.7"), QStringLiteral("360.4")};
    case 3:
        return PaperSize{QStringLiteral("210"), QStringLiteral("270")};
    default:
        return std::nullopt;
    }
}

PaperOutcome SaveReportPaper(db::Connection& db, qint64 operatorId, const QString& width, const QString& height,
                             bool landscape)
{
    PaperOutcome out;
    if (!paperIsNumber(width) || !paperIsNumber(height)) {
        out.text = QStringLiteral("请输入有效的数值!");
        // The width comes first: when both texts are bad, the focus goes to edWidth, and edHeight
        // is named only if the width is a number.
        out.control = paperIsNumber(width) ? QStringLiteral("edHeight") : QStringLiteral("edWidth");
        return out;
    }
    const QString direction = landscape ? QStringLiteral("1") : QStringLiteral("0");
    // Leaving the function without a commit gives up the procedure's work, which is what the early
    // return below relies on.
    db::SaveScope save(db);
    db::StoredProc proc(db, QStringLiteral("SP_SF_PAGE00_SETUP0"));
    proc.set(QStringLiteral("AD_YGBH00"), operatorId);
    proc.set(QStringLiteral("AS_PDIREC"), direction);
    proc.set(QStringLiteral("AS_PHEIGH"), height);
    proc.set(QStringLiteral("AS_PWIDTH"), width);
    proc.execProc();
    // Trimmed because an empty message is the sign of success: a message of blanks alone must not
    // count as a refusal.
    out.userMessage = proc.str(QStringLiteral("AS_YHMSG0")).trimmed();
    out.systemMessage = proc.str(QStringLiteral("AS_SYSMSG"));
    if (!out.userMessage.isEmpty())
        return out;
    save.commit();
    // Reached only after the commit. The texts are kept as they were typed and passed to the
    // procedure, blanks included, so whoever converts them must allow for blanks.
    session::chargeParameters.operatorPrinting.userPageWidth = width;
    session::chargeParameters.operatorPrinting.userPageHeight = height;
    session::chargeParameters.operatorPrinting.userPageOrientation = direction;
    out.saved = true;
    return out;
}

// The result is read back from the session values, so it is complete even when some rows are
// missing: a size without a usable row comes back with the value already in effect.
OverprintSizes LoadOverprintSizes(db::Connection& db)
{
    // Each stored name is paired with the address of the session value it fills, so the loop
    // changes the live settings directly. A new size needs its pair here and its place in the
    // returned struct, whose order is invoice width, invoice height, slip width, slip height.
    const std::pair<const char*, double*> sizes[] = {{"SF_FPWidth", &session::chargeParameters.invoicePaper.invoicePageWidth},
                                                     {"SF_FPHeigh", &session::chargeParameters.invoicePaper.invoicePageHeight},
                                                     {"SF_GHDWidth", &session::chargeParameters.slips.regSlipPageWidth},
                                                     {"SF_GHDHeigh", &session::chargeParameters.slips.regSlipPageHeight}};
    for (const auto& [name, value] : sizes) {
        const db::ResultSet rows = db.query(QStringLiteral("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 = :name"),
                                            {{QStringLiteral("name"), QString::fromLatin1(name)}});
        if (rows.empty())
            continue;
        bool ok = false;
        const double v = rows.first().str(u"VALUE0").trimmed().toDouble(&ok);
        // A stored text that is no number leaves the value in effect as it is.
        if (ok)
            *value = v;
    }
    return {session::chargeParameters.invoicePaper.invoicePageWidth, session::chargeParameters.invoicePaper.invoicePageHeight, session::chargeParameters.slips.regSlipPageWidth,
            session::chargeParameters.slips.regSlipPageHeight};
}

PaperOutcome SaveOverprintSizes(db::Connection& db, const QString& invoiceWidth, const QString& invoiceHeight,
                                const QString& slipWidth, const QString& slipHeight)
{
    PaperOutcome out;
    // The tuples hold references to the caller's texts, so nothing is copied and the table must
    // not outlive this call. The order is the order in which problems are reported.
    const std::tuple<const QString&, const char*, const char*> checks[] = {
        {invoiceWidth, "请输入发票的宽度!", "edWidth"},
        {invoiceHeight, "请输入发票的高度!", "edHeight"},
        {slipWidth, "请输入挂号单的宽度!", "edGHDWidth"},
        {slipHeight, "请输入挂号单的高度!", "edGHDHeigh"}};
    // A full pass for blanks comes before the pass for numbers. With "abc" as the invoice width
    // and a blank slip height, the slip height is reported first, and the bad width only on the
    // next try.
    for (const auto& [text, message, control] : checks)
        if (text.trimmed().isEmpty()) {
            out.text = QString::fromUtf8(message);
            out.control = QString::fromLatin1(control);
            return out;
        }
    for (const auto& [text, message, control] : checks)
        if (!paperIsNumber(text)) {
            out.text = QStringLiteral("请输入有效的数值!");
            out.control = QString::fromLatin1(control);
            return out;
        }
    db::SaveScope save(db);
    db::StoredProc proc(db, QStringLiteral("SP_SF_FPPAGE_SETUP0"));
    proc.set(QStringLiteral("AS_PHEIGH"), invoiceHeight);
    proc.set(QStringLiteral("AS_PWIDTH"), invoiceWidth);
    // The slip's height goes to AS_GHDGD0 and its width to AS_GHDKD0. Swapping them would raise no
    // error here, because both are plain number texts.
    proc.set(QStringLiteral("AS_GHDGD0"), slipHeight);
    proc.set(QStringLiteral("AS_GHDKD0"), slipWidth);
    proc.execProc();
    out.userMessage = proc.str(QStringLiteral("AS_YHMSG0")).trimmed();
    out.systemMessage = proc.str(QStringLiteral("AS_SYSMSG"));
    if (!out.userMessage.isEmpty())
        return out;
    save.commit();
    // These conversions cannot fail, since paperIsNumber has accepted the same trimmed texts
    // above.
    session::chargeParameters.invoicePaper.invoicePageWidth = invoiceWidth.trimmed().toDouble();
    session::chargeParameters.invoicePaper.invoicePageHeight = invoiceHeight.trimmed().toDouble();
    session::chargeParameters.slips.regSlipPageWidth = slipWidth.trimmed().toDouble();
    session::chargeParameters.slips.regSlipPageHeight = slipHeight.trimmed().toDouble();
    out.saved = true;
    return out;
}

void SavePrinters(db::Connection& db, qint64 operatorId, const PrinterChoice& p)
{
    // The delete and the inserts share one scope, so the operator is not left without printer rows
    // when an insert fails.
    db::SaveScope save(db);
    db.exec(QStringLiteral("DELETE FROM XT_YHCS00 WHERE YGBH00 = :ygbh AND NAME00 IN "
                           "('SF_GHDPrinterM', 'SF_FPPrinterM', 'SF_QTPrinterM', 'SF_YBPrinterM')"),
            {{QStringLiteral("ygbh"), operatorId}});
    // This row is written whatever its text, while the registration slip and the invoice also need
    // their switch on and the insurance printer needs a name. A choice that is left out ends with
    // no row, because the delete has removed the old one.
    insertPrinterRow(db, operatorId, "SF_QTPrinterM", p.other, QStringLiteral("其它票据打印机"));
    if (p.regSlipOn && !p.regSlip.trimmed().isEmpty())
        insertPrinterRow(db, operatorId, "SF_GHDPrinterM", p.regSlip, QStringLiteral("挂号单打印机"));
    if (p.invoiceOn && !p.invoice.trimmed().isEmpty())
        insertPrinterRow(db, operatorId, "SF_FPPrinterM", p.invoice, QStringLiteral("发票打印机"));
    if (!p.insurance.trimmed().isEmpty())
        insertPrinterRow(db, operatorId, "SF_YBPrinterM", p.insurance, QStringLiteral("医保发票打印机"));
    save.commit();
    session::gRegSlipPrinter = p.regSlip;
    session::gInvoicePrinter = p.invoice;
    session::chargeParameters.insurance.documentPrinter = p.insurance;
    session::gOtherPrinter = p.other;
}

} // namespace his::settings
