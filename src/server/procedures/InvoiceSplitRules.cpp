/*
 * Divides money over n invoices so that the parts add up exactly to the input, and steps a serial
 * number forward. Splitting lines builds on splitting one amount, used both for the invoice totals
 * and for each line; in both, the last part absorbs what rounding left.
 */
#include "InvoiceSplitRules.h"

#include "server/tables/ReceiptBooks.h"

#include <QRegularExpression>
#include <cstdlib>

namespace his::server {

namespace {

// amount / n to the fen: half away from zero, or toward zero.
Money fenShare(Money amount, int n, bool towardZero)
{
    const std::int64_t fen = 100;   // units per fen
    const __int128 units = amount.units();
    const __int128 divisor = __int128(n) * fen;
    const __int128 q = towardZero ? units / divisor : roundedDiv(units, std::int64_t(divisor));
    return Money::fromUnits(std::int64_t(q * fen));
}

bool changesSign(Money amount, Money rest)
{
    return (amount > Money() && rest < Money()) || (amount < Money() && rest > Money());
}

} // namespace

std::vector<Money> SplitShares(Money amount, int n)
{
    if (n < 1)
        return {};
    Money share = fenShare(amount, n, false);
    // Rounding up can overshoot: 0.05 over 10 gives 0.01 each, leaving -0.04 for the last, so the
    // shares drop to 0.00 and the last takes 0.05.
    if (changesSign(amount, amount - share * (n - 1)))
        share = fenShare(amount, n, true);
    std::vector<Money> shares(size_t(n), share);
    shares.back() = amount - share * (n - 1);
    return shares;
}

bool SplitIsEven(Money total, int n)
{
    if (n < 1)
        return false;
    // 10.00 over 4 is even (2.50 each); over 3 it is not, as 3.33 * 3 = 9.99.
    return fenShare(total, n, false) * n == total;
}

std::vector<std::vector<Money>> SplitLines(const std::vector<Money>& amounts, int n)
{
    if (n < 1)
        return {};
    Money sum;
    size_t largest = 0;
    for (size_t j = 0; j < amounts.size(); ++j) {
        sum += amounts[j];
        // Strictly greater, so the first of equal lines takes the corrections.
        if (std::llabs(amounts[j].units()) > std::llabs(amounts[largest].units()))
            largest = j;
    }
    const std::vector<Money> totals = SplitShares(sum, n);
    std::vector<std::vector<Money>> out(size_t(n), std::vector<Money>(amounts.size()));
    std::vector<Money> given(amounts.size());
    for (size_t i = 0; i + 1 < size_t(n); ++i) {
        Money invoice;
        for (size_t j = 0; j < amounts.size(); ++j) {
            out[i][j] = SplitShares(amounts[j], n)[i];
            invoice += out[i][j];
        }
        // The invoice's total decides; the difference (a few fen of rounding) goes on its largest line.
        if (!amounts.empty())
            out[i][largest] += totals[i] - invoice;
        for (size_t j = 0; j < amounts.size(); ++j)
            given[j] += out[i][j];
    }
    // Keeps each line's sum exact. Three lines of 1.00 over 3 give 0.34, 0.33, 0.33 twice, then
    // 0.32, 0.34, 0.34.
    for (size_t j = 0; j < amounts.size(); ++j)
        out[size_t(n) - 1][j] = amounts[j] - given[j];
    return out;
}

// The k-th serial counting from 1, so k = 1 returns the trimmed serial itself. Empty unless the
// serial holds exactly one run of digits.
QString SplitSerialNo(const QString& serial, int k)
{
    static const QRegularExpression parts(QStringLiteral("^(\\D*)(\\d+)(\\D*)$"));
    const QRegularExpressionMatch m = parts.match(serial.trimmed());
    if (!m.hasMatch() || k < 1)
        return {};
    QString digits = m.captured(2);
    for (int i = 1; i < k; ++i)
        digits = tables::ReceiptBooks::nextNumber(digits).value_or(digits);
    return m.captured(1) + digits + m.captured(3);
}

} // namespace his::server
