/*
 * Asks the engine for a patient's card balance and turns the answer into one box at most: an error
 * form when the library is missing, a plain message for a text, otherwise nothing.
 */
#include "CardBalance.h"

#include "interfaces/engine/CardBalance.h"
#include "platform/ui/Dialogs.h"

namespace his::interfaces {

void CallPtkyecxGetBRKYE(qint64 patientId, QWidget* parent)
{
    const CardBalanceAnswer answer = AskCardBalance(patientId);
    switch (answer.kind) {
    case CardBalanceAnswer::Kind::LibraryMissing:
        ui::ShowMessageForm(QStringLiteral("错误"), QStringLiteral("无法载入文件ptkyecx.dll"),
                            QStringLiteral("缺少文件ptkyecx.dll,请与系统管理员联系."));
        break;
    case CardBalanceAnswer::Kind::Message:
        ui::message(parent, QString(), answer.text, ui::Icon::None);
        break;
    case CardBalanceAnswer::Kind::Nothing:
        break;
    }
}

} // namespace his::interfaces
