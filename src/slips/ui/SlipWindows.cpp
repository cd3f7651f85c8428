#include "slips/register.h"

#include "TFrmBB_FORM.h"
#include "platform/registry/Registry.h"

namespace his::slips {

void registerWindows(Registry& r)
{
    r.window(QStringLiteral("TFrmBB_FORM"), [](QWidget* parent) { return new TFrmBB_FORM(parent); });
}

} // namespace his::slips
