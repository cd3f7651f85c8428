/*
 * Builds and rebuilds the database structure from the program's SQL files, for PostgreSQL and
 * SQLite alike. programSchema loads the files, schemaHash condenses them to one value, and
 * ensureSchema compares it with the value kept in HIS_SCHEMA. When a build is due, ensureSchema
 * empties the database, runs what translateSchema makes of each file, stores the hash and kind,
 * and grants the rights, all in one save. The stored kind, not the one passed in, decides whether
 * an existing structure may be replaced.
 */
#include "Schema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace his::server {

using db::Connection;
using db::DbError;

namespace {

const QString MetaTable = QStringLiteral("HIS_SCHEMA");

// A value outside the enum also becomes "production", the kind that ensureSchema refuses to
// rebuild.
QString kindName(DatabaseKind k)
{
    switch (k) {
    case DatabaseKind::Demo: return QStringLiteral("demo");
    case DatabaseKind::Test: return QStringLiteral("test");
    case DatabaseKind::Production: break;
    }
    return QStringLiteral("production");
}

// Embedded quotes are doubled, so a"b becomes "a""b". Quoting also keeps the letter case, which
// PostgreSQL would otherwise fold to lower case.
QString quoteIdent(const QString& name)
{
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

// The name is compared in upper case because PostgreSQL stores the unquoted HIS_SCHEMA as
// his_schema.
bool metaExists(Connection& c)
{
    const QString sql = c.dialect().isPostgres()
        ? QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = current_schema() AND UPPER(table_name) = :t")
        : QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND UPPER(name) = :t");
    return c.queryValue(sql, {{QStringLiteral("t"), MetaTable}}).toInt() > 0;
}

// Views count as well as tables, so a database holding only views is not taken for an empty one.
int userObjectCount(Connection& c)
{
    const QString sql = c.dialect().isPostgres()
        ? QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = current_schema()")
        : QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite_%'");
    return int(c.queryValue(sql).toInt());
}

void dropEverything(Connection& c)
{
    if (c.dialect().isPostgres()) {
        const QString schema = c.queryValue(QStringLiteral("SELECT current_schema()")).toString();
        // current_schema() is null when the search path names no existing schema; stopping here
        // keeps an empty name out of the DROP.
        if (schema.isEmpty())
            throw DbError(db::ora::Generic, QStringLiteral("没有当前模式"));
        c.execDdl(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(quoteIdent(schema)));
        // The schema returns under the same name, so the search path finds it again. Its former
        // grants went with the drop, which is why grantAll runs after every build.
        c.execDdl(QStringLiteral("CREATE SCHEMA %1").arg(quoteIdent(schema)));
        return;
    }
    // Descending type order puts "view" before "table", so views go before the tables they read.
    // Indexes and triggers disappear with their tables.
    const db::ResultSet objects = c.query(QStringLiteral(
        "SELECT type, name FROM sqlite_master WHERE type IN ('view', 'table') AND name NOT LIKE 'sqlite_%' ORDER BY type DESC"));
    for (const db::Row& r : objects)
        c.execDdl(QStringLiteral("DROP %1 IF EXISTS %2").arg(r.str(u"type").toUpper(), quoteIdent(r.str(u"name"))));
}

// GRANT ON ALL TABLES reaches only tables that exist at that moment, so this must follow the
// creation of the whole structure. The bootstrap role gets no table rights here, only use of the
// schema; table rights for it have to come from GRANT statements in the schema files.
void grantAll(Connection& c, const PgRoles& roles)
{
    if (!c.dialect().isPostgres() || roles.schemaRole.isEmpty())
        return;
    const QString schema = quoteIdent(c.queryValue(QStringLiteral("SELECT current_schema()")).toString());
    const QString role = quoteIdent(roles.schemaRole);
    c.execDdl(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(schema, role));
    c.execDdl(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %1 TO %2").arg(schema, role));
    c.execDdl(QStringLiteral("GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA %1 TO %2").arg(schema, role));
    if (!roles.bootstrapRole.isEmpty())
        c.execDdl(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(schema, quoteIdent(roles.bootstrapRole)));
}

} // namespace

SchemaSource loadSchemaFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(db::ora::Generic, QStringLiteral("无法读取结构文件 %1").arg(path));
    // Only the bare file name is kept, so the folder a file was read from does not affect the
    // hash.
    return {QFileInfo(path).fileName(), QString::fromUtf8(f.readAll())};
}

std::vector<SchemaSource> programSchema()
{
    std::vector<SchemaSource> out;
    const QDir dir(QStringLiteral(":/schema"));
    QStringList names = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    // Views read the tables of every other file: they come last.
    if (names.removeAll(QStringLiteral("vw.sql")) > 0)
        names.append(QStringLiteral("vw.sql"));
    for (const QString& name : names)
        out.push_back(loadSchemaFile(dir.filePath(name)));
    return out;
}

// Names, texts and their order all count, so even an edited comment line changes the hash. The
// roles are left out: changing them alone causes no rebuild and no new grants.
QString schemaHash(db::Backend backend, const std::vector<SchemaSource>& sources)
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(backend == db::Backend::Postgres ? "postgres" : "sqlite");
    for (const SchemaSource& s : sources) {
        h.addData(s.name.toUtf8());
        h.addData(s.text.toUtf8());
    }
    return QString::fromLatin1(h.result().toHex());
}

