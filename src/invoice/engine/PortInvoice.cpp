/*
 * Lays an invoice out as plain text pages and hands them to the writer given at construction. Both
 * print entries first check the configured paper type, then pass invoice numbers to one shared
 * loop, which prompts the cashier, builds the pages and writes them, invoice by invoice. An
 * invoice that cannot be built or is declined is skipped, whereas a failed write ends the run.
 * Page building only reads the database, and may ask the cashier a question on the way.
 */
#include "PortInvoice.h"

#include "common/engine/MoneyConversions.h"
#include "platform/core/Money.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"

#include <stdexcept>

namespace his::invoice {

namespace {

QString portPad(const QString& s, int bytes) { return common::PadRight(s, bytes, u' '); }

// A blank takes one byte in GBK, so this count of characters is also a count of columns.
QString portBlanks(int n) { return QString(n, u' '); }

// Only the format "0.0" gives one decimal; anything else, an empty setting included, gives two. So
// 12.34 prints as 12.3 or 12.34.
QString portUnitText(Money m, const QString& unitFormat)
{
    const int places = unitFormat.trimmed() == u"0.0" ? 1 : 2;
    return m.rounded(places).toString(places);
}

// Seven lines of two items. The filler loop in InvoicePages counts on the same seven lines, so the
// two must change together or the totals leave their place on the paper.
constexpr int PortItemsPerPage = 14;

} // namespace

// Returns true once the operator has been told, and the caller must then stop. InvoicePages does
// not make this check itself.
bool PortInvoice::formatRefused()
{
    const QString format = session::chargeParameters.invoicePaper.invoiceTypeFlag;
    if (format != u"1" && format != u"2")
        return false;
    const QString region = format == u"1" ? S("厦门") : S("广州");
    m_ask.message(S("提示"),
                  S("对不起，本系统暂不支持对") + region + S("格式的发票的端口打印，") + u'\r' +
                      S("请与系统管理员联系,更改打印参数类型！"),
                  Icon::Question);
    return true;
}

std::optional<std::vector<PortPage>> PortInvoice::InvoicePages(const QString& serial, qint64 invoiceId)
{
    using namespace session;
    const db::ResultSet header = m_db.query(S("SELECT * FROM VW_SF_FP0000 WHERE PJH000 = :pjh"), {{S("pjh"), invoiceId}});
    if (header.empty()) {
        m_ask.message(S("系统提示"), S("系统查找不到满足条件的发票信息!"), Icon::Question);
        return std::nullopt;
    }
    const db::Row& h = header.first();
    const QString insuranceVisit = h.str(u"YBDJH0").trimmed();
    // An invoice counts as insured by its YBDJH0 alone: neither empty nor "0". This selects the
    // rounding format and allows the balance and fund lines.
    const bool insured = !insuranceVisit.isEmpty() && insuranceVisit != u"0";
    const Money total = h.money(u"BRZJE0");
    const QString figures = portUnitText(total, insured ? chargeParameters.insurance.moneyRoundFormat : chargeParameters.rounding.moneyRoundFormat);
    // The test uses the general rounding format even for insured invoices. Under "0.0" a total of
    // 0.04 rounds to zero and brings up the question; other totals print without asking.
    if (total.rounded(chargeParameters.rounding.moneyRoundFormat.trimmed() == u"0.0" ? 1 : 2).isZero() &&
        !m_ask.yes(S("系统提示"), S("发票的合计金额为零,是否打印该发票?")))
        return std::nullopt;
    // Reading the printed figures back makes the amount in words follow the same rounding as the
    // digits. The sign is dropped for the words, and the suffix below marks a refund instead.
    const Money shown = Money::parse(figures).value_or(Money());
    QString capitals = common::MoneyToChinese(shown < Money() ? -shown : shown).value_or(QString());
    if (total < Money::fromUnits(-1))
        capitals += S("(退款)");
    QString record = h.str(u"BRBLH0").trimmed() + u'(' + h.str(u"GHH000").trimmed() + u')';
    // No matching fee rows gives 1, so the cash mark is added only when rows exist and their
    // highest class is 0.
    const qint64 accountClass =
        m_db.queryValue(S("SELECT COALESCE(MAX(JFLBID), 1) FROM SF_BRFY00 WHERE MZH000 = :mzh AND JZDH00 = :jz"),
                        {{S("mzh"), h.str(u"GHH000")}, {S("jz"), h.integer(u"JZDH00")}})
            .toInt();
    if (accountClass == 0)
        record = record.trimmed() + S("(现金结算)");
    const QString date = h.str(u"JZRQ00");
    const QString balance = m_insAccountBalance ? m_insAccountBalance->toString(2) : QString();
    const QString fund = insured && !h.money(u"SBTCJJ").isZero()
                             ? S("商保基金支付:") + portUnitText(h.money(u"SBTCJJ"), chargeParameters.insurance.moneyRoundFormat) + S("元")
                             : QString();

    const db::ResultSet rows = m_db.query(S("SELECT XMMC00, XMJE00 FROM SF_FPSYMX00 WHERE PJH000 = :pjh ORDER BY XMBH00"),
                                          {{S("pjh"), invoiceId}});
    std::vector<PortPage> pages;
    // The test for 0 yields one page even without items. With 30 items the pages start at 0, 14
    // and 28; exactly 14 items stay on one page.
    for (int first = 0; first == 0 || first < rows.size(); first += PortItemsPerPage) {
        PortPage p;
        // Every entry is one paper line, blank ones included. Ten lines precede the items, so
        // adding or dropping one shifts everything below it on the form.
        p << QString() << QString() << QString() << QString();
        p << portBlanks(66) + serial;
        p << portBlanks(18) + h.str(u"BRXM00") + portBlanks(23) + record;
        // The date is cut by position as eight digits, yyyymmdd, and its parts are spaced apart
        // into three columns.
        p << portBlanks(16) + portPad(QString::number(invoiceId), 15) + portBlanks(41) + date.mid(0, 4) + portBlanks(3) + date.mid(4, 2) +
                 portBlanks(2) + date.mid(6, 2);
        p << QString() << QString() << QString();
        QStringList area;
        if (rows.empty()) {
            area << portBlanks(11) + portPad(QString(), 10) + portBlanks(3) + portPad(S("0.00"), 10);
        } else {
            const int last = std::min(int(rows.size()), first + PortItemsPerPage);
            for (int i = first; i < last; i += 2) {
                const db::Row& l = rows[i];
                QString line = portBlanks(11) + portPad(l.str(u"XMMC00"), 10) + portBlanks(3) +
                               portPad(l.money(u"XMJE00").rounded(2).toString(2), 10);
                // An odd last item stands alone on the left: five items take three lines. The
                // right amount needs no padding because nothing follows it.
                if (i + 1 < last) {
                    const db::Row& r = rows[i + 1];
                    line += portBlanks(5) + portPad(r.str(u"XMMC00"), 10) + portBlanks(2) + r.money(u"XMJE00").rounded(2).toString(2);
                }
                area << line;
            }
        }
        while (area.size() < 7)
            area << QString();
        p << area;
        p << QString();
        // Each page repeats the total of the whole invoice, not a sum of the items on that page.
        p << portBlanks(28) + portPad(capitals, 30) + portBlanks(13) + figures;
        if (insured && !balance.isEmpty())
            p << portBlanks(30) + S("医保账户余额:") + balance + portBlanks(12) + session::gOperatorName;
        else
            p << portBlanks(71) + session::gOperatorName;
        if (!fund.isEmpty())
            p << portBlanks(28) + fund;
        pages.push_back(p);
    }
    return pages;
}

void PortInvoice::writeInvoices(const QString& serial, const std::vector<qint64>& ids)
{
    for (size_t i = 0; i < ids.size(); ++i) {
        m_ask.message(S("提示"), S("请准备好发票，开始打印！"), Icon::Question);
        // Built outside the try block, so a database error leaves the loop without the list of
        // unprinted invoices.
        const std::optional<std::vector<PortPage>> pages = InvoicePages(serial, ids[i]);
        if (!pages)
            continue;
        try {
            m_write(*pages);
        } catch (const std::exception& e) {
            // The cashier learns which invoices did not reach the paper.
            QStringList left;
            // Starts at the invoice that failed: with 7, 8 and 9 and a failure at 8, the message
            // names 8 and 9. Invoices skipped earlier are not named.
            for (size_t k = i; k < ids.size(); ++k)
                left << QString::number(ids[k]);
            m_ask.message(S("提示"), S("端口打印失败(") + QString::fromLocal8Bit(e.what()) + S(")，以下发票未打印：") +
                                          left.join(S("、")),
                          Icon::Warning);
            // Passes the failure on after the message, so the caller also learns that the run
            // broke off.
            throw;
        }
    }
}

void PortInvoice::PrintSettlementInvoicesToPort(const QString& serial, const QString&, qint64 settlementNo)
{
    if (formatRefused())
        return;
    // Grouping gives each invoice number once, however many rows the view holds for it, so no
    // invoice is printed twice in a run.
    const db::ResultSet rows = m_db.query(
        S("SELECT PJH000 FROM VW_SF_FP0000 WHERE JZDH00 = :jz GROUP BY PJH000 ORDER BY PJH000"), {{S("jz"), settlementNo}});
    if (rows.size() > 1)
        m_ask.message(S("提示"), S("本次有") + QString::number(rows.size()) + S("张发票！"), Icon::Question);
    if (rows.empty()) {
        m_ask.message(S("提示"), S("没有发票可打印！"), Icon::Question);
        return;
    }
    std::vector<qint64> ids;
    for (const db::Row& r : rows)
        ids.push_back(r.integer(u"PJH000"));
    writeInvoices(serial, ids);
}

void PortInvoice::PrintInvoiceToPort(const QString& serial, qint64 invoiceId)
{
    if (formatRefused())
        return;
    writeInvoices(serial, {invoiceId});
}

} // namespace his::invoice
