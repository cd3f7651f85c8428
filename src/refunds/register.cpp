#include "register.h"

#include "platform/registry/Registry.h"
#include "refunds/ui/RefundDialogs.h"
#include "refunds/ui/TfrmMZSF_FYXX00_TuiKuan.h"
#include "shell/ModuleRights.h"

namespace his::refunds {

void registerSubsystem(Registry& r)
{
    r.window(QStringLiteral("TfrmMZSF_FYXX00_TuiKuan"), [](QWidget* parent) { return new TfrmMZSF_FYXX00_TuiKuan(parent); });
    r.window(QString::fromLatin1(shell::AuditorDialogClass), [](QWidget* parent) { return new TfrmMZSF_UserCheck(parent); });
    r.window(QStringLiteral("TfrmZYSF_YJJTK0_TKSH00_REG000"),
             [](QWidget* parent) { return new TfrmZYSF_YJJTK0_TKSH00_REG000(parent); });
}

} // namespace his::refunds
