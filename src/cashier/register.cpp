#include "register.h"

#include "cashier/ui/TFormZYSF_JKJZSJSZ.h"
#include "cashier/ui/TfrmMZSF_SFY000_Settle.h"
#include "cashier/ui/TfrmMZSF_SFYJKQR.h"
#include "platform/registry/Registry.h"

namespace his::cashier {

void registerSubsystem(Registry& r)
{
    r.window(QStringLiteral("TfrmMZSF_SFY000_Settle"), [](QWidget* parent) { return new TfrmMZSF_SFY000_Settle(parent); });
    r.window(QStringLiteral("TfrmMZSF_SFYJKQR"), [](QWidget* parent) { return new TfrmMZSF_SFYJKQR(parent); });
    r.window(QStringLiteral("TFormZYSF_JKJZSJSZ"), [](QWidget* parent) { return new TFormZYSF_JKJZSJSZ(parent); });
}

} // namespace his::cashier
