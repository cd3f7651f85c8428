/*
 * Connects the card subsystem with the rest of the program in one call. Hooks go into the
 * invoicing and interface modules first or in between, so those modules reach card and shell
 * functions through callbacks they hold. The registry receives a factory for each card window
 * under a text key, and at the end a reset of the card-stock values. The factories build a new
 * widget under the parent they are given, and none of the callbacks captures local state, so they
 * stay valid after the call returns.
 */
#include "register.h"

#include "cards/ui/CardDeskWindows.h"
#include "cards/ui/CardLifeWindows.h"
#include "cards/ui/CardNoEntry.h"
#include "cards/ui/TfrmMZSF_BuyCardInfo.h"
#include "cards/ui/TfrmMZSF_BuyCardInfo_GZ.h"
#include "cards/ui/TfrmMZSF_BuyCardInfo_XMJKK.h"
#include "cards/ui/TfrmMZSF_BuyCardInfo_SMK.h"
#include "cards/ui/CitizenUploadWindow.h"
#include "cards/ui/CardReportWindows.h"
#include "cards/ui/TfrmMZSF_DZZDB0.h"
#include "cards/ui/TfrmMZSF_SearchPerson.h"
#include "cards/ui/TfrmMZSF_ShowPsnInfo.h"
#include "cards/ui/TfrmZYSF_CardBuy.h"
#include "cards/engine/CardStock.h"
#include "cards/engine/HospitalCardChecks.h"
#include "cards/ui/CardStockWindows.h"
#include "interfaces/engine/InsuranceClientCards.h"
#include "interfaces/ui/TfrmMZSF_Splash.h"
#include "invoice/engine/InvoicingText.h"
#include "shell/ui/ShellRoutines.h"
#include "platform/registry/Registry.h"

