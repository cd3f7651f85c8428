/*
 * Talks to a separate announcer through INI files in the workstation folder. Each request
 * overwrites VoiceShowRequest.ini, and a VoiceShowReply.ini beside it marks the earlier request as
 * taken. Acts 0 and Z rewrite VoiceShow.ini before the request is written.
 */
#include "VoiceShow.h"

#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/ini/IniFile.h"
#include "session/LoginValues.h"
#include "session/LoginIni.h"

#include <QFile>

namespace his::interfaces {

namespace {

// The announcer reads the Windows code page.
bool writeLines(const QString& path, const QStringList& lines)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(his::text::toGbk(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))) >= 0;
}

} // namespace

int SendVoiceShow(const QString& act, const QString& text)
{
    if (session::gUseVoiceShow == u"N")
        return 0;
    const QString request = workstation::filePath(QStringLiteral("VoiceShowRequest.ini"));
    const QString reply = workstation::filePath(QStringLiteral("VoiceShowReply.ini"));
    if (QFile::exists(request)) {
        // A request still waiting makes the new one be dropped, not queued. Once answered, both
        // files go, so the old reply cannot pass for an answer to the new request.
        if (!QFile::exists(reply))
            return 0;
        QFile::remove(request);
        QFile::remove(reply);
    }
    if (act == u"0" || act == u"Z") {
        const QString settingsPath = workstation::filePath(QStringLiteral("VoiceShow.ini"));
        // Read before the file is removed, so the port outlives the rewrite; without a settings
        // file it stays empty, the default 1 covering only a missing key.
        QString port;
        if (QFile::exists(settingsPath)) {
            port = ini::IniFile(settingsPath).readString(QStringLiteral("MAIN"), QStringLiteral("comport"), QStringLiteral("1"));
            QFile::remove(settingsPath);
        }
        QStringList lines{QStringLiteral("[MAIN]"), QStringLiteral("comport=") + port.trimmed(),
                          QStringLiteral("HOSPITAL=") + session::gHospitalShortName.trimmed()};
        if (act == u"0")
            lines << QStringLiteral("UserNo=") + session::gOperatorBadgeNo.trimmed();
        writeLines(settingsPath, lines);
    }
    writeLines(request, {QStringLiteral("[Request]"), QStringLiteral("Act=") + act.trimmed(),
                         QStringLiteral("OutString=") + text.trimmed()});
    return 1;
}

} // namespace his::interfaces
