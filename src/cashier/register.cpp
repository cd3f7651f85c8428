/*
 * Makes the cashier windows known to the registry by name. An entry pairs a name with a factory,
 * so no window exists until its factory is called. The factory hands the parent on to the
 * constructor; by Qt's rule a parent deletes its child widgets, while a window made without one
 * belongs to the caller.
 */
#include "register.h"

#include "cashier/ui/HandInAuditWindows.h"
#include "cashier/ui/HandInReportWindows.h"
#include "cashier/ui/RegistrationReportWindows.h"
#include "cashier/ui/TFormZYSF_JKJZSJSZ.h"
#include "cashier/ui/TfrmMZSF_SFY000_Settle.h"
#include "cashier/ui/TfrmMZSF_SFYJKQR.h"
#include "cashier/ui/WorkloadReportWindows.h"
#include "platform/registry/Registry.h"

namespace his::cashier {

void registerSubsystem(Registry& r)
{
    // The lambdas capture nothing, so the registry can keep them after this function returns. The
    // prefixes differ in spelling (Tfrm, TFrm, TForm); copy a name exactly when asking for its
    // window.
    r.window(QStringLiteral("TfrmMZSF_SFY000_Settle"), [](QWidget* parent) { return new TfrmMZSF_SFY000_Settle(parent); });
    r.window(QStringLiteral("TfrmMZSF_SFYJKQR"), [](QWidget* parent) { return new TfrmMZSF_SFYJKQR(parent); });
    r.window(QStringLiteral("TFormZYSF_JKJZSJSZ"), [](QWidget* parent) { return new TFormZYSF_JKJZSJSZ(parent); });
    r.window(QStringLiteral("TfrmZYSF_SFY000_Cir000"), [](QWidget* parent) { return new TfrmZYSF_SFY000_Cir000(parent); });
    r.window(QStringLiteral("TfrmZYSF_BRJKQR_EDIT00"), [](QWidget* parent) { return new TfrmZYSF_BRJKQR_EDIT00(parent); });
    r.window(QStringLiteral("TfrmMZSF_SFYJKB_RBB000"), [](QWidget* parent) { return new TfrmMZSF_SFYJKB_RBB000(parent); });
    r.window(QStringLiteral("TfrmMZSF_SFYJKHZB"), [](QWidget* parent) { return new TfrmMZSF_SFYJKHZB(parent); });
    r.window(QStringLiteral("TfrmMZSF_SFYJKTJ"), [](QWidget* parent) { return new TfrmMZSF_SFYJKTJ(parent); });
    r.window(QStringLiteral("TfrmMZSF_MZSFY0_TJ0000"), [](QWidget* parent) { return new TfrmMZSF_MZSFY0_TJ0000(parent); });
    r.window(QStringLiteral("TfrmMZSF_MZYJJ0_JH0000"), [](QWidget* parent) { return new TfrmMZSF_MZYJJ0_JH0000(parent); });
    r.window(QStringLiteral("TfrmMZSF_MZKSSR_TJ0000"), [](QWidget* parent) { return new TfrmMZSF_MZKSSR_TJ0000(parent); });
    // CashierJournalWindow sets the object names of this entry and the next without the leading T:
    // "frmMZSF_SFYXJRJZ" for the cash journal, "frmMZSF_SFYYLDZBB" for the bank cards. Rename them
    // together.
    r.window(QStringLiteral("TfrmMZSF_SFYXJRJZ"), [](QWidget* parent) { return new TfrmMZSF_SFYXJRJZ(parent); });
    r.window(QStringLiteral("TfrmMZSF_SFYYLDZBB"), [](QWidget* parent) { return new TfrmMZSF_SFYYLDZBB(parent); });
    r.window(QStringLiteral("TfrmMZSF_GHQK00_BB"), [](QWidget* parent) { return new TfrmMZSF_GHQK00_BB(parent); });
    r.window(QStringLiteral("TfrmMZSF_SFYGZL_TJ0000"), [](QWidget* parent) { return new TfrmMZSF_SFYGZL_TJ0000(parent); });
    r.window(QStringLiteral("TFrmMZSF_BB_SFYGZLTJ"), [](QWidget* parent) { return new TFrmMZSF_BB_SFYGZLTJ(parent); });
    r.window(QStringLiteral("TFrmBB_SFYXJGHTJ"), [](QWidget* parent) { return new TFrmBB_SFYXJGHTJ(parent); });
    r.window(QStringLiteral("TfrmMZSF_KSGZL0_TJ0000"), [](QWidget* parent) { return new TfrmMZSF_KSGZL0_TJ0000(parent); });
}

} // namespace his::cashier
