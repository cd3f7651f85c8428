/*
 * Hands the accounts screens to the registry: one workstation preparation and a run of window
 * factories, each filed under a text key. registerSubsystem keeps no state and builds no widget
 * itself, since each entry is a lambda that creates its window only when it is run. The includes
 * supply the full class definitions that the `new` expressions need, and one header can serve
 * several windows, as AccountViewWindows.h does.
 */
#include "register.h"

#include "accounts/ui/ContractUnitWindows.h"
#include "accounts/ui/GuaranteeWindows.h"
#include "accounts/ui/TFRMMZSF_TYFPBLWH.h"
#include "accounts/ui/TfrmMZSF_TJBRPJDY.h"
#include "accounts/ui/TFrmZYSF_TYDWFY_TJ0000.h"
#include "accounts/ui/TfrmMZSF_TYBR00_Search.h"
#include "accounts/ui/UnitTopUpWindows.h"
#include "accounts/ui/TfrmMZSF_MZYJJ0_Cir000.h"
#include "accounts/ui/TfrmMZSF_MZYJJ0_Reg000.h"
#include "accounts/ui/TfrmMZSF_MZYJJSK_BB.h"
#include "accounts/ui/TfrmMZSF_MZYJJYE_SFY000.h"
#include "accounts/ui/TfrmZYSF_YJJ000_TSCL00.h"
#include "accounts/ui/TfrmMZSF_MZBRZH_EDIT00.h"
#include "accounts/ui/AccountViewWindows.h"
#include "accounts/ui/PublicMedicalDictionaries.h"
#include "accounts/ui/TfrmMZSF_JZDGL0.h"
#include "accounts/ui/PublicMedicalStatistics.h"
#include "accounts/ui/PublicExpenseWindows.h"
#include "accounts/ui/PatientQueryWindows.h"
#include "accounts/ui/DepositBalanceWindows.h"
#include "platform/registry/Registry.h"

