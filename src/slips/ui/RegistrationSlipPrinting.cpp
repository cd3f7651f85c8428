#include "slips/ui/RegistrationSlipPrinting.h"

#include "shell/Messages.h"

namespace his::slips {

void PrintRegistrationSlip(const QString& regNo)
{
    Q_UNUSED(regNo);
    shell::ShowNotBuilt(QStringLiteral("挂号单打印"));
}

} // namespace his::slips
