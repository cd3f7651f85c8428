/*
 * Hooks the settings windows and two timed steps into the program's registry. registerSubsystem
 * hands over window factories keyed by text, then one step that prepares a workstation folder and
 * one that runs at the start of a session. None of the callbacks captures anything, so they work
 * only from their arguments and from hisDb() as it is when they run, and may be called long after
 * registration has returned.
 */
#include "register.h"

#include <QFile>

#include "platform/db/Connection.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Dialogs.h"
#include "settings/engine/StockTakingExchange.h"
#include "settings/ui/AddressWindow.h"
#include "settings/ui/CatalogueWindow.h"
#include "settings/ui/ChangeLogWindows.h"
#include "settings/ui/DepartmentClassWindow.h"
#include "settings/ui/DictionaryWindows.h"
#include "settings/ui/SettingsDialogs.h"
#include "settings/ui/StockTakingWindow.h"
#include "settings/ui/SqlConsoleWindows.h"

namespace his::settings {

void registerSubsystem(Registry& r)
{
    // The text is the window's key and repeats the class name letter for letter, including the
    // uneven case of the prefixes TfrmMZSF_, TFrmMzSf_ and TFrmmzsf_. Each factory passes the
    // parent on, so a window given one is deleted with it under Qt's ownership rule.
    r.window(QStringLiteral("TfrmMZSF_SysParams"), [](QWidget* parent) { return new TfrmMZSF_SysParams(parent); });
    r.window(QStringLiteral("TfrmZYSF_PageSetup"), [](QWidget* parent) { return new TfrmZYSF_PageSetup(parent); });
    r.window(QStringLiteral("TfrmMZSF_FPPageSetup"), [](QWidget* parent) { return new TfrmMZSF_FPPageSetup(parent); });
    r.window(QStringLiteral("TfrmZYSF_SetupPrinters"), [](QWidget* parent) { return new TfrmZYSF_SetupPrinters(parent); });
    r.window(QStringLiteral("TfrmMZSF_SqlInput"), [](QWidget* parent) { return new TfrmMZSF_SqlInput(parent); });
    r.window(QStringLiteral("TfrmMZSF_BRJFLB"), [](QWidget* parent) { return new TfrmMZSF_BRJFLB(parent); });
    r.window(QStringLiteral("TfrmMZSF_BRFB00"), [](QWidget* parent) { return new TfrmMZSF_BRFB00(parent); });
    r.window(QStringLiteral("TfrmMZSF_BRZFFS"), [](QWidget* parent) { return new TfrmMZSF_BRZFFS(parent); });
    r.window(QStringLiteral("TfrmMZSF_BRZT00"), [](QWidget* parent) { return new TfrmMZSF_BRZT00(parent); });
    r.window(QStringLiteral("TfrmMZSF_PJLX00"), [](QWidget* parent) { return new TfrmMZSF_PJLX00(parent); });
    r.window(QStringLiteral("TfrmMZSF_ZKMC00"), [](QWidget* parent) { return new TfrmMZSF_ZKMC00(parent); });
    r.window(QStringLiteral("TfrmMZSF_BRFBXG_CX"), [](QWidget* parent) { return new TfrmMZSF_BRFBXG_CX(parent); });
    r.window(QStringLiteral("TFrmMzSf_BrXxCzRz"), [](QWidget* parent) { return new TFrmMzSf_BrXxCzRz(parent); });
    r.window(QStringLiteral("TfrmMZSF_YBSFXM"), [](QWidget* parent) { return new TfrmMZSF_YBSFXM(parent); });
    r.window(QStringLiteral("TFrmmzsf_YPPDFS"), [](QWidget* parent) { return new TFrmmzsf_YPPDFS(parent); });
    r.window(QStringLiteral("TfrmMZSF_KSGHLBDY"), [](QWidget* parent) { return new TfrmMZSF_KSGHLBDY(parent); });
    r.window(QStringLiteral("TfrmMZSF_BRXXZD"), [](QWidget* parent) { return new TfrmMZSF_BRXXZD(parent); });
    r.window(QStringLiteral("TFrmMZSF_YBJKRZ"), [](QWidget* parent) { return new TFrmMZSF_YBJKRZ(parent); });
    // The workstation's input methods, as the settings window offers them.
    r.workstationPreparation(QStringLiteral("settings"), [](const QString& folder) {
        QFile list(folder + QStringLiteral("/InputMethods.txt"));
        // The list is written only when the file is absent, so one already changed on the
        // workstation is kept. The existence test must come first because opening for writing
        // creates or empties the file. If opening fails, nothing is written and no error is
        // raised.
        if (!list.exists() && list.open(QIODevice::WriteOnly | QIODevice::Text))
            list.write(QStringLiteral("搜狗拼音输入法\n微软拼音输入法\n五笔输入法\n").toUtf8());
    });
    // A stock-taking send the program left under way is settled when a cashier logs in again.
    r.sessionStart(QStringLiteral("settings"), [](QWidget* mainWindow) {
        ui::DialogAsk ask(mainWindow);
        // The day comes from the database server as eight digits without separators, so the
        // workstation's clock has no say in it.
        ReconcileStockTakingMarks(hisDb(), ask, hisDb().serverNow().toString(QStringLiteral("yyyyMMdd")));
    });
}

} // namespace his::settings
