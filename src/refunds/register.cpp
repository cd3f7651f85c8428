/*
 * Ties the refund windows to the window registry by pairing a name with a factory that builds the
 * window under the parent it is given. Registering constructs no window, since the factories run
 * only when called. The name strings are the lookup keys, so changing one here breaks whoever
 * opens that window by name.
 */
#include "register.h"

#include "platform/registry/Registry.h"
#include "refunds/ui/RefundDialogs.h"
#include "refunds/ui/TfrmMZSF_CANCEL_BRJS00.h"
#include "refunds/ui/TfrmMZSF_FYXX00_TuiFei.h"
#include "refunds/ui/TfrmMZSF_FYXX00_TuiKuan.h"
#include "refunds/ui/TfrmYF_MZCFTYSQ.h"
#include "refunds/ui/TfrmYJ_Xmcx.h"
#include "refunds/ui/TfrmZYSF_FYXX00_JianMian.h"
#include "refunds/ui/TfrmMZSF_FYJMSP.h"
#include "refunds/ui/TFrmMZSF_KSGDBL.h"
#include "widgets/ui/ModuleRights.h"

namespace his::refunds {

// The lambdas capture nothing, so they hold no reference that could expire after this call
// returns.
void registerSubsystem(Registry& r)
{
    r.window(QStringLiteral("TfrmMZSF_FYXX00_TuiKuan"), [](QWidget* parent) { return new TfrmMZSF_FYXX00_TuiKuan(parent); });
    // The key is a constant from the widgets module, not a literal, so code there that uses the
    // constant keeps matching this entry if the name changes.
    r.window(QString::fromLatin1(widgets::AuditorDialogClass), [](QWidget* parent) { return new TfrmMZSF_UserCheck(parent); });
    r.window(QStringLiteral("TfrmZYSF_YJJTK0_TKSH00_REG000"),
             [](QWidget* parent) { return new TfrmZYSF_YJJTK0_TKSH00_REG000(parent); });
    r.window(QStringLiteral("TfrmYJ_Xmcx"), [](QWidget* parent) { return new TfrmYJ_Xmcx(parent); });
    r.window(QStringLiteral("TfrmYF_MZCFTYSQ"), [](QWidget* parent) { return new TfrmYF_MZCFTYSQ(parent); });
    r.window(QStringLiteral("TfrmMZSF_FYXX00_TuiFei"), [](QWidget* parent) { return new TfrmMZSF_FYXX00_TuiFei(parent); });
    // Built by createCorrectionDialog instead of a constructor; only the _Dialog ending separates
    // its key from the one above.
    r.window(QStringLiteral("TfrmMZSF_FYXX00_TuiFei_Dialog"), [](QWidget* parent) { return createCorrectionDialog(parent); });
    r.window(QStringLiteral("TfrmMZSF_CANCEL_BRJS00"), [](QWidget* parent) { return new TfrmMZSF_CANCEL_BRJS00(parent); });
    r.window(QStringLiteral("TfrmZYSF_FYXX00_JianMian"), [](QWidget* parent) { return new TfrmZYSF_FYXX00_JianMian(parent); });
    r.window(QStringLiteral("TfrmMZSF_FYJMSP"), [](QWidget* parent) { return new TfrmMZSF_FYJMSP(parent); });
    r.window(QStringLiteral("TfrmMZSF_WJZFYJMSP"), [](QWidget* parent) { return new TfrmMZSF_WJZFYJMSP(parent); });
    r.window(QStringLiteral("TfrmMZSF_WJZFYJMTZ"), [](QWidget* parent) { return new TfrmMZSF_WJZFYJMTZ(parent); });
    r.window(QStringLiteral("TFrmMZSF_KSGDBL"), [](QWidget* parent) { return new TFrmMZSF_KSGDBL(parent); });
}

} // namespace his::refunds