namespace his::accounts {

// Fills `r` in place. A new window needs its header included above and one line here whose key
// repeats the class name letter for letter: the prefixes vary between Tfrm, TFrm and TFRM, so a
// key typed from memory can miss its class.
void registerSubsystem(Registry& r)
{
    // Prepares a folder and opens no window. The lambda captures nothing and passes on the folder
    // it is given, so the target is chosen by whoever runs the preparation, not fixed here.
    r.workstationPreparation(QStringLiteral("accounts"), [](const QString& folder) { InstallDepositInvoiceUsageTemplate(folder); });
    // The factories capture nothing either, so each run yields a new, separate window; `parent`
    // goes straight to the constructor and the bare pointer goes back to the caller.
    r.window(QStringLiteral("TfrmMZSF_MZYJJ0_Reg000"), [](QWidget* parent) { return new TfrmMZSF_MZYJJ0_Reg000(parent); });
    r.window(QStringLiteral("TfrmMZSF_MZYJJ0_Cir000"), [](QWidget* parent) { return new TfrmMZSF_MZYJJ0_Cir000(parent); });
    r.window(QStringLiteral("TfrmZYSF_YJJ000_TSCL00"), [](QWidget* parent) { return new TfrmZYSF_YJJ000_TSCL00(parent); });
    r.window(QStringLiteral("TfrmMZSF_BRXXB0"), [](QWidget* parent) { return new TfrmMZSF_BRXXB0(parent); });
    r.window(QStringLiteral("TfrmMZSF_ShowDetailBRXX00"), [](QWidget* parent) { return new TfrmMZSF_ShowDetailBRXX00(parent); });
    r.window(QStringLiteral("TfrmMZSF_MZYJJSK_BB"), [](QWidget* parent) { return new TfrmMZSF_MZYJJSK_BB(parent); });
    r.window(QStringLiteral("TfrmMZSF_MZYJJYE_SFY000"), [](QWidget* parent) { return new TfrmMZSF_MZYJJYE_SFY000(parent); });
    r.window(QStringLiteral("TfrmZYSF_DanBaoCir"), [](QWidget* parent) { return new TfrmZYSF_DanBaoCir(parent); });
    r.window(QStringLiteral("TfrmZYSF_QianFeiGL"), [](QWidget* parent) { return new TfrmZYSF_QianFeiGL(parent); });
    r.window(QStringLiteral("TFRMMZSF_DWJK00"), [](QWidget* parent) { return new TFRMMZSF_DWJK00(parent); });
    r.window(QStringLiteral("TfrmMZSF_TYBR00_Search"), [](QWidget* parent) { return new TfrmMZSF_TYBR00_Search(parent); });
    r.window(QStringLiteral("TFrmZYSF_TYDWFY_TJ0000"), [](QWidget* parent) { return new TFrmZYSF_TYDWFY_TJ0000(parent); });
    r.window(QStringLiteral("TfrmMZSF_TJBRPJDY"), [](QWidget* parent) { return new TfrmMZSF_TJBRPJDY(parent); });
    r.window(QStringLiteral("TfrmMZSF_TYDW00"), [](QWidget* parent) { return new TfrmMZSF_TYDW00(parent); });
    r.window(QStringLiteral("TFRMMZSF_TYFPBLWH"), [](QWidget* parent) { return new TFRMMZSF_TYFPBLWH(parent); });
    r.window(QStringLiteral("TfrmMZSF_MZBRZH_EDIT00"), [](QWidget* parent) { return new TfrmMZSF_MZBRZH_EDIT00(parent); });
    r.window(QStringLiteral("TfrmMZSF_MZBRQZTK"), [](QWidget* parent) { return new TfrmMZSF_MZBRQZTK(parent); });
    // Comes out of the factory without data: its tabs stay empty and its special print does
    // nothing until the opener calls LoadPatient with a patient id. It deletes itself on closing,
    // so a kept pointer must not be used afterwards.
    r.window(QStringLiteral("TfrmMZSF_BRXX00_ZHXX00"), [](QWidget* parent) { return new TfrmMZSF_BRXX00_ZHXX00(parent); });
    // Needs no further call from the opener: its first showing sets the date pickers and the fee
    // classes, and the list fills once the user starts a query.
    r.window(QStringLiteral("TfrmZYSF_ZYBR00_ZHXXTJ"), [](QWidget* parent) { return new TfrmZYSF_ZYBR00_ZHXXTJ(parent); });
    // Also ready after its first showing, which selects the fee tab and puts the server's current
    // date at both ends of the period.
    r.window(QStringLiteral("TfrmMZSF_FYCir0"), [](QWidget* parent) { return new TfrmMZSF_FYCir0(parent); });
    r.window(QStringLiteral("TfrmMZSF_GYJZDWH"), [](QWidget* parent) { return new TfrmMZSF_GYJZDWH(parent); });
    r.window(QStringLiteral("TfrmMZSF_GYBRZTWH"), [](QWidget* parent) { return new TfrmMZSF_GYBRZTWH(parent); });
    r.window(QStringLiteral("TfrmMZSF_JZDGL0"), [](QWidget* parent) { return new TfrmMZSF_JZDGL0(parent); });
    r.window(QStringLiteral("TfrmMZSF_MZJZDCX"), [](QWidget* parent) { return new TfrmMZSF_MZJZDCX(parent); });
    r.window(QStringLiteral("TFrmMZSF_GYJZDTJZT"), [](QWidget* parent) { return new TFrmMZSF_GYJZDTJZT(parent); });
    r.window(QStringLiteral("TFrmMZSF_GYJZDTJZB"), [](QWidget* parent) { return new TFrmMZSF_GYJZDTJZB(parent); });
    r.window(QStringLiteral("TfrmMZSF_SGYSBB_TJ0000"), [](QWidget* parent) { return new TfrmMZSF_SGYSBB_TJ0000(parent); });
    r.window(QStringLiteral("TfrmMZSF_GZSGYB_TJ0000"), [](QWidget* parent) { return new TfrmMZSF_GZSGYB_TJ0000(parent); });
    r.window(QStringLiteral("TfrmMZSF_MZGFBRHZJS"), [](QWidget* parent) { return new TfrmMZSF_MZGFBRHZJS(parent); });
    r.window(QStringLiteral("TFrmMZSF_MZGYFYCF"), [](QWidget* parent) { return new TFrmMZSF_MZGYFYCF(parent); });
    r.window(QStringLiteral("TfrmZYSF_YJJYEHDB_TJ0000"), [](QWidget* parent) { return new TfrmZYSF_YJJYEHDB_TJ0000(parent); });
    r.window(QStringLiteral("TfrmMZSF_YJJYE0_MXBB00"), [](QWidget* parent) { return new TfrmMZSF_YJJYE0_MXBB00(parent); });
    r.window(QStringLiteral("TfrmMZSF_YJJST0_HZ0000"), [](QWidget* parent) { return new TfrmMZSF_YJJST0_HZ0000(parent); });
    r.window(QStringLiteral("TfrmMZSF_MZYJJSRBB"), [](QWidget* parent) { return new TfrmMZSF_MZYJJSRBB(parent); });
    r.window(QStringLiteral("TfrmZYSF_YJJSRMX_BaoBiao"), [](QWidget* parent) { return new TfrmZYSF_YJJSRMX_BaoBiao(parent); });
    r.window(QStringLiteral("TfrmZYSF_BB_YJJFPRTJB"), [](QWidget* parent) { return new TfrmZYSF_BB_YJJFPRTJB(parent); });
}

} // namespace his::accounts
