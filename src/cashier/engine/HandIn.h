#pragma once

#include "platform/core/Money.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// The cashier's hand-in: the open payments up to a cut-off, the checks a hand-in passes, the
// registration through the database procedure and the confirmation of sheets.
namespace his::cashier {

// A cashier as the hand-in windows name him ("name_badge") and as the procedures take him.
struct Cashier {
    qint64 id = 0;
    QString text;
};

// A message the window shows: its caption and text.
struct Refusal {
    QString caption, text;
};

// The switches of the hand-in, read when the window opens.
struct HandInSettings {
    int leadMinutes = 5;             // XT_JKTQSJ
    QString leadText = QStringLiteral("5");
    bool cashierFixed = false;       // SF_SFYJS0_BZ0000 "1"
    bool byShiftTime = false;        // SF_JKSFAJJBSJ "Y"
    bool nextDayAfterShift = false;  // SF_JKRQSFGBCXGJKRQ "Y"
    bool autoSerial = false;         // SF_PJHSC0 "1"
    bool previewShown = true;        // SF_SFXMJKYL not "N"
    bool settleFirst = false;        // SF_JKDJSFZDJS "Y"
    bool autoTimeBlocks = false;     // SF_ZDJKYXSDJK "N"
    bool othersAllowed = true;       // SF_SFYXSFYDJK not "N"
    bool confirmBeforePrint = false; // SF_SFYJKSFQRHCNDY "Y"
    bool siteVariant = false;        // the site whose registration procedure is SP_SF_JKB000_REG000
    bool financeRight = false;       // the operator holds the confirmation right: any cashier may be chosen
    static HandInSettings load();
};

// The cashier text of an employee; empty when he is unknown.
Cashier cashierById(db::Connection& db, qint64 id);
// Everybody with open payments, by text.
std::vector<Cashier> cashiersWithOpenPayments(db::Connection& db);

// The server's time less the lead minutes as "yyyyMMddHH:mm:ss", the latest cut-off allowed.
QString latestCutOff(db::Connection& db, int leadMinutes);

// The window's preset cut-off when it opens: the server's date and the hand-over time (or the
// latest allowed time when none is kept), moved to tomorrow when so set and the hand-over is past.
struct Opening {
    QDate date;
    QString time;           // "HH:NN:SS"
    QString handoverTime;   // the kept hand-over time, trimmed ("" without one)
    QString serial;         // "0" or the book's current number
    bool serialReadOnly = false;
};
Opening openHandIn(db::Connection& db, const HandInSettings& s, qint64 operatorId);

struct OpenPayments {
    db::ResultSet rows;     // the list, newest first, without 0.00 rows
    QString statusLine;     // "name: sum元; " per payment mode with a sum
    Money cash;             // mode 1's sum
};
OpenPayments listOpenPayments(db::Connection& db, qint64 cashier, const QString& date, const QString& time);

// The checks before a list or a hand-in, in the window's order; nothing when it passes.
std::optional<Refusal> checkShiftTime(const HandInSettings& s, const QString& handoverTime, const QString& time);
std::optional<Refusal> checkCashierIsOperator(const HandInSettings& s, qint64 cashier, qint64 operatorId);
std::optional<Refusal> checkAutoHandInTime(db::Connection& db, const HandInSettings& s, qint64 cashier, const QDate& date,
                                           const QString& time);
std::optional<Refusal> checkBeforeServerTime(db::Connection& db, const HandInSettings& s, const QDate& date, const QString& time);

// The registration procedure's answer: the sheet number, or its messages.
struct Registered {
    QString sheet;
    QString message, detail;
    bool settleFailed = false;   // the daily settle before it refused
    bool ok() const { return message.isEmpty(); }
};
// Runs the installation's registration procedure on the caller's open save.
Registered registerHandIn(db::Connection& db, const HandInSettings& s, qint64 operatorId, const QString& operatorName,
                          const Cashier& cashier, const QDate& date, const QString& time, const QString& serial);

// The hand-in in a save of its own, after the daily settle of the open account bills when
// `settleDayFirst`: committed when both took, else rolled back.
Registered commitHandIn(db::Connection& db, const HandInSettings& s, qint64 operatorId, const QString& operatorName,
                        const Cashier& cashier, const QDate& date, const QString& time, const QString& serial,
                        bool settleDayFirst = false);
// After a hand-in: the closed days of the last week not summed yet get their income sums, each
// run of consecutive days in a save of its own, so the reports over them read sums instead of waiting for them. A day
// that fails to sum is left to the first report over it. The days summed.
int sumRecentClosedDays(db::Connection& db);
// The preview: the hand-in registered in a save, `build` making its pages from the sheet there,
// and everything rolled back before the pages are shown.
Registered previewHandIn(db::Connection& db, const HandInSettings& s, qint64 operatorId, const QString& operatorName,
                         const Cashier& cashier, const QDate& date, const QString& time, const QString& serial,
                         const std::function<void(const QString& sheet)>& build);

// "缴款确认" ("1") or "确认取消" ("2") of one sheet, in a save of its own.
struct Confirmed {
    QString message, detail;
    bool ok() const { return message.isEmpty(); }
};
Confirmed confirmSheet(db::Connection& db, qint64 sheet, qint64 operatorId, const QString& operatorName, bool cancel);

// The cashier's sheets without a confirmation, oldest first; of that hospital when one is named.
std::vector<qint64> unconfirmedSheets(db::Connection& db, qint64 cashier, const QString& hospital = {});

// "上次缴款金额:" and the amount handed in on the cashier's latest outpatient sheet.
QString lastHandInText(db::Connection& db, qint64 cashier);

// Whether the operator may confirm hand-ins (the finance right).
bool MayConfirmHandIns(db::Connection& db, qint64 operatorId);
// A typed cut-off time ("H:N:S" or "H:N") as "HH:NN:SS"; nothing for a text that is no time of day.
std::optional<QString> NormalHandInTime(const QString& text);

} // namespace his::cashier
