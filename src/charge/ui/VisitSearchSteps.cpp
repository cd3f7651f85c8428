/*
 * Holds the decisions that visit search dialogs share, as free functions without state of their
 * own. The mode text picks the caption and later decides how strictly a card holder is treated.
 * The lookups either hand a result back to the calling dialog or open another window themselves,
 * and their return value tells the caller which of these happened.
 */
#include "VisitSearchSteps.h"

#include "FeeDispatch.h"
#include "charge/engine/VisitSearchFilters.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"

#include <QLineEdit>

namespace his::charge {

QString visitSearchCaption(const QString& mode)
{
    static const std::pair<const char*, const char*> captions[] = {{"收费登记", "查找门诊病人 -> 收费处理"},
                                                                   {"退费", "查找门诊病人 -> 费用更正处理"},
                                                                   {"退款", "查找门诊病人 -> 费用退款处理"},
                                                                   {"代办费录入", "查找门诊病人 -> 代办费处理"}};
    // The match is exact, without trimming, so a mode with a stray space gets the empty caption.
    for (const auto& [m, caption] : captions)
        if (mode == QString::fromUtf8(m))
            return QString::fromUtf8(caption);
    return {};
}

InvoiceVisit lookUpInvoiceVisit(QWidget* parent, const QString& invoiceText)
{
    InvoiceVisit out;
    const std::optional<db::Row> bill = findInvoiceBill(hisDb(), invoiceText);
    if (!bill) {
        ui::message(parent, QStringLiteral("记录未找到"), QStringLiteral("记录未找到,请重新输入进行查找!"), ui::Icon::Question);
        return out;
    }
    const QString regNo = bill->str(u"MZH000").trimmed();
    // A registration number of "0" marks a bill without registration: "0 " trims to "0" and opens
    // the refund window, while "1203" goes back to the caller for the search.
    if (regNo == QLatin1String("0")) {
        openRefundForWalkInBill(*bill, parent);
        out.refundOpened = true;
        return out;
    }
    out.registrationNo = regNo;
    return out;
}

bool offerCardHolderCorrection(QWidget* parent, const QString& cardNo)
{
    if (ui::message(parent, QStringLiteral("继续确认"), QStringLiteral("系统未找到该病人的挂号信息,是否继续查找该病人的更正信息?"),
                    ui::Icon::Question, ui::Buttons::YesNo, ui::Answer::No)
        != ui::Answer::Yes)
        return false;
    const db::ResultSet holder = cardHolderForCorrection(cardNo);
    if (holder.empty()) {
        ui::message(parent, QStringLiteral("提示"), QStringLiteral("系统未找到该持卡病人的信息,请稍候再试!"), ui::Icon::Question);
        return false;
    }
    openCorrectionForCardHolder(holder.first(), parent);
    return true;
}

bool acceptAccountCardHolder(QWidget* parent, const QString& mode, const db::Row& first, const QString& searchCardNo,
                             const QString& validCardNo)
{
    // The check passes when LBBH00 is 0, the search used the valid card, no valid card is known,
    // or the mode is a refund. With LBBH00 3, valid card "8001" and an empty search card, charging
    // asks the user and the remaining modes refuse.
    if (first.integer(u"LBBH00") == 0 || searchCardNo == validCardNo || validCardNo.trimmed().isEmpty()
        || mode == QStringLiteral("退款"))
        return true;
    if (mode == QStringLiteral("收费登记"))
        return ui::message(parent, QStringLiteral("退出确认"),
                           QStringLiteral("该病人是持卡病人,由于没有输入正确的卡号,\n将不能使用就诊卡的预交金! 是否继续吗?"),
                           ui::Icon::Question, ui::Buttons::YesNo, ui::Answer::No)
               == ui::Answer::Yes;
    ui::message(parent, QStringLiteral("提示"), QStringLiteral("非法操作,该病人是持卡病人,请先读卡后再进行本操作!"), ui::Icon::Question);
    return false;
}

void moveFromEmptyNumberEdit(QLineEdit* edit, QLineEdit* registration, QLineEdit* record, QLineEdit* invoice)
{
    if (edit == registration)
        record->setFocus();
    else if (edit == record)
        (invoice->isHidden() ? registration : invoice)->setFocus();
    else
        registration->setFocus();
}

} // namespace his::charge
