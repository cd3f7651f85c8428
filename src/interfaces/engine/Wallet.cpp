#include "Wallet.h"

#include "CardLibrary.h"

namespace his::interfaces {

int CallSbkYktIcGetInfo(const QString& hospitalId, int function, const QString& inText, QString& outInfo,
                        int& outBalanceFen)
{
    outInfo = inText;
    outBalanceFen = 0;
    return cardLibrary().cardInfo(hospitalId, function, outInfo, outBalanceFen);
}

std::optional<Money> ReadWalletBalance(const QString& hospitalId)
{
    QString info;
    int fen = 0;
    if (CallSbkYktIcGetInfo(hospitalId, CardInfoBalance, QString(), info, fen) != 0)
        return std::nullopt;
    return Money::fromFen(fen);
}

} // namespace his::interfaces
