/*
 * Answers questions about rights with a new database query on each call, so a changed right shows
 * at the next check. A single module code is tested through the operator's groups, while an action
 * is found by fetching the operator's module list and matching component names in memory. VIP
 * operation names come from a fixed table without a query.
 */
#include "ModuleRights.h"

#include "LoginValues.h"

#include <QHash>

namespace his::session {

bool OperatorHoldsModule(db::Connection& db, const QString& systemCode, qint64 operatorId, const QString& moduleCode)
{
    // COALESCE turns a null BZ0000 into a blank, so an unset flag counts as not "0"; a plain
    // comparison with null would drop the row.
    const db::ResultSet rows = db.query(
        QStringLiteral("SELECT MKDM00, MKNBMC FROM XT_XTMK00 WHERE XTDM00 = :xtdm AND MKDM00 = :mkdm AND "
                       "COALESCE(BZ0000, ' ') <> '0' AND MKDM00 IN (SELECT MKDM00 FROM XT_ZBQX00 "
                       "WHERE XTDM00 = :xtdm AND ZBDM00 IN (SELECT ZBDM00 FROM VW_XT_YHZB00 WHERE YGBH00 = :ygbh))"),
        {{QStringLiteral("xtdm"), systemCode}, {QStringLiteral("mkdm"), moduleCode}, {QStringLiteral("ygbh"), operatorId}});
    return !rows.empty();
}

db::ResultSet OperatorActionModules(db::Connection& db, const QString& systemCode, qint64 operatorId)
{
    return db.query(
        QStringLiteral("SELECT MKDM00, MKNBMC, MKWBMC FROM XT_XTMK00 A WHERE XTDM00 = :xtdm AND ("
                       "CAST(:ygbh AS INTEGER) = 0 OR (COALESCE(BZ0000, ' ') <> '0' AND EXISTS ("
                       "SELECT 1 FROM VW_XT_YHMKQX WHERE MKDM00 = A.MKDM00 AND YGBH00 = :ygbh AND XTDM00 = :xtdm)))"),
        {{QStringLiteral("xtdm"), systemCode}, {QStringLiteral("ygbh"), operatorId}});
}

bool OperatorHoldsAction(db::Connection& db, const QString& systemCode, qint64 operatorId, const QString& actionName)
{
    // Case and the stored name's outer blanks are ignored, but actionName is compared as given, so
    // blanks around it prevent a match.
    for (const db::Row& r : OperatorActionModules(db, systemCode, operatorId))
        if (r.str(u"MKNBMC").trimmed().compare(actionName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool HasModuleRight(const QString& moduleCode)
{
    return OperatorHoldsModule(db::connection(QStringLiteral("His_DB")), gSystemCode, gOperatorId, moduleCode);
}

QString VipOperationName(const QString& moduleCode)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("4VIPJK"), QStringLiteral("VIP病人建卡")}, {QStringLiteral("4VQZTK"), QStringLiteral("清账退卡")},
        {QStringLiteral("4VIPCZ"), QStringLiteral("预交金缴款")}, {QStringLiteral("4VIPTK"), QStringLiteral("预交金退款")},
        {QStringLiteral("4VIPJS"), QStringLiteral("费用结算")}};
    return names.value(moduleCode);
}

} // namespace his::session
