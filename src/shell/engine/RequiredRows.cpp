/*
 * Fills the dictionary, module and rights tables with the rows the main window needs. Modules and
 * rights are both derived from commandTable(), with the action as the link between them. Modules
 * must be seeded before a rights group, because the group's rows are selected from the module
 * rows.
 */
#include "shell/engine/RequiredRows.h"

#include "shell/engine/Commands.h"

namespace his::shell {

void seedRequiredDictionaries(db::Connection& c)
{
    for (const char* name : {"TR_SF_SF_BRFY00_INSERT", "TR_SF_SF_BRJFB0_INSERT", "TR_SF_SF_BRDB00_UPDATE",
                             "TR_SF_SF_PJSYQK_INSERT", "TR_SF_SF_BRJFB0_UPDATE", "TR_SF_SF_BRXXB0_INSERT"})
        c.exec(QStringLiteral("INSERT INTO USER_TRIGGERS (TRIGGER_NAME, STATUS) VALUES (:n, 'ENABLED')"),
               {{QStringLiteral("n"), QString::fromLatin1(name)}});
    c.exec(QStringLiteral("INSERT INTO BM_BRZFFS (ZFFSBH, ZFFSMC) VALUES (1, :name)"),
           {{QStringLiteral("name"), QStringLiteral("现金")}});
    const std::pair<int, const char*> classes[] = {{0, "现金结算"}, {1, "门诊预交金"}, {4, "合同单位记账"}};
    for (const auto& [id, name] : classes)
        c.exec(QStringLiteral("INSERT INTO BM_BRJFLB (JFLBID, JFLBMC, SYBZ00, SFMZ00) VALUES (:id, :name, '1', 'Y')"),
               {{QStringLiteral("id"), id}, {QStringLiteral("name"), QString::fromUtf8(name)}});
}

void seedCommandModules(db::Connection& c)
{
    QStringList seen;
    for (const CommandDef& def : commandTable()) {
        // Several entries may share an action; only the first, compared without case, becomes a
        // module, so its caption is the one stored.
        if (def.action.isEmpty() || seen.contains(def.action, Qt::CaseInsensitive))
            continue;
        seen << def.action;
        // The action is already in the list here, so numbering starts at 1: the first code is
        // "40001", the twelfth "40012".
        c.exec(QStringLiteral("INSERT INTO XT_XTMK00 (XTDM00, MKDM00, MKNBMC, MKWBMC, BZ0000) VALUES ('4', :code, :name, :caption, '1')"),
               {{QStringLiteral("code"), QStringLiteral("4%1").arg(seen.size(), 4, 10, QChar(u'0'))},
                {QStringLiteral("name"), def.action}, {QStringLiteral("caption"), def.caption}});
    }
}

void seedRightsGroup(db::Connection& c, const QString& group, const QStringList& menus)
{
    QStringList granted;
    for (const CommandDef& def : commandTable()) {
        if (def.action.isEmpty() || granted.contains(def.action, Qt::CaseInsensitive))
            continue;
        // An action carried by no menu is granted only when no menus are named. The skip comes
        // before the action is noted, so a later row in a listed menu can still grant it.
        if (!menus.isEmpty() && (def.menuPath.isEmpty() || !menus.contains(def.menuPath.first())))
            continue;
        granted << def.action;
        // The insert adds nothing, without an error, when no module row bears the action's name.
        c.exec(QStringLiteral("INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) "
                              "SELECT XTDM00, :grp, MKDM00 FROM XT_XTMK00 WHERE XTDM00 = '4' AND MKNBMC = :name"),
               {{QStringLiteral("grp"), group}, {QStringLiteral("name"), def.action}});
    }
}

} // namespace his::shell
