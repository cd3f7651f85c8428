#pragma once

#include "platform/core/Money.h"

#include <QString>
#include <vector>

// How the difference of a refund is paid out or collected, by payment mode: what a bank card
// paid goes back to that card, the deposit used in the settlement's chain goes back to the
// deposit account, the rest is cash; an amount to collect comes from the deposit balance first.
namespace his::server {

struct PayoutRow {
    int mode = 1;          // ZFFS00: 1 cash, 8 bank card, 19 deposit
    QString name;          // "现金", "银行卡", "预交金"
    QString category;      // the bank's name, else "人民币"
    Money amount;          // negative: paid out
    QString cardNo;

    bool operator==(const PayoutRow&) const = default;
};

struct CardPayment {
    Money amount;          // what the card paid (positive)
    QString bank, cardNo;
};

// `difference`: negative to pay out, positive to collect. `cards`: the card payments of the
// settlement refunded; `depositUsed`: the deposit paid along its chain; `depositBalance`: the
// unfrozen deposit account's balance. No card row gives back more than its card paid, and the
// deposit gives back no more than was paid from it nor takes more than its balance.
std::vector<PayoutRow> planRefundPayout(Money difference, const std::vector<CardPayment>& cards, Money depositUsed,
                                        Money depositBalance);

} // namespace his::server
