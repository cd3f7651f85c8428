/*
 * Fetches the wallet balance by passing the hospital id on to ReadWalletBalance.
 */
#include "WalletReading.h"

#include "interfaces/engine/Wallet.h"

namespace his::charge {

std::optional<his::Money> readWalletBalance(const QString& hospitalId)
{
    return interfaces::ReadWalletBalance(hospitalId);
}

} // namespace his::charge
