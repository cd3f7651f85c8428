/*
 * Reads the card through the card library, both balance forms ending in CallSbkYktIcGetInfo, whose
 * fen become Money.
 */
#include "Wallet.h"
#include "WalletPayment.h"

#include "CardLibrary.h"

namespace his::interfaces {

int CallSbkYktIcGetInfo(const QString& hospitalId, int function, const QString& inText, QString& outInfo,
                        int& outBalanceFen)
{
    // The library takes its input and leaves its answer in the same string, so inText is copied in
    // first.
    outInfo = inText;
    outBalanceFen = 0;
    return cardLibrary().cardInfo(hospitalId, function, outInfo, outBalanceFen);
}

std::optional<Money> ReadWalletBalance(const QString& hospitalId)
{
    // Callers of this form learn only that there is no balance, not why.
    QString refusal;
    return ReadWalletBalance(hospitalId, CardInfoBalance, refusal);
}

std::optional<Money> ReadWalletBalance(const QString& hospitalId, int function, QString& refusal)
{
    QString info;
    int fen = 0;
    const int code = CallSbkYktIcGetInfo(hospitalId, function, QString(), info, fen);
    if (code != 0) {
        refusal = WalletCardError(code);
        return std::nullopt;
    }
    return Money::fromFen(fen);
}

} // namespace his::interfaces
