/*
 * Registers the settlement windows by name with the registry and adds a session-start step that
 * finishes payments left open by an earlier run. Each window is created when its factory is
 * called, with the caller's widget as parent. The session step handles the recorded bank calls
 * first and the wallet debits second, and opens no dialog for a list that is empty.
 */
#include "register.h"

#include "common/ui/HostAndPrinter.h"
#include "interfaces/engine/PosJournal.h"
#include "interfaces/engine/WalletPayment.h"
#include "platform/db/Connection.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Dialogs.h"
#include "session/LoginValues.h"
#include "settle/engine/PosPanel.h"
#include "settle/engine/FeeSettlement.h"
#include "settle/ui/TFrmMZSF_JMJKDAOP.h"
#include "settle/ui/TFrmMZSF_LXYPCX.h"
#include "settle/ui/TfrmMZSF_FYJS00.h"
#include "settle/ui/TfrmMZSF_MZZFBRFYJS.h"
#include "settle/ui/TfrmZYSF_FBEDIT.h"

namespace his::settle {

void registerSubsystem(Registry& r)
{
    // The settlement procedure books the bills of the window's own selection.
    installOpenBillSelector();
    r.window(QStringLiteral("TfrmMZSF_FYJS00"), [](QWidget* parent) { return new TfrmMZSF_FYJS00(parent); });
    r.window(QStringLiteral("TfrmMZSF_MZZFBRFYJS"), [](QWidget* parent) { return new TfrmMZSF_MZZFBRFYJS(parent); });
    r.window(QStringLiteral("TFrmMZSF_LXYPCX"), [](QWidget* parent) { return new TFrmMZSF_LXYPCX(parent); });
    r.window(QStringLiteral("TfrmZYSF_FBEDIT"), [](QWidget* parent) { return new TfrmZYSF_FBEDIT(parent); });
    r.window(QStringLiteral("TFrmMZSF_JMJKDAOP"), [](QWidget* parent) { return new TFrmMZSF_JMJKDAOP(parent); });
    // Bank calls and wallet debits a stopped run left behind are shown to the cashier at once.
    r.sessionStart(QStringLiteral("settle"), [](QWidget* mainWindow) {
        if (!interfaces::PosCallRecords().records().isEmpty()) {
            ui::DialogAsk ask(mainWindow);
            // The save scope spans the whole replay, and commit() is reached only if
            // ReplayPosRecords returns normally; an exception leaves the block before it.
            db::SaveScope save(hisDb());
            PosPanel pos(hisDb(), session::loggedInOperator());
            pos.setCashDesk(common::GetLocalIp());
            pos.ReplayPosRecords(ask, save);
            save.commit();
        }
        if (!interfaces::WalletRecovery().records().isEmpty()) {
            ui::DialogAsk ask(mainWindow);
            // The operator's id and name are read when the session starts, not at registration.
            interfaces::WalletRecovery().recover(ask, hisDb(), session::gOperatorId, session::gOperatorName);
        }
    });
}

} // namespace his::settle
