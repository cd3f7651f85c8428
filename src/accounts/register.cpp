#include "register.h"

#include "accounts/ui/TfrmMZSF_MZYJJ0_Cir000.h"
#include "accounts/ui/TfrmMZSF_MZYJJ0_Reg000.h"
#include "accounts/ui/TfrmMZSF_MZYJJSK_BB.h"
#include "accounts/ui/TfrmMZSF_MZYJJYE_SFY000.h"
#include "accounts/ui/TfrmZYSF_YJJ000_TSCL00.h"
#include "platform/registry/Registry.h"

namespace his::accounts {

void registerSubsystem(Registry& r)
{
    r.window(QStringLiteral("TfrmMZSF_MZYJJ0_Reg000"), [](QWidget* parent) { return new TfrmMZSF_MZYJJ0_Reg000(parent); });
    r.window(QStringLiteral("TfrmMZSF_MZYJJ0_Cir000"), [](QWidget* parent) { return new TfrmMZSF_MZYJJ0_Cir000(parent); });
    r.window(QStringLiteral("TfrmZYSF_YJJ000_TSCL00"), [](QWidget* parent) { return new TfrmZYSF_YJJ000_TSCL00(parent); });
    r.window(QStringLiteral("TfrmMZSF_MZYJJSK_BB"), [](QWidget* parent) { return new TfrmMZSF_MZYJJSK_BB(parent); });
    r.window(QStringLiteral("TfrmMZSF_MZYJJYE_SFY000"), [](QWidget* parent) { return new TfrmMZSF_MZYJJYE_SFY000(parent); });
}

} // namespace his::accounts
