/*
 * Runs bank card transactions for the cashier: checks the typed values, calls the terminal through
 * CallBankPos, journals the answer and hands the amount to the payment sheet. The member
 * m_exchange holds the request followed by the reply; the text log, the journal and the automatic
 * cancellation all read it, so they must run before the next call replaces it. A money transaction
 * is also recorded in m_records before the call and marked when answered, and ReplayPosRecords
 * works through the records left behind. The patient has to be set before a transaction runs.
 */
#include "PosPanel.h"

#include "PaymentSheet.h"
#include "platform/core/Text.h"

#include "interfaces/engine/BankPos.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "session/ModuleRights.h"

#include <QDateTime>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPosPanel, "his.settle.pos")

namespace his::settle {

namespace {

using namespace his::interfaces;


// Compared with the mode cell as it stands, so a row counts as a card row only with exactly this
// text.
const QString CardMode = S("银行卡");
// Only the first five grid rows take part in a swipe.
constexpr int PosRows = 5;

// Reads the highest amount for one transaction code, "00" for a sale and "02" for a refund. Both
// callers take zero as no limit.
Money limitOf(db::Connection& db, const char* code)
{
    db::StoredProc f(db, S("SF_SF_GetPosSKJECS"));
    f.set(S("AS_JYLX00"), QString::fromLatin1(code));
    f.set(S("AS_CSMC00"), S("SF_POSSKTKJE"));
    f.execProc();
    return f.money(S("SKJE00"));
}

// Used for input that fails before any lookup. The result starts from a fresh check, so it carries
// no entry; field is the number of the edit at fault, 1 to 4.
PosEntryCheck refuse(const char* text, const char* caption, int field, PosEntryCheck c = {})
{
    c.text = S(text);
    c.caption = S(caption);
    c.field = field;
    return c;
}

// Used for findings from the limits and the journal. Unlike a refusal it keeps the entry already
// filled in and sets the warning flag, and it always points to the first edit.
PosEntryCheck warn(const QString& text, PosEntryCheck c)
{
    c.text = text;
    c.caption = S("操作提示");
    c.warning = true;
    c.field = 1;
    return c;
}

} // namespace

QString shortestText(Money amount)
{
    QString t = amount.toString(2);
    if (t.contains(u'.')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    return t;
}

PosPanelSetup SetupPosPanel()
{
    return SetupPosPanel(session::chargeParameters.payments.usePos == u"Y", [](const QString& module) { return session::HasModuleRight(module); });
}

// Decides from its two arguments alone. Without the interface or the right 4POS00 the setup is
// returned as it starts and no other right is asked for; with both, each function depends on a
// right of its own.
PosPanelSetup SetupPosPanel(bool posInterface, const std::function<bool(const QString& module)>& holds)
{
    PosPanelSetup s;
    if (!posInterface || !holds(S("4POS00")))
        return s;
    s.shown = true;
    s.dialogWidth = 560;
    s.signIn = holds(S("4POS01"));
    s.sale = holds(S("4POS02"));
    s.cancel = holds(S("4POS04"));
    s.balance = holds(S("4POS05"));
    s.reprint = holds(S("4POS06"));
    s.settle = holds(S("4POS07"));
    return s;
}

// Checks in two stages: the typed values first, without the database, then the limits and the
// journal. The edits change meaning with the code. Edit1 is the amount, or the MIS serial number
// for a reprint; edit2 is the MIS serial number for a cancellation or refund; edit3 is the
// original serial number for "01" and the original date for "02"; edit4 is the reference number of
// a refund.
PosEntryCheck CheckPosEntry(db::Connection& db, const QString& code, qint64 patientId, const QString& edit1,
                            const QString& edit2, const QString& edit3, const QString& edit4)
{
    PosEntryCheck c;
    // Text that is no number becomes zero here, and the check below refuses it together with zero
    // and negative amounts.
    const Money amount = sheetNumber(edit1.trimmed()).value_or(Money());
    const bool money = code == u"00" || code == u"01" || code == u"02";
    if (money) {
        const char* caption = code == u"00" ? "刷卡交款交易" : code == u"01" ? "刷卡撤销交易" : "刷卡退款交易";
        const char* wrong = code == u"01" ? "撤销金额输入错误,请重新输入！" : "交易金额输入错误,请重新输入！";
        const auto digits = FormatPosAmount(edit1, 12);
        // An amount too wide for the request is refused like any wrong amount, never cut.
        if (amount <= Money() || !digits)
            return refuse(wrong, caption, 1);
        if (code != u"00" && edit2.trimmed().isEmpty())
            return refuse("MIS流水号不能为空值,请重新输入！", caption, 2);
        if (code == u"01" && edit3.trimmed().isEmpty())
            return refuse("原交易流水号不能为空值,请重新输入！", caption, 3);
        if (code == u"02" && edit3.trimmed().isEmpty())
            return refuse("原交易日期不能为空值,请重新输入！", caption, 3);
        if (code == u"02" && edit4.trimmed().isEmpty())
            return refuse("系统参考号不能为空值,请重新输入！", caption, 4);
        c.entry.amount = *digits;
    } else if (code == u"04") {
        if (edit1.isEmpty())
            return refuse("MIS流水号不能为空值,请重新输入！", "重打印交易单据", 1);
        // For a reprint the amount slot carries the MIS serial number; request() reads it back
        // from there into SKLSH0.
        c.entry.amount = edit1;
    }
    c.entry.misSerialNo = edit2;
    c.entry.origSerialNo = edit3;
    c.entry.referenceNo = edit4;

    const db::Value patient(patientId);
    // Both limits are tested, and the upper one overwrites the text of the lower one if both fail.
    // With a lowest amount of 100, a sale of 50 gives the warning and one of 100 passes.
    if (code == u"00") {
        QString text;
        const Money lowest = session::chargeParameters.payments.depositNonCashLimit;
        if (!lowest.isZero() && amount < lowest)
            text = S("Pos刷卡交易金额不能小于系统设置刷卡消费最低金额:") + shortestText(lowest);
        const Money highest = limitOf(db, "00");
        if (amount > highest && !highest.isZero())
            text = S("Pos刷卡交易金额不能高于系统设置刷卡消费最高金额:") + shortestText(highest);
        return text.isEmpty() ? c : warn(text, c);
    }
    if (code == u"01") {
        // All three numbers and the patient must match, so a sale of another patient is reported
        // as not found.
        const db::ResultSet rows = db.query(S("SELECT * FROM VW_SF_POSLSZ WHERE BRID00 = :brid AND MISLSH = :mis AND ZDLSH0 = :zd"),
                                            {{S("brid"), patient}, {S("mis"), edit2.trimmed()}, {S("zd"), edit3.trimmed()}});
        if (rows.empty())
            return warn(S("在pos交易流水账表中(SF_POSLSZ)未找到数据,无法做撤销操作!"), c);
        const db::Row& r = rows.first();
        const QString state = r.str(u"ZT0000").trimmed();
        // Only the full amount can be cancelled. Of the states, '1' (already used for a payment)
        // and '2' (already cancelled) are turned down, and '0' passes only for a row of type "00".
        if (amount != r.money(u"JYJE00"))
            return warn(S("撤销的金额和刷卡消费的金额不一致,请重新输入金额!"), c);
        if (state == u"0" && r.str(u"JYLX00").trimmed() != u"00")
            return warn(S("该笔交易为退款记录无法操作！"), c);
        if (state == u"1")
            return warn(S("该笔交易已缴费无法做撤销操作！"), c);
        if (state == u"2")
            return warn(S("该笔交易已撤销无法撤销操作！"), c);
        return c;
    }
    // The first failed check decides the text: the original sale, the account balance, the refund
    // limit, earlier refunds, and last the state of the sale.
    if (code == u"02") {
        const db::ResultSet rows = db.query(
            S("SELECT * FROM VW_SF_POSLSZ WHERE BRID00 = :brid AND MISLSH = :mis AND JYRQ00 = :rq AND XTCKH0 = :ck"),
            {{S("brid"), patient}, {S("mis"), edit2.trimmed()}, {S("rq"), edit3.trimmed()}, {S("ck"), edit4.trimmed()}});
        if (rows.empty())
            return warn(S("在pos交易流水账表中(SF_POSLSZ)未找到数据,无法做退款操作!"), c);
        const db::Row& r = rows.first();
        // Card deposits are booked to the transfer balance: the card money is what the accounts
        // hold in all less what they hold back.
        const Money balance = db.queryValue(S("SELECT SUM(COALESCE(XJYE00, 0) + COALESCE(ZZYE00, 0) - COALESCE(TYJE00, 0)) "
                                              "FROM SF_BRZHXX WHERE BRID00 = :brid"),
                                            {{S("brid"), patient}})
                                  .toMoney();
        const Money absolute = amount < Money() ? -amount : amount;
        if (absolute > balance)
            return warn(S("病人账户余额不足,无法做退款操作!账户余额:") + shortestText(balance), c);
        const Money highest = limitOf(db, "02");
        if (absolute > highest && !highest.isZero())
            return warn(S("Pos刷卡交易金额不能高于系统设置退款上限金额:") + shortestText(highest), c);
        // Refund rows point to their sale through SKCKH0, so this sum is what has been given back
        // so far. It may come out negative and is then turned positive for the comparison. For a
        // sale of 100 with 60 refunded, another 40 passes and 50 does not.
        Money refunded = db.queryValue(S("SELECT SUM(JYJE00) FROM VW_SF_POSLSZ WHERE BRID00 = :brid AND SKCKH0 = :ck"),
                                       {{S("brid"), patient}, {S("ck"), edit4.trimmed()}})
                             .toMoney();
        if (refunded < Money())
            refunded = -refunded;
        const Money sale = r.money(u"JYJE00");
        if (absolute + refunded > sale)
            return warn(S("退款总金额: 本次要退款金额:") + absolute.toString(2) + S("+已退款金额:") + refunded.toString(2) +
                            S(" 不能高于原刷卡消费的金额:") + sale.toString(2),
                        c);
        // The opposite of a cancellation: a refund needs a sale that was used for a payment, so
        // '0' and '2' are turned down.
        const QString state = r.str(u"ZT0000").trimmed();
        if (state == u"0")
            return warn(S("该笔交易未缴费无法操作,请先缴费后再做退款操作！"), c);
        if (state == u"2")
            return warn(S("该笔交易已撤销无法做退款操作！"), c);
        return c;
    }
    if (code == u"04") {
        if (db.query(S("SELECT XTGZH0 FROM VW_SF_POSLSZ WHERE BRID00 = :brid AND MISLSH = :mis"),
                     {{S("brid"), patient}, {S("mis"), edit1.trimmed()}})
                .empty())
            return warn(S("在pos交易流水账表中(SF_POSLSZ)未找到数据,无法重打印刷卡单据!"), c);
    }
    return c;
}

PosPanel::PosPanel(db::Connection& db, const session::Operator& op) : m_db(db)
{
    m_party.operatorId = op.id;
    m_party.operatorName = op.name;
}

// The call record, the journal row and the text log all take the patient from here, so a change of
// patient must arrive before the next transaction.
void PosPanel::setPatient(qint64 patientId, const QString& name)
{
    m_party.patientId = patientId;
    m_party.patientName = name;
}

// Returns the text of the refusal, or nothing when exactly one card row is found. The amount text
// is set only in that second case; on a refusal the caller's text stays as it was.
std::optional<QString> PosPanel::CheckSingleBankCardRow(const PaymentSheet& sheet, QString& amountText)
{
    int cards = 0;
    int cardRow = 0;
    for (int row = 1; row <= std::min(PosRows, sheet.rowCount()); ++row) {
        if (sheet.cell(row, ColYuan).isEmpty() || sheet.cell(row, ColMode).isEmpty())
            continue;
        if (sheet.cell(row, ColMode) == CardMode) {
            ++cards;
            cardRow = row;
        }
    }
    if (cards == 0)
        return S("未选择银行卡支付，无法刷卡！");
    if (cards > 1)
        return S("只能选择一条银行卡支付，无法刷卡！");
    const QString amount = sheet.cell(cardRow, ColAmount);
    // An empty cell and one that is no number both give "0".
    amountText = amount.isEmpty() ? S("0") : shortestText(sheetNumber(amount).value_or(Money()));
    return std::nullopt;
}

// Every card row among the first five takes the whole amount, so CheckSingleBankCardRow should
// have found a single one beforehand. With two, the sheet would count the swipe twice.
void PosPanel::FillBankCardRows(PaymentSheet& sheet, Money amount, const QString& reference)
{
    for (int row = 1; row <= std::min(PosRows, sheet.rowCount()); ++row) {
        if (sheet.cell(row, ColMode) != CardMode)
            continue;
        sheet.setCell(row, ColAmount, amount.toString(2));
        sheet.setCell(row, ColYuan, amount.toString(2));
        sheet.setCell(row, ColCardNo, reference);
    }
}

// Each code fills only the fields it uses; "06" sends just the code, the operator and the cash
// desk. The result has room for request and reply, and the reply is later read from offset
// PosRequestSize.
QByteArray PosPanel::request(const QString& code, const PosEntry& entry) const
{
    PosRequest q;
    q.JYLX00 = code;
    q.CZY000 = QString::number(m_party.operatorId);
    q.KTH000 = m_cashDesk;
    if (code == u"00") {
        q.SKJE00 = entry.amount;
    } else if (code == u"01") {
        q.SKJE00 = entry.amount;
        q.SKLSH0 = entry.misSerialNo;
        q.SKZDH0 = entry.origSerialNo;
    } else if (code == u"02") {
        q.SKJE00 = entry.amount;
        q.SKLSH0 = entry.misSerialNo;
        q.SKRQ00 = entry.origSerialNo.left(4);
        q.SKCKH0 = entry.referenceNo.left(12);
    } else if (code == u"04") {
        q.SKLSH0 = entry.amount;
        q.SKZDH0 = entry.misSerialNo;
    }
    // The whole area starts clean: a reply of an earlier transaction is never read as this one's.
    return encodePosRequest(q) + QByteArray(PosReplySize, '\0');
}

// Writes m_exchange as it stands, so it belongs after the call and before the next request is
// built.
void PosPanel::log(const QString& code)
{
    // The journal must not hang on the text log: the record on disk already keeps the call.
    try {
        WritePosLog(workstation::folder(),
                    {code, m_party.patientId, m_party.patientName, m_party.operatorName, QDateTime::currentDateTime(), m_exchange});
    } catch (const std::exception& e) {
        qCWarning(lcPosPanel) << "the POS log could not be written:" << e.what();
    }
}

// Relies on m_exchange still holding the sale's reply, from which it takes the amount and the
// serial numbers. It then replaces the buffer with its own exchange, so after an approval the
// caller finds the cancellation there, ready to journal.
bool PosPanel::cancelAtOnce(Ask& ask, const QString& record)
{
    const PosReply sale = decodePosReply(m_exchange.mid(PosRequestSize));
    PosRequest q;
    q.JYLX00 = QString::fromLatin1(PosCancel);
    // The request wants twelve digits, so the amount is filled with zeros on the left: 5000
    // becomes 000000005000.
    q.SKJE00 = sale.JYJE00.rightJustified(12, u'0');
    q.SKLSH0 = sale.MISLSH;
    // The sale's own terminal serial number: a sale's reply has no original one.
    q.SKZDH0 = sale.ZDLSH0;
    q.CZY000 = QString::number(m_party.operatorId);
    q.KTH000 = m_cashDesk;
    m_exchange = encodePosRequest(q) + QByteArray(PosReplySize, '\0');
    CallBankPos(ask, m_exchange);
    log(QString::fromLatin1(PosCancel));
    const PosReply reply = decodePosReply(m_exchange.mid(PosRequestSize));
    if (reply.approved()) {
        // Marks the sale's record as reversed. After a refusal this does not happen, and the
        // record still stands for a charged card.
        m_records.reversed(record);
        return true;
    }
    // The card stays charged: the record journals the sale as unpaid for "POS补交".
    qCWarning(lcPosPanel) << "the automatic cancellation was refused, code" << reply.returnCode;
    ask.message(S("pos刷卡交易失败"), S("POS刷卡错误原因:") + reply.CWSM00, Icon::Warning);
    return false;
}

PosOutcome PosPanel::RunPosTransaction(Ask& ask, db::SaveScope& save, const QString& code, const PosEntry& entry,
                                       PaymentSheet& sheet)
{
    return RunPosTransaction(ask, save, code, entry,
                             [&sheet](Money amount, const PosReply& reply) { FillBankCardRows(sheet, amount, reply.XTCKH0); });
}

// The order of the steps matters. The record is made before the call, so a break during the call
// leaves a trace, and it is marked as answered before anything else can fail. The journal row is
// written through the caller's save and so shares its fate.
PosOutcome PosPanel::RunPosTransaction(Ask& ask, db::SaveScope& save, const QString& code, const PosEntry& entry,
                                       const Approved& approved)
{
    PosOutcome out;
    m_exchange = request(code, entry);
    const bool money = code == u"00" || code == u"01" || code == u"02" || code == u"06";
    const QString record = money ? m_records.before(m_party, m_exchange) : QString();
    // Kept for CancelLastSale. A transaction without money sets it to empty, so that method has to
    // follow the sale directly.
    m_lastRecord = record;
    out.ran = true;
    CallBankPos(ask, m_exchange);
    if (!record.isEmpty())
        m_records.answered(record, m_exchange);
    log(code);
    const PosReply reply = decodePosReply(m_exchange.mid(PosRequestSize));
    if (!reply.approved()) {
        if (!reply.CWSM00.isEmpty() && (code == u"00" || code == u"01" || code == u"02"))
            ask.message(S("pos刷卡交易失败"), S("POS刷卡错误原因:") + reply.CWSM00, Icon::Warning);
        return out;
    }
    out.approved = true;
    if (!money)
        return out;
    const PosJournalResult saved = SavePosJournal(save.db(), m_party, m_exchange);
    if (!saved.saved) {
        // The bank has taken the money but there is no journal row, so a sale is reversed on the
        // card at once. Other transactions cannot be reversed this way: the save is rolled back
        // and the texts go to the caller.
        if (code == u"00") {
            ask.message(S("Pos交易失败"), S("Pos交易失败,点击[确认]按钮后请刷卡撤销该笔交易！"), Icon::Warning);
            cancelAtOnce(ask, record);
            return out;
        }
        save.rollback();
        out.saveRolledBack = true;
        out.formCaption = S("保存pos交易流水帐错误!");
        out.formText = saved.userMessage;
        out.formDetail = saved.systemMessage;
        return out;
    }
    // The record goes once the row is committed; a save that ends in a rollback journals it
    // again on its own, so the approved sale is found for "POS补交".
    m_db.afterSave(S("POS journal"), [folder = m_records.folder(), record](db::Connection& c) {
        PosCallRecords(folder).replay(c, record);
    });
    if (code == u"00" || code == u"02") {
        // The callback may be empty, as it is when ReplayPosRecords calls. Only a sale and a
        // refund report an amount; a cancellation shows its message, and "06" ends silently.
        if (approved)
            approved(ParsePosAmount(reply.JYJE00).value_or(Money()), reply);
        out.rowsFilled = true;
        ask.message(S("pos交易成功"), code == u"00" ? S("pos消费交易成功,请继续做院内交款操作！") : S("pos退款交易成功,请继续做院内退款操作！"),
                    Icon::Information);
    } else if (code == u"01") {
        ask.message(S("pos交易成功"), S("pos消费撤销交易成功！"), Icon::Information);
    }
    return out;
}

// Takes back the sale just made; its exchange and its record must still be the last ones here. A
// false result means that the bank refused and the card stays charged.
bool PosPanel::CancelLastSale(Ask& ask, db::SaveScope& save)
{
    if (!cancelAtOnce(ask, m_lastRecord))
        return false;
    // The bank has already returned the money at this point, so a failed journal row is only
    // logged and the cancellation still counts as done.
    const PosJournalResult saved = SavePosJournal(save.db(), m_party, m_exchange);
    if (!saved.saved)
        qCWarning(lcPosPanel) << "the cancellation was approved but not journalled:" << saved.userMessage;
    return true;
}

// Handles each record found in one of three ways: one without an answer is only reported, an
// answered cancellation or settlement is announced as journalled, and for a sale the cashier
// chooses between cancelling it and keeping it. The result counts all records found, including
// those that were kept.
int PosPanel::ReplayPosRecords(Ask& ask, db::SaveScope& save)
{
    const std::vector<PosCallFound> found = m_records.recover(m_db);
    for (const PosCallFound& c : found) {
        // Looked up by the patient of the record, who need not be the one set on this panel.
        const QString name =
            m_db.queryValue(S("SELECT BRXM00 FROM BM_BRXXB0 WHERE BRID00 = :id"), {{S("id"), c.patientId}}).toString().trimmed();
        const QString kind = c.transaction == u"01" ? S("刷卡撤销") : c.transaction == u"06" ? S("POS结算") : S("刷卡消费");
        const QString who = S("病人“") + name + S("”(病人ID:") + QString::number(c.patientId) + S(")");
        // Without an answer nobody here knows whether the card was charged, so no cancellation is
        // offered and the cashier is sent to the terminal.
        if (!c.answered) {
            ask.message(S("POS交易未应答"),
                        who + S("于") + c.madeAt + S("的银行卡") + kind + c.amount.toString(2)
                            + S("元没有得到银行的应答,院内没有记录。请在POS机上查询该笔交易,已扣款的请在POS机上撤销!"),
                        Icon::Warning);
            continue;
        }
        const QString card = S("银行卡(卡号:") + c.cardNo + S(",参考号:") + c.reference + S(")");
        if (c.transaction != u"00") {
            ask.message(S("POS交易补记"), who + S("于") + c.madeAt + S("的") + card + kind + c.amount.toString(2)
                                          + S("元银行已处理,已补记入POS流水账。"),
                        Icon::Information);
            continue;
        }
        const bool cancelNow =
            ask.message(S("POS交易补记"),
                        who + S("于") + c.madeAt + S("的") + card + S("刷卡消费") + c.amount.toString(2)
                            + S("元银行已扣款,而院内未交款,已记为未交款交易。") + u'\n'
                            + S("[是]现在刷卡撤销该笔交易;[否]保留,在[POS补交]中用于交款。"),
                        Icon::Question, Buttons::YesNo, Answer::No)
            == Answer::Yes;
        // Any answer but Yes keeps the sale, which can still be used for a payment.
        if (!cancelNow)
            continue;
        PosEntry entry;
        entry.amount = FormatPosAmount(c.amount.toString(2)).value_or(QString());
        entry.misSerialNo = c.misSerialNo;
        // The terminal serial number of the sale goes into the slot for the original number, from
        // which request() fills SKZDH0 for a cancellation.
        entry.origSerialNo = c.terminalSerialNo;
        // The cancellation is the sale's patient's, whoever this payment is for.
        const interfaces::PosParty payer = m_party;
        m_party.patientId = c.patientId;
        m_party.patientName = name;
        RunPosTransaction(ask, save, S("01"), entry, Approved{});
        m_party = payer;
    }
    return int(found.size());
}

} // namespace his::settle
