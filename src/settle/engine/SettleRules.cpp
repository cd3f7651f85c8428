#include "SettleRules.h"

#include "FeeSettlement.h"
#include "platform/registry/Registry.h"

namespace his::settle {

void registerSettleRules(Registry& r)
{
    // The settlement procedure books the bills of the window's own selection.
    installOpenBillSelector();
}

} // namespace his::settle
