/*
 * Splits a refund's signed difference into payment rows whose amounts add up to it. Cards are
 * considered only when money is paid out; otherwise, or when no card paid, the deposit goes first
 * and cash takes the rest. It works on its arguments alone, so moving the deposit and storing the
 * rows is left to the caller.
 */
#include "RefundPayout.h"

namespace his::server {

namespace {

PayoutRow cashRow(Money amount) { return {1, QStringLiteral("现金"), QStringLiteral("人民币"), amount, {}}; }
PayoutRow depositRow(Money amount) { return {19, QStringLiteral("预交金"), QStringLiteral("人民币"), amount, {}}; }

} // namespace

std::vector<PayoutRow> planRefundPayout(Money difference, const std::vector<CardPayment>& cards, Money depositUsed,
                                        Money depositBalance)
{
    std::vector<PayoutRow> rows;
    if (difference == Money())
        return rows;
    Money cardPaid;
    QString bank;
    for (const CardPayment& c : cards)
        if (c.amount > Money()) {
            cardPaid += c.amount;
            if (bank.isEmpty())
                bank = c.bank;
        }
    if (difference < Money() && cardPaid > Money()) {
        // Every card payment goes back whole; what the patient still owes is charged again.
        for (const CardPayment& c : cards)
            if (c.amount > Money())
                rows.push_back({8, QStringLiteral("银行卡"), c.bank, -c.amount, c.cardNo});
        // With 100.00 paid by card and a difference of -30.00, the card gets -100.00 back and is
        // charged 70.00 again.
        const Money rest = cardPaid + difference;
        if (rest > Money()) {
            rows.push_back({8, QStringLiteral("银行卡"), bank, rest, {}});
            return rows;
        }
        Money fromDeposit;
        if (rest < Money() && depositUsed > Money()) {
            // Capped at the deposit used: a rest of -30.00 with 20.00 used gives -20.00 here and
            // -10.00 in cash.
            fromDeposit = rest + depositUsed >= Money() ? rest : -depositUsed;
            rows.push_back(depositRow(fromDeposit));
        }
        if (rest - fromDeposit != Money())
            rows.push_back(cashRow(rest - fromDeposit));
        return rows;
    }
    Money fromDeposit;
    if (difference > Money() && depositBalance > Money())
        fromDeposit = depositBalance >= difference ? difference : depositBalance;
    else if (difference < Money() && depositUsed > Money())
        fromDeposit = difference + depositUsed >= Money() ? difference : -depositUsed;
    // Zero parts get no row.
    if (fromDeposit != Money())
        rows.push_back(depositRow(fromDeposit));
    if (difference - fromDeposit != Money())
        rows.push_back(cashRow(difference - fromDeposit));
    return rows;
}

} // namespace his::server
