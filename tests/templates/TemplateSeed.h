/*
 * Inserts rows into the template tables, all under the one template number given at construction.
 * The short methods choose the table and, for some, add flag columns; they all pass through one
 * insert that builds the statement and commits it. The connection is held by reference and must
 * outlive the object.
 */
#pragma once

#include "platform/db/Connection.h"

#include <QStringList>
#include <utility>
#include <vector>

namespace his::test {

// Rows of the template tables for one test: each insert names its columns and binds its values.
class TemplateSeed {
public:
    using Columns = std::vector<std::pair<QString, db::Value>>;
    TemplateSeed(db::Connection& db, int templateNo) : m_db(db), m_no(templateNo) {}

    void insert(const QString& table, Columns columns)
    {
        // The system id and template number become the first two columns of each row, so callers
        // must not name them again.
        columns.insert(columns.begin(), {QStringLiteral("F_SYSID"), QStringLiteral("4")});
        columns.insert(columns.begin() + 1, {QStringLiteral("F_TEMPID"), m_no});
        QStringList names, marks;
        db::Params params;
        // Names go into the SQL text while values are bound: F_TEMPID becomes the mark :f_tempid,
        // with a parameter of the same lower-case name.
        for (const auto& [name, value] : columns) {
            names << name;
            marks << u':' + name.toLower();
            params.emplace_back(name.toLower(), value);
        }
        // Each row is committed at once, so other connections can read it.
        db::SaveScope save(m_db);
        save.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(u','), marks.join(u',')), params);
        save.commit();
    }
    void header(Columns c) { insert(QStringLiteral("T_CTLTEMP"), std::move(c)); }
    void label(Columns c) { insert(QStringLiteral("T_CTLLABEL"), withFlags(std::move(c))); }
    void edit(Columns c) { insert(QStringLiteral("T_CTLEDIT"), withFlags(std::move(c))); }
    void line(Columns c) { insert(QStringLiteral("T_CTLLINE"), withFlags(std::move(c))); }
    void grid(Columns c) { insert(QStringLiteral("T_CTLGRID"), std::move(c)); }
    void column(Columns c) { insert(QStringLiteral("T_CTLGRIDCOL"), std::move(c)); }
    void param(int sequence, int id, const QString& name, int editType, int valueType, const QString& combo = {})
    {
        insert(QStringLiteral("T_SQLPARAMS"), {{QStringLiteral("F_SEQUENCE"), sequence}, {QStringLiteral("F_PARAMID"), id},
                                               {QStringLiteral("F_PARAMNAME"), name}, {QStringLiteral("F_EDITTYPE"), editType},
                                               {QStringLiteral("F_VALUETYPE"), valueType}, {QStringLiteral("F_COMBOSTR"), combo}});
    }

private:
    static Columns withFlags(Columns c)
    {
        // Added to labels, edits and lines only; passing either flag as well would name the column
        // twice.
        c.emplace_back(QStringLiteral("F_PRINT"), QStringLiteral("1"));
        c.emplace_back(QStringLiteral("F_VISUAL"), QStringLiteral("1"));
        return c;
    }
    db::Connection& m_db;
    int m_no;
};

} // namespace his::test
