#include "slips/ui/FirstPagePrinting.h"

#include "shell/Messages.h"

namespace his::slips {

void PrintFirstPageOverprint(const FirstPageFields& fields)
{
    Q_UNUSED(fields);
    shell::ShowNotBuilt(QStringLiteral("病历首页打印"));
}

} // namespace his::slips