// Comment lines go first, so a semicolon ending one cannot cut a statement in two. A semicolon in
// the middle of a line does not split either.
QStringList translateSchema(const db::Dialect& dialect, const QString& text, const PgRoles& roles)
{
    // Drop comment lines, then split on ";" at the end of a line.
    QStringList lines;
    for (const QString& line : text.split(u'\n')) {
        const QString t = line.trimmed();
        if (!t.startsWith(QStringLiteral("--")))
            lines.append(line);
    }
    static const QRegularExpression endOfStatement(QStringLiteral(";\\s*$"), QRegularExpression::MultilineOption);
    // Matches a type only as the word after a column name at the start of a line, and only in
    // capitals. In "JZJE00 MONEY NOT NULL" just MONEY is replaced.
    static const QRegularExpression typeWord(
        QStringLiteral("^(\\s*[A-Za-z][A-Za-z0-9_]*\\s+)(MONEY4|MONEY|QTY|INT|BIGINT|TEXT|REAL|BLOB)\\b"),
        QRegularExpression::MultilineOption);
    static const QRegularExpression sequence(QStringLiteral("^CREATE\\s+SEQUENCE\\s+([A-Za-z0-9_]+)\\s*$"),
                                             QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (QString stmt : lines.join(u'\n').split(endOfStatement, Qt::SkipEmptyParts)) {
        stmt = stmt.trimmed();
        if (stmt.isEmpty())
            continue;
        const QString upper = stmt.left(40).toUpper();
        if (upper.startsWith(QStringLiteral("CREATE TABLE"))) {
            QString translated;
            qsizetype last = 0;
            auto it = typeWord.globalMatch(stmt);
            while (it.hasNext()) {
                const auto m = it.next();
                // Copies the text between the last type and this one unchanged, then the backend's
                // own type; the tail after the final match is added below.
                translated += stmt.mid(last, m.capturedStart(2) - last) + dialect.columnType(m.captured(2));
                last = m.capturedEnd(2);
            }
            out.append(translated + stmt.mid(last));
        } else if (const auto m = sequence.match(stmt); m.hasMatch()) {
            const QString name = m.captured(1).toUpper();
            out.append(dialect.isPostgres()
                           ? QStringLiteral("CREATE SEQUENCE %1 START 1").arg(name)
                           : QStringLiteral("INSERT INTO HIS_SEQUENCE (NAME, VALUE) VALUES ('%1', 0)").arg(name));
        } else if (upper.startsWith(QStringLiteral("GRANT"))) {
            if (dialect.isPostgres()) {
                QString g = stmt;
                g.replace(QStringLiteral("{schema_role}"), quoteIdent(roles.schemaRole));
                g.replace(QStringLiteral("{bootstrap_role}"), quoteIdent(roles.bootstrapRole));
                // A grant is left out unless both roles are named, even if it mentions only one,
                // so no empty role name reaches the database.
                if (!roles.schemaRole.isEmpty() && !roles.bootstrapRole.isEmpty())
                    out.append(g);
            }
        } else {
            out.append(stmt);
        }
    }
    return out;
}

bool ensureSchema(Connection& c, DatabaseKind kind, const std::vector<SchemaSource>& sources, const PgRoles& roles)
{
    const QString hash = schemaHash(c.backend(), sources);
    if (metaExists(c)) {
        const db::ResultSet meta = c.query(QStringLiteral("SELECT ITEM, VAL FROM HIS_SCHEMA"));
        QString oldHash, oldKind;
        for (const db::Row& r : meta) {
            if (r.str(u"ITEM") == u"hash") oldHash = r.str(u"VAL");
            if (r.str(u"ITEM") == u"kind") oldKind = r.str(u"VAL");
        }
        if (oldHash == hash)
            return false;
        // A missing kind row is refused as well, since only the exact marks "demo" and "test"
        // allow a rebuild.
        if (oldKind != u"demo" && oldKind != u"test")
            throw DbError(db::ora::Generic, QStringLiteral("数据库结构与程序不符，且不是演示或测试库，不能重建"));
    } else if (userObjectCount(c) > 0) {
        throw DbError(db::ora::Generic, QStringLiteral("数据库中已有其他对象，不能建立结构"));
    }

    // An error in any statement below skips the commit, so the new hash is never committed for a
    // structure that was only partly built.
    db::SaveScope save(c);
    dropEverything(c);
    c.execDdl(QStringLiteral("CREATE TABLE HIS_SCHEMA (ITEM TEXT PRIMARY KEY, VAL TEXT)"));
    // Must exist before the schema files run, because their translated CREATE SEQUENCE statements
    // insert into it.
    if (!c.dialect().isPostgres())
        c.execDdl(QStringLiteral("CREATE TABLE HIS_SEQUENCE (NAME TEXT PRIMARY KEY, VALUE INTEGER NOT NULL)"));
    for (const SchemaSource& s : sources)
        for (const QString& stmt : translateSchema(c.dialect(), s.text, roles))
            c.execDdl(stmt);
    c.exec(QStringLiteral("INSERT INTO HIS_SCHEMA (ITEM, VAL) VALUES ('hash', :h)"), {{QStringLiteral("h"), hash}});
    c.exec(QStringLiteral("INSERT INTO HIS_SCHEMA (ITEM, VAL) VALUES ('kind', :k)"), {{QStringLiteral("k"), kindName(kind)}});
    grantAll(c, roles);
    save.commit();
    return true;
}

} // namespace his::server
