/*
 * Enters the charge windows in the registry as name and factory pairs, together with one reset
 * callback, so that other code can create a window from its class name alone.
 */
#include "register.h"

#include "charge/engine/ChargeGlobals.h"
#include "charge/ui/TfrmMZSF_FYXX00_REG000.h"
#include "charge/ui/TfrmMZSF_FYXX00_Search.h"
#include "charge/ui/TfrmRootModel.h"
#include "charge/ui/TfrmMZSF_MZYFCF_Cir000.h"
#include "charge/ui/TfrmYF_MZCFGJ.h"
#include "charge/ui/TfrmZYSF_SelectDJH000.h"
#include "interfaces/ui/TfrmICK_DKJXX.h"
#include "platform/registry/Registry.h"

namespace his::charge {

// The names are lookup keys: FeeDispatch.cpp asks for TfrmMZSF_FYXX00_REG000 by this exact text,
// so a name changed here must change there as well.
void registerSubsystem(Registry& r)
{
    r.window(QStringLiteral("TfrmMZSF_FYXX00_REG000"), [](QWidget* parent) { return new TfrmMZSF_FYXX00_REG000(parent); });
    r.window(QStringLiteral("TfrmOperateModel"), [](QWidget* parent) { return new TfrmOperateModel(parent); });
    r.window(QStringLiteral("TfrmMZSF_FYXX00_Search"), [](QWidget* parent) { return new TfrmMZSF_FYXX00_Search(parent); });
    r.window(QStringLiteral("TfrmYF_MZCFGJ"), [](QWidget* parent) { return new TfrmYF_MZCFGJ(parent); });
    r.window(QStringLiteral("TfrmYF_MZLSCFGJ"), [](QWidget* parent) { return new TfrmYF_MZLSCFGJ(parent); });
    r.window(QStringLiteral("TfrmICK_DKJXX"), [](QWidget* parent) { return new interfaces::TfrmICK_DKJXX(parent); });
    r.window(QStringLiteral("TfrmZYSF_SelectDJH000"), [](QWidget* parent) { return new TfrmZYSF_SelectDJH000(parent); });
    r.window(QStringLiteral("TfrmMZSF_MZYFCF_Cir000"), [](QWidget* parent) { return new TfrmMZSF_MZYFCF_Cir000(parent); });
    // Hands over the reset as a callback; registering does not itself clear the charge entry
    // values.
    r.stateReset(QStringLiteral("charge"), [] { resetChargeEntryValues(); });
}

} // namespace his::charge
