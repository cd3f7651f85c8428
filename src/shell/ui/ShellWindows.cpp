/*
 * Builds the about, skin and database-switch dialogs with the functions behind them.
 * Function-local statics hold the applied skin and the hooks for the switch, so
 * setDatabaseSwitchParties and setInstanceLockRelease must run before SwitchTo if they are to have
 * an effect. A skin is applied as soon as it is picked, but written to XT_YHCS00 only on
 * confirmation. SwitchTo closes the session, writes the chosen server to Login.INI, frees the lock
 * and connection, starts the program again and queues the end of this one.
 */
#include "shell/ui/ShellWindows.h"

#include "shell/ui/DataModule.h"
#include "shell/ui/LoginLog.h"
#include "widgets/ui/Messages.h"
#include "shell/ui/TfrmLogin.h"
#include "shell/ui/TfrmMain.h"
#include "shell/ui/VersionCheck.h"

#include "platform/core/Log.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace his::shell {

namespace {

// Created on first use, so it doesn't depend on the order in which static objects of other files
// are set up. Empty until ApplySkin has run.
QString& currentSkin()
{
    static QString skin;
    return skin;
}

// Members that stay unset make SwitchTo use its own release steps and its own process starter.
DatabaseSwitchParties& switchParties()
{
    static DatabaseSwitchParties p;
    return p;
}

std::function<void()>& instanceLockRelease()
{
    static std::function<void()> release;
    return release;
}

} // namespace

QString DatabaseVersion(db::Connection&)
{
    return QueryFirstText(QStringLiteral("SELECT DBBB00 FROM XT_DBMS00 LIMIT 1"));
}

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关于..."));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int row = 0;
    // Adds one grid row: caption, value label and, if asked for, a second label in the third
    // column. The row counter is captured by reference, so the order of the calls below is the
    // order on screen.
    const auto pair = [&](const char* caption, const char* name, QLabel** second = nullptr, const char* secondName = nullptr) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0);
        auto* value = new QLabel(this);
        value->setObjectName(QString::fromLatin1(name));
        grid->addWidget(value, row, 1);
        if (second) {
            *second = new QLabel(this);
            (*second)->setObjectName(QString::fromLatin1(secondName));
            grid->addWidget(*second, row, 2);
        }
        ++row;
        return value;
    };
    lblSystem = pair("系 统名称：", "lblSystem");
    lblVerSJXTBB = pair("软 件 版本：", "lblVerSJXTBB", &lblVer, "lblVer");
    lblSJDBBB = pair("数据库版本：", "lblSJDBBB", &lblDBVer, "lblDBVer");
    lbHID = pair("医 院 编号：", "lbHID");
    lbHName = pair("医 院 名称：", "lbHName");
    lbServerName = pair("服务器名称：", "lbServerName");
    lbInstance = pair("数据库实例：", "lbInstance");
    lblCXRBH0 = pair("测试人编号：", "lblCXRBH0");
    lblCompileTime = pair("编 译 时间：", "lblCompileTime");
    layout->addLayout(grid);
    Label12 = new QLabel(this);
    Label12->setObjectName(QStringLiteral("Label12"));
    layout->addWidget(Label12);
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    layout->addWidget(btnOK, 0, Qt::AlignCenter);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    const QString program = QString::fromLatin1(ProgramVersion);
    const QString expected = QString::fromLatin1(RequiredDatabaseVersion);
    lblSystem->setText(QStringLiteral("岚舟门诊收费管理台"));
    lblVerSJXTBB->setText(QStringLiteral("【") + program + QStringLiteral("】"));
    // The second label speaks up only on a difference: if the program is 1.2 and 1.3 is required,
    // it shows 〖1.3〗; if both are equal, it stays empty.
    lblVer->setText(gRequiredSoftwareVersion.trimmed() == program ? QString()
                                                                   : QStringLiteral("〖") + gRequiredSoftwareVersion + QStringLiteral("〗"));
    lblSJDBBB->setText(QStringLiteral("【") + expected + QStringLiteral("】"));
    const QString dbVersion = DatabaseVersion(hisDb());
    // The first label shows the version the program expects, this one the version found in the
    // database, and only when they differ.
    lblDBVer->setText(dbVersion == expected ? QString() : QStringLiteral("〖") + dbVersion + QStringLiteral("〗"));
    lbHID->setText(session::gDeptHospitalId);
    lbHName->setText(session::gHospitalFullName);
    lbServerName->setText(gDbHostName);
    lbInstance->setText(gDbInstanceName);
    lblCXRBH0->setText(QStringLiteral("4"));
    lblCompileTime->setText(QStringLiteral("2014-08-28 14:04:00"));
    // Any value other than "Y" or "Z" leaves the line blank.
    Label12->setText(session::gTestBuild == u"Y"   ? QStringLiteral("测试版本，仅供测试！")
                     : session::gTestBuild == u"Z" ? QStringLiteral("非受控版本，尽快更新！")
                                                   : QString());
}

