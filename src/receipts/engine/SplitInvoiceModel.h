#pragma once

#include "invoice/engine/GuangzhouInvoice.h"
#include "platform/core/Money.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace his::receipts {

// One page of the receipt-form split window: the source invoice (0) or new invoice k (1 to 10).
struct SplitPage {
    QString invoiceNo;   // the settlement number
    QString date, serial, remark, patientLine, ratioText, publicFeeNo, cashier, summary;
    QString caption13, caption14, caption15;
    std::array<std::optional<Money>, 18> amounts{};   // blank: none
    QString total, personal, billed, capitals, bankCard;
};

// The amounts of the receipt-form split (TfrmMZSF_FP0000_CF0000): the source invoice loaded from
// its receipt record, up to ten new invoices spread from it or typed, their totals, capitals and
// the summary of what is still unassigned, the check before printing, and each page as the
// receipt record that prints it. No window: the window shows this state and forwards its events.
class SplitInvoiceModel {
public:
    static constexpr int MaxInvoices = 10;
    static constexpr int Columns = 18;

    // LoadOriginalInvoice: the source page and new invoice 1 from the loaded receipt record.
    void load(const invoice::GuangzhouReceipt& record, qint64 settlementNo, qint64 sourceInvoiceId);
    // Split mode: the caller allows it ("1") and the invoice's self-pay ratio is exactly 1.
    void setFormMode(const QString& formMode);
    bool splitMode() const { return m_splitMode; }
    qint64 sourceInvoiceId() const { return m_sourceId; }
    qint64 selfPayRatio() const { return m_ratio; }
    QString settlementText() const { return m_pages[0].invoiceNo; }

    int count() const { return m_count; }
    bool pageVisible(int k) const { return k == 0 || (m_splitMode && k <= m_count); }
    // A count change (1 to 10): the new invoices past it emptied, the amounts spread again, the
    // headers written. Above 10: the refusal's text, nothing changed.
    std::optional<QString> setCount(int n);
    // The add button's refusal at ten; otherwise the count goes up.
    std::optional<QString> add();
    void remove();

    // The cashier's text in an amount of new invoice k (1..10), column c (1..18): blank is no
    // amount, unreadable text counts as 0. The totals follow at once.
    void setAmount(int k, int c, const QString& text);
    // Leaving an amount: every amount of the new invoices written as its value ("12" -> "12.00").
    void formatAmounts();
    // The key filter: digits and backspace; one point.
    static bool acceptsKey(const QString& text, QChar key);
    QString amountText(int k, int c) const;

    void clearNewInvoice(int k);
    void fillHeaders(const QString& operatorName);
    void spread(int n);

    const SplitPage& page(int k) const { return m_pages[size_t(k)]; }
    void setDate(int k, const QString& date) { m_pages[size_t(k)].date = date; }
    // The serial typed by the caller into new invoice 1, and the source's own.
    void setSerials(const QString& newInvoice1, const QString& source);
    bool statusVisible() const { return m_ratio == 10000; }
    QString status() const { return m_status; }

    // CheckNewInvoiceTotals: the refusal's text, or nothing when the shown invoices may print.
    std::optional<QString> check();
    // Page k as the receipt record that prints it (the bank-card text of pages 2 to 10 is the
    // record's current one).
    invoice::GuangzhouReceipt record(int k, const invoice::GuangzhouReceipt& current) const;
    // The column amounts of the shown new invoices, in order.
    std::vector<std::array<Money, 18>> newInvoiceColumns() const;

    // After the registration: the split is fixed and every page carries its registered id and serial.
    void registered(const std::vector<qint64>& ids, const std::vector<QString>& serials);
    bool isRegistered() const { return !m_ids.empty(); }
    qint64 registeredId(int k) const { return k >= 1 && size_t(k) <= m_ids.size() ? m_ids[size_t(k - 1)] : 0; }

private:
    void recalc();
    static bool counted(int c) { return c != 7 && c != 8 && c != 17 && c != 18; }

    std::array<SplitPage, MaxInvoices + 1> m_pages{};
    invoice::GuangzhouReceipt m_loaded;
    qint64 m_ratio = 10000;
    qint64 m_sourceId = 0;
    bool m_splitMode = false;
    int m_count = 1;
    QString m_status;
    std::vector<qint64> m_ids;
};

} // namespace his::receipts
