#include "Workstation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace his::workstation {

namespace {
QString g_folder;

void writeIfMissing(const QString& path, const QByteArray& content)
{
    if (QFile::exists(path))
        return;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(content);
}
} // namespace

void writeDefaults(const QString& path)
{
    QDir().mkpath(path);
    writeIfMissing(path + QStringLiteral("/aliases.ini"),
                   QByteArray("[HISDEMO]\r\ndriver=sqlite\r\nfile=his_demo.db\r\n"));
    writeIfMissing(path + QStringLiteral("/Login.INI"),
                   QByteArray("[MAIN]\r\nSERVERNAME=HISDEMO\r\n"));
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
    QDir().mkpath(g_folder);
    QDir::setCurrent(g_folder);
}

QString filePath(const QString& name)
{
    return QDir(folder()).filePath(name);
}

} // namespace his::workstation
