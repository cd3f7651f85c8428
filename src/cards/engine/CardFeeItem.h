#pragma once

#include "platform/core/Money.h"

#include <QString>

namespace his::db {
class Connection;
}

namespace his::cards {

// The card-fee item IC_SFDM names, as the database holds it at the moment.
struct CardFeeItem {
    bool found = false;
    qint64 id = 0;
    QString name;
    Money price;
};
CardFeeItem cardFeeItem(db::Connection& db);
// The card fee's caption on lines and slips: "<item name>:", or "诊疗卡押金:" without an item.
QString CardDepositCaption(const CardFeeItem& item);

} // namespace his::cards
