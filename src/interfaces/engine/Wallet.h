#pragma once

#include "platform/core/Money.h"

#include <QString>
#include <optional>

// The electronic wallet on the social-security card, reached through the card library ICK_DLL.
namespace his::interfaces {

// The functions of SBK_YKT_ICGETINFO.
inline constexpr int CardInfoHolderAndBalance = 0;
inline constexpr int CardInfoHolder = 1;
inline constexpr int CardInfoBalance = 2;
inline constexpr int CardInfoOtherPlaceCard = 3;

// Asks the card library (ICK_DLL of the workstation folder, loaded for this call) about the card
// in the reader. outInfo starts as inText and leaves as the library's answer: for functions 0
// and 1 the fixed-width card information, whose positions count GBK bytes (1-32 name, 33-34 sex,
// 35-42 birth date, 43-44 document type, 45-76 document number, 77-96 bank card number, 97-105
// social-security card number); for function 3 the "#"-separated card data. With functions 0 and
// 2 outBalanceFen is the wallet balance in fen. Returns the entry's result (0 = read), -1 when
// the library file or its entry is missing. Throws CardLibraryError with CardLibraryLoadFailedText
// when the file is there but cannot be loaded.
int CallSbkYktIcGetInfo(const QString& hospitalId, int function, const QString& inText, QString& outInfo,
                        int& outBalanceFen);

// The wallet balance of the card in the reader; nothing when the card library refuses.
std::optional<Money> ReadWalletBalance(const QString& hospitalId);
// The same through the given function (CardInfoBalance, or CardInfoHolderAndBalance to read the
// holder too); a refusal leaves the library's code and text ("27:电子钱包余额不足") in `refusal`.
std::optional<Money> ReadWalletBalance(const QString& hospitalId, int function, QString& refusal);

} // namespace his::interfaces