namespace his::cards {

void registerSubsystem(Registry& r)
{
    // The invoicing system's record carries the card deposit still open.
    invoice::invoicingTextSources().cardDeposit = [](qint64 patientId) { return GetCardDepositAmount(patientId); };
    // The key repeats the class name with its leading T, whereas the object name a window gives
    // itself may lack it: TfrmMZSF_ADD_BLB000 calls itself frmMZSF_ADD_BLB000. A look-up by object
    // name therefore needs another spelling than a look-up by this key.
    r.window(QStringLiteral("TfrmMZSF_BuyCardInfo"), [](QWidget* parent) { return new TfrmMZSF_BuyCardInfo(parent); });
    r.window(QStringLiteral("TfrmZYSF_CardBuy"), [](QWidget* parent) { return new TfrmZYSF_CardBuy(parent); });
    r.window(QStringLiteral("TfrmMZSF_SearchPerson"), [](QWidget* parent) { return new TfrmMZSF_SearchPerson(parent); });
    // The insurance client's card service finds the client by its process and waits in the wait dialog.
    interfaces::setInsuranceClientProbe([](const QString& exe) { return shell::IsProcessRunning(exe); });
    // The reply is handed through by reference, so what the wait writes into it reaches the
    // interface module.
    interfaces::setInsuranceWaitDialog(
        [](interfaces::SplashTimer timer, interfaces::InsuranceReply& reply) {
            // The dialog result shrinks to a bool here: mrOk alone means true, and every other way
            // of ending the wait counts as no reply.
            return interfaces::WaitForInsuranceReply(timer, reply) == interfaces::mrOk;
        });
    r.window(QStringLiteral("TfrmIC_YWKDJ"), [](QWidget* parent) { return new TfrmIC_YWKDJ(parent); });
    r.window(QStringLiteral("TfrmMZSF_YWKRK0_CANCEL"), [](QWidget* parent) { return new TfrmMZSF_YWKRK0_CANCEL(parent); });
    r.window(QStringLiteral("TfrmMZSF_CKRKDJ"), [](QWidget* parent) { return new TfrmMZSF_CKRKDJ(parent); });
    r.window(QStringLiteral("TfrmMZSF_CARD00_ZFKHS0"), [](QWidget* parent) { return new TfrmMZSF_CARD00_ZFKHS0(parent); });
    r.window(QStringLiteral("TfrmMZSF_ShowPsnInfo"), [](QWidget* parent) { return new TfrmMZSF_ShowPsnInfo(parent); });
    r.window(QStringLiteral("TfrmMZSF_BuyCardInfo_GZ"), [](QWidget* parent) { return new TfrmMZSF_BuyCardInfo_GZ(parent); });
    r.window(QStringLiteral("TfrmMZSF_BuyCardInfo_XMJKK"), [](QWidget* parent) { return new TfrmMZSF_BuyCardInfo_XMJKK(parent); });
    r.window(QStringLiteral("TfrmMZSF_DZZDB0"), [](QWidget* parent) { return new TfrmMZSF_DZZDB0(parent); });
    r.window(QStringLiteral("TfrmMZSF_LostCardInfo"), [](QWidget* parent) { return new TfrmMZSF_LostCardInfo(parent); });
    r.window(QStringLiteral("TfrmMZSF_ChangeCard"), [](QWidget* parent) { return new TfrmMZSF_ChangeCard(parent); });
    r.window(QStringLiteral("TfrmMZSF_BackCardInfo"), [](QWidget* parent) { return new TfrmMZSF_BackCardInfo(parent); });
    r.window(QStringLiteral("TfrmIC_KXXXXCX"), [](QWidget* parent) { return new TfrmIC_KXXXXCX(parent); });
    r.window(QStringLiteral("TForm_Jzkhkdj_xzdk"), [](QWidget* parent) { return new TForm_Jzkhkdj_xzdk(parent); });
    r.window(QStringLiteral("TfrmMZSF_ADD_BLB000"), [](QWidget* parent) { return new TfrmMZSF_ADD_BLB000(parent); });
    // TfrmMZSF_ADD_BLB000 also builds this dialog directly and fills in the patient first. Built
    // through this factory it starts with an empty patient id, name and record number.
    r.window(QStringLiteral("TfrmMZSF_BRGBF0_ADD0000"), [](QWidget* parent) { return new TfrmMZSF_BRGBF0_ADD0000(parent); });
    r.window(QStringLiteral("TFrmMZSF_ICLYQK"), [](QWidget* parent) { return new TFrmMZSF_ICLYQK(parent); });
    // The ledger window TFrmMZSF_ICLYQK builds this dialog itself too, calling SetMode and, for a
    // change, copying the chosen row into it. This factory does neither.
    r.window(QStringLiteral("TFrmMZSF_ICGL00_Edit00"), [](QWidget* parent) { return new TFrmMZSF_ICGL00_Edit00(parent); });
    // The person picked is left in the dialog's dynamic property "tag", where -1 stands for no
    // pick.
    r.window(QStringLiteral("TfrmMZSF_YGJK"), [](QWidget* parent) { return new TfrmMZSF_YGJK(parent); });
    r.window(QStringLiteral("TfrmMZSF_YGGICK"), [](QWidget* parent) { return new TfrmMZSF_YGGICK(parent); });
    r.window(QStringLiteral("TfrmMZSF_BuyCardInfo_SMK"), [](QWidget* parent) { return new TfrmMZSF_BuyCardInfo_SMK(parent); });
    r.window(QStringLiteral("TFrmMZSF_SMKBTDJ"), [](QWidget* parent) { return new TFrmMZSF_SMKBTDJ(parent); });
    r.window(QStringLiteral("TfrmMZSF_ICKH00_HZTJ00"), [](QWidget* parent) { return new TfrmMZSF_ICKH00_HZTJ00(parent); });
    r.window(QStringLiteral("TfrmMZSF_ICKH00_QKTJ00"), [](QWidget* parent) { return new TfrmMZSF_ICKH00_QKTJ00(parent); });
    r.window(QStringLiteral("TfrmMZSF_BRJZKGS_CX"), [](QWidget* parent) { return new TfrmMZSF_BRJZKGS_CX(parent); });
    r.window(QStringLiteral("TfrmMZSF_ICKXSQK"), [](QWidget* parent) { return new TfrmMZSF_ICKXSQK(parent); });
    // Registered under the subsystem's name, so the registry can clear the card-stock values
    // without knowing the cards code.
    r.stateReset(QStringLiteral("cards"), [] {
        cards::resetCardStockValues();
    });
}

} // namespace his::cards
