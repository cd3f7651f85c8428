/*
 * Works out cash change from two typed texts, storing a result only when both parse as amounts.
 */
#include "CashChange.h"

#include "platform/core/TypedAmount.h"

namespace his::settle {

namespace {

QString dueNotANumber() { return QStringLiteral("应收病人现金的数值不是有效的数值，请重新输入！"); }
QString givenNotANumber() { return QStringLiteral("实收病人现金的数值不是有效的数值，请重新输入！"); }

// Both fields are amounts the cashier types: whole fen, or not a number at all.
std::optional<his::Money> cashNumber(const QString& text) { return his::typedAmount(text.trimmed()); }

} // namespace

// The amount due is checked first, so if both texts are bad the notice points to that field.
std::optional<CashChange::Notice> CashChange::show()
{
    if (m_due.isEmpty())
        m_due = QStringLiteral("0");
    if (m_given.isEmpty())
        m_given = QStringLiteral("0");
    if (!cashNumber(m_due))
        return Notice{dueNotANumber(), Field::Due};
    if (!cashNumber(m_given))
        return Notice{givenNotANumber(), Field::Given};
    compute();
    return std::nullopt;
}

// An emptied field gives no notice and leaves the previous change text standing.
std::optional<CashChange::Notice> CashChange::givenChanged(const QString& text)
{
    m_given = text;
    if (m_given.isEmpty())
        return std::nullopt;
    if (!cashNumber(m_given))
        return Notice{givenNotANumber(), Field::Given};
    compute();
    return std::nullopt;
}

// Given 100 and due 87.50 yield 12.50; too little cash yields a negative amount, not a refusal.
void CashChange::compute()
{
    const auto due = cashNumber(m_due);
    const auto given = cashNumber(m_given);
    if (due && given)
        m_change = (*given - *due).toString(2);
}

} // namespace his::settle
