/*
 * Finds the card-fee item in two steps, a parameter giving the item number and the fee table its
 * name and price, and words the caption from the result.
 */
#include "CardFeeItem.h"

#include "platform/db/Connection.h"

namespace his::cards {

CardFeeItem cardFeeItem(db::Connection& db)
{
    CardFeeItem item;
    // Nothing when the parameter holds no item number.
    const QString value =
        db.queryValue(QStringLiteral("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 = 'IC_SFDM' LIMIT 1")).toString().trimmed();
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    // An empty or non-numeric parameter leaves found false, and the caption then uses its fixed
    // text.
    if (!ok)
        return item;
    const db::ResultSet rows =
        db.query(QStringLiteral("SELECT XMMC00, SFJE00 FROM BM_YYSFXM WHERE SFXMID = :id"), {{QStringLiteral("id"), id}});
    if (rows.empty())
        return item;
    item.found = true;
    item.id = id;
    item.name = rows.first().str(u"XMMC00");
    item.price = rows.first().money(u"SFJE00");
    return item;
}

QString CardDepositCaption(const CardFeeItem& item)
{
    return item.found ? item.name + u':' : QStringLiteral("诊疗卡押金:");
}

} // namespace his::cards
