#pragma once

#include "platform/db/ResultSet.h"

#include <QDate>
#include <QString>

namespace his::db {
class Connection;
}

// The card desk's reports: cards issued per cashier, card business per cashier with a total, the
// cards still lost, and the card sales of a statistics run. They only read.
namespace his::cards {

struct CardPeriod {
    QDate from, to;
    QString fromTime = QStringLiteral("08:00:00"), toTime = QStringLiteral("17:00:00");
};

// "门诊就诊卡汇总统计": free, charged, later-bought and all issues per cashier (ZWXM00, YGBH00,
// MFZS00, SFZS00, BGKS00, HJZS00); a cashier is listed for an issue of a card not numbered "TJ...".
// A card counts as bought later when issued on another day than its patient's record was made
// (JKRQ00: the record keeps its day, not its time).
db::ResultSet CardIssueSummary(db::Connection& db, const CardPeriod& period, const QString& operatorName);

// "门诊就诊卡情况统计": SFYXM0, SCSL, SYBK, HSSL, GSSL, ZFSL per cashier and, without an operator,
// a row "合  计".
db::ResultSet CardBusinessSummary(db::Connection& db, const CardPeriod& period, const QString& operatorName);

// The patients whose card is still lost, reported lost between the dates, by card number; a
// patient without an insurance-class row is listed too.
db::ResultSet LostCardPatients(db::Connection& db, const QDate& from, const QDate& to);

// SP_SF_ICKXSQK for the cashier entry ("全部": all) and its rows (YGBH00, ZMCS00, ZTKS00, ZBFS00,
// ZYXS00); its scratch rows are read and then rolled back. A refusal leaves message and detail.
struct CardSalesRun {
    bool ok = false;
    QString message, detail;
    qint64 runNo = 0;
    db::ResultSet rows;
};
CardSalesRun RunCardSales(db::Connection& db, const QString& cashier, const QDate& from, const QDate& to);

} // namespace his::cards
