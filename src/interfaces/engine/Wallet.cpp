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

} // namespace his::interfaces
