#include "shell/engine/OwnWrite.h"

#include "platform/core/Log.h"

namespace his::shell {

void RunOwnWrite(db::Connection& connection, const QString& name, std::function<void(db::Connection&)> write,
                 std::function<void(const QString& error)> onFailure)
{
    auto run = [name, write = std::move(write), onFailure = std::move(onFailure)](db::Connection& c) {
        try {
            db::SaveScope save(c);
            write(c);
            save.commit();
        } catch (const db::DbError& e) {
            qCWarning(lcApp) << "write" << name << "failed:" << e.text();
            if (onFailure)
                onFailure(e.text());
        }
    };
    if (!connection.inSave()) {
        run(connection);
        return;
    }
    // Queued: the connection runs it in a save of its own once the open one has ended.
    connection.afterSave(name, [run](db::Connection& c) { run(c); });
}

} // namespace his::shell
