/*
 * Compares the files listed for a system on an update share with the local ones and starts a
 * separate updater program when they differ. The free CheckAutoUpdate supplies the share and the
 * starter; AutoUpdateCheck then reads AutoUpdate.ini, connects, fetches the list and compares time
 * stamps. Only the list is copied here; the files it names are merely compared. The share path is
 * stored after connecting and must be set before the comparison reads it.
 */
#include "shell/ui/AutoUpdate.h"

#include "platform/core/Log.h"
#include "platform/core/Workstation.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace his::shell {

namespace {

// Not owned; while null, CheckAutoUpdate falls back to the plain folder share and the real process
// starter.
UpdateShare* installedShare = nullptr;
UpdaterStarter* installedStarter = nullptr;

QDateTime stampOf(const QString& path)
{
    return QFileInfo(path).lastModified().toUTC();
}

const QString ListName = QStringLiteral("UpdateFileList.ini");

} // namespace

// The credentials are ignored: an existing folder counts as connected.
bool FolderShare::connect(const QString& path, const QString&, const QString&)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool FolderShare::disconnect(const QString&)
{
    return true;
}

bool ProcessStarter::start(const QString& program, const QStringList& arguments)
{
    const QFileInfo file(program);
    // Only a program file that is there and may run; anything else counts as not started.
    if (!file.isAbsolute() || !file.isFile() || !file.isExecutable())
        return false;
    // Detached, so the updater keeps running after this program ends; its working directory is its
    // own folder.
    return QProcess::startDetached(file.absoluteFilePath(), arguments, file.absolutePath());
}

ShareText SplitShareText(const QString& text)
{
    ShareText s;
    // The first '@' ends the path and the first '/' after it ends the user, so a password may hold
    // further slashes: "D:/upd@bob/a/b" gives "D:/upd", "bob" and "a/b".
    const qsizetype at = text.indexOf(u'@');
    if (at < 0) {
        s.path = text;
        return s;
    }
    s.path = text.left(at);
    const QString rest = text.mid(at + 1);
    const qsizetype slash = rest.indexOf(u'/');
    if (slash < 0) {
        s.user = rest;
        return s;
    }
    s.user = rest.left(slash);
    s.password = rest.mid(slash + 1);
    return s;
}

QString ShareTextForDisplay(const QString& text)
{
    const ShareText s = SplitShareText(text);
    // The password is left out, since this text goes into message boxes; "D:/upd@bob/x" shows as
    // "D:/upd@bob".
    return s.user.isEmpty() && text.indexOf(u'@') < 0 ? s.path : s.path + u'@' + s.user;
}

QString IncludeBackslash(const QString& path)
{
    if (path.endsWith(u'/') || path.endsWith(u'\\'))
        return path;
    return path + u'/';
}

QString FileBaseName(const QString& path)
{
    // Only the last suffix is dropped: "a.b.exe" gives "a.b".
    return QFileInfo(path).completeBaseName();
}

// True means the target now matches the source, including when nothing had to be copied. Any
// difference in time stamp counts, so an older source replaces a newer target too.
bool CopyFileIfChanged(const QString& source, const QString& target)
{
    try {
        if (!QFileInfo::exists(source))
            return false;
        const QDateTime stamp = stampOf(source);
        if (QFileInfo::exists(target) && stampOf(target) == stamp)
            return true;
        QDir().mkpath(QFileInfo(target).absolutePath());
        // Copied under a temporary name first, so a failed copy leaves the existing target as it
        // was. A leftover from an earlier run is removed because QFile::copy does not overwrite.
        const QString temporary = target + QStringLiteral(".part");
        QFile::remove(temporary);
        if (!QFile::copy(source, temporary))
            return false;
        {
            // The copy takes over the source's time; otherwise the next check would find the
            // stamps different and copy again. The block closes the file before it is renamed.
            QFile copy(temporary);
            if (!copy.open(QIODevice::ReadWrite) || !copy.setFileTime(stamp, QFileDevice::FileModificationTime)) {
                QFile::remove(temporary);
                return false;
            }
        }
        // QFile::rename refuses an existing target, so the old file has to go first.
        QFile::remove(target);
        return QFile::rename(temporary, target);
    } catch (...) {
        return false;
    }
}

AutoUpdateCheck::AutoUpdateCheck(QString localFolder, UpdateShare& share, UpdaterStarter& starter)
    : m_local(IncludeBackslash(std::move(localFolder))), m_share(share), m_starter(starter)
{
}

bool AutoUpdateCheck::ConnectUpdateServer(const QString& shareText, QString& user, QString& password)
{
    const ShareText s = SplitShareText(shareText);
    user = s.user;
    password = s.password;
    // Tried with the given credentials first, then without any. If the second attempt succeeds,
    // user and password are emptied so the caller sees which one worked.
    if (m_share.connect(s.path, user, password))
        return true;
    if (!m_share.connect(s.path, QString(), QString())) {
        ui::message(nullptr, QStringLiteral("错误提示"),
                    ShareTextForDisplay(shareText) + QStringLiteral("无法连接;无效的连接字符串；或者用户名/口令不正确！！！!!!"),
                    ui::Icon::Critical);
        return false;
    }
    user.clear();
    password.clear();
    return true;
}

