#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The file exchange with the insurance clients: request.txt and reply.txt in a folder both sides
// see. GBK text, CR LF lines. Each request carries an id ("requestid=") that the client echoes in
// its reply; a reply without the id of the request just written is never taken.
namespace his::interfaces {

// The client's folder as the program reaches it. The program uses the files; unit tests use an
// in-process fake.
class InsuranceClientLink {
public:
    virtual ~InsuranceClientLink() = default;
    // Creates the folder (one level) when missing; false when it cannot.
    virtual bool ensureFolder(const QString& folder) = 0;
    // Deletes request.txt and reply.txt of the folder.
    virtual void removeExchangeFiles(const QString& folder) = 0;
    // Saves request.txt in the folder, whole or not at all. Throws std::runtime_error.
    virtual void writeRequest(const QString& folder, const QByteArray& content) = 0;
    // The bytes of reply.txt in the folder; nothing when there is none or it cannot be read.
    virtual std::optional<QByteArray> readReply(const QString& folder) = 0;
    // Deletes request.txt of the folder.
    virtual void withdrawRequest(const QString& folder) = 0;
};

InsuranceClientLink& insuranceClientLink();
// Installs a link for the whole process; nullptr restores the files.
void setInsuranceClientLink(InsuranceClientLink* link);

// The request lines as the client reads them: GBK, every line ended by CR LF.
QByteArray EncodeRequestLines(const QStringList& lines);
// A reply's lines, decoded from GBK (CR LF or LF).
QStringList DecodeReplyLines(const QByteArray& bytes);
// The first "maxBytes" GBK bytes of a text, never splitting a character.
QString LeftGbkBytes(const QString& text, int maxBytes);

// The request section the generic writer writes for an operation ("" for names it writes none),
// and the reply section the reader accepts; the interface kind prefix is applied.
QString InsuranceRequestSection(const QString& operation);
QString InsuranceReplySection(const QString& operation);

// Writes the request of one operation from the process-wide insurance values. ruralCoopMark is "1"
// for a rural-coop patient, "-1" for one who is not, anything else when open; patientId only
// offers the rural-coop defaults. False (after its box) when a folder cannot be created.
bool WriteInsuranceRequestFile(const QString& operation, const QString& ruralCoopMark, double patientId);
// Saves lines a window built itself: deletes the old files of both folders, marks the request
// with a new id and writes it into the folder. False (after the writer's box) when the folder
// cannot be created.
bool SaveInsuranceRequest(QStringList lines, const QString& folder);
// True once a complete reply to the request just written lies in the exchange folder (the
// insurance folder, else the rural-coop one). The operation is not used.
bool InsuranceReplyReady(const QString& operation = {});
// Clears and fills the reply values from the reply; the caller then tests gInsSuccess and gInsError.
void ReadInsuranceReplyFile(const QString& operation);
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
