#include "register.h"

#include "platform/registry/Registry.h"
#include "reports/ui/TFrmMZSF_CYJJHS.h"

namespace his::reports {

void registerSubsystem(Registry& r)
{
    r.window(QStringLiteral("TFrmMZSF_CYJJHS"), [](QWidget* parent) { return new TFrmMZSF_CYJJHS(parent); });
}

} // namespace his::reports
