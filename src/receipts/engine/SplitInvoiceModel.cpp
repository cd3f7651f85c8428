/*
 * Divides a receipt's column amounts over several new invoices, kept as pages beside the source on
 * page 0. load fills pages 0 and 1 and stores the self-pay ratio that setFormMode reads, so it
 * must run first. Count changes pass through setCount to spread and typed amounts through
 * setAmount, with recalc rebuilding page totals and the status text from the columns. check
 * compares the totals, record and newInvoiceColumns hand the pages on, and registered stores the
 * ids after which count and amounts stay fixed.
 */
#include "SplitInvoiceModel.h"

#include "common/engine/MoneyConversions.h"
#include "platform/core/Text.h"
#include "server/procedures/InvoiceSplitRules.h"

namespace his::receipts {

namespace {

// What an amount's text counts as: blank is none, unreadable text 0 (a typed "7." is 7).
std::optional<Money> readSplitAmount(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // A point at either end is repaired before parsing: "7." becomes "7" and ".5" becomes "0.5".
    if (t.endsWith(u'.'))
        t.chop(1);
    if (t.startsWith(u'.'))
        t.prepend(u'0');
    // Unreadable text gives 0 and not "none". The difference matters later: spread skips a column
    // without an amount, and amountText shows it blank instead of "0.00".
    return Money::parse(t).value_or(Money());
}

// For sums and comparisons, where a blank may count as 0.
Money splitTextMoney(const QString& text) { return readSplitAmount(text).value_or(Money()); }

QString splitFmt(Money m) { return m.rounded(2).toString(2); }

QString splitCapitals(Money m) { return common::MoneyToChinese(m.rounded(2)).value_or(QString()); }

} // namespace

// Page 1 starts as a near copy of the source, so one new invoice already carries its amounts. The
// split mode is not reset here, so setFormMode has to follow each load to match the new ratio.
void SplitInvoiceModel::load(const invoice::GuangzhouReceipt& g, qint64 settlementNo, qint64 sourceInvoiceId)
{
    m_pages = {};
    m_ids.clear();
    m_loaded = g;
    m_sourceId = sourceInvoiceId;
    m_ratio = g.selfPayRatio;
    const QString number = QString::number(settlementNo);
    for (int k : {0, 1}) {
        SplitPage& p = m_pages[size_t(k)];
        p.ratioText = g.insuranceName;
        p.remark = g.remark;
        p.invoiceNo = number;
        p.date = g.date;
        p.patientLine = g.patientLine;
        p.personal = g.total;
        p.bankCard = g.paidAmount;
        p.total = g.selfPayTotal;
        p.billed = g.difference;
        p.capitals = g.text3;
        p.cashier = g.operatorName;
        p.summary = g.summary;
        p.caption14 = g.text1;
        // Indexes 12 and 13 are the thirteenth and fourteenth columns; they are loaded on the
        // source page only and start blank on page 1.
        for (int c = 0; c < Columns; ++c)
            if (k == 0 || (c != 12 && c != 13))
                p.amounts[size_t(c)] = readSplitAmount(g.columns[size_t(c)]);
    }
    m_pages[0].serial = g.serialNo;
    m_pages[1].publicFeeNo = g.publicFeeNo;
    // The captions of columns 13 and 15 follow the source's amounts.
    m_pages[0].caption13 = g.columns[12].trimmed().isEmpty() ? QString() : S("其中自费药");
    m_pages[0].caption15 = g.columns[14].trimmed().isEmpty() ? QString() : S("其中自费项目");
    m_count = 1;
    // Comes last because it reads the ratio and the amounts set above; at a ratio of 10000 it
    // replaces page 1's loaded totals with the sum of its columns.
    recalc();
}

// Any other ratio turns the automatic split off even in form mode "1", and spread then leaves the
// amounts as they are.
void SplitInvoiceModel::setFormMode(const QString& formMode) { m_splitMode = formMode == u"1" && m_ratio == 10000; }

// A null source keeps the serial that load set, while an empty but non-null one replaces it.
void SplitInvoiceModel::setSerials(const QString& newInvoice1, const QString& source)
{
    m_pages[1].serial = newInvoice1;
    if (!source.isNull())
        m_pages[0].serial = source;
}

// Too high a count is refused with a message; a count below 1, or a call after registration, is
// ignored without one.
std::optional<QString> SplitInvoiceModel::setCount(int n)
{
    if (isRegistered())
        return std::nullopt;
    if (n > MaxInvoices)
        return S("系统设置收费票据最多的张数为10张！");
    if (n < 1)
        return std::nullopt;
    m_count = n;
    // Pages past the new count are emptied before the spread, since recalc adds up hidden pages
    // too. Going from 3 to 2 must not leave the third page's amounts in the status line.
    for (int k = n + 1; k <= MaxInvoices; ++k)
        clearNewInvoice(k);
    spread(n);
    return std::nullopt;
}

std::optional<QString> SplitInvoiceModel::add()
{
    if (m_count >= MaxInvoices)
        return S("系统设置一张收费票据最多的张数为10张！");
    return setCount(m_count + 1);
}

void SplitInvoiceModel::remove()
{
    if (m_count > 1)
        setCount(m_count - 1);
}

// Both numbers count from 1, and k = 0 is refused so that the source cannot be edited. A blank
// text removes the amount.
void SplitInvoiceModel::setAmount(int k, int c, const QString& text)
{
    if (isRegistered() || k < 1 || k > MaxInvoices || c < 1 || c > Columns)
        return;
    m_pages[size_t(k)].amounts[size_t(c - 1)] = readSplitAmount(text);
    recalc();
}

void SplitInvoiceModel::formatAmounts()
{
    // Amounts hold their values; the texts are written from them.
}

// Besides digits and backspace only a first point is taken, so "12.5" refuses another one and a
// minus sign cannot be typed.
bool SplitInvoiceModel::acceptsKey(const QString& text, QChar key)
{
    if ((key >= u'0' && key <= u'9') || key == u'\b')
        return true;
    return key == u'.' && !text.contains(u'.');
}

QString SplitInvoiceModel::amountText(int k, int c) const
{
    const std::optional<Money>& a = m_pages[size_t(k)].amounts[size_t(c - 1)];
    return a ? splitFmt(*a) : QString();
}

// Page 1 is left alone, as the count never falls below 1.
void SplitInvoiceModel::clearNewInvoice(int k)
{
    if (k < 2 || k > MaxInvoices)
        return;
    SplitPage& p = m_pages[size_t(k)];
    p.invoiceNo.clear();
    p.date.clear();
    p.patientLine.clear();
    p.ratioText.clear();
    p.amounts = {};
    // At a ratio of 10000 recalc writes capitals and personal on this page too, so those two are
    // cleared after it. The next recalc writes them again.
    recalc();
    p.capitals.clear();
    p.personal.clear();
    p.cashier.clear();
}

// Divides each source column by itself, so 30.00 over 3 gives 10.00 on each page. It overwrites
// amounts typed earlier in those columns; a column blank in the source keeps what the pages hold.
void SplitInvoiceModel::spread(int n)
{
    if (!m_splitMode || n < 1)
        return;
    for (int c = 0; c < Columns; ++c) {
        const std::optional<Money>& source = m_pages[0].amounts[size_t(c)];
        if (!source)
            continue;
        const std::vector<Money> shares = server::SplitShares(*source, n);
        for (int k = 1; k <= n; ++k)
            m_pages[size_t(k)].amounts[size_t(c)] = shares[size_t(k - 1)];
    }
    recalc();
}

// Numbers the pages from page 1's serial, so setSerials or the user's entry must come before it.
// Number and date are filled only where blank, while patient line, ratio text and cashier are
// overwritten on each page.
void SplitInvoiceModel::fillHeaders(const QString& operatorName)
{
    QString first = m_pages[1].serial.trimmed();
    if (first.isEmpty())
        first = S("0");
    const QString digits = server::SplitSerialNo(first, 1);
    // A serial counts as a number only if it holds a digit from 1 to 9. With an empty or all-zero
    // one, serials and remarks are blanked on all new pages.
    bool numbered = !digits.isEmpty();
    if (numbered) {
        numbered = false;
        for (QChar ch : digits)
            numbered = numbered || (ch >= u'1' && ch <= u'9');
    }
    for (int k = 1; k <= MaxInvoices; ++k) {
        SplitPage& p = m_pages[size_t(k)];
        // The first keeps what was typed; the others number on from it, width and prefix kept.
        if (k > 1)
            p.serial = numbered ? server::SplitSerialNo(first, k) : QString();
        else if (!numbered)
            p.serial.clear();
        p.remark = numbered ? m_loaded.remark : QString();
        if (p.invoiceNo.trimmed().isEmpty())
            p.invoiceNo = m_pages[0].invoiceNo;
        if (p.date.trimmed().isEmpty())
            p.date = m_pages[0].date;
        p.patientLine = m_pages[0].patientLine;
        p.ratioText = m_pages[0].ratioText;
        p.cashier = operatorName;
        p.publicFeeNo = m_pages[0].publicFeeNo;
    }
}

void SplitInvoiceModel::recalc()
{
    Money all;
    for (int k = 1; k <= MaxInvoices; ++k) {
        SplitPage& p = m_pages[size_t(k)];
        Money s;
        for (int c = 1; c <= Columns; ++c)
            if (counted(c) && p.amounts[size_t(c - 1)])
                s += *p.amounts[size_t(c - 1)];
        // At other ratios the page texts keep what load gave them and only the status line
        // changes.
        if (m_ratio == 10000) {
            p.personal = p.total = splitFmt(s);
            p.billed = splitFmt(Money());
            p.capitals = splitCapitals(s);
        }
        all += s;
    }
    const Money source = splitTextMoney(m_pages[0].personal);
    m_status = S("发票金额:") + m_pages[0].personal + S("、拆分发票总额:") + splitFmt(all) + S("、拆分发票后剩余金额:") +
               splitFmt(source - all);
}

std::optional<QString> SplitInvoiceModel::check()
{
    Money sum;
    bool first = true;
    for (int k = 1; k <= MaxInvoices; ++k) {
        if (!pageVisible(k))
            continue;
        SplitPage& p = m_pages[size_t(k)];
        // A blank total is stored as "0" on the page, so the page changes even if the check then
        // refuses it.
        if (p.total.trimmed().isEmpty())
            p.total = S("0");
        // Every shown invoice is checked for a blank one, not only the first two.
        if (p.summary.trimmed().isEmpty() && splitTextMoney(p.total).isZero())
            return S("打印失败，请核对[新发票") + QString::number(k) + S("]的内容，系统不允许打印空白发票！");
        sum += splitTextMoney(p.total);
        first = false;
    }
    // No visible page means there is nothing to compare, so the source's own total is used and the
    // difference is 0.
    if (first)
        sum = splitTextMoney(m_pages[0].total);
    const Money diff = sum - splitTextMoney(m_pages[0].total);
    // One Money unit of difference either way is accepted.
    if (diff > Money::fromUnits(1) || diff < Money::fromUnits(-1))
        return S("收费票据打印失败！\r新收费票据的总金额[") + splitFmt(sum) + S("元]应该与原收费票据[") + m_pages[0].personal +
               S("元]的金额相等！\r请仔细核对后再打印！");
    return std::nullopt;
}

// Starts from the caller's record, so fields not set here keep their values. The source page
// returns its columns as the loaded text, while new pages write theirs with two decimals.
invoice::GuangzhouReceipt SplitInvoiceModel::record(int k, const invoice::GuangzhouReceipt& current) const
{
    const SplitPage& p = m_pages[size_t(k)];
    invoice::GuangzhouReceipt g = current;
    g.serialNo = p.serial;
    g.text1 = p.caption14;
    g.text2 = p.caption15;
    g.patientLine = p.patientLine;
    g.insuranceName = p.ratioText;
    for (int c = 1; c <= Columns; ++c)
        g.columns[size_t(c - 1)] = k == 0 ? m_loaded.columns[size_t(c - 1)] : amountText(k, c);
    g.text3 = p.capitals;
    g.total = p.personal.trimmed().isEmpty() ? S("0") : p.personal;
    // For pages after the first, the paid amount stays as it was in the caller's record.
    if (k <= 1)
        g.paidAmount = p.bankCard;
    g.selfPayTotal = p.total.trimmed().isEmpty() ? S("0") : p.total;
    // Worked out after blanks have become "0": a self-pay total of 100.00 and a total of 80.00
    // give 20.00.
    g.difference = splitFmt(splitTextMoney(g.selfPayTotal) - splitTextMoney(g.total));
    g.publicFeeNo = k <= 1 ? m_pages[1].publicFeeNo : p.publicFeeNo;
    g.operatorName = p.cashier;
    g.summary = p.summary;
    g.date = p.date;
    g.remark = m_loaded.remark;
    g.ratioLabel = m_loaded.ratioLabel;
    return g;
}

// One entry for each page from 1 to the count, in page order. Blank amounts become 0 and the rest
// are rounded to two decimals; the arrays are fixed at 18, so Columns must not exceed that.
std::vector<std::array<Money, 18>> SplitInvoiceModel::newInvoiceColumns() const
{
    std::vector<std::array<Money, 18>> out;
    for (int k = 1; k <= m_count; ++k) {
        std::array<Money, 18> cols{};
        for (int c = 0; c < Columns; ++c)
            cols[size_t(c)] = m_pages[size_t(k)].amounts[size_t(c)].value_or(Money()).rounded(2);
        out.push_back(cols);
    }
    return out;
}

// Serial i goes to page i + 1 because page 0 is the source, and serials beyond the last page are
// ignored. With ids stored, setCount and setAmount stop changing the pages.
void SplitInvoiceModel::registered(const std::vector<qint64>& ids, const std::vector<QString>& serials)
{
    m_ids = ids;
    for (size_t i = 0; i < serials.size() && i + 1 <= size_t(MaxInvoices); ++i) {
        SplitPage& p = m_pages[i + 1];
        // A reprint's mark stays in front of the registered number.
        const QString mark = p.serial.startsWith(S("[补打]")) ? S("[补打]") : QString();
        p.serial = mark + serials[i];
    }
}

} // namespace his::receipts
