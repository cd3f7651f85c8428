/*
 * Decides whether an operation may go ahead: does the signed-in operator hold a module, and has a
 * second person confirmed. Module rights come from one query on the His_DB connection. A
 * confirmation runs through a modal dialog that answers through the shared gAuditorCheckResult;
 * what was typed is then compared with the operator's own badge and an optional list of badges
 * before VerifyUser checks the password.
 */
#include "ModuleRights.h"

#include "Authentication.h"
#include "Commands.h"
#include "Globals.h"
#include "Messages.h"
#include "Parameter.h"
#include "platform/ui/Dialogs.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <memory>

namespace his::shell {

// askAuditor takes exactly "Y" as confirmed and any other text as a cancel.
QString gAuditorCheckResult = QStringLiteral("N");

namespace {

db::Connection& hisDb()
{
    return db::connection(QStringLiteral("His_DB"));
}

struct AuditorEntry {
    bool confirmed = false;
    QString badge;
    QString password;
};

// Opens the confirmation dialog with the caption and label; what the auditor typed.
AuditorEntry askAuditor(const QString& caption, const QString& label)
{
    // Clears the answer of an earlier dialog; a leftover "Y" would confirm this one even if it
    // were closed unanswered.
    gAuditorCheckResult = QStringLiteral("N");
    std::unique_ptr<QWidget> window(createWindow(QString::fromLatin1(AuditorDialogClass), nullptr));
    window->setWindowTitle(caption);
    if (auto* lbUser = window->findChild<QLabel*>(QStringLiteral("LbUser")))
        lbUser->setText(label);
    // A window that is no QDialog is not run, so the flag stays "N" and the entry comes back
    // unconfirmed.
    if (auto* dialog = qobject_cast<QDialog*>(window.get()))
        ui::runModal(*dialog);
    AuditorEntry entry;
    if (gAuditorCheckResult != u"Y")
        return entry;
    entry.confirmed = true;
    if (auto* user = window->findChild<QLineEdit*>(QStringLiteral("EdtUser")))
        entry.badge = user->text().trimmed().toUpper();
    if (auto* password = window->findChild<QLineEdit*>(QStringLiteral("EdtPasswd")))
        entry.password = password->text().trimmed();
    return entry;
}

QString parameter(const QString& name, const QString& defaultValue)
{
    return gParameter ? gParameter->GetCS(name, defaultValue) : defaultValue;
}

} // namespace

bool OperatorHoldsModule(db::Connection& db, const QString& systemCode, int operatorId, const QString& moduleCode)
{
    // A module whose BZ0000 is null counts as usable, since COALESCE turns it into a blank; '0'
    // shuts it out. The grant itself comes through the ZBDM00 values that VW_XT_YHZB00 lists for
    // the employee.
    const db::ResultSet rows = db.query(
        QStringLiteral("SELECT MKDM00, MKNBMC FROM XT_XTMK00 WHERE XTDM00 = :xtdm AND MKDM00 = :mkdm AND "
                       "COALESCE(BZ0000, ' ') <> '0' AND MKDM00 IN (SELECT MKDM00 FROM XT_ZBQX00 "
                       "WHERE XTDM00 = :xtdm AND ZBDM00 IN (SELECT ZBDM00 FROM VW_XT_YHZB00 WHERE YGBH00 = :ygbh))"),
        {{QStringLiteral("xtdm"), systemCode}, {QStringLiteral("mkdm"), moduleCode}, {QStringLiteral("ygbh"), operatorId}});
    return !rows.empty();
}

bool HasModuleRight(const QString& moduleCode)
{
    return OperatorHoldsModule(hisDb(), gSystemCode, gOperatorId, moduleCode);
}

QString VipOperationName(const QString& moduleCode)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("4VIPJK"), QStringLiteral("VIP病人建卡")}, {QStringLiteral("4VQZTK"), QStringLiteral("清账退卡")},
        {QStringLiteral("4VIPCZ"), QStringLiteral("预交金缴款")}, {QStringLiteral("4VIPTK"), QStringLiteral("预交金退款")},
        {QStringLiteral("4VIPJS"), QStringLiteral("费用结算")}};
    return names.value(moduleCode);
}

