#include "register.h"

#include "accounts/ui/TfrmMZSF_MZYJJ0_Cir000.h"
#include "accounts/ui/TfrmMZSF_MZYJJ0_Reg000.h"
#include "accounts/ui/TfrmZYSF_YJJ000_TSCL00.h"
#include "platform/registry/Registry.h"

namespace his::accounts {

void registerSubsystem(Registry& r)
{
    r.window(QStringLiteral("TfrmMZSF_MZYJJ0_Reg000"), [](QWidget* parent) { return new TfrmMZSF_MZYJJ0_Reg000(parent); });
    r.window(QStringLiteral("TfrmMZSF_MZYJJ0_Cir000"), [](QWidget* parent) { return new TfrmMZSF_MZYJJ0_Cir000(parent); });
    r.window(QStringLiteral("TfrmZYSF_YJJ000_TSCL00"), [](QWidget* parent) { return new TfrmZYSF_YJJ000_TSCL00(parent); });
}

} // namespace his::accounts
