#include "Startup.h"

#include "TfrmLogin.h"
#include "TfrmMain.h"

#include "Authentication.h"
#include "DataModule.h"
#include "session/LoginValues.h"
#include "Installation.h"
#include "session/LoginIni.h"
#include "Messages.h"
#include "session/ChargeParameters.h"
#include "session/Parameter.h"
#include "PasswordChange.h"
#include "platform/core/Log.h"
#include "platform/core/Workstation.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QWidget>

namespace his::shell {

bool gLoginSucceeded = false;
QString gShortDateFormat = QStringLiteral("yyyy.MM.dd");
QString gShortTimeFormat = QStringLiteral("HH:mm:ss");

namespace {

// Removal of the old database layer's temporary files by the optional library; the library
// loader arrives with the module libraries.
void EraseTempFiles(const QString& folder, const QString& patterns)
{
    if (QFile::exists(QDir(folder).filePath(QStringLiteral("EraseTempFile.dll"))))
        qCInfo(lcApp) << "temporary-file removal" << patterns << "is not built yet";
}

// The update check against the update share is not built yet: no update is ever started.
bool CheckAutoUpdate(const QString& systemCode, int mode)
{
    const ini::IniFile ini(workstation::filePath(QStringLiteral("AutoUpdate.ini")));
    if (ini.readString(QStringLiteral("Option"), QStringLiteral("AutoUpdateMode")).compare(u"true", Qt::CaseInsensitive) == 0)
        qCInfo(lcApp) << "update check for system" << systemCode << "mode" << mode << "is not built yet";
    return false;
}

} // namespace

void LoadOperatorSkin()
{
    QString skin = db::connection(QStringLiteral("His_DB"))
                       .queryValue(QStringLiteral("SELECT VALUE0 FROM XT_YHCS00 WHERE YGBH00 = :ygbh AND NAME00 = 'SYSTEMSKIN'"),
                                   {{QStringLiteral("ygbh"), QString::number(session::gOperatorId)}})
                       .toString()
                       .trimmed();
    if (skin.isEmpty())
        skin = QStringLiteral("无");
    // A skin is a style sheet in skins/ of the workstation folder; a missing file leaves the windows plain.
    QFile file(QDir(workstation::folder()).filePath(QStringLiteral("skins/") + skin));
    if (file.open(QIODevice::ReadOnly)) {
        if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
            app->setStyleSheet(QString::fromUtf8(file.readAll()));
    }
}

void InitSystemIdentity()
{
    session::gSystemCode = QStringLiteral("4");
    session::gMoneyRoundFormat = QStringLiteral("0.00");
    session::gParamZhbjje = Money();
    session::gParamZhtyje = Money();
    session::ReadChargeIniKeys();
}

int RunApplication(const StartupSteps& steps)
{
    const QString folder = workstation::folder();
    EraseTempFiles(folder, QStringLiteral("*.DB;*.MB"));
    if (CheckAutoUpdate(session::gSystemCode, 1))
        return 0;

    std::unique_ptr<TfrmDB> dataModule;
    std::unique_ptr<QLockFile> instance;
    std::unique_ptr<QWidget> mainWindow;
    try {
        gShortDateFormat = QStringLiteral("yyyy.MM.dd");
        gShortTimeFormat = QStringLiteral("HH:mm:ss");
        WarnWhenInstallationBuiltIn();
        session::ReadLoginIni();
        if (steps.afterSettings)
            steps.afterSettings();
        dataModule = std::make_unique<TfrmDB>();

        instance = std::make_unique<QLockFile>(QDir(folder).filePath(session::appTitle() + QStringLiteral(".lock")));
        instance->setStaleLockTime(0);
        if (!instance->tryLock(0)) {
            instance.reset();
            if (session::gAllowSecondInstance != u"Y") {
                ui::message(nullptr, QStringLiteral("注意"), QStringLiteral("应用程序正在运行!"), ui::Icon::Information);
                return 0;
            }
        }

        gLoginSucceeded = false;
        if (steps.login)
            steps.login();
        if (!gLoginSucceeded || gTerminateRequested)
            return 0;
        LoadOperatorSkin();
        if (session::gAutoLogin != u"Y" && !CheckPasswordExpiry())
            return 0;
        // The system messages and the window-tab bar arrive with their windows.
        CopyLoginSnapshot();
        if (steps.mainWindow) {
            mainWindow = steps.mainWindow();
            mainWindow->show();
            // The first showing refused (it has said why): the loop would not see an end asked
            // for before it runs, so the program ends here, without the closing steps.
            if (gTerminateRequested)
                return 1;
        }
    } catch (const db::DbError& e) {
        // The database's words, not the statement's text.
        ShowMessageForm(QStringLiteral("错误"), QStringLiteral("初始化失败！") + e.text());
        return 1;
    } catch (const std::exception& e) {
        ShowMessageForm(QStringLiteral("错误"), QStringLiteral("初始化失败！") + QString::fromUtf8(e.what()));
        return 1;
    }
    return mainWindow && steps.runLoop ? steps.runLoop() : 0;
}

void RunLoginWindow()
{
    TfrmLogin login;
    ui::runModal(login);
}

} // namespace his::shell