int CheckVipModuleRight(const QString& feeClassId, const QString& moduleCode)
{
    // The commas on both ends make the match whole: with the list "11,12", fee class "1" looks for
    // ",1," in ",11,12," and is not found, so no right is needed.
    const QString list = u',' + parameter(QStringLiteral("SF_KZMZFBBRBNTK"), QStringLiteral("-1")) + u',';
    if (!list.contains(u',' + feeClassId + u','))
        return 1;
    if (HasModuleRight(moduleCode))
        return 1;
    ShowErrorBox(QStringLiteral("VIP卡病人操作错误。请于管理员确认是否有【") + VipOperationName(moduleCode) +
                 QStringLiteral("】权限"));
    return 0;
}

AuditorRefusal CheckAuditor(db::Connection& db, const QString& badge, const QString& password, const QString& allowed)
{
    const QString upperBadge = badge.trimmed().toUpper();
    // A second person's check that the operator could satisfy alone would be no check.
    if (upperBadge == gOperatorBadgeNo.trimmed().toUpper())
        return AuditorRefusal::IsOperator;
    // A blank list admits any badge. Otherwise the badge must stand between bare commas, so "A1"
    // does not pass for "A12"; blanks inside the list are not removed.
    if (!allowed.trimmed().isEmpty() &&
        !(u',' + allowed.toUpper() + u',').contains(u',' + upperBadge + u','))
        return AuditorRefusal::NotListed;
    const int employee = VerifyUser(db, gSystemCode, upperBadge, password, NameSource::Typed);
    if (employee == verify::UnknownUser || employee == verify::InvalidCard || employee == verify::InvalidCardAlone ||
        employee == verify::NoSystemRow)
        return AuditorRefusal::UnknownBadge;
    if (employee < 1)
        return AuditorRefusal::WrongPassword;
    // The badge comparison above cannot catch an operator who signs under a different badge; the
    // employee number does.
    if (employee == gOperatorId)
        return AuditorRefusal::IsOperator;
    return AuditorRefusal::None;
}

bool CheckAuditorIfRequired(const QString& caption, const QString& label, const QString& parameterName,
                            const QString& defaultValue)
{
    const QString value = parameter(parameterName, defaultValue);
    // The parameter is switch and list in one. With default "N", the value "N" asks for nobody,
    // while "A1,A2" opens the dialog and admits those two badges.
    if (value.trimmed() == defaultValue.trimmed())
        return true;
    const AuditorEntry entry = askAuditor(caption, label);
    if (!entry.confirmed)
        return false;
    switch (CheckAuditor(hisDb(), entry.badge, entry.password, value)) {
    case AuditorRefusal::None:
        return true;
    case AuditorRefusal::IsOperator:
        ShowWarningBox(QStringLiteral("当前操作员胸卡号于审核人胸卡号一致，不能进行审核！"));
        return false;
    default:
        ShowWarningBox(QStringLiteral("审核人不存在,请重新输入审核人胸卡号和密码!"));
        return false;
    }
}

bool VerifyAuditor(const QString& caption, const QString& label)
{
    const AuditorEntry entry = askAuditor(caption, label);
    if (!entry.confirmed)
        return false;
    if (entry.badge == gOperatorBadgeNo.trimmed().toUpper()) {
        ShowWarningBox(QStringLiteral("当前操作员胸卡号于审核人胸卡号一致，不能进行审核！"));
        return false;
    }
    db::Connection& db = hisDb();
    // Looked up beforehand so that an unknown badge gets its own message; the CheckAuditor call
    // below can then report its other refusals as a wrong password.
    const db::ResultSet staff =
        db.query(QStringLiteral("SELECT YGBH00, DLMM00, ZWXM00 FROM VW_SF_SFY000 WHERE UPPER(XKH000) = :badge AND CZBZ00 <> '2'"),
                 {{QStringLiteral("badge"), entry.badge}});
    if (staff.empty()) {
        ShowWarningBox(QStringLiteral("无此审核人，请重新输入胸卡号!"));
        return false;
    }
    switch (CheckAuditor(db, entry.badge, entry.password)) {
    case AuditorRefusal::None:
        return true;
    case AuditorRefusal::IsOperator:
        ShowWarningBox(QStringLiteral("当前操作员胸卡号于审核人胸卡号一致，不能进行审核！"));
        return false;
    default:
        ShowWarningBox(QStringLiteral("密码不对!"));
        return false;
    }
}

} // namespace his::shell
