/*
 * Ties a refund to the insurer's own refund batch so that no other desk can use the same one.
 * claim() finds the latest batch, compares its amounts and takes it; record() then writes it under
 * the new settlement, and keep() ends the claim once the refund is committed. If keep() is never
 * reached, the destructor gives the batch back. A non-null m_exchange is the sign of an open
 * claim. A separate function at the end enters refunds of public medical costs.
 */
#include "ExchangeRefund.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/StoredProc.h"

#include <QLoggingCategory>

namespace his::refunds {

namespace {

Q_LOGGING_CATEGORY(lcExchangeRefund, "his.refunds.exchange")

using schemes::GuangzhouScheme;
using schemes::GuangzhouSettlement;

// Lets refund amounts be compared whether they arrive as positive or negative.
Money magnitude(Money m) { return m < Money() ? -m : m; }

} // namespace

ExchangeRefund::ExchangeRefund(db::Connection& his, Ask& ask, qint64 operatorId) : m_his(his), m_ask(ask), m_operatorId(operatorId) {}

// Does nothing after keep(). giveBack() handles database errors itself; anything else is swallowed
// here, since an exception leaving a destructor would end the program.
ExchangeRefund::~ExchangeRefund()
{
    try {
        giveBack();
    } catch (...) {
    }
}

// An empty return means the batch fits. A total of -100 made of fund -60, self -40 and hospital 0
// passes the first three checks against a refund of 100.
std::optional<QString> ExchangeRefund::batchRefusal(const GuangzhouSettlement& batch, Money refunded,
                                                    const std::optional<GuangzhouSettlement>& settled)
{
    // The total must be below zero while a single part may be zero. This comes first because the
    // later checks negate these amounts.
    if (batch.total >= Money() || batch.fund > Money() || batch.self > Money() || batch.hospital > Money())
        return S("医保退费记录的金额不是负数");
    // The parts must add up exactly; only the comparisons with other records go through
    // settlesTotal.
    if (batch.fund + batch.self + batch.hospital != batch.total)
        return S("医保退费记录的分项金额之和：") + (batch.fund + batch.self + batch.hospital).toString() + S(" 与总金额：") +
               batch.total.toString() + S(" 不一致");
    if (!schemes::settlesTotal(-batch.total, magnitude(refunded)))
        return S("医保退费总金额：") + (-batch.total).toString() + S(" 与本次退款金额：") + magnitude(refunded).toString() +
               S(" 不一致");
    if (!settled)
        return std::nullopt;
    // An equal batch number is refused as well: a refund must come after the settlement it takes
    // back.
    if (batch.batch <= settled->batch)
        return S("医保退费记录(批次") + QString::number(batch.batch) + S(")早于所退结算的医保结算(批次") +
               QString::number(settled->batch) + u')';
    // Each part gives back no more than the settlement had of it, within the totals' 0.05.
    const auto within = [](Money back, Money had) { return -back <= had || schemes::settlesTotal(-back, had); };
    // Giving back 60.00 of 60.00 passes the first test; 60.00 of 59.97 depends on the tolerance.
    if (!within(batch.fund, settled->fund) || !within(batch.self, settled->self) || !within(batch.hospital, settled->hospital))
        return S("医保退费分项金额超过所退结算的医保结算：统筹") + (-batch.fund).toString() + u'/' + settled->fund.toString() +
               S("，个人") + (-batch.self).toString() + u'/' + settled->self.toString() + S("，医院") +
               (-batch.hospital).toString() + u'/' + settled->hospital.toString();
    return std::nullopt;
}

// All checks come before the batch is taken, so a mismatch leaves it untouched. The exchange
// connection is kept by address and must stay alive until the claim is kept or given back.
bool ExchangeRefund::claim(db::Connection& exchange, const QString& visitNo, qint64 settlementNo, Money refunded, qint64 billNo)
{
    std::optional<GuangzhouSettlement> batch;
    try {
        batch = schemes::latestRefundBatch(exchange, visitNo);
        if (!batch) {
            m_ask.tell(S("错误"), S("找不到医保端的退费记录！"), Icon::Critical);
            return false;
        }
        if (const auto refusal = batchRefusal(*batch, refunded, schemes::recordedSettlement(m_his, settlementNo))) {
            m_ask.tell(S("错误"), S("医保端的退费记录与本次退款不符，系统操作终止！\n") + *refusal, Icon::Critical);
            return false;
        }
        if (!schemes::claimSettlement(m_his, exchange, GuangzhouScheme::Outpatient, visitNo, batch->batch, billNo, m_operatorId)) {
            m_ask.tell(S("错误"), S("医保端的退费记录已被其他收费处取用，不能重复退款！"), Icon::Critical);
            return false;
        }
    } catch (const db::DbError& e) {
        m_ask.tell(S("操作失败"), S("系统错误,操作失败!请查看详细信息了解错误原因!\n") + e.text(), Icon::Critical);
        return false;
    }
    // From here on the destructor would give the batch back, so these members are filled only
    // after the claim has succeeded.
    m_exchange = &exchange;
    m_visitNo = visitNo;
    m_billNo = billNo;
    m_batch = *batch;
    return true;
}

// Uses the batch stored by claim(), so it has meaning only after that has returned true.
bool ExchangeRefund::record(qint64 newSettlementNo, QString& message, QString& detail)
{
    return schemes::recordInsurerSettlement(m_his, m_batch, newSettlementNo, message, detail, /*billNo=*/0, /*refund=*/true);
}

void ExchangeRefund::keep()
{
    if (!m_exchange)
        return;
    // Cleared before the database call: should that fail, the destructor must not give back a
    // batch whose refund is already committed.
    m_exchange = nullptr;
    try {
        schemes::keepSettlement(m_his, m_billNo);
    } catch (const db::DbError& e) {
        // The mark stays: the next login finds the refund committed and keeps the batch taken.
        qCWarning(lcExchangeRefund) << "dropping the claim's mark failed:" << e.text();
    }
}

void ExchangeRefund::giveBack()
{
    if (!m_exchange)
        return;
    db::Connection& exchange = *m_exchange;
    // Cleared first, so a failed return is not tried a second time by the destructor.
    m_exchange = nullptr;
    try {
        schemes::giveBackSettlement(m_his, exchange, GuangzhouScheme::Outpatient, m_visitNo, m_batch.batch, m_billNo);
    } catch (const db::DbError& e) {
        // The mark stays: the next login gives the batch back.
        m_ask.tell(S("操作失败"), S("医保退费记录占用未能退回，将在下次登录时处理！\n") + e.text(), Icon::Warning);
    }
}

bool enterPublicMedicalRefund(db::Connection& his, common::PublicMedicalCostEntry entry, qint64 newSettlementNo,
                              QString& message, QString& detail)
{
    Money oldTotal, newTotal;
    // When no receipt is found for the old settlement both totals stay zero, and the entry is
    // treated as having nothing remaining.
    const db::ResultSet invoiced = his.query(S("SELECT a.BRZJE0 FROM SF_JZB000 a JOIN SF_PJSYQK b ON b.PJH000 = a.PJH000 "
                                               "WHERE a.JZDH00 = :jzdh00"),
                                             {{S("jzdh00"), entry.settlementNo}});
    if (!invoiced.empty()) {
        oldTotal = invoiced.first().money(u"BRZJE0");
        newTotal = his.queryValue(S("SELECT BRZJE0 FROM SF_JZB000 WHERE JZDH00 = :jzdh00"), {{S("jzdh00"), newSettlementNo}})
                       .toMoney();
    }
    // With an old total of 100, a new one of -100 gives -1, while -40 differs and passes the new
    // settlement's number. The entry is a copy, so the caller's own is unchanged.
    entry.remainingSettlementNo = magnitude(newTotal) != oldTotal ? newSettlementNo : -1;
    db::StoredProc p(his, S("SP_SF_GYBRFYBB_RZ0000"));
    common::SetPublicMedicalCostArgs(p, entry);
    p.execProc();
    message = p.str(S("AS_YHMSG0")).trimmed();
    detail = p.str(S("AS_SYSMSG"));
    // Success is judged by the message alone; the detail is filled in either way.
    return message.isEmpty();
}

} // namespace his::refunds
