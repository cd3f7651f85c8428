#pragma once

#include "ReportDescription.h"
#include "platform/core/Money.h"

namespace his::reports {

// "就诊卡业务信息统计": the card business of a period from VW_SF_ICYWLS, by operator, operation,
// fee class and card kind; or, read from the card reader, the whole history of one card.
const ReportDescription& cardBusiness();

// The inputs the window adds besides the frame's filters: the operator's name, the chosen fee
// class's code and card kind's code, and the card read for a history (its presence, even empty,
// makes the run a history).
inline constexpr const char* CardOperatorInput = "edCZY000";
inline constexpr const char* CardFeeClassInput = "InputED_FBBH";
inline constexpr const char* CardKindInput = "InputED_KLDM";
inline constexpr const char* CardHistoryInput = "ICKH00";
// "1": the newest operation first (the login department's hospital asks for it).
inline constexpr const char* CardNewestFirstInput = "newestFirst";

// The grid's footer: the number of rows and the sum of their amounts.
struct CardFooter {
    qint64 count = 0;
    Money amount;
};
CardFooter cardFooter(const db::ResultSet& rows);

} // namespace his::reports
