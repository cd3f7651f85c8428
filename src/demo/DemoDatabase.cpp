/*
 * Finds the demo alias, opens its SQLite database and calls the seed only when ensureSchema
 * returns true; otherwise the existing rows stay as they are.
 */
#include "DemoDatabase.h"

#include "server/Schema.h"
#include "platform/core/Workstation.h"

#include <QDir>

namespace his::demo {

void prepareDemoDatabase(const QString& folder, const std::function<void(db::Connection&)>& seed)
{
    const auto alias = db::findAlias(QDir(folder).filePath(QStringLiteral("aliases.ini")),
                                     QString::fromLatin1(workstation::DemoAlias));
    if (!alias || alias->backend != db::Backend::Sqlite)
        return;
    db::ConnectParams params;
    params.alias = *alias;
    params.folder = folder;
    params.createIfMissing = true;
    auto c = db::Connection::open(QStringLiteral("Setup"), params);
    if (server::ensureSchema(*c, server::DatabaseKind::Demo, server::programSchema())) {
        // If the seed throws, commit() is not reached, so the save is never confirmed half filled.
        db::SaveScope save(*c);
        seed(*c);
        save.commit();
    }
}

} // namespace his::demo
