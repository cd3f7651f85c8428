/*
 * Fills the registry with the receipt windows, pairing a window name with a small factory that
 * builds the window under a given parent. Registering creates no window: the constructors run when
 * a factory is called, so queries made in a constructor wait until then. The includes are needed
 * because a factory's new expression requires the full class definition.
 */
#include "register.h"

#include "platform/registry/Registry.h"
#include "receipts/ui/BillWindows.h"
#include "receipts/ui/ReceiptAuditWindow.h"
#include "receipts/ui/ReceiptBookWindows.h"
#include "receipts/ui/ReceiptCorrectionWindows.h"
#include "receipts/ui/ReceiptQueryWindows.h"
#include "receipts/ui/TFrmMZSF_PJHXGL.h"
#include "receipts/ui/TfrmMZSF_PJLXGL.h"
#include "receipts/ui/TfrmMZSF_PJSQ.h"
#include "receipts/ui/SplitGuangzhouWindow.h"
#include "receipts/ui/SplitInvoiceWindow.h"
#include "receipts/ui/FPPrintWindow.h"
#include "receipts/ui/InvoiceListWindows.h"
#include "receipts/ui/ReceiptReportWindows.h"

namespace his::receipts {

// The factories capture nothing, so they stay valid after this function returns and can be called
// repeatedly, with a new window from each call. A new window class needs its header included above
// and an entry here.
void registerSubsystem(Registry& r)
{
    // The key repeats the class name letter for letter, and the compiler cannot check the string
    // against the class, so renaming a class means deciding about its key separately.
    r.window(QStringLiteral("TfrmMZSF_PJLXGL"), [](QWidget* parent) { return new TfrmMZSF_PJLXGL(parent); });
    r.window(QStringLiteral("TfrmMZSF_PJSQ"), [](QWidget* parent) { return new TfrmMZSF_PJSQ(parent); });
    r.window(QStringLiteral("TfrmMZSF_PJSYHD"), [](QWidget* parent) { return new TfrmMZSF_PJSYHD(parent); });
    // The prefix is spelled TFrm in some entries and Tfrm in others. Keep the spelling as it
    // stands, because a caller using the key has to give the same text.
    r.window(QStringLiteral("TFrmMZSF_PJHXGL"), [](QWidget* parent) { return new TFrmMZSF_PJHXGL(parent); });
    r.window(QStringLiteral("TFrmMZSF_MZPJLYCX"), [](QWidget* parent) { return new TFrmMZSF_MZPJLYCX(parent); });
    r.window(QStringLiteral("TFrmMZSF_JKQRCX"), [](QWidget* parent) { return new TFrmMZSF_JKQRCX(parent); });
    r.window(QStringLiteral("TFrmMZSF_PJZFCZCX"), [](QWidget* parent) { return new TFrmMZSF_PJZFCZCX(parent); });
    r.window(QStringLiteral("TFrmMZSF_SFJSD0"), [](QWidget* parent) { return new TFrmMZSF_SFJSD0(parent); });
    r.window(QStringLiteral("TFrmMZSF_POSLSZCX"), [](QWidget* parent) { return new TFrmMZSF_POSLSZCX(parent); });
    // The key is not the widget's object name: this dialog calls itself FrmPJFPDY, without the
    // leading T.
    r.window(QStringLiteral("TFrmPJFPDY"), [](QWidget* parent) { return new TFrmPJFPDY(parent); });
    r.window(QStringLiteral("TFrmSF_PJFSXX"), [](QWidget* parent) { return new TFrmSF_PJFSXX(parent); });
    // The key of this split window is also the beginning of the next one, so the two are told
    // apart by the full text and not by a prefix.
    r.window(QStringLiteral("TfrmMZSF_FP0000_CF0000"), [](QWidget* parent) { return new TfrmMZSF_FP0000_CF0000(parent); });
    r.window(QStringLiteral("TfrmMZSF_FP0000_CF0000_New"), [](QWidget* parent) { return new TfrmMZSF_FP0000_CF0000_New(parent); });
    r.window(QStringLiteral("TfrmMZSF_PJGL00"), [](QWidget* parent) { return new TfrmMZSF_PJGL00(parent); });
    r.window(QStringLiteral("TfrmZYSF_PJXHZH_REG000"), [](QWidget* parent) { return new TfrmZYSF_PJXHZH_REG000(parent); });
    r.window(QStringLiteral("TfrmZYSF_PJZF00_REG000"), [](QWidget* parent) { return new TfrmZYSF_PJZF00_REG000(parent); });
    r.window(QStringLiteral("TfrmMZSF_MZPJCXZR"), [](QWidget* parent) { return new TfrmMZSF_MZPJCXZR(parent); });
    r.window(QStringLiteral("TFrmMZSF_PJSYQKCX"), [](QWidget* parent) { return new TFrmMZSF_PJSYQKCX(parent); });
    r.window(QStringLiteral("TfrmMZSF_PJ0000_JH0000"), [](QWidget* parent) { return new TfrmMZSF_PJ0000_JH0000(parent); });
    r.window(QStringLiteral("TfrmMZSF_FPPrint"), [](QWidget* parent) { return new TfrmMZSF_FPPrint(parent); });
    r.window(QStringLiteral("TfrmMZSF_Zzjsfpdy"), [](QWidget* parent) { return new TfrmMZSF_Zzjsfpdy(parent); });
    r.window(QStringLiteral("TfrmMZSF_Qxjsfpdy"), [](QWidget* parent) { return new TfrmMZSF_Qxjsfpdy(parent); });
    r.window(QStringLiteral("TfrmMZSF_FPZMPrint"), [](QWidget* parent) { return new TfrmMZSF_FPZMPrint(parent); });
    r.window(QStringLiteral("TfrmMZSF_MZPJQK_TJ0000"), [](QWidget* parent) { return new TfrmMZSF_MZPJQK_TJ0000(parent); });
    r.window(QStringLiteral("TfrmZYSF_ZYPJQK_RBB000"), [](QWidget* parent) { return new TfrmZYSF_ZYPJQK_RBB000(parent); });
    r.window(QStringLiteral("TfrmZYSF_ZYPJHS_RBB000"), [](QWidget* parent) { return new TfrmZYSF_ZYPJHS_RBB000(parent); });
    r.window(QStringLiteral("TfrmMZSF_MZPJSYHXQK"), [](QWidget* parent) { return new TfrmMZSF_MZPJSYHXQK(parent); });
}

} // namespace his::receipts
