#pragma once

#include "InsuranceReply.h"
#include "platform/core/Ask.h"
#include "platform/core/Money.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// The file exchange with the insurance clients: request.txt and reply.txt in a folder both sides
// see. GBK text, CR LF lines. The old reply is deleted before a request is written, and a reply
// is taken only when the file was written after the request. Each request carries an id
// ("requestid="); a client may echo it, and a reply that carries another id is never taken.
namespace his::interfaces {

// What a reply file looks like without reading it.
struct ExchangeFileStamp {
    qint64 size = 0;
    QDateTime modified;   // by the file system's clock
    bool operator==(const ExchangeFileStamp&) const = default;
};

// The largest reply read; a longer one is refused unread (the longest reply, an item query, is a
// few kilobytes).
inline constexpr qint64 MaxInsuranceReplyBytes = 2 * 1024 * 1024;

// The client's folder as the program reaches it. The program uses the files; unit tests use an
// in-process fake.
class InsuranceClientLink {
public:
    virtual ~InsuranceClientLink() = default;
    // Creates the folder (one level) when missing; false when it cannot.
    virtual bool ensureFolder(const QString& folder) = 0;
    // Deletes request.txt and reply.txt of the folder.
    virtual void removeExchangeFiles(const QString& folder) = 0;
    // Saves request.txt in the folder, whole or not at all, and returns the time the file system
    // gave it. Throws std::runtime_error.
    virtual QDateTime writeRequest(const QString& folder, const QByteArray& content) = 0;
    // Size and modification time of reply.txt in the folder; nothing when there is none.
    virtual std::optional<ExchangeFileStamp> replyStamp(const QString& folder) = 0;
    // The bytes of reply.txt in the folder; nothing when there is none, it cannot be read or it is
    // longer than maxBytes.
    virtual std::optional<QByteArray> readReply(const QString& folder, qint64 maxBytes) = 0;
    // Deletes request.txt of the folder.
    virtual void withdrawRequest(const QString& folder) = 0;
};

InsuranceClientLink& insuranceClientLink();
// Installs a link for the whole process; nullptr restores the files.
void setInsuranceClientLink(InsuranceClientLink* link);

// The request lines as the client reads them: GBK, every line ended by CR LF.
QByteArray EncodeRequestLines(const QStringList& lines);
// A reply's lines (CR LF or LF), decoded as the settings files are: UTF-8 when the bytes carry a
// BOM or are valid UTF-8, else GBK.
QStringList DecodeReplyLines(const QByteArray& bytes);

// The request section the generic writer writes for an operation ("" for names it writes none),
// and the reply section the reader accepts; the interface kind prefix is applied.
QString InsuranceRequestSection(const QString& operation);
QString InsuranceReplySection(const QString& operation);

// Writes the request of one operation from the request's values. ruralCoopMark is "1" for a
// rural-coop patient, "-1" for one who is not, anything else when open; patientId only offers the
// rural-coop defaults. The rural-coop and real-time settlement questions go to ask; the number and
// name the operator types come back in the request, as does its visit kind. False (after telling
// ask) when a folder cannot be created.
bool WriteInsuranceRequestFile(Ask& ask, const QString& operation, InsuranceRequest& request,
                               const QString& ruralCoopMark, qint64 patientId);
// Saves lines a window built itself: deletes the old files of both folders, marks the request
// with a new id and writes it into the folder. False (after the writer's box) when the folder
// cannot be created. A settlement or pre-settlement request names the total of the items it
// sends: its reply is taken only when it settles exactly that (SettlementReplyError).
bool SaveInsuranceRequest(Ask& ask, QStringList lines, const QString& folder,
                          std::optional<Money> settlementTotal = std::nullopt);
// The insurer's document of the last settlement reply that was refused although the insurer
// answered that it settled: the caller sends its reversal. Empty when none.
QString RefusedSettlementDocNo();
// True once a complete reply to the request just written lies in the exchange folder (the
// insurance folder, else the rural-coop one): written after the request, not longer than
// MaxInsuranceReplyBytes, and echoing no other request's id. The file is read again only when its
// size or time changed. The operation is not used.
bool InsuranceReplyReady(const QString& operation = {});
// The reply to the request just written; the caller then tests its success and error. A reply
// that is too long, older than the request or another request's, or that holds a count or an
// amount out of its range, gives nothing but success "FALSE" and the reason as its error. An item
// query's rows are stored under the reply's chargeStatId.
InsuranceReply ReadInsuranceReplyFile(const QString& operation);
// The card blacklist upkeep after a successful card swipe or registration (SP_IC_YBHMD0_COMMIT);
// with ZY_XNHFZXMC "Y" the centre name becomes the reply area's sub-centre, and a missing one
// turns the reply into a failure. A failing procedure is shown and the reply stands.
void UpkeepInsuranceCardBlacklist(InsuranceReply& reply);
// True when reply.txt lies in the insurance folder (the cancel of the wait looks at it).
bool InsuranceReplyFilePresent();
// Deletes the request of the insurance folder.
void WithdrawInsuranceRequest();

// The id of the request just written; empty before the first.
QString LastInsuranceRequestId();
// The line key of the id in requests and replies.
inline constexpr auto RequestIdKey = "requestid";

// The monthly copies of requests and replies (parameter SF_YBBRCYJSSFBCWJ "Y"). The copies are
// named by date, time, log name and request id.
void LogInsuranceRequestFile(const QStringList& lines, const QString& folder, const QString& logName,
                             const QString& cardNo, const QString& patientName);
void LogInsuranceReplyFile(const QString& folder, const QString& logName, const QString& cardNo,
                           const QString& patientName);
// The folder of the monthly copies for the server's month.
QString InsuranceExchangeLogFolder();

// One BM_YBJKRZ row when Login.INI OTHER YBJSRZ is "Y"; inside the caller's save, no commit.
void WriteInsuranceInterfaceLog(const QString& patientId, const QString& regNo, const QString& patientName,
                                const QString& operation, const QString& step, const QString& state,
                                const QString& content, const QString& settlementNo);

// The request counter and last id back to their start (tests).
void resetInsuranceExchange();

} // namespace his::interfaces
