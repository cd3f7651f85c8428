#include "shell/ui/Startup.h"

#include "shell/ui/TfrmLogin.h"
#include "shell/ui/TfrmMain.h"

#include "widgets/ui/Authentication.h"
#include "shell/ui/DataModule.h"
#include "session/LoginValues.h"
#include "session/Installation.h"
#include "session/LoginIni.h"
#include "widgets/ui/Messages.h"
#include "session/ChargeParameters.h"
#include "session/Parameter.h"
#include "shell/ui/PasswordChange.h"
#include "shell/ui/AutoUpdate.h"
#include "widgets/ui/MessageWindows.h"
#include "shell/ui/PublicModules.h"
#include "shell/ui/ShellWindows.h"
#include "shell/ui/WindowTabBar.h"
#include "platform/core/Log.h"
#include "platform/core/Workstation.h"
#include "platform/ini/IniFile.h"
#include "platform/registry/Registry.h"
#include "platform/report/TextLayout.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QWidget>

namespace his::shell {

bool gLoginSucceeded = false;
QString gShortDateFormat = QStringLiteral("yyyy.MM.dd");
QString gShortTimeFormat = QStringLiteral("HH:mm:ss");

void LoadOperatorSkin()
{
    // A skin is a style sheet in skins/ of the workstation folder; "无" or a missing file leaves the windows plain.
    ApplySkin(StoredSkin(db::connection(QStringLiteral("His_DB")), session::gOperatorId));
}

void InitSystemIdentity()
{
    session::gSystemCode = QStringLiteral("4");
    session::chargeParameters.rounding.moneyRoundFormat = QStringLiteral("0.00");
    session::chargeParameters.payments.paramZhbjje = Money();
    session::chargeParameters.payments.paramZhtyje = Money();
    session::ReadChargeIniKeys();
}

QIcon ProgramIcon()
{
    // The workstation's own mark: a white "收" on the hospital's green, drawn at the sizes a
    // title bar and a task bar ask for.
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0x1B, 0x7F, 0x5C));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
        QFont font = painter.font();
        font.setPixelSize(size * 3 / 4);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("收"));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

int RunApplication(const StartupSteps& steps)
{
    // Every window, the MDI children's title bars included, shows the program's icon.
    QApplication::setWindowIcon(ProgramIcon());
    // The windows' Windows face names ("宋体") resolve to the installed faces from the first
    // window on, not only once something has been printed.
    report::installFontSubstitutions();
    InitSystemIdentity();
    const QString folder = workstation::folder();
    try {
        EraseTempFiles(QDir(folder).absolutePath() + u'/', QStringLiteral("*.DB;*.MB"));
    } catch (const std::exception& e) {
        // Outside the start-up's error form: a plain box, and the start goes on.
        ui::message(nullptr, QString(), QString::fromUtf8(e.what()), ui::Icon::Critical);
    }
    if (CheckAutoUpdate(session::gSystemCode, 1))
        return 0;

    std::unique_ptr<TfrmDB> dataModule;
    std::unique_ptr<QLockFile> instance;
    // The database switch may release the lock while this run lasts, never after.
    struct ForgetLockRelease {
        ~ForgetLockRelease() { setInstanceLockRelease({}); }
    } forgetLockRelease;
    std::unique_ptr<QWidget> mainWindow;
    std::shared_ptr<void> besideSession;   // ends before the windows and the data module
    try {
        gShortDateFormat = QStringLiteral("yyyy.MM.dd");
        gShortTimeFormat = QStringLiteral("HH:mm:ss");
        session::WarnWhenInstallationBuiltIn();
        session::ReadLoginIni();
        registry().prepareWorkstation(folder);
        if (steps.afterSettings)
            steps.afterSettings();
        dataModule = std::make_unique<TfrmDB>();

        instance = std::make_unique<QLockFile>(QDir(folder).filePath(session::appTitle() + QStringLiteral(".lock")));
        instance->setStaleLockTime(0);
        setInstanceLockRelease([&instance] {
            if (instance)
                instance->unlock();
        });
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
        if (steps.afterLogin)
            besideSession = steps.afterLogin();
        LoadOperatorSkin();
        if (session::gAutoLogin != u"Y") {
            if (!CheckPasswordExpiry())
                return 0;
            widgets::CheckSystemMessages(session::gSystemCode);
            widgets::StartMessagePolling();
        }
        CopyLoginSnapshot();
        if (steps.mainWindow) {
            mainWindow = steps.mainWindow();
            if (auto* main = qobject_cast<TfrmMain*>(mainWindow.get()))
                main->setWindowTabs(InstallWindowTabBar(*main, *main->mdiArea()));
            mainWindow->show();
            // The first showing refused (it has said why): the loop would not see an end asked
            // for before it runs, so the program ends here, without the closing steps.
            if (gTerminateRequested)
                return 1;
        }
    } catch (const db::DbError& e) {
        // The database's words, not the statement's text.
        widgets::ShowMessageForm(QStringLiteral("错误"), QStringLiteral("初始化失败！") + e.text());
        return 1;
    } catch (const std::exception& e) {
        widgets::ShowMessageForm(QStringLiteral("错误"), QStringLiteral("初始化失败！") + QString::fromUtf8(e.what()));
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
