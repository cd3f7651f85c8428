#pragma once

#include "interfaces/InsuranceExchange.h"
#include "platform/core/Text.h"

#include <QStringList>
#include <map>

namespace his::test {

// The client's folders in memory: what the program wrote, and the reply a test puts there.
class FakeInsuranceClient : public interfaces::InsuranceClientLink {
public:
    struct Folder {
        std::optional<QByteArray> request;
        std::optional<QByteArray> reply;
    };
    std::map<QString, Folder> folders;
    QStringList missingFolders;   // folders that cannot be created

    bool ensureFolder(const QString& folder) override { return !missingFolders.contains(folder); }
    void removeExchangeFiles(const QString& folder) override
    {
        folders[folder].request.reset();
        folders[folder].reply.reset();
    }
    void writeRequest(const QString& folder, const QByteArray& content) override { folders[folder].request = content; }
    std::optional<QByteArray> readReply(const QString& folder) override
    {
        const auto it = folders.find(folder);
        return it == folders.end() ? std::nullopt : it->second.reply;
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
    // A reply in GBK with CR LF, as the client writes it.
    void reply(const QString& folder, const QStringList& lines)
    {
        folders[folder].reply = interfaces::EncodeRequestLines(lines);
    }
    // A reply to the request just written: section, "reply=TRUE", the echoed id, then the lines.
    void answer(const QString& folder, const QString& section, const QStringList& values)
    {
        QStringList lines{section, QStringLiteral("reply=TRUE")};
        lines << values << QStringLiteral("requestid=") + interfaces::LastInsuranceRequestId();
        reply(folder, lines);
    }
};

} // namespace his::test
