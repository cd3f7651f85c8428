/*
 * Provides independent helpers for number parsing, the idle-lock parameter, the clock text,
 * process lookup and writing a text file. They keep no state.
 */
#include "shell/ui/ShellRoutines.h"

#include "shell/ui/VersionCheck.h"
#include "platform/core/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace his::shell {

bool IsNumberValue(const QString& text)
{
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}

int IdleLockMinutes(const QString& parameterValue)
{
    QString value = parameterValue.trimmed();
    if (value.isEmpty())
        value = QStringLiteral(",,,,,,,,,,,");
    value = GetListField(value, QStringLiteral(","), 1).trimmed();
    // "15,30" gives "15" and so 15 minutes. "2.5" passes this number test but fails toInt below
    // and gives -1, as does "0".
    if (value.isEmpty() || !IsNumberValue(value))
        return -1;
    bool whole = false;
    const int minutes = value.toInt(&whole);
    return whole && minutes > 0 ? minutes : -1;
}

QString ClockPanelText(const QDateTime& now)
{
    const QDate d = now.date();
    return QStringLiteral("%1年%2月%3日 ").arg(d.year()).arg(d.month()).arg(d.day()) +
           now.time().toString(QStringLiteral("HH:mm:ss"));
}

bool IsProcessRunning(const QString& name)
{
    const QString wanted = name.trimmed().toUpper();
    if (wanted.isEmpty())
        return false;
#ifdef Q_OS_LINUX
    const QDir proc(QStringLiteral("/proc"));
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : entries) {
        // In /proc only the directories with a numeric name are processes.
        bool numeric = false;
        pid.toLongLong(&numeric);
        if (!numeric)
            continue;
        // The executable's path when readable; otherwise the program name the process was started with.
        QString path = QFileInfo(proc.filePath(pid + QStringLiteral("/exe"))).symLinkTarget();
        if (path.isEmpty()) {
            QFile cmdline(proc.filePath(pid + QStringLiteral("/cmdline")));
            if (cmdline.open(QIODevice::ReadOnly))
                path = QString::fromLocal8Bit(cmdline.readAll().split('\0').value(0));
        }
        if (path.isEmpty())
            continue;
        // The wanted name may be a full path or a bare file name: for /usr/bin/foo both
        // "/usr/bin/foo" and "FOO" match.
        if (path.toUpper() == wanted || QFileInfo(path).fileName().toUpper() == wanted)
            return true;
    }
#endif
    // Also the result on systems other than Linux, where the search isn't compiled in.
    return false;
}

void SaveTextToFile(const QString& text, const QString& fileName)
{
    // The result is ignored because the file may not exist yet; a failed open below is what
    // throws.
    QFile::remove(fileName);
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(("cannot write " + fileName).toStdString());
    // The text is written in GBK, not UTF-8, so a reader must decode it that way.
    file.write(text::toGbk(text) + "\r\n");
}

} // namespace his::shell
