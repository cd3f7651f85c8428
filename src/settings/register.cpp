#include "register.h"

#include "platform/registry/Registry.h"
#include "settings/ui/CatalogueWindow.h"
#include "settings/ui/ChangeLogWindows.h"
#include "settings/ui/DictionaryWindows.h"
#include "settings/ui/SettingsDialogs.h"
#include "settings/ui/SqlConsoleWindows.h"

namespace his::settings {

void registerSubsystem(Registry& r)
{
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
}

} // namespace his::settings
