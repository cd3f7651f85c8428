#pragma once

#include "platform/core/Ask.h"
#include "platform/db/Connection.h"
#include "platform/db/ResultSet.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

// The pharmacies' stock-taking sent to the insurer through the insurance client's request and
// reply files, and its reversal. A send is marked before the exchange in a save of its own and
// the mark is settled after it, so a send the insurer took is never sent again, even when the
// program stops between the reply and the mark.
namespace his::settings {

struct StockTakingFilter {
    QDate from, to;
    qint64 pharmacy = -1;   // -1 every pharmacy
    QString centre;         // the insurance centre's code for the item codes
    bool sent = false;      // the second tab: lines sent, by their sending date
};
// The lines of the list, with the insurance item code YBXMBH ("无" when none), the invoice item
// name FPXMMC ("无") and SFYBXM ("N"), ordered by stock-taking date.
db::ResultSet StockTakingLines(db::Connection& db, const StockTakingFilter& filter);

// The request lines for a stock-taking date ("[ypkcpd]" ... then 14 value lines per drug line),
// or of its reversal ("[ypkcpdcx]"). Values are stripped of line breaks; blanks go as "无" (as
// "N" for SFYBXM, as they are for the three numbers).
QStringList StockTakingRequest(db::Connection& db, const QString& date, qint64 pharmacy, const QString& centre);
QStringList StockTakingReversalRequest(const QString& date);

enum class StockTakingKind { Send, Reverse };
// Marks the lines of the date (and pharmacy) as under way, committed at once; false when some
// of them are already under way or in the state the action would give (nothing then marked).
bool MarkStockTakingUnderWay(db::Connection& db, StockTakingKind kind, const QString& date, qint64 pharmacy);
// Settles the mark: accepted gives "1" (sent) or "2" (reversed) with today's date, refused puts
// the flag back as it was.
void SettleStockTaking(db::Connection& db, StockTakingKind kind, const QString& date, qint64 pharmacy, bool accepted,
                       const QString& today);
// The whole send or reversal of a date: the mark, the request handed to `write` (false: not
// written), the reply awaited by `wait` (true: the insurer took it), the mark settled. A date
// under way or already in that state is refused with a box. True when the insurer took it.
bool ExchangeStockTaking(db::Connection& db, Ask& ask, StockTakingKind kind, const QString& date, qint64 pharmacy,
                         const QString& centre, const QString& today, const std::function<bool(const QStringList&)>& write,
                         const std::function<bool()>& wait);

// At the next start: every mark left under way is settled as accepted (the insurer may have
// taken it; a second send must not follow) and the cashier is told which dates to check with
// the insurer. Returns the dates settled.
QStringList ReconcileStockTakingMarks(db::Connection& db, Ask& ask, const QString& today);

} // namespace his::settings
