#pragma once

#include "interfaces/engine/RailwayBridge.h"
#include "platform/core/Ask.h"

#include <optional>
#include <vector>

// The railway insured-person query: the person or his approved special diseases asked of the
// centre by identity number, insurance card number or the card in the reader. Nothing is written.
namespace his::schemes {

// "查询(&C)": the identity number when given, else the insurance card number. Nothing when it
// stops (both blank is the caller's message; a failed connection or an answer below "1" stops).
std::optional<std::vector<interfaces::BridgeRow>> askRailwayPerson(Ask& ask, const QString& idCard,
                                                                  const QString& insrCode);
// "读卡(&D)": the card read and sent under the table's names.
std::optional<std::vector<interfaces::BridgeRow>> askRailwayPersonByCard(Ask& ask);
// "查询特殊病种(&S)": by identity number, else insurance card number, else the card read.
std::optional<std::vector<interfaces::BridgeRow>> askRailwayDiseases(Ask& ask, const QString& idCard,
                                                                    const QString& insrCode);

} // namespace his::schemes
