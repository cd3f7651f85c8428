#pragma once

#include "platform/db/Aliases.h"
#include "platform/db/Connection.h"
#include "platform/ini/IniFile.h"

#include <QFileInfo>
#include <QTextStream>
#include <optional>

// What a stand-in that writes a database reads of its INI's [Database] section: the alias of
// aliases.ini (beside the INI unless AliasesFile says otherwise), and User, Password and Schema for
// a PostgreSQL alias. Nothing, after a line on stderr, when the alias is unknown.
inline std::optional<his::db::ConnectParams> standInDatabase(const his::ini::IniFile& ini, const QString& iniPath,
                                                             const QString& program)
{
    using his::db::ConnectParams;
    const QString section = QStringLiteral("Database");
    const QString aliases =
        ini.readString(section, QStringLiteral("AliasesFile"), QFileInfo(iniPath).absolutePath() + QStringLiteral("/aliases.ini"));
    const QString aliasName = ini.readString(section, QStringLiteral("Alias"));
    const auto alias = his::db::findAlias(aliases, aliasName);
    if (!alias) {
        QTextStream(stderr) << "unknown alias " << aliasName << " in " << aliases << Qt::endl;
        return std::nullopt;
    }
    ConnectParams p;
    p.alias = *alias;
    p.user = ini.readString(section, QStringLiteral("User"));
    p.password = ini.readString(section, QStringLiteral("Password"));
    p.schema = ini.readString(section, QStringLiteral("Schema"));
    p.folder = QFileInfo(aliases).absolutePath();
    p.applicationName = program;
    return p;
}
