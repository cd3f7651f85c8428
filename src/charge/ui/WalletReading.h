#pragma once

#include "platform/core/Money.h"

#include <QString>
#include <optional>

namespace his::charge {

// The electronic-wallet balance of the card in the reader; nothing when the card library refuses.
std::optional<his::Money> readWalletBalance(const QString& hospitalId);

} // namespace his::charge
