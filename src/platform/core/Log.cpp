/*
 * Puts a handler into Qt's message chain that appends each message to a file as one UTF-8 line,
 * opening the file anew each time. g_mutex guards the path and the writing, and an empty path
 * turns file output off. install() remembers the handler it displaced, and uninstall() puts that
 * one back.
 */
#include "Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>

Q_LOGGING_CATEGORY(lcApp, "his.app")

namespace his::log {

namespace {
constexpr qint64 MaxSize = 2 * 1024 * 1024;
constexpr int Kept = 3;

QMutex g_mutex;
QString g_path;
QtMessageHandler g_previous = nullptr;

void rotate()
{
    // Runs from the oldest down, because QFile::rename does not overwrite: .3 is removed, .2
    // becomes .3, .1 becomes .2, and the current file then becomes .1.
    for (int i = Kept - 1; i >= 1; --i) {
        QFile::remove(g_path + u'.' + QString::number(i + 1));
        QFile::rename(g_path + u'.' + QString::number(i), g_path + u'.' + QString::number(i + 1));
    }
    QFile::remove(g_path + QStringLiteral(".1"));
    QFile::rename(g_path, g_path + QStringLiteral(".1"));
}

const char* levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return "debug";
    case QtInfoMsg: return "info";
    case QtWarningMsg: return "warning";
    case QtCriticalMsg: return "critical";
    case QtFatalMsg: return "fatal";
    }
    return "?";
}

void handler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
{
    {
        // The mutex is not recursive, so code in this block must not log through Qt.
        QMutexLocker lock(&g_mutex);
        if (!g_path.isEmpty()) {
            QFile f(g_path);
            if (f.size() > MaxSize)
                rotate();
            if (f.open(QIODevice::Append | QIODevice::Text)) {
                const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                    + u' ' + QLatin1StringView(levelName(type)) + u' '
                    + QLatin1StringView(ctx.category ? ctx.category : "default") + QStringLiteral(": ") + msg + u'\n';
                f.write(line.toUtf8());
            }
        }
    }
    // Debug and info messages stop here; warnings and worse also reach the earlier handler.
    if (g_previous && type >= QtWarningMsg)
        g_previous(type, ctx, msg);
}
} // namespace

void install(const QString& folder)
{
    QMutexLocker lock(&g_mutex);
    g_path = QDir(folder).filePath(QStringLiteral("his.log"));
    QtMessageHandler prev = qInstallMessageHandler(handler);
    // On a second install() the displaced handler is this one; storing it would make handler()
    // call itself endlessly.
    if (prev != handler)
        g_previous = prev;
}

void uninstall()
{
    QMutexLocker lock(&g_mutex);
    g_path.clear();
    qInstallMessageHandler(g_previous);
    g_previous = nullptr;
}

} // namespace his::log