QString skinsFolder()
{
    return QDir(workstation::folder()).filePath(QStringLiteral("skins"));
}

QStringList SkinChoices(const QString& folder)
{
    QStringList files = QDir(folder).entryList({QStringLiteral("*.skn")}, QDir::Files, QDir::Name);
    files.removeIf([](const QString& f) { return !f.contains(u'.') || f == u"." || f == u".."; });
    files.sort();
    // "无" means no skin. It is added after sorting so that it stays at index 0, the entry
    // TfrmSetSkin falls back to.
    files.prepend(QStringLiteral("无"));
    return files;
}

QString StoredSkin(db::Connection& db, qint64 operatorId)
{
    const QString skin = db.queryValue(QStringLiteral("SELECT VALUE0 FROM XT_YHCS00 WHERE YGBH00 = :ygbh AND NAME00 = 'SYSTEMSKIN'"),
                                       {{QStringLiteral("ygbh"), operatorId}})
                             .toString()
                             .trimmed();
    // An empty result becomes "无", so callers always get a name that SkinChoices also offers.
    return skin.isEmpty() ? QStringLiteral("无") : skin;
}

void StoreSkin(db::Connection& db, qint64 operatorId, const QString& skin)
{
    // Captures by value because afterSave may run it when this function has already returned.
    // Deleting before inserting also covers operators who have no row yet and leaves one row for
    // those who have.
    const auto write = [operatorId, skin](db::Connection& c) {
        c.exec(QStringLiteral("DELETE FROM XT_YHCS00 WHERE YGBH00 = :ygbh AND NAME00 = 'SYSTEMSKIN'"),
               {{QStringLiteral("ygbh"), operatorId}});
        c.exec(QStringLiteral("INSERT INTO XT_YHCS00 (YGBH00, NAME00, VALUE0, BZ0000) VALUES (:ygbh, 'SYSTEMSKIN', :skin, '系统皮肤')"),
               {{QStringLiteral("ygbh"), operatorId}, {QStringLiteral("skin"), skin.trimmed()}});
    };
    // Inside an open save the write is only registered, so the function returns without having
    // stored the skin itself.
    if (db.inSave()) {
        db.afterSave(QStringLiteral("operator skin"), write);
        return;
    }
    // Delete and insert share one save, so a failing insert doesn't reach the commit and lose the
    // old choice.
    db::SaveScope save(db);
    write(db);
    save.commit();
}

void ApplySkin(const QString& skin)
{
    // Remembered before anything can stop the function, so appliedSkin() returns the last
    // requested name even if there is no QApplication or the file can't be read.
    currentSkin() = skin;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    QString sheet;
    if (skin != u"无") {
        // Only the file name is used, so a stored "a/b.skn" is looked up as b.skn in the skins
        // folder. A file that can't be opened leaves the sheet empty, which clears the style just
        // as "无" does.
        QFile file(QDir(skinsFolder()).filePath(QFileInfo(skin).fileName()));
        if (file.open(QIODevice::ReadOnly))
            sheet = QString::fromUtf8(file.readAll());
    }
    app->setStyleSheet(sheet);
}

QString appliedSkin()
{
    return currentSkin();
}

