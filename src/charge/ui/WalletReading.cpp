#include "WalletReading.h"

#include "interfaces/engine/Wallet.h"

namespace his::charge {

std::optional<his::Money> readWalletBalance(const QString& hospitalId)
{
    QString info;
    int balanceFen = 0;
    if (interfaces::CallSbkYktIcGetInfo(hospitalId, interfaces::CardInfoBalance, QString(), info, balanceFen) != 0)
        return std::nullopt;
    return his::Money::fromFen(balanceFen);
}

} // namespace his::charge
