/*
 * Looks up one named section in an INI-style text file and turns its keys into a database alias.
 * The scan gathers the keys of the matching section, then the driver decides which of them are
 * needed. An unreadable file, absent section, unknown driver or missing required key gives no
 * alias.
 */
#include "Aliases.h"

#include <QFile>
#include <QHash>

namespace his::db {

std::optional<Alias> findAlias(const QString& aliasesFile, const QString& name)
{
    QFile f(aliasesFile);
    if (name.trimmed().isEmpty() || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = QString::fromUtf8(f.readAll());
    QHash<QString, QString> keys;
    bool inSection = false;
    bool found = false;
    for (QString line : text.split(u'\n')) {
        // Also strips the carriage return left by CRLF line ends.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // Section names match without regard to case. If a section occurs twice its keys are
            // merged, the later value winning.
            inSection = line.mid(1, line.size() - 2).trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0;
            found = found || inSection;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // eq > 0 drops lines without a key name; a value may itself contain "=".
        if (inSection && eq > 0)
            keys.insert(line.left(eq).trimmed().toLower(), line.mid(eq + 1).trimmed());
    }
    if (!found)
        return std::nullopt;
    Alias a;
    a.name = name.trimmed();
    const QString driver = keys.value(QStringLiteral("driver")).toLower();
    if (driver == u"sqlite") {
        a.backend = Backend::Sqlite;
        a.file = keys.value(QStringLiteral("file"));
        if (a.file.isEmpty())
            return std::nullopt;
    } else if (driver == u"postgres" || driver == u"postgresql") {
        a.backend = Backend::Postgres;
        a.host = keys.value(QStringLiteral("host"), QStringLiteral("localhost"));
        bool ok = false;
        const int port = keys.value(QStringLiteral("port")).toInt(&ok);
        // A missing, non-numeric, zero or negative port becomes 5432, PostgreSQL's usual one.
        a.port = ok && port > 0 ? port : 5432;
        a.database = keys.value(QStringLiteral("database"));
        if (a.database.isEmpty())
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    return a;
}

} // namespace his::db
