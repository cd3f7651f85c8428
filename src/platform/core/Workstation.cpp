#include "Workstation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace his::workstation {

namespace {
QString g_folder;
// The insurance exchange folder of the default Login.INI.
constexpr char DefaultInsuranceDir[] = "ybjk";

// The folder holds the operator's settings, logs and the embedded database: only its owner
// may enter it, and the files created here are the owner's alone.
constexpr QFileDevice::Permissions OwnerFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions OwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

void makeFolder(const QString& path)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo::exists(clean))
        return;
    QDir().mkpath(QFileInfo(clean).absolutePath());
    QDir().mkdir(clean, OwnerFolder);
}

void writeIfMissing(const QString& path, const QByteArray& content)
{
    if (QFile::exists(path))
        return;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly, OwnerFile))
        f.write(content);
}
} // namespace

void writeDefaults(const QString& path)
{
    makeFolder(path);
    // HISQUERY is the demo's query copy (the same file here) for the production/query switch.
    writeIfMissing(path + QStringLiteral("/aliases.ini"),
                   QByteArray("[HISDEMO]\r\ndriver=sqlite\r\nfile=his_demo.db\r\n[HISQUERY]\r\ndriver=sqlite\r\nfile=his_demo.db\r\n"));
    writeIfMissing(path + QStringLiteral("/Login.INI"),
                   QByteArray("[MAIN]\r\nSERVERNAME=HISDEMO\r\nZskServerName=HISDEMO\r\nCxkServerName=HISQUERY\r\n[YBJK]\r\nDIR=") +
                       DefaultInsuranceDir + "\r\n");
    // Two skins (style sheets) for the skin chooser.
    makeFolder(path + QStringLiteral("/skins"));
    writeIfMissing(path + QStringLiteral("/skins/蓝色.skn"),
                   QByteArray("QMainWindow, QDialog { background-color: #e8f0fb; }\nQPushButton { background-color: #cfe0f7; }\n"));
    writeIfMissing(path + QStringLiteral("/skins/绿色.skn"),
                   QByteArray("QMainWindow, QDialog { background-color: #eaf6ea; }\nQPushButton { background-color: #cdeccd; }\n"));
    // The insurance exchange folder it names: without it the login asks whether to go on
    // without insurance, and the default answer ends the program.
    makeFolder(path + u'/' + QLatin1String(DefaultInsuranceDir));
}

QString enter()
{
    if (g_folder.isEmpty()) {
        const QString appDir = QCoreApplication::applicationDirPath();
        if (QFile::exists(appDir + QStringLiteral("/Login.INI"))) {
            g_folder = appDir;
        } else {
            g_folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
            writeDefaults(g_folder);
        }
    }
    QDir::setCurrent(g_folder);
    return g_folder;
}

QString folder()
{
    return g_folder.isEmpty() ? enter() : g_folder;
}

void setFolder(const QString& path)
{
    g_folder = QDir(path).absolutePath();
    makeFolder(g_folder);
    QDir::setCurrent(g_folder);
}

QString filePath(const QString& name)
{
    return QDir(folder()).filePath(name);
}

} // namespace his::workstation
