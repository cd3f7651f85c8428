#include "ModuleRights.h"

#include "LoginValues.h"

#include <QHash>

namespace his::session {

bool OperatorHoldsModule(db::Connection& db, const QString& systemCode, qint64 operatorId, const QString& moduleCode)
{
    const db::ResultSet rows = db.query(
        QStringLiteral("SELECT MKDM00, MKNBMC FROM XT_XTMK00 WHERE XTDM00 = :xtdm AND MKDM00 = :mkdm AND "
                       "COALESCE(BZ0000, ' ') <> '0' AND MKDM00 IN (SELECT MKDM00 FROM XT_ZBQX00 "
                       "WHERE XTDM00 = :xtdm AND ZBDM00 IN (SELECT ZBDM00 FROM VW_XT_YHZB00 WHERE YGBH00 = :ygbh))"),
        {{QStringLiteral("xtdm"), systemCode}, {QStringLiteral("mkdm"), moduleCode}, {QStringLiteral("ygbh"), operatorId}});
    return !rows.empty();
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