bool AutoUpdateCheck::SectionHasChangedFiles(const QString& section) const
{
    const ini::IniFile list(m_local + ListName);
    for (const auto& [key, value] : list.sectionValues(section)) {
        if (value.isEmpty())
            continue;
        const QString remote = m_sharePath + value;
        // A listed file missing from the share is passed over; one missing locally, or with a
        // different stamp, counts as changed. The first such file settles the answer.
        if (QFileInfo::exists(remote) && (!QFileInfo::exists(m_local + value) || stampOf(remote) != stampOf(m_local + value)))
            return true;
    }
    return false;
}

QString AutoUpdateCheck::updaterPath() const
{
    const ini::IniFile ini(m_local + QStringLiteral("AutoUpdate.ini"));
    const QString name = ini.readString(QStringLiteral("Option"), QStringLiteral("UpdaterProgram"),
                                        QStringLiteral("UZAutoUpdate.exe")).trimmed();
    // The fallback name is needed here too, because the default above does not cover an entry that
    // is present but blank. The result is absolute, as ProcessStarter demands.
    return QDir(m_local).absoluteFilePath(name.isEmpty() ? QStringLiteral("UZAutoUpdate.exe") : name);
}

bool AutoUpdateCheck::StartUpdater(const QString& systemCode, int mode)
{
    // System "4" with mode 1 gives the arguments "4" and "a"; an empty code with another mode
    // gives just "ALL".
    QStringList arguments{systemCode.isEmpty() ? QStringLiteral("ALL") : systemCode};
    if (mode == 1)
        arguments << QStringLiteral("a");
    const QString program = updaterPath();
    if (!m_starter.start(program, arguments)) {
        ui::message(nullptr, QStringLiteral("错误更新"), QStringLiteral("更新文件：") + program + QStringLiteral("不存在！！！"),
                    ui::Icon::Critical);
        return false;
    }
    ini::IniFile ini(m_local + QStringLiteral("AutoUpdate.ini"));
    ini.writeString(QStringLiteral("Option"), QStringLiteral("ExeName"), FileBaseName(QCoreApplication::applicationFilePath()));
    ini.save();
    qCInfo(lcApp) << "updater started:" << program << arguments;
    return true;
}

bool AutoUpdateCheck::CheckAutoUpdate(const QString& systemCode, int mode)
{
    const ini::IniFile ini(m_local + QStringLiteral("AutoUpdate.ini"));
    const QString on = ini.readString(QStringLiteral("Option"), QStringLiteral("AutoUpdateMode"), QStringLiteral("false")).trimmed();
    // Checking is off unless the setting is "true" in any case or "1"; a missing entry reads as
    // "false".
    if (on.compare(u"true", Qt::CaseInsensitive) != 0 && on != u"1")
        return false;
    // Looked up in two steps: DefaultServer names the key under ServerList whose value is the
    // share text.
    const QString key = ini.readString(QStringLiteral("Option"), QStringLiteral("DefaultServer"), QStringLiteral("server"));
    const QString shareText = ini.readString(QStringLiteral("ServerList"), key).trimmed();
    if (shareText.isEmpty())
        return false;
    QString user, password;
    if (!ConnectUpdateServer(shareText, user, password))
        return false;
    const QString sharePath = SplitShareText(shareText).path;
    m_sharePath = IncludeBackslash(sharePath);
    bool started = false;
    if (!QFileInfo::exists(m_sharePath + ListName)) {
        ui::message(nullptr, QStringLiteral("错误提示"),
                    QStringLiteral("服务器连接失败，无法完成") + m_sharePath + ListName + QStringLiteral("的更新！！") + u'\r' +
                        QStringLiteral("无法从服务器:") + m_sharePath + QStringLiteral(";取得升级信息!!!"),
                    ui::Icon::Critical);
    } else if (CopyFileIfChanged(m_sharePath + ListName, m_local + ListName)) {
        const ini::IniFile list(m_local + ListName);
        const QString section = list.readString(QStringLiteral("ExeIDList"), systemCode).trimmed();
        // A system without an entry in ExeIDList is never updated, even when files under
        // PublicFile have changed. Otherwise its own section is compared first and PublicFile only
        // if that shows no change.
        if (!section.isEmpty() && (SectionHasChangedFiles(section) || SectionHasChangedFiles(QStringLiteral("PublicFile"))))
            started = StartUpdater(systemCode, mode);
    }
    // Reached on every outcome after a successful connection, and given the path exactly as it was
    // connected, without the added slash.
    m_share.disconnect(sharePath);
    return started;
}

void setUpdateParties(UpdateShare* share, UpdaterStarter* starter)
{
    installedShare = share;
    installedStarter = starter;
}

bool CheckAutoUpdate(const QString& systemCode, int mode)
{
    FolderShare folder;
    ProcessStarter process;
    // Built after both defaults, so it is destroyed before them.
    AutoUpdateCheck check(workstation::folder(), installedShare ? *installedShare : folder,
                          installedStarter ? *installedStarter : process);
    return check.CheckAutoUpdate(systemCode, mode);
}

} // namespace his::shell
