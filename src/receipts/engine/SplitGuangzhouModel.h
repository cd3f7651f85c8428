#pragma once

#include "invoice/engine/GuangzhouInvoice.h"

#include <QDate>
#include <QString>
#include <array>
#include <optional>

namespace his::receipts {

// The amount fields of a tab of the template-form split, in the order they are filled.
enum class GzSplitField { Billed, SelfPaid, Medicine, Consult, Treatment, Other, SelfPayDrugs, SelfPayTotal, SelfPayItems, Total };
inline constexpr int GzSplitFields = 10;

// One tab of the template-form split window: the source invoice (0) or new invoice k (1 to 5).
struct GzSplitTab {
    QString invoiceId, serial, date, name, payMethod, feeClassName, cashier;
    std::array<QString, GzSplitFields> amounts{};
    QString bankCard, words, ratioText;
    QDate pickerDate;
    QString& amount(GzSplitField f) { return amounts[size_t(f)]; }
    const QString& amount(GzSplitField f) const { return amounts[size_t(f)]; }
};

// The template-form split (TfrmMZSF_FP0000_CF0000_New) without its window: the settings its
// opener gives, the source invoice loaded into the tabs, the count of new invoices (0 to 5), the
// tabs filled, cleared and copied into the invoice record, and the check before printing.
class GuangzhouSplitModel {
public:
    static constexpr int MaxInvoices = 5;

    QString settlementNo, invoiceId, patientId, splitMode, reprintFlag, invoiceSerial;

    // Opening: the count controls by the split mode and the parameter; the source tab from the
    // loaded record; the mode's count and tabs.
    void open(const invoice::GuangzhouNewInvoice& loaded, bool splitParameter);
    bool countControls() const { return m_controls; }
    bool printVisible() const { return reprintFlag != u"M"; }
    int count() const { return m_count; }
    int activeTab() const { return m_active; }
    void setActiveTab(int k) { m_active = k; }
    bool tabShown(int k) const { return k == 0 || m_shown[size_t(k)]; }
    const GzSplitTab& tab(int k) const { return m_tabs[size_t(k)]; }

    // The add button: its refusal at five; the remove button: down to 0.
    std::optional<QString> add();
    void remove();
    void setCount(int n);
    // A new invoice's date from its picker, written as "YYYYMMDD".
    void setDate(int k, const QDate& date);

    // The split computation.
    void FillSplitInvoiceFields(int n);
    void ClearSplitTab(int k);
    invoice::GuangzhouNewInvoice CopyTabToInvoiceRecord(int k) const;
    // CheckSplitTotals: the refusal's text, or nothing when the shown invoices may print.
    std::optional<QString> CheckSplitTotals();
    // The even flag of a split into n (as_SFZC00).
    bool even(int n) const;

    void registered(const std::vector<qint64>& ids, const std::vector<QString>& serials);
    bool isRegistered() const { return !m_ids.empty(); }
    qint64 registeredId(int k) const { return k >= 1 && size_t(k) <= m_ids.size() ? m_ids[size_t(k - 1)] : 0; }

private:
    void countChanged();

    std::array<GzSplitTab, MaxInvoices + 1> m_tabs{};
    std::array<bool, MaxInvoices + 1> m_shown{};
    invoice::GuangzhouNewInvoice m_loaded;
    bool m_controls = false;
    int m_count = 1;
    int m_active = 0;
    std::vector<qint64> m_ids;
};

} // namespace his::receipts
