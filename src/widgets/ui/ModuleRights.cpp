/*
 * Asks for a second person's confirmation and checks fee-class rights before an operation goes
 * ahead. The two dialog checks, CheckAuditorIfRequired and VerifyAuditor, collect a badge and
 * password through askAuditor, hand them to CheckAuditor and turn its AuditorRefusal into a
 * warning box. CheckAuditor itself shows nothing, so it can be called without a window. The
 * operator's own badge and number come from the session globals, which must be set before these
 * checks run.
 */
#include "widgets/ui/ModuleRights.h"

#include "widgets/ui/Authentication.h"
#include "platform/db/Connection.h"
#include "widgets/ui/WindowHost.h"
#include "widgets/ui/Messages.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "platform/ui/Dialogs.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <memory>

namespace his::widgets {

namespace {


// The badge and password are filled in only when confirmed is true; a cancelled dialog leaves both
// empty.
struct AuditorEntry {
    bool confirmed = false;
    QString badge;
    QString password;
};

// Opens the confirmation dialog with the caption and label; what the auditor typed.
AuditorEntry askAuditor(const QString& caption, const QString& label)
{
    // The window has no parent, so this pointer owns it; the texts are copied into the entry
    // before it is destroyed on return.
    std::unique_ptr<QWidget> window(createWindow(QString::fromLatin1(AuditorDialogClass), nullptr));
    window->setWindowTitle(caption);
    if (auto* lbUser = window->findChild<QLabel*>(QStringLiteral("LbUser")))
        lbUser->setText(label);
    // A window that is not a QDialog cannot be run modally and counts as not confirmed.
    auto* dialog = qobject_cast<QDialog*>(window.get());
    AuditorEntry entry;
    if (!dialog || ui::runModal(*dialog) != QDialog::Accepted)
        return entry;
    entry.confirmed = true;
    if (auto* user = window->findChild<QLineEdit*>(QStringLiteral("EdtUser")))
        entry.badge = user->text().trimmed().toUpper();
    // The badge is upper-cased for comparison, but the password keeps its case.
    if (auto* password = window->findChild<QLineEdit*>(QStringLiteral("EdtPasswd")))
        entry.password = password->text().trimmed();
    return entry;
}

} // namespace

int CheckVipModuleRight(const QString& feeClassId, const QString& moduleCode)
{
    // Commas on both ends make every entry match whole: with "3,7" the list becomes ",3,7,", so
    // class "3" is found and class "37" is not.
    const QString list = u',' + session::parameterValue(QStringLiteral("SF_KZMZFBBRBNTK"), QStringLiteral("-1")) + u',';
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
    // The checks run from cheap to costly: the operator's badge, then the list, and only then the
    // login through the database.
    const QString upperBadge = badge.trimmed().toUpper();
    // A second person's check that the operator could satisfy alone would be no check.
    if (upperBadge == session::gOperatorBadgeNo.trimmed().toUpper())
        return AuditorRefusal::IsOperator;
    if (!allowed.trimmed().isEmpty() &&
        !(u',' + allowed.toUpper() + u',').contains(u',' + upperBadge + u','))
        return AuditorRefusal::NotListed;
    // The result is either an employee number or a failure code, so the codes must be sorted out
    // before it is used as a number.
    const int employee = VerifyUser(db, session::gSystemCode, upperBadge, password, NameSource::Typed);
    if (employee == verify::UnknownUser || employee == verify::InvalidCard || employee == verify::InvalidCardAlone ||
        employee == verify::NoSystemRow)
        return AuditorRefusal::UnknownBadge;
    // Any other result below 1 is reported as a wrong password; from here on the value is a real
    // employee number.
    if (employee < 1)
        return AuditorRefusal::WrongPassword;
    // The badge comparison above misses an operator who logs in under another badge, so the
    // employee numbers are compared too.
    if (employee == session::gOperatorId)
        return AuditorRefusal::IsOperator;
    return AuditorRefusal::None;
}

bool CheckAuditorIfRequired(const QString& caption, const QString& label, const QString& parameterName,
                            const QString& defaultValue, QString* auditorName)
{
    // Cleared first, so that every early return leaves the caller an empty name.
    if (auditorName)
        auditorName->clear();
    // The parameter is both the switch and the list: at its default no one is asked, otherwise its
    // value is passed on as the allowed badges.
    const QString value = session::parameterValue(parameterName, defaultValue);
    if (value.trimmed() == defaultValue.trimmed())
        return true;
    const AuditorEntry entry = askAuditor(caption, label);
    if (!entry.confirmed)
        return false;
    switch (CheckAuditor(hisDb(), entry.badge, entry.password, value)) {
    case AuditorRefusal::None:
        if (auditorName)
            *auditorName = hisDb()
                               .queryValue(QStringLiteral("SELECT ZWXM00 FROM BM_YGBM00 WHERE UPPER(XKH000) = :badge"),
                                           {{QStringLiteral("badge"), entry.badge}})
                               .toString()
                               .trimmed();
        return true;
    case AuditorRefusal::IsOperator:
        ShowWarningBox(QStringLiteral("当前操作员胸卡号于审核人胸卡号一致，不能进行审核！"));
        return false;
    // A badge outside the list, an unknown badge and a wrong password all give this one message.
    default:
        ShowWarningBox(QStringLiteral("审核人不存在,请重新输入审核人胸卡号和密码!"));
        return false;
    }
}

// The outputs are written only on acceptance; after a refusal the caller's variables keep their
// old values.
bool VerifyAuditor(const QString& caption, const QString& label, qint64* employeeId, QString* employeeName)
{
    const AuditorEntry entry = askAuditor(caption, label);
    if (!entry.confirmed)
        return false;
    if (entry.badge == session::gOperatorBadgeNo.trimmed().toUpper()) {
        ShowWarningBox(QStringLiteral("当前操作员胸卡号于审核人胸卡号一致，不能进行审核！"));
        return false;
    }
    db::Connection& db = hisDb();
    // Queried before the password check so that a badge missing from the view gets its own
    // message, and so that the number and name are at hand on acceptance. A row whose CZBZ00 is
    // null fails the <> test and is left out as well.
    const db::ResultSet staff =
        db.query(QStringLiteral("SELECT YGBH00, DLMM00, ZWXM00 FROM VW_SF_SFY000 WHERE UPPER(XKH000) = :badge AND CZBZ00 <> '2'"),
                 {{QStringLiteral("badge"), entry.badge}});
    if (staff.empty()) {
        ShowWarningBox(QStringLiteral("无此审核人，请重新输入胸卡号!"));
        return false;
    }
    // No list is passed, so whoever is found in the view may confirm with the right password.
    switch (CheckAuditor(db, entry.badge, entry.password)) {
    case AuditorRefusal::None:
        if (employeeId)
            *employeeId = staff.first().integer(u"YGBH00");
        if (employeeName)
            *employeeName = staff.first().str(u"ZWXM00").trimmed();
        return true;
    case AuditorRefusal::IsOperator:
        ShowWarningBox(QStringLiteral("当前操作员胸卡号于审核人胸卡号一致，不能进行审核！"));
        return false;
    default:
        ShowWarningBox(QStringLiteral("密码不对!"));
        return false;
    }
}

} // namespace his::widgets
