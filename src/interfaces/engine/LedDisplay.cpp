/*
 * Shows a text on the LED price display by writing it to a file and starting the display program
 * beside it. The Read functions fill the two folders in displayFolders from ini files, and the
 * Show functions use the LED folder, so ReadLedDisplayDir has to run first; with an empty folder
 * they return 0.
 */
#include "LedDisplay.h"

#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/ini/IniFile.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace his::interfaces {

DisplayFolders displayFolders;

// Assigns into the existing object, because gLedDisplayDir and gEWalletDir are references to its
// members and must keep pointing at live strings.
void resetDisplayFolders()
{
    displayFolders = DisplayFolders{};
}

namespace {

QString withSeparator(const QString& dir)
{
    return dir.endsWith(u'/') || dir.endsWith(u'\\') ? dir : dir + u'/';
}

// A missing file or blank key gives the workstation folder with a separator added; a configured
// folder is returned as written, only trimmed. An exception gives an empty string, which for the
// LED folder switches the display off.
QString readFolder(const QString& file, const QString& section, const QString& key)
{
    try {
        const QString path = workstation::filePath(file);
        const QString dir = QFile::exists(path) ? ini::IniFile(path).readString(section, key).trimmed() : QString();
        return dir.isEmpty() ? withSeparator(workstation::folder()) : dir;
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

void ReadLedDisplayDir()
{
    gLedDisplayDir = readFolder(QStringLiteral("leddispjk.ini"), QStringLiteral("LDJK"), QStringLiteral("DIR"));
}

void ReadWalletLogDir()
{
    gEWalletDir = readFolder(QString::fromLatin1(session::LoginIniName), QStringLiteral("OTHER"), QStringLiteral("DZQBDIR"));
}

int ShowLedDisplayText(Ask& ask, const QString& text)
{
    const QString folder = gLedDisplayDir;
    if (folder.trimmed().isEmpty())
        return 0;
    // mkdir creates a single level, so the parent folder must already exist.
    if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder)) {
        ask.message(QStringLiteral("提示"), QStringLiteral("收费显示屏文件的目录") + folder + QStringLiteral("创建不成功,操作失败!"),
                    Icon::Question);
        return 0;
    }
    const QDir dir(folder);
    const QString textPath = dir.filePath(QString::fromLatin1(LedDisplayTextName));
    QFile::remove(textPath);
    QFile f(textPath);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(text::toGbk(text + QStringLiteral("\r\n")));
        // Closed before the program starts, so the buffered text is on disk when the program reads
        // it.
        f.close();
    }
    // By full path and without a shell: a bare name would run whatever the search path finds.
    QProcess::startDetached(dir.absoluteFilePath(QString::fromLatin1(LedDisplayProgramName)),
                            {QString::fromLatin1(LedDisplayTextName)}, dir.absolutePath());
    return 1;
}

int ShowLedDisplayIfUsed(Ask& ask, const QString& text)
{
    if (session::chargeParameters.interfaces.useLedDisplay != u"Y" || gLedDisplayDir.isEmpty())
        return 0;
    return ShowLedDisplayText(ask, text);
}

} // namespace his::interfaces
