#include "register.h"

#include "platform/registry/Registry.h"
#include "settle/engine/SettleRules.h"
#include "settle/ui/TFrmMZSF_JMJKDAOP.h"
#include "settle/ui/TFrmMZSF_LXYPCX.h"
#include "settle/ui/TfrmMZSF_FYJS00.h"
#include "settle/ui/TfrmMZSF_MZZFBRFYJS.h"
#include "settle/ui/TfrmZYSF_FBEDIT.h"

namespace his::settle {

void registerSubsystem(Registry& r)
{
    registerSettleRules(r);
    r.window(QStringLiteral("TfrmMZSF_FYJS00"), [](QWidget* parent) { return new TfrmMZSF_FYJS00(parent); });
    r.window(QStringLiteral("TfrmMZSF_MZZFBRFYJS"), [](QWidget* parent) { return new TfrmMZSF_MZZFBRFYJS(parent); });
    r.window(QStringLiteral("TFrmMZSF_LXYPCX"), [](QWidget* parent) { return new TFrmMZSF_LXYPCX(parent); });
    r.window(QStringLiteral("TfrmZYSF_FBEDIT"), [](QWidget* parent) { return new TfrmZYSF_FBEDIT(parent); });
    r.window(QStringLiteral("TFrmMZSF_JMJKDAOP"), [](QWidget* parent) { return new TFrmMZSF_JMJKDAOP(parent); });
}

} // namespace his::settle
