/*
 * Splits one invoice's amounts over up to five new invoices held as tabs, with the source in tab
 * 0. The opener sets the public settings first, because open reads the split mode, the reprint
 * flag and the serial while it loads the tabs. Later changes of the count go through setCount to
 * countChanged, which shows or clears tabs, has FillSplitInvoiceFields divide the source and
 * copies the active tab into the shared record invoice::gInv(). CheckSplitTotals compares the
 * shown tabs with the source, and registered stores the ids that freeze the count.
 */
#include "SplitGuangzhouModel.h"

#include "common/engine/MoneyConversions.h"
#include "platform/core/Text.h"
#include "server/procedures/InvoiceSplitRules.h"

namespace his::receipts {

namespace {

// Blank and unreadable text both count as 0, so sums need no check of their own.
Money gzSplitMoney(const QString& text) { return Money::parse(text.trimmed()).value_or(Money()); }

QString gzSplitFmt(Money m) { return m.rounded(2).toString(2); }

// "自付比率(" + part / whole to two decimals + ")", or "自付比率(0)" for a whole of 0.
QString gzSplitRatioText(Money part, Money whole)
{
    // The whole is tested after rounding, so an amount that only rounds to 0.00 also takes this
    // way and the division below never gets a zero divisor.
    if (whole.rounded(2).isZero())
        return S("自付比率(0)");
    // The factor 100 makes the quotient a count of hundredths, which fromFen turns back into two
    // decimals: 7.50 of 30.00 gives 25, written "0.25". The wide type keeps the multiplication
    // from overflowing.
    __int128 p = __int128(part.units()) * 100;
    std::int64_t w = whole.units();
    // The sign moves to the numerator so that roundedDiv gets a positive divisor.
    if (w < 0) {
        p = -p;
        w = -w;
    }
    return S("自付比率(") + Money::fromFen(roundedDiv(p, w)).toString(2) + u')';
}

} // namespace

// Clearing the ids lets the model be used again for another source after a registration. Tab 0 is
// filled completely before the mode is looked at, because both ways below copy or divide it.
void GuangzhouSplitModel::open(const invoice::GuangzhouNewInvoice& v, bool splitParameter)
{
    m_loaded = v;
    m_ids.clear();
    m_tabs = {};
    m_shown = {};
    m_controls = splitMode == u"Y" && splitParameter;
    GzSplitTab& s = m_tabs[0];
    s.invoiceId = v.invoiceNo;
    s.serial = invoiceSerial;
    s.name = v.patientName;
    s.date = v.date;
    s.payMethod = v.payMethod;
    s.feeClassName = v.payCategoryName;
    s.cashier = v.cashierName;
    s.amount(GzSplitField::Billed) = v.billedAmount;
    s.amount(GzSplitField::SelfPaid) = v.selfPaid;
    s.amount(GzSplitField::Medicine) = v.medicineFee;
    s.amount(GzSplitField::Consult) = v.consultFee;
    s.amount(GzSplitField::Treatment) = v.treatmentFee;
    s.amount(GzSplitField::Other) = v.otherFee;
    s.bankCard = v.paidAmount;
    s.amount(GzSplitField::SelfPayDrugs) = v.selfPayDrugs;
    s.amount(GzSplitField::SelfPayItems) = v.selfPayItems;
    s.ratioText = v.selfPayRatioText;
    s.amount(GzSplitField::SelfPayTotal) = v.selfPayTotal;
    s.amount(GzSplitField::Total) = v.cashPaid;
    s.words = common::MoneyToChinese(gzSplitMoney(v.cashPaid)).value_or(QString());
    // A reprint is one whole copy of the source, marked behind its serial. It returns before
    // countChanged, which would clear or divide tabs and replace the shared record.
    if (reprintFlag == u"Y") {
        m_count = 1;
        m_tabs[1] = s;
        m_tabs[1].serial = server::SplitSerialNo(s.serial, 1) + S("(补打)");
        m_shown[1] = true;
        m_active = 1;
        return;
    }
    // Outside a reprint the serial comes from the loaded record and replaces the opener's
    // invoiceSerial set above.
    s.serial = v.serialNo;
    // With the controls off, FillSplitInvoiceFields returns at once, so the tabs that countChanged
    // clears stay unfilled.
    if (reprintFlag == u"M")
        m_controls = false;
    m_count = 0;
    countChanged();
}

// After registration a call does nothing and gives no message; the refusal text is only for a full
// set of five.
std::optional<QString> GuangzhouSplitModel::add()
{
    if (isRegistered())
        return std::nullopt;
    if (m_count >= MaxInvoices)
        return S("系统设置一张收费票据最多的张数为5张！");
    setCount(m_count + 1);
    return std::nullopt;
}

void GuangzhouSplitModel::remove()
{
    if (m_count > 0)
        setCount(m_count - 1);
}

void GuangzhouSplitModel::setCount(int n)
{
    if (isRegistered() || n < 0 || n > MaxInvoices)
        return;
    m_count = n;
    countChanged();
}

// Tabs 1 to n are shown and the last of them becomes active; with 0 the source is active and tabs
// 1 to 5 are cleared. The shared record is copied last, once the tabs hold their new amounts.
void GuangzhouSplitModel::countChanged()
{
    const int n = m_count;
    if (n == 0) {
        m_active = 0;
        for (int k = 1; k <= MaxInvoices; ++k) {
            m_shown[size_t(k)] = false;
            ClearSplitTab(k);
        }
    } else {
        // Set here as well as in the fill below, which does nothing while the controls are off.
        m_tabs[size_t(n)].serial = server::SplitSerialNo(m_tabs[0].serial, n);
        for (int k = 1; k <= MaxInvoices; ++k) {
            m_shown[size_t(k)] = k <= n;
            if (k > n)
                ClearSplitTab(k);
        }
        m_active = n;
    }
    // A count of 0 still fills tab 1 with the whole source, although that tab is not shown.
    FillSplitInvoiceFields(std::max(n, 1));
    invoice::gInv() = CopyTabToInvoiceRecord(m_active);
}

// Keeps the picker's date and the printed text in step. An invalid date gives an empty text.
void GuangzhouSplitModel::setDate(int k, const QDate& date)
{
    if (k < 1 || k > MaxInvoices)
        return;
    m_tabs[size_t(k)].pickerDate = date;
    m_tabs[size_t(k)].date = date.toString(S("yyyyMMdd"));
}

// Blank source fields leave the tab's own value in place, so a fill adds to a tab and does not
// empty it. Nothing happens while the count controls are off.
void GuangzhouSplitModel::FillSplitInvoiceFields(int n)
{
    if (!m_controls || n < 1 || n > MaxInvoices)
        return;
    const GzSplitTab& s = m_tabs[0];
    // An amount that is blank in the source gets no shares, and the empty vector later tells the
    // loop to leave that field alone.
    std::array<std::vector<Money>, GzSplitFields> shares;
    for (int f = 0; f < GzSplitFields; ++f)
        if (!s.amounts[size_t(f)].isEmpty())
            shares[size_t(f)] = server::SplitShares(gzSplitMoney(s.amounts[size_t(f)]), n);
    for (int k = 1; k <= n; ++k) {
        GzSplitTab& t = m_tabs[size_t(k)];
        if (!s.name.isEmpty())
            t.name = s.name;
        if (!s.payMethod.isEmpty())
            t.payMethod = s.payMethod;
        if (!s.cashier.isEmpty())
            t.cashier = s.cashier;
        if (!s.feeClassName.isEmpty())
            t.feeClassName = s.feeClassName;
        if (!s.invoiceId.trimmed().isEmpty())
            t.invoiceId = s.invoiceId;
        if (!s.serial.trimmed().isEmpty())
            t.serial = k == 1 ? s.serial : server::SplitSerialNo(s.serial, k);
        if (!s.date.trimmed().isEmpty()) {
            const QString d = s.date.trimmed();
            t.date = d;
            // Year, month and day are cut out by position, so the text must hold eight digits; a
            // shorter one gives an invalid picker date.
            t.pickerDate = QDate(d.mid(0, 4).toInt(), d.mid(4, 2).toInt(), d.mid(6, 2).toInt());
        }
        // Every field is split by its own shares, the rest on the last, so each adds up to the source's.
        for (int f = 0; f < GzSplitFields; ++f)
            if (!shares[size_t(f)].empty())
                t.amounts[size_t(f)] = gzSplitFmt(shares[size_t(f)][size_t(k - 1)]);
        const Money total = gzSplitMoney(t.amount(GzSplitField::Total));
        if (!s.amount(GzSplitField::Total).isEmpty())
            t.words = common::MoneyToChinese(total).value_or(QString());
        // The self-pay total is added up again from the tab's two shares and replaces its own
        // share from the loop, so the three printed figures agree. Drugs 5.00 and items 2.50 on a
        // total of 30.00 give 7.50 and a ratio of 0.25.
        const Money own = gzSplitMoney(t.amount(GzSplitField::SelfPayDrugs)) + gzSplitMoney(t.amount(GzSplitField::SelfPayItems));
        t.amount(GzSplitField::SelfPayTotal) = gzSplitFmt(own);
        t.ratioText = gzSplitRatioText(own, total);
    }
}

void GuangzhouSplitModel::ClearSplitTab(int k)
{
    if (k < 1 || k > MaxInvoices)
        return;
    GzSplitTab& t = m_tabs[size_t(k)];
    t.invoiceId.clear();
    t.serial.clear();
    t.date.clear();
    t.name.clear();
    t.feeClassName.clear();
    t.payMethod.clear();
    t.cashier.clear();
    for (GzSplitField f : {GzSplitField::Billed, GzSplitField::SelfPaid, GzSplitField::Medicine, GzSplitField::Consult,
                           GzSplitField::Treatment, GzSplitField::Other, GzSplitField::SelfPayDrugs, GzSplitField::SelfPayTotal,
                           GzSplitField::SelfPayItems})
        t.amount(f).clear();
}

// Builds a new record from tab k, which must be 0 to 5 as it is not checked. The pay category name
// is carried over from the shared record, not taken from the tab.
invoice::GuangzhouNewInvoice GuangzhouSplitModel::CopyTabToInvoiceRecord(int k) const
{
    const GzSplitTab& t = m_tabs[size_t(k)];
    invoice::GuangzhouNewInvoice r;
    r.payCategoryName = invoice::gInv().payCategoryName;
    r.settlementNo = settlementNo;
    r.invoiceNo = t.invoiceId;
    r.serialNo = t.serial;
    r.patientName = t.name;
    r.date = t.date;
    r.payMethod = t.payMethod;
    r.billedAmount = t.amount(GzSplitField::Billed);
    r.selfPaid = t.amount(GzSplitField::SelfPaid);
    r.medicineFee = t.amount(GzSplitField::Medicine);
    r.consultFee = t.amount(GzSplitField::Consult);
    r.treatmentFee = t.amount(GzSplitField::Treatment);
    r.otherFee = t.amount(GzSplitField::Other);
    r.amountInWords = t.words;
    r.amountText = t.amount(GzSplitField::Total);
    r.cashierName = t.cashier;
    // Only tabs 0 and 1 pass on a paid amount; later invoices leave it empty.
    r.paidAmount = k <= 1 ? t.bankCard : QString();
    r.selfPayTotal = t.amount(GzSplitField::SelfPayTotal);
    r.selfPayDrugs = t.amount(GzSplitField::SelfPayDrugs);
    r.selfPayItems = t.amount(GzSplitField::SelfPayItems);
    r.selfPayRatioText = t.ratioText;
    return r;
}

std::optional<QString> GuangzhouSplitModel::CheckSplitTotals()
{
    // Shown tabs run from 1 upwards, so a hidden tab 1 means there are none. The sum then starts
    // at the source's total and the comparison below passes.
    Money sum = m_shown[1] ? Money() : gzSplitMoney(m_tabs[0].amount(GzSplitField::Total));
    for (int k = 1; k <= MaxInvoices; ++k) {
        if (!m_shown[size_t(k)])
            continue;
        // Taken by reference, so a blank total is written back to the tab as "0" before it is
        // refused.
        QString& total = m_tabs[size_t(k)].amount(GzSplitField::Total);
        if (total.trimmed().isEmpty())
            total = S("0");
        // Every shown invoice is checked for a blank one, not only the first two.
        if (gzSplitMoney(total).isZero())
            return S("打印失败，请核对[新发票") + QString::number(k) + S("]的内容，系统不允许打印空白发票！");
        sum += gzSplitMoney(total);
    }
    // A difference of exactly one Money unit either way still passes; anything larger is refused.
    const Money diff = sum - gzSplitMoney(m_tabs[0].amount(GzSplitField::Total));
    if (diff > Money::fromUnits(1) || diff < Money::fromUnits(-1))
        return S("收费票据打印失败！\r新收费票据的总金额[") + gzSplitFmt(sum) + S("元]应该与原收费票据[") +
               m_tabs[0].amount(GzSplitField::Total) + S("元]的金额相等！\r请仔细核对后再打印！");
    return std::nullopt;
}

bool GuangzhouSplitModel::even(int n) const { return server::SplitIsEven(gzSplitMoney(m_tabs[0].amount(GzSplitField::Total)), n); }

// Serial i belongs to tab i + 1, as tab 0 is the source; serials beyond the fifth are ignored. A
// reprint mark at the end of the old serial is put behind the new one. An empty id list leaves the
// model unregistered.
void GuangzhouSplitModel::registered(const std::vector<qint64>& ids, const std::vector<QString>& serials)
{
    m_ids = ids;
    for (size_t i = 0; i < serials.size() && i < size_t(MaxInvoices); ++i) {
        GzSplitTab& t = m_tabs[i + 1];
        const QString mark = t.serial.endsWith(S("(补打)")) ? S("(补打)") : QString();
        t.serial = serials[i] + mark;
    }
}

} // namespace his::receipts
