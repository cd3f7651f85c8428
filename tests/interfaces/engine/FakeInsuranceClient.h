#pragma once

#include "interfaces/engine/InsuranceExchange.h"
#include "platform/core/Text.h"

#include <QDateTime>
#include <QStringList>
#include <map>

namespace his::test {

// The client's folders in memory: what the program wrote, and the reply a test puts there. Each
// write takes the next millisecond of the folders' own clock.
class FakeInsuranceClient : public interfaces::InsuranceClientLink {
public:
    struct Folder {
        std::optional<QByteArray> request;
        std::optional<QByteArray> reply;
        QDateTime requestWritten;
        QDateTime replyWritten;           // a reply put there by hand has none: older than any request
        std::optional<qint64> replySize;  // the size the file shows, when it is not the bytes held
    };
    std::map<QString, Folder> folders;
    QStringList missingFolders;   // folders that cannot be created
    QDateTime fileClock{QDate(2026, 12, 14), QTime(9, 0)};
    int replyReads = 0;           // replies read (whole files)

    QDateTime tick() { return fileClock = fileClock.addMSecs(1); }

    bool ensureFolder(const QString& folder) override { return !missingFolders.contains(folder); }
    void removeExchangeFiles(const QString& folder) override
    {
        folders[folder].request.reset();
        folders[folder].reply.reset();
        folders[folder].replyWritten = {};
        folders[folder].replySize.reset();
    }
    QDateTime writeRequest(const QString& folder, const QByteArray& content) override
    {
        folders[folder].request = content;
        return folders[folder].requestWritten = tick();
    }
    std::optional<interfaces::ExchangeFileStamp> replyStamp(const QString& folder) override
    {
        const auto it = folders.find(folder);
        if (it == folders.end() || !it->second.reply)
            return std::nullopt;
        return interfaces::ExchangeFileStamp{it->second.replySize.value_or(it->second.reply->size()),
                                             it->second.replyWritten};
    }
    std::optional<QByteArray> readReply(const QString& folder, qint64 maxBytes) override
    {
        const auto it = folders.find(folder);
        if (it == folders.end() || !it->second.reply)
            return std::nullopt;
        ++replyReads;
        if (it->second.replySize.value_or(it->second.reply->size()) > maxBytes)
            return std::nullopt;
        return it->second.reply;
    }
    void withdrawRequest(const QString& folder) override { folders[folder].request.reset(); }

    // The request of a folder as lines (without the CR LF ends).
    QStringList requestLines(const QString& folder) const
    {
        const auto it = folders.find(folder);
        if (it == folders.end() || !it->second.request)
            return {};
        return interfaces::DecodeReplyLines(*it->second.request);
    }
    // A reply in GBK with CR LF, as the client writes it, written now.
    void reply(const QString& folder, const QStringList& lines) { replyBytes(folder, interfaces::EncodeRequestLines(lines)); }
    void replyBytes(const QString& folder, const QByteArray& bytes)
    {
        folders[folder].reply = bytes;
        folders[folder].replyWritten = tick();
        folders[folder].replySize.reset();
    }
    // A reply to the request just written: section, "reply=TRUE", the lines, then the echoed id.
    void answer(const QString& folder, const QString& section, const QStringList& values)
    {
        QStringList lines{section, QStringLiteral("reply=TRUE")};
        lines << values << QStringLiteral("requestid=") + interfaces::LastInsuranceRequestId();
        reply(folder, lines);
    }
    // The same, from a client that echoes nothing.
    void answerWithoutId(const QString& folder, const QString& section, const QStringList& values)
    {
        QStringList lines{section, QStringLiteral("reply=TRUE")};
        reply(folder, lines << values);
    }
};

} // namespace his::test