TfrmSetSkin::TfrmSetSkin(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSetSkin"));
    setWindowTitle(QStringLiteral("皮肤设置"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("选择皮肤"), this));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    layout->addWidget(ComboBox1);
    auto* buttons = new QHBoxLayout;
    BitBtn2 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setDefault(true);
    BitBtn1 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn1);
    layout->addLayout(buttons);

    const QStringList choices = SkinChoices(skinsFolder());
    ComboBox1->addItems(choices);
    // A stored skin whose file is gone isn't among the choices; indexOf gives -1 and the box falls
    // back to "无".
    const qsizetype current = choices.indexOf(StoredSkin(hisDb(), session::gOperatorId));
    ComboBox1->setCurrentIndex(current < 0 ? 0 : int(current));
    // The activated signal comes only from the user's choice, so setting the index above doesn't
    // apply a skin.
    connect(ComboBox1, &QComboBox::activated, this, [this](int) { ApplySkin(ComboBox1->currentText()); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmSetSkin::BitBtn2Click()
{
    try {
        // The dialog is accepted only if this doesn't throw; after an error it stays open for
        // another try.
        StoreSkin(hisDb(), session::gOperatorId, ComboBox1->currentText());
        accept();
    } catch (const db::DbError& e) {
        // DbError is caught first so that its own text() is shown instead of what().
        widgets::ShowMessageForm(QStringLiteral("出错"), e.text());
    } catch (const std::exception& e) {
        widgets::ShowMessageForm(QStringLiteral("出错"), QString::fromUtf8(e.what()));
    }
}

void setDatabaseSwitchParties(DatabaseSwitchParties parties)
{
    switchParties() = std::move(parties);
}

// Used by SwitchTo only when the switch parties bring no release function of their own.
void setInstanceLockRelease(std::function<void()> release)
{
    instanceLockRelease() = std::move(release);
}

TFrmZSKYCXKQH::TFrmZSKYCXKQH(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmZSKYCXKQH"));
    setWindowTitle(QStringLiteral("正式库与查询库切换"));
    resize(233, 175);
    auto* layout = new QVBoxLayout(this);
    btnZSK = new QPushButton(QStringLiteral("切换正式库"), this);
    btnZSK->setObjectName(QStringLiteral("btnZSK"));
    btnCXK = new QPushButton(QStringLiteral("切换查询库"), this);
    btnCXK->setObjectName(QStringLiteral("btnCXK"));
    layout->addWidget(btnZSK);
    layout->addWidget(btnCXK);
    connect(btnZSK, &QPushButton::clicked, this, [this] { SwitchTo(true); });
    connect(btnCXK, &QPushButton::clicked, this, [this] { SwitchTo(false); });
}

void TFrmZSKYCXKQH::SwitchTo(bool production)
{
    const QString target = production ? session::gProductionServerName : session::gQueryServerName;
    // "N" marks a server that isn't defined. This test and the next come before anything is
    // closed, so a refusal leaves the session as it was.
    if (target == u"N") {
        widgets::ShowErrorBox(production ? QStringLiteral("您没有定义正式库，无法切换!") : QStringLiteral("您没有定义查询库，无法切换!"));
        return;
    }
    if (target == session::gServerName) {
        widgets::ShowErrorBox(production ? QStringLiteral("您当前使用的已经是正式库，无需切换!")
                                : QStringLiteral("您当前使用的已经是查询库，无需切换!"));
        return;
    }
    // Tells the handler below how far the switch got: true until CloseSession has returned. If
    // CloseSession throws, the handler still has to request termination; after it, the request is
    // made in the normal flow.
    bool closing = true;
    try {
        accept();
        CloseSession();
        closing = false;
        RequestTerminate();
        // Saved before the program is started again below, so the new instance finds the target
        // server in the file.
        ini::IniFile loginIni(workstation::filePath(QStringLiteral("Login.INI")));
        loginIni.writeString(QStringLiteral("MAIN"), QStringLiteral("SERVERNAME"), target);
        loginIni.save();
        // The new program must find the workstation free: the instance lock and the connection go first.
        DatabaseSwitchParties& parties = switchParties();
        // A given release function replaces both steps of the else branch, so it has to free the
        // lock and the connection itself.
        if (parties.release) {
            parties.release();
        } else {
            if (instanceLockRelease())
                instanceLockRelease()();
            db::closeConnection(QStringLiteral("His_DB"));
        }
        ProcessStarter process;
        // The default starter is a local object, and a given one is only borrowed through its
        // pointer.
        UpdaterStarter& starter = parties.starter ? *parties.starter : static_cast<UpdaterStarter&>(process);
        const QString program = QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath();
        if (!starter.start(program, {}))
            widgets::ShowErrorBox(QStringLiteral("缺少") + program + QStringLiteral("文件,请拷贝该文件到应用程序目录下！"));
        // Queued so that the program ends from the event loop, after this click handler has
        // returned. The main window may be gone by then, hence the second test inside.
        if (frmMain)
            QMetaObject::invokeMethod(frmMain, [] { if (frmMain) frmMain->terminateProgram(); }, Qt::QueuedConnection);
    } catch (const std::exception& e) {
        // The connection may already be closed when the error occurs, so its existence is tested
        // before hisDb() is asked about an open save.
        if (db::hasConnection(QStringLiteral("His_DB")) && hisDb().inSave())
            qCWarning(lcApp) << "a save was open during the switch";
        widgets::ShowMessageForm(QStringLiteral("错误"), QString::fromUtf8(e.what()));
        if (closing)
            RequestTerminate();
    }
}

} // namespace his::shell
