/*
 * Fills the labels, total and item list of the sheet for one registered invoice number. The
 * amounts come from the shared merged-invoice totals, while the name, print date and operator come
 * from the registration row and the insurance details from the patient tables. Labels are first
 * blanked or set to 0.00 and then overwritten, and several later steps read a label back, so the
 * order of the steps matters. The items are read last, and finding none discards everything filled
 * so far.
 */
#include "ReissuedInvoice.h"

#include "InvoiceValues.h"
#include "common/engine/Lookups.h"
#include "common/engine/MoneyConversions.h"
#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"

namespace his::invoice {

namespace {

// Some tests below compare this text with "0.00", so an amount that rounds to zero counts as zero
// there.
QString reFmt(Money m) { return m.rounded(2).toString(2); }

// Only the format "0.0" gives one decimal: 12.34 becomes 12.3 with it and stays 12.34 with any
// other format.
Money reRound(Money m, const QString& unitFormat) { return m.rounded(unitFormat.trimmed() == u"0.0" ? 1 : 2); }

} // namespace

// The card deposit callback may be empty; its label then prints blank.
std::optional<InvoiceSheet> ReissuedInvoice::fill(bool preview, const QString& serial, const QString& settleKind, qint64 invoiceNo)
{
    using namespace session;
    // The caller must have filled these totals for the same invoiceNo, because they are not read
    // from the database here.
    const MergedInvoiceTotals& m = gMergedInv;
    InvoiceSheet sheet;
    sheet.layout = {false, true, preview};
    InvoiceContent::setPage(sheet, serial, true);
    sheet.invoiceNo = invoiceNo;
    auto set = [&](const char* label, const QString& text) { sheet.labels[QString::fromLatin1(label)] = text; };
    auto get = [&](const char* label) { return sheet.labels.value(QString::fromLatin1(label)); };
    // A serial with "NO:" in it turns on the audit copy, whose three characters each have a label
    // of their own.
    if (serial.contains(u"NO:")) {
        sheet.auditMark = true;
        set("qrlbJI", S("稽"));
        set("qrlbHE", S("核"));
        set("qrlbLIAN", S("联"));
    }
    // Blanked first because some are set again only under a condition: qrlbBD needs a patient row
    // and QRLDYRQ needs its parameter.
    for (const char* l : {"qrlbYBZHYE", "qrlbFYRQ00", "qrlbTSBZ00", "qrlbKPKH", "qrlbBD", "QRLDYRQ"})
        set(l, {});
    if (preview) {
        set("QRLabel25", {});
        set("QRLabel29", gInvoicePeriod.trimmed().isEmpty() ? S(" ") : gInvoicePeriod);
        // The voided-invoice note belongs to the reprint window.
        set("QRLabel27", {});
    }
    set("qrlbFPXH00", SerialLabelText(serial, invoiceNo));
    // These stay at 0.00 when no later branch has an amount for them, as qrlbGRZH does for an
    // uninsured patient with nothing billed.
    for (const char* l : {"qrlbGRZH", "qrlbTCZF", "qrlbGRZF"})
        set(l, S("0.00"));

    const db::ResultSet head = m_db.query(S("SELECT BRID00, XM0000, DYRQ00, FBBH00, COALESCE(GFJE00, 0) AS GFJE00, CZYXM0 "
                                            "FROM SF_PJSYQK WHERE PJH000 = :pjh"),
                                          {{S("pjh"), invoiceNo}});
    // Checked before the zero-total question, so the user is not asked about an invoice that has
    // no row.
    if (head.empty()) {
        m_ask.message(S("系统提示"), S("系统查找不到满足条件的发票信息!"), Icon::Question);
        return std::nullopt;
    }
    // The question as the invoice print asks it: Yes prints.
    if (m.patientTotal.isZero() && !m_ask.yes(S("系统提示"), S("发票的合计金额为零,是否打印该发票?")))
        return std::nullopt;
    const db::Row& h = head.first();
    const qint64 patientId = h.integer(u"BRID00");
    set("qrlbName", h.str(u"XM0000"));
    set("qrlbFPH", QString::number(invoiceNo));
    // The joins are inner: a patient without a matching fee class or insurance category gives no
    // row. The insurance number then stays blank and feeClass stays 0.
    const db::ResultSet patient = m_db.query(
        S("SELECT A.YBID00, A.FBBH00, A.BRBLH0, C.YBMC00 FROM BM_BRXXB0 A JOIN BM_BRFBB0 B ON A.FBBH00 = B.FBBH00 "
          "JOIN IC_YBBRLB C ON A.FBBH00 = C.FBBH00 AND A.YBLB00 = C.YBLB00 WHERE A.BRID00 = :brid"),
        {{S("brid"), patientId}});
    int feeClass = 0;
    QString insuranceName;
    if (!patient.empty()) {
        set("qrlbBD", patient.first().str(u"YBID00"));
        set("qrlbGHH", patient.first().str(u"BRBLH0"));
        feeClass = int(patient.first().integer(u"FBBH00"));
        insuranceName = patient.first().str(u"YBMC00");
    }
    set("qrlbickje", m_cardDepositLine ? m_cardDepositLine(patientId) : QString());
    // The date is cut by position as yyyyMMdd: 20240315 gives 2024, 03 and 15.
    const QString printed = h.str(u"DYRQ00");
    set("qrlbYear", printed.mid(0, 4));
    set("qrlbY", printed.mid(4, 2));
    set("qrlbR", printed.mid(6, 2));

    // Amounts.
    set("qrlbGRZF", reFmt(m.selfPay));
    // For an insured patient the branch further down replaces this text with the pool fund amount.
    if (chargeParameters.insurance.paramSfxybfsjmje == u"Y" && reFmt(m.publicMedical) != u"0.00")
        set("qrlbTCZF", reFmt(m.publicMedical) + S("(减免)"));
    Money total = reRound(m.patientTotal, chargeParameters.rounding.moneyRoundFormat);
    const QString bd = get("qrlbBD").trimmed();
    // A number of "0" counts as no insurance, just like a blank one.
    const bool insured = !bd.isEmpty() && bd != u"0";
    // This is the class stored with the invoice, while feeClass is the one in the patient's
    // record; the two are read separately and steer different choices.
    const QString headClass = h.str(u"FBBH00").trimmed();
    const bool classOneOrThree = feeClass == 1 || feeClass == 3;
    const bool wholeInvoice = chargeParameters.invoice.dyqbfp != u"N";
    // Class 3 on the invoice takes the insured branch even without an insurance number.
    if (!insured && headClass != u"3") {
        if (!m.billed.isZero()) {
            set("QRLabel14", S("记         账:"));
            // With split invoices the merged totals are not used for these two labels; the shares
            // are looked up for this invoice number, "2" for the billed part and "1" for the
            // self-paid part.
            if (chargeParameters.invoicePaper.splitInvoices.trimmed() != u"Y") {
                set("qrlbGRZH", reFmt(m.billed));
                set("qrlbGRZF", reFmt(m.selfPay));
            } else {
                set("qrlbGRZH", reFmt(GetInvoiceShareAmount(m_db, S("2"), invoiceNo)));
                set("qrlbGRZF", reFmt(GetInvoiceShareAmount(m_db, S("1"), invoiceNo)));
            }
        } else {
            set("QRLabel14", preview ? S("个人医疗帐户支付:") : QString());
        }
    } else {
        set("QRLabel14", preview ? S("个人医疗帐户支付:") : QString());
        set("qrlbGRZH", reFmt(m.personalAccount + (chargeParameters.insurance.paramGrzfsfbhsb == u"Y" ? m.socialPersonalAccount : Money())));
        set("qrlbTCZF", reFmt(m.poolFund));
        set("qrlbGRZF", reFmt(m.selfPay));
        if (!m.socialPoolFund.isZero())
            set("qrlbSBTCJJ", S("商保基金支付:") + reFmt(m.socialPoolFund) + S("元"));
        set("qrlbSBZFE0", m.sbzfe0.isZero() ? QString() : S("商保基金:") + reFmt(m.sbzfe0) + S("元"));
        set("qrlbBJZFE0", m.bjzfe0.isZero() ? QString() : S("保健基金:") + reFmt(m.bjzfe0) + S("元"));
        set("qrlbXJJE", {});
        set("qrlbZZJE", {});
        // Replaces the total rounded above, now with the insurance format. With a patient total of
        // 100.00 and a self-paid part of 30.00, classes 1 and 3 give 100.00; other classes give
        // 30.00, or 100.00 when dyqbfp is "N".
        total = reRound(classOneOrThree ? m.patientTotal : wholeInvoice ? m.selfPay : m.patientTotal, chargeParameters.insurance.moneyRoundFormat);
    }
    sheet.total = total;
    set("qrlbXJJE", get("qrlbGRZF"));
    // Read back from the label so that the words agree with the figures below, also when the label
    // holds a split invoice's share. qrlbGRZF must therefore be final by now.
    const Money capitalsAmount = classOneOrThree ? total
                                 : wholeInvoice  ? reRound(common::SafeStrToMoney(get("qrlbGRZF")), chargeParameters.insurance.moneyRoundFormat)
                                                 : total;
    // The words are made without the sign; a refund is told by the suffix added after them.
    const Money magnitude = capitalsAmount < Money() ? -capitalsAmount : capitalsAmount;
    if (const std::optional<QString> capitals = common::MoneyToChinese(magnitude))
        set("qrlbHJDXJE", *capitals + (total < Money::fromUnits(-1) ? S("(退款)") : QString()));
    QString figures = classOneOrThree ? reFmt(total) : wholeInvoice ? get("qrlbGRZF") : reFmt(total);
    if (chargeParameters.insurance.paramSfxybfsjmje != u"Y" && reFmt(h.money(u"GFJE00")) != u"0.00")
        figures += S("(减免:") + reFmt(m.publicMedical) + u')';
    set("qrlbHJJE", figures);
    set("qrlbSFY", h.str(u"CZYXM0"));
    if (chargeParameters.invoice.mzfpsfdyyjjye == u"Y")
        set("qrlbZHYE00", S("预交金账户余额:") + common::GetAccountBalance(QString::number(patientId)));
    // "Y" shows the settle kind, "M" the insurance name, "YM" both, and any other value neither.
    const QString kinds = chargeParameters.invoice.fpdyxs;
    set("QR_FPDYXS", kinds == u"Y" || kinds == u"YM" ? SettleKindLine(settleKind) : QString());
    set("QRLBRFB", kinds == u"YM" || kinds == u"M" ? insuranceName : QString());
    if (preview && (kinds == u"Y" || kinds == u"YM"))
        sheet.settleKind = settleKind == u"1" || settleKind == u"0" ? settleKind : QString();
    if (chargeParameters.invoice.fpsfxsdyrq == u"Y")
        set("QRLDYRQ", S("打印日期:") + clock().now().toString(S("yyyyMMdd HH:mm:ss")));
    // The limit is in GBK bytes, where a Chinese character takes two, so a name of sixteen such
    // characters is already over it. The outpatient number moves behind the name, so this must run
    // after both labels are set.
    if (!preview && text::gbkLength(get("qrlbName").trimmed()) > 30) {
        set("qrlbName", get("qrlbName") + S(" 门诊号:") + get("qrlbGHH"));
        set("qrlbGHH", {});
        set("qrlbFPXH00", {});
    }

    // Items, summed per item; past twelve they run on to further pages.
    const db::ResultSet rows = m_db.query(S("SELECT XMBH00, XMMC00, SUM(XMJE00) AS XMJE00 FROM SF_PJSYMX WHERE XMJE00 <> 0 "
                                            "AND PJH000 = :pjh GROUP BY XMBH00, XMMC00 ORDER BY XMBH00"),
                                          {{S("pjh"), invoiceNo}});
    if (rows.empty()) {
        m_ask.message(S("发票显示"), S("系统无法找到该发票对应的项目的信息!"), Icon::Question);
        return std::nullopt;
    }
    for (const db::Row& r : rows) {
        // The query drops zero rows but not zero sums: 5.00 and -5.00 of the same item add up to
        // nothing and are left out here.
        const Money amount = r.money(u"XMJE00").rounded(2);
        if (!amount.isZero())
            sheet.items.push_back({r.str(u"XMMC00"), reFmt(amount)});
    }
    return sheet;
}

} // namespace his::invoice
